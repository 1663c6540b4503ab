// Coroutines of script components: when each yielded value resumes the coroutine, waits on other
// coroutines and on asynchronous operations, stopping, and the release of the records.

#include <functional>
#include <limits>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using ::testing::ElementsAre;
using Quarn::GameObject;
using System::Collections::IEnumerator;
using namespace MonoTests;

namespace CoroutineTests
{
// Runs script coroutines through simulated frames and compares a shared call log with the exact
// order expected. The iterators of the script class write a line at each step, and the fixture
// adds a marker before a frame and another before its end-of-frame pass, so a line's position
// shows the pass that resumed it. Tests start methods by their bound names, run frames, then check
// the log, the captured messages and two counts: live coroutine records and pending delayed calls.
// Both counts have to be back at zero when a test ends, so a test must release the wrappers it
// holds outside the script.
inline MonoBehaviour& Native(QuarnEngine::Object* self)
{
    return *static_cast<MonoBehaviour*>(self->GetCachedPtr());
}

// Only the pointer type changes here, not the address; the native side hands out script objects
// under another type name.
inline Ref<System::Object> AsRef(ScriptingObject* object)
{
    return Ref<System::Object>(reinterpret_cast<System::Object*>(object));
}

// A native operation a test completes by hand.
class ManualOperation : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    // Setting this only changes what IsDone and GetProgress answer. It wakes nobody: the test also
    // has to call InvokeCoroutine to resume the waiter.
    bool done = false;
};

// A download a test finishes by hand.
class ManualDownload : public WWW
{
public:
    ManualDownload() : WWW(false, 0, 0) {}
    // Null data and zero sizes are enough, because the tests look at when the waiter resumes and
    // not at what was downloaded.
    const unsigned char* GetData() override { return nullptr; }
    const unsigned char* GetPartialData() const override { return nullptr; }
    int GetSize() override { return 0; }
    int GetPartialSize() const override { return 0; }
    double GetETA() const override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() const override { return done ? 1.0F : 0.0F; }
    float GetUploadProgress() const override { return 1.0F; }
    const char* GetUrl() const override { return "http://127.0.0.1/"; }
    bool HasDownloadedOrMayBlock() override { return done; }
    // Returns at once and leaves the flag alone, so only the test can finish the download.
    void BlockUntilDone() override {}
    int GetType() const override { return 0; }
    bool IsDownloadingDone() const override { return done; }
    void FeedQuarnWebStream(bool) override {}
    int GetEstimatedDownloadSize() const override { return 0; }
    // Progress and both completion queries read this one flag, so they cannot disagree. Flipping
    // it between two frames makes the waiter resume in the second.
    bool done = false;
};

// An enumerator written by hand rather than an iterator: a coroutine steps it through its methods.
class Countdown : public System::Object, public IEnumerator
{
    OXBIND_CLASS(Countdown, Object)
public:
    // Decrements before comparing: from 2 the calls leave 1 (true), 0 (true) and -1 (false), so
    // the starting value is the number of steps that succeed.
    bool MoveNext() override { return --left >= 0; }
    // Null as the current value acts like a yielded null, so the coroutine takes its next step in
    // the following frame.
    Ref<System::Object> get_Current() override { return nullptr; }
    void Reset() override {}
    // Public because the test reads it after each frame to see how many steps were taken.
    int32_t left = 2;
};

