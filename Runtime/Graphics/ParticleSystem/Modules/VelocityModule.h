#pragma once
// Velocity over lifetime: three curves over each particle's age, in the emitter's local space or in
// world space, added to the step's animated velocity (reset every step, so it never accumulates);
// its closed form adds the curves' integrals to the position directly.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

class Matrix4x4f;
class MinMaxAABB;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class VelocityModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0xE0FBD834u;

    VelocityModule();

    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex) const;
    // Every particle's displacement and animated velocity from its age. False, with nothing written,
    // when a curve needs more than the general polynomial form holds: the system must be stepped.
    bool UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                          ParticleSystemParticles& ps) const;
    // The displacement box within lifetime seconds; matrix is the emitter's local-to-world without
    // scale. False when a curve's integral cannot be bounded: the caller measures instead.
    bool CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& matrix, float lifetime) const;

    MinMaxCurve m_X;
    MinMaxCurve m_Y;
    MinMaxCurve m_Z;
    bool m_InWorldSpace = false;
};
