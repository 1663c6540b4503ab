/*
 * Gives the shared colour loop a callback returning the particle's normalised age, which becomes
 * the position in the gradient.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleColorUpdate.h"

void ColorModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const
{
    UpdateParticleColors(m_Gradient, ps, colors, fromIndex, toIndex, kRandomOffset,
                         [&ps](size_t i) { return NormalizedAge(ps, i); });
}