// The script whose iterators the tests start by name. Each of its waiting iterators yields one
// kind of value and logs after the yield, so the log shows when that kind resumes. The values to
// wait on come from the fields, which a test fills before starting the iterator.
class Co : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Co, QuarnEngine::MonoBehaviour)
public:
    // Marks the update pass in the log, so a resumption can be placed before or after it. One test
    // also starts it by name as a method that is not a coroutine.
    void Update() { Called(this, "Update"); }

    Ref<IEnumerator> Instant()
    {
        Called(this, "Instant");
        // The keyword makes this body a coroutine although it yields nothing, so its first step is
        // also its last.
        co_return;
    }
    // The first line is logged while StartCoroutine is still running, the second in the first
    // frame after that. As a child it stays alive long enough for another coroutine to wait on it.
    Ref<IEnumerator> Twice()
    {
        Called(this, "Twice.1");
        co_yield nullptr;
        Called(this, "Twice.2");
    }
    Ref<IEnumerator> Seconds()
    {
        // The field is read during the first step, that is inside StartCoroutine, so changing it
        // afterwards has no effect on this wait.
        co_yield Oxbind::New<QuarnEngine::WaitForSeconds>(seconds);
        Called(this, "Seconds.resumed");
    }
    Ref<IEnumerator> Fixed()
    {
        co_yield Oxbind::New<QuarnEngine::WaitForFixedUpdate>();
        Called(this, "Fixed.resumed");
    }
    Ref<IEnumerator> EndOfFrame()
    {
        co_yield Oxbind::New<QuarnEngine::WaitForEndOfFrame>();
        Called(this, "EndOfFrame.resumed");
    }
    // Waits on the coroutine held in `child`.
    Ref<IEnumerator> Wait()
    {
        // The field is read in the first step, so the child has to be started and stored before
        // this iterator is.
        co_yield child;
        Called(this, "Wait.resumed");
    }
    Ref<IEnumerator> WaitDownload()
    {
        co_yield download;
        Called(this, "WaitDownload.resumed");
    }
    Ref<IEnumerator> WaitOperation()
    {
        co_yield operation;
        Called(this, "WaitOperation.resumed");
    }
    // A plain method, not an iterator: it builds the enumerator and returns it. The field keeps
    // the same object so that the test can watch its counter.
    Ref<IEnumerator> Counted()
    {
        countdown = Oxbind::New<Countdown>();
        return countdown;
    }
    Ref<IEnumerator> Throws()
    {
        Called(this, "Throws.1");
        co_yield nullptr;
        // Reached only in the second step, so the exception escapes while a frame is running and
        // not out of StartCoroutine.
        Oxbind::ThrowNew<System::InvalidOperationException>(System::String::New("no"));
    }
    Ref<IEnumerator> Forever()
    {
        // The loop has no exit, so the coroutine ends only when it is stopped or its component
        // goes away. The step number in the log shows that no step is skipped or doubled.
        for (int step = 1;; ++step)
        {
            Called(this, ("Forever." + std::to_string(step)).c_str());
            co_yield nullptr;
        }
    }
    Ref<IEnumerator> StopsItself()
    {
        // Stops the coroutine while its own first step is still on the stack. The step runs on to
        // the yield, StartCoroutine then returns null, and the line after the yield is never
        // logged.
        Native(this).StopCoroutine("StopsItself");
        co_yield nullptr;
        Called(this, "StopsItself.resumed");
    }

    // Holds the wrapper of a started coroutine. Finish finalises whatever is here, so a wrapper
    // stored in this field needs no clean-up in the test.
    Ref<System::Object> child;
    Ref<System::Object> operation;
    Ref<System::Object> download;
    Ref<Countdown> countdown;
    // With one second a frame, 1.5 has not passed in frame 1 (1.0 elapsed) and has in frame 2 (2.0
    // elapsed).
    float seconds = 1.5f; // the wait of Seconds
};

// Its Start is itself an iterator and is run by the frame, not by a StartCoroutine call in the
// test.
class StartYields : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(StartYields, QuarnEngine::MonoBehaviour)
public:
    Ref<IEnumerator> Start()
    {
        Called(this, "Start");
        co_yield nullptr;
        Called(this, "Start.resumed");
    }
    void Update() { Called(this, "Update"); }
};
} // namespace CoroutineTests

using namespace CoroutineTests;

OXBIND_DEFINE_CLASS(CoroutineTests, Co)
void Co::Bind(Oxbind::ClassBuilder<Co>& c)
{
    // Tests start methods by these strings. A name that is not bound here ends in the "couldn't be
    // started" message, so a new iterator has to be added to this list.
    c.Method("Update", &Co::Update);
    c.Method("Instant", &Co::Instant);
    c.Method("Twice", &Co::Twice);
    c.Method("Seconds", &Co::Seconds);
    c.Method("Fixed", &Co::Fixed);
    c.Method("EndOfFrame", &Co::EndOfFrame);
    c.Method("Wait", &Co::Wait);
    c.Method("WaitOperation", &Co::WaitOperation);
    c.Method("WaitDownload", &Co::WaitDownload);
    c.Method("StopsItself", &Co::StopsItself);
    c.Method("Forever", &Co::Forever);
    c.Method("Counted", &Co::Counted);
    c.Method("Throws", &Co::Throws);
    // The four reference fields are bound; the float is not, and tests write it directly through
    // the native object.
    c.Field("child", &Co::child);
    c.Field("operation", &Co::operation);
    c.Field("download", &Co::download);
    c.Field("countdown", &Co::countdown);
}

