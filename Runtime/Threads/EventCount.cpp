/*
 * Changes and checks the count under one mutex, so no signal slips between a waiter's check and
 * its sleep.
 */
#include "Runtime/Threads/EventCount.h"

#include <chrono>

uint64_t EventCount::Count()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Count;
}

void EventCount::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Count;
    }
    m_Condition.notify_all();
}

bool EventCount::WaitForSignalAfter(uint64_t seen, double seconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_Count != seen)
        return true;
    if (seconds <= 0.0)
        return false;
    // The predicate ignores spurious wake-ups; false means time ran out.
    return m_Condition.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_Count != seen; });
}
