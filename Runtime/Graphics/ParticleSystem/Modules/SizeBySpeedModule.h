#pragma once
// Size by speed: multiplies the drawn sizes by a curve over each particle's speed mapped from
// m_Range onto [0, 1].

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0xF3857F6Fu;

    void Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const;

    MinMaxCurve m_Curve;
    Vector2f m_Range = Vector2f(0.0f, 1.0f);
};