OXBIND_DEFINE_CLASS(CoroutineTests, Countdown)
void Countdown::Bind(Oxbind::ClassBuilder<Countdown>& c)
{
    // The class has no iterator body behind it, so the interface and its three methods are bound
    // explicitly.
    c.Implements<IEnumerator>();
    c.Field("left", &Countdown::left);
    c.Method("MoveNext", &Countdown::MoveNext);
    c.Method("get_Current", &Countdown::get_Current);
    c.Method("Reset", &Countdown::Reset);
}

OXBIND_DEFINE_CLASS(CoroutineTests, StartYields)
void StartYields::Bind(Oxbind::ClassBuilder<StartYields>& c)
{
    c.Method("Start", &StartYields::Start);
    c.Method("Update", &StartYields::Update);
}

namespace
{
// Tracks one current game object and its script, and can be reset with Finish to run several
// scenarios in one test. The members are public because scenario lambdas reach them through a
// reference to this base class, which protected access would not allow from a test body.
class ScriptCoroutineTest : public MonoTest
{
public:
    void TearDown() override
    {
        // Has to come before the base tear-down, because it still reads the script and destroys
        // the game object.
        Finish();
        MonoTest::TearDown();
    }

    // Finalises the wrappers the test kept, destroys the game object: no record may be left.
    void Finish()
    {
        // The wrapper is reached through the script, so this must happen before the game object is
        // destroyed. A finished child's record is kept alive by its wrapper alone and would
        // otherwise still be counted below.
        if (m_Script != nullptr && m_Script->GetInstance() != nullptr)
            if (Ref<System::Object> wrapper = Script(*m_Script).child)
                Oxbind::Cast<QuarnEngine::Coroutine>(wrapper)->Finalize();
        // Destroying the object also ends coroutines that are still waiting, such as those on a
        // wait that never passes.
        if (m_GameObject != nullptr)
            DestroyObjectHighLevel(m_GameObject);
        // Cleared so that a second call, as when TearDown follows the scenario loop, only repeats
        // the two count checks.
        m_Script = nullptr;
        m_GameObject = nullptr;
        EXPECT_EQ(Coroutine::GetLiveCount(), 0);
        EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
    }

    MonoBehaviour& MakeScript(ScriptingClass* klass = Co::StaticClass())
    {
        // Remembered so that frame markers count from 1 for each new script, however many frames
        // ran before.
        m_FirstFrame = m_Frame;
        m_GameObject = &NewGameObject("C");
        m_Script = static_cast<MonoBehaviour*>(AddComponent(*m_GameObject, ClassID_MonoBehaviour, klass));
        // Finish and Script treat the instance as a Co, so the pointer is kept only for that
        // class.
        if (klass != Co::StaticClass())
            m_Script = nullptr;
        // The component just added is the last one. It is fetched from the game object because the
        // member may have been cleared above.
        return *static_cast<MonoBehaviour*>(m_GameObject->GetComponentPtrAtIndex(m_GameObject->GetComponentCount() - 1));
    }
    // An unchecked cast: call it only for a component made from the Co class.
    Co& Script(MonoBehaviour& behaviour) { return *reinterpret_cast<Co*>(behaviour.GetInstance()); }

    // A frame with its end-of-frame pass, marked in the log.
    void Frame()
    {
        // Built before the frame runs, hence the plus one: with a first frame of 4 and a current
        // frame of 5 the marker is "frame 2".
        Calls().push_back("frame " + std::to_string(m_Frame + 1 - m_FirstFrame));
        RunFrame();
        Calls().push_back("end of frame");
        // The end-of-frame calls are run here by hand, after the marker, so whatever they resume
        // is logged behind "end of frame".
        GetDelayedCallManager().Update(kDelayedCallEndOfFrame);
    }
    // The wrapper of a new coroutine, kept in the script's `child` field (finalised by Finish).
    Ref<System::Object> Start(MonoBehaviour& behaviour, const char* name)
    {
        // Storing the result is left to the caller. Finish finds only what was put in the field,
        // so a wrapper kept elsewhere must be finalised by the test.
        return AsRef(behaviour.StartCoroutineManaged(name, nullptr));
    }

