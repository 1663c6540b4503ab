#pragma once
// tan(a/2) lane by lane for the degree-of-freedom mapping, as a rational approximation whose float
// steps are part of the result (the muscle values stored in clips were made with it):
// 1. h = |a|·0.5 rounded through (|a|·0.5 + 1.5707964) − 1.5707964, which drops the bits below the
//    precision of π/2, with a's sign;
// 2. h clamped to [−1.5707954, 1.5707973];
// 3. h·(1 − 0.095782302·h²) / ((1 − 0.42911619·h²) + 0.0097099366·h²·h²), the division through the
//    clamped reciprocal.
// Relative error about 2e-8 up to h = π/4, about 2e-3 near the clamp.
#include "Runtime/kinetra/math/Float4.h"

namespace math
{
constexpr float kHalfTanLow = -1.5707954f;
constexpr float kHalfTanHigh = 1.5707973f;

inline float4 halfTan(const float4& a)
{
    const v4f piHalf = {1.5707964f, 1.5707964f, 1.5707964f, 1.5707964f};
    const v4f half = {0.5f, 0.5f, 0.5f, 0.5f};
    const v4f one = {1.0f, 1.0f, 1.0f, 1.0f};
    const v4f low = {kHalfTanLow, kHalfTanLow, kHalfTanLow, kHalfTanLow};
    const v4f high = {kHalfTanHigh, kHalfTanHigh, kHalfTanHigh, kHalfTanHigh};
    const v4f magnitude = reinterpret_cast<v4f>(reinterpret_cast<const v4i&>(a.v) & int32_t(0x7fffffff));
    const v4f rounded = (magnitude * half + piHalf) - piHalf;
    v4f h = chgsign(float4(rounded), a).v;
    h = h > high ? high : h;
    h = h < low ? low : h;
    const v4f h2 = h * h;
    const v4f numerator = h * (one - v4f{0.095782302f, 0.095782302f, 0.095782302f, 0.095782302f} * h2);
    const v4f denominator = (one - v4f{0.42911619f, 0.42911619f, 0.42911619f, 0.42911619f} * h2) +
                            v4f{0.0097099366f, 0.0097099366f, 0.0097099366f, 0.0097099366f} * (h2 * h2);
    return float4(numerator) * rcp(float4(denominator));
}
} // namespace math
