/*
 * Applies a rotation curve over age in two ways: Update adds it to the angular speeds of a step,
 * and UpdateProcedural adds its integral to the rotations at once. Both use the same seed offset,
 * so a particle gets the same blend between the curves either way.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleCurveUpdate.h"

namespace
{
template<bool polynomial, class Pair>
void UpdateProceduralTpl(const Pair& integrals, ParticleSystemParticles& ps)
{
    const size_t count = ps.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = NormalizedAge(ps, i);
        const float r = GetParticleRandomFloat(ps.randomSeed[i], RotationModule::kRandomOffset);
        // The integral runs over normalised age, so startLifetime turns it into seconds: a
        // constant 2 with lifetime 5 at t = 0.4 gives 5 * 0.8 = 4 radians. It is added, so
        // rotation must already hold the start value.
        ps.rotation[i] += ps.startLifetime[i] *
                          (integrals.min.EvaluateIntegrated(t) * (1.0f - r) + integrals.max.EvaluateIntegrated(t) * r);
    }
}
} // namespace

void RotationModule::Update(const ParticleSystemReadOnlyState&, ParticleSystemState&, ParticleSystemParticles& ps,
                            size_t fromIndex, size_t toIndex) const
{
    AddCurveToRotationalSpeeds(m_Curve, ps, fromIndex, toIndex, kRandomOffset,
                               [&ps](size_t i) { return NormalizedAge(ps, i); });
}

bool RotationModule::UpdateProcedural(ParticleSystemState&, ParticleSystemParticles& ps) const
{
    if (m_Curve.m_UsePolynomial)
    {
        MinMaxOptimizedPolyCurves integrals = m_Curve.m_PolyCurves;
        integrals.Integrate();
        UpdateProceduralTpl<true>(integrals, ps);
        return true;
    }
    MinMaxPolyCurves integrals;
    if (!BuildCurves(integrals, m_Curve.m_Curves, m_Curve.m_Scalar, m_Curve.m_Mode))
        return false;
    integrals.Integrate();
    UpdateProceduralTpl<false>(integrals, ps);
    return true;
}
