#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Utilities/dynamic_array.h"

// The counters that different threads change at once sit on cache lines of their own.
struct JobGroup
{
    // -1 while free; 1 (the waiter's reference) plus one per unfinished job while in use.
    alignas(64) volatile int m_PendingCount = -1;
    int m_ActiveWorkers = 0; // guarded by the scheduler's lock
    alignas(64) volatile int m_NextJob = 0;
    alignas(64) volatile int m_SubmittedCount = 0;
    dynamic_array<JobInfo, 4> m_Jobs; // kept between uses: steady group sizes allocate nothing
    Semaphore m_DoneSemaphore;
};

namespace
{
const int kMaxWorkerThreads = 128;
const int kGroupCount = 16;
const int kJobReserveStep = 256;
// How long a worker that ran out of jobs keeps looking before it sleeps. Jobs come in
// bursts of many small ones; sleeping between two of them would cost a wake-up per job.
const int kIdleSpinCount = 4000;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#endif
}

JobScheduler* g_Scheduler = nullptr;

void RunJobNow(JobFunc function, void* userData, void* volatile* result)
{
    void* r = function(userData);
    if (result != nullptr)
        *result = r;
}
} // namespace

JobScheduler::JobScheduler(int threadCount, int groupCount, int processorBase)
    : m_GroupCount(groupCount)
    , m_ThreadCount(threadCount)
    , m_Threads(nullptr)
    , m_Quit(0)
    , m_IdleThreadCount(0)
    , m_ActiveGroup(0)
{
    m_Groups = new JobGroup[groupCount];
    if (threadCount < 1)
    {
        m_ThreadCount = 0;
        return;
    }
    m_Threads = new Thread[threadCount];
    for (int i = 0; i < threadCount; ++i)
    {
        m_Threads[i].SetName(kJobWorkerThreadName);
        m_Threads[i].Run(WorkLoop, this, 0, processorBase >= 0 ? processorBase + i : -1);
    }
}

JobScheduler::~JobScheduler()
{
    if (m_ThreadCount > 0)
    {
        AtomicStore(&m_Quit, 1); // a full barrier, like every operation of AtomicOps
        for (int i = 0; i < m_ThreadCount; ++i)
            m_AwakeSemaphore.Signal();
        for (int i = 0; i < m_ThreadCount; ++i)
            m_Threads[i].WaitForExit(true);
        delete[] m_Threads;
    }
    // Destroys the groups from the last to the first.
    delete[] m_Groups;
}

const Thread& JobScheduler::GetWorkerThread(int index) const
{
    AssertMsg(index >= 0 && index < m_ThreadCount, "Worker %d of %d", index, m_ThreadCount);
    return m_Threads[index];
}

int JobScheduler::GetWorkerCountForProcessors(int processorCount)
{
    int workers = processorCount - 1;
    if (workers > kMaxWorkerThreads)
        return kMaxWorkerThreads;
    return workers < 0 ? 0 : workers;
}

int JobScheduler::BeginGroup(int jobCount)
{
    int group = BeginGroupInternal(jobCount, false);
    if (group == -1)
        group = BeginGroupInternal(jobCount, true);
    if (group == -1)
        ErrorString("JobScheduler: too many job groups");
    return group;
}

int JobScheduler::BeginGroupInternal(int jobCount, bool allowBusy)
{
    if (jobCount < 0)
        jobCount = 0;

    m_Lock.Lock();
    int index = -1;
    for (int i = 0; i < m_GroupCount; ++i)
    {
        JobGroup& g = m_Groups[i];
        if (AtomicLoad(&g.m_PendingCount) == -1 && (allowBusy || g.m_ActiveWorkers == 0))
        {
            index = i;
            break;
        }
    }
    if (index == -1)
    {
        m_Lock.Unlock();
        return -1;
    }

    JobGroup& group = m_Groups[index];
    AtomicStore(&group.m_PendingCount, 1);
    // Workers still attached to the group may read it without the lock: let them leave first.
    while (group.m_ActiveWorkers != 0)
    {
        m_Lock.Unlock();
        m_Lock.Lock();
    }
    AtomicStore(&group.m_NextJob, 0);
    AtomicStore(&group.m_SubmittedCount, 0);
    group.m_Jobs.reserve((jobCount + kJobReserveStep - 1) / kJobReserveStep * kJobReserveStep);
    group.m_Jobs.resize_uninitialized(jobCount);
    m_Lock.Unlock();
    return index;
}

