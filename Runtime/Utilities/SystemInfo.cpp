#include "Runtime/Utilities/SystemInfo.h"

#include "Platform/SearchPaths/SearchPaths.h"

#include <atomic>
#include <time.h>
#include <unistd.h>

namespace systeminfo
{
int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int>(count);
}

std::string GetPersistentDataPath()
{
    return SearchPathForDirectory(kSearchPathDocumentDirectory);
}

std::string GetTemporaryCachePath()
{
    return SearchPathForDirectory(kSearchPathCachesDirectory);
}
} // namespace systeminfo

namespace
{
long long MonotonicNanoseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
} // namespace

double GetTimeSinceStartup()
{
    static const long long start = MonotonicNanoseconds();
    return static_cast<double>(MonotonicNanoseconds() - start) * 1e-9;
}
