#pragma once
// Counting semaphore, count 0 at creation. A failing platform call is reported through the log
// sink and otherwise ignored; a failed wait counts as a return from the wait.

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
    // One count down, waiting while the count is 0.
    void WaitForSignal();

private:
    sem_t m_Semaphore;
};
