/*
 * Turns the life of parent particles into emissions of other systems. Birth emission walks the
 * living particles at each step, while collisions and deaths come in one particle at a time; both
 * paths meet in RecordEmit, which works out the amount for a time window. The result goes into the
 * command buffer held by the parent's state, or straight to the target when recording is off.
 * Sub-emitter data must be set up in the state beforehand, and the state frees it together with
 * the commands.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"

#include <algorithm>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

namespace
{
constexpr float kSingleEmitStep = 0.0001f;
constexpr float kSingleEmitLength = 1.0f;

// The array is raw temp memory, so its elements are destroyed by hand before it is freed. Pointer
// and count are references and get reset, which makes a repeated call do nothing.
void DestroySubEmitterData(ParticleSystemSubEmitterData*& data, int& count)
{
    if (data != nullptr)
    {
        for (int i = 0; i < count; ++i)
            data[i].~ParticleSystemSubEmitterData();
        QUARN_FREE(kMemTempAlloc, data);
    }
    data = nullptr;
    count = 0;
}
} // namespace

// Empty slots are skipped and the rest move up: with slots {empty, B}, out[0] is B and the result
// is 1. out needs room for kMaxSubEmittersPerType entries.
int SubModule::Resolve(const PPtr<ParticleSystem> (&refs)[kMaxSubEmittersPerType], ParticleSystem** out)
{
    int count = 0;
    for (const PPtr<ParticleSystem>& ref : refs)
    {
        if (ParticleSystem* system = ref)
            out[count++] = system;
    }
    return count;
}

int SubModule::GetSubEmitterPtrs(int type, ParticleSystem** out) const
{
    switch (type)
    {
    case kParticleSystemSubTypeBirth: return GetSubEmitterPtrsBirth(out);
    case kParticleSystemSubTypeCollision: return GetSubEmitterPtrsCollision(out);
    case kParticleSystemSubTypeDeath: return GetSubEmitterPtrsDeath(out);
    default: return 0;
    }
}

int SubModule::GetSubEmitterTypeCount(int type) const
{
    ParticleSystem* systems[kMaxSubEmittersPerType];
    return GetSubEmitterPtrs(type, systems);
}

void SubModule::Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                       ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt) const
{
    // The accumulators exist for the sub-emitters the preparation counted.
    const int count = std::min(state.numBirthSubEmitters, ps.numEmitAccumulators);
    for (int i = 0; i < count; ++i)
    {
        const ParticleSystemSubEmitterData& data = state.birthSubEmitters[i];
        for (size_t j = fromIndex; j < toIndex; ++j)
        {
            // Age at the start of the step, because the simulation has already taken dt off
            // lifetime: start lifetime 5, lifetime 3.9 and dt 0.1 give 1.0. The clamp below makes
            // a particle younger than one step count as age 0.
            const float age = ps.startLifetime[j] - ps.lifetime[j] - dt;
            const float t = std::max(age, 0.0f) - data.startDelay;
            if (t >= 0.0f && t < data.lengthInSec)
            {
                // The accumulator belongs to one parent particle and one sub-emitter. It is loaded
                // and stored around the call so that emission carries on from step to step.
                ParticleSystemEmissionState emissionState;
                emissionState.toEmitAccumulator = ps.emitAccumulator[i][j];
                RecordEmit(emissionState, data, roState, state, ps, kParticleSystemSubTypeBirth, i, j, t, dt,
                           data.lengthInSec);
                ps.emitAccumulator[i][j] = emissionState.toEmitAccumulator;
            }
        }
    }
}

void RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& data,
                const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                const ParticleSystemParticles& ps, int type, int subEmitterIndex, size_t particleIndex, float t, float dt,
                float length)
{
    Vector3f position, velocity;
    CalculatePositionAndVelocity(position, velocity, roState, state, ps, particleIndex);
    // The window stops at the emitter's length: t 0.98, dt 0.05 and length 1 end at 1, not 1.03.
    const float toT = std::min(t + dt, length);
    size_t numContinuous = 0;
    const size_t amount =
        ParticleSystem::EmitFromData(emissionState, numContinuous, data.emissionData, velocity, t, toT, dt, length);
    if (amount == 0)
        return;

    SubEmitterEmitCommand command;
    command.emissionState = emissionState;
    command.position = position;
    command.velocity = velocity;
    command.subEmitterType = type;
    command.subEmitterIndex = subEmitterIndex;
    command.particlesToEmit = int(amount);
    command.particlesToEmitContinuous = int(numContinuous);
    command.deltaTime = dt;
    command.emissionTime = t;
    command.timeAlive = 0.0f;
    if (state.recordSubEmits)
    {
        // Without a buffer the capacity is 0, so this test also keeps the null pointer from being
        // written through.
        if (state.commandCount < state.commandCapacity)
            state.subEmitterCommands[state.commandCount++] = command;
    }
    else if (data.emitter != nullptr)
    {
        ParticleSystem::Emit(*data.emitter, command, kParticleSystemEmitStaged);
    }
}

void RecordSingleEmits(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                       const ParticleSystemParticles& ps, int type, size_t particleIndex)
{
    const ParticleSystemSubEmitterData* data =
        type == kParticleSystemSubTypeDeath ? state.deathSubEmitters : state.collisionSubEmitters;
    const int count = type == kParticleSystemSubTypeDeath ? state.numDeathSubEmitters : state.numCollisionSubEmitters;
    for (int k = 0; k < count; ++k)
    {
        // A fresh state for each sub-emitter: single emissions carry nothing over from earlier
        // events. Types other than death read the collision array.
        ParticleSystemEmissionState emissionState;
        RecordEmit(emissionState, data[k], roState, state, ps, type, k, particleIndex, 0.0f, kSingleEmitStep,
                   kSingleEmitLength);
    }
}

// Called before a frame's preparation, after its playback and on destruction. Everything is reset
// to null or zero, so the calls may follow one another.
void ParticleSystemState::ClearSubEmitterCommandBuffer()
{
    DestroySubEmitterData(birthSubEmitters, numBirthSubEmitters);
    DestroySubEmitterData(collisionSubEmitters, numCollisionSubEmitters);
    DestroySubEmitterData(deathSubEmitters, numDeathSubEmitters);
    if (subEmitterCommands != nullptr)
        QUARN_FREE(kMemTempAlloc, subEmitterCommands);
    subEmitterCommands = nullptr;
    commandCount = 0;
    commandCapacity = 0;
}
