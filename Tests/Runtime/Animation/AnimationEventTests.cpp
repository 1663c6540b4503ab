// Animation events reaching script methods through the engine's dispatcher: every script with the
// method in component order, each parameter type, refused signatures, exceptions, a kept event
// object detached afterwards, coroutines, inactive game objects and immediate destruction; and the
// manager's pass when components leave or join during it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/Math.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Word.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Tests/Classes/Native/NativeTestSupport.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using ::testing::ElementsAre;
using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;

namespace AnimationEventTests
{
// The log shared by all script methods here, in call order. It outlives a single test, so the
// fixture clears it before and after each one.
static std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Hook that runs inside a script method, while the dispatcher is still in the call. The tests give
// it lambdas that capture locals by reference, so it must be reset before anything can call it
// after the test body ends.
static std::function<void(MonoBehaviour&)> g_During;

// Writes an entry such as "First.OnEvent", with the name taken from the native component, or "?"
// if the script object has none. The entry is added before the hook runs, so it is there whatever
// the hook changes.
static void Called(QuarnEngine::Object* self, const std::string& what)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(self->GetCachedPtr());
    Calls().push_back(std::string(behaviour != nullptr ? behaviour->GetName() : "?") + "." + what);
    if (g_During && behaviour != nullptr)
        g_During(*behaviour);
}

// Offers one method for each kind of signature the dispatcher must accept or refuse. Each method
// logs its argument, so the log shows both that it was called and what it received.
class Receiver : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Receiver, QuarnEngine::MonoBehaviour)
public:
    void OnEvent() { Called(this, "OnEvent"); }
    void OnFloat(float value) { Called(this, Format("OnFloat(%g)", value)); }
    void OnInt(int32_t value) { Called(this, Format("OnInt(%d)", value)); }
    void OnString(Ref<System::String> value) { Called(this, "OnString(" + (value != nullptr ? value->ToUTF8() : std::string("null")) + ")"); }
    // Logs the number, not a name: the event passes its int parameter, and 7 is not a named value
    // of this enum.
    void OnEnum(System::MidpointRounding value) { Called(this, Format("OnEnum(%d)", int(value))); }
    void OnTransform(Ref<QuarnEngine::Transform> value)
    {
        Called(this, Format("OnTransform(%d)", value != nullptr ? value->GetInstanceID() : 0));
    }
    void OnEventObject(Ref<QuarnEngine::AnimationEvent> value)
    {
        // Keeps the managed event beyond the call, so that a test can look at it after the
        // dispatcher has returned. The name and float below are read while the call is still
        // running.
        kept = value;
        Called(this, Format("OnEventObject(%s, %g)", value->get_functionName()->ToUTF8().c_str(), value->get_floatParameter()));
    }
    void OnTwo(float, int32_t) { Called(this, "OnTwo"); }
    void OnDouble(double) { Called(this, "OnDouble"); }
    void OnThrow()
    {
        // Logged before the throw, so the call is visible even though it ends in an exception.
        Called(this, "OnThrow");
        Oxbind::ThrowNew<System::InvalidOperationException>(System::String::New("thrown by the event"));
    }
    // The part before the yield is logged separately from the part after it, which shows how far
    // the routine has run.
    Ref<System::Collections::IEnumerator> OnRoutine()
    {
        Called(this, "OnRoutine.first");
        co_yield nullptr;
        Called(this, "OnRoutine.second");
    }

    Ref<QuarnEngine::AnimationEvent> kept;
    // Targets for the animated float curves in ScriptFieldsBindByType: the float field takes the
    // curve's value, the int field does not.
    float speed = 0.0f;
    int32_t count = 0;
};

// Shares only the method name OnEvent with Receiver, and logs it with a prefix so that the two
// scripts can be told apart on one game object.
class Other : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Other, QuarnEngine::MonoBehaviour)
public:
    void OnEvent() { Called(this, "Other.OnEvent"); }
};
} // namespace AnimationEventTests

using namespace AnimationEventTests;

