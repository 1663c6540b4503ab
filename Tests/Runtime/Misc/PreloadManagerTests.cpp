// The preload manager with its real loading thread. The pause before a step, the level-loading
// loop's sleep and Stop's wait are replaced by a yield, so nothing waits on wall-clock time; the
// main thread drives the steps itself.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/EngineCallLog.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;

namespace
{
// Guards gOrder: Perform notes from the loading thread while integration notes from the main
// thread.
std::mutex gOrderMutex;
std::vector<std::string> gOrder;

void Note(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(gOrderMutex);
    gOrder.push_back(entry);
}

// Returns a copy taken under the lock, so a caller such as ThreadLeft can walk the entries while
// the loading thread appends more.
std::vector<std::string> Order()
{
    std::lock_guard<std::mutex> lock(gOrderMutex);
    return gOrder;
}

std::atomic<int> gSleeps{0};
// Ignores the requested duration and counts the call, which lets a test read how often a step
// paused.
void YieldingSleep(double)
{
    gSleeps++;
    std::this_thread::yield();
}

Object* NewTestObject()
{
    return &NewGameObject("coroutine owner");
}

void DestroyTestObject(Object* object)
{
    DestroyObjectHighLevel(object, false);
}

std::atomic<int> gDeviceGeneration{0};
// Every step asks for the device generation first.
std::atomic<int> gSteps{0};
// Set by a test: the step after an integration holds until the loading thread has left, so that the
// step's own thread start runs right after the thread ended.
std::atomic<bool> gHoldStepUntilThreadLeft{false};
bool ThreadLeft();
// Runs inside a step, which makes it the place to count steps and to hold one back. While the hold
// is set it spins until ThreadLeft agrees; steps before the integration of "running" pass straight
// through, because ThreadLeft is true until that note exists.
int TestDeviceGeneration()
{
    gSteps++;
    if (gHoldStepUntilThreadLeft.load())
        while (!ThreadLeft())
            std::this_thread::yield();
    return gDeviceGeneration.load();
}

// An operation that notes its performing and its integration; it needs the main thread when asked.
class NotingOperation : public PreloadManagerOperation
{
public:
    // The integrates flag decides where the operation finishes: on the loading thread in Perform
    // when false, or in IntegrateMainThread when true.
    NotingOperation(const std::string& name, int priority, bool integrates, bool mustComplete = false)
        : m_Name(name), m_Integrates(integrates), m_MustComplete(mustComplete)
    {
        SetPriority(priority);
    }

    void Perform() override
    {
        Note("perform " + m_Name);
        m_PerformedOnMainThread.store(Thread::CurrentThreadIsMainThread());
        // With an integration to come, progress stops at 0.9 and m_Done stays unset, so that the
        // main thread finishes the operation. Otherwise nothing is left to do and it is done here.
        if (m_Integrates)
            m_Progress.store(0.9f);
        else
        {
            m_Progress.store(1.0f);
            m_Done.store(true);
        }
        // Stored last: once a stepping test sees Performed() return true, the note, the progress
        // and the thread flag are already in place.
        m_Performed.store(true);
    }
    void IntegrateMainThread() override
    {
        Note("integrate " + m_Name);
        m_Progress.store(1.0f);
        m_Done.store(true);
    }
    bool HasIntegrateMainThread() override { return m_Integrates; }
    bool MustCompleteNextFrame() override { return m_MustComplete; }
    bool GetAllowSceneActivation() override { return m_Allow.load(); }
    void SetAllowSceneActivation(bool allow) override { m_Allow.store(allow); }

