#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleCurveUpdate.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

void RotationBySpeedModule::Update(const ParticleSystemReadOnlyState&, ParticleSystemState&, ParticleSystemParticles& ps,
                                   size_t fromIndex, size_t toIndex) const
{
    if (!ps.usesRotationalSpeed)
        return;
    float* speeds = ps.rotationalSpeed.data();
    const ParticleSystemCurveEvalMode mode = GetCurveEvalMode(m_Curve);
    if (mode == kCurveEvalScalar)
    {
        for (size_t i = fromIndex; i < toIndex; ++i)
            speeds[i] += m_Curve.m_Scalar;
        return;
    }
    const Vector2f offsetScale = CalculateInverseLerpOffsetScale(m_Range);
    ForEachCurveValue(mode, m_Curve, ps, fromIndex, toIndex, kRandomOffset,
                      [&ps, offsetScale](size_t i) { return MappedSpeed(ps, i, offsetScale); },
                      [speeds](size_t i, float value) { speeds[i] += value; });
}