    // A test that destroys the object itself must set this and the script pointer to null, or
    // Finish would use them again.
    GameObject* m_GameObject = nullptr;
    MonoBehaviour* m_Script = nullptr;
    int m_FirstFrame = 0;
};

// Each scenario starts its coroutines on a fresh Co component, runs two frames and compares the log.
TEST_F(ScriptCoroutineTest, YieldedValuesResumeInTheirPasses)
{
    // The start function runs before the first frame, so lines logged by first steps come ahead of
    // "frame 1" in the expected log.
    struct Scenario
    {
        const char* name;
        std::function<void(ScriptCoroutineTest&, MonoBehaviour&)> start;
        std::vector<std::string> expected;
    };
    const std::vector<Scenario> scenarios = {
        {"null resumes after the next frame's updates",
         [](ScriptCoroutineTest&, MonoBehaviour& b) { b.StartCoroutine("Twice", nullptr); },
         {"C.Twice.1", "frame 1", "C.Update", "C.Twice.2", "end of frame", "frame 2", "C.Update", "end of frame"}},
        {"seconds on the time manager's clock (a frame is one second)",
         [](ScriptCoroutineTest&, MonoBehaviour& b) { b.StartCoroutine("Seconds", nullptr); },
         {"frame 1", "C.Update", "end of frame", "frame 2", "C.Update", "C.Seconds.resumed", "end of frame"}},
        // A wait of no time, or one below it, resumes in the first frame; one that never passes
        // (NaN, +infinity) never.
        {"minus infinity seconds resume in the first frame",
         [](ScriptCoroutineTest& t, MonoBehaviour& b) {
             // Must be set before the start, since the iterator reads it in its first step.
             t.Script(b).seconds = -std::numeric_limits<float>::infinity();
             b.StartCoroutine("Seconds", nullptr);
         },
         {"frame 1", "C.Update", "C.Seconds.resumed", "end of frame", "frame 2", "C.Update", "end of frame"}},
        {"NaN seconds never pass",
         [](ScriptCoroutineTest& t, MonoBehaviour& b) {
             // The wait is still pending after both frames, so the count checks in Finish also
             // show that destroying the object removes it.
             t.Script(b).seconds = std::numeric_limits<float>::quiet_NaN();
             b.StartCoroutine("Seconds", nullptr);
         },
         {"frame 1", "C.Update", "end of frame", "frame 2", "C.Update", "end of frame"}},
        {"infinite seconds never pass",
         [](ScriptCoroutineTest& t, MonoBehaviour& b) {
             t.Script(b).seconds = std::numeric_limits<float>::infinity();
             b.StartCoroutine("Seconds", nullptr);
         },
         {"frame 1", "C.Update", "end of frame", "frame 2", "C.Update", "end of frame"}},
        {"fixed update resumes in the fixed-step pass",
         [](ScriptCoroutineTest&, MonoBehaviour& b) { b.StartCoroutine("Fixed", nullptr); },
         {"frame 1", "C.Fixed.resumed", "C.Update", "end of frame", "frame 2", "C.Update", "end of frame"}},
        {"end of frame resumes after rendering",
         [](ScriptCoroutineTest&, MonoBehaviour& b) { b.StartCoroutine("EndOfFrame", nullptr); },
         {"frame 1", "C.Update", "end of frame", "C.EndOfFrame.resumed", "frame 2", "C.Update", "end of frame"}},
        {"a running child resumes its waiter inside its last step",
         [](ScriptCoroutineTest& t, MonoBehaviour& b) {
             // The order matters: the waiter yields this field as soon as it starts. The expected
             // log has the waiter's line directly after the child's last one, within the same
             // pass.
             t.Script(b).child = t.Start(b, "Twice");
             b.StartCoroutine("Wait", nullptr);
         },
         {"C.Twice.1", "frame 1", "C.Update", "C.Twice.2", "C.Wait.resumed", "end of frame", "frame 2", "C.Update",
          "end of frame"}},
        {"a second waiter is refused and never resumes",
         [](ScriptCoroutineTest& t, MonoBehaviour& b) {
             t.Script(b).child = t.Start(b, "Twice");
             b.StartCoroutine("Wait", nullptr);
             // Refused with a message that is checked after the frames. The log therefore holds
             // one "C.Wait.resumed", not two.
             b.StartCoroutine("Wait", nullptr);
         },
         {"C.Twice.1", "frame 1", "C.Update", "C.Twice.2", "C.Wait.resumed", "end of frame", "frame 2", "C.Update",
          "end of frame"}},
        {"stopping the child drops its waiter",
         [](ScriptCoroutineTest& t, MonoBehaviour& b) {
             t.Script(b).child = t.Start(b, "Twice");
             b.StartCoroutine("Wait", nullptr);
             // Turns the stored wrapper back into its native record to stop that one coroutine.
             // Neither the child's second line nor the waiter's line may appear afterwards.
             b.StopCoroutineManaged(CoroutineFromManagedWrapper(reinterpret_cast<ScriptingObject*>(t.Script(b).child.GetObject())));
         },
         {"C.Twice.1", "frame 1", "C.Update", "end of frame", "frame 2", "C.Update", "end of frame"}},
        {"stopping by name cancels every pending continuation of that method",
         [](ScriptCoroutineTest&, MonoBehaviour& b) {
             // Two coroutines of one method and one of another: stopping by name has to remove
             // both of the first and leave the second running.
             b.StartCoroutine("Seconds", nullptr);
             b.StartCoroutine("Seconds", nullptr);
             b.StartCoroutine("Twice", nullptr);
             b.StopCoroutine("Seconds");
         },
         {"C.Twice.1", "frame 1", "C.Update", "C.Twice.2", "end of frame", "frame 2", "C.Update", "end of frame"}},
        {"a coroutine stopping itself by name ends with its step",
         [](ScriptCoroutineTest&, MonoBehaviour& b) { EXPECT_EQ(b.StartCoroutine("StopsItself", nullptr), nullptr); },
         {"frame 1", "C.Update", "end of frame", "frame 2", "C.Update", "end of frame"}},
        {"disabling keeps coroutines running",
         [](ScriptCoroutineTest&, MonoBehaviour& b) {
             b.StartCoroutine("Seconds", nullptr);
             // The expected log has no "C.Update" but still has the resumed line: disabling
             // silences updates, not coroutines.
             b.SetEnabled(false);
         },
         {"frame 1", "end of frame", "frame 2", "C.Seconds.resumed", "end of frame"}},
        {"deactivating stops them",
         [](ScriptCoroutineTest&, MonoBehaviour& b) {
             b.StartCoroutine("Seconds", nullptr);
             b.StartCoroutine("Twice", nullptr);
             // Both first steps have already run, so "C.Twice.1" stays in the log, while neither
             // pending continuation may follow.
             b.GetGameObject().SetSelfActive(false);
         },
         {"C.Twice.1", "frame 1", "end of frame", "frame 2", "end of frame"}},
    };
    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        MonoBehaviour& behaviour = MakeScript();
        LogCapture capture;
        // The log is shared by all scenarios, so lines of the previous one have to go before the
        // next start.
        Calls().clear();
        scenario.start(*this, behaviour);
        Frame();
        Frame();
        EXPECT_EQ(Calls(), scenario.expected);
        // Matched by its text: if the scenario is renamed, this string has to change too, or its
        // message would fail the check for an empty log.
        if (std::string(scenario.name) == "a second waiter is refused and never resumes")
        {
            EXPECT_THAT(capture.Messages(), ElementsAre("Another coroutine is already waiting for this coroutine!\n"
                                                        "Currently only one coroutine can wait for another coroutine!"));
            // The first waiter resumed and the refused one ended: only the child's record, which the
            // script still holds, is left.
            EXPECT_EQ(Coroutine::GetLiveCount(), 1);
        }
        else
            EXPECT_EQ(capture.EntryCount(), 0u);
        // Needed in each round, because MakeScript overwrites the pointers and the live count is
        // shared by the scenarios.
        Finish();
    }
}

