/*
 * Reads a monotonic nanosecond clock, or a tick source put in its place, and scales ticks by a
 * numerator/denominator pair held in atomics. The first conversion sets the pair to 1/1 unless
 * SetProfileTimebase has already stored another ratio.
 */
#include "Runtime/Profiler/TimeHelper.h"

#include <atomic>
#include <time.h>

namespace
{
// Written before the flag; two threads racing on first use store the same values.
std::atomic<uint64_t> g_Numer{0};
std::atomic<uint64_t> g_Denom{0};
std::atomic<bool> g_ProfileTimeInited{false};
std::atomic<ProfileTicksSource> g_TicksSource{nullptr};
}

void SetProfileTicksSource(ProfileTicksSource source) { g_TicksSource.store(source, std::memory_order_relaxed); }

ProfileTimeFormat GetProfileTicks()
{
    if (const ProfileTicksSource source = g_TicksSource.load(std::memory_order_relaxed)) [[unlikely]]
        return source();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return ProfileTimeFormat(now.tv_sec) * 1000000000ull + ProfileTimeFormat(now.tv_nsec);
}

void InitTime()
{
    // CLOCK_MONOTONIC already counts nanoseconds: the timebase is 1/1.
    g_Numer = 1;
    g_Denom = 1;
    g_ProfileTimeInited = true;
}

void SetProfileTimebase(uint64_t numerator, uint64_t denominator)
{
    g_Numer = numerator;
    g_Denom = denominator;
    g_ProfileTimeInited = true;
}

ProfileTimeFormat GetProfileTime(ProfileTimeFormat ticks)
{
    if (!g_ProfileTimeInited)
        InitTime();
    // Multiplying first keeps the fraction: with 125/3, 10 ticks give 1250 / 3 = 416, where
    // dividing first would give 375.
    return ticks * g_Numer.load(std::memory_order_relaxed) / g_Denom.load(std::memory_order_relaxed);
}
