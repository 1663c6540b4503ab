// Sub-emitters on the system's side: the per-frame copies of the targets' emission settings, the
// size of the command buffer, and the main-thread start of recorded emissions in the targets.

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// The largest float, so the emission of a looping target never reaches its end.
constexpr float kLoopingLength = 3.4028235e38f;
constexpr float kMinDirectionLength = 0.00001f;
// Smaller fixed steps skip the catch-up, whose loop would not end with a step of zero.
constexpr float kMinCatchUpStep = 0.0001f;

// Builds one record per target in temp memory, which the state holds until
// ClearSubEmitterCommandBuffer frees it. Also marks each target as a sub-emitter.
ParticleSystemSubEmitterData* AllocateSubEmitterData(ParticleSystem* const* targets, int count, bool birth)
{
    if (count == 0)
        return nullptr;
    auto* data = static_cast<ParticleSystemSubEmitterData*>(
        QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ParticleSystemSubEmitterData) * size_t(count), 16));
    for (int k = 0; k < count; ++k)
    {
        ParticleSystem& target = *targets[k];
        // A copy: the jobs never read the target itself.
        ParticleSystemSubEmitterData* record = new (&data[k]) ParticleSystemSubEmitterData();
        record->emissionData = target.GetEmissionModule().m_EmissionData;
        record->emitter = &target;
        // Only birth records take a delay and a length from the target; collision and death
        // records keep their defaults.
        if (birth)
        {
            const ParticleSystemReadOnlyState& roState = target.GetReadOnlyState();
            record->startDelay = roState.startDelay;
            record->lengthInSec = roState.looping ? kLoopingLength : roState.lengthInSec;
        }
        // Emits only through its parents, and never in closed form.
        ParticleSystemState& targetState = target.GetState();
        targetState.stopEmitting = true;
        targetState.invalidateProcedural = true;
        targetState.isSubEmitter = true;
    }
    return data;
}
} // namespace

int ParticleSystem::SetupSubEmitters(ParticleSystem& system, ParticleSystemState& state)
{
    const SubModule& sub = *system.m_SubModule;
    if (!sub.GetEnabled())
        return 0;
    // One array serves all three types in turn, since the records take what they need from it
    // before it is refilled.
    ParticleSystem* targets[kMaxSubEmittersPerType];
    state.numBirthSubEmitters = sub.GetSubEmitterPtrsBirth(targets);
    state.birthSubEmitters = AllocateSubEmitterData(targets, state.numBirthSubEmitters, true);
    state.numCollisionSubEmitters = sub.GetSubEmitterPtrsCollision(targets);
    state.collisionSubEmitters = AllocateSubEmitterData(targets, state.numCollisionSubEmitters, false);
    state.numDeathSubEmitters = sub.GetSubEmitterPtrsDeath(targets);
    state.deathSubEmitters = AllocateSubEmitterData(targets, state.numDeathSubEmitters, false);
    return state.numBirthSubEmitters + state.numCollisionSubEmitters + state.numDeathSubEmitters;
}

// Estimates how many commands a frame may record by assuming that each particle records one per
// sub-step, and counts new particles as if none died. With 100 particles, no emission, dt 0.5 and
// a step of 0.25, two windows give 200, and the result is 200 + 5 + 100 = 305.
int ParticleSystem::CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, ParticleSystemState& state, float dt,
                                                        bool fixedTimeStep)
{
    const ParticleSystemReadOnlyState& roState = *system.m_ReadOnlyState;
    const float step = GetTimeStep(dt, fixedTimeStep);
    int64_t running = int64_t(system.GetParticleCount());
    if (step > dt)
        return int(std::min<int64_t>(running + 5, INT32_MAX));
    // A step of zero would never use up remaining, so the loop below must not be entered.
    if (step <= 0.0f)
        return int(running + 5);

    // The frame's windows again, with a scratch carry: the system's own is left alone.
    ParticleSystemEmissionState scratch;
    float remaining = dt;
    float fromT = state.t;
    int64_t sum = 0;
    do
    {
        remaining -= step;
        float toT = fromT + step;
        float window = step;
        if (roState.looping)
            toT = std::fmod(toT, roState.lengthInSec);
        else
        {
            // At the end of a cycle that does not loop, the window shrinks to the time left, and
            // to zero from then on.
            toT = std::min(toT, roState.lengthInSec);
            window = toT - fromT;
        }
        if (system.m_EmissionModule.GetEnabled())
        {
            size_t amount = 0, numContinuous = 0;
            EmissionModule::Emit(scratch, amount, numContinuous, system.m_EmissionModule.m_EmissionData,
                                 state.emitterVelocity, fromT, toT, window, roState.lengthInSec);
            running += int64_t(amount);
        }
        sum += running;
        fromT = toT;
    } while (remaining >= step);
    // Summed in 64 bits and clamped, so that a huge count cannot wrap to a negative int.
    return int(std::min<int64_t>(sum + 5 + running, INT32_MAX));
}

