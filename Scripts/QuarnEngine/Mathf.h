// QuarnEngine.Mathf: the float functions scripts call many times per frame, inline where they are a
// few instructions. Comparisons follow the interface's NaN rules exactly; float-to-int conversions
// saturate (NaN gives 0).
#pragma once

#include <cmath>
#include <cstdint>

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Mathf
{
    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    // a when a < b or when either is NaN; ties give b.
    static float Min(float a, float b) { return a < b || a != a || b != b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b || a != a || b != b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    static float Pow(float f, float p) { return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p))); }
    static float Log(float f, float p);
    static float Log(float f) { return static_cast<float>(std::log(static_cast<double>(f))); }
    static float Floor(float f) { return std::floor(f); }
    // Halves away from zero.
    static float Round(float f) { return std::round(f); }
    static int32_t CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }
    static int32_t FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
    static int32_t RoundToInt(float f) { return SaturateToInt(std::round(f)); }
    // -1 below 0, else 1 (0, -0 and NaN included).
    static float Sign(float f) { return f < 0.0f ? -1.0f : 1.0f; }
    // min for a value below it or NaN.
    static float Clamp(float value, float min, float max) { return value < min || value != value ? min : (value > max ? max : value); }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) { return value < min ? min : (value > max ? max : value); }
    static float Clamp01(float value) { return value < 0.0f || value != value ? 0.0f : (value > 1.0f ? 1.0f : value); }
    static float Lerp(float from, float to, float t) { return (to - from) * Clamp01(t) + from; }
    static float LerpAngle(float a, float b, float t)
    {
        float d = Repeat(b - a, 360.0f);
        if (d > 180.0f)
            d -= 360.0f;
        return d * Clamp01(t) + a;
    }
    static float InverseLerp(float from, float to, float value);
    // Wraps into [0, length) through floorf.
    static float Repeat(float t, float length) { return t - std::floor(t / length) * length; }
    // In (-180, 180].
    static float DeltaAngle(float current, float target)
    {
        const float d = Repeat(target - current, 360.0f);
        return d > 180.0f ? d - 360.0f : d;
    }
    // Relative 1E-06, with a floor of eight times the smallest normal float.
    static bool Approximately(float a, float b) { return Abs(b - a) < Max(1E-06f * Max(Abs(a), Abs(b)), 9.403955E-38f); }

    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime);
    // maxSpeed infinite, deltaTime Time.deltaTime.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                 float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime);

    // The conversion to int of the rounding functions: beyond the range the nearest limit, NaN 0.
    static int32_t SaturateToInt(float f)
    {
        if (!(f == f))
            return 0;
        if (f >= 2147483648.0f)
            return INT32_MAX;
        if (f < -2147483648.0f)
            return INT32_MIN;
        return static_cast<int32_t>(f);
    }

    OXBIND_STRUCT(Mathf)
};
} // namespace QuarnEngine