    bool Performed() const { return m_Performed.load(); }
    bool PerformedOnMainThread() const { return m_PerformedOnMainThread.load(); }

private:
    std::string m_Name;
    bool m_Integrates;
    bool m_MustComplete;
    std::atomic<bool> m_Allow{true};
    std::atomic<bool> m_Performed{false};
    // Starts as true so that an operation that was never performed fails a check that it ran off
    // the main thread.
    std::atomic<bool> m_PerformedOnMainThread{true};
};

// Reads ahead on the loading thread: an object waits for integration that the main thread may not
// integrate yet, long enough for a stepping main thread to step many times.
class ReadingAheadOperation : public PreloadManagerOperation
{
public:
    static const int kQueuedID = 1 << 20;

    void Perform() override
    {
        PersistentManager& persistent = GetPersistentManager();
        // The entry is created after reading ahead has begun and taken out again before it ends,
        // so the main thread meets a waiting object just during the stretch in which it may not
        // integrate it.
        GetPreloadManager().BeginReadingAhead();
        persistent.CreateThreadActivationQueueEntry(kQueuedID);
        const int stepsBefore = gSteps.load();
        // Gives the main thread up to 2000 yields to take three more steps, for example from 4 to
        // 7. The bound matters because a main thread that blocks correctly takes no such steps,
        // and the loop would otherwise not end.
        for (int i = 0; i < 2000 && gSteps.load() < stepsBefore + 3; i++)
            std::this_thread::yield();
        // Recorded before EndReadingAhead, so steps that the main thread takes once it is released
        // do not count.
        m_StepsWhileReading.store(gSteps.load() - stepsBefore);
        AwakeFromLoadQueue read(kMemTempAlloc);
        persistent.PrepareAllThreadedObjectsStep1(read);
        GetPreloadManager().EndReadingAhead();
        m_Progress.store(1.0f);
        m_Done.store(true);
    }
    void IntegrateMainThread() override {}
    bool HasIntegrateMainThread() override { return false; }
    bool GetAllowSceneActivation() override { return true; }
    void SetAllowSceneActivation(bool) override {}

    int StepsWhileReading() const { return m_StepsWhileReading.load(); }

private:
    // Stays at -1 until Perform has counted, which tells "never ran" apart from "no steps seen".
    std::atomic<int> m_StepsWhileReading{-1};
};

struct CoroutineRecordForStop
{
    int resumed = 0;
    int cleanedUp = 0;
};

// Leaves the object alone, since the test registers this callback with a null one; counting the
// call is enough to show an unwanted resumption.
void NoteResumed(Object*, void* data)
{
    static_cast<CoroutineRecordForStop*>(data)->resumed++;
}

void NoteCleanedUp(void* data)
{
    static_cast<CoroutineRecordForStop*>(data)->cleanedUp++;
}

// True as long as "integrate running" has not been noted, and after that once the loading thread
// has ended. The text must match the operation named "running" in the Stop test; with another name
// the hold would have no effect.
bool ThreadLeft()
{
    bool integrated = false;
    for (const std::string& entry : Order())
        integrated = integrated || entry == "integrate running";
    return !integrated || !GetPreloadManager().IsThreadRunning();
}

class PreloadManagerFixture : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The engine comes up first, then the shared counters and flags are reset, because they
        // are globals and would carry values over from the previous test. The hooks are in place
        // before a test queues anything.
        EngineFixture::SetUp();
        gOrder.clear();
        gSleeps = 0;
        gDeviceGeneration = 0;
        gSteps = 0;
        gHoldStepUntilThreadLeft = false;
        PreloadManager::SetSleepFunction(&YieldingSleep);
        PreloadManager::SetDeviceGenerationFunction(&TestDeviceGeneration);
    }
    void TearDown() override
    {
        // The manager is released while the replaced sleep and device generation are still
        // installed, so steps or sleeps during its shutdown go through them, and before the engine
        // beneath it is torn down.
        ReleasePreloadManager();
        PreloadManager::SetSleepFunction(nullptr);
        PreloadManager::SetDeviceGenerationFunction(nullptr);
        EngineFixture::TearDown();
    }

    static PreloadManager& Manager() { return GetPreloadManager(); }

    // Steps until the operation's loading part has run on the thread.
    static void StepUntilPerformed(NotingOperation& operation)
    {
        // The steps are needed, not just the waiting: the thread is started by a step. Performed()
        // says nothing about integration, so callers that want the operation held at that point
        // disallow its activation before queueing it.
        while (!operation.Performed())
            Manager().UpdatePreloadingSingleStep(false);
    }
};