OXBIND_DEFINE_CLASS(AnimationEventTests, Receiver)
void Receiver::Bind(ClassBuilder<Receiver>& c)
{
    // The string given here is the name that an event's functionName has to match.
    c.Method("OnEvent", &Receiver::OnEvent);
    c.Method("OnFloat", &Receiver::OnFloat);
    c.Method("OnInt", &Receiver::OnInt);
    c.Method("OnString", &Receiver::OnString);
    c.Method("OnEnum", &Receiver::OnEnum);
    c.Method("OnTransform", &Receiver::OnTransform);
    c.Method("OnEventObject", &Receiver::OnEventObject);
    c.Method("OnTwo", &Receiver::OnTwo);
    c.Method("OnDouble", &Receiver::OnDouble);
    c.Method("OnThrow", &Receiver::OnThrow);
    c.Method("OnRoutine", &Receiver::OnRoutine);
    // Exposed as a field but kept out of serialization, as it only holds an object between the
    // call and the test's checks.
    c.Field("kept", &Receiver::kept).NotSerialized();
    c.Field("speed", &Receiver::speed);
    c.Field("count", &Receiver::count);
}

OXBIND_DEFINE_CLASS(AnimationEventTests, Other)
void Other::Bind(ClassBuilder<Other>& c)
{
    c.Method("OnEvent", &Other::OnEvent);
}

namespace
{
void BindEventTestAssembly(Oxbind::AssemblyBuilder& a)
{
    a.Class<Receiver>().Class<Other>();
}

class AnimationEventTest : public LegacyAnimationTest
{
protected:
    void SetUp() override
    {
        LegacyAnimationTest::SetUp();
        // Scripting starts and the assembly is registered once per process, while the manager,
        // script assets and game object below are made anew for each test.
        static bool registered = false;
        if (!registered)
        {
            StartTestScripting();
            oxbind_register_assembly("Assembly-CSharp.dll", &BindEventTestAssembly);
            registered = true;
        }
        MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
        manager->GetAssemblyNames().push_back("QuarnEngine.dll");
        manager->GetAssemblyNames().push_back("Assembly-CSharp.dll");
        // Comes after both assembly names have been added, so the manager awakes with the full
        // list.
        manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // Coroutines continue through the delayed calls.
        EnsureTestManager(kDelayedCallManager, ClassID_DelayedCallManager);
        // Script assets, so that the components know their scripts (curves name them).
        CreateScriptAsset(Receiver::StaticClass());
        CreateScriptAsset(Other::StaticClass());
        Calls().clear();
        g_During = nullptr;
        // The name becomes the prefix of the log entries, as in "First.OnEvent".
        m_Object = &NewObject("First");
        m_Receiver = &AddScript(*m_Object, Receiver::StaticClass());
    }
    void TearDown() override
    {
        // Dropped before the base class tears down, so no script call made there can reach locals
        // of the finished test.
        g_During = nullptr;
        Calls().clear();
        LegacyAnimationTest::TearDown();
    }
    MonoBehaviour& AddScript(Quarn::GameObject& gameObject, ScriptingClass* klass)
    {
        return *static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID_MonoBehaviour, klass));
    }
    // Changes only the function name of the shared event, so parameters set once serve several
    // calls. The result tells whether the object could take events, not whether a method was
    // found: an unknown name still gives true, an inactive object false.
    bool Fire(const char* method, Quarn::GameObject& target)
    {
        m_Event.functionName = method;
        return FireEvent(m_Event, nullptr, target.GetComponentTransform());
    }

    ::AnimationEvent m_Event;
    Quarn::GameObject* m_Object = nullptr;
    MonoBehaviour* m_Receiver = nullptr;
};
} // namespace

