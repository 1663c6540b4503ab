/*
 * Scales each drawn size by the curve's value at the particle's remapped speed. The offset and
 * scale are worked out once, and the lambda gives the shared helper the curve position.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleCurveUpdate.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

void SizeBySpeedModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const
{
    // The scalar mode never reads the speeds.
    const Vector2f offsetScale = CalculateInverseLerpOffsetScale(m_Range);
    ScaleSizesByCurve(m_Curve, ps, sizes, fromIndex, toIndex, kRandomOffset,
                      [&ps, offsetScale](size_t i) { return MappedSpeed(ps, i, offsetScale); });
}
