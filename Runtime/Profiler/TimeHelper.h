#pragma once
// The profile clock: monotonic ticks turned into nanoseconds for timing measurements.

#include <cstdint>

typedef uint64_t ProfileTimeFormat;

// Ticks of the system's monotonic clock.
ProfileTimeFormat GetProfileTicks();
// ticks in nanoseconds: (ticks * numerator) mod 2^64 / denominator.
ProfileTimeFormat GetProfileTime(ProfileTimeFormat ticks);
// Reads the clock's timebase on first use.
void InitTime();

// Puts a timebase in place of the clock's own (tests: odd ratios such as 125/3).
void SetProfileTimebase(uint64_t numerator, uint64_t denominator);
