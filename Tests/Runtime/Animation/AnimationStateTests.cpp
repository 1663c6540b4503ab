// Legacy playback states: wrapping, the automatic fade-out at the end of a clip, weight fades,
// enabling without a jump, an unknown wrap mode, and event firing across wraps and turns with
// handlers that pause, reverse or move the time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/AnimationEventSeam.h"
#include "Tests/Support/LogCapture.h"

using ::testing::ElementsAre;

namespace
{
// Times of the events fired so far, in order.
std::vector<float> FiredEventTimes()
{
    std::vector<float> times;
    for (const FiredAnimationEvent& fired : FiredAnimationEvents())
        times.push_back(fired.event->time);
    return times;
}

// The event record and the handler hook live outside the fixture and are shared by the tests, so
// both set-up and tear-down reset them. Without that, one test's events or handler would show up
// in the next.
class AnimationStateTest : public LegacyAnimationTest
{
protected:
    void SetUp() override
    {
        LegacyAnimationTest::SetUp();
        FiredAnimationEvents().clear();
        AnimationEventHandler() = nullptr;
    }
    // A state of the clip, enabled at the current clock with weight 1.
    AnimationState& Playing(AnimationClip& clip, int wrapMode)
    {
        // Replaces the state of an earlier call, so a reference returned before this one dangles.
        // A test that loops over cases must take the new reference each time.
        m_State.reset(new AnimationState());
        // Init leaves the state disabled with weight 0 and takes 0.0 as its last global time; the
        // two calls below make it play.
        m_State->Init(clip.GetName(), &clip, 0.0, wrapMode, false);
        m_State->SetEnabled(true);
        m_State->SetWeightTargetImmediate(1.0f, false);
        return *m_State;
    }
    // Made on first use and then kept, so a test can compare a fired event's component with the
    // very object that was passed to the update.
    Quarn::Component& Receiver()
    {
        if (m_Receiver == nullptr)
            m_Receiver = &NewObject("Receiver").GetComponentTransform();
        return *m_Receiver;
    }
    // The argument is a point on the global clock, not a step: going from 1.0 to 2.25 moves the
    // state by 1.25 at speed 1. The result is true once the update has stopped the state.
    bool Advance(AnimationState& state, double to) { return state.UpdateAnimationState(to, Receiver()); }

    void TearDown() override
    {
        // Handlers set by the tests capture their state by reference, and recorded events point to
        // it, so both go before the state is destroyed.
        AnimationEventHandler() = nullptr;
        FiredAnimationEvents().clear();
        // The state goes while the base fixture, which supplied its clip, is still up.
        m_State.reset();
        LegacyAnimationTest::TearDown();
    }

    std::unique_ptr<AnimationState> m_State;
    // Not owned here. It starts out null for each test, since gtest builds a new fixture object
    // for every one.
    Quarn::Component* m_Receiver = nullptr;
};
} // namespace