TEST_F(AnimationEventTest, EveryScriptWithTheMethodInComponentOrder)
{
    AddScript(*m_Object, Other::StaticClass());
    EXPECT_TRUE(Fire("OnEvent", *m_Object));
    EXPECT_THAT(Calls(), ElementsAre("First.OnEvent", "First.Other.OnEvent"));
    // Other sits at index 2, behind the Receiver added in SetUp, so the order of the log is the
    // component order.
    EXPECT_EQ(m_Object->GetComponentClassIDAtIndex(2), ClassID_MonoBehaviour);

    Calls().clear();
    EXPECT_TRUE(Fire("NoSuchMethod", *m_Object));
    EXPECT_TRUE(Calls().empty());

    // The scripts and their method are still there; being inactive is enough to stop the event.
    m_Object->SetSelfActive(false);
    EXPECT_FALSE(Fire("OnEvent", *m_Object));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AnimationEventTest, ParametersGetTheirFields)
{
    Quarn::GameObject& referenced = NewObject("Referenced");
    // All four parameters are filled at once, so it is the method's signature that selects the one
    // it gets. OnInt and OnEnum both read the 7.
    m_Event.floatParameter = 2.5f;
    m_Event.intParameter = 7;
    m_Event.stringParameter = "text";
    m_Event.objectReferenceParameter = &referenced.GetComponentTransform();
    for (const char* method : {"OnFloat", "OnInt", "OnString", "OnEnum", "OnTransform", "OnEventObject"})
        Fire(method, *m_Object);
    EXPECT_THAT(Calls(), ElementsAre("First.OnFloat(2.5)", "First.OnInt(7)", "First.OnString(text)", "First.OnEnum(7)",
                                     Format("First.OnTransform(%d)", referenced.GetComponentTransform().GetInstanceID()),
                                     "First.OnEventObject(OnEventObject, 2.5)"));
    // The object the script kept no longer reaches the clip's event.
    Ref<QuarnEngine::AnimationEvent> kept = static_cast<Receiver*>(static_cast<void*>(m_Receiver->GetInstance()))->kept;
    ASSERT_NE(kept, nullptr);
    // The script still holds its object, but the link to the native event is cut, and the object
    // does not own any data of its own either.
    EXPECT_EQ(kept->m_Ptr, nullptr);
    EXPECT_EQ(kept->m_OwnsData, 0);
    // The unary plus turns each lambda into a plain function pointer, giving both the same type so
    // that they fit in one list. One getter and one setter are tried, as both must fail with the
    // same exception.
    for (auto member : {+[](QuarnEngine::AnimationEvent& e) { e.get_functionName(); },
                        +[](QuarnEngine::AnimationEvent& e) { e.set_floatParameter(1.0f); }})
        EXPECT_EQ(Outcome([&] { member(*kept); }),
                  "System.NullReferenceException|Animation Event is out of scope");
}

TEST_F(AnimationEventTest, RefusedSignaturesAndExceptionsLeaveTheOthersCalled)
{
    AddScript(*m_Object, Other::StaticClass());
    {
        LogCapture log;
        Fire("OnTwo", *m_Object);
        EXPECT_TRUE(Calls().empty());
        // Exactly one entry: Other has no OnTwo and adds no message of its own.
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Entries()[0].message,
                  "Failed to call AnimationEvent OnTwo of class Receiver.\nThe function must have either 0 or 1 parameters and "
                  "the parameter can only be: string, float, int, enum, Object and AnimationEvent.");
        // The message is tied to the script component, not to its game object.
        EXPECT_EQ(log.Entries()[0].objectInstanceID, m_Receiver->GetInstanceID());
        // One parameter, but of a type that is not accepted. The same capture is still open, hence
        // a total of two entries.
        Fire("OnDouble", *m_Object);
        EXPECT_EQ(log.EntryCount(), 2u);
    }
    {
        // Both scripts have the method: the throwing one first, then the other still runs.
        AddScript(*m_Object, Receiver::StaticClass());
        // A fresh capture starts the count again. Both Receivers throw, so two calls and two
        // entries show that the first exception neither stops the second script nor goes
        // unreported.
        LogCapture log;
        Fire("OnThrow", *m_Object);
        EXPECT_THAT(Calls(), ElementsAre("First.OnThrow", "First.OnThrow"));
        EXPECT_EQ(log.EntryCount(), 2u);
    }
}

TEST_F(AnimationEventTest, ReturnedEnumeratorRunsAsCoroutine)
{
    Fire("OnRoutine", *m_Object);
    EXPECT_THAT(Calls(), ElementsAre("First.OnRoutine.first"));
    // The routine is suspended at its yield and held by the component; the second part has not
    // run, as the log above shows.
    EXPECT_FALSE(m_Receiver->GetRunningCoroutines().empty());
}

TEST_F(AnimationEventTest, ImmediateDestructionIsRefusedDuringTheCall)
{
    bool refused = false;
    // Reads the flag from inside the script method. Checking it again after Fire shows that the
    // ban lasts only as long as the call.
    g_During = [&](MonoBehaviour&) { refused = GetDisableImmediateDestruction(); };
    Fire("OnEvent", *m_Object);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(GetDisableImmediateDestruction());
}