void ParticleSystem::Emit(ParticleSystem& target, const SubEmitterEmitCommand& command, int emitMode)
{
    if (command.particlesToEmit < 1)
        return;
    const ParticleSystemReadOnlyState& roState = *target.m_ReadOnlyState;
    ParticleSystemState& state = *target.m_State;

    // The parent's direction of travel orients the emitter; at rest it carries no rotation.
    Vector3f velocity = command.velocity;
    const float speed = Magnitude(velocity);
    const Vector3f dir = speed > kMinDirectionLength ? velocity / speed : Vector3f::zero;
    // Blends the up vector so that it is never parallel to dir: travel along z gives d = 1 and up
    // = y, while travel across z gives d = 0 and up = z.
    const float d = std::fabs(Dot(dir, Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - d) + Vector3f(0.0f, 1.0f, 0.0f) * d;
    Matrix3x3f rotation;
    // A parent at rest has a zero direction, which gives no rotation to look along, so identity is
    // used.
    if (!LookRotationToMatrix(dir, up, &rotation))
        rotation.SetIdentity();
    Matrix4x4f matrix(rotation);
    matrix.SetPosition(command.position);
    // The command holds world-space values, while a local-space target simulates in its own frame;
    // both the matrix and the velocity have to be converted.
    if (roState.useLocalSpace)
    {
        Matrix4x4f local;
        MultiplyMatrices3x4(state.worldToLocal, matrix, local);
        matrix = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }

    float et = command.emissionTime;
    if (roState.looping)
        et = std::fmod(et, roState.lengthInSec);

    ParticleSystemParticles& buffer = emitMode == kParticleSystemEmitDirect ? target.m_Particles : target.m_StagingParticles;
    const size_t n = buffer.array_size();
    const size_t limit = size_t(std::max(target.m_InitialModule.m_MaxNumParticles, 0));
    // With 95 particles, a limit of 100 and 10 to emit, the buffer grows to 100 and five start at
    // index 95. At the limit, first equals the new size and nothing starts.
    const size_t newCount = std::min(n + size_t(command.particlesToEmit), limit);
    buffer.array_resize(newCount);
    const size_t first = std::min(newCount, n);
    StartModules(target, roState, state, command.emissionState, velocity, matrix, buffer, first, command.deltaTime, et,
                 size_t(command.particlesToEmitContinuous), 0.0f);
    // The buffer held nothing before, so the target is told to keep updating for its new
    // particles.
    if (first == 0)
        target.KeepUpdating();

    // Catch up on the sub-steps the parent ran after recording.
    const float fixedStep = GetTimeManager().GetFixedDeltaTime();
    if (fixedStep > kMinCatchUpStep)
    {
        float timeAlive = command.timeAlive;
        // Advances only the particles from first on; the older ones are left alone. Time short of
        // a whole step is dropped: 0.625 seconds with a step of 0.25 runs two steps and leaves
        // 0.125 unsimulated.
        while (timeAlive >= fixedStep)
        {
            UpdateModulesIncremental(target, roState, state, buffer, first, fixedStep);
            timeAlive -= fixedStep;
        }
    }
}

void ParticleSystem::PlaybackSubEmitterCommandBuffer(ParticleSystem& system, ParticleSystemState& state, bool)
{
    ParticleSystem* targets[3][kMaxSubEmittersPerType];
    int counts[3] = {0, 0, 0};
    // Commands name their target by type and index, so these lists must match the order
    // SetupSubEmitters used when the commands were recorded.
    for (int type = 0; type < 3; ++type)
        counts[type] = system.m_SubModule->GetSubEmitterPtrs(type, targets[type]);
    // Starting particles may record into this buffer again (a target's birth emission with this
    // system as its own target): play back a copy.
    const int count = state.commandCount;
    dynamic_array<SubEmitterEmitCommand> commands(kMemTempAlloc);
    commands.assign(state.subEmitterCommands, state.subEmitterCommands + count);
    // Reset before the playback rather than after it, so that commands recorded meanwhile are kept
    // and not wiped.
    state.commandCount = 0;
    for (const SubEmitterEmitCommand& command : commands)
    {
        const int type = command.subEmitterType;
        // Slots of targets beyond counts[type] are never filled in, so a command pointing there is
        // skipped before its pointer is read.
        if (type < 0 || type > 2 || command.subEmitterIndex < 0 || command.subEmitterIndex >= counts[type])
            continue;
        Emit(*targets[type][command.subEmitterIndex], command, kParticleSystemEmitDirect);
    }
}
