#pragma once
// Animated particle settings: MinMaxCurve (a number that may vary over a particle's life and between
// particles) and MinMaxGradient (the same for a colour), how a batch of particles evaluates them, and
// Rand, the xorshift128 generator of all particle code. Per-particle random values are never stored:
// a module reseeds a Rand from the particle's seed plus its own constant, so they never change.

#include <cstdint>
#include "Runtime/Graphics/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Utilities/Rand.h"

// The first draw of a particle's property stream: the particle's seed plus the property's constant.
inline float GetParticleRandomFloat(uint32_t particleSeed, uint32_t propertyOffset)
{
    Rand r(particleSeed + propertyOffset);
    return r.GetFloat();
}

enum MinMaxCurveMode : short
{
    kCurveModeScalar = 0,
    kCurveModeCurve = 1,
    kCurveModeRandomCurves = 2,
    kCurveModeRandomScalars = 3,
};

enum ParticleSystemCurveEvalMode
{
    kCurveEvalScalar = 0,
    kCurveEvalPolynomial = 1,
    kCurveEvalPolynomialRandom = 2,
    kCurveEvalGeneral = 3,
};

class MinMaxCurve
{
public:
    // The constant 1: max the constant 1, min the constant 0, both as polynomial forms too.
    MinMaxCurve();

    // (lowest, highest) over the keys' span; with a negative scalar the first is the larger.
    Vector2f FindMinMax() const;
    // Ranges of the integral and double integral from time 0 to the end of the forms. False when
    // the curves need more than the general form holds: callers measure the particles instead.
    bool FindMinMaxIntegrated(Vector2f& range) const;
    bool FindMinMaxDoubleIntegrated(Vector2f& range) const;

    MinMaxOptimizedPolyCurves m_PolyCurves; // the scalar multiplied in
    float m_Scalar;
    short m_Mode;
    bool m_UsePolynomial;
    MinMaxAnimationCurves m_Curves;
};

// The value of the curve at normalised time t with random factor r (r = 1: the upper value), the
// mode decided per call.
float Evaluate(const MinMaxCurve& curve, float t, float r);

// One evaluation mode for a batch of curves that share one loop.
ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve* const* curves, int count);
inline ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve& curve)
{
    const MinMaxCurve* curves[] = {&curve};
    return GetCurveEvalMode(curves, 1);
}

// The value of a curve in a batch of the given mode at time t with random factor r.
template<ParticleSystemCurveEvalMode mode>
inline float EvaluateInMode(const MinMaxCurve& curve, float t, float r)
{
    if constexpr (mode == kCurveEvalScalar)
        return curve.m_Scalar;
    else if constexpr (mode == kCurveEvalPolynomial)
        return curve.m_PolyCurves.max.Evaluate(t);
    else if constexpr (mode == kCurveEvalPolynomialRandom)
        return (1.0f - r) * curve.m_PolyCurves.min.Evaluate(t) + r * curve.m_PolyCurves.max.Evaluate(t);
    else
    {
        float v = curve.m_Curves.max.Evaluate(t) * curve.m_Scalar;
        if (curve.m_Mode == kCurveModeRandomCurves)
            v = r * v + (1.0f - r) * curve.m_Curves.min.Evaluate(t) * curve.m_Scalar;
        return v;
    }
}

// Widens range by the values of curve between its first and last key (cubic extremes included).
void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve);
inline void CalculateMinMax(Vector2f& range, float value)
{
    range.x = value < range.x ? value : range.x;
    range.y = value > range.y ? value : range.y;
}

enum MinMaxGradientMode : short
{
    kGradientModeColor = 0,
    kGradientModeGradient = 1,
    kGradientModeRandomColors = 2,
    kGradientModeRandomGradients = 3,
};

enum MinMaxGradientEvalMode
{
    kGradientEvalSingle = 0,
    kGradientEvalRandomGradients = 1,
    kGradientEvalGeneral = 2,
};

struct OptimizedMinMaxGradient
{
    OptimizedGradient max;
    OptimizedGradient min;
};

class MinMaxGradient
{
public:
    MinMaxGradient();

    void InitializeOptimized(OptimizedMinMaxGradient& out) const;
    // The tint at normalised time t for a particle whose random byte is b.
    ColorRGBA32 Evaluate(float t, uint32_t b) const;

    GradientNEW m_MaxGradient;
    GradientNEW m_MinGradient;
    ColorRGBA32 m_MinColor;
    ColorRGBA32 m_MaxColor;
    short m_Mode;
};

// Packed 8-bit colour arithmetic: the product (x * (y + 1)) >> 8 per channel, and the
// interpolation c0 + (c1 - c0) * f / 256 (floored) by an 8-bit weight f in [0, 256].
inline ColorRGBA32 MultiplyColors(ColorRGBA32 x, ColorRGBA32 y)
{
    return ColorRGBA32(uint8_t((x.r * (y.r + 1)) >> 8), uint8_t((x.g * (y.g + 1)) >> 8),
                       uint8_t((x.b * (y.b + 1)) >> 8), uint8_t((x.a * (y.a + 1)) >> 8));
}
inline uint8_t LerpByte(int c0, int c1, int f)
{
    // Arithmetic shift floors negative differences, as the division must.
    return uint8_t(c0 + (((c1 - c0) * f) >> 8));
}
inline ColorRGBA32 LerpColor(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t f)
{
    const int w = int(f);
    return ColorRGBA32(LerpByte(c0.r, c1.r, w), LerpByte(c0.g, c1.g, w), LerpByte(c0.b, c1.b, w),
                       LerpByte(c0.a, c1.a, w));
}

// Normalised time to the gradients' 0…65535 axis; above 1 is 65535, NaN and below 0 are 0.
inline uint32_t GradientTime16(float t)
{
    if (t > 1.0f)
        return 65535u;
    const float clamped = t > 0.0f ? t : 0.0f;
    return uint32_t(clamped * 65535.0f + 0.5f);
}

// The optimized form at T (fixed time); at most one key gives opaque white.
inline ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& g, uint32_t T)
{
    if (g.keyCount <= 1)
        return ColorRGBA32(255, 255, 255, 255);
    const uint32_t last = g.keyCount - 1;
    T = T < g.keyTimes[0] ? g.keyTimes[0] : (T > g.keyTimes[last] ? g.keyTimes[last] : T);
    uint32_t i = 1;
    while (i < last && T > g.keyTimes[i])
        ++i;
    const uint32_t f = ((T - g.keyTimes[i - 1]) * g.timeScales[i]) >> 16;
    return LerpColor(g.keyColors[i - 1], g.keyColors[i], f);
}

// The gradient at T straight from its keys.
ColorRGBA32 EvaluateGradientDirect(const GradientNEW& gradient, uint32_t T);
ColorRGBA32 EvaluateRandomGradient(const MinMaxGradient& gradient, float t, uint32_t b);
