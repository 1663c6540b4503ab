// Transitions as the player runs them: the play logic over a kind that keeps its own time and speed
// (as the tween transition does), time during a pause, the one-float interpolation and its
// notifications, the easing curves against their formulas, the sequences, and the volume kind.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Time/vxTime.h"
#include "Scripts/VX/Transition/vxAnimationTransitions.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::New;
using Oxbind::Ref;
using QuarnEngine::Vector3;
using vx::vxInterpolate;
using vx::vxTransition;
using EaseType = vx::vxInterpolate::EaseType;
using namespace Oxbind::Literals;

namespace
{
// One list shared by the test transition's callbacks and the end handlers, so a single comparison
// checks both what ran and in which order. It is static and outlives a test, which is why SetUp
// empties it.
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}
void RecordHandler()
{
    Events().push_back("handler");
}
Ref<vxTransition::EndHandler> Handler()
{
    return Oxbind::NewDelegate<vxTransition::EndHandler>(&RecordHandler);
}
} // namespace

namespace VXTests
{
// Keeps its own time and speed and applies nothing, as the tween engine's transition does.
class ClockTransition : public vx::vxTransition
{
    OXBIND_CLASS(ClockTransition, vx::vxTransition)
public:
    // Public so that tests can read the raw time and speed, or plant values without going through
    // the percent and duration logic.
    float m_Time = 0.0F;
    float m_Speed = 0.0F;
    using vxTransition::InitializeTransitionBase;

protected:
    void OnPlayTransition() override { Events().push_back("play"); }
    void OnStopTransition() override { Events().push_back("stop"); }
    float GetTransitionTime() override { return m_Time; }
    void SetTransitionTime(float a_fTime) override { m_Time = a_fTime; }
    float GetTransitionSpeed() override { return m_Speed; }
    void SetTransitionSpeed(float a_fSpeed) override { m_Speed = a_fSpeed; }
    // The delta arrives with the speed and its sign already applied. This class doesn't use
    // m_Speed here, yet a play at -2 takes the time downward; multiplying again would count the
    // speed twice.
    void UpdateTransitionTime(float a_fDeltaTime) override { m_Time += a_fDeltaTime; }
};

// Records each value the kind is told of.
class RecordingFloatInterpolation : public vx::vxFloatInterpolation
{
    OXBIND_CLASS(RecordingFloatInterpolation, vx::vxFloatInterpolation)
public:
    Ref<System::Collections::Generic::List<float>> values = New<System::Collections::Generic::List<float>>();

protected:
    // Overriding one overload hides the base's others of the same name, and the using line below
    // brings them back. With several in scope, Bind has to pick the float one through Overload.
    void OnInterpolatedValueChange(float a_fValue) override { values->Add(a_fValue); }
    using vxFloatInterpolation::OnInterpolatedValueChange;
};
} // namespace VXTests

OXBIND_DEFINE_CLASS(VXTests, ClockTransition)
void VXTests::ClockTransition::Bind(Oxbind::ClassBuilder<ClockTransition>& c)
{
    // The bound names repeat the C++ member names as strings, so the compiler won't notice if a
    // rename is made in only one of the two places.
    c.Field("m_Time", &ClockTransition::m_Time);
    c.Field("m_Speed", &ClockTransition::m_Speed);
    c.Override("OnPlayTransition", &ClockTransition::OnPlayTransition, Oxbind::Access::Protected);
    c.Override("OnStopTransition", &ClockTransition::OnStopTransition, Oxbind::Access::Protected);
    c.Override("GetTransitionTime", &ClockTransition::GetTransitionTime, Oxbind::Access::Protected);
    c.Override("SetTransitionTime", &ClockTransition::SetTransitionTime, Oxbind::Access::Protected);
    c.Override("GetTransitionSpeed", &ClockTransition::GetTransitionSpeed, Oxbind::Access::Protected);
    c.Override("SetTransitionSpeed", &ClockTransition::SetTransitionSpeed, Oxbind::Access::Protected);
    c.Override("UpdateTransitionTime", &ClockTransition::UpdateTransitionTime, Oxbind::Access::Protected);
}

OXBIND_DEFINE_CLASS(VXTests, RecordingFloatInterpolation)
void VXTests::RecordingFloatInterpolation::Bind(Oxbind::ClassBuilder<RecordingFloatInterpolation>& c)
{
    c.Field("values", &RecordingFloatInterpolation::values);
    c.Override("OnInterpolatedValueChange", Oxbind::Overload<void(float)>(&RecordingFloatInterpolation::OnInterpolatedValueChange),
               Oxbind::Access::Protected);
}

namespace
{
using VXTests::ClockTransition;
using VXTests::RecordingFloatInterpolation;

// TestAssemblies passes this function to the fixture, which puts both test classes into the test
// assembly. Another test class would need adding here too.
void RegisterTransitionTestAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<ClockTransition>().Class<RecordingFloatInterpolation>();
}

