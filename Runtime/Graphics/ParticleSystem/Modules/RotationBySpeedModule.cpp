/*
 * Feeds each particle's mapped speed to the shared rotation loop, which adds the curve's value to
 * the angular speeds.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleCurveUpdate.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

void RotationBySpeedModule::Update(const ParticleSystemReadOnlyState&, ParticleSystemState&, ParticleSystemParticles& ps,
                                   size_t fromIndex, size_t toIndex) const
{
    // Worked out once per call: with m_Range (2, 6), a speed of 4 maps to 0.5.
    const Vector2f offsetScale = CalculateInverseLerpOffsetScale(m_Range);
    AddCurveToRotationalSpeeds(m_Curve, ps, fromIndex, toIndex, kRandomOffset,
                               [&ps, offsetScale](size_t i) { return MappedSpeed(ps, i, offsetScale); });
}