// ---- Choosing and ordering -----------------------------------------------------------------------

TEST_F(PreloadManagerFixture, HigherPriorityRunsFirstAndEqualOnesInQueueOrder)
{
    NotingOperation* low = new NotingOperation("low", 0, false);
    NotingOperation* highFirst = new NotingOperation("high first", 5, false);
    NotingOperation* highSecond = new NotingOperation("high second", 5, false);
    NotingOperation* middle = new NotingOperation("middle", 2, true);
    // All four are queued before the first step, so the choice is made among the whole set. With
    // priorities 0, 5, 5 and 2 the queue positions run in the order 1, 2, 3, 0.
    for (NotingOperation* operation : {low, highFirst, highSecond, middle})
        Manager().AddToQueue(operation);

    Manager().WaitForAllAsyncOperationsToComplete();
    // Callbacks of the last ones are delivered by the next step.
    Manager().UpdatePreloadingSingleStep(false);

    // "integrate middle" comes before "perform low": the next operation is not performed until the
    // previous one has been integrated.
    EXPECT_THAT(Order(), ElementsAre("perform high first", "perform high second", "perform middle", "integrate middle", "perform low"));
    for (NotingOperation* operation : {low, highFirst, highSecond, middle})
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FALSE(operation->PerformedOnMainThread());
        // The queue's reference was dropped after delivery.
        EXPECT_EQ(1, operation->GetReferenceCount());
        operation->Release();
    }
}