// Covers starts that leave nothing behind: an iterator done in its first step, a plain method, an
// unknown name and an inactive object. All return null, but only the last two log a message.
TEST_F(ScriptCoroutineTest, AFirstStepThatFinishesGivesNoRecord)
{
    MonoBehaviour& behaviour = MakeScript();
    EXPECT_EQ(behaviour.StartCoroutine("Instant", nullptr), nullptr);
    EXPECT_EQ(behaviour.StartCoroutineManaged("Instant", nullptr), nullptr);
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    EXPECT_TRUE(behaviour.GetRunningCoroutines().empty());
    EXPECT_THAT(Calls(), ElementsAre("C.Instant", "C.Instant"));

    // A method that is not a coroutine is simply called.
    LogCapture capture;
    EXPECT_EQ(behaviour.StartCoroutine("Update", nullptr), nullptr);
    EXPECT_EQ(behaviour.StartCoroutine("Missing", nullptr), nullptr);
    // Done last, since an inactive object refuses coroutines and would change the outcome of the
    // starts above.
    behaviour.GetGameObject().SetSelfActive(false);
    EXPECT_EQ(behaviour.StartCoroutine("Twice", nullptr), nullptr);
    EXPECT_THAT(capture.Messages(), ElementsAre("Coroutine 'Missing' couldn't be started!",
                                                "Coroutine 'Twice' couldn't be started because the the game object 'C' is inactive!"));
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, behaviour.GetInstanceID());
}

