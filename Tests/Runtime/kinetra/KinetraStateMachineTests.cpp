// State machines built in code: exit-time and parameter conditions, which transitions may interrupt
// which, self transitions, durations, offsets and overshoot, trigger resets, go-to requests (the
// game's restart of the current state among them), negative speeds and deltas, the records'
// allocation, validation of damaged constants, and shared constants across workers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/kinetra/Validation.h"
#include "Tests/Runtime/kinetra/KinetraStateMachineFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace statemachinetest;
using kinetra::kValueBool;
using kinetra::kValueFloat;
using kinetra::kValueInt;
using kinetra::kValueTrigger;

namespace
{
// Bools "t0" … "t3" and "a0" … "a2" (slots 0 to 6), the trigger "go" (slot 7), int "I", floats "F"
// and "G" (slots 0 and 1).
std::vector<std::pair<const char*, kinetra::ValueType> > StandardParameters()
{
    // Slots count separately for each type, so the order matters within a type: "F" before "G"
    // makes them float slots 0 and 1, while "I" between them is int slot 0. The equality tests
    // rely on "F" sharing index 0 with "I" and on "G" having an index that no int has.
    return {{"t0", kValueBool}, {"t1", kValueBool}, {"t2", kValueBool}, {"t3", kValueBool}, {"a0", kValueBool}, {"a1", kValueBool},
            {"a2", kValueBool}, {"go", kValueTrigger}, {"F", kValueFloat}, {"I", kValueInt}, {"G", kValueFloat}};
}

// Base fixture that gives each test its own counting allocator and one set of parameters. A test
// that builds records from the allocator has to destroy them before it ends, because TearDown
// expects the live block count to be back where it stood after the parameters were made.
class StateMachineTest : public ::testing::Test
{
protected:
    // Only the parameter values outlive a test's records.
    void TearDown() override { EXPECT_EQ(m_ParameterBlocks, m_Allocator.LiveCount()); }

    // Evaluates one transition directly, without stepping a machine, so a condition can be tested
    // on any pair of previous and current time. The transition leads from state 0 back to itself
    // because the destination plays no part in the result. The overshoot is handed out whether or
    // not the transition fires.
    bool Fires(const std::vector<ConditionConstant>& conditions, float time = 0.0f, float previousTime = 0.0f, float* overshoot = nullptr)
    {
        MachineConstant machine({1.0f});
        TransitionConstant& transition = machine.AddTransition(0, 0, conditions);
        machine.Finish();
        TransitionInput input;
        input.m_Values = m_Parameters.values;
        input.m_NormalizedTime = time;
        input.m_PreviousNormalizedTime = previousTime;
        TransitionOutput output;
        // No case expects 99, so an evaluation that left the overshoot unwritten would show up.
        // Cases that do not fire expect 0, which therefore has to be written.
        output.m_ExitTimeOvershoot = 99.0f;
        TransitionMemory memory;
        memory.m_ValuesConstant = &m_Parameters.constant;
        EvaluateTransition(&transition, &input, &output, &memory);
        if (overshoot)
            *overshoot = output.m_ExitTimeOvershoot;
        return output.m_DoTransition;
    }

