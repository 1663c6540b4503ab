/*
 * Exercises a recursive mutex, its scoped lock and the atomic integer helpers. Worker functions
 * get a shared struct through their void pointer: one holds the mutex while the main thread probes
 * it from outside, the other counts under contention. Workers are joined before the struct they
 * use leaves scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct Holder
{
    Mutex* mutex;
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
};
void* HoldMutex(void* data)
{
    Holder* holder = static_cast<Holder*>(data);
    // The flag goes up only once the mutex is owned, so a main thread that has seen it probes a
    // mutex held elsewhere until it sets release.
    holder->mutex->Lock();
    holder->locked = true;
    while (!holder->release.load())
        sched_yield();
    holder->mutex->Unlock();
    return nullptr;
}
}

TEST(Mutex, IsLockedAnswersForOtherThreadsOnly)
{
    Mutex mutex;
    EXPECT_FALSE(mutex.IsLocked());

    mutex.Lock();
    mutex.Lock(); // recursive
    EXPECT_FALSE(mutex.IsLocked()); // the owner's try-lock succeeds
    mutex.Unlock();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    mutex.Unlock();

    Holder holder;
    holder.mutex = &mutex;
    Thread thread;
    thread.Run(HoldMutex, &holder);
    while (!holder.locked.load())
        sched_yield();
    EXPECT_TRUE(mutex.IsLocked());
    EXPECT_FALSE(mutex.TryLock());
    holder.release = true;
    thread.WaitForExit();
    EXPECT_FALSE(mutex.IsLocked());
}

namespace
{
struct Counter
{
    Mutex mutex;
    long plain = 0;
    volatile int atomic = 0;
};
void* CountUp(void* data)
{
    Counter* counter = static_cast<Counter*>(data);
    for (int i = 0; i < 20000; ++i)
    {
        {
            // The nested lock would deadlock on a non-recursive mutex. Both are gone before the
            // atomic increment, so that count gets no help from the mutex.
            Mutex::AutoLock lock(counter->mutex);
            Mutex::AutoLock again(counter->mutex);
            ++counter->plain;
        }
        AtomicIncrement(&counter->atomic);
    }
    return nullptr;
}
}

TEST(Mutex, AutoLockAndAtomicsKeepCountsExact)
{
    Counter counter;
    Thread threads[4];
    for (Thread& t : threads)
        t.Run(CountUp, &counter);
    for (Thread& t : threads)
        t.WaitForExit();
    EXPECT_EQ(80000, counter.plain);
    EXPECT_EQ(80000, AtomicLoad(&counter.atomic));
}

TEST(AtomicOps, ReturnNewValuesAndCompareExchange)
{
    volatile int value = 5;
    EXPECT_EQ(6, AtomicIncrement(&value));
    EXPECT_EQ(5, AtomicDecrement(&value));
    EXPECT_EQ(-2, AtomicAdd(&value, -7));
    // The new value comes before the expected one: value is -2, not 3, so nothing is stored; the
    // later call expecting -2 stores 10.
    EXPECT_FALSE(AtomicCompareExchange(&value, 10, 3));
    EXPECT_EQ(-2, AtomicLoad(&value));
    EXPECT_TRUE(AtomicCompareExchange(&value, 10, -2));
    EXPECT_EQ(10, AtomicExchange(&value, 1));
    AtomicStore(&value, 9);
    EXPECT_EQ(9, AtomicLoad(&value));
}
