#pragma once
// Colour by speed: tints the render colours by a gradient read at each particle's speed mapped
// from m_Range onto [0, 1].

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x40EB95E4u;

    void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const;

    MinMaxGradient m_Gradient;
    Vector2f m_Range = Vector2f(0.0f, 1.0f); // (minimum speed, maximum speed)
};