class Transitions : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
        // Clears what an earlier test left in the static list, so each test can compare the whole
        // list from its start.
        Events().clear();
        RunFrames(2); // past the engine's fixed start-up steps
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    std::vector<TestAssembly> TestAssemblies() const override { return {{"VX.Transition.Tests.dll", &RegisterTransitionTestAssembly}}; }

    template <class T>
    Ref<T> Make(const char* name = "Host")
    {
        // Each call creates its own object, so several hosts may carry the same default name. A
        // test that searches by name passes a distinct one, as "Kept" does.
        return New<QuarnEngine::GameObject>(System::String::New(name))->AddComponent<T>();
    }
    // A frame whose real step is `seconds`.
    void RunFrameOf(double seconds)
    {
        // RunFrames steps the clock by 1/60 second itself, so only the remainder is added
        // beforehand. For a 0.25 s frame that is about 0.2333 s here and 0.0167 s in the frame.
        m_Clock.Advance(seconds - 1.0 / 60.0);
        RunFrames(1);
    }
};

TEST_F(Transitions, PlayOperationsSetTargetAndSpeedAndEndOnTheTargetsTime)
{
    // PlayTransitionTo(0.3) from 0.8 with default speed 2 plays back at -2 and ends on 0.3 x duration.
    Ref<ClockTransition> t = Make<ClockTransition>();
    t->transitionDuration = 2.0F;
    t->defaultTransitionSpeed = 2.0F;
    // With duration 2 this sets the time to 1.6, and the target 0.3 stands for 0.6. The target
    // lies below the current percent, so the default speed 2 is turned into -2.
    t->set_TransitionPercent(0.8F);
    t->PlayTransitionTo(0.3F, Handler());
    EXPECT_EQ(t->m_Speed, -2.0F);
    EXPECT_TRUE(t->get_IsPlaying());
    EXPECT_EQ(Events(), (std::vector<std::string>{"play"}));
    RunFrames(40); // 1 s of time at -2 covers the 1 s between the two times
    EXPECT_FALSE(t->get_IsPlaying());
    // Compared exactly on purpose: the play has to finish on the target's own time, not wherever
    // the last frame step happened to land.
    EXPECT_EQ(t->m_Time, 0.3F * 2.0F);
    EXPECT_EQ(Events(), (std::vector<std::string>{"play", "stop", "handler"}));

    struct Case
    {
        const char* name;
        float defaultSpeed;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*play)(ClockTransition&);
        float speed;
        bool playing; // after the call, from percent 0.5
    };
    // A forward play takes the default speed with its own sign, so a default of -1 runs backward,
    // and the reverse play negates it. The play to 0.5 finds itself there already: it counts as
    // forward, keeps speed 3 and is over before the call returns.
    const Case cases[] = {
        {"forward", 1.0F, [](ClockTransition& c) { c.PlayTransition(); }, 1.0F, true},
        {"forward, negative default", -1.0F, [](ClockTransition& c) { c.PlayTransition(); }, -1.0F, true},
        {"reverse", 1.0F, [](ClockTransition& c) { c.PlayTransitionInReverse(); }, -1.0F, true},
        {"reverse, negative default", -1.0F, [](ClockTransition& c) { c.PlayTransitionInReverse(); }, 1.0F, true},
        {"to 0.5 where it is", 3.0F, [](ClockTransition& c) { c.PlayTransitionTo(0.5F); }, 3.0F, false},
        // Speed 0 counts as forward and never ends.
        {"speed 0", 1.0F, [](ClockTransition& c) { c.PlayTransition(0.0F); }, 0.0F, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<ClockTransition> k = Make<ClockTransition>();
        k->defaultTransitionSpeed = c.defaultSpeed;
        k->set_TransitionPercent(0.5F);
        c.play(*k);
        EXPECT_EQ(k->m_Speed, c.speed);
        EXPECT_EQ(k->get_IsPlaying(), c.playing);
        if (c.speed == 0.0F)
        {
            RunFrames(10);
            EXPECT_TRUE(k->get_IsPlaying());
            EXPECT_EQ(k->get_TransitionPercent(), 0.5F);
            // A play at speed 0 doesn't end by itself, so it is stopped here before the loop moves
            // on.
            k->StopInterpolation();
        }
    }
}

TEST_F(Transitions, APlayTowardTheCurrentPercentEndsInsideTheCall)
{
    Ref<ClockTransition> t = Make<ClockTransition>();
    t->set_TransitionPercent(1.0F);
    // The unary plus turns the lambda into a plain function pointer. No frame is run between this
    // call and the checks, which is what proves the end came from inside it.
    t->PlayTransition(Oxbind::NewDelegate<vxTransition::EndHandler>(+[] { Events().push_back("handler"); }));
    // Inside the call, in that order.
    EXPECT_EQ(Events(), (std::vector<std::string>{"play", "stop", "handler"}));
    EXPECT_FALSE(t->get_IsPlaying());
}

