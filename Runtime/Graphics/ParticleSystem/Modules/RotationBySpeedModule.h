#pragma once
// Rotation by speed: adds a curve over each particle's speed mapped from m_Range onto [0, 1]
// (radians per second) to its angular speed for the step.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0xDEC4AEA1u;

    void Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex) const;

    MinMaxCurve m_Curve;
    Vector2f m_Range = Vector2f(0.0f, 1.0f);
};
