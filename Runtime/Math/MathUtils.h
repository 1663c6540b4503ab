#pragma once

// Scalar helpers shared by the math types. All constants are single precision: the
// engine's results depend on these exact float values.

#include <cstdint>

constexpr float kPI = 3.14159265358979323846f;
constexpr float kTwoPI = 6.28318530717958647692f;
constexpr float kHalfPI = 1.57079632679489661923f;
constexpr float kDeg2Rad = kPI / 180.0f;
constexpr float kRad2Deg = 180.0f / kPI;

inline float Deg2Rad(float deg)
{
    return deg * kDeg2Rad;
}

inline float Rad2Deg(float rad)
{
    return rad * kRad2Deg;
}

inline float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

// A NaN is neither below 0 nor above 1: it comes back unchanged.
inline float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Cut toward zero to an int, where a plain conversion of NaN or of a value past the int range is
// undefined: NaN gives 0, a value past the range (an infinity included) the nearest limit.
inline int TruncateToIntSaturated(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return int(v);
}

inline bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// The smallest power of two not below v (1 for v <= 1), at most 2^30.
inline int NextPowerOfTwo(int64_t v)
{
    int64_t p = 1;
    while (p < v && p < (int64_t(1) << 30))
        p <<= 1;
    return int(p);
}
