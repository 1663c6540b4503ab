#pragma once
// Size over lifetime: multiplies the drawn sizes by a curve over each particle's age. The stored
// start size stays as it is.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

class SizeModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x8D2C8431u;

    // sizes: the render-time sizes, indexed like the particles.
    void Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const;

    MinMaxCurve m_Curve;
};