TEST(PreloadManagerChoice, FindTopPriorityOperationTakesTheFirstOfTheHighest)
{
    struct Case
    {
        std::vector<int> priorities;
        int expected;
    };
    // In {3, 7, 7, 1} the first 7 wins, giving index 1, so an equal priority must not replace the
    // one already found. {-4, -2, -2} also gives 1, which a search starting from a best value of 0
    // would miss.
    const Case cases[] = {
        {{0}, 0}, {{0, 5}, 1}, {{5, 0}, 0}, {{3, 7, 7, 1}, 1}, {{-4, -2, -2}, 1}, {{2, 2, 2}, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<NotingOperation*> owned;
        std::vector<PreloadManagerOperation*> queue;
        for (int priority : c.priorities)
        {
            owned.push_back(new NotingOperation("op", priority, false));
            queue.push_back(owned.back());
        }
        EXPECT_EQ(c.expected, PreloadManager::FindTopPriorityOperation(queue)) << ::testing::PrintToString(c.priorities);
        // These operations were never added to the manager, so the reference from their creation
        // is the one to drop.
        for (NotingOperation* operation : owned)
            operation->Release();
    }
}

TEST(PreloadManagerBudget, BudgetFollowsTheLoadingThreadPriority)
{
    EXPECT_FLOAT_EQ(0.002f, PreloadManager::GetIntegrationBudget(kLowPriority));
    EXPECT_FLOAT_EQ(0.004f, PreloadManager::GetIntegrationBudget(kBelowNormalPriority));
    EXPECT_FLOAT_EQ(0.010f, PreloadManager::GetIntegrationBudget(kNormalPriority));
    EXPECT_FLOAT_EQ(0.050f, PreloadManager::GetIntegrationBudget(kHighPriority));
    // The values 3 and -1 are expected to give the same 0.004 as kBelowNormalPriority, not
    // something between or beyond the neighbouring budgets.
    EXPECT_FLOAT_EQ(0.004f, PreloadManager::GetIntegrationBudget(3));
    EXPECT_FLOAT_EQ(0.004f, PreloadManager::GetIntegrationBudget(-1));
}

TEST_F(PreloadManagerFixture, TheThreadStartsAtTheFirstStepWithWorkAndRunsBelowNormal)
{
    // With an empty queue a step must leave the thread unstarted; the same call starts it below
    // once an operation is waiting.
    Manager().UpdatePreloadingSingleStep(false);
    EXPECT_FALSE(Manager().IsThreadRunning());

    NotingOperation* operation = new NotingOperation("one", 0, false);
    Manager().AddToQueue(operation);
    Manager().UpdatePreloadingSingleStep(false);
    EXPECT_TRUE(Manager().IsThreadRunning());
    EXPECT_EQ(int(kBelowNormalPriority), Manager().GetThreadPriority());
    Manager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
}

TEST_F(PreloadManagerFixture, SlowDeviceGenerationsPauseBeforeEachStep)
{
    // Pairs of device generation and expected pauses. 3 and 8 pause once, while 4 and 9 right
    // after them do not, so a simple "at least" comparison would fail. Nothing is queued, which
    // shows that the pause does not depend on there being work.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 1}, {8, 1}, {4, 0}, {9, 0}};
    for (const auto& c : cases)
    {
        gDeviceGeneration = c.first;
        gSleeps = 0;
        Manager().UpdatePreloadingSingleStep(false);
        EXPECT_EQ(c.second, gSleeps.load()) << "generation " << c.first;
    }
}

// ---- Scene activation --------------------------------------------------------------------------------

TEST_F(PreloadManagerFixture, DisallowedActivationHoldsAtNinetyPercentUntilAllowed)
{
    NotingOperation* operation = new NotingOperation("scene", 0, true);
    operation->SetAllowSceneActivation(false);
    Manager().AddToQueue(operation);
    StepUntilPerformed(*operation);
    // Twenty frames give the manager ample chance to integrate by mistake; the operation must stay
    // where Perform left it and still count as loading.
    for (int frame = 0; frame < 20; frame++)
        Manager().UpdatePreloading();

    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    EXPECT_TRUE(Manager().IsLoadingOrQueued());

    operation->SetAllowSceneActivation(true);
    // The thread has handed it over by now or does so shortly; the first step after that integrates.
    while (!operation->IsDone())
        Manager().UpdatePreloading();
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    EXPECT_THAT(Order(), ElementsAre("perform scene", "integrate scene"));
    operation->Release();
}

TEST_F(PreloadManagerFixture, WaitingForEverythingNeverHangsOnADisallowedActivation)
{
    // Must complete next frame: the per-frame step waits for everything, which only this thread
    // could ever allow.
    NotingOperation* operation = new NotingOperation("scene", 0, true, true);
    operation->SetAllowSceneActivation(false);
    Manager().AddToQueue(operation);

    // Has to return although the operation cannot finish. The activation is allowed further down
    // by this same thread, so blocking here until everything is done would never end.
    Manager().WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(operation->IsDone());
    Manager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());

    operation->SetAllowSceneActivation(true);
    // One call is enough this time: the operation must complete next frame, so the per-frame
    // update waits for it instead of leaving the integration to a later frame.
    Manager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(Manager().IsLoadingOrQueued());
    operation->Release();
}

TEST_F(PreloadManagerFixture, WaitingForEverythingBlocksWhileTheThreadReadsAhead)
{
    ReadingAheadOperation* operation = new ReadingAheadOperation();
    Manager().AddToQueue(operation);

    Manager().WaitForAllAsyncOperationsToComplete();

    // At most the step under way when the reading began.
    EXPECT_LE(operation->StepsWhileReading(), 1);
    // Fails on the initial -1, which would mean that the loading part never ran and that the upper
    // bound was met for no good reason.
    EXPECT_GE(operation->StepsWhileReading(), 0);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(Manager().IsLoadingOrQueued());
    // The entry queued by Perform must be gone, taken by the loading thread's own preparation
    // step.
    EXPECT_FALSE(GetPersistentManager().HasThreadedObjectsToIntegrate());
    operation->Release();
}

