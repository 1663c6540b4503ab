#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "Platform/ProphecySDK/Half.h"

using prcore::FloatToHalf;
using prcore::HalfToFloat;

namespace
{

float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The half a float should become, worked out in double: normal results round half up (away from
// zero), denormal results to nearest even, and everything from 65520 on is infinite.
uint16_t ReferenceHalf(float f)
{
    if (f == 0.0f)
        return 0;
    uint16_t sign = std::signbit(f) ? 0x8000 : 0;
    if (std::isnan(f))
        return uint16_t(sign | 0x7E00);
    double a = std::fabs(double(f));
    if (a >= 65520.0)
        return uint16_t(sign | 0x7C00);
    if (a < std::ldexp(1.0, -14))
    {
        double q = a / std::ldexp(1.0, -24);
        return uint16_t(sign | uint16_t(std::nearbyint(q))); // the default rounding is to nearest even
    }
    int e;
    double m = std::frexp(a, &e); // a = m * 2^e, m in [0.5, 1)
    double mantissa = (m * 2.0 - 1.0) * 1024.0;
    return uint16_t(sign | (((e - 1 + 15) << 10) + int(std::floor(mantissa + 0.5))));
}

void ExpectHalf(float f, uint16_t expected)
{
    uint16_t got = FloatToHalf(f);
    if ((expected & 0x7C00) == 0x7C00 && (expected & 0x3FF) != 0)
        EXPECT_TRUE((got & 0x7C00) == 0x7C00 && (got & 0x3FF) != 0) << f << " gave " << std::hex << got;
    else
        EXPECT_EQ(got, expected) << std::hexfloat << f;
}

} // namespace

TEST(Half, FloatToHalfMatchesTheReference)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {1.0f / 3.0f, 0x3555},
        {1.0f, 0x3C00},
        {1.0f + 0x1p-11f, 0x3C01},            // a tie rounds up, not to even
        {1.0f + 0x3p-11f, 0x3C02},
        {-(1.0f + 0x1p-11f), 0xBC01},         // half up is away from zero
        {2.0f - 0x1p-11f, 0x4000},            // the carry moves into the exponent
        {0x1.ffep-14f, 0x0800},               // ... also out of the smallest exponent
        {0x1.ffep-15f, 0x0400},               // a denormal rounding up into the smallest normal
        {65504.0f, 0x7BFF},
        {65519.99f, 0x7BFF},
        {65520.0f, 0x7C00},                   // the tie above the largest half overflows
        {1e10f, 0x7C00},
        {-1e10f, 0xFC00},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {0x1p-14f, 0x0400},
        {0x1p-24f, 0x0001},
        {0x1p-25f, 0x0000},                   // denormal ties go to even
        {0x3p-25f, 0x0002},
        {0x1p-30f, 0x0000},
        {0.0f, 0x0000},
        {-0.0f, 0x0000},
        {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ReferenceHalf(c.value) & 0x7FFF, c.half & 0x7FFF) << "reference for " << std::hexfloat << c.value;
        ExpectHalf(c.value, c.half);
    }

    // Random floats over the whole half range, ties included.
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i)
    {
        uint32_t exponent = 100 + random() % 45;
        uint32_t mantissa = random() & 0x7FFFFF;
        if (i % 4 == 0)
            mantissa = (mantissa & ~0x1FFFu) | 0x1000; // exactly halfway
        float f = FromBits((uint32_t(random() & 1) << 31) | (exponent << 23) | mantissa);
        ASSERT_EQ(FloatToHalf(f), ReferenceHalf(f)) << std::hexfloat << f;
    }
}

TEST(Half, HalfToFloatIsExactForEveryHalf)
{
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        int exponent = int(h >> 10) & 31, mantissa = int(h & 0x3FF);
        double magnitude = exponent == 0 ? std::ldexp(double(mantissa), -24)
                                         : std::ldexp(1.0 + mantissa / 1024.0, exponent - 15);
        double expected = (h & 0x8000) ? -magnitude : magnitude;
        float got = HalfToFloat(uint16_t(h));
        if (exponent == 31)
            ASSERT_TRUE(mantissa ? std::isnan(got) : std::isinf(got)) << h;
        else
            ASSERT_EQ(double(got), expected) << h;
        if (exponent != 31 && h != 0x8000)
        {
            ASSERT_EQ(FloatToHalf(got), h) << "every half survives the trip back";
        }
    }
}