TEST_F(Transitions, PercentDurationAndStop)
{
    Ref<ClockTransition> t = Make<ClockTransition>();
    // Duration 0: the percent is the speed's side.
    t->transitionDuration = 0.0F;
    // The time of 5 has no influence: with no duration to divide by, only the sign of the speed
    // decides. Speed 0 falls on the lower side and gives 0.
    t->m_Time = 5.0F;
    for (float speed : {1.0F, -1.0F, 0.0F})
    {
        t->m_Speed = speed;
        EXPECT_EQ(t->get_TransitionPercent(), speed > 0.0F ? 1.0F : 0.0F) << speed;
    }

    // A new duration keeps the percent: 2 -> 4 at 0.5 moves the time from 1 to 2.
    t->transitionDuration = 2.0F;
    t->set_TransitionPercent(0.5F);
    EXPECT_EQ(t->m_Time, 1.0F);
    t->set_TransitionDuration(4.0F);
    EXPECT_EQ(t->m_Time, 2.0F);
    EXPECT_EQ(t->get_TransitionPercent(), 0.5F);

    // A stop keeps the time and drops the handler.
    t->PlayTransition(Handler());
    // Three frames at speed 1 move the time by roughly 0.05 from 2, far from the end at 4, so the
    // stop below interrupts a play that is still running.
    RunFrames(3);
    const float stoppedAt = t->m_Time;
    EXPECT_GT(stoppedAt, 2.0F);
    Events().clear();
    t->StopInterpolation();
    RunFrames(3);
    EXPECT_EQ(t->m_Time, stoppedAt);
    EXPECT_FALSE(t->get_IsPlaying());
    // The list was emptied before the stop, so a handler that ran at the stop or in the frames
    // after it would show up here.
    EXPECT_EQ(Events(), (std::vector<std::string>{"stop"}));
}

TEST_F(Transitions, DestroyOnEndRemovesTheComponentAfterTheHandlerAndKeepsTheObject)
{
    // Static because a capture-free lambda has to reach it. It is set to null at the end so that
    // the reference doesn't outlive the test.
    static Ref<ClockTransition> s_Transition;
    s_Transition = Make<ClockTransition>("Kept");
    s_Transition->destroyOnEnd = true;
    // From 0.9 of one second the play needs about 6 frames. The 10 run below leave room for the
    // removal that follows the end.
    s_Transition->set_TransitionPercent(0.9F);
    s_Transition->PlayTransition(Oxbind::NewDelegate<vxTransition::EndHandler>(+[] {
        Events().push_back(QuarnEngine::Object::op_Implicit(s_Transition) ? "handler, live" : "handler, gone");
    }));
    RunFrames(10);
    EXPECT_EQ(Events(), (std::vector<std::string>{"play", "stop", "handler, live"}));
    // The reference itself is still set; the conversion asks whether the engine object behind it
    // is alive. The handler saw it alive, so the removal happened after the handler.
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(s_Transition));
    Quarn::GameObject* kept = FindGameObject("Kept");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetComponentCount(), 1); // the transform
    s_Transition = nullptr;
}

TEST_F(Transitions, CreateTransitionWithoutAnObjectBuildsARootNamedAfterTheKind)
{
    Ref<vx::vxAnimationTransition> made = vxTransition::CreateTransition<vx::vxAnimationTransition>(nullptr);
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(made));
    Quarn::GameObject* root = FindGameObject("vxAnimationTransition");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponentTransform().GetParent(), nullptr);
    // With an object, on that object.
    Ref<QuarnEngine::GameObject> host = New<QuarnEngine::GameObject>("Host"_s);
    Ref<vx::vxVolumeTransition_AudioSource> onHost = vxTransition::CreateTransition<vx::vxVolumeTransition_AudioSource>(host);
    // Compares the engine objects through their own equality operator, not the two references.
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(onHost->get_gameObject(), host));
}

