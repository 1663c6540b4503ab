#pragma once
// Colour over lifetime: tints the render colours by a gradient read at each particle's age.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

class ColorModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x591BC05Cu;

    // Multiplies colors[fromIndex, toIndex) (indexed like the particles) in place.
    void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const;

    MinMaxGradient m_Gradient;
};
