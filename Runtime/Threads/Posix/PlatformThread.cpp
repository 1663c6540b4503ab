#include "Runtime/Threads/Posix/PlatformThread.h"

#include "Runtime/Threads/Internal/PosixCalls.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

int SchedulingPriorityFor(int threadPriority, int minPriority, int maxPriority, int defaultPriority)
{
    switch (threadPriority)
    {
        case kHighPriority: return maxPriority;
        case kNormalPriority: return defaultPriority;
        case kBelowNormalPriority: return minPriority + (defaultPriority - minPriority) / 2;
        default: return minPriority;
    }
}

void PlatformThread::Create(const Thread* thread, unsigned stackSize, int processor)
{
    m_DefaultPriority = 0;
    m_Processor = processor;

    pthread_attr_t attr;
    pthread_attr_t* attrPtr = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, stackSize);
        attrPtr = &attr;
    }
    int created = pthread_create(&m_Thread, attrPtr, Thread::RunThreadWrapper, const_cast<Thread*>(thread));
    if (attrPtr)
        pthread_attr_destroy(attrPtr);
    if (created != 0)
    {
        // The handle is undefined after a failed create; keep it null so that the join and the
        // scheduling calls do not touch it.
        m_Thread = 0;
        return;
    }

    int policy;
    sched_param param;
    if (GetPosixSchedulingCalls().getSchedParam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    if (thread->GetPriority() != kNormalPriority)
        UpdatePriority(thread);
}

void PlatformThread::UpdatePriority(const Thread* thread) const
{
    if (m_Thread == 0)
        return;
    const PosixSchedulingCalls& calls = GetPosixSchedulingCalls();
    int policy = SCHED_OTHER;
    sched_param param = {};
    if (calls.getSchedParam(m_Thread, &policy, &param) != 0)
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");

    int target = SchedulingPriorityFor(thread->GetPriority(), calls.priorityMin(policy), calls.priorityMax(policy), m_DefaultPriority);
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    if (calls.setSchedParam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}

void PlatformThread::Enter(const Thread* thread)
{
    ThreadHelper::SetThreadProcessor(thread, m_Processor);
}

void PlatformThread::Exit(const Thread*, void*)
{
}

void PlatformThread::Join(const Thread* thread)
{
    if (m_Thread != 0 && pthread_equal(m_Thread, pthread_self()))
    {
        const char* name = thread->GetName();
        ErrorString(Format("***Thread '%s' tried to join itself!***", name ? name : "(null)"));
        return;
    }
    if (m_Thread == 0)
        return;
    int error = pthread_join(m_Thread, nullptr);
    if (error != 0)
        ErrorString(Format("Error joining threads: %d", error));
    m_Thread = 0;
}

ThreadId PlatformThread::GetCurrentThreadID()
{
    return pthread_self();
}
