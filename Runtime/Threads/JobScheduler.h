#pragma once
// Runs short, independent jobs on a fixed pool of worker threads. A caller reserves a job
// group, submits its jobs, and waits for the group once; while it waits it runs the
// group's unclaimed jobs itself. One scheduler serves the whole process.

#include "Runtime/Threads/SimpleLock.h"

class Thread;
struct JobGroup;

typedef void* (*JobFunc)(void* userData);

struct JobInfo
{
    JobFunc m_Function;
    void* m_UserData;
    void* volatile* m_Result; // may be null
};

class JobScheduler
{
public:
    // processorBase -1: no processor affinity; otherwise worker i asks for processor base + i.
    JobScheduler(int threadCount, int groupCount, int processorBase);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // A free group able to hold jobCount jobs, or -1 ("JobScheduler: too many job groups").
    int BeginGroup(int jobCount);
    // Queues a job; with no workers, or for group -1 (BeginGroup found no free group), the
    // job runs at once on the calling thread. False, with the job not run, for any other
    // invalid group.
    bool SubmitJob(int group, JobFunc function, void* userData, void* volatile* result);
    // Returns when every job of the group has finished, running unclaimed ones meanwhile;
    // frees the group.
    void WaitForGroup(int group);

    int GetThreadCount() const { return m_ThreadCount; }
    int GetGroupCount() const { return m_GroupCount; }
    const Thread& GetWorkerThread(int index) const;

    // min(processorCount - 1, 128): the caller's own thread is the remaining processor.
    static int GetWorkerCountForProcessors(int processorCount);

private:
    friend struct JobSchedulerTestAccess;

    int BeginGroupInternal(int jobCount, bool allowBusy);
    JobInfo* FetchNextJob(int& currentGroup);
    JobInfo* FetchJobInGroup(int group);
    void ProcessJob(JobInfo& job, int group);
    void AwakeIdleWorkerThreads(int count);
    // True when the hinted group got unclaimed jobs (or quit was asked) within a short spin.
    bool SpinForJobs();
    static void* WorkLoop(void* scheduler);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_ThreadCount;
    Thread* m_Threads;
    volatile int m_Quit;
    SimpleLock m_Lock;
    Semaphore m_AwakeSemaphore;
    volatile int m_IdleThreadCount;
    volatile int m_ActiveGroup; // only a hint where workers look first
};

void CreateJobScheduler();
// With a given number of workers (0: every job runs on the thread that submits it), for tests that
// compare worker counts.
void CreateJobScheduler(int workerCount);
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
