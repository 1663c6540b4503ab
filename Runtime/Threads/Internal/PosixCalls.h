#pragma once
// The POSIX calls the thread layer makes, gathered so tests can put fakes in their place
// (scheduling ranges, interrupted waits, failing calls). Each Set function returns the
// previous table; passing null restores the real calls.

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>

struct PosixSchedulingCalls
{
    int (*getSchedParam)(pthread_t thread, int* policy, sched_param* param);
    int (*setSchedParam)(pthread_t thread, int policy, const sched_param* param);
    int (*priorityMin)(int policy);
    int (*priorityMax)(int policy);
};

struct PosixSemaphoreCalls
{
    int (*init)(sem_t* sem, int shared, unsigned value);
    int (*destroy)(sem_t* sem);
    int (*post)(sem_t* sem);
    int (*wait)(sem_t* sem);
};

typedef int (*PosixNanosleepFunction)(const timespec* duration, timespec* remaining);

const PosixSchedulingCalls& GetPosixSchedulingCalls();
const PosixSchedulingCalls* SetPosixSchedulingCalls(const PosixSchedulingCalls* calls);

const PosixSemaphoreCalls& GetPosixSemaphoreCalls();
const PosixSemaphoreCalls* SetPosixSemaphoreCalls(const PosixSemaphoreCalls* calls);

PosixNanosleepFunction GetPosixNanosleep();
PosixNanosleepFunction SetPosixNanosleep(PosixNanosleepFunction fn);
