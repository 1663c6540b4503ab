// Messages from native plug-ins to scripts: queued from any thread, delivered on the main thread.

#include <cstring>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/WebScripting.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using ::testing::ElementsAre;
using namespace MonoTests;

namespace WebScriptingTests
{
// A script component that records each message it gets, so that the tests can compare text and
// order.
class Receiver : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Receiver, QuarnEngine::MonoBehaviour)
public:
    void OnNote(Ref<System::String> text)
    {
        // The bound method receives the binding layer's string, while the conversion to UTF-8
        // takes the backend's type, hence the cast.
        const std::string utf8 = scripting_cpp_string_for(reinterpret_cast<ScriptingString*>(text.GetObject()));
        // The text goes in without the object's name. Calls() shows it as "R.OnNote(first)",
        // whereas the g_During hook compares plain "OnNote(first)".
        Called(this, ("OnNote(" + utf8 + ")").c_str());
    }
};
} // namespace WebScriptingTests

using WebScriptingTests::Receiver;
OXBIND_DEFINE_CLASS(WebScriptingTests, Receiver)
void Receiver::Bind(Oxbind::ClassBuilder<Receiver>& c)
{
    // The string is the name that senders pass to QuarnSendMessage. Binding it as private makes
    // these tests also prove that messages reach private methods.
    c.Method("OnNote", &Receiver::OnNote, Oxbind::Access::Private);
}

namespace
{
class WebScriptingTest : public MonoTest
{
protected:
    Quarn::GameObject& MakeReceiver(const char* name, Transform* parent = nullptr)
    {
        Quarn::GameObject& go = NewGameObject(name, parent);
        AddComponent(go, ClassID_MonoBehaviour, Receiver::StaticClass());
        return go;
    }
};

TEST_F(WebScriptingTest, MessagesFromThreeThreadsArriveNextStepInQueueOrder)
{
    MakeReceiver("R");
    const int kPerThread = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([t] {
            // `t` is captured by copy since the outer loop goes on changing it; kPerThread needs
            // no capture, being a const int with a constant initialiser.
            for (int i = 0; i < kPerThread; ++i)
                QuarnSendMessage("R", "OnNote", (std::to_string(t) + ":" + std::to_string(i)).c_str());
        });
    // All 120 messages must be in the queue before delivery starts, and no thread may still run
    // when the calls are read.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(Calls().empty());
    WebScripting::Get().ProcessSendMessages();
    ASSERT_EQ(Calls().size(), size_t(3 * kPerThread));
    // The threads may interleave in any way, but each one's own messages must keep their order.
    // After "R.OnNote(1:4)" the next call from thread 1 has to be "R.OnNote(1:5)", whatever
    // arrives between them.
    int next[3] = {0, 0, 0};
    for (const std::string& call : Calls())
    {
        const int t = call[std::strlen("R.OnNote(")] - '0';
        // Must stop the test before `t` is used as an index into `next`.
        ASSERT_TRUE(t >= 0 && t < 3) << call;
        EXPECT_EQ(call, "R.OnNote(" + std::to_string(t) + ":" + std::to_string(next[t]++) + ")");
    }
    EXPECT_EQ(WebScripting::Get().GetPendingCount(), 0u);
}

TEST_F(WebScriptingTest, MissingObjectsAndReceiversAreReportedOnTheConsole)
{
    Quarn::GameObject& parent = MakeReceiver("P");
    MakeReceiver("C", &parent.GetComponentTransform());
    NewGameObject("Plain");
    LogCapture capture;
    QuarnSendMessage("P/C", "OnNote", "to the child");
    // The leading slash limits the search to root objects, and C is a child of P.
    QuarnSendMessage("/C", "OnNote", "roots only");
    QuarnSendMessage("", "OnNote", "x");
    // A null object name is reported just like an empty one, with nothing between the two spaces.
    QuarnSendMessage(nullptr, nullptr, nullptr);
    QuarnSendMessage("Plain", "OnNote", "x");
    QuarnSendMessage("P", "Missing", "x");
    QuarnSendMessage("P", "OnNote", "\xC3\xA9t\xC3\xA9");
    WebScripting::Get().ProcessSendMessages();
    EXPECT_THAT(Calls(), ElementsAre("C.OnNote(to the child)", "P.OnNote(\xC3\xA9t\xC3\xA9)"));
    // The reports come in the order of sending, and a failed message does not hold up the later
    // ones.
    EXPECT_EQ(capture.ConsoleText(), "SendMessage: object /C not found!\n"
                                     "SendMessage: object  not found!\n"
                                     "SendMessage: object  not found!\n"
                                     "SendMessage: object Plain does not have receiver for function OnNote!\n"
                                     "SendMessage: object P does not have receiver for function Missing!\n");
    EXPECT_EQ(capture.EntryCount(), 0u);
}

TEST_F(WebScriptingTest, MessagesQueuedDuringDeliveryArriveInTheSameStep)
{
    MakeReceiver("R");
    // "second" is already queued while "first" is being delivered, so the message sent from the
    // hook lines up behind it. One ProcessSendMessages call must go on until the queue is empty,
    // including what arrives meanwhile.
    g_During = [](MonoBehaviour&, const std::string& message) {
        if (message == "OnNote(first)")
            QuarnSendMessage("R", "OnNote", "from the script");
        // A plug-in thread the script waits for: the queue must not be locked while scripts run.
        if (message == "OnNote(from the script)")
            std::thread([] { QuarnSendMessage("R", "OnNote", "from a thread"); }).join();
    };
    QuarnSendMessage("R", "OnNote", "first");
    QuarnSendMessage("R", "OnNote", "second");
    WebScripting::Get().ProcessSendMessages();
    EXPECT_THAT(Calls(), ElementsAre("R.OnNote(first)", "R.OnNote(second)", "R.OnNote(from the script)", "R.OnNote(from a thread)"));
    EXPECT_EQ(WebScripting::Get().GetPendingCount(), 0u);
}

TEST(VariantValueTest, CopiesAreDeep)
{
    VariantValue value("text");
    EXPECT_EQ(value.kind, VariantValue::kString);
    EXPECT_EQ(value.integerValue, -1);
    EXPECT_EQ(value.floatValue, -1.0f);
    // The kind stays kString although an array is now attached, so the copy has to take the array
    // along whatever the kind says.
    value.arrayValue.count = 2;
    value.arrayValue.elements = new VariantValue[2];
    value.arrayValue.elements[1] = VariantValue("inner");
    VariantValue copy(value);
    // Changed only after the copy was made: with shared elements the copy would read "changed".
    value.arrayValue.elements[1] = VariantValue("changed");
    EXPECT_STREQ(copy.arrayValue.elements[1].stringValue.c_str(), "inner");
    EXPECT_EQ(copy.arrayValue.elements[0].kind, VariantValue::kNone);
    EXPECT_EQ(SimpleString("abcdef", 3).GetLength(), 3);
    EXPECT_STREQ(SimpleString("abcdef", 3).c_str(), "abc");
    EXPECT_STREQ(SimpleString(nullptr).c_str(), "");
}
} // namespace