TEST_F(ScriptCoroutineTest, HandWrittenEnumeratorsStepAndAThrowingStepEndsItsCoroutine)
{
    MonoBehaviour& behaviour = MakeScript();
    Co& script = Script(behaviour);
    // MoveNext's answer comes back boxed from a hand-written enumerator: true twice, then false.
    ASSERT_NE(behaviour.StartCoroutine("Counted", nullptr), nullptr);
    // Starting already took the first step, from 2 to 1.
    EXPECT_EQ(script.countdown->left, 1);
    Frame();
    EXPECT_EQ(script.countdown->left, 0);
    // The step that reached 0 still answered true, so the record lives until the next frame's step
    // answers false.
    EXPECT_EQ(Coroutine::GetLiveCount(), 1);
    Frame();
    EXPECT_EQ(script.countdown->left, -1);
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);

    // An exception escaping an iterator's step is logged for the component and ends the coroutine.
    Calls().clear();
    LogCapture capture;
    ASSERT_NE(behaviour.StartCoroutine("Throws", nullptr), nullptr);
    Frame();
    Frame();
    // The markers go on at 3 because the script is the one made at the top, which has already run
    // two frames.
    EXPECT_THAT(Calls(), ElementsAre("C.Throws.1", "frame 3", "C.Update", "end of frame", "frame 4", "C.Update", "end of frame"));
    // One entry over two frames shows that the coroutine is not stepped again after the exception.
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].mode, kScriptingException);
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, behaviour.GetInstanceID());
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
}

// A null yielded by a coroutine started before a frame resumes in that frame. Here the first step
// runs inside frame 1, so the rest waits for frame 2.
TEST_F(ScriptCoroutineTest, YieldNullFromStartResumesAfterTheNextFramesUpdates)
{
    MakeScript(StartYields::StaticClass());
    Frame();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("frame 1", "C.Start", "C.Update", "end of frame", "frame 2", "C.Update", "C.Start.resumed",
                                     "end of frame"));
}

TEST_F(ScriptCoroutineTest, ACoroutineYieldingNullStepsOncePerFrameUntilStopped)
{
    // In frame 2 a timed call is due in the same pass, ordered after the step.
    MonoBehaviour& behaviour = MakeScript();
    behaviour.StartCoroutine("Forever", nullptr);
    // Due after 1.5 seconds, so it resumes in frame 2 and is gone by the counts taken after frame
    // 3.
    behaviour.StartCoroutine("Seconds", nullptr);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Coroutine::GetLiveCount(), 1);
    // A coroutine waiting on null holds one pending delayed call; stopping it must remove that
    // call as well as the record.
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 1u);
    behaviour.StopCoroutine("Forever");
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("C.Forever.1", "frame 1", "C.Update", "C.Forever.2", "end of frame", "frame 2", "C.Update",
                                     "C.Forever.3", "C.Seconds.resumed", "end of frame", "frame 3", "C.Update", "C.Forever.4",
                                     "end of frame", "frame 4", "C.Update", "end of frame"));
}

