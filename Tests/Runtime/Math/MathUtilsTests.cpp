/*
 * Runs one table of awkward floats through TruncateToIntSaturated and Clamp01, covering NaN,
 * infinities and both ends of the int range.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Math/MathUtils.h"

TEST(MathUtils, ScalarHelpersAtNaNInfinityAndTheIntRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        int truncated;
        float clamped; // NaN: comes back NaN
    };
    // Out-of-range values stop at the nearest int limit, and NaN becomes 0. The minimum is written
    // as a subtraction because 2147483648 does not fit in an int.
    const Case cases[] = {
        {nan, 0, nan},
        {inf, 2147483647, 1.0f},
        {-inf, -2147483647 - 1, 0.0f},
        {3e9f, 2147483647, 1.0f},
        {-3e9f, -2147483647 - 1, 0.0f},
        {2147483520.0f, 2147483520, 1.0f}, // the largest float below 2^31 converts as it is
        {-2147483648.0f, -2147483647 - 1, 0.0f},
        {-2.75f, -2, 0.0f},
        {0.75f, 0, 0.75f},
        {1.5f, 1, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncateToIntSaturated(c.value), c.truncated);
        // NaN compares unequal to itself, so EXPECT_EQ could not pass here.
        if (std::isnan(c.clamped))
            EXPECT_TRUE(std::isnan(Clamp01(c.value)));
        else
            EXPECT_EQ(Clamp01(c.value), c.clamped);
    }
}
