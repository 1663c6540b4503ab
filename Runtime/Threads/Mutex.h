#pragma once
// Recursive mutex: the owning thread may lock it again and must unlock it as often.

#include "Runtime/Threads/Posix/PlatformMutex.h"

class Mutex
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;
    private:
        Mutex& m_Mutex;
    };

    Mutex() {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    bool TryLock() { return m_Mutex.TryLock(); }

    // True while another thread holds the mutex. The owner itself gets false: its try-lock
    // succeeds because the mutex is recursive.
    bool IsLocked();

private:
    PlatformMutex m_Mutex;
};