// Waiting on a finished child does not suspend: the waiter runs to its end inside StartCoroutine,
// which therefore returns null. The wrapper in the field keeps the finished record available for
// this.
TEST_F(ScriptCoroutineTest, AFinishedChildResumesItsWaiterWithinTheStep)
{
    MonoBehaviour& behaviour = MakeScript();
    Script(behaviour).child = Start(behaviour, "Twice");
    Frame();
    Calls().clear();
    EXPECT_EQ(behaviour.StartCoroutine("Wait", nullptr), nullptr);
    EXPECT_THAT(Calls(), ElementsAre("C.Wait.resumed"));
}

TEST_F(ScriptCoroutineTest, AnOperationYieldedTwiceResumesTheSecondWaiterNextFrame)
{
    MonoBehaviour& behaviour = MakeScript();
    ManualOperation* operation = new ManualOperation();
    Ref<QuarnEngine::AsyncOperation> script = Oxbind::New<QuarnEngine::AsyncOperation>();
    script->m_Ptr = operation;
    Script(behaviour).operation = script;
    LogCapture capture;
    behaviour.StartCoroutine("WaitOperation", nullptr);
    // One reference is the test's own and one belongs to the waiting coroutine; storing the
    // pointer in the script object adds none.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    behaviour.StartCoroutine("WaitOperation", nullptr);
    EXPECT_THAT(capture.Messages(), ElementsAre("This asynchronous operation is already being yielded from another coroutine. "
                                                "An asynchronous operation can only be yielded once."));
    // This message is tied to no object, unlike the start failures, which carry the component's
    // ID.
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, 0);
    Frame();
    // Only one line: the refused second waiter goes on in the next frame although the operation is
    // not done, while the first keeps waiting.
    EXPECT_THAT(Calls(), ElementsAre("frame 1", "C.Update", "C.WaitOperation.resumed", "end of frame"));

    Calls().clear();
    operation->done = true;
    // Resumes the first waiter directly, without a frame, and gives back the waiter's reference.
    operation->InvokeCoroutine();
    EXPECT_THAT(Calls(), ElementsAre("C.WaitOperation.resumed"));
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    operation->Release();
}

TEST_F(ScriptCoroutineTest, StoppingAnOperationWaiterReleasesTheOperation)
{
    MonoBehaviour& behaviour = MakeScript();
    ManualOperation* operation = new ManualOperation();
    Ref<QuarnEngine::AsyncOperation> script = Oxbind::New<QuarnEngine::AsyncOperation>();
    script->m_Ptr = operation;
    Script(behaviour).operation = script;
    behaviour.StartCoroutine("WaitOperation", nullptr);
    // Has to undo the whole wait: the record, the reference on the operation and the callback
    // registered with it.
    behaviour.StopAllCoroutines();
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    operation->Release();
}

// A record is held by the running coroutine and by its wrapper, and is freed when the second of
// them lets go. Both orders are tried.
TEST_F(ScriptCoroutineTest, AWrapperFinalisedMidRunLeavesTheRecordToItsCoroutine)
{
    MonoBehaviour& behaviour = MakeScript();
    // Kept in a local and not in the script's field, so Finish will not finalise it and the test
    // has to.
    Ref<System::Object> wrapper = AsRef(behaviour.StartCoroutineManaged("Twice", nullptr));
    ASSERT_TRUE(wrapper);
    Oxbind::Cast<QuarnEngine::Coroutine>(wrapper)->Finalize();
    EXPECT_EQ(Coroutine::GetLiveCount(), 1);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("C.Twice.1", "frame 1", "C.Update", "C.Twice.2", "end of frame"));
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);

    // Finished first: the wrapper keeps the done record until it is finalised.
    wrapper = AsRef(behaviour.StartCoroutineManaged("Twice", nullptr));
    Frame();
    EXPECT_EQ(Coroutine::GetLiveCount(), 1);
    Oxbind::Cast<QuarnEngine::Coroutine>(wrapper)->Finalize();
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
}

