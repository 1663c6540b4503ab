/*
 * Compares two vectors axis by axis within an absolute tolerance; each axis that differs reports
 * its own non-fatal failure.
 */
#pragma once

#include <gtest/gtest.h>
#include "Runtime/Math/Vector3.h"

inline void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
