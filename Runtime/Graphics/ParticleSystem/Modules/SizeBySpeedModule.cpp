#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleCurveUpdate.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

void SizeBySpeedModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const
{
    const ParticleSystemCurveEvalMode mode = GetCurveEvalMode(m_Curve);
    if (mode == kCurveEvalScalar)
        return ScaleSizesByScalar(sizes, fromIndex, toIndex, m_Curve.m_Scalar);
    const Vector2f offsetScale = CalculateInverseLerpOffsetScale(m_Range);
    ForEachCurveValue(mode, m_Curve, ps, fromIndex, toIndex, kRandomOffset,
                      [&ps, offsetScale](size_t i) { return MappedSpeed(ps, i, offsetScale); },
                      [sizes](size_t i, float value) { ScaleSize(sizes, i, value); });
}
