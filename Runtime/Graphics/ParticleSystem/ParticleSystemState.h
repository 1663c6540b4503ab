#pragma once
// The settings a particle update only reads, the run-time variables it changes, and the helpers
// several modules share (speed mapping, transforms between simulation and world space).

#include <cstdint>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystemParticles;
struct ParticleSystemSubEmitterData;
struct SubEmitterEmitCommand;

struct ParticleSystemReadOnlyState
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    bool looping = true;
    bool useLocalSpace = true;
};

// One emission remembered by the closed-form update.
struct ParticleSystemEmitReplay
{
    float t;
    float aliveTime;
    float toEmitAccumulator;
    float emissionSpacing;
    uint32_t particleCount;
    uint32_t numContinuous;
    uint32_t randomSeed;
};

// Carry-over of an emission between windows.
struct ParticleSystemEmissionState
{
    // Fraction of the window between consecutive continuous particles of the last window.
    float particleSpacing = 0.0f;
    // Fractional particle count carried to the next window, in [0, 1).
    float toEmitAccumulator = 0.0f;
};

struct ParticleSystemState
{
    // One sub-step of the cycle clock.
    void Tick(const ParticleSystemReadOnlyState& roState, float dt);
    // Frees this frame's sub-emitter data and command buffer; later emissions are dropped.
    void ClearSubEmitterCommandBuffer();

    float accumulatedDt = 0.0f;
    float delayT = 0.0f;
    bool playing = false;
    bool stopped = true;
    bool stopEmitting = false;
    int rayBudget = 0;
    int nextRayStart = 0;
    bool isSubEmitter = false;
    bool recordSubEmits = false;
    bool supportsProcedural = false;
    bool invalidateProcedural = false;
    int numLoops = 0;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity;
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    MinMaxAABB minMaxAABB;
    float minSizeMargin = 0.0f;
    float t = 0.0f;
    ParticleSystemSubEmitterData* birthSubEmitters = nullptr;
    int numBirthSubEmitters = 0;
    ParticleSystemSubEmitterData* collisionSubEmitters = nullptr;
    int numCollisionSubEmitters = 0;
    ParticleSystemSubEmitterData* deathSubEmitters = nullptr;
    int numDeathSubEmitters = 0;
    void* cachedForces = nullptr;
    int numCachedForces = 0;
    void* cachedPlanes = nullptr;
    int numCachedPlanes = 0;
    SubEmitterEmitCommand* subEmitterCommands = nullptr;
    int commandCount = 0;
    int commandCapacity = 0;
    dynamic_array<ParticleSystemEmitReplay> emitReplay;
    ParticleSystemEmissionState emissionState;
};

// Removes particle index of a buffer whose live count the caller tracks; the caller examines index
// again (it now holds the former last particle) and resizes to count when its loop ends.
void KillParticle(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                  ParticleSystemParticles& particles, size_t index, size_t& count);

// Appends the staging particles (given from outside the system's own update) to particles and
// empties the staging buffer.
void AddStagingBuffer(ParticleSystemParticles& particles, ParticleSystemParticles& staging);

// (scale, offset) with value * scale + offset mapping range.x to 0 and range.y to 1.
inline Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range)
{
    const float scale = 1.0f / (range.y - range.x);
    return Vector2f(scale, -range.x * scale);
}

// The particle's position and full velocity in world space.
void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& roState,
                                  const ParticleSystemState& state, const ParticleSystemParticles& particles,
                                  size_t index);

// Whether values given in one space must be moved into the simulation space, and the matrix that
// does it (identity when the spaces agree).
bool GetTransformationMatrix(Matrix4x4f& matrix, bool isSystemInWorld, bool isCurveInWorld,
                             const Matrix4x4f& localToWorld);
bool GetTransformationMatrices(Matrix4x4f& matrix, Matrix4x4f& inverse, bool isSystemInWorld, bool isCurveInWorld,
                               const Matrix4x4f& localToWorld);