TEST_F(Transitions, DuringAPauseATransitionMovesByTheClampedRealStepAndATimerStandsStill)
{
    Ref<vx::vxFloatInterpolation> t = Make<vx::vxFloatInterpolation>();
    // The arguments are percent, from, to and duration. Ten seconds is long enough that the few
    // clamped frames below can't finish the play.
    t->InitializeTransition(0.0F, 0.0F, 10.0F, 10.0F);
    Ref<System::Collections::IEnumerator> timer = vxInterpolate::NewTimer(5.0F);
    // The first step is taken before the pause and yields the timer's start, 0. The step after the
    // paused frames must still give 0, since the timer follows the scaled time, which stands
    // still.
    ASSERT_TRUE(timer->MoveNext());
    vx::vxTime::Pause(true, false);
    ASSERT_EQ(GetTimeManager().GetTimeScale(), 0.0F);
    t->PlayTransition();
    // Whichever of the two updates runs first, the third and fifth frames read a step of their kind.
    RunFrameOf(0.5);
    RunFrameOf(0.5);
    float before = t->get_TransitionTime();
    RunFrameOf(0.5);
    EXPECT_NEAR(t->get_TransitionTime() - before, 0.1F, 1e-5);
    RunFrameOf(0.05);
    before = t->get_TransitionTime();
    RunFrameOf(0.05);
    EXPECT_NEAR(t->get_TransitionTime() - before, 0.05F, 1e-4);
    EXPECT_TRUE(t->get_IsPlaying());
    ASSERT_TRUE(timer->MoveNext());
    EXPECT_EQ(Oxbind::Unbox<float>(timer->get_Current()), 0.0F);
}

TEST_F(Transitions, AFloatInterpolationThroughThePlayerLoop)
{
    struct Case
    {
        EaseType ease;
        float values[4];
    };
    // For EaseInOutQuad, 0.25 is half of the first half: 0.5 × 0.5² = 0.125. The second half
    // mirrors it, so 0.75 gives 1 - 0.125 = 0.875.
    const Case cases[] = {
        {EaseType::Linear, {0.25F, 0.5F, 0.75F, 1.0F}},
        {EaseType::EaseInOutQuad, {0.125F, 0.5F, 0.875F, 1.0F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.ease));
        Events().clear();
        Ref<vx::vxFloatInterpolation> t = Make<vx::vxFloatInterpolation>();
        t->InitializeTransition(0.0F, 0.0F, 1.0F, 1.0F, c.ease);
        t->PlayTransition(Handler());
        for (float expected : c.values)
        {
            RunFrameOf(0.25);
            EXPECT_NEAR(t->interpolation->get_InterpolatedValue(), expected, 1e-5);
        }
        EXPECT_FALSE(t->get_IsPlaying());
        // One more frame after the end shows that the handler is not called a second time.
        RunFrameOf(0.25);
        EXPECT_EQ(Events(), (std::vector<std::string>{"handler"}));
    }
}

TEST_F(Transitions, NewTransitionsAndInterpolationsTakeTheirDefaults)
{
    // Every transition: one second long, played forward at speed 1, not at start, kept at the end.
    const Ref<vxTransition> transitions[] = {Make<ClockTransition>("Clock"), Make<vx::vxFloatInterpolation>("Float")};
    for (const Ref<vxTransition>& t : transitions)
    {
        EXPECT_EQ(t->transitionDuration, 1.0F);
        EXPECT_EQ(t->defaultTransitionSpeed, 1.0F);
        EXPECT_FALSE(t->playTransitionAtStart);
        EXPECT_FALSE(t->destroyOnEnd);
        EXPECT_FALSE(t->get_IsPlaying());
        EXPECT_EQ(t->get_TransitionPercent(), 0.0F);
    }
    Ref<vx::vxFloatInterpolation> interpolation = Make<vx::vxFloatInterpolation>("Owned");
    // Checked apart from the loop because the clock transition keeps its own speed, which starts
    // at 0 until a play sets it.
    EXPECT_EQ(interpolation->get_TransitionSpeed(), 1.0F);
    ASSERT_FALSE(interpolation->interpolation == nullptr) << "the constructor makes its interpolator";
    // The interpolator: linear from 0 to 1, at percent 0 with value 0.
    Ref<vx::vxFloatInterpolator> i = New<vx::vxFloatInterpolator>();
    EXPECT_EQ(i->from, 0.0F);
    EXPECT_EQ(i->to, 1.0F);
    EXPECT_EQ(i->interpolationType, EaseType::Linear);
    EXPECT_EQ(i->get_InterpolationPercent(), 0.0F);
    EXPECT_EQ(i->get_InterpolatedValue(), 0.0F);
}

