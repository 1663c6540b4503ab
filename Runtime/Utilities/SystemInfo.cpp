/*
 * Reports processor, memory, folder and language facts, and supplies the engine's elapsed time.
 * Memory size goes through a replaceable pair of queries and is cached in megabytes. Time comes
 * from an installed source or, without one, from the monotonic clock.
 */
#include "Runtime/Utilities/SystemInfo.h"

#include "Platform/SearchPaths/SearchPaths.h"
#include "Runtime/Utilities/PlatformInfo.h"

#include <atomic>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

namespace
{
bool SystemPhysicalBytes(long long* bytes)
{
    // sysconf returns -1 for a value it cannot give, so both results are checked before
    // multiplying.
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return false;
    *bytes = (long long)pages * (long long)pageSize;
    return true;
}

bool SystemPageCounts(unsigned long long* pages, unsigned long long* pageSize)
{
    struct sysinfo info;
    // totalram is counted in units of mem_unit bytes, so a zero unit would make the product
    // meaningless.
    if (sysinfo(&info) != 0 || info.mem_unit == 0)
        return false;
    *pages = info.totalram;
    *pageSize = info.mem_unit;
    return true;
}

const PhysicalMemoryQueries kSystemMemoryQueries = {&SystemPhysicalBytes, &SystemPageCounts};
const PhysicalMemoryQueries* gMemoryQueries = &kSystemMemoryQueries;
// 0 means not yet known.
int gPhysicalMemoryMB = 0;
} // namespace

void SetPhysicalMemoryQueries(const PhysicalMemoryQueries* queries)
{
    gMemoryQueries = queries != nullptr ? queries : &kSystemMemoryQueries;
    // Drops the cached size so the next read uses the new queries.
    gPhysicalMemoryMB = 0;
}

namespace systeminfo
{
int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    // A failed query gives -1; callers still get at least one processor.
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

std::string GetProcessorType()
{
    struct utsname name;
    if (uname(&name) != 0 || name.machine[0] == '\0')
        return "UNKNOWN";
    return name.machine;
}

// The page counts are tried only when the byte query fails. Dividing by 1048576 and shifting right
// by 20 both turn bytes into megabytes: 4294967296 bytes give 4096. If both queries fail the
// result is 0, and the next call tries again.
int GetPhysicalMemoryMB()
{
    if (gPhysicalMemoryMB != 0)
        return gPhysicalMemoryMB;
    long long bytes = 0;
    unsigned long long pages = 0, pageSize = 0;
    // Both products in 64 bits: memory above 4 GiB must not wrap.
    if (gMemoryQueries->physicalBytes(&bytes))
        gPhysicalMemoryMB = int(bytes / 1048576LL);
    else if (gMemoryQueries->pageCounts(&pages, &pageSize))
        gPhysicalMemoryMB = int((pages * pageSize) >> 20);
    return gPhysicalMemoryMB;
}

SystemLanguage GetSystemLanguage()
{
    return iphone::GetSystemLanguage();
}
} // namespace systeminfo

namespace
{
std::atomic<TimeSinceStartupSource*> gTimeSource{nullptr};

long long MonotonicNanoseconds()
{
    // The monotonic clock is unaffected by changes to the wall clock, so differences do not jump
    // when the date is set.
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
} // namespace

double GetTimeSinceStartup()
{
    if (TimeSinceStartupSource* source = gTimeSource.load(std::memory_order_acquire))
        return source();
    // Set on the first call that gets here, so the fallback time counts from that call, which
    // returns a value near 0.
    static const long long start = MonotonicNanoseconds();
    return static_cast<double>(MonotonicNanoseconds() - start) * 1e-9;
}

void SetTimeSinceStartupSource(TimeSinceStartupSource* source)
{
    // Pairs with the acquire load in GetTimeSinceStartup, so what was written before installing
    // the source is visible to the thread calling it. Null returns to the clock.
    gTimeSource.store(source, std::memory_order_release);
}
