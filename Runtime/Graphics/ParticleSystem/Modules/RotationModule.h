#pragma once
// Rotation over lifetime: adds a curve over each particle's age (radians per second) to its angular
// speed for the step; the closed form adds the curve's integral to the rotation directly.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class RotationModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x6AED452Eu;

    // Does nothing while the particles carry no angular speeds.
    void Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex) const;
    // Every particle's rotation from its age in closed form. False, with nothing written, when the
    // curves need more than the general polynomial form holds: the system must be stepped instead.
    bool UpdateProcedural(ParticleSystemState& state, ParticleSystemParticles& ps) const;

    MinMaxCurve m_Curve;
};