TEST_F(AnimationEventTest, ComponentsLeavingOrJoiningDuringThePass)
{
    // The event lies at 0.5 seconds, so moving the clock to 0.75 passes it once and triggers the
    // hook in the middle of the manager's pass.
    AnimationClip& withEvent = NewClip("WithEvent", 1.0f, {0.5f});
    withEvent.SetWrapMode(kWrapModeLoop);
    AnimationClip& plain = NewClip("Plain", 1.0f);
    plain.SetWrapMode(kWrapModeLoop);
    Animation& first = AddAnimation(*m_Object, {&withEvent});
    Animation& second = AddAnimation(NewObject("Second"), {&plain});
    Animation& third = AddAnimation(NewObject("Third"), {&plain});
    Animation& late = AddAnimation(NewObject("Late"), {&plain});
    // The fourth component is left out on purpose: it must join the manager's list only when the
    // hook plays it.
    for (Animation* animation : {&first, &second, &third})
        animation->Play(Animation::kStopAll);
    ASSERT_TRUE(first.IsInManagerList());

    // Removes the component being updated and adds another one while the manager is still going
    // through its list.
    g_During = [&](MonoBehaviour&) {
        first.SetEnabled(false);
        late.Play(Animation::kStopAll);
    };
    SetClock(0.75);
    GetAnimationManager()->Update();
    EXPECT_THAT(Calls(), ElementsAre("First.OnEvent"));
    EXPECT_FALSE(first.IsInManagerList());
    EXPECT_TRUE(late.IsInManagerList());
    // Neither change to the list may make the pass skip the components after the first. The times
    // can be compared exactly, since 0.75 and 0.25 have exact binary values.
    EXPECT_EQ(second.GetState("Plain")->GetTime(), 0.75);
    EXPECT_EQ(third.GetState("Plain")->GetTime(), 0.75);
    EXPECT_EQ(first.GetState("WithEvent")->GetTime(), 0.75);

    g_During = nullptr;
    SetClock(1.0);
    GetAnimationManager()->Update();
    // It was started at clock 0.75, so at 1.0 it has played for 0.25 seconds.
    EXPECT_EQ(late.GetState("Plain")->GetTime(), 0.25);
    EXPECT_EQ(first.GetState("WithEvent")->GetTime(), 0.75) << "no longer updated";
}

TEST_F(AnimationEventTest, ScriptFieldsBindByType)
{
    AnimationClip& clip = NewClip("Fields", 1.0f);
    clip.GetFloatCurves().resize(2);
    // The two curves differ only in the field they name, so any difference in the result comes
    // from the field's type.
    for (int i = 0; i < 2; ++i)
    {
        AnimationClip::FloatCurve& curve = clip.GetFloatCurves()[size_t(i)];
        curve.path = "";
        curve.attribute = i == 0 ? "speed" : "count";
        curve.classID = ClassID_MonoBehaviour;
        curve.script = m_Receiver->GetScript();
        // Halfway between the keys the value is 4, which differs from the 0 both fields start
        // with.
        curve.curve = LinearFloat({{0.0f, 3.0f}, {1.0f, 5.0f}});
    }
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(m_Receiver->GetScript(), nullptr);
    Animation& animation = AddAnimation(*m_Object, {&clip});
    // Enabling the state and setting weight and time by hand fixes the sampled time at 0.5,
    // without relying on playback or the manager's pass.
    animation.GetState("Fields")->SetEnabled(true);
    animation.GetState("Fields")->SetWeight(1.0f);
    animation.GetState("Fields")->SetTime(0.5f);
    animation.UpdateAnimation(GetTimeManager().GetCurTime());

    // The cast holds because this component was created with Receiver's class in SetUp.
    Receiver& receiver = *static_cast<Receiver*>(static_cast<void*>(m_Receiver->GetInstance()));
    EXPECT_FLOAT_EQ(receiver.speed, 4.0f);
    EXPECT_EQ(receiver.count, 0) << "int fields do not bind";
    std::vector<int> kinds;
    // The curve for the int field keeps its entry and is marked as unbound instead of being
    // dropped. The order of the entries is not part of the check.
    for (const BoundCurveDeprecated& bound : animation.GetBoundCurves())
        kinds.push_back(bound.GetKind());
    EXPECT_THAT(kinds, ::testing::UnorderedElementsAre(int(kBindFloat), int(kBindNone)));
}
