#pragma once
// The profile clock: monotonic ticks turned into nanoseconds for timing measurements.

#include <cstdint>

typedef uint64_t ProfileTimeFormat;

// Ticks of the system's monotonic clock.
ProfileTimeFormat GetProfileTicks();
// Puts a tick source in place of the monotonic clock (tests: a counter); null restores the clock.
typedef ProfileTimeFormat (*ProfileTicksSource)();
void SetProfileTicksSource(ProfileTicksSource source);
// ticks in nanoseconds: (ticks * numerator) mod 2^64 / denominator.
ProfileTimeFormat GetProfileTime(ProfileTimeFormat ticks);
// Reads the clock's timebase on first use.
void InitTime();

// Puts a timebase in place of the clock's own (tests: odd ratios such as 125/3).
void SetProfileTimebase(uint64_t numerator, uint64_t denominator);
