#include "Runtime/Threads/Internal/PosixCalls.h"

#include <atomic>

namespace
{
const PosixSchedulingCalls kRealScheduling = {
    pthread_getschedparam, pthread_setschedparam, sched_get_priority_min, sched_get_priority_max,
};
const PosixSemaphoreCalls kRealSemaphore = { sem_init, sem_destroy, sem_post, sem_wait };

std::atomic<const PosixSchedulingCalls*> s_Scheduling{&kRealScheduling};
std::atomic<const PosixSemaphoreCalls*> s_Semaphore{&kRealSemaphore};
std::atomic<PosixNanosleepFunction> s_Nanosleep{nanosleep};
}

const PosixSchedulingCalls& GetPosixSchedulingCalls() { return *s_Scheduling.load(); }
const PosixSchedulingCalls* SetPosixSchedulingCalls(const PosixSchedulingCalls* calls)
{
    return s_Scheduling.exchange(calls ? calls : &kRealScheduling);
}

const PosixSemaphoreCalls& GetPosixSemaphoreCalls() { return *s_Semaphore.load(); }
const PosixSemaphoreCalls* SetPosixSemaphoreCalls(const PosixSemaphoreCalls* calls)
{
    return s_Semaphore.exchange(calls ? calls : &kRealSemaphore);
}

PosixNanosleepFunction GetPosixNanosleep() { return s_Nanosleep.load(); }
PosixNanosleepFunction SetPosixNanosleep(PosixNanosleepFunction fn)
{
    return s_Nanosleep.exchange(fn ? fn : nanosleep);
}