TEST(AnimationStateWrapTime, WrapsByMode)
{
    struct Case
    {
        float time;
        int mode;
        float expected;
    };
    // The range is 0 to 2 throughout. Looping takes 5 to 1 and -0.5 to 1.5; ping-pong takes 3,
    // which is 1 past the turn at 2, back to 1. The once and clamp modes hold the nearer end,
    // while the default mode and the unknown mode 3 return the time unchanged.
    const Case cases[] = {
        {5.0f, kWrapModeLoop, 1.0f},      {-0.5f, kWrapModeLoop, 1.5f},   {3.0f, kWrapModePingPong, 1.0f},
        {5.0f, kWrapModeOnce, 2.0f},      {-1.0f, kWrapModeOnce, 0.0f},   {5.0f, kWrapModeClampForever, 2.0f},
        {5.0f, kWrapModeDefault, 5.0f},   {0.5f, kWrapModePingPong, 0.5f}, {5.0f, 3, 5.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(c.time, std::make_pair(0.0f, 2.0f), c.mode), c.expected) << c.time << " mode " << c.mode;
}

TEST_F(AnimationStateTest, InitialisationSetsEveryFieldAndTheStopTimeFollowsModeAndSpeed)
{
    AnimationClip& clip = NewClip("Walk", 2.0f, {1.0f});
    AnimationState state;
    // The 7.5 becomes the last global time and nothing else: the state's own time still starts at
    // 0.
    state.Init("Walk", &clip, 7.5, kWrapModeLoop, true);
    EXPECT_EQ(state.GetName(), "Walk");
    EXPECT_EQ(state.GetClip(), &clip);
    EXPECT_EQ(state.GetRange(), std::make_pair(0.0f, 2.0f));
    EXPECT_TRUE(state.HasEvents());
    EXPECT_TRUE(state.IsClone());
    EXPECT_EQ(state.GetBlendMode(), 0);
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetWrappedTime(), 0.0f);
    EXPECT_EQ(state.GetFadeOutLength(), 0.0f);
    // No event is selected yet. Together with the seek state checked below, this means that the
    // first update has to find its place among the events.
    EXPECT_EQ(state.GetEventIndex(), -1);
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_EQ(state.GetLastGlobalTime(), 7.5);
    EXPECT_EQ(state.GetLayer(), 0);
    EXPECT_EQ(state.GetSpeed(), 1.0f);
    EXPECT_EQ(state.GetWrapMode(), kWrapModeLoop);
    EXPECT_FALSE(state.IsFading());
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_FALSE(state.GetStopWhenFaded());
    EXPECT_FALSE(state.GetAutoCleanup());
    EXPECT_FALSE(state.IsFadingOut());
    EXPECT_FALSE(state.ShouldCleanup());
    EXPECT_EQ(state.GetEventState(), AnimationState::kEventSeek);
    EXPECT_EQ(state.GetDirtyMask(), 3);

    // Modes 0 and 1 stop at the end of the range going forward, at its start going back; every
    // other mode, compared unsigned, never stops.
    const float inf = std::numeric_limits<float>::infinity();
    // Mode -1 covers the unsigned comparison: read as unsigned it is the largest value, far above
    // 1, so it falls among the modes that never stop.
    const struct
    {
        int mode;
        float forward, backward;
    } stops[] = {{0, 2.0f, 0.0f}, {1, 2.0f, 0.0f}, {2, inf, -inf}, {4, inf, -inf}, {8, inf, -inf}, {3, inf, -inf}, {-1, inf, -inf}};
    for (const auto& c : stops)
    {
        SCOPED_TRACE(c.mode);
        state.SetWrapMode(c.mode);
        state.SetSpeed(1.0f);
        EXPECT_EQ(state.GetStopTime(), c.forward);
        state.SetSpeed(-0.5f);
        EXPECT_EQ(state.GetStopTime(), c.backward);
        // Set after a negative speed on purpose of order: the result follows the present speed,
        // not the direction the state last moved in.
        state.SetSpeed(0.0f);
        EXPECT_EQ(state.GetStopTime(), c.forward) << "a speed of 0 counts as forward";
    }
}

TEST_F(AnimationStateTest, OnceModeWithoutFadeOutStopsAtTheEnd)
{
    AnimationState& state = Playing(NewClip("Once"), kWrapModeOnce);
    EXPECT_FALSE(Advance(state, 1.0));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.0f);
    // The clip ends at 2, so 2.25 is past its stop time. The update returns true and leaves the
    // state rewound, with no weight and disabled.
    EXPECT_TRUE(Advance(state, 2.25));
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_FALSE(state.GetEnabled());
}

TEST_F(AnimationStateTest, FadeOutStartsItsLengthBeforeTheStopTime)
{
    AnimationState& state = Playing(NewClip("Once"), kWrapModeOnce);
    state.SetupFadeout(0.5f);
    // With the stop time at 2 and a length of 0.5 the fade begins at 1.5, so 1.375 still has the
    // full weight.
    EXPECT_FALSE(Advance(state, 1.375));
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(state.GetWeight(), 1.0f);

    // 0.0625 past 1.5: the overshoot, then the step of 0.1875 itself.
    EXPECT_FALSE(Advance(state, 1.5625));
    EXPECT_TRUE(state.IsFadingOut());
    // Going from weight 1 to 0 in 0.5 seconds gives -2 per second.
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), -2.0f);
    // The overshoot takes 0.0625 * 2 = 0.125 and the step takes 0.1875 * 2 = 0.375, so 1 falls to
    // 0.5.
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.5f);
    EXPECT_FALSE(Advance(state, 1.6875));
    // Once the fade runs, just the step counts: 0.125 * 2 = 0.25 off 0.5.
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.25f);
    // The step that would take the weight below 0 stops the state.
    EXPECT_TRUE(Advance(state, 1.875));
    // The step of 0.1875 would take off 0.375 with 0.25 left, so the state ends here, before the
    // clip's own end at 2.
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetTime(), 0.0);
}

