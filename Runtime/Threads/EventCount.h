#pragma once
// A count of signals one thread gives another that waits for "something happened". The waiter
// reads the count before it looks at the state it waits on; a wait for a change of that count then
// ends at once when a signal came in between, so none is missed.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class EventCount
{
public:
    EventCount() = default;
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;

    uint64_t Count();
    // One more signal; wakes every waiter.
    void Signal();
    // Waits at most that long for the count to differ from `seen`; true when it does.
    bool WaitForSignalAfter(uint64_t seen, double seconds);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    uint64_t m_Count = 0;
};
