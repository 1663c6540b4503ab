#pragma once

// Curves shared by the curve tests and benchmarks.

#include <random>
#include "Runtime/Math/AnimationCurve.h"

namespace CurveScenarios
{
// A key with both slopes given.
inline Keyframe Key(float time, float value, float inSlope, float outSlope)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Sixteen keys one time unit apart, seeded random values and slopes, no steps.
inline AnimationCurve MakeSixteenKeyCurve(int preInfinity = kInternalClamp, int postInfinity = kInternalClamp)
{
    std::mt19937 rng(16);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    AnimationCurve curve;
    for (int i = 0; i < 16; ++i)
    {
        Keyframe key(float(i), value(rng));
        key.inSlope = value(rng);
        key.outSlope = value(rng);
        curve.AddKey(key);
    }
    curve.SetPreInfinity(preInfinity);
    curve.SetPostInfinity(postInfinity);
    return curve;
}
} // namespace CurveScenarios
