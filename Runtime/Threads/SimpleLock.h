#pragma once
// A non-recursive lock made of an atomic counter and a semaphore: taking a free lock is one
// atomic add; only contention touches the semaphore.

#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Semaphore.h"

class SimpleLock
{
public:
    SimpleLock() : m_Count(0) {}
    SimpleLock(const SimpleLock&) = delete;
    SimpleLock& operator=(const SimpleLock&) = delete;

    void Lock()
    {
        if (AtomicIncrement(&m_Count) != 1)
            m_Semaphore.WaitForSignal();
    }

    void Unlock()
    {
        // Not 0: another thread waits or is about to wait.
        if (AtomicDecrement(&m_Count) != 0)
            m_Semaphore.Signal();
    }

    class AutoLock
    {
    public:
        explicit AutoLock(SimpleLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;
    private:
        SimpleLock& m_Lock;
    };

private:
    volatile int m_Count;
    Semaphore m_Semaphore;
};
