/*
 * Tests a counting semaphore in three settings: real calls between threads, a replaced table of
 * POSIX calls that can fail or report interruptions, and real signals sent to a waiting thread.
 * The fakes read file-level switches, so a test sets these around the operation it probes and
 * reads the outcome from captured log messages, return values and call counts. Worker threads are
 * joined before the semaphores they use are destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "QuarnConfig.h"
#include "Runtime/Threads/Internal/PosixCalls.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/LogCapture.h"

TEST(Semaphore, CountsSignalsBeforeWaits)
{
    Semaphore semaphore;
    for (int i = 0; i < 3; ++i)
        semaphore.Signal();
    for (int i = 0; i < 3; ++i)
        semaphore.WaitForSignal(); // would block if a count were lost
}

namespace
{
struct PingPong
{
    Semaphore ping;
    Semaphore pong;
    // A plain int is enough because the threads take turns: Ponger writes it between ping and
    // pong, and the main thread reads it after pong and before the next ping.
    int rounds = 0;
};
void* Ponger(void* data)
{
    PingPong* p = static_cast<PingPong*>(data);
    for (int i = 0; i < 1000; ++i)
    {
        p->ping.WaitForSignal();
        ++p->rounds;
        p->pong.Signal();
    }
    return nullptr;
}
}

TEST(Semaphore, WakesWaiterOnAnotherThread)
{
    PingPong p;
    Thread thread;
    thread.Run(Ponger, &p);
    for (int i = 0; i < 1000; ++i)
    {
        p.ping.Signal();
        p.pong.WaitForSignal();
        EXPECT_EQ(i + 1, p.rounds);
    }
    thread.WaitForExit();
}

namespace
{
// Fake semaphore calls: every call fails with errno 22, except that a wait can first be
// interrupted a number of times.
std::atomic<int> s_Interruptions{0};
std::atomic<int> s_WaitCalls{0};
bool s_FailAll = false;

int FailWith22() { errno = 22; return -1; }
int FakeInit(sem_t* sem, int shared, unsigned value) { return s_FailAll ? FailWith22() : sem_init(sem, shared, value); }
int FakeDestroy(sem_t* sem) { return s_FailAll ? FailWith22() : sem_destroy(sem); }
int FakePost(sem_t* sem) { return s_FailAll ? FailWith22() : sem_post(sem); }
int FakeWait(sem_t* sem)
{
    // Counted before the outcome is chosen, so interrupted attempts count too.
    ++s_WaitCalls;
    if (s_Interruptions > 0)
    {
        --s_Interruptions;
        errno = EINTR;
        return -1;
    }
    return s_FailAll ? FailWith22() : sem_wait(sem);
}
const PosixSemaphoreCalls kFakeSemaphore = {FakeInit, FakeDestroy, FakePost, FakeWait};

// Installs the fake table for its own lifetime and then puts the previous one back. It must be
// declared before a semaphore, so that it outlives it and the destroy call still reaches the
// fakes.
class FakeSemaphoreCalls
{
public:
    FakeSemaphoreCalls() : m_Previous(SetPosixSemaphoreCalls(&kFakeSemaphore)) {}
    ~FakeSemaphoreCalls() { SetPosixSemaphoreCalls(m_Previous); }
private:
    const PosixSemaphoreCalls* m_Previous;
};
}

TEST(Semaphore, FailingCallsAreReportedWithVerbAndErrno)
{
    FakeSemaphoreCalls fake;
    s_FailAll = true;
    LogCapture capture;
    {
        // The inner scope runs the destructor while the calls still fail and the capture is
        // active, which produces the fourth message.
        Semaphore semaphore;
        semaphore.Signal();
        EXPECT_FALSE(semaphore.WaitForSignal()) << "a failed wait returns, telling the caller";
    }
    s_FailAll = false;
    EXPECT_THAT(capture.Messages(), testing::ElementsAre("Failed to open a semaphore (errno:22)\n",
                                                         "Failed to post to a semaphore (errno:22)\n",
                                                         "Failed to wait on a semaphore (errno:22)\n",
                                                         "Failed to close a semaphore (errno:22)\n"));
    for (const CapturedLogEntry& entry : capture.Entries())
        EXPECT_EQ(LogType_Error, entry.type);
}

TEST(Semaphore, InterruptedWaitIsRetried)
{
    FakeSemaphoreCalls fake;
    LogCapture capture;
    Semaphore semaphore;
    semaphore.Signal();
    // Three waits answer EINTR and the fourth reaches sem_wait, hence 4 calls. The earlier Signal
    // keeps that fourth one from blocking, and no interruption may be logged.
    s_Interruptions = 3;
    s_WaitCalls = 0;
    EXPECT_TRUE(semaphore.WaitForSignal());
    EXPECT_EQ(4, s_WaitCalls.load());
    EXPECT_EQ(0u, capture.EntryCount());
}

namespace
{
std::atomic<int> s_SignalsHandled{0};
void CountSignal(int)
{
    ++s_SignalsHandled;
}

struct Waiter
{
    Semaphore semaphore;
    // Zero means not yet published; the main thread needs the handle before it can aim a signal.
    std::atomic<pthread_t> self{0};
    std::atomic<bool> returned{false};
};
void* WaitOnce(void* data)
{
    Waiter* w = static_cast<Waiter*>(data);
    w->self = pthread_self();
    w->semaphore.WaitForSignal();
    w->returned = true;
    return nullptr;
}
}

// Real signals delivered to a thread blocked in the wait: sem_wait answers EINTR whatever the
// handler's flags, and the wait must not return until the semaphore is signalled.
TEST(Semaphore, SignalHandlerDoesNotEndAWait)
{
    // ThreadSanitizer holds a signal back until its thread reaches one of its intercepted calls;
    // a waiter woken by the signal goes straight back to the wait, so the handler may never run.
    if (QUARN_SANITIZE_THREAD)
        GTEST_SKIP() << "under ThreadSanitizer a signal to a waiting thread can be held back for good";
    struct sigaction action = {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART
    struct sigaction previous;
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

    Waiter waiter;
    Thread thread;
    thread.Run(WaitOnce, &waiter);
    while (waiter.self.load() == pthread_t(0))
        sched_yield();
    while (s_SignalsHandled.load() < 50)
    {
        // Each signal is handled before the next is sent, because pending ordinary signals of one
        // number merge and a burst could run the handler far fewer than 50 times.
        int before = s_SignalsHandled.load();
        pthread_kill(waiter.self.load(), SIGUSR1);
        while (s_SignalsHandled.load() == before)
            sched_yield();
    }
    // Must be read before Signal, after which the waiter may rightly return.
    EXPECT_FALSE(waiter.returned.load());
    waiter.semaphore.Signal();
    thread.WaitForExit();
    EXPECT_TRUE(waiter.returned.load());
    sigaction(SIGUSR1, &previous, nullptr);
}