TEST_F(ScriptCoroutineTest, AWrapperReleasedTwiceFreesItsDoneRecordOnce)
{
    MonoBehaviour& behaviour = MakeScript();
    Ref<QuarnEngine::Coroutine> wrapper = Oxbind::Cast<QuarnEngine::Coroutine>(AsRef(behaviour.StartCoroutineManaged("Twice", nullptr)));
    Frame();
    ASSERT_EQ(Coroutine::GetLiveCount(), 1);
    wrapper->Finalize();
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    // The first release cleared the wrapper's pointer: the second finds nothing to free.
    wrapper->Finalize();
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
}

TEST_F(ScriptCoroutineTest, DestroyingTheComponentEndsItsCoroutines)
{
    MonoBehaviour& behaviour = MakeScript();
    behaviour.StartCoroutine("Seconds", nullptr);
    Script(behaviour).child = Start(behaviour, "Twice");
    behaviour.StartCoroutine("Wait", nullptr);
    // The timed wait, the child and the child's waiter: three records at once.
    EXPECT_EQ(Coroutine::GetLiveCount(), 3);
    // Taken before the destruction, because the script can no longer be asked for it afterwards.
    Ref<System::Object> child = Script(behaviour).child;
    DestroyObjectHighLevel(m_GameObject);
    m_GameObject = nullptr;
    m_Script = nullptr;
    // Checked before a frame runs: the pending calls go with the component, not in the next pass.
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
    Frame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"C.Twice.1", "frame 1", "end of frame"}));
    // The wrapper keeps its stopped record.
    EXPECT_EQ(Coroutine::GetLiveCount(), 1);
    Oxbind::Cast<QuarnEngine::Coroutine>(child)->Finalize();
}
} // namespace

namespace
{
// Records are plain main-thread data: a release from another thread is reported.
TEST_F(ScriptCoroutineTest, AReleaseOffTheMainThreadIsReported)
{
    MonoBehaviour& behaviour = MakeScript();
    Ref<System::Object> wrapper = AsRef(behaviour.StartCoroutineManaged("Twice", nullptr));
    Coroutine* record = CoroutineFromManagedWrapper(reinterpret_cast<ScriptingObject*>(wrapper.GetObject()));
    ASSERT_NE(record, nullptr);
    record->m_WrapperHolds = 0; // so the release off the main thread changes nothing
    LogCapture capture;
    // Joined before the log is read, so the message is complete and no two threads use the record
    // at once.
    std::thread([record] { Coroutine::CleanupCoroutineGC(record); }).join();
    EXPECT_THAT(capture.Messages(), ElementsAre("A coroutine's wrapper was finalised off the main thread"));
    Frame();
    // With no wrapper holding it, the record is freed as soon as the coroutine finishes in the
    // frame.
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
}
} // namespace

namespace
{
TEST_F(ScriptCoroutineTest, ADownloadResumesItsWaiterOnceDoneAndStoppingDropsTheWait)
{
    MonoBehaviour& behaviour = MakeScript();
    ManualDownload* download = new ManualDownload();
    Ref<QuarnEngine::WWW> script = Oxbind::New<QuarnEngine::WWW>();
    script->m_Ptr = download;
    Script(behaviour).download = script;
    behaviour.StartCoroutine("WaitDownload", nullptr);
    // The download is not done in this frame, so the waiter has to stay suspended until the next
    // one.
    Frame();
    download->done = true;
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("frame 1", "C.Update", "end of frame", "frame 2", "C.Update", "C.WaitDownload.resumed",
                                     "end of frame"));

    // Stopped while waiting: the download's check is cancelled with the coroutine.
    download->done = false;
    behaviour.StartCoroutine("WaitDownload", nullptr);
    EXPECT_EQ(Coroutine::GetLiveCount(), 1);
    behaviour.StopAllCoroutines();
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
    // Only after the stop, when no pending check refers to the download any more.
    download->Release();

    // A disposed download (no native transfer) can never finish: its waiter goes on next frame.
    script->m_Ptr = nullptr;
    // Not null: even without a transfer the waiter is suspended first and goes on in the frame,
    // not inside the start.
    EXPECT_NE(behaviour.StartCoroutine("WaitDownload", nullptr), nullptr);
    Frame();
    EXPECT_EQ(Calls().back(), "end of frame");
    // The log was not cleared after the first part, so only its last two lines are compared.
    EXPECT_EQ(Calls()[Calls().size() - 2], "C.WaitDownload.resumed");
    EXPECT_EQ(Coroutine::GetLiveCount(), 0);
}
} // namespace
