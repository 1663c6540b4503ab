#pragma once
// The loop the single-curve modules share: the curve's value per particle at a time the module
// gives, handed to the module's write. One instance per evaluation mode, so the loop holds no mode
// switch; the scalar mode is each module's own inline case.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

template<ParticleSystemCurveEvalMode mode, class TimeOf, class Apply>
void ForEachCurveValueTpl(const MinMaxCurve& curve, const ParticleSystemParticles& ps, size_t fromIndex,
                          size_t toIndex, uint32_t seedOffset, TimeOf timeOf, Apply apply)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        // The upper polynomial alone needs no random value.
        const float r = mode == kCurveEvalPolynomial ? 0.0f : GetParticleRandomFloat(ps.randomSeed[i], seedOffset);
        apply(i, EvaluateInMode<mode>(curve, timeOf(i), r));
    }
}

// Runs the worker of mode (not the scalar mode).
template<class TimeOf, class Apply>
void ForEachCurveValue(ParticleSystemCurveEvalMode mode, const MinMaxCurve& curve, const ParticleSystemParticles& ps,
                       size_t fromIndex, size_t toIndex, uint32_t seedOffset, TimeOf timeOf, Apply apply)
{
    if (mode == kCurveEvalPolynomial)
        ForEachCurveValueTpl<kCurveEvalPolynomial>(curve, ps, fromIndex, toIndex, seedOffset, timeOf, apply);
    else if (mode == kCurveEvalPolynomialRandom)
        ForEachCurveValueTpl<kCurveEvalPolynomialRandom>(curve, ps, fromIndex, toIndex, seedOffset, timeOf, apply);
    else
        ForEachCurveValueTpl<kCurveEvalGeneral>(curve, ps, fromIndex, toIndex, seedOffset, timeOf, apply);
}

// Size modules: a positive value scales the drawn size, any other hides the particle.
inline void ScaleSize(float* sizes, size_t i, float value)
{
    sizes[i] = value > 0.0f ? sizes[i] * value : 0.0f;
}

// The scalar mode of the size modules: one factor, never below 0.
inline void ScaleSizesByScalar(float* sizes, size_t fromIndex, size_t toIndex, float scalar)
{
    const float factor = scalar > 0.0f ? scalar : 0.0f;
    for (size_t i = fromIndex; i < toIndex; ++i)
        sizes[i] *= factor;
}

// Size modules: the drawn sizes times the curve at each particle's time.
template<class TimeOf>
void ScaleSizesByCurve(const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* sizes, size_t fromIndex,
                       size_t toIndex, uint32_t seedOffset, TimeOf timeOf)
{
    const ParticleSystemCurveEvalMode mode = GetCurveEvalMode(curve);
    if (mode == kCurveEvalScalar)
        return ScaleSizesByScalar(sizes, fromIndex, toIndex, curve.m_Scalar);
    ForEachCurveValue(mode, curve, ps, fromIndex, toIndex, seedOffset, timeOf,
                      [sizes](size_t i, float value) { ScaleSize(sizes, i, value); });
}

// Rotation modules: the curve at each particle's time added to its angular speed for the step;
// nothing while the particles carry no angular speeds.
template<class TimeOf>
void AddCurveToRotationalSpeeds(const MinMaxCurve& curve, ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex,
                                uint32_t seedOffset, TimeOf timeOf)
{
    if (!ps.usesRotationalSpeed)
        return;
    float* speeds = ps.rotationalSpeed.data();
    const ParticleSystemCurveEvalMode mode = GetCurveEvalMode(curve);
    if (mode == kCurveEvalScalar)
    {
        for (size_t i = fromIndex; i < toIndex; ++i)
            speeds[i] += curve.m_Scalar;
        return;
    }
    ForEachCurveValue(mode, curve, ps, fromIndex, toIndex, seedOffset, timeOf,
                      [speeds](size_t i, float value) { speeds[i] += value; });
}