// ---- The level-loading loop's wait -------------------------------------------------------------------

// The clock of the loop's wait, in microseconds. It stands still until the level is loadable; after
// that each reading finds a millisecond gone, so a wait that missed the hand-over runs out its 20 ms
// on this clock.
std::atomic<int64_t> gWaitClockMicroseconds{0};
// Also serves as the sign that the main thread has entered its timed wait: the loading part holds
// back until the count is above zero.
std::atomic<int> gWaitClockReadings{0};
std::atomic<bool> gLevelLoadable{false};
// Returns the time before the advance, in seconds. Once the level is loadable at 500, the first
// reading gives 0.0005 and leaves the clock at 1500 for the next.
double SteppingWaitClock()
{
    gWaitClockReadings++;
    const int64_t now = gLevelLoadable.load() ? gWaitClockMicroseconds.fetch_add(1000) : gWaitClockMicroseconds.load();
    return double(now) / 1e6;
}

std::atomic<int> gLoopPauses{0};
// Counts pauses of exactly 0.02 seconds, the loop's own; sleeps of another length merely yield and
// must not be taken for the main thread waiting.
void NotingLoopPause(double seconds)
{
    if (seconds == 0.02)
        gLoopPauses++;
    std::this_thread::yield();
}

// Becomes loadable half a millisecond after the main thread started waiting for it.
class LoadableWhileWaitedForOperation : public PreloadManagerOperation
{
public:
    explicit LoadableWhileWaitedForOperation(bool (*mainThreadWaits)()) : m_MainThreadWaits(mainThreadWaits) {}

    void Perform() override
    {
        // Holds the level back until the main thread is seen waiting. The bound turns a main
        // thread that never waits into a failed WaitedFor check instead of a hang.
        for (int i = 0; i < 10000000 && !m_MainThreadWaits(); i++)
            std::this_thread::yield();
        m_WaitedFor.store(m_MainThreadWaits());
        // fetch_add returns the old value, hence the second 500: from 0 the level is loadable at
        // 500. The clock is moved before gLevelLoadable is set, as readings start to advance it
        // from then on.
        m_LoadableAt.store(gWaitClockMicroseconds.fetch_add(500) + 500);
        gLevelLoadable = true;
        m_Progress.store(0.9f);
    }
    void IntegrateMainThread() override
    {
        m_IntegratedAt.store(gWaitClockMicroseconds.load());
        m_Progress.store(1.0f);
        m_Done.store(true);
    }
    bool HasIntegrateMainThread() override { return true; }
    bool GetAllowSceneActivation() override { return true; }
    void SetAllowSceneActivation(bool) override {}

    bool WaitedFor() const { return m_WaitedFor.load(); }
    int64_t LoadableAt() const { return m_LoadableAt.load(); }
    int64_t IntegratedAt() const { return m_IntegratedAt.load(); }

private:
    bool (*m_MainThreadWaits)();
    std::atomic<bool> m_WaitedFor{false};
    std::atomic<int64_t> m_LoadableAt{-1};
    std::atomic<int64_t> m_IntegratedAt{-1};
};