TEST_F(Transitions, FloatInterpolatorPercentAndNotifications)
{
    static int s_Calls = 0;
    Ref<vx::vxFloatInterpolator> i = New<vx::vxFloatInterpolator>();
    i->onInterpolatedValueChange = Oxbind::NewDelegate<vx::vxInterpolator::Callback>(+[] { ++s_Calls; });

    // Optional curve: linear. 1 -> 0 at 0.25 is 0.75, and the start is always announced.
    i->InitializeInterpolation(0.25F, 1.0F, 0.0F);
    EXPECT_EQ(i->interpolationType, EaseType::Linear);
    EXPECT_EQ(i->get_InterpolatedValue(), 0.75F);
    EXPECT_EQ(s_Calls, 1);
    i->InitializeInterpolation(0.25F, 1.0F, 0.0F);
    EXPECT_EQ(s_Calls, 2);

    // Clamped writes; the percent it has notifies nothing, even with new ends.
    i->set_InterpolationPercent(-0.5F);
    EXPECT_EQ(i->get_InterpolationPercent(), 0.0F);
    EXPECT_EQ(s_Calls, 3);
    i->set_InterpolationPercent(1.7F);
    EXPECT_EQ(i->get_InterpolationPercent(), 1.0F);
    EXPECT_EQ(s_Calls, 4);
    // The value is stored, not computed on reading. Writing the same percent skips the update, so
    // the value stays at the old end 0 and doesn't become 5 until the percent changes or the
    // interpolation is initialised again.
    i->to = 5.0F;
    i->set_InterpolationPercent(1.0F);
    EXPECT_EQ(s_Calls, 4);
    EXPECT_EQ(i->get_InterpolatedValue(), 0.0F);
}

TEST_F(Transitions, RepeatedInitialisationTellsTheMostDerivedKindOncePerChange)
{
    Ref<RecordingFloatInterpolation> t = Make<RecordingFloatInterpolation>();
    t->InitializeTransition(0.0F, 0.0F, 1.0F, 1.0F);
    // The second initialisation must not add a second subscription. If it did, 0.5 and 0.75 would
    // each be recorded twice and the count would be 5 instead of 3. Writing 0.75 again changes
    // nothing and records nothing.
    t->InitializeTransition(0.5F, 0.0F, 1.0F, 1.0F);
    t->set_TransitionPercent(0.75F);
    t->set_TransitionPercent(0.75F);
    ASSERT_EQ(t->values->get_Count(), 3);
    EXPECT_EQ(t->values->get_Item(0), 0.0F);
    EXPECT_EQ(t->values->get_Item(1), 0.5F);
    EXPECT_EQ(t->values->get_Item(2), 0.75F);
}

TEST_F(Transitions, WithDurationZeroATimeOfZeroKeepsThePercentAndAZeroStepFollowsTheSpeed)
{
    Ref<vx::vxFloatInterpolation> t = Make<vx::vxFloatInterpolation>();
    t->InitializeTransition(0.5F, 0.0F, 1.0F, 0.0F);
    // Time 0 over duration 0 has no defined percent, so the one set at initialisation stays.
    t->set_TransitionTime(0.0F);
    EXPECT_EQ(t->interpolation->get_InterpolationPercent(), 0.5F);
    t->PlayTransition(0.0F); // speed 0: not at all
    EXPECT_EQ(t->interpolation->get_InterpolationPercent(), 0.5F);
    // A play at speed 0 still counts as running, so it is ended before the next one starts.
    t->StopInterpolation();
    // With no duration, the first step inside the call jumps to the end on the speed's side, 1 for
    // a positive speed and 0 for a negative one. No frame is run anywhere in this test.
    t->PlayTransition(1.0F); // the play's zero step
    EXPECT_EQ(t->interpolation->get_InterpolationPercent(), 1.0F);
    EXPECT_FALSE(t->get_IsPlaying());
    t->PlayTransition(-1.0F);
    EXPECT_EQ(t->interpolation->get_InterpolationPercent(), 0.0F);
    EXPECT_FALSE(t->get_IsPlaying());
}

