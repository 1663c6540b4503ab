#include "Runtime/Threads/ThreadHelper.h"

#include <cmath>
#include <limits>
#include "Runtime/Threads/Internal/PosixCalls.h"

void ThreadHelper::Sleep(double seconds)
{
    timespec duration;
    const double whole = std::floor(static_cast<float>(seconds));
    // Converting NaN or a value past time_t's range is undefined. NaN sleeps not at all, a value
    // below the range is a negative duration (refused at once, as any negative one), and one above
    // it sleeps for the longest the platform can.
    if (!(whole > -9.0e18 && whole < 9.0e18))
    {
        duration.tv_sec = whole >= 9.0e18 ? std::numeric_limits<time_t>::max() : whole <= -9.0e18 ? -1 : 0;
        duration.tv_nsec = 0;
        GetPosixNanosleep()(&duration, nullptr);
        return;
    }
    const long micro = static_cast<long>((seconds - whole) * 1000000.0);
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
