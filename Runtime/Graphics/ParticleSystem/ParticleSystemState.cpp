/*
 * Advances a system's cycle clock and supplies the helpers modules share for removing, appending
 * and transforming particles. Tick also ages the recorded sub-emitter commands, so that their
 * playback knows how much time to catch up. Buffers stay dense throughout: a removal fills the gap
 * with the last particle, and staged particles join at the end.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

#include <algorithm>
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"

void ParticleSystemState::Tick(const ParticleSystemReadOnlyState& roState, float dt)
{
    t += dt;
    for (int i = 0; i < commandCount; ++i)
        subEmitterCommands[i].timeAlive += dt;
    if (roState.looping)
    {
        // A step longer than a whole cycle wraps once only.
        if (t > roState.lengthInSec)
        {
            // Keeps the overshoot: with a length of 5, a clock at 4.75 stepped by 0.5 continues at
            // 0.25.
            t -= roState.lengthInSec;
            ++numLoops;
        }
    }
    else
    {
        t = std::min(t, roState.lengthInSec);
    }
}

void KillParticle(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                  ParticleSystemParticles& particles, size_t index, size_t& count)
{
    // Recorded first, because the next line overwrites the dying particle. With index 3 and count
    // 10, particle 9 moves to slot 3 and count becomes 9.
    RecordSingleEmits(roState, state, particles, kParticleSystemSubTypeDeath, index);
    particles.element_assign(index, count - 1);
    --count;
}

void AddStagingBuffer(ParticleSystemParticles& particles, ParticleSystemParticles& staging)
{
    const size_t stagingCount = staging.array_size();
    if (stagingCount == 0)
        return;
    const size_t start = particles.array_size();
    // The merge does not grow the buffer, so room is made first.
    particles.array_resize(start + stagingCount);
    particles.array_merge_preallocated(staging, start, particles.usesAxisOfRotation, particles.numEmitAccumulators > 0);
    staging.array_resize(0);
}

void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& roState,
                                  const ParticleSystemState& state, const ParticleSystemParticles& particles,
                                  size_t index)
{
    position = particles.position[index];
    velocity = particles.velocity[index] + particles.animatedVelocity[index];
    if (roState.useLocalSpace)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
}

bool GetTransformationMatrix(Matrix4x4f& matrix, bool isSystemInWorld, bool isCurveInWorld,
                             const Matrix4x4f& localToWorld)
{
    if (isSystemInWorld == isCurveInWorld)
    {
        matrix.SetIdentity();
        return false;
    }
    // The spaces differ here, so a world-space system has local curves and needs localToWorld; a
    // local system needs the inverse.
    if (isSystemInWorld)
        matrix = localToWorld;
    else
        InvertMatrix4x4_General3D(localToWorld.GetPtr(), matrix.GetPtr());
    return true;
}

bool GetTransformationMatrices(Matrix4x4f& matrix, Matrix4x4f& inverse, bool isSystemInWorld, bool isCurveInWorld,
                               const Matrix4x4f& localToWorld)
{
    if (!GetTransformationMatrix(matrix, isSystemInWorld, isCurveInWorld, localToWorld))
    {
        inverse.SetIdentity();
        return false;
    }
    InvertMatrix4x4_General3D(matrix.GetPtr(), inverse.GetPtr());
    return true;
}
