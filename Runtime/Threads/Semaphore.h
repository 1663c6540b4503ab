#pragma once
// Counting semaphore, count 0 at creation. A failing platform call is reported through the log
// sink and otherwise ignored; a failed wait returns false, so callers that must not go on without
// the signal can tell.

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // One count up, waking one waiter.
    void Signal();
    // One count down, waiting while the count is 0; false when the wait failed.
    bool WaitForSignal();

private:
    sem_t m_Semaphore;
};