TEST_F(AnimationStateTest, WeightFades)
{
    AnimationState& state = Playing(NewClip("Loop"), kWrapModeLoop);
    // Playing gave the state weight 1; starting from 0 makes the jump to 1 visible.
    state.SetWeightTargetImmediate(0.0f, false);
    // Shorter than a thousandth of a second: instant.
    state.SetWeightTarget(1.0f, 0.0005f, false);
    // A single step of 0.01 reaches the target and leaves no fade running.
    EXPECT_FALSE(Advance(state, 0.01));
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_FALSE(state.IsFading());

    state.SetWeight(0.5f);
    // The distance of 0.5 over 0.5 seconds gives speed 1. No update runs between the calls below,
    // so the weight stays 0.5 for each of them.
    state.SetWeightTarget(1.0f, 0.5f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 1.0f);
    // This would give 0.5 / 2 = 0.25, slower than the running fade, so the speed of 1 stays.
    state.SetWeightTarget(1.0f, 2.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 1.0f) << "the same target never slows a fade";
    // 0.5 / 0.25 = 2 is faster than 1 and is taken.
    state.SetWeightTarget(1.0f, 0.25f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 2.0f);
    // Towards 0 the distance is -0.5, and over 2 seconds that is -0.25, although the fade before
    // it was faster.
    state.SetWeightTarget(0.0f, 2.0f, false);
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), -0.25f) << "a new target takes its own speed";
}

TEST_F(AnimationStateTest, EnablingAgainDoesNotJump)
{
    AnimationState& state = Playing(NewClip("Loop", 10.0f), kWrapModeLoop);
    Advance(state, 1.0);
    state.SetEnabled(false);
    // The clock moves on while the state is disabled. Enabling takes 5.0 as the new starting
    // point, so the update to 5.5 adds 0.5 to the time of 1. Counted from the last update at 1.0,
    // the time would come out as 5.5.
    SetClock(5.0);
    state.SetEnabled(true);
    Advance(state, 5.5);
    EXPECT_DOUBLE_EQ(state.GetTime(), 1.5);
}

TEST_F(AnimationStateTest, UnknownWrapModeIsReportedAndTimeRunsUnwrapped)
{
    AnimationState& state = Playing(NewClip("Odd"), 3);
    // Capturing starts after the state is set up, so the one entry comes from the update itself.
    LogCapture log;
    EXPECT_FALSE(Advance(state, 2.5));
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Unknown wrapMode");
    // 2.5 lies beyond the clip's end at 2 and is kept as it is. The state also goes on playing,
    // since an unknown mode has no finite stop time.
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 2.5f);
    EXPECT_TRUE(state.GetEnabled());
}

TEST_F(AnimationStateTest, LoopingOverTheEndFiresTheEndThenTheStartEvent)
{
    AnimationState& state = Playing(NewClip("Loop", 2.0f, {0.0f, 1.0f, 2.0f}), kWrapModeLoop);
    Advance(state, 1.5);
    // The event at 0 fires too: the starting point belongs to the first step.
    EXPECT_THAT(FiredEventTimes(), ElementsAre(0.0f, 1.0f));
    FiredAnimationEvents().clear();
    Advance(state, 2.25);
    // The step from 1.5 to 2.25 meets the event at 2, wraps, and then passes the one at 0 on its
    // way to 0.25.
    EXPECT_THAT(FiredEventTimes(), ElementsAre(2.0f, 0.0f));
    EXPECT_EQ(FiredAnimationEvents()[0].state, &state);
    EXPECT_EQ(FiredAnimationEvents()[0].component, &Receiver());
}

TEST_F(AnimationStateTest, PingPongFiresTheTurningEventOncePerTurn)
{
    // Forward through 1, the turn at 2, back through 1, the turn at 0, forward through 1, the
    // turn at 2 again; an event at either end fires once at each turn there.
    const struct
    {
        std::initializer_list<float> events;
        std::vector<float> fired;
    } cases[] = {
        {{1.0f, 2.0f}, {1.0f, 2.0f, 1.0f, 1.0f, 2.0f}},
        {{0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 2.0f, 1.0f, 0.0f, 1.0f, 2.0f}},
        {{0.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.fired));
        FiredAnimationEvents().clear();
        AnimationState& state = Playing(NewClip("PingPong", 2.0f, c.events), kWrapModePingPong);
        // The steps run to about 6.3, past the turns at 2, 4 and 6, which in clip time are the
        // end, the start and the end again.
        for (double t = 0.3; t < 6.5; t += 0.3)
            Advance(state, t);
        EXPECT_EQ(FiredEventTimes(), c.fired);
    }
}

