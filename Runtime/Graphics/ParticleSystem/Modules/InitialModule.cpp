/*
 * Creates particles and begins each step for them. Start fills slots that already exist, while
 * GenerateProcedural appends the survivors of a replayed emission; both go through DrawStartValues
 * and WriteParticle, and both advance m_Random, so results depend on the order of calls. Update
 * adds gravity to the persistent velocity and clears the animated velocity and rotational speed,
 * so whatever was added to those two earlier in the step is lost.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"

#include <algorithm>
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// max(x, 0) that gives 0 for NaN.
float AtLeastZero(float x)
{
    return x >= 0.0f ? x : 0.0f;
}
} // namespace

InitialModule::StartValues InitialModule::DrawStartValues(float normT)
{
    const uint32_t v = m_Random.Get();
    // The low 23 bits are scaled so that 0x7FFFFF gives 1 and 0x400000 about 0.5. Size, lifetime
    // and rotation share this factor, so they vary together within a particle.
    const float r = float(v & 0x7FFFFFu) * 1.1920930376163597e-07f;
    StartValues values;
    values.color = m_StartColor.Evaluate(normT, Rand::GetByteFrom(v));
    // A NaN becomes 0 like a negative value: a NaN lifetime is never below 0, so the particle would
    // never die, and a NaN size would reach the vertex buffer.
    values.size = AtLeastZero(Evaluate(m_StartSize, normT, r));
    values.lifetime = AtLeastZero(Evaluate(m_StartLifetime, normT, r));
    values.rotation = Evaluate(m_StartRotation, normT, r);
    return values;
}

void InitialModule::WriteParticle(ParticleSystemParticles& ps, size_t i, const Matrix4x4f& matrix,
                                  const StartValues& values, float lifetime)
{
    ps.position[i] = matrix.GetPosition();
    // The emitter's z axis, its length following any scale in the matrix.
    ps.velocity[i] = matrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    ps.animatedVelocity[i] = Vector3f::zero;
    // The remaining time may be shorter than startLifetime: a replayed particle is written as
    // already partly aged.
    ps.lifetime[i] = lifetime;
    ps.startLifetime[i] = values.lifetime;
    ps.size[i] = values.size;
    ps.rotation[i] = values.rotation;
    if (ps.usesRotationalSpeed)
        ps.rotationalSpeed[i] = 0.0f;
    ps.color[i] = values.color;
    ps.randomSeed[i] = m_Random.Get();
    if (ps.usesAxisOfRotation)
        ps.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
    for (int a = 0; a < ps.numEmitAccumulators; ++a)
        ps.emitAccumulator[a][i] = 0.0f;
}

void InitialModule::Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState&, ParticleSystemParticles& ps,
                          const Matrix4x4f& matrix, size_t fromIndex, float t)
{
    const float normT = t / roState.lengthInSec;
    const size_t count = ps.array_size();
    for (size_t i = fromIndex; i < count; ++i)
    {
        const StartValues values = DrawStartValues(normT);
        WriteParticle(ps, i, matrix, values, values.lifetime);
    }
}

void InitialModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                           ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt) const
{
    const Vector3f delta = GetGravity(roState, state) * dt;
    // Compares squares, so a velocity change shorter than 0.0001 is skipped; the resets below run
    // regardless.
    if (SqrMagnitude(delta) >= 1e-8f)
        for (size_t i = fromIndex; i < toIndex; ++i)
            ps.velocity[i] += delta;
    for (size_t i = fromIndex; i < toIndex; ++i)
        ps.animatedVelocity[i] = Vector3f::zero;
    if (ps.usesRotationalSpeed)
        for (size_t i = fromIndex; i < toIndex; ++i)
            ps.rotationalSpeed[i] = 0.0f;
}

Vector3f InitialModule::GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state) const
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return Vector3f::zero;
    const Vector3f gravity = physics->GetGravity() * m_GravityModifier;
    // Physics gives gravity in world space, while local-space particles keep their velocities in
    // the emitter's space.
    return roState.useLocalSpace ? state.worldToLocal.MultiplyVector3(gravity) : gravity;
}

void InitialModule::GenerateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                       ParticleSystemParticles& ps, const ParticleSystemEmitReplay& replay)
{
    const float normT = replay.t / roState.lengthInSec;
    const Matrix4x4f matrix = roState.useLocalSpace ? Matrix4x4f() : state.localToWorld;
    // Room for every particle at once (growth reserves exactly), cut back to the living ones after.
    size_t count = ps.array_size();
    ps.array_resize(count + replay.particleCount);
    for (uint32_t k = 0; k < replay.particleCount; ++k)
    {
        const StartValues values = DrawStartValues(normT);
        // Continuous particles are staggered, burst particles are not. With accumulator 0.5 and
        // spacing 0.1, particle k = 2 has offset 0.25; given a lifetime of 5 and an aliveTime of
        // 2, it has 2.75 left.
        const float offset = k < replay.numContinuous ? (float(k) + replay.toEmitAccumulator) * replay.emissionSpacing : 0.0f;
        const float remaining = values.lifetime - replay.aliveTime - offset;
        if (remaining < 0.0f)
            continue;
        // The index moves on only for survivors, so they stay packed behind the existing particles
        // with no gaps.
        WriteParticle(ps, count, matrix, values, remaining);
        ++count;
    }
    ps.array_resize(count);
}
