#pragma once
// Force over lifetime: three curves over each particle's age (units per second squared), in the
// emitter's local space or in world space, accelerating the persistent velocity; its closed form
// adds the curves' single and double integrals from the particle's age.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

class Matrix4x4f;
class MinMaxAABB;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ForceModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x12460F3Bu;

    ForceModule();

    // Draws from m_Random when the factors are randomized per frame, hence not const.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex, float dt);
    // Every particle's displacement and velocity change since birth. False, with nothing written,
    // when a curve needs more than the general polynomial form holds: the system must be stepped.
    bool UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                          ParticleSystemParticles& ps) const;
    // The box of all displacements within maxLifetime seconds; matrix is the emitter's local-to-world
    // without scale. False when a curve's double integral cannot be bounded.
    bool CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& matrix, float maxLifetime) const;

    MinMaxCurve m_X;
    MinMaxCurve m_Y;
    MinMaxCurve m_Z;
    bool m_InWorldSpace = false;
    bool m_RandomizePerFrame = false;
    Rand m_Random;
};