// Without an injected sleep the loop waits on the loading thread: a level handed over 0.5 ms into
// the wait is integrated then, not after the 20 ms pause. An injected sleep is still taken instead.
TEST_F(PreloadManagerFixture, TheLoopsWaitEndsWhenTheLoadingThreadHandsOver)
{
    const struct
    {
        const char* name;
        PreloadManager::SleepFunction* sleep;
        // Each case has its own sign of waiting: a clock reading for the timed wait, a counted
        // pause for the injected sleep. Plain function pointers suffice because the lambdas read
        // globals and capture nothing.
        bool (*mainThreadWaits)();
    } cases[] = {
        {"timed wait", nullptr, [] { return gWaitClockReadings.load() > 0; }},
        {"injected sleep", &NotingLoopPause, [] { return gLoopPauses.load() > 0; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset before the operation is queued, since its loading part reads these as soon as it
        // runs. Readings left over from the first case would also fail the second, which expects
        // none.
        gWaitClockMicroseconds = 0;
        gWaitClockReadings = 0;
        gLevelLoadable = false;
        gLoopPauses = 0;
        PreloadManager::SetSleepFunction(c.sleep);
        PreloadManager::SetWaitClock(&SteppingWaitClock);
        LoadableWhileWaitedForOperation* operation = new LoadableWhileWaitedForOperation(c.mainThreadWaits);
        Manager().AddToQueue(operation);

        Manager().WaitForAllAsyncOperationsToComplete();

        // Both hooks are put back before the checks, because a failing ASSERT_TRUE leaves the test
        // at once and would skip a later restore.
        PreloadManager::SetWaitClock(nullptr);
        PreloadManager::SetSleepFunction(&YieldingSleep);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FALSE(Manager().IsLoadingOrQueued());
        ASSERT_TRUE(operation->WaitedFor()) << "the main thread never waited";
        if (c.sleep == nullptr)
        {
            EXPECT_LE(operation->LoadableAt(), 1000);
            // The wait's first reading is 0, so one that ran its full 20 ms would end with the
            // clock at 20000 or more. Waking at the hand-over after, say, three further readings
            // leaves it at 3500.
            EXPECT_LT(operation->IntegratedAt(), 20000) << "integrated after the whole pause";
            EXPECT_EQ(0, gLoopPauses.load());
        }
        else
        {
            EXPECT_EQ(0, gWaitClockReadings.load()) << "the injected sleep stands for the whole wait";
        }
        operation->Release();
    }
}

TEST_F(PreloadManagerFixture, StopIntegratesAnOperationWaitingForIt)
{
    NotingOperation* operation = new NotingOperation("scene", 0, true);
    operation->SetAllowSceneActivation(false);
    Manager().AddToQueue(operation);
    StepUntilPerformed(*operation);

    // The operation is loaded but its activation is still disallowed. Stop integrates it
    // regardless, delivers it and drops the queue's reference, leaving the test's own.
    Manager().Stop();

    EXPECT_FALSE(Manager().IsThreadRunning());
    EXPECT_TRUE(operation->IsDone());
    EXPECT_THAT(Order(), ElementsAre("perform scene", "integrate scene"));
    EXPECT_EQ(1, operation->GetReferenceCount());
    operation->Release();
}

TEST_F(PreloadManagerFixture, StopLetsTheRunningOperationFinishAndCancelsTheOnesBehindIt)
{
    // Priority 5 against 0 makes "running" the one that is performed, and its disallowed
    // activation keeps "behind" waiting in the queue until Stop.
    NotingOperation* running = new NotingOperation("running", 5, true);
    running->SetAllowSceneActivation(false);
    NotingOperation* behind = new NotingOperation("behind", 0, false);
    CoroutineRecordForStop record;
    behind->SetCoroutineCallback(&NoteResumed, nullptr, &record, &NoteCleanedUp);
    Manager().AddToQueue(running);
    Manager().AddToQueue(behind);
    StepUntilPerformed(*running);

    // Set after the loading part has run and cleared right after Stop, so it affects the steps
    // taken inside Stop. A step that started the thread again for the remaining operation would
    // add "perform behind" to the notes.
    gHoldStepUntilThreadLeft = true;
    Manager().Stop();
    gHoldStepUntilThreadLeft = false;

    EXPECT_TRUE(running->IsDone());
    EXPECT_FALSE(behind->Performed());
    // A cancelled operation must not resume its coroutine, yet its cleanup still has to run
    // exactly once so that the callback's data can be let go.
    EXPECT_EQ(0, record.resumed);
    EXPECT_EQ(1, record.cleanedUp);
    EXPECT_THAT(Order(), ElementsAre("perform running", "integrate running"));
    running->Release();
    behind->Release();
}

TEST_F(PreloadManagerFixture, AnAssetOnlyOperationIsDoneAfterItsLoadingPart)
{
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("", "", -1, PreloadLevelOperation::kLoadLevel, false);
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    EXPECT_FALSE(operation->IsDone());

    // The test adds nothing to the queue itself: LoadLevel has already done so, and waiting is
    // enough to finish the operation.
    Manager().WaitForAllAsyncOperationsToComplete();

    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(operation->GetPreloadList().empty());
    operation->Release();
}

// ---- Coroutines ----------------------------------------------------------------------------------------

struct CoroutineRecord
{
    int resumed = 0;
    int cleanedUp = 0;
    int resumedWith = 0;
    bool resumedOnMainThread = false;
};

// Reads the instance ID from the object, so it depends on being called with a live one; for a
// destroyed owner the manager must skip it and go straight to the cleanup.
void ResumeCoroutine(Object* object, void* data)
{
    CoroutineRecord& record = *static_cast<CoroutineRecord*>(data);
    record.resumed++;
    record.resumedWith = object->GetInstanceID();
    record.resumedOnMainThread = Thread::CurrentThreadIsMainThread();
}

void CleanupCoroutine(void* data)
{
    static_cast<CoroutineRecord*>(data)->cleanedUp++;
}

TEST_F(PreloadManagerFixture, ACoroutineResumesOnceOnTheMainThreadOrOnlyCleansUpWhenItsObjectDied)
{
    for (bool objectDies : {false, true})
    {
        SCOPED_TRACE(objectDies ? "object destroyed" : "object alive");
        Object* owner = NewTestObject();
        const int ownerID = owner->GetInstanceID();
        CoroutineRecord record;
        NotingOperation* operation = new NotingOperation("waited", 0, true);
        operation->SetCoroutineCallback(&ResumeCoroutine, owner, &record, &CleanupCoroutine);
        // The owner dies after the callback was registered and before the operation is queued, so
        // the manager has to notice the death when it delivers, not when it is given the owner.
        if (objectDies)
            DestroyTestObject(owner);
        Manager().AddToQueue(operation);

        Manager().WaitForAllAsyncOperationsToComplete();
        // The wait can end with the last callbacks still pending; this extra step delivers them
        // before the record is checked.
        Manager().UpdatePreloadingSingleStep(false);

        EXPECT_EQ(objectDies ? 0 : 1, record.resumed);
        EXPECT_EQ(1, record.cleanedUp);
        if (!objectDies)
        {
            EXPECT_EQ(ownerID, record.resumedWith);
            EXPECT_TRUE(record.resumedOnMainThread);
            // Destroyed here just in the surviving case, as the other owner is already gone.
            DestroyTestObject(owner);
        }
        operation->Release();
    }
}

TEST_F(PreloadManagerFixture, OperationsStillQueuedAtStopGetTheirCleanupOnly)
{
    Object* owner = NewTestObject();
    CoroutineRecord record;
    NotingOperation* operation = new NotingOperation("never", 0, false);
    operation->SetCoroutineCallback(&ResumeCoroutine, owner, &record, &CleanupCoroutine);
    Manager().AddToQueue(operation);

    // No step has run, so the loading thread was never started and the operation is still
    // untouched in the queue. Stop must drop it without performing it: it stays not done, nothing
    // is noted, and the queue's reference is given back.
    Manager().Stop();

    EXPECT_EQ(0, record.resumed);
    EXPECT_EQ(1, record.cleanedUp);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_TRUE(Order().empty());
    EXPECT_EQ(1, operation->GetReferenceCount());
    operation->Release();
    DestroyTestObject(owner);
}
} // namespace
