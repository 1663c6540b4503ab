#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleCurveUpdate.h"

void SizeModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const
{
    const ParticleSystemCurveEvalMode mode = GetCurveEvalMode(m_Curve);
    if (mode == kCurveEvalScalar)
        return ScaleSizesByScalar(sizes, fromIndex, toIndex, m_Curve.m_Scalar);
    ForEachCurveValue(mode, m_Curve, ps, fromIndex, toIndex, kRandomOffset,
                      [&ps](size_t i) { return NormalizedAge(ps, i); },
                      [sizes](size_t i, float value) { ScaleSize(sizes, i, value); });
}
