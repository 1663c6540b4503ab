#include "Runtime/Threads/ThreadHelper.h"

#include <cmath>
#include "Runtime/Threads/Internal/PosixCalls.h"

void ThreadHelper::Sleep(double seconds)
{
    double whole = std::floor(static_cast<float>(seconds));
    long micro = static_cast<long>((seconds - whole) * 1000000.0);
    timespec duration;
    duration.tv_sec = static_cast<time_t>(whole);
    duration.tv_nsec = micro * 1000;
    GetPosixNanosleep()(&duration, nullptr);
}

void ThreadHelper::SetThreadName(const Thread*)
{
}

void ThreadHelper::SetThreadProcessor(const Thread*, int)
{
}
