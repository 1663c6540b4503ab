/*
 * Reduces the speed range to one offset and scale per call, then gives the shared colour loop a
 * callback that maps each particle's speed through them to a gradient position.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleColorUpdate.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

void ColorBySpeedModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex,
                                size_t toIndex) const
{
    const Vector2f offsetScale = CalculateInverseLerpOffsetScale(m_Range);
    UpdateParticleColors(m_Gradient, ps, colors, fromIndex, toIndex, kRandomOffset,
                         [&ps, offsetScale](size_t i) { return MappedSpeed(ps, i, offsetScale); });
}
