#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/Threads/EventCount.h"

// A signal between the waiter's reading of the count and its wait is not lost; without one, a wait
// of no time answers at once that nothing came.
TEST(EventCount, ASignalAfterTheCountWasReadEndsTheWaitAtOnce)
{
    EventCount event;
    const uint64_t before = event.Count();
    EXPECT_FALSE(event.WaitForSignalAfter(before, 0.0));
    event.Signal();
    EXPECT_TRUE(event.WaitForSignalAfter(before, 0.0));
    EXPECT_TRUE(event.WaitForSignalAfter(before, -1.0));
    // Read again: the signal is behind this waiter.
    EXPECT_FALSE(event.WaitForSignalAfter(event.Count(), 0.0));
}

// Each round the waiter reads the count, tells the other thread to go and waits: it wakes on the
// signal, however the two threads interleave (a lost signal would stall the round for an hour).
TEST(EventCount, WakesAWaiterOnAnotherThread)
{
    const int kRounds = 1000;
    EventCount signalled;
    std::atomic<int> go{0};
    std::atomic<int> seen{0};
    std::thread signaller([&] {
        for (int round = 1; round <= kRounds; ++round)
        {
            while (go.load() < round)
                std::this_thread::yield();
            seen.store(round);
            signalled.Signal();
        }
    });
    for (int round = 1; round <= kRounds; ++round)
    {
        const uint64_t count = signalled.Count();
        go.store(round);
        while (seen.load() < round)
            ASSERT_TRUE(signalled.WaitForSignalAfter(count, 3600.0)) << "round " << round;
    }
    signaller.join();
}
