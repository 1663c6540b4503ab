/*
 * Drives the delayed call queue through its passes by hand and checks which calls run, in what
 * order, and how often each call's user data is cleaned up. Tests queue named calls through the
 * fixture, move a manual clock, run passes with a mode mask, and compare the names that the
 * callbacks wrote into shared lists. Those lists are function-local statics that outlive a test,
 * so they have to be cleared before they are read. Time and frame number are set separately,
 * because a due time depends on the first and next-frame waiting on the second. A delay of zero
 * gives a due time one second before the clock, and many of the call names carry their due time,
 * such as "now9" for a call added at 10.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/ManualClock.h"

using ::testing::ElementsAre;

namespace
{
// One pending call's user data: its name, what to do when it runs, and whether it was cleaned up.
struct Call
{
    std::string name;
    std::function<void()> onRun;
    std::function<void()> onCleanup;
    // Signed on purpose: StepTwiceCall takes one off when it hands the user data on to a new call,
    // so the count can pass below zero until the matching clean-up brings it back.
    int cleanups = 0;
    // Counted only by StepTwice, to decide when the step stops going on.
    int steps = 0;
};

std::vector<std::string>& Ran()
{
    static std::vector<std::string> ran;
    return ran;
}

// The objects the recorded calls ran on.
std::vector<Object*>& RanOn()
{
    static std::vector<Object*> ranOn;
    return ranOn;
}

// The default callback. It writes to both lists in step, so an index into Ran() also finds the
// object in RanOn(), as long as a test clears both together and pushes nothing else into either.
void Record(Object* o, void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    Ran().push_back(call.name);
    RanOn().push_back(o);
    // Runs last, so that whatever onRun triggers, such as a nested pass, is recorded after this
    // call's own name.
    if (call.onRun)
        call.onRun();
}

// Behaves like Record but has another address, which lets a test cancel some calls by callback and
// leave the rest.
void RecordOther(Object* o, void* userData)
{
    Record(o, userData);
}

// SetUp does not clear this list. A test that reads it clears it just before the step whose
// clean-ups it checks.
std::vector<std::string>& Cleaned()
{
    static std::vector<std::string> cleaned;
    return cleaned;
}

// Counts per call as well as by name, so a test can tell a clean-up that ran twice from one that
// ran once. The count goes up before onCleanup, which may itself cancel or add calls.
void CleanUp(void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    ++call.cleanups;
    Cleaned().push_back(call.name);
    if (call.onCleanup)
        call.onCleanup();
}

// Gives each test its own manager, a live target object and a clock standing at time 10, frame 10.
// The expected due times in the tests are worked out from that start.
class DelayedCallManagerTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Names left by the test before would otherwise show up in this one's expectations.
        Ran().clear();
        RanOn().clear();
        EnsureTestTimeManager();
        m_Manager = static_cast<DelayedCallManager*>(Object::Produce(ClassID_DelayedCallManager, 0, kMemBaseObject, kObjectCreateLocked));
        m_Manager->Reset();
        // CallDelayed takes no manager argument, so this one has to be in the context before the
        // first Add for the calls to land where the tests look.
        SetManagerPtrInContext(kDelayedCallManager, m_Manager);
        m_Target = CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        SetTestClock(10.0, 10);
    }

    // Queues a call on m_Target with its own Call as user data. The returned reference stays valid
    // for the whole test, so onRun and onCleanup can be set after the call is queued, provided
    // that no pass has run in between.
    Call& Add(const std::string& name, float delay, int mode, float repeatRate = 0.0F, DelayedCall* callback = &Record)
    {
        m_Calls.push_back(std::make_unique<Call>());
        Call& call = *m_Calls.back();
        call.name = name;
        CallDelayed(callback, m_Target, delay, &call, repeatRate, &CleanUp, mode);
        return call;
    }

    // The passes of one frame in the player loop's order: start of frame, fixed step, after the
    // behaviour updates, after the late updates, end of frame.
    void RunFrame(double time, int frame)
    {
        // Time and frame are set once, before the passes, so all passes of the frame see the same
        // clock unless a callback changes it.
        SetTestClock(time, frame);
        // The after-update pass comes twice. A call of that mode added during the first can run in
        // the second, and a repeating call without the next-frame flag can run twice in one frame.
        for (int mask : {kDelayedCallStartOfFrame, kDelayedCallFixedStep, kDelayedCallAfterUpdate, kDelayedCallAfterUpdate,
                         kDelayedCallEndOfFrame})
            m_Manager->Update(mask);
    }

    DelayedCallManager* m_Manager = nullptr;
    Object* m_Target = nullptr;
    // The manager is given raw pointers to these as user data. Holding them by unique_ptr keeps
    // the addresses fixed when the vector grows in the middle of a pass.
    std::vector<std::unique_ptr<Call> > m_Calls;
};
}

// Each case queues one call that is already due, so the mode mask alone decides. A mode may
// combine several passes, and one shared bit with the pass is enough to run the call.
TEST_F(DelayedCallManagerTest, ACallRunsOnlyInThePassesOfItsMode)
{
    struct Case
    {
        int mode;
        int pass;
        bool runs;
    };
    const Case cases[] = {
        {kDelayedCallFixedStep | kDelayedCallAfterUpdate, kDelayedCallFixedStep, true},
        {kDelayedCallFixedStep | kDelayedCallAfterUpdate, kDelayedCallAfterUpdate, true},
        {kDelayedCallFixedStep | kDelayedCallAfterUpdate, kDelayedCallStartOfFrame, false},
        {kDelayedCallEndOfFrame, kDelayedCallAfterUpdate, false},
        {kDelayedCallEndOfFrame, kDelayedCallEndOfFrame, true},
        {kDelayedCallAfterLoad, kDelayedCallAfterLoad, true},
        {kDelayedCallStartOfFrame, kDelayedCallAfterLoad, false},
    };
    for (const Case& c : cases)
    {
        Ran().clear();
        // A case whose call did not run leaves it queued, which would spoil the count of the next
        // case.
        m_Manager->ClearAll();
        Add("call", 0.0F, c.mode);
        m_Manager->Update(c.pass);
        EXPECT_EQ(Ran().size(), c.runs ? 1u : 0u) << "mode " << c.mode << " pass " << c.pass;
        // A one-shot call leaves the queue once it has run, and a pass of another mode leaves it
        // in place.
        EXPECT_EQ(m_Manager->GetCallCount(), c.runs ? 0u : 1u);
    }
}

// Both calls are due at 9 against a clock of 10, so lateness is not what holds "second" back: it
// waits only because it was added while the pass was running.
TEST_F(DelayedCallManagerTest, CallsAddedDuringAPassWaitForTheNextPass)
{
    // Added during the behaviour update: runs in the after-update pass of the same frame.
    Call& first = Add("first", 0.0F, kDelayedCallAfterUpdate);
    // Its own callback adds another: that one waits for the after-late-update pass.
    first.onRun = [this] { Add("second", 0.0F, kDelayedCallAfterUpdate); };

    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("first"));
    EXPECT_EQ(first.cleanups, 1);
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("first", "second"));
}

// The call is due at once, but it was added in frame 10 and so sits out both after-update passes
// of that frame. The new frame number 11 releases it.
TEST_F(DelayedCallManagerTest, NextFrameCallsWaitForTheNextFrame)
{
    Add("poll", 0.0F, kDelayedCallAfterUpdate | kDelayedCallNextFrame);
    RunFrame(10.0, 10);
    EXPECT_TRUE(Ran().empty());
    RunFrame(10.02, 11);
    EXPECT_THAT(Ran(), ElementsAre("poll"));
}

// Added at 10 with a delay of 2, the call is due at 12. It is held at 11.9 and runs at exactly
// 12.0, so the due time itself counts as due.
TEST_F(DelayedCallManagerTest, ACallIsDueAfterItsDelay)
{
    Add("later", 2.0F, kDelayedCallFixedStep | kDelayedCallAfterUpdate);
    RunFrame(11.9, 11);
    EXPECT_TRUE(Ran().empty());
    RunFrame(12.0, 12);
    EXPECT_THAT(Ran(), ElementsAre("later"));
}

// The five calls share the due time 11 and keep their adding order, while "early", added last but
// due at 10.5, goes ahead of them.
TEST_F(DelayedCallManagerTest, EqualDueTimesRunInTheOrderAdded)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        Add(name, 1.0F, kDelayedCallAfterUpdate);
    Add("early", 0.5F, kDelayedCallAfterUpdate);
    SetTestClock(11.0, 11);
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("early", "a", "b", "c", "d", "e"));
}

// Only a delay of zero is shifted back by a second; a negative delay is added to the clock as it
// is. At clock 10 a delay of 0 gives 9 and -0.5 gives 9.5.
TEST_F(DelayedCallManagerTest, CallsDueAtOnceAndTimedCallsRunInOneOrder)
{
    // Calls due when added and calls due later run by due time, equal times in adding order, also
    // when the clock was set back in between.
    SetTestClock(9.0, 9);
    Add("t10", 1.0F, kDelayedCallAfterUpdate);
    SetTestClock(10.0, 10);
    Add("now9", 0.0F, kDelayedCallAfterUpdate);
    Add("past9.5", -0.5F, kDelayedCallAfterUpdate);
    SetTestClock(11.0, 11);
    Add("now10", 0.0F, kDelayedCallAfterUpdate);
    SetTestClock(12.0, 12);
    Add("now11", 0.0F, kDelayedCallAfterUpdate);
    SetTestClock(8.0, 8);
    Add("back7", 0.0F, kDelayedCallAfterUpdate);
    Call& later = Add("later13", 5.0F, kDelayedCallAfterUpdate);

    SetTestClock(12.0, 12);
    m_Manager->Update(kDelayedCallAfterUpdate);
    // "t10" and "now10" are both due at 10, one from 9 + 1 and the other from 11 - 1, and the one
    // added first runs first. "later13" is due at 8 + 5 = 13, past the clock of 12.
    EXPECT_THAT(Ran(), ElementsAre("back7", "now9", "past9.5", "t10", "now10", "now11"));
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    EXPECT_EQ(later.cleanups, 0);

    // Clearing runs the clean-ups in that order too.
    Add("a11", 0.0F, kDelayedCallAfterUpdate);
    Add("b7", -5.0F, kDelayedCallAfterUpdate);
    Add("c11", 0.0F, kDelayedCallAfterUpdate);
    Cleaned().clear();
    m_Manager->ClearAll();
    // At clock 12 the new calls are due at 11, 7 and 11. "later13" is cleaned up as well, although
    // it is not due yet.
    EXPECT_THAT(Cleaned(), ElementsAre("b7", "a11", "c11", "later13"));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

// Works in three stages: 50 calls that each add another while running, a cancel that leaves gaps
// among 90 queued calls, and a clear from inside a pass. The survivors must come out in adding
// order throughout.
TEST_F(DelayedCallManagerTest, CallsDueAtOnceKeepTheirOrderAcrossManyPassesAndCancels)
{
    // Enough calls that the queue of calls due at once wraps around and then grows while it holds
    // calls, with cancelled calls left among them.
    auto callbackOf = [](int i) { return i % 3 == 0 ? &RecordOther : &Record; };
    for (int i = 0; i < 50; ++i)
    {
        Call& call = Add("a" + std::to_string(i), 0.0F, kDelayedCallAfterUpdate);
        // i and callbackOf are captured by value because the lambda runs in the pass, after this
        // loop iteration is over.
        call.onRun = [this, i, callbackOf] { Add("b" + std::to_string(i), 0.0F, kDelayedCallAfterUpdate, 0.0F, callbackOf(i)); };
    }
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Ran().size(), 50u);
    for (int i = 0; i < 40; ++i)
        Add("c" + std::to_string(i), 0.0F, kDelayedCallAfterUpdate, 0.0F, callbackOf(i));
    Cleaned().clear();
    // With no match function, each call of this object and callback is cancelled, whatever its
    // user data.
    m_Manager->CancelCallDelayed(m_Target, &RecordOther, nullptr, nullptr);
    // Multiples of three use RecordOther: 0 to 48 gives 17 among the 50 "b" calls, and 0 to 39
    // gives 14 among the 40 "c" calls.
    EXPECT_EQ(Cleaned().size(), 17u + 14u);
    EXPECT_EQ(m_Manager->GetCallCount(), 90u - 31u);

    std::vector<std::string> expected;
    for (const char* prefix : {"b", "c"})
        for (int i = 0; i < (prefix[0] == 'b' ? 50 : 40); ++i)
            if (i % 3 != 0)
                expected.push_back(prefix + std::to_string(i));
    Ran().clear();
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Ran(), expected);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);

    // Clearing from a call due at once stops the pass; a call it adds afterwards waits for the next.
    Call& clearing = Add("clearing", 0.0F, kDelayedCallAfterUpdate);
    Call& dropped = Add("dropped", 0.0F, kDelayedCallAfterUpdate);
    clearing.onRun = [this] {
        m_Manager->ClearAll();
        Add("added", 0.0F, kDelayedCallAfterUpdate);
    };
    Ran().clear();
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("clearing"));
    EXPECT_EQ(dropped.cleanups, 1);
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("clearing", "added"));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

// Due times come from the clock at the moment of adding: with it set back to 6, "added5" is due at
// 5, before the calls already running. It still waits for the next pass and then runs first.
TEST_F(DelayedCallManagerTest, CallsDueAtOnceRunInOrderWhileATimedCallWaits)
{
    // A timed call not due yet; calls due at once, one adding a call that is due earlier still
    // (the clock set back), and a cancelled last call the next additions must not be ordered after.
    Add("timed15", 5.0F, kDelayedCallAfterUpdate);
    Add("a9", 0.0F, kDelayedCallAfterUpdate);
    Call& b = Add("b9", 0.0F, kDelayedCallAfterUpdate);
    Add("c9", 0.0F, kDelayedCallAfterUpdate);
    b.onRun = [this] {
        SetTestClock(6.0, 10);
        Add("added5", 0.0F, kDelayedCallAfterUpdate);
        // Set forward again so that "added9" is due at 9 and the rest of the pass sees the time it
        // started with.
        SetTestClock(10.0, 10);
        Add("added9", 0.0F, kDelayedCallAfterUpdate);
    };
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("a9", "b9", "c9"));

    SetTestClock(12.0, 11);
    Add("cancelled11", 0.0F, kDelayedCallAfterUpdate, 0.0F, &RecordOther);
    m_Manager->CancelCallDelayed(m_Target, &RecordOther, nullptr, nullptr);
    // The cancelled call was due at 11 and this one is due at 10, so its place has to be worked
    // out from the calls still queued, not from the one that is gone.
    SetTestClock(11.0, 11);
    Add("added10", 0.0F, kDelayedCallAfterUpdate);
    Ran().clear();
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("added5", "added9", "added10"));
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    SetTestClock(15.0, 12);
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("added5", "added9", "added10", "timed15"));
}

namespace
{
// A step that goes on for its first two runs and records them.
bool StepTwice(Object* o, void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    Record(o, userData);
    return ++call.steps <= 2;
}

// The form without a registered step: it adds itself again for the next frame for as long as
// StepTwice returns true.
void StepTwiceCall(Object* o, void* userData)
{
    if (StepTwice(o, userData))
    {
        // The new call takes over what the clean-up would release.
        --static_cast<Call*>(userData)->cleanups;
        CallDelayedNextFrame(&StepTwiceCall, PPtr<Object>(o), userData, &CleanUp);
    }
}
} // namespace

// The call itself and the registered step have to give the same runs, order and clean-up count, so
// one set of expectations serves all four combinations.
TEST_F(DelayedCallManagerTest, AStepGoingOnIsAddedAgainAsTheCallWouldAddItself)
{
    // With the step set and without it, and with a timed call due in the pass (the general walk).
    for (bool withStep : {true, false})
        for (bool timedDue : {false, true})
        {
            // The three belong together: the callback and clean-up that such a call is queued
            // with, and the step whose result says whether it goes on.
            SetDelayedCallStep(withStep ? &StepTwiceCall : nullptr, withStep ? &CleanUp : nullptr, withStep ? &StepTwice : nullptr);
            m_Manager->ClearAll();
            Ran().clear();
            Cleaned().clear();
            SetTestClock(10.0, 10);
            Add("a", 0.0F, kDelayedCallAfterUpdate);
            Call& step = Add("s", 0.0F, kDelayedCallAfterUpdate, 0.0F, &StepTwiceCall);
            Add("b", 0.0F, kDelayedCallAfterUpdate);
            if (timedDue)
                Add("timed", 1.5F, kDelayedCallAfterUpdate);
            RunFrame(10.0, 10);
            Add("c", 0.0F, kDelayedCallAfterUpdate);
            RunFrame(12.0, 11);
            // After two runs the user data is still in use by the queued step, so the net number
            // of clean-ups is zero. The third run ends the step and brings it to one.
            EXPECT_EQ(step.cleanups, 0);
            EXPECT_EQ(m_Manager->GetCallCount(), 1u);
            RunFrame(13.0, 12);
            // Frame 10 runs a, s, b, and s is added again before "c" is. Frame 11 therefore runs
            // s, then c, and frame 12 the last s. The timed call, due at 11.5, comes after both in
            // frame 11, hence the insertion at index 5.
            std::vector<std::string> expected = {"a", "s", "b", "s", "c", "s"};
            if (timedDue)
                expected.insert(expected.begin() + 5, "timed");
            EXPECT_EQ(Ran(), expected) << withStep << timedDue;
            EXPECT_EQ(step.cleanups, 1);
            EXPECT_EQ(step.steps, 3);
            EXPECT_EQ(m_Manager->GetCallCount(), 0u);
        }
    // The registration is not tied to this test's manager, so it is taken back for the tests that
    // follow.
    SetDelayedCallStep(nullptr, nullptr, nullptr);
}

// Runs the same script once through each entry and compares the two logs, with "|" marking the end
// of a frame.
TEST_F(DelayedCallManagerTest, TheNextFrameEntryAddsWhatCallDelayedAddsForIt)
{
    // Calls resuming next frame, added through either entry, run in the same passes and order among
    // the other calls: into an empty queue, behind queued calls, past the queue's growth, and with
    // the clock set back (out of the queue's order).
    std::vector<std::string> runs[2];
    for (bool nextFrameEntry : {false, true})
    {
        m_Manager->ClearAll();
        Ran().clear();
        // Builds the Call by hand because Add goes through CallDelayed only.
        auto resume = [&](const std::string& name) {
            m_Calls.push_back(std::make_unique<Call>());
            Call& call = *m_Calls.back();
            call.name = name;
            if (nextFrameEntry)
                CallDelayedNextFrame(&Record, m_Target, &call, &CleanUp);
            else
                CallDelayed(&Record, m_Target, 0.0F, &call, 0.0F, &CleanUp, kDelayedCallAfterUpdate | kDelayedCallNextFrame);
        };
        SetTestClock(10.0, 10);
        resume("first");
        Add("other", 0.0F, kDelayedCallAfterUpdate);
        for (int i = 0; i < 70; ++i)
            resume("r" + std::to_string(i));
        SetTestClock(9.0, 9);
        // Added in frame 9, so frame 10 already counts as its next frame. Its due time of 8 puts
        // it ahead of "other" at 9 and "timed" at 9.5.
        resume("back");
        Add("timed", 0.5F, kDelayedCallAfterUpdate);
        for (int frame : {10, 11})
        {
            RunFrame(10.0, frame);
            Ran().push_back("|");
        }
        runs[nextFrameEntry] = Ran();
        EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    }
    // 74 calls (first, other, 70 numbered ones, back and timed) plus two frame marks.
    ASSERT_EQ(runs[1].size(), 76u);
    EXPECT_THAT(std::vector<std::string>(runs[1].begin(), runs[1].begin() + 6), ElementsAre("back", "other", "timed", "|", "first", "r0"));
    EXPECT_EQ(runs[0], runs[1]);
}

// Both calls are due at 11, but their object is gone by then. Each is dropped with one clean-up,
// and the repeating one is not armed again; the second frame shows that no clean-up comes twice.
TEST_F(DelayedCallManagerTest, CallsOfADestroyedObjectOnlyCleanUp)
{
    Call& call = Add("call", 1.0F, kDelayedCallAfterUpdate);
    Call& repeating = Add("repeating", 1.0F, kDelayedCallAfterUpdate, 0.5F);
    DestroySingleObject(m_Target);
    RunFrame(20.0, 20);
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(call.cleanups, 1);
    EXPECT_EQ(repeating.cleanups, 1);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    RunFrame(21.0, 21);
    EXPECT_EQ(call.cleanups, 1);
}

// A call that adds the next one for its own object (as a coroutine step does) runs on that object
// only while the object exists, however the id table changes between and during the calls.
TEST_F(DelayedCallManagerTest, ACallAddedForTheRunningObjectRunsOnlyWhileThatObjectExists)
{
    // What happens to the objects, either during the step's first run or, for the last value, just
    // before frame 12.
    enum Change
    {
        kNothing,
        kOtherObjectDestroyed,
        kDestroyedBeforeAdding,
        kDestroyedAfterAdding,
        kDestroyedThenANestedPass,
        kDestroyedBetweenPasses,
    };
    struct Case
    {
        const char* name;
        Change change;
        bool repeating;
        // True means a run in each of the three frames, false means the first run only.
        bool runsAgain;
    };
    const Case cases[] = {
        {"nothing", kNothing, false, true},
        {"another object destroyed", kOtherObjectDestroyed, false, true},
        {"destroyed, then the call added", kDestroyedBeforeAdding, false, false},
        {"call added, then destroyed", kDestroyedAfterAdding, false, false},
        {"destroyed, a nested pass, then the call added", kDestroyedThenANestedPass, false, false},
        {"destroyed between passes", kDestroyedBetweenPasses, false, false},
        {"repeating, nothing", kNothing, true, true},
        {"repeating, destroyed by its call", kDestroyedAfterAdding, true, false},
        {"repeating, destroyed between passes", kDestroyedBetweenPasses, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetTestClock(10.0, 10);
        // A call left over from the case before has an onRun that refers to that iteration's
        // locals, so it must be gone before any pass runs.
        m_Manager->ClearAll();
        Ran().clear();
        RanOn().clear();
        Object* object = CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        // Taken while the object is alive, so the step can go on adding calls by id after the
        // object is destroyed, without using its pointer.
        const PPtr<Object> id(object);
        Object* other = CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);

        m_Calls.push_back(std::make_unique<Call>());
        Call& step = *m_Calls.back();
        step.name = "step";
        auto addStep = [&] { CallDelayed(&Record, id, 0.0F, &step, 0.0F, &CleanUp, kDelayedCallAfterUpdate); };
        // The nested pass looks the destroyed object up again (and drops this call).
        m_Calls.push_back(std::make_unique<Call>());
        m_Calls.back()->name = "nested";
        CallDelayed(&Record, id, 0.0F, m_Calls.back().get(), 0.0F, &CleanUp, kDelayedCallEndOfFrame);

        int stepRuns = 0;
        step.onRun = [&] {
            const bool first = ++stepRuns == 1;
            if (first && c.change == kOtherObjectDestroyed)
                DestroySingleObject(other);
            if (first && (c.change == kDestroyedBeforeAdding || c.change == kDestroyedThenANestedPass))
                DestroySingleObject(object);
            if (first && c.change == kDestroyedThenANestedPass)
                m_Manager->Update(kDelayedCallEndOfFrame);
            if (!c.repeating)
                addStep();
            if (first && c.change == kDestroyedAfterAdding)
                DestroySingleObject(object);
        };
        // Due at 10.5, then 11.5 and 12.5, so the passes at 11, 12 and 13 each find it due exactly
        // once.
        if (c.repeating)
            CallDelayed(&Record, id, 0.5F, &step, 1.0F, &CleanUp, kDelayedCallAfterUpdate);
        else
            addStep();

        for (int frame = 11; frame <= 13; ++frame)
        {
            if (frame == 12 && c.change == kDestroyedBetweenPasses)
                DestroySingleObject(object);
            SetTestClock(double(frame), frame);
            m_Manager->Update(kDelayedCallAfterUpdate);
        }
        std::vector<Object*> stepObjects;
        for (size_t i = 0; i < Ran().size(); ++i)
            if (Ran()[i] == "step")
                stepObjects.push_back(RanOn()[i]);
        // The objects are compared by address only, since in several cases they no longer exist
        // here.
        EXPECT_EQ(stepObjects, std::vector<Object*>(c.runsAgain ? 3 : 1, object));
        // A step that keeps running always leaves one call queued for later. The "nested" call
        // waits for an end-of-frame pass, which only the nested-pass case makes; there it is
        // dropped.
        EXPECT_EQ(m_Manager->GetCallCount(), (c.runsAgain ? 1u : 0u) + (c.change == kDestroyedThenANestedPass ? 0u : 1u));

        if (c.change == kNothing)
            DestroySingleObject(object);
        if (c.change != kOtherObjectDestroyed)
            DestroySingleObject(other);
        else
            DestroySingleObject(object);
    }
}

// The call cancelled is the one the pass would run next, so the walk has to carry on to "third"
// without touching the removed one.
TEST_F(DelayedCallManagerTest, CancellingTheNextCallFromACallback)
{
    Call& first = Add("first", 0.0F, kDelayedCallAfterUpdate);
    Call& second = Add("second", 0.0F, kDelayedCallAfterUpdate, 0.0F, &RecordOther);
    Add("third", 0.0F, kDelayedCallAfterUpdate);
    first.onRun = [this] { m_Manager->CancelCallDelayed(m_Target, &RecordOther, nullptr, nullptr); };

    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("first", "third"));
    EXPECT_EQ(second.cleanups, 1);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTest, CancellingMatchesObjectCallbackAndUserData)
{
    Call& keep = Add("keep", 1.0F, kDelayedCallAfterUpdate);
    Call& drop = Add("drop", 1.0F, kDelayedCallAfterUpdate);
    Call& other = Add("other", 1.0F, kDelayedCallAfterUpdate, 0.0F, &RecordOther);
    // The match function gets each call's user data and the last argument, so of the two Record
    // calls only "drop" goes.
    m_Manager->CancelCallDelayed(m_Target, &Record, [](void* userData, void* match) { return userData == match; }, &drop);
    EXPECT_EQ(drop.cleanups, 1);
    EXPECT_EQ(keep.cleanups, 0);

    // Another object's calls stay.
    Object* otherObject = CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    m_Manager->CancelCallDelayed2(PPtr<Object>(otherObject), &Record, &RecordOther);
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
    // Takes two callbacks and cancels the calls of either, which removes "keep" and "other" in one
    // go.
    m_Manager->CancelCallDelayed2(m_Target, &Record, &RecordOther);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    EXPECT_EQ(keep.cleanups, 1);
    EXPECT_EQ(other.cleanups, 1);
}

// Cancelling runs user code while calls are being removed. The first clean-up cancels again from
// inside, and the second adds a call that matches the cancel still in progress; each old call must
// still be cleaned up exactly once.
TEST_F(DelayedCallManagerTest, CleanUpsRunByCancellingMayCancelAndAddCalls)
{
    Call& first = Add("first", 1.0F, kDelayedCallAfterUpdate);
    Call& second = Add("second", 1.0F, kDelayedCallAfterUpdate);
    Call& other = Add("other", 1.0F, kDelayedCallAfterUpdate, 0.0F, &RecordOther);
    first.onCleanup = [this] { m_Manager->CancelCallDelayed(m_Target, &RecordOther, nullptr, nullptr); };
    second.onCleanup = [this] { Add("added", 0.0F, kDelayedCallAfterUpdate); };

    m_Manager->CancelCallDelayed(m_Target, &Record, nullptr, nullptr);
    EXPECT_EQ(first.cleanups, 1);
    EXPECT_EQ(second.cleanups, 1);
    EXPECT_EQ(other.cleanups, 1);
    // The call added by a clean-up is not cancelled with the ones before it.
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("added"));
}

// Due at 11 with a rate of 1, the call is 89 seconds behind at clock 100. It moves on by one
// interval per run and does not catch up within a pass, so two passes give two runs.
TEST_F(DelayedCallManagerTest, RepeatingCallRunsOncePerPassHoweverFarBehind)
{
    Add("repeat", 1.0F, kDelayedCallAfterUpdate, 1.0F);
    SetTestClock(100.0, 11);
    m_Manager->Update(kDelayedCallAfterUpdate);
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("repeat", "repeat"));
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
}

// After a repeating call has run, the pass goes on with the call that followed it. The re-armed
// call is met again only if its new due time sorts behind that one.
TEST_F(DelayedCallManagerTest, ARepeatingCallRunsAgainInThePassOnlyWhenItMovesPastTheNextCall)
{
    struct Case
    {
        float rate;
        std::vector<std::string> expected;
    };
    // "repeat" is due at 11, "once" at 11.5, and the pass runs at 13.
    const Case cases[] = {
        {0.25F, {"repeat", "once"}},       // 11.25 is before "once": waits for the next pass
        {0.5F, {"repeat", "once", "repeat"}}, // 11.5 ties with "once" and goes after it
        {1.0F, {"repeat", "once", "repeat"}}, // 12 runs again, 13 would too but lies past the walk
        {5.0F, {"repeat", "once"}},        // 16 is not due yet
    };
    // The same due times from calls added due at once (delay 0 makes a call due one second ago).
    for (bool dueAtOnce : {false, true})
        for (const Case& c : cases)
        {
            Ran().clear();
            m_Manager->ClearAll();
            if (dueAtOnce)
            {
                // Zero delays at clocks 12 and 12.5 give the same due times, 11 and 11.5, as the
                // timed calls in the other branch.
                SetTestClock(12.0, 10);
                Add("repeat", 0.0F, kDelayedCallAfterUpdate, c.rate);
                SetTestClock(12.5, 10);
                Add("once", 0.0F, kDelayedCallAfterUpdate);
            }
            else
            {
                SetTestClock(10.0, 10);
                Add("repeat", 1.0F, kDelayedCallAfterUpdate, c.rate);
                Add("once", 1.5F, kDelayedCallAfterUpdate);
            }
            SetTestClock(13.0, 11);
            m_Manager->Update(kDelayedCallAfterUpdate);
            EXPECT_EQ(Ran(), c.expected) << "rate " << c.rate << (dueAtOnce ? ", added due at once" : "");
        }
}

// Near 100000 neighbouring floats are about 0.0078 apart, so adding the rate changes nothing. A
// walk that kept meeting the re-armed calls at the same time would not end; each has to run once
// per pass.
TEST_F(DelayedCallManagerTest, EveryPassEndsWhenARepeatRateCannotMoveTheDueTime)
{
    // At this time 1e-6 is below the float resolution: re-armed copies land where they were.
    SetTestClock(100000.0, 10);
    Add("a", 0.0F, kDelayedCallAfterUpdate, 1e-6F);
    Add("b", 0.0F, kDelayedCallAfterUpdate, 1e-6F);
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("a", "b"));
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("a", "b", "a", "b"));
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
}

// Negative zero compares equal to zero and gives a single run, while the smallest positive float
// and a negative rate both repeat, giving 2 frames times 2 passes = 4 runs.
TEST_F(DelayedCallManagerTest, OnlyARateOfZeroEitherSignMakesAOneShotCall)
{
    struct Case
    {
        float rate;
        size_t runs; // in two frames of two after-update passes
    };
    const Case cases[] = {{0.0F, 1}, {-0.0F, 1}, {std::numeric_limits<float>::denorm_min(), 4}, {-1.0F, 4}};
    // Added due at once (the queue) and due later (the tree).
    for (float delay : {0.0F, 0.5F})
        for (const Case& c : cases)
        {
            m_Manager->ClearAll();
            Ran().clear();
            SetTestClock(10.0, 10);
            Call& call = Add("call", delay, kDelayedCallAfterUpdate, c.rate);
            RunFrame(11.0, 11);
            RunFrame(12.0, 12);
            EXPECT_EQ(Ran().size(), c.runs) << "rate " << c.rate << ", delay " << delay;
            // A repeating call is still queued here, so its user data has not been released yet.
            EXPECT_EQ(call.cleanups, c.runs == 1 ? 1 : 0);
        }
}

// A negative rate moves the due time backwards, so the call is due in each pass. The next-frame
// flag is what limits it to one run per frame instead of two.
TEST_F(DelayedCallManagerTest, NegativeRateWithNextFrameRunsOncePerFrame)
{
    Add("poll", 0.0F, kDelayedCallAfterUpdate | kDelayedCallNextFrame, -1.0F);
    for (int frame = 11; frame <= 13; ++frame)
        RunFrame(10.0 + frame * 0.02, frame);
    EXPECT_THAT(Ran(), ElementsAre("poll", "poll", "poll"));
}

// Ordered comparisons with NaN are false, so such a call never counts as due. Here it must not
// keep the two calls that are due from running first.
TEST_F(DelayedCallManagerTest, ADueTimeThatIsNotANumberNeverRunsAndStopsTheWalk)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Call& broken = Add("nan", nan, kDelayedCallAfterUpdate);
    Add("normal", 0.0F, kDelayedCallAfterUpdate);
    Add("rate", 0.0F, kDelayedCallAfterUpdate, nan);
    for (int frame = 11; frame <= 12; ++frame)
        RunFrame(10.0 + frame, frame);
    // The call whose rate is not a number runs once, then its due time is not a number either.
    EXPECT_THAT(Ran(), ElementsAre("normal", "rate"));
    // The "nan" call and the re-armed "rate" call both stay queued until they are cleared, which
    // still runs their clean-ups.
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
    m_Manager->ClearAll();
    EXPECT_EQ(broken.cleanups, 1);
}

// At clock 20 both calls are due, at 11 and 12, yet "second" is cleaned up without running because
// "first" clears the queue.
TEST_F(DelayedCallManagerTest, ClearingAndDestroyingRunTheCleanUps)
{
    Call& first = Add("first", 1.0F, kDelayedCallAfterUpdate);
    Call& second = Add("second", 2.0F, kDelayedCallAfterUpdate, 1.0F);
    // Clearing from inside a pass stops the pass.
    first.onRun = [this] { m_Manager->ClearAll(); };
    SetTestClock(20.0, 11);
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_THAT(Ran(), ElementsAre("first"));
    EXPECT_EQ(second.cleanups, 1);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);

    Call& third = Add("third", 1.0F, kDelayedCallAfterUpdate);
    // "third" is due at 21 and has not run, so destroying the manager must release its user data.
    // The manager also has to take itself out of the context, or later lookups would find a dead
    // object.
    DestroySingleObject(m_Manager);
    EXPECT_EQ(third.cleanups, 1);
    EXPECT_EQ(GetManagerPtrFromContext(kDelayedCallManager), nullptr);
}

// The type tree built by the transfer carries the general manager type name and has no children,
// so queued calls are not part of the serialized data.
TEST_F(DelayedCallManagerTest, SerializesAsAnEmptyGlobalManager)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, m_Manager, int(sizeof(DelayedCallManager)));
    m_Manager->VirtualRedirectTransfer(proxy);
    EXPECT_EQ(tree.m_Type, "GlobalGameManager");
    EXPECT_TRUE(tree.m_Children.empty());
    EXPECT_STREQ(m_Manager->GetName(), "DelayedCallManager");
}

// The object is looked up by id because its pointer cannot be used once it is destroyed. Due at 10
// + 2 = 12, it survives the frame at 11.99.
TEST_F(DelayedCallManagerTest, DelayedDestruction)
{
    Object* doomed = CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    const int id = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 2.0F);
    RunFrame(11.99, 11);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(id), nullptr);
    SetTestClock(12.0, 12);
    // The end-of-frame pass at 12 leaves the object alive although the time has come; the
    // fixed-step pass at the same clock destroys it, so the delayed destruction keeps to the
    // passes of its mode.
    m_Manager->Update(kDelayedCallEndOfFrame);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(id), nullptr);
    m_Manager->Update(kDelayedCallFixedStep);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);

    // A null object leaves a call that is dropped at its pass.
    DestroyObjectDelayed(nullptr, 0.0F);
    m_Manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}
