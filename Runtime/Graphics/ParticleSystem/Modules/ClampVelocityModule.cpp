/*
 * Slows particles that exceed a limit, working on the total of persistent and animated velocity
 * and writing back only the persistent part. Update takes one of two paths: a single limit on the
 * speed, whose curve mode is chosen once outside the particle loop, or a limit for each axis,
 * measured in the limits' own space. On both paths the excess shrinks by m_Dampen per call, so 1
 * cuts straight to the limit and 0 leaves the speed as it was.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"

#include <cmath>
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleVectorCurveUpdate.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
constexpr float kEpsilon = 0.00001f;

// The speed pulled towards limit; every particle is rewritten, also those below it.
inline void LimitSpeed(ParticleSystemParticles& ps, size_t i, float limit, float dampen)
{
    const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
    float s = Magnitude(v);
    // A speed near zero has no usable direction and would be a tiny divisor; the zero vector then
    // makes the total velocity zero.
    const Vector3f u = s > kEpsilon ? v / s : Vector3f::zero;
    // With speed 10, limit 4 and dampen 0.25 the new speed is 10 * 0.75 + 4 * 0.25 = 8.5.
    if (s > limit)
        s = s * (1.0f - dampen) + limit * dampen;
    // The animated velocity is taken off again because it is added back wherever the total is
    // formed.
    ps.velocity[i] = u * s - ps.animatedVelocity[i];
}

template<ParticleSystemCurveEvalMode mode>
void MagnitudeUpdateTpl(const MinMaxCurve& curve, ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex,
                        float dampen)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        float limit;
        // A scalar limit needs neither the particle's age nor its random value, so both are
        // skipped.
        if constexpr (mode == kCurveEvalScalar)
            limit = curve.m_Scalar;
        else if constexpr (mode == kCurveEvalPolynomial)
            limit = EvaluateInMode<mode>(curve, NormalizedAge(ps, i), 0.0f);
        else
            limit = EvaluateInMode<mode>(curve, NormalizedAge(ps, i),
                                         GetParticleRandomFloat(ps.randomSeed[i], ClampVelocityModule::kRandomOffset));
        LimitSpeed(ps, i, limit, dampen);
    }
}

inline float LimitComponent(float value, float limit, float dampen)
{
    // The limit applies to the size of the component and the sign is restored: -6 with limit 2 and
    // dampen 0.5 becomes -4.
    const float sign = value < 0.0f ? -1.0f : 1.0f;
    float s = std::fabs(value);
    if (s > limit)
        s = limit * dampen + s * (1.0f - dampen);
    return sign * s;
}
} // namespace

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                 ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const
{
    if (!m_SeparateAxes)
    {
        switch (GetCurveEvalMode(m_Magnitude))
        {
            case kCurveEvalScalar: return MagnitudeUpdateTpl<kCurveEvalScalar>(m_Magnitude, ps, fromIndex, toIndex, m_Dampen);
            case kCurveEvalPolynomial:
                return MagnitudeUpdateTpl<kCurveEvalPolynomial>(m_Magnitude, ps, fromIndex, toIndex, m_Dampen);
            case kCurveEvalPolynomialRandom:
                return MagnitudeUpdateTpl<kCurveEvalPolynomialRandom>(m_Magnitude, ps, fromIndex, toIndex, m_Dampen);
            default: return MagnitudeUpdateTpl<kCurveEvalGeneral>(m_Magnitude, ps, fromIndex, toIndex, m_Dampen);
        }
    }

    // toSimulation maps the limits' space into the simulation space; the total velocity goes into the
    // limits' space by its inverse and comes back by it, before the animated velocity comes off.
    Matrix4x4f toSimulation, toLimits;
    const bool needsTransform = GetTransformationMatrices(toSimulation, toLimits, !roState.useLocalSpace,
                                                          m_InWorldSpace, state.localToWorld);
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        // The random values derive from the particle's own seed and a fixed offset, one for each
        // axis, so the axes can pick different points between their curves.
        const Vector3f r = GetParticleRandomFloats3(ps.randomSeed[i], kRandomOffset);
        const float t = NormalizedAge(ps, i);
        Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
        if (needsTransform)
            v = toLimits.MultiplyVector3(v);
        v.x = LimitComponent(v.x, Evaluate(m_X, t, r.x), m_Dampen);
        v.y = LimitComponent(v.y, Evaluate(m_Y, t, r.y), m_Dampen);
        v.z = LimitComponent(v.z, Evaluate(m_Z, t, r.z), m_Dampen);
        if (needsTransform)
            v = toSimulation.MultiplyVector3(v);
        ps.velocity[i] = v - ps.animatedVelocity[i];
    }
}
