/*
 * Covers the thread wrapper and its helpers: sleep conversion, priority mapping, start, quit,
 * join, self-join and failed creation. Platform calls are swapped for fakes where a test needs
 * exact arguments or forced errors, and the previous calls are put back afterwards. The other
 * tests run real threads whose bodies talk to the main thread through atomic flags, while plain
 * fields are read only after such a flag or a join. The creation failure is provoked in a child
 * process because it needs a process-wide limit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <vector>
#include <sys/resource.h>
#include "QuarnConfig.h"
#include "Runtime/Threads/Internal/PosixCalls.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<timespec> s_Sleeps;
// Returns 0, which for nanosleep means the full time has passed, so the test takes no real time.
int RecordingNanosleep(const timespec* duration, timespec*)
{
    s_Sleeps.push_back(*duration);
    return 0;
}
}

TEST(ThreadHelper, SleepSplitsIntoSecondsAndMicrosecondNanoseconds)
{
    struct Case { double seconds; time_t sec; long nsec; };
    // Fractions are cut to whole microseconds: 2.0000019 leaves 1.9, kept as 1 microsecond or 1000
    // ns, and 0.0000004 leaves none. Seconds round down, so -0.5 becomes -1 s plus 500000000 ns.
    const Case cases[] = {
        {1.5, 1, 500000000},
        {0.0000004, 0, 0},
        {0.25, 0, 250000000},
        {2.0000019, 2, 1000},
        {0.0, 0, 0},
        {-0.5, -1, 500000000}, // negative: the platform refuses it and returns at once
        // Not convertible: NaN not at all, below the range a negative duration, above it the longest.
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {-std::numeric_limits<double>::infinity(), -1, 0},
        {-1e30, -1, 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<time_t>::max(), 0},
        {1e30, std::numeric_limits<time_t>::max(), 0},
    };
    PosixNanosleepFunction previous = SetPosixNanosleep(RecordingNanosleep);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        s_Sleeps.clear();
        Thread::Sleep(c.seconds);
        ASSERT_EQ(1u, s_Sleeps.size());
        EXPECT_EQ(c.sec, s_Sleeps[0].tv_sec);
        EXPECT_EQ(c.nsec, s_Sleeps[0].tv_nsec);
    }
    SetPosixNanosleep(previous);
}

TEST(PlatformThread, PriorityMapsIntoSchedulingRange)
{
    struct Case { int priority; int scheduling; };
    // With minimum 15, maximum 47 and default 31, below normal is halfway down, (15 + 31) / 2 =
    // 23. Values outside the named priorities, such as 3 and -1, get the minimum.
    const Case cases[] = {
        {kLowPriority, 15}, {kBelowNormalPriority, 23}, {kNormalPriority, 31}, {kHighPriority, 47}, {3, 15}, {-1, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scheduling, SchedulingPriorityFor(c.priority, 15, 47, 31)) << c.priority;
    // Below normal halves toward the minimum, truncating.
    EXPECT_EQ(16, SchedulingPriorityFor(kBelowNormalPriority, 15, 47, 18));
}

namespace
{
// A fake scheduler with the range 15..47 that starts every thread at 31.
std::atomic<int> s_FakePriority{31};
std::vector<int> s_SetCalls;
bool s_FailGet = false;
bool s_FailSet = false;

// Like the pthread calls, it reports failure through a nonzero return value, not errno.
int FakeGet(pthread_t, int* policy, sched_param* param)
{
    if (s_FailGet)
        return 1;
    *policy = SCHED_RR;
    param->sched_priority = s_FakePriority;
    return 0;
}
int FakeSet(pthread_t, int, const sched_param* param)
{
    // Recorded before the failure check, so refused attempts show up too. Only a successful call
    // changes the priority that FakeGet reports next.
    s_SetCalls.push_back(param->sched_priority);
    if (s_FailSet)
        return 1;
    s_FakePriority = param->sched_priority;
    return 0;
}
int FakeMin(int) { return 15; }
int FakeMax(int) { return 47; }
const PosixSchedulingCalls kFakeScheduling = {FakeGet, FakeSet, FakeMin, FakeMax};

struct Gate
{
    std::atomic<bool> open{false};
};
void* WaitAtGate(void* gate)
{
    while (!static_cast<Gate*>(gate)->open.load())
        sched_yield();
    return nullptr;
}

// The fake state is shared by the whole file, so each test starts from priority 31, an empty
// record and no failures.
class FakeSchedulerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_FakePriority = 31;
        s_SetCalls.clear();
        s_FailGet = s_FailSet = false;
        m_Previous = SetPosixSchedulingCalls(&kFakeScheduling);
    }
    void TearDown() override { SetPosixSchedulingCalls(m_Previous); }
    const PosixSchedulingCalls* m_Previous = nullptr;
};
}

TEST_F(FakeSchedulerTest, SetPriorityAppliesToRunningThreadAndSkipsNoChange)
{
    Gate gate;
    Thread thread;
    thread.Run(WaitAtGate, &gate);
    EXPECT_TRUE(s_SetCalls.empty()); // normal priority at start: nothing to apply

    // Five requests give four calls: the second high priority finds 47 already set and is skipped.
    thread.SetPriority(kHighPriority);
    thread.SetPriority(kHighPriority);
    thread.SetPriority(kBelowNormalPriority);
    thread.SetPriority(kNormalPriority);
    thread.SetPriority(ThreadPriority(3));
    EXPECT_EQ((std::vector<int>{47, 23, 31, 15}), s_SetCalls);

    // The gate must open before the join, or the thread would spin forever.
    gate.open = true;
    thread.WaitForExit();
}

TEST_F(FakeSchedulerTest, PriorityChosenBeforeRunIsAppliedAtStart)
{
    Gate gate;
    // Opened in advance so that the thread ends by itself.
    gate.open = true;
    Thread thread;
    thread.SetPriority(kBelowNormalPriority);
    EXPECT_TRUE(s_SetCalls.empty());
    thread.Run(WaitAtGate, &gate);
    thread.WaitForExit();
    EXPECT_EQ((std::vector<int>{23}), s_SetCalls);
}

TEST_F(FakeSchedulerTest, FailingSchedulingCallsAreReported)
{
    Gate gate;
    Thread thread;
    thread.Run(WaitAtGate, &gate);
    LogCapture capture;
    // The first request reads the priority but fails to set it, giving one message. The second
    // fails to read it and still tries to set it, giving two more.
    s_FailSet = true;
    thread.SetPriority(kHighPriority);
    s_FailGet = true;
    thread.SetPriority(kLowPriority);
    EXPECT_THAT(capture.Messages(), testing::ElementsAre("pthread_setschedparam(m_Thread, policy, &param)",
                                                         "pthread_getschedparam(m_Thread, &policy, &param)",
                                                         "pthread_setschedparam(m_Thread, policy, &param)"));
    for (const CapturedLogEntry& entry : capture.Entries())
        EXPECT_EQ(kError, entry.mode);
    gate.open = true;
    thread.WaitForExit();
}

namespace
{
struct SelfJoin
{
    Thread* thread;
    std::atomic<bool> returned{false};
};
void* JoinSelf(void* data)
{
    SelfJoin* self = static_cast<SelfJoin*>(data);
    self->thread->WaitForExit();
    self->returned = true;
    return nullptr;
}
}

TEST(Thread, JoiningItselfIsReportedAndReturns)
{
    for (const char* name : {kJobWorkerThreadName, kPreloadThreadName, kGfxDeviceWorkerThreadName})
    {
        LogCapture capture;
        Thread thread;
        thread.SetName(name);
        SelfJoin data;
        data.thread = &thread;
        thread.Run(JoinSelf, &data);
        // Waiting for this flag ensures that the self-join has been reported and has returned
        // before the real join below begins.
        while (!data.returned.load())
            sched_yield();
        EXPECT_THAT(capture.Messages(), testing::ElementsAre(std::string("***Thread '") + name + "' tried to join itself!***"));
        thread.WaitForExit();
    }
}

namespace
{
struct Body
{
    Thread* thread;
    std::atomic<bool> started{false};
    bool sawQuit = false;
    bool wasRunning = false;
};
void* RunUntilQuit(void* data)
{
    Body* body = static_cast<Body*>(data);
    // Stored before started is set, so the main thread may read this plain bool once it sees the
    // flag.
    body->wasRunning = body->thread->IsRunning();
    body->started = true;
    while (!body->thread->IsQuitSignaled())
        sched_yield();
    body->sawQuit = true;
    return nullptr;
}
void* ReturnAtOnce(void* data)
{
    static_cast<Body*>(data)->started = true;
    return nullptr;
}
}

TEST(Thread, LifecycleRunQuitJoinAndRunAgain)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    thread.WaitForExit(true); // never started: returns at once
    EXPECT_FALSE(thread.IsQuitSignaled());

    Body body;
    body.thread = &thread;
    thread.Run(RunUntilQuit, &body);
    while (!body.started.load())
        sched_yield();
    EXPECT_TRUE(body.wasRunning);
    EXPECT_FALSE(thread.IsQuitSignaled());
    // Passing true raises the quit flag before joining; RunUntilQuit would otherwise never return.
    thread.WaitForExit(true);
    EXPECT_TRUE(body.sawQuit);
    EXPECT_FALSE(thread.IsRunning());

    // Run clears the quit flag; WaitForExit(false) joins without setting it.
    Body second;
    second.thread = &thread;
    thread.Run(ReturnAtOnce, &second, 256 * 1024);
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(false);
    EXPECT_TRUE(second.started);
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
}

namespace
{
void* ReportMainThread(void* result)
{
    *static_cast<bool*>(result) = Thread::CurrentThreadIsMainThread();
    return nullptr;
}
}

TEST(Thread, MainThreadIsKnown)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    // Starts as true so that a body that never ran would fail the check.
    bool workerIsMain = true;
    Thread thread;
    thread.Run(ReportMainThread, &workerIsMain);
    thread.WaitForExit();
    EXPECT_FALSE(workerIsMain);
}

namespace
{
void* NeverRuns(void*)
{
    // Should the thread start after all, the child dies by a signal instead of exiting with code
    // 3.
    abort();
}

// Runs in a child process: the limit makes a 1 GiB stack impossible.
[[maybe_unused]] void CreateUnderTightAddressSpace()
{
    // Both the soft and the hard limit are 256 MiB, a quarter of the stack requested below.
    rlimit limit = {256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    Thread thread;
    thread.Run(NeverRuns, nullptr, 1024u << 20);
    // Must be sampled before WaitForExit, which clears the flag. Exit code 3 means it was set here
    // and cleared afterwards; anything else gives 4.
    bool runningAfterFailure = thread.IsRunning();
    thread.SetPriority(kHighPriority);
    thread.WaitForExit(true);
    exit(runningAfterFailure && !thread.IsRunning() ? 3 : 4);
}
}

// A thread that cannot be created leaves the running flag set; priority changes and the join
// must not touch the undefined handle.
TEST(Thread, FailedCreationIsSurvivedUntilWaitForExit)
{
#if QUARN_SANITIZE_THREAD || QUARN_SANITIZE_ADDRESS
    GTEST_SKIP() << "address-space limits and sanitizer shadow memory do not mix";
#else
    // The statement runs in a child process, so neither the limit nor the exit call touches the
    // test runner.
    EXPECT_EXIT(CreateUnderTightAddressSpace(), testing::ExitedWithCode(3), "");
#endif
}