bool JobScheduler::SubmitJob(int group, JobFunc function, void* userData, void* volatile* result)
{
    // Without workers every job runs at once. Group -1 is what BeginGroup hands out when no
    // group is free: its jobs run here too rather than being lost.
    if (m_ThreadCount == 0 || group == -1)
    {
        RunJobNow(function, userData, result);
        return true;
    }
    if (group < 0 || group >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& g = m_Groups[group];
    int index = AtomicLoad(&g.m_SubmittedCount);
    if (AtomicLoad(&g.m_PendingCount) < 1 || index >= static_cast<int>(g.m_Jobs.size()))
    {
        AssertMsg(false, "JobScheduler: job submitted to group %d beyond the %d jobs it was begun with",
                  group, static_cast<int>(g.m_Jobs.size()));
        RunJobNow(function, userData, result);
        return true;
    }

    AtomicIncrement(&g.m_PendingCount);
    JobInfo& job = g.m_Jobs[index];
    job.m_Function = function;
    job.m_UserData = userData;
    job.m_Result = result;
    // Publishes the job: a thread that claims an index below this count sees it complete.
    int newSubmitted = AtomicIncrement(&g.m_SubmittedCount);
    AwakeIdleWorkerThreads(newSubmitted - AtomicLoad(&g.m_NextJob));
    return true;
}

void JobScheduler::WaitForGroup(int group)
{
    if (group == -1)
        return; // BeginGroup failed; the jobs already ran on the submitting thread
    if (group < 0 || group >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return;
    }

    JobGroup& g = m_Groups[group];
    if (AtomicLoad(&g.m_PendingCount) < 1)
    {
        AssertMsg(false, "JobScheduler: waiting for group %d, which is not in use", group);
        return;
    }
    if (AtomicDecrement(&g.m_PendingCount) != 0)
    {
        AtomicStore(&m_ActiveGroup, group);
        while (JobInfo* job = FetchJobInGroup(group))
            ProcessJob(*job, group);
        // The jobs still running elsewhere were claimed last and are usually nearly done. Sleeping
        // on the semaphore costs a wake-up far longer than a short job (tens of microseconds on a
        // virtual machine), which a caller running many short groups pays every time.
        for (int i = 0; i < kIdleSpinCount && AtomicLoad(&g.m_PendingCount) != 0; ++i)
            CpuRelax();
        // The last job to finish, on whatever thread, signals once (a count this wait then takes
        // without sleeping when the spin saw the group finish).
        g.m_DoneSemaphore.WaitForSignal();
    }
    AtomicDecrement(&g.m_PendingCount);
}

JobInfo* JobScheduler::FetchJobInGroup(int group)
{
    JobGroup& g = m_Groups[group];
    for (;;)
    {
        int next = AtomicLoad(&g.m_NextJob);
        if (next >= AtomicLoad(&g.m_SubmittedCount))
            return nullptr;
        if (AtomicCompareExchange(&g.m_NextJob, next + 1, next))
            return &g.m_Jobs[next];
    }
}

void JobScheduler::ProcessJob(JobInfo& job, int group)
{
    void* r = job.m_Function(job.m_UserData);
    // Everything the job wrote is ordered before its result.
    if (job.m_Result != nullptr)
        __atomic_store_n(job.m_Result, r, __ATOMIC_SEQ_CST);
    JobGroup& g = m_Groups[group];
    if (AtomicDecrement(&g.m_PendingCount) == 0)
        g.m_DoneSemaphore.Signal();
}

JobInfo* JobScheduler::FetchNextJob(int& currentGroup)
{
    if (currentGroup != -1 && currentGroup == AtomicLoad(&m_ActiveGroup))
    {
        if (JobInfo* job = FetchJobInGroup(currentGroup))
            return job;
    }

    SimpleLock::AutoLock lock(m_Lock);
    if (currentGroup != -1)
        m_Groups[currentGroup].m_ActiveWorkers--;

    int start = AtomicLoad(&m_ActiveGroup);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        int group = (start + i) % m_GroupCount;
        if (JobInfo* job = FetchJobInGroup(group))
        {
            m_Groups[group].m_ActiveWorkers++;
            AtomicStore(&m_ActiveGroup, group);
            currentGroup = group;
            return job;
        }
    }
    currentGroup = -1;
    return nullptr;
}

void JobScheduler::AwakeIdleWorkerThreads(int count)
{
    for (int i = 0; i < count && AtomicLoad(&m_IdleThreadCount) > 0; ++i)
    {
        if (AtomicDecrement(&m_IdleThreadCount) < 0)
        {
            AtomicIncrement(&m_IdleThreadCount);
            return;
        }
        m_AwakeSemaphore.Signal();
    }
}

bool JobScheduler::SpinForJobs()
{
    for (int i = 0; i < kIdleSpinCount; ++i)
    {
        JobGroup& g = m_Groups[AtomicLoad(&m_ActiveGroup)];
        if (AtomicLoad(&g.m_NextJob) < AtomicLoad(&g.m_SubmittedCount) || AtomicLoad(&m_Quit))
            return true;
        CpuRelax();
    }
    return false;
}

void* JobScheduler::WorkLoop(void* data)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(data);
    int currentGroup = -1;
    while (!AtomicLoad(&scheduler->m_Quit))
    {
        if (JobInfo* job = scheduler->FetchNextJob(currentGroup))
            scheduler->ProcessJob(*job, currentGroup);
        else if (!scheduler->SpinForJobs())
        {
            // Whoever wakes this worker has already taken it off the idle count.
            AtomicIncrement(&scheduler->m_IdleThreadCount);
            scheduler->m_AwakeSemaphore.WaitForSignal();
        }
    }
    return nullptr;
}

void CreateJobScheduler()
{
    int threads = JobScheduler::GetWorkerCountForProcessors(systeminfo::GetProcessorCount());
    g_Scheduler = QUARN_NEW(JobScheduler, kMemThread)(threads, kGroupCount, -1);
}

void CreateJobScheduler(int workerCount)
{
    g_Scheduler = QUARN_NEW(JobScheduler, kMemThread)(workerCount, kGroupCount, -1);
}

void DestroyJobScheduler()
{
    QUARN_DELETE(g_Scheduler, kMemThread);
}

JobScheduler* GetJobScheduler()
{
    return g_Scheduler;
}
