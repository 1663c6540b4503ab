#pragma once
#include <pthread.h>

class Thread;
typedef pthread_t ThreadId;

// The POSIX thread under a Thread.
class PlatformThread
{
public:
    PlatformThread() : m_Thread(0), m_DefaultPriority(0), m_Processor(-1) {}

    void Create(const Thread* thread, unsigned stackSize, int processor);
    void UpdatePriority(const Thread* thread) const;
    void Enter(const Thread* thread);
    void Exit(const Thread* thread, void* result);
    void Join(const Thread* thread);

    static ThreadId GetCurrentThreadID();

    bool HasThread() const { return m_Thread != 0; }
    int GetDefaultPriority() const { return m_DefaultPriority; }

private:
    pthread_t m_Thread; // 0 while no thread runs or after the join
    int m_DefaultPriority; // scheduling priority just after creation
    int m_Processor; // -1 for none
};

// The scheduling priority for a requested thread priority (values of ThreadPriority) within
// the policy's range [minPriority, maxPriority], given the priority the thread was created at.
int SchedulingPriorityFor(int threadPriority, int minPriority, int maxPriority, int defaultPriority);
