/*
 * Checks the tick conversion against fixed timebases, and the live clock for readings that do not
 * go back.
 */
#include <gtest/gtest.h>

#include "Runtime/Profiler/TimeHelper.h"

TEST(TimeHelper, TicksConvertThroughTheTimebase)
{
    struct Case { uint64_t numer; uint64_t denom; uint64_t ticks; uint64_t nanoseconds; };
    // The division truncates: 125 / 3 is 41.67, so one tick gives 41. In the last row 2^64 + 4
    // wraps to 4.
    const Case cases[] = {
        {125, 3, 3, 125},
        {125, 3, 1, 41},
        {1, 1, 123456789, 123456789},
        // The product wraps at 2^64 before the division.
        {4, 1, 0x4000000000000001ull, 4},
    };
    for (const Case& c : cases)
    {
        SetProfileTimebase(c.numer, c.denom);
        EXPECT_EQ(c.nanoseconds, GetProfileTime(c.ticks));
    }
}

TEST(TimeHelper, MonotonicClockRunsForward)
{
    InitTime();
    ProfileTimeFormat a = GetProfileTime(GetProfileTicks());
    ProfileTimeFormat b = GetProfileTime(GetProfileTicks());
    EXPECT_LE(a, b);
    EXPECT_GT(a, 0u);
}