// The curves of the table, in double.
double Reference(EaseType type, double b, double c, double e, double d)
{
    e = std::min(e, d);
    // t runs from 0 to 1 over the whole duration; u counts half durations and runs from 0 to 2, so
    // u < 1 selects the first half of the in-out curves.
    const double t = e / d, u = e / (d / 2.0);
    switch (type)
    {
    case EaseType::Linear: return b + c * t;
    case EaseType::EaseInQuad: return b + c * t * t;
    case EaseType::EaseOutQuad: return b - c * t * (t - 2);
    case EaseType::EaseInOutQuad: return u < 1 ? b + c / 2 * u * u : b - c / 2 * ((u - 1) * (u - 3) - 1);
    case EaseType::EaseInCubic: return b + c * t * t * t;
    case EaseType::EaseOutCubic: return b + c * (std::pow(t - 1, 3) + 1);
    case EaseType::EaseInOutCubic: return u < 1 ? b + c / 2 * std::pow(u, 3) : b + c / 2 * (std::pow(u - 2, 3) + 2);
    case EaseType::EaseInQuart: return b + c * std::pow(t, 4);
    case EaseType::EaseOutQuart: return b - c * (std::pow(t - 1, 4) - 1);
    case EaseType::EaseInOutQuart: return u < 1 ? b + c / 2 * std::pow(u, 4) : b - c / 2 * (std::pow(u - 2, 4) - 2);
    case EaseType::EaseInQuint: return b + c * std::pow(t, 5);
    case EaseType::EaseOutQuint: return b + c * (std::pow(t - 1, 5) + 1);
    case EaseType::EaseInOutQuint: return u < 1 ? b + c / 2 * std::pow(u, 5) : b + c / 2 * (std::pow(u - 2, 5) + 2);
    case EaseType::EaseInSine: return b + c - c * std::cos(t * M_PI / 2);
    case EaseType::EaseOutSine: return b + c * std::sin(t * M_PI / 2);
    case EaseType::EaseInOutSine: return b - c / 2 * (std::cos(M_PI * t) - 1);
    case EaseType::EaseInExpo: return b + c * std::pow(2.0, 10 * (t - 1));
    case EaseType::EaseOutExpo: return b + c * (1 - std::pow(2.0, -10 * t));
    case EaseType::EaseInOutExpo:
        return u < 1 ? b + c / 2 * std::pow(2.0, 10 * (u - 1)) : b + c / 2 * (2 - std::pow(2.0, -10 * (u - 1)));
    case EaseType::EaseInCirc: return b - c * (std::sqrt(1 - t * t) - 1);
    case EaseType::EaseOutCirc: return b + c * std::sqrt(1 - (t - 1) * (t - 1));
    case EaseType::EaseInOutCirc:
        return u < 1 ? b - c / 2 * (std::sqrt(1 - u * u) - 1) : b + c / 2 * (std::sqrt(1 - (u - 2) * (u - 2)) + 1);
    }
    // Reached for a type without a formula above. A comparison with NaN fails in EXPECT_NEAR, so a
    // curve added to the count but not to this table makes the test fail.
    return NAN;
}

TEST_F(Transitions, TheEasingCurvesFollowTheirFormulas)
{
    // Goes through every type by number, so the enum's values must run from 0 without gaps up to
    // the count.
    for (int32_t i = 0; i < vxInterpolate::kEaseTypeCount; ++i)
    {
        const EaseType type = static_cast<EaseType>(i);
        SCOPED_TRACE(i);
        Ref<vxInterpolate::EaseFunction> ease = vxInterpolate::Ease(type);
        // The last value is twice the duration and checks that the curve holds its end instead of
        // running on.
        for (float elapsed : {0.0F, 0.25F, 0.5F, 1.0F, 2.0F})
        {
            EXPECT_NEAR(ease->Invoke(0.0F, 10.0F, elapsed, 1.0F), Reference(type, 0.0, 10.0, elapsed, 1.0), 1e-5) << elapsed;
            // Away from the origin and downward.
            EXPECT_NEAR(ease->Invoke(3.0F, -8.0F, elapsed * 2.0F, 2.0F), Reference(type, 3.0, -8.0, elapsed * 2.0, 2.0), 1e-5) << elapsed;
        }
        // Two exponential curves stop short of the full change: 10 × (1 - 2^-10) is about 9.9902
        // and 10 × (1 - 2^-11) about 9.9951. Expecting 10 would miss by far more than the
        // tolerance of 1e-5.
        const double end = type == EaseType::EaseOutExpo     ? 10.0 * (1.0 - std::pow(2.0, -10))
                           : type == EaseType::EaseInOutExpo ? 10.0 * (1.0 - std::pow(2.0, -11))
                                                             : 10.0;
        EXPECT_NEAR(ease->Invoke(0.0F, 10.0F, 2.0F, 1.0F), end, 1e-5);
        // A duration of 0 is the curve's end.
        EXPECT_NEAR(ease->Invoke(0.0F, 10.0F, 0.0F, 0.0F), end, 1e-5);
    }
    // The exponential start is not the start value either: at time 0 it is already 10 / 1024,
    // about 0.0098.
    EXPECT_NEAR(vxInterpolate::EaseInExpo(0.0F, 10.0F, 0.0F, 1.0F), 10.0 * std::pow(2.0, -10), 1e-6);
    // 25 lies beyond the 22 curves of the table above and gives the linear result, 10 × 0.25.
    EXPECT_EQ(vxInterpolate::Ease(static_cast<EaseType>(25))->Invoke(0.0F, 10.0F, 0.25F, 1.0F), 2.5F);
    EXPECT_EQ(vxInterpolate::EaseInOutQuad(0.0F, 10.0F, 0.5F, 1.0F), 5.0F);
    EXPECT_EQ(vxInterpolate::EaseOutQuad(0.0F, 10.0F, 0.5F, 1.0F), 7.5F);
    // The elapsed time is clamped at the end only: before the start the formula goes on.
    EXPECT_EQ(vxInterpolate::Linear(3.0F, -8.0F, -0.5F, 1.0F), 7.0F);
    EXPECT_EQ(vxInterpolate::EaseInQuad(3.0F, -8.0F, -0.5F, 1.0F), 1.0F);
}