    // The allocator is declared first because m_Parameters takes its blocks from it. Members are
    // destroyed in reverse order, so it also outlives them.
    CountingAllocator m_Allocator;
    Parameters m_Parameters{StandardParameters(), m_Allocator};
    // Initialised after m_Parameters by declaration order, so it holds the count with the
    // parameters' blocks in place. Declared above m_Parameters it would be 0 and TearDown would
    // fail.
    const size_t m_ParameterBlocks = m_Allocator.LiveCount();
};

// Exit times up to 1 are compared with the fraction of the state's time, so they fire again in
// each cycle: 0.75 fires between 1.7 and 1.8 because the fractions 0.7 and 0.8 enclose it. Exit
// times above 1 are compared with the whole time, so 2.5 fires between 2.4 and 2.6 but not between
// 3.4 and 3.6.
TEST_F(StateMachineTest, ExitTimeFiresOncePerCycleOrOnceAboveOne)
{
    struct Case
    {
        // The evaluated frame runs from previous to time, both in cycles of the state, so 1.7 is
        // 70 % through the second cycle.
        float exitTime, previous, time;
        bool fires;
        float overshoot;
    };
    // Overshoots as the float arithmetic of the fractions gives them.
    const Case cases[] = {
        {0.75f, 1.7f, 1.8f, true, (1.8f - 1.0f) - 0.75f},
        {0.75f, 0.8f, 0.9f, false, 0.0f},
        {0.95f, 0.9f, 1.1f, true, ((1.1f - 1.0f) + 1.0f) - 0.95f}, // across the cycle: second test
        {0.05f, 0.9f, 1.1f, true, (1.1f - 1.0f) - 0.05f},          // first test
        {1.0f, 0.98f, 1.02f, true, ((1.02f - 1.0f) + 1.0f) - 1.0f},
        {1.0f, 1.98f, 2.02f, true, ((2.02f - 2.0f) + 1.0f) - 1.0f},
        {1.0f, 1.2f, 1.5f, false, 0.0f},
        {2.5f, 2.4f, 2.6f, true, 2.6f - 2.5f},
        {2.5f, 2.6f, 2.8f, false, 0.0f},
        {2.5f, 3.4f, 3.6f, false, 0.0f},
        {2.5f, 1.4f, 1.6f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        float overshoot = -1.0f;
        EXPECT_EQ(c.fires, Fires({Condition(kConditionModeExitTime, nullptr, 0.0f, c.exitTime)}, c.time, c.previous, &overshoot))
            << c.exitTime << " over " << c.previous << " to " << c.time;
        // The comparison is exact, so the table must repeat the order of the subtractions. A
        // rounded literal such as 0.05f for the first row could differ in the last bits.
        EXPECT_EQ(c.overshoot, overshoot) << c.exitTime << " over " << c.previous << " to " << c.time;
    }
    // The overshoot stays when a later condition fails, and nothing fires.
    float overshoot = 0.0f;
    // The frame crosses 2.5, so the first condition holds and sets the overshoot. "t0" was not set
    // in this test, and its condition is what refuses the transition.
    EXPECT_FALSE(Fires({Condition(kConditionModeExitTime, nullptr, 0.0f, 2.5f), Condition(kConditionModeIf, "t0")}, 2.6f, 2.4f, &overshoot));
    EXPECT_EQ(2.6f - 2.5f, overshoot);
}

TEST_F(StateMachineTest, ParameterConditionsByModeAndType)
{
    // The values are picked to tell the slots apart: "I" holds 3 and "F" holds 2, both at index 0
    // of their own type. An equality test on "F" that succeeds with 3 and fails with 2 must have
    // read the int.
    m_Parameters.SetInt("I", 3);
    m_Parameters.SetFloat("F", 2.0f);
    m_Parameters.SetBool("t1", true);
    struct Case
    {
        ConditionConstant condition;
        bool holds;
    };
    // A name without a parameter makes every listed mode fail, IfNot included, so a missing bool
    // does not count as false. The last two rows pair the mode numbers 0 and 8 with a bool that is
    // true, and neither holds.
    const Case cases[] = {
        {Condition(kConditionModeGreater, "I", 2.5f), true},
        {Condition(kConditionModeLess, "I", 2.5f), false},
        {Condition(kConditionModeGreater, "F", 1.5f), true},
        {Condition(kConditionModeLess, "F", 2.5f), true},
        // Both comparisons are strict: a parameter equal to the threshold passes neither.
        {Condition(kConditionModeGreater, "F", 2.0f), false},
        {Condition(kConditionModeLess, "F", 2.0f), false},
        {Condition(kConditionModeGreater, "I", 3.0f), false},
        {Condition(kConditionModeLess, "I", 3.0f), false},
        {Condition(kConditionModeGreater, "t1", -1.0f), false}, // a bool is neither int nor float
        {Condition(kConditionModeEquals, "I", 3.0f), true},
        {Condition(kConditionModeNotEqual, "I", 3.0f), false},
        // A float parameter compared for equality reads the int slot at its index (3), not 2.0.
        {Condition(kConditionModeEquals, "F", 2.0f), false},
        {Condition(kConditionModeEquals, "F", 3.0f), true},
        // … and a float whose slot has no int counterpart never holds (there is one int).
        {Condition(kConditionModeEquals, "G", 0.0f), false},
        {Condition(kConditionModeNotEqual, "G", 3.0f), false},
        {Condition(kConditionModeIf, "t1"), true},
        {Condition(kConditionModeIf, "t0"), false},
        {Condition(kConditionModeIfNot, "t0"), true},
        {Condition(kConditionModeIfNot, "t1"), false},
        {Condition(kConditionModeIfNot, "missing"), false},
        {Condition(kConditionModeGreater, "missing", -1.0f), false},
        {Condition(0, "t1"), false},
        {Condition(8, "t1"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.holds, Fires({c.condition})) << "mode " << c.condition.m_ConditionMode << " threshold " << c.condition.m_EventThreshold;
    // With 3 the int lay above the threshold of 2.5, now it lies below. The fraction of the
    // threshold therefore has to survive the comparison with an int.
    m_Parameters.SetInt("I", 2);
    EXPECT_FALSE(Fires({Condition(kConditionModeGreater, "I", 2.5f)}));
    EXPECT_TRUE(Fires({Condition(kConditionModeEquals, "I", 2.0f)}));
    // All conditions must hold; none at all never fires.
    EXPECT_FALSE(Fires({Condition(kConditionModeIf, "t1"), Condition(kConditionModeIf, "t0")}));
    // The same "t1" condition failed to fire next to "t0" above; here its partner holds too, as
    // "I" is now 2.
    EXPECT_TRUE(Fires({Condition(kConditionModeIf, "t1"), Condition(kConditionModeEquals, "I", 2.0f)}));
    EXPECT_FALSE(Fires({}));
}

// State 0 with transitions k → state k + 1 on "tk", any-state transitions k → state k + 1 on "ak",
// every transition lasting 10 times the source state; none atomic unless a test says so.
class InterruptionTest : public StateMachineTest
{
protected:
    // The default of -1 matches no k from 0 to 3, so every transition out of state 0 can be
    // interrupted. The any-state transitions are set to non-atomic in either case.
    void Build(int atomicStateTransition = -1)
    {
        // The order of adding gives the rank. Transition k gets the id k here and 20000 + k in the
        // any-state loop, and the tests read these ids to see which one is running. The
        // destination k + 1 lets the next state index confirm it.
        for (uint32_t k = 0; k < 4; ++k)
            m_Machine.AddTransition(0, k + 1, {Condition(kConditionModeIf, kStateNames[k])}, 10.0f).m_Atomic = int(k) == atomicStateTransition;
        for (uint32_t k = 0; k < 3; ++k)
            m_Machine.AddTransition(-1, k + 1, {Condition(kConditionModeIf, kAnyNames[k])}, 10.0f).m_Atomic = false;
        // Finish comes after the last AddTransition and before the Instance, the order used
        // throughout these tests.
        m_Machine.Finish();
        m_Instance.reset(new Instance(m_Machine, m_Parameters, m_Allocator));
    }
    // The records must go back to the allocator before the base class compares the live count.
    // Left to the member destructor, they would be freed after TearDown and counted as leaked.
    void TearDown() override
    {
        m_Instance.reset();
        StateMachineTest::TearDown();
    }

    // Sets only the named bool, steps a frame, and gives the transition in progress.
    uint32_t StepWith(const char* name)
    {
        // Clearing all seven first keeps a bool from an earlier step from firing or interrupting.
        // After this, the named transition is the one whose condition holds.
        for (const char* other : {"t0", "t1", "t2", "t3", "a0", "a1", "a2"})
            m_Parameters.SetBool(other, false);
        // A null name leaves every condition false, so whatever transition is then in progress was
        // started by something else, such as a go-to request.
        if (name)
            m_Parameters.SetBool(name, true);
        m_Instance->Step(0.1f);
        // A step of 0.1 s in a 1-second state adds 0.1 / 10 = 0.01 to the transition, so a few
        // steps come nowhere near completing it. The machine stays in transition and state 0 stays
        // the source, even after an interruption.
        EXPECT_TRUE(m_Instance->memory->m_InTransition);
        EXPECT_EQ(0u, m_Instance->memory->m_CurrentStateIndex);
        return m_Instance->memory->m_TransitionId;
    }

    static constexpr const char* kStateNames[4] = {"t0", "t1", "t2", "t3"};
    static constexpr const char* kAnyNames[3] = {"a0", "a1", "a2"};
    // State 0 is the source and states 1 to 4 are the destinations. State 4 is the one no
    // any-state transition reaches.
    MachineConstant m_Machine{{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
    // Held by pointer so a test can start over with new records on the same machine, and so
    // TearDown can release them early.
    std::unique_ptr<Instance> m_Instance;
};

// Rank decides who may interrupt a transition out of a state: those before it in the same list and
// the any-state ones may, later ones of the same list may not.
TEST_F(InterruptionTest, StateTransitionYieldsToEarlierOnesAndAnyState)
{
    Build();
    EXPECT_EQ(2u, StepWith("t2"));
    EXPECT_FALSE(m_Instance->memory->m_InInterruptedTransition);
    EXPECT_EQ(0.0f, m_Instance->memory->m_TransitionTime); // no overshoot to start with
    // "t3" ranks after the running transition 2, so its condition holds without effect. Transition
    // 2 also goes on although "t2" has been cleared: its condition counts for the start, not for
    // the rest of its course.
    EXPECT_EQ(2u, StepWith("t3"));
    EXPECT_GT(m_Instance->memory->m_TransitionTime, 0.0f);
    // "t1" ranks before transition 2 and takes over, now heading for state 2.
    EXPECT_EQ(1u, StepWith("t1"));
    EXPECT_TRUE(m_Instance->memory->m_InInterruptedTransition);
    EXPECT_EQ(2u, m_Instance->memory->m_NextStateIndex);
    EXPECT_EQ(0.0f, m_Instance->memory->m_TransitionTime); // restarts, from the same source
    // An any-state transition interrupts although its own index, 2, is higher than that of the
    // running transition 1. The two lists are not ranked against each other by index.
    EXPECT_EQ(20002u, StepWith("a2"));
    EXPECT_EQ(3u, m_Instance->memory->m_NextStateIndex);
}

// Once an any-state transition runs, the state's own transitions lose their claim: "t0", first in
// its list, has no effect on 20001. Within the any-state list the rank rule is the same, so "a2"
// is ignored and "a0" takes over.
TEST_F(InterruptionTest, AnyStateTransitionYieldsOnlyToEarlierAnyState)
{
    Build();
    EXPECT_EQ(20001u, StepWith("a1"));
    EXPECT_EQ(20001u, StepWith("a2"));
    EXPECT_EQ(20001u, StepWith("t0"));
    EXPECT_EQ(20000u, StepWith("a0"));
    EXPECT_TRUE(m_Instance->memory->m_InInterruptedTransition);
}

TEST_F(InterruptionTest, AtomicAndGoToTransitionsAreNeverInterrupted)
{
    // Makes the transition on "t2" atomic. The two steps after its start try an earlier transition
    // and an any-state one, both of which interrupt it when it is not atomic.
    Build(2);
    EXPECT_EQ(2u, StepWith("t2"));
    EXPECT_EQ(2u, StepWith("t1"));
    EXPECT_EQ(2u, StepWith("a0"));

    // The atomic transition is still running and would block what follows, so the go-to part
    // begins with new records in state 0.
    m_Instance.reset(new Instance(m_Machine, m_Parameters, m_Allocator));
    // The 10 is the length that keeps this transition in progress over the three steps below. The
    // other numbers are 0.
    m_Instance->request = GotoStateRequest{kinetra::CRC32("S4"), 0.0f, 10.0f, 0.0f, 0.0f};
    // The request is picked up by the next step because this flag is raised. Filling in the
    // request alone does not announce it.
    m_Instance->memory->m_ActiveGotoState = true;
    EXPECT_EQ(kGotoStateTransitionId, StepWith(nullptr));
    EXPECT_EQ(4u, m_Instance->memory->m_NextStateIndex);
    // The any-state and state transitions tried here are not atomic and their conditions hold, so
    // what holds them off is the running go-to transition.
    EXPECT_EQ(kGotoStateTransitionId, StepWith("a0"));
    EXPECT_EQ(kGotoStateTransitionId, StepWith("t0"));
}

// Runs all four pairings of list and flag. State 0 is the current state, so an any-state
// transition leading to it is a self transition just like one in its own list.
TEST_F(StateMachineTest, SelfTransitionsNeedTheirFlag)
{
    for (bool anyState : {false, true})
        for (bool canSelf : {false, true})
        {
            MachineConstant machine({1.0f, 1.0f});
            machine.AddTransition(anyState ? -1 : 0, 0, {Condition(kConditionModeIf, "t0")}, 0.5f).m_CanTransitionToSelf = canSelf;
            machine.AddTransition(0, 1, {Condition(kConditionModeIf, "t1")}, 0.5f);
            machine.Finish();
            Instance instance(machine, m_Parameters, m_Allocator);
            // The parameters outlive each pass. The passes without the flag leave "t1" true, so it
            // has to be cleared again or the second transition could fire too early.
            m_Parameters.SetBool("t0", true);
            m_Parameters.SetBool("t1", false);
            instance.Step(0.1f);
            EXPECT_EQ(canSelf, instance.memory->m_InTransition) << anyState;
            if (canSelf)
            {
                EXPECT_EQ(0u, instance.memory->m_NextStateIndex);
                continue;
            }
            // The ignored self transition lets the next one be tested.
            m_Parameters.SetBool("t1", true);
            // "t0" is still true, so both conditions hold in this step and the self transition,
            // tested first, must be skipped rather than end the search.
            instance.Step(0.1f);
            EXPECT_TRUE(instance.memory->m_InTransition);
            EXPECT_EQ(1u, instance.memory->m_NextStateIndex) << anyState;
        }
}

TEST_F(StateMachineTest, DurationsOffsetsAndOvershoot)
{
    // State 0 lasts 2 s, state 1 4 s; exit time 0.75, transition 0.25 of the source, offset 0.1.
    MachineConstant machine({2.0f, 4.0f});
    machine.AddTransition(0, 1, {Condition(kConditionModeExitTime, nullptr, 0.0f, 0.75f)}, 0.25f, 0.1f);
    machine.Finish();
    Instance instance(machine, m_Parameters, m_Allocator);
    // Setting the previous time places the state just before its exit time without any warm-up
    // frames. The step of 0.2 s is 0.1 of the 2-second state, so the time goes from 0.7 to 0.8 and
    // passes 0.75 by 0.05.
    instance.memory->m_CurrentStatePreviousTime = 0.7f;
    instance.Step(0.2f);
    const float time = 0.7f + 0.2f / 2.0f;
    const float overshoot = time - 0.75f;
    ASSERT_TRUE(instance.memory->m_InTransition);
    EXPECT_NEAR(0.05f, overshoot, 1e-6f);
    // The transition does not start at 0: the 0.05 already past the exit time is 0.05 / 0.25 = 0.2
    // of its length.
    EXPECT_EQ(overshoot / 0.25f, instance.memory->m_TransitionTime);
    EXPECT_NEAR(0.2f, instance.output->m_TransitionBlend, 1e-6f);
    EXPECT_EQ(time, instance.output->m_CurrentState.m_NormalizedTime);
    // The overshoot is a share of the source, so it is turned into seconds before it is added to
    // the next state: 0.05 of 2 s is 0.1 s, which is 0.025 of 4 s. With the offset of 0.1 the next
    // state stands at 0.125.
    EXPECT_EQ(0.1f + overshoot * 2.0f / 4.0f, instance.output->m_NextState.m_NormalizedTime);
    // The previous time lies a full frame back in the next state's own length, 0.2 / 4 = 0.05,
    // although that state has played for just 0.1 s. Here that gives 0.075.
    EXPECT_EQ(instance.output->m_NextState.m_NormalizedTime - 0.2f / 4.0f, instance.output->m_NextState.m_PreviousNormalizedTime);
    // An ordinary transition leaves no go-to request pending, and its offset of 0.1 does not end
    // up in the request.
    EXPECT_FALSE(instance.memory->m_ActiveGotoState);
    EXPECT_EQ(0.0f, instance.request.m_TimeOffset);
    // Both states play: the motion set stays fully used.
    EXPECT_EQ(1.0f, instance.memory->m_MotionSetAutoWeightArray[0]);

    // The next frame grows the transition by the frame's share of the source over the duration.
    const float before = instance.memory->m_TransitionTime;
    instance.Step(0.2f);
    // In numbers, 0.1 of the source over 0.25 adds 0.4, so the transition goes from 0.2 to 0.6.
    EXPECT_EQ(before + (0.2f / 2.0f) / 0.25f, instance.memory->m_TransitionTime);

    // Duration 0 completes in its first frame with blend 1.
    MachineConstant instant({2.0f, 4.0f});
    instant.AddTransition(0, 1, {Condition(kConditionModeIf, "t0")}, 0.0f, 0.3f);
    instant.Finish();
    Instance quick(instant, m_Parameters, m_Allocator);
    m_Parameters.SetBool("t0", true);
    quick.Step(0.2f);
    // The switch takes place within the frame: the memory already names state 1 as current while
    // the output still reports the finished transition with blend 1.
    EXPECT_FALSE(quick.memory->m_InTransition);
    EXPECT_EQ(1u, quick.memory->m_CurrentStateIndex);
    EXPECT_EQ(1.0f, quick.output->m_TransitionBlend);
    // The new state stands exactly at the offset. Without an exit time there is no overshoot, and
    // the frame's own step is not added either.
    EXPECT_EQ(0.3f, quick.memory->m_CurrentStatePreviousTime);
    // The id goes back to 0, which is also the number of a state's first transition.
    // m_InTransition is what tells whether one is running.
    EXPECT_EQ(0u, quick.memory->m_TransitionId);
}

TEST_F(StateMachineTest, NonFiniteTransitionDurationsKeepTheBlendANumber)
{
    // An infinite duration never completes (+infinity stays at blend 0 and so does -infinity, whose
    // time only falls); a NaN one completes at once like 0.
    const struct
    {
        float duration;
        bool completes;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), true},
                 {std::numeric_limits<float>::infinity(), false},
                 {-std::numeric_limits<float>::infinity(), false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.duration);
        MachineConstant machine({2.0f, 4.0f});
        machine.AddTransition(0, 1, {Condition(kConditionModeIf, "t0")}, c.duration, 0.3f);
        machine.Finish();
        Instance instance(machine, m_Parameters, m_Allocator);
        m_Parameters.SetBool("t0", true);
        // This is the frame that starts the transition. A NaN length also ends here with blend 1,
        // while the infinite ones stand at 0.
        instance.Step(0.2f);
        EXPECT_EQ(c.completes ? 1.0f : 0.0f, instance.output->m_TransitionBlend);
        for (int frame = 0; frame < 2; ++frame)
        {
            instance.Step(0.2f);
            // The blend is 0 for two different reasons: after the NaN length the machine rests in
            // state 1, which has no transitions, while for the infinite lengths the frame's share
            // divided by infinity adds nothing.
            EXPECT_EQ(0.0f, instance.output->m_TransitionBlend);
        }
        EXPECT_EQ(!c.completes, instance.memory->m_InTransition);
        EXPECT_EQ(c.completes ? 1u : 0u, instance.memory->m_CurrentStateIndex);
        // Holds for every length. Had the NaN or an infinity reached the stored time, all later
        // frames would inherit it.
        EXPECT_TRUE(std::isfinite(instance.memory->m_TransitionTime));
        m_Parameters.SetBool("t0", false);
    }
}

TEST_F(StateMachineTest, AutomaticWeightsFollowTheBlendWhenOnlyOneStatePlays)
{
    MachineConstant machine({1.0f, 0.0f}); // state 1 plays nothing
    machine.AddTransition(0, 1, {Condition(kConditionModeIf, "t0")}, 0.5f);
    machine.Finish();
    Instance instance(machine, m_Parameters, m_Allocator);
    instance.Step(0.1f);
    // Outside a transition the motion set keeps its full weight as long as the current state plays
    // something.
    EXPECT_EQ(1.0f, instance.memory->m_MotionSetAutoWeightArray[0]);
    m_Parameters.SetBool("t0", true);
    // The first step starts the transition at time 0 and the second adds 0.1 / 0.5 = 0.2. State 1
    // contributes nothing, so the weight falls to 0.8 rather than staying at 1 as it does when
    // both states play.
    instance.Step(0.1f);
    instance.Step(0.1f);
    EXPECT_NEAR(0.2f, instance.output->m_TransitionBlend, 1e-6f);
    EXPECT_EQ(1.0f - instance.output->m_TransitionBlend, instance.memory->m_MotionSetAutoWeightArray[0]);
}

TEST_F(StateMachineTest, TriggerIsFlaggedOnlyInTheCompletingFrame)
{
    MachineConstant machine({1.0f, 1.0f, 1.0f});
    // The any-state transition may interrupt the one "go" starts.
    machine.AddTransition(0, 1, {Condition(kConditionModeIf, "go")}, 0.25f).m_Atomic = false;
    machine.AddTransition(-1, 2, {Condition(kConditionModeIf, "a0")}, 0.25f);
    machine.Finish();
    const uint32_t slot = m_Parameters.Slot("go");
    {
        Instance instance(machine, m_Parameters, m_Allocator);
        // The test leaves "go" true for the whole block. State 1 has no transition on it, so the
        // false in the last frame shows that the flag is set anew each frame and not carried over.
        m_Parameters.SetBool("go", true);
        std::vector<bool> flagged;
        for (int frame = 0; frame < 5; ++frame)
        {
            instance.Step(0.1f);
            flagged.push_back(instance.resetFlags[slot]);
        }
        // Starts in frame 0 (time 0), then 0.4, 0.8, 1.2: completes in frame 3.
        EXPECT_EQ((std::vector<bool>{false, false, false, true, false}), flagged);
        EXPECT_EQ(1u, instance.memory->m_CurrentStateIndex);
    }
    {
        // Here the transition that "go" started is interrupted before it completes, so the trigger
        // must not be flagged in any later frame.
        Instance instance(machine, m_Parameters, m_Allocator);
        m_Parameters.SetBool("go", true);
        instance.Step(0.1f);
        m_Parameters.SetBool("a0", true);
        instance.Step(0.1f);
        ASSERT_EQ(20000u, instance.memory->m_TransitionId);
        // With "a0" still true, the any-state transition could fire again after arriving in state
        // 2. Clearing both bools leaves just the running transition.
        m_Parameters.SetBool("a0", false);
        m_Parameters.SetBool("go", false);
        // The interrupting transition adds 0.4 per frame and completes in the third of these five,
        // so the loop covers that frame too. Its condition is the bool "a0", and its completion
        // does not flag "go".
        for (int frame = 0; frame < 5; ++frame)
        {
            instance.Step(0.1f);
            EXPECT_FALSE(instance.resetFlags[slot]) << frame;
        }
        EXPECT_EQ(2u, instance.memory->m_CurrentStateIndex);
    }
    m_Parameters.SetBool("go", false);
}

// The script-side play request names state 0 ("the current one"), duration and transition time 0.
TEST_F(StateMachineTest, PlayRequestRestartsTheCurrentStateAtExactlyItsTime)
{
    MachineConstant machine({2.0f, 1.0f});
    machine.AddTransition(0, 1, {Condition(kConditionModeIf, "t0")}, 0.5f);
    machine.Finish();
    Instance instance(machine, m_Parameters, m_Allocator);
    // Moves the state away from 0 first, to 0.5 / 2 = 0.25, so that the jump to 0.3 is made from a
    // state already under way.
    instance.Step(0.5f);
    instance.request = GotoStateRequest{0, 0.3f, 0.0f, 0.0f, 0.0f};
    instance.memory->m_ActiveGotoState = true;
    instance.Step(0.5f);
    // The requested time is what this frame shows. The frame's own step of 0.25 is not added,
    // which would have given 0.55.
    EXPECT_EQ(0.3f, instance.output->m_CurrentState.m_NormalizedTime);
    // The step goes into the previous time instead, 0.3 - 0.25 = 0.05, so the frame still spans
    // its normal length.
    EXPECT_EQ(0.3f - 0.5f / 2.0f, instance.output->m_CurrentState.m_PreviousNormalizedTime);
    EXPECT_FALSE(instance.memory->m_ActiveGotoState);
    EXPECT_FALSE(instance.memory->m_InTransition);
    EXPECT_EQ(0u, instance.memory->m_CurrentStateIndex);

    // Delta 0 holds the time; a negative delta (animator speed −1) moves it down.
    instance.Step(0.0f);
    EXPECT_EQ(0.3f, instance.output->m_CurrentState.m_NormalizedTime);
    instance.Step(-0.2f);
    // The step is -0.2 / 2 = -0.1, so the time goes from 0.3 to 0.2 and the previous time is the
    // larger of the two.
    EXPECT_EQ(0.3f - 0.1f, instance.output->m_CurrentState.m_NormalizedTime);
    EXPECT_EQ(0.3f, instance.output->m_CurrentState.m_PreviousNormalizedTime);

    // A request naming a state that does not exist stays pending and changes nothing else.
    instance.request = GotoStateRequest{kinetra::CRC32("Nowhere"), 0.9f, 0.0f, 0.0f, 0.0f};
    instance.memory->m_ActiveGotoState = true;
    instance.Step(0.2f);
    EXPECT_TRUE(instance.memory->m_ActiveGotoState);
    EXPECT_FALSE(instance.memory->m_InTransition);
    // The state goes on playing while the request waits: 0.2 / 2 = 0.1 brings it from 0.2 back to
    // 0.3.
    EXPECT_EQ(0.2f + 0.1f, instance.output->m_CurrentState.m_NormalizedTime);

    // A request naming a state by its path switches in the same frame at its time plus one step.
    instance.request = GotoStateRequest{kinetra::CRC32("Base.S1"), 0.25f, 0.0f, 0.5f, 0.0f};
    // The flag is still raised from the request that found no state, so replacing the request is
    // enough.
    instance.Step(0.1f);
    EXPECT_FALSE(instance.memory->m_ActiveGotoState);
    EXPECT_FALSE(instance.memory->m_InTransition);
    EXPECT_EQ(1u, instance.memory->m_CurrentStateIndex);
    // Both times in the request count, 0.5 + 0.25 = 0.75, and the frame adds 0.1 of the 1-second
    // state to reach 0.85. This differs from the restart of the current state above, which leaves
    // the frame's step out.
    EXPECT_EQ((0.5f + 0.25f) + 0.1f / 1.0f, instance.memory->m_CurrentStatePreviousTime);
}

// The sign of the speed is split off from its size: the state's time and duration stay positive,
// and the direction is handed to the leaves as a reverse flag.
TEST_F(StateMachineTest, NegativeSpeedKeepsTimeGrowingAndReversesLeaves)
{
    MachineConstant machine({2.0f});
    StateConstant& state = machine.State(0);
    state.m_Speed = -1.0f;
    state.m_Mirror = true;
    state.m_CycleOffset = 0.25f;
    state.m_IKOnFeet = true;
    machine.Finish();
    Instance instance(machine, m_Parameters, m_Allocator);
    instance.Step(0.5f);
    instance.Step(0.5f);
    const StateResult& result = instance.output->m_CurrentState;
    // Two steps of 0.5 / 2 = 0.25 each. The cycle offset, also 0.25, is not part of this sum.
    EXPECT_EQ(0.25f + 0.25f, result.m_NormalizedTime);
    ASSERT_EQ(1u, result.m_LeafLists[0].m_Count);
    EXPECT_TRUE(result.m_LeafLists[0].m_ReverseArray[0]);
    EXPECT_TRUE(result.m_LeafLists[0].m_MirrorArray[0]);
    // The offset travels with the leaf, next to the mirror and reverse flags, for whoever samples
    // the clip.
    EXPECT_EQ(0.25f, result.m_LeafLists[0].m_CycleOffsetArray[0]);
    EXPECT_EQ(0u, result.m_LeafLists[0].m_ClipIndexArray[0]);
    EXPECT_EQ(1.0f, result.m_LeafLists[0].m_WeightArray[0]);
    EXPECT_TRUE(result.m_IKOnFeet);
    EXPECT_EQ(2.0f, instance.memory->m_CurrentStateDuration);
}

// One state over two motion sets: a 1D tree of leaves 7, 8, 9 (thresholds 0, 1, 2 on "F") and a
// single leaf of a 3-second clip.
TEST_F(StateMachineTest, LeavesMatchTheirIdsInOrderAndDurationsFollowTimingWeights)
{
    using namespace kinetra::animation;
    BlendTreeNodeConstant nodes[4];
    uint32_t children[3] = {1, 2, 3};
    float thresholds[3] = {0.0f, 1.0f, 2.0f};
    Blend1dDataConstant data;
    data.m_ChildThresholdCount = 3;
    data.m_ChildThresholdArray = thresholds;
    nodes[0].m_BlendEventID = kinetra::CRC32("F");
    nodes[0].m_ChildCount = 3;
    nodes[0].m_ChildIndices = children;
    nodes[0].m_Blend1dData = &data;
    for (uint32_t i = 1; i < 4; ++i)
    {
        // Gives nodes 1 to 3 the ids 7, 8 and 9, which the id lists in the cases below refer to.
        // The node length of 1 s differs from the clips' 2 s, so the expected seconds show that
        // the clip's length wins.
        nodes[i].m_ClipID = 6 + i;
        nodes[i].m_Duration = 1.0f;
    }
    BlendTreeConstant blend;
    blend.m_NodeCount = 4;
    blend.m_NodeArray = nodes;
    BlendTreeNodeConstant leaf;
    leaf.m_ClipID = 4;
    leaf.m_Duration = 1.0f;
    BlendTreeConstant single;
    single.m_NodeCount = 1;
    single.m_NodeArray = &leaf;
    // Clips 0 and 1 (the blend's first two leaves) last 2 s, clip 5 (the single leaf) 3 s.
    ClipMuscleConstant clips[6];
    AnimationSetClip records[6];
    for (int i = 0; i < 6; ++i)
    {
        // Clip 5 is the one the single leaf resolves to. Its different length keeps the two motion
        // sets apart in the total.
        clips[i].m_StopTime = i == 5 ? 3.0f : 2.0f;
        records[i].m_MuscleConstant = &clips[i];
    }
    AnimationSet set;
    set.m_ClipRecordCount = 6;
    set.m_ClipRecords = records;

    uint32_t singleIDs[1] = {4};
    OffsetPtr<BlendTreeConstant> trees[2];
    trees[0] = &blend;
    trees[1] = &single;
    int32_t treeIndices[2] = {0, 1};
    LeafInfoConstant leafInfos[2];
    leafInfos[1].m_IDCount = 1;
    leafInfos[1].m_IDArray = singleIDs;
    // The offset is added to the position of the matching id: id 4 is found at position 0, and 0 +
    // 5 gives clip 5.
    leafInfos[1].m_IndexOffset = 5;
    StateConstant state;
    state.m_BlendTreeCount = 2;
    state.m_BlendTreeConstantArray = trees;
    state.m_BlendTreeConstantIndexCount = 2;
    state.m_BlendTreeConstantIndexArray = treeIndices;
    state.m_LeafInfoCount = 2;
    state.m_LeafInfoArray = leafInfos;

    StateWorkspace* workspace = CreateStateWorkspace(2, 4, 4, m_Allocator);
    // A machine without states whose constant just sizes the output. The motion set count is set
    // after Finish and has to be in place before the output is created.
    MachineConstant shape({});
    shape.Finish();
    shape.constant.m_MotionSetCount = 2;
    StateMachineOutput* output = CreateStateMachineOutput(&shape.constant, 4, m_Allocator);
    const float timing[2] = {1.0f, 0.25f};
    StateMachineInput input;
    input.m_Values = m_Parameters.values;
    input.m_MotionSetTimingWeights = timing;
    // Halfway between the thresholds 0 and 1, so leaves 7 and 8 get half each and leaf 9 gets
    // nothing.
    m_Parameters.SetFloat("F", 0.5f);

    struct Case
    {
        std::vector<uint32_t> ids;
        std::vector<uint32_t> clipIndices;
    };
    // The leaves are looked up in tree order, and each search starts behind the previous match.
    // For 7, 5, 8 that gives places 0 and 2; for 9, 8, 7 leaf 7 is found at place 2 and nothing is
    // left for 8. Leaf 9 has no weight here, so it is absent from the result even where its id is
    // listed.
    const Case cases[] = {
        {{7, 8, 9}, {0, 1}},
        {{7, 5, 8}, {0, 2}},
        {{8, 7}, {1}},    // 8 is searched only after 7's place
        {{9, 8, 7}, {2}},
        {{5, 8}, {}},     // 7 is missing: nothing after it matches
    };
    for (const Case& c : cases)
    {
        // The cases are const, so the ids are copied into an array of their own. The leaf record
        // points into it and is set up again in every pass.
        std::vector<uint32_t> ids = c.ids;
        leafInfos[0].m_IDCount = uint32_t(ids.size());
        leafInfos[0].m_IDArray = ids.data();
        leafInfos[0].m_IndexOffset = 0;
        StateOutput stateOutput;
        stateOutput.m_Result = &output->m_CurrentState;
        // All cases share one output, so the counts are cleared to keep a result from the previous
        // pass from being taken for this one.
        output->m_CurrentState.m_LeafLists[0].m_Count = 0;
        output->m_CurrentState.m_LeafLists[1].m_Count = 0;
        // The 0.5 is the weight passed for the whole state. Multiplied by the half that each blend
        // leaf gets, it yields the 0.25 checked below.
        const float seconds = DoBlendTreeEvaluation(&state, &stateOutput, workspace, &m_Parameters.constant, &input, 0.5f, set);
        const MotionSetLeafList& list = output->m_CurrentState.m_LeafLists[0];
        std::vector<uint32_t> clipIndices(list.m_ClipIndexArray, list.m_ClipIndexArray + list.m_Count);
        EXPECT_EQ(c.clipIndices, clipIndices) << c.ids.size();
        for (uint32_t k = 0; k < list.m_Count; ++k)
            EXPECT_EQ(0.25f, list.m_WeightArray[k]);
        ASSERT_EQ(1u, output->m_CurrentState.m_LeafLists[1].m_Count);
        EXPECT_EQ(5u, output->m_CurrentState.m_LeafLists[1].m_ClipIndexArray[0]);
        // Blend 2 s at timing 1 under the synchronised set's 0.25, plus 3 s at 0.25.
        EXPECT_EQ(2.0f * 1.0f * (1.0f - 0.25f) + 3.0f * 0.25f, seconds);
    }
    DestroyStateMachineOutput(output, m_Allocator);
    DestroyStateWorkspace(workspace, m_Allocator);
}

TEST_F(StateMachineTest, StandingAndEmptyMachinesStayFinite)
{
    // A state without trees lasts a second; at speed 0 it keeps its time instead of turning NaN.
    MachineConstant machine({0.0f, 0.0f});
    machine.State(1).m_Speed = 0.0f;
    machine.AddTransition(0, 1, {Condition(kConditionModeExitTime, nullptr, 0.0f, 0.5f)}, 0.0f);
    machine.Finish();
    Instance instance(machine, m_Parameters, m_Allocator);
    // A quarter second in a state that lasts one second, hence the time of 0.25.
    instance.Step(0.25f);
    EXPECT_EQ(0.25f, instance.output->m_CurrentState.m_NormalizedTime);
    EXPECT_EQ(0u, instance.output->m_CurrentState.m_LeafLists[0].m_Count);
    // The time goes from 0.25 to 0.75 and passes the exit time of 0.5. With length 0 the machine
    // is in state 1 by the end of the step.
    instance.Step(0.5f);
    ASSERT_EQ(1u, instance.memory->m_CurrentStateIndex);
    const float start = instance.memory->m_CurrentStatePreviousTime;
    // Passing the overshoot on to a state with speed 0 is where a division could go wrong. The
    // test asks for a finite start time, not for a particular one.
    EXPECT_TRUE(std::isfinite(start));
    for (int frame = 0; frame < 3; ++frame)
        instance.Step(0.25f);
    EXPECT_EQ(start, instance.memory->m_CurrentStatePreviousTime);
    EXPECT_EQ(start, instance.output->m_CurrentState.m_NormalizedTime);

    MachineConstant none({});
    none.Finish();
    none.constant.m_MotionSetCount = 1;
    Instance empty(none, m_Parameters, m_Allocator);
    // Starts from a value other than 0, so the 0 expected below must have been written by the
    // step.
    empty.memory->m_MotionSetAutoWeightArray[0] = 0.5f;
    empty.Step(0.1f);
    EXPECT_EQ(0.0f, empty.output->m_TransitionBlend);
    EXPECT_EQ(0u, empty.output->m_CurrentState.m_LeafLists[0].m_Count);
    EXPECT_EQ(0.0f, empty.memory->m_MotionSetAutoWeightArray[0]);
}

TEST_F(StateMachineTest, RecordsAllocateOnlyWhenCreatedAndGiveEverythingBack)
{
    MachineConstant machine({1.0f, 2.0f});
    machine.AddTransition(0, 1, {Condition(kConditionModeIf, "t0")}, 0.5f);
    machine.AddTransition(1, 0, {Condition(kConditionModeIfNot, "t0")}, 0.5f);
    machine.Finish();
    machine.constant.m_DefaultState = 1;
    {
        Instance instance(machine, m_Parameters, m_Allocator);
        EXPECT_EQ(1u, instance.memory->m_CurrentStateIndex);
        // Taken after the records exist, so the comparison after the loop covers the frames alone.
        const size_t requests = m_Allocator.RequestCount();
        for (int frame = 0; frame < 20; ++frame)
        {
            // True for four frames, then false for four, so the run holds starting and running
            // transitions as well as plain frames.
            m_Parameters.SetBool("t0", frame % 8 < 4);
            instance.Step(0.1f);
        }
        EXPECT_EQ(requests, m_Allocator.RequestCount());
    }
    // Every refused request gives back what was taken and yields null.
    const std::function<bool()> creates[] = {
        [&] {
            StateMachineMemory* memory = CreateStateMachineMemory(&machine.constant, m_Allocator);
            // Called with null when creation was refused, so the destroy functions have to accept
            // null. The return below then compares the pointer without reading through it.
            DestroyStateMachineMemory(memory, m_Allocator);
            return memory != nullptr;
        },
        [&] {
            StateMachineWorkspace* workspace = CreateStateMachineWorkspace(&machine.constant, 3, m_Allocator);
            DestroyStateMachineWorkspace(workspace, m_Allocator);
            return workspace != nullptr;
        },
        [&] {
            StateMachineOutput* output = CreateStateMachineOutput(&machine.constant, 3, m_Allocator);
            DestroyStateMachineOutput(output, m_Allocator);
            return output != nullptr;
        },
    };
    for (const auto& create : creates)
    {
        size_t refused = 0;
        // Refuses the first request, then the second, and so on until a creation succeeds. The
        // counter then equals the number of requests one creation makes.
        for (;; ++refused)
        {
            m_Allocator.RefuseRequest(refused);
            const bool made = create();
            // Checked after failed and successful creations alike: in both cases just the
            // parameters' blocks may remain.
            EXPECT_EQ(m_ParameterBlocks, m_Allocator.LiveCount()) << refused;
            if (made)
                break;
        }
        // At least two requests are needed for a refusal to hit a partly built record, which is
        // the case that has something to give back.
        EXPECT_GT(refused, 1u);
    }
    // No request reaches this index, so refusing is switched off for the rest of the test.
    m_Allocator.RefuseRequest(SIZE_MAX);
    // No blend count: leaf lists without arrays.
    StateMachineOutput* output = CreateStateMachineOutput(&machine.constant, 0, m_Allocator);
    ASSERT_NE(nullptr, output);
    EXPECT_EQ(nullptr, output->m_CurrentState.m_LeafLists[0].m_WeightArray);
    DestroyStateMachineOutput(output, m_Allocator);
}

TEST_F(StateMachineTest, ValidationNamesTheFirstBadIndex)
{
    struct Case
    {
        // Part of the expected message, searched for anywhere in the error text.
        const char* text;
        std::function<void(MachineConstant&)> damage;
    };
    // The arrays are const when reached through the constant, hence the casts. Each damage changes
    // one value: a motion set count of 2, for example, contradicts states that have one tree index
    // and one leaf record each.
    const Case cases[] = {
        {"default state 2 of 2", [](MachineConstant& m) { m.constant.m_DefaultState = 2; }},
        {"state 0: transition 0 leads to state 5 of 2",
         [](MachineConstant& m) { const_cast<TransitionConstant&>(*m.State(0).m_TransitionConstantArray[0]).m_DestinationState = 5; }},
        {"any state 0: transition 0 leads to state 2 of 2",
         [](MachineConstant& m) { const_cast<TransitionConstant&>(*m.constant.m_AnyStateTransitionConstantArray[0]).m_DestinationState = 2; }},
        {"state 1, motion set 0: blend tree 1 of 1", [](MachineConstant& m) { const_cast<int32_t&>(m.State(1).m_BlendTreeConstantIndexArray[0]) = 1; }},
        {"state 0: 1 tree indices and 1 leaf records for 2 motion sets", [](MachineConstant& m) { m.constant.m_MotionSetCount = 2; }},
        {"state 0: transition 0 has 1 conditions without an array",
         [](MachineConstant& m) { const_cast<TransitionConstant&>(*m.State(0).m_TransitionConstantArray[0]).m_ConditionConstantArray = nullptr; }},
        {"state 1 is missing", [](MachineConstant& m) { const_cast<OffsetPtr<StateConstant>&>(m.constant.m_StateConstantArray[1]) = nullptr; }},
        {"any-state transitions", [](MachineConstant& m) { m.constant.m_AnyStateTransitionConstantCount = 10001; }},
        {"257 motion sets, at most 256", [](MachineConstant& m) { m.constant.m_MotionSetCount = 257; }},
    };
    for (const Case& c : cases)
    {
        // A new machine for each case, so a damage needs no undoing and cannot mask the next one.
        MachineConstant machine({1.0f, 0.0f});
        machine.AddTransition(0, 1, {Condition(kConditionModeIf, "t0")});
        machine.AddTransition(-1, 0, {Condition(kConditionModeIf, "a0")});
        machine.Finish();
        kinetra::ValidationError clean;
        // Validated before the damage as well, so the refusal that follows is down to the one
        // changed value.
        ASSERT_TRUE(ValidateStateMachineConstant(&machine.constant, &clean)) << clean.m_Text;
        c.damage(machine);
        kinetra::ValidationError error;
        EXPECT_FALSE(ValidateStateMachineConstant(&machine.constant, &error)) << c.text;
        EXPECT_NE(nullptr, std::strstr(error.m_Text, c.text)) << error.m_Text;
    }
}

TEST_F(StateMachineTest, ValidationFollowsBlendTreeNodes)
{
    using namespace kinetra::animation;
    // Root 1D node over leaves 1 and 2.
    BlendTreeNodeConstant nodes[3];
    uint32_t children[2] = {1, 2};
    float thresholds[2] = {0.0f, 1.0f};
    Blend1dDataConstant data;
    data.m_ChildThresholdCount = 2;
    data.m_ChildThresholdArray = thresholds;
    nodes[0].m_ChildCount = 2;
    nodes[0].m_ChildIndices = children;
    nodes[0].m_Blend1dData = &data;
    nodes[1].m_ClipID = 0;
    nodes[2].m_ClipID = 1;
    BlendTreeConstant tree;
    tree.m_NodeCount = 3;
    tree.m_NodeArray = nodes;

    MachineConstant machine({1.0f});
    machine.Finish();
    // Replaces the tree that came with the machine by the local one. It points to the local nodes,
    // so the cases can damage these in place.
    const_cast<OffsetPtr<BlendTreeConstant>&>(machine.State(0).m_BlendTreeConstantArray[0]) = &tree;
    kinetra::ValidationError error;
    EXPECT_TRUE(ValidateStateMachineConstant(&machine.constant, &error)) << error.m_Text;

    struct Case
    {
        const char* text;
        // The nodes are shared by all cases, so each damage needs its own repair before the next
        // case runs.
        std::function<void()> damage, repair;
    };
    // The rows pin down the shape of a tree: a child index must exist, must be higher than its
    // parent's and may be used by one parent only. Node 1 with the shared children array would
    // have itself as child 0, so the order rule refuses it and a walk down the tree has an end.
    const Case cases[] = {
        {"child 1 is node 3", [&] { children[1] = 3; }, [&] { children[1] = 2; }},
        {"child 0 is node 0", [&] { children[0] = 0; }, [&] { children[0] = 1; }},
        {"child 1 is node 1, a child of node 0 already", [&] { children[1] = 1; }, [&] { children[1] = 2; }},
        {"node 1: child 0 is node 1, not after its parent", [&] { nodes[1].m_ChildCount = 1; nodes[1].m_ChildIndices = children; },
         [&] { nodes[1].m_ChildCount = 0; nodes[1].m_ChildIndices = nullptr; }},
        {"need as many thresholds", [&] { data.m_ChildThresholdCount = 1; }, [&] { data.m_ChildThresholdCount = 2; }},
        {"2D blend data", [&] { nodes[0].m_BlendType = kBlendFreeformCartesian2D; }, [&] { nodes[0].m_BlendType = kBlend1D; }},
        {"3 nodes without a node array", [&] { tree.m_NodeArray = nullptr; }, [&] { tree.m_NodeArray = nodes; }},
    };
    for (const Case& c : cases)
    {
        c.damage();
        kinetra::ValidationError damaged;
        // EXPECT rather than ASSERT, so a failing case still reaches its repair and does not spoil
        // the ones after it.
        EXPECT_FALSE(ValidateStateMachineConstant(&machine.constant, &damaged)) << c.text;
        EXPECT_NE(nullptr, std::strstr(damaged.m_Text, c.text)) << damaged.m_Text;
        c.repair();
    }
}

TEST_F(StateMachineTest, OlderStateDataLoadsItsIdIntoThePath)
{
    // The global table has to exist before InitializeClass enters the class's renamed fields in
    // it, and it is cleaned up once the entry has been checked.
    InitializeGlobalNameConversion();
    StateConstant::InitializeClass();
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("StateConstant", "m_ID", "m_PathID"));
    CleanupGlobalNameConversion();
}

// Eight animators share one constant and run in parallel (TSan).
TEST_F(StateMachineTest, WorkersShareOneConstant)
{
    MachineConstant machine({1.0f, 2.0f});
    // The two exit-time transitions lead back and forth without any parameter, so the workers go
    // on changing state and nothing has to be set while they run.
    machine.AddTransition(0, 1, {Condition(kConditionModeExitTime, nullptr, 0.0f, 0.5f)}, 0.2f);
    machine.AddTransition(1, 0, {Condition(kConditionModeExitTime, nullptr, 0.0f, 0.9f)}, 0.2f);
    machine.Finish();
    std::vector<std::unique_ptr<Instance> > instances;
    // All records are created here on the main thread, before the first worker starts. Each worker
    // then steps its own instance, and what they have in common is the machine and the parameters.
    for (int i = 0; i < 8; ++i)
        instances.emplace_back(new Instance(machine, m_Parameters, m_Allocator));
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&, i] {
            for (int frame = 0; frame < 200; ++frame)
                instances[size_t(i)]->Step(0.05f);
        });
    // Joined before the results are read, as the memories are written by the workers until then.
    for (std::thread& worker : workers)
        worker.join();
    for (const auto& instance : instances)
    {
        // All eight took the same 200 steps from the same start, so they must agree exactly, with
        // no tolerance. A difference would mean that one worker had influenced another.
        EXPECT_EQ(instances[0]->memory->m_CurrentStateIndex, instance->memory->m_CurrentStateIndex);
        EXPECT_EQ(instances[0]->memory->m_CurrentStatePreviousTime, instance->memory->m_CurrentStatePreviousTime);
    }
    instances.clear();
}
} // namespace