TEST_F(AnimationStateTest, HandlerSettingSpeedZeroPausesAtItsEvent)
{
    AnimationState& state = Playing(NewClip("Loop", 2.0f, {0.5f, 1.0f, 1.5f}), kWrapModeLoop);
    AnimationEventHandler() = [&](const FiredAnimationEvent& fired) {
        if (fired.event->time == 1.0f)
            state.SetSpeed(0.0f);
    };
    // The step would reach 1.25, but the handler sets the speed to 0 in the middle of it. The time
    // then rests exactly on the event at 1.0, not where the step was heading.
    Advance(state, 1.25);
    EXPECT_THAT(FiredEventTimes(), ElementsAre(0.5f, 1.0f));
    EXPECT_EQ(state.GetTime(), 1.0);
    EXPECT_EQ(state.GetWrappedTime(), 1.0f);
    // With speed 0 the clock still advances but the state's time does not, so the pause adds
    // nothing on resuming.
    Advance(state, 2.0);
    EXPECT_EQ(state.GetTime(), 1.0);

    AnimationEventHandler() = nullptr;
    FiredAnimationEvents().clear();
    state.SetSpeed(-1.0f);
    // 0.75 seconds backwards from 1.0 gives 0.25. The event at 1.0, where the state stood, does
    // not fire again.
    Advance(state, 2.75);
    EXPECT_THAT(FiredEventTimes(), ElementsAre(0.5f)) << "resumes with the next event backwards";
    EXPECT_NEAR(state.GetTime(), 0.25, 1e-6);
}

TEST_F(AnimationStateTest, HandlerSettingTheTimeStopsThatUpdatesEvents)
{
    AnimationState& state = Playing(NewClip("Loop", 2.0f, {0.5f, 1.0f, 1.5f}), kWrapModeLoop);
    AnimationEventHandler() = [&](const FiredAnimationEvent& fired) {
        if (fired.event->time == 0.5f)
            state.SetTime(1.75f);
    };
    // The step to 1.6 covers all three events. After the handler moves the time at the first one,
    // the other two are dropped and the rest of the step is not added to 1.75.
    Advance(state, 1.6);
    EXPECT_THAT(FiredEventTimes(), ElementsAre(0.5f));
    EXPECT_EQ(state.GetTime(), 1.75);
    EXPECT_EQ(state.GetWrappedTime(), 1.75f);
}

TEST_F(AnimationStateTest, ReversingSeeksTheCursorAfresh)
{
    AnimationState& state = Playing(NewClip("Loop", 2.0f, {0.5f, 1.0f, 1.5f}), kWrapModeLoop);
    Advance(state, 1.25);
    FiredAnimationEvents().clear();
    // Going forward, the next event was the one at 1.5; going back from 1.25 it is the one at 1.0.
    // The old place in the list would be wrong, so it is looked up again.
    state.SetSpeed(-1.0f);
    EXPECT_EQ(state.GetEventState(), AnimationState::kEventSeek);
    Advance(state, 1.75);
    EXPECT_THAT(FiredEventTimes(), ElementsAre(1.0f));
}

TEST_F(AnimationStateTest, ClipChangesReachTheStates)
{
    AnimationClip& clip = NewClip("Walk", 2.0f);
    AnimationState& state = Playing(clip, kWrapModeLoop);
    // Cleared so that the bits checked below can come from nothing but the clip's change.
    state.ClearDirtyMask();
    clip.GetEvents().emplace_back();
    // The curve now ends at 3 instead of 2, which lengthens the clip's range.
    clip.GetFloatCurves()[0].curve = LinearFloat({{0.0f, 0.0f}, {3.0f, 1.0f}});
    // The test calls the clip and not the state: waking the clip is what passes the new range, the
    // events and the rebind bits on to the states that play it.
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(state.GetRange().second, 3.0f);
    EXPECT_TRUE(state.HasEvents());
    EXPECT_EQ(state.GetDirtyMask() & AnimationState::kRebindDirtyMask, AnimationState::kRebindDirtyMask);

    // The state outlives its clip here, so its pointer must be cleared; tear-down destroys the
    // state later.
    DestroySingleObject(&clip);
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_FALSE(state.HasEvents());
}