// Collects points without running frames, so it suits sequences that advance per step and not with
// time. The limit is tested before MoveNext: it ends a looping curve without taking an extra step
// from it.
std::vector<Vector3> Points(Ref<System::Collections::IEnumerator> sequence, int limit = 100)
{
    std::vector<Vector3> points;
    while (static_cast<int>(points.size()) < limit && sequence->MoveNext())
        points.push_back(Oxbind::Unbox<Vector3>(sequence->get_Current()));
    return points;
}

void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
    EXPECT_NEAR(actual.z, expected.z, 1e-5);
}

TEST_F(Transitions, SequencesAndCurves)
{
    // A 1 s timer at 0.3 s frames ends with the first value past its end.
    Ref<System::Collections::IEnumerator> timer = vxInterpolate::NewTimer(1.0F);
    std::vector<float> times;
    while (timer->MoveNext())
    {
        times.push_back(Oxbind::Unbox<float>(timer->get_Current()));
        RunFrameOf(0.3);
    }
    ASSERT_EQ(times.size(), 5U);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], 0.3 * static_cast<double>(i), 1e-4) << i;
    EXPECT_FALSE(timer->MoveNext());
    EXPECT_FALSE(vxInterpolate::NewTimer(0.0F)->MoveNext());

    std::vector<int32_t> counted;
    // The end value is included, so 0 to 3 gives four numbers, and a start already past the end
    // gives none.
    for (Ref<System::Collections::IEnumerator> counter = vxInterpolate::NewCounter(0, 3, 1); counter->MoveNext();)
        counted.push_back(Oxbind::Unbox<int32_t>(counter->get_Current()));
    EXPECT_EQ(counted, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(vxInterpolate::NewCounter(5, 3, 1)->MoveNext());

    Ref<vxInterpolate::EaseFunction> linear = vxInterpolate::Ease(EaseType::Linear);
    // The 3 counts the points between the ends, so five points come out, one unit apart from 0 to
    // 4.
    std::vector<Vector3> eased = Points(vxInterpolate::NewEase(linear, Vector3(0, 0, 0), Vector3(4, 0, 0), 3));
    ASSERT_EQ(eased.size(), 5U);
    for (size_t i = 0; i < eased.size(); ++i)
        ExpectNear(eased[i], Vector3(static_cast<float>(i), 0, 0));

    const Vector3 a(0, 0, 0), b(1, 2, 0), c(3, 0, 0);
    Ref<vxInterpolate::Vector3Array> nodes = vxInterpolate::Vector3Array::New(3);
    (*nodes)[0] = a;
    (*nodes)[1] = b;
    (*nodes)[2] = c;
    // Open: P0, the middle of each segment and its end node.
    std::vector<Vector3> open = Points(vxInterpolate::NewCatmullRom(nodes, 1, false));
    ASSERT_EQ(open.size(), 5U);
    ExpectNear(open[0], a);
    ExpectNear(open[1], Vector3(0.375F, 1.125F, 0));
    ExpectNear(open[2], b);
    ExpectNear(open[3], Vector3(2.0625F, 1.125F, 0));
    ExpectNear(open[4], c);
    // Looping: the closing segment ends on node 0 and the curve goes on.
    std::vector<Vector3> looped = Points(vxInterpolate::NewCatmullRom(nodes, 1, true), 9);
    ASSERT_EQ(looped.size(), 9U);
    ExpectNear(looped[6], a);
    ExpectNear(looped[8], b);
    Ref<vxInterpolate::Vector3Array> one = vxInterpolate::Vector3Array::New(1);
    // A single node makes no segment, so both curves end before giving a point, even though a
    // start node exists.
    EXPECT_FALSE(vxInterpolate::NewCatmullRom(one, 1, false)->MoveNext());
    EXPECT_FALSE(vxInterpolate::NewBezier(linear, one, 2)->MoveNext());
    // A duration of 0 is the segment's end.
    ExpectNear(vxInterpolate::CatmullRom(a, a, b, c, 0.0F, 0.0F), b);

    Ref<vxInterpolate::Vector3Array> bezier = vxInterpolate::Vector3Array::New(3);
    (*bezier)[0] = Vector3(0, 0, 0);
    (*bezier)[1] = Vector3(1, 2, 0);
    (*bezier)[2] = Vector3(2, 0, 0);
    // At half time the weights are 1/4, 1/2 and 1/4, so x = 0.5 + 0.5 = 1 and y = 0.5 × 2 = 1. The
    // middle node pulls the curve but isn't reached.
    ExpectNear(vxInterpolate::Bezier(linear, bezier, 0.5F, 1.0F), Vector3(1, 1, 0));
}

TEST_F(Transitions, AnEasedSequenceAwayFromTheOriginEndsOnItsEnd)
{
    // 3 slices from (2, -1, 5) to (6, 1, 5): the five points a quarter of the way apart.
    Ref<vxInterpolate::EaseFunction> linear = vxInterpolate::Ease(EaseType::Linear);
    const std::vector<Vector3> sliced = Points(vxInterpolate::NewEase(linear, Vector3(2, -1, 5), Vector3(6, 1, 5), 3));
    // Each step adds a quarter of the change (4, 2, 0). A start away from the origin would expose
    // code that takes the end point for the change.
    const Vector3 slicedExpected[] = {{2, -1, 5}, {3, -0.5F, 5}, {4, 0, 5}, {5, 0.5F, 5}, {6, 1, 5}};
    ASSERT_EQ(sliced.size(), 5U);
    for (size_t i = 0; i < sliced.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(sliced[i], slicedExpected[i]);
    }

    // Over 1 s at 0.25 s frames, quadratic in, from (10, 20, -4) to (14, 12, -4): start + (end - start) t².
    Ref<System::Collections::IEnumerator> timed =
        vxInterpolate::NewEase(vxInterpolate::Ease(EaseType::EaseInQuad), Vector3(10, 20, -4), Vector3(14, 12, -4), 1.0F);
    // At 0.25 s the squared time is 0.0625, so x is 10 + 4 × 0.0625 = 10.25 and y is 20 - 8 ×
    // 0.0625 = 19.5.
    const Vector3 timedExpected[] = {{10, 20, -4}, {10.25F, 19.5F, -4}, {11, 18, -4}, {12.25F, 15.5F, -4}, {14, 12, -4}};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // Stepped before the frame is run, so the first point is the start itself and the fifth
        // falls on exactly one second. The sequence ends on the step after that.
        ASSERT_TRUE(timed->MoveNext());
        const Vector3 p = Oxbind::Unbox<Vector3>(timed->get_Current());
        EXPECT_NEAR(p.x, timedExpected[i].x, 1e-4);
        EXPECT_NEAR(p.y, timedExpected[i].y, 1e-4);
        EXPECT_NEAR(p.z, timedExpected[i].z, 1e-4);
        RunFrameOf(0.25);
    }
    EXPECT_FALSE(timed->MoveNext());
}

TEST_F(Transitions, TheVolumeKindSetsBaseTimesValueEveryFrameAndSwitchesSourcesOffOnlyAtZero)
{
    Ref<QuarnEngine::GameObject> host = New<QuarnEngine::GameObject>("Sound"_s);
    Ref<QuarnEngine::AudioSource> source = host->AddComponent<QuarnEngine::AudioSource>();
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(source));
    Ref<vx::vxVolumeTransition_AudioSource> t = vx::vxVolumeTransition_AudioSource::CreateTransition(source, host);
    EXPECT_FALSE(t->manageActivation);
    t->volumeBase = 0.5F;
    // The source's volume is the base times the value, 0.5 × 0.8 = 0.4, and it is applied at once
    // without a frame.
    t->InitializeTransition(0.8F, 0.0F, 1.0F, 1.0F);
    EXPECT_NEAR(source->get_volume(), 0.4F, 1e-6);
    // Overwrites the volume from outside. No play is running, yet the next frame must put 0.4
    // back.
    source->set_volume(1.0F);
    RunFrames(1);
    EXPECT_NEAR(source->get_volume(), 0.4F, 1e-6);

    t->manageActivation = true;
    t->PlayTransition(-4.0F);
    // From 0.8 at speed -4 the play takes 0.2 s, about 12 frames. The bound of 20 keeps a play
    // that doesn't end from hanging the test, and each pass checks that the source stays on until
    // the value reaches 0.
    for (int frame = 0; frame < 20 && t->get_IsPlaying(); ++frame)
    {
        EXPECT_TRUE(source->get_enabled());
        RunFrames(1);
    }
    EXPECT_FALSE(t->get_IsPlaying());
    EXPECT_FALSE(source->get_enabled());
    EXPECT_EQ(source->get_volume(), 0.0F);

    t->PlayTransition(4.0F);
    // Checked before any frame has run: the source is switched on inside the play call, so the
    // fade from 0 can be heard from its beginning.
    EXPECT_TRUE(source->get_enabled());
    // Going from 0 to 1 at speed 4 takes 0.25 s, about 15 frames. The final volume is the base,
    // 0.5 × 1.
    RunFrames(20);
    EXPECT_FALSE(t->get_IsPlaying());
    EXPECT_TRUE(source->get_enabled());
    EXPECT_NEAR(source->get_volume(), 0.5F, 1e-6);
}
} // namespace
