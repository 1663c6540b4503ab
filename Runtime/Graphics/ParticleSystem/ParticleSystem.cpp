/*
 * Runs the frame of the listed particle systems in three phases. Update0 prepares each system on
 * the main thread, Update1 steps its particles in a job, and Update2 plays back recorded
 * sub-emissions, frees the frame's caches and hands bounds to the renderer. BeginUpdateAll starts
 * the phases, SyncJobs completes them at most once per frame, and EndUpdateAll delivers collision
 * messages and unlists finished systems. The shared manager holds the list and the job groups;
 * while jobs run, each system's particles and state belong to its job.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleCollisionMessage.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Shorter frames are skipped as a whole; it also keeps the emitter's velocity from being divided
// by a tiny time.
constexpr float kMinFrameDeltaTime = 0.0001f;
constexpr float kMaxSubStep = 0.03f;
constexpr float kMinStep = 0.00001f;
constexpr int kCommandBufferLimit = 1024;
constexpr int kLowQualityFrameSkip = 4;

// Takes precedence over the engine's scheduler while it is set.
JobScheduler* gParticleJobScheduler = nullptr;
} // namespace

// The systems to update this frame and the two job groups of their jobs.
struct ParticleSystemManager
{
    ParticleSystemManager() { activeEmitters.reserve(32); }

    dynamic_array<ParticleSystem*> activeEmitters;
    int rayJobGroup = -1;
    int otherJobGroup = -1;
    // True from the preparation of a frame until SyncJobs has completed it.
    bool needSync = false;
    // What BeginUpdateAll used: the jobs it submitted are waited for and completed by this, whatever
    // the time manager says by then.
    float frameDeltaTime = 0.0f;
    JobScheduler* scheduler = nullptr;
};

namespace
{
// Exists between InitializeClass and CleanupClass. GetManager dereferences it unchecked, so the
// entry points that may run outside that span test it first.
ParticleSystemManager* gParticleSystemManager = nullptr;

ParticleSystemManager& GetManager()
{
    return *gParticleSystemManager;
}

bool IsGameObjectActive(const ParticleSystem& system)
{
    return system.GetGameObjectPtr() != nullptr && system.GetGameObject().IsActive();
}

bool SystemWannaRayCast(ParticleSystem& system, int countdown)
{
    const CollisionModule& collision = system.GetCollisionModule();
    return IsGameObjectActive(system) && collision.GetEnabled() && collision.m_Type == kCollisionTypeWorld && countdown == 0;
}

// Without a scheduler the job runs here and now, and there is nothing to wait for afterwards.
void SubmitSystemJob(JobScheduler* scheduler, int group, JobFunc job, ParticleSystem& system)
{
    if (scheduler == nullptr)
        job(&system);
    else
        scheduler->SubmitJob(group, job, &system, nullptr);
}

// Resetting the group to -1 turns a second wait into a no-op.
void WaitForJobGroup(JobScheduler* scheduler, int& group)
{
    if (scheduler != nullptr && group >= 0)
        scheduler->WaitForGroup(group);
    group = -1;
}
} // namespace

void SetParticleSystemJobScheduler(JobScheduler* scheduler)
{
    gParticleJobScheduler = scheduler;
}

int CalculateSubEmitterCommandCapacity(int subEmitterCount, int maximumEmitsPerSubEmitter)
{
    // Multiplied in 64 bits, so large counts cannot overflow before the clamp: 4 sub-emitters with
    // 300 emissions each give 1200, cut to 1024.
    const int64_t product = int64_t(subEmitterCount) * int64_t(maximumEmitsPerSubEmitter);
    return int(std::clamp<int64_t>(product, 0, kCommandBufferLimit));
}

IMPLEMENT_CLASS_HAS_INIT(ParticleSystem)

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_ReadOnlyState(new ParticleSystemReadOnlyState()),
      m_State(new ParticleSystemState()),
      m_SizeModule(new SizeModule()),
      m_RotationModule(new RotationModule()),
      m_ColorModule(new ColorModule()),
      m_UVModule(new UVModule()),
      m_VelocityModule(new VelocityModule()),
      m_ForceModule(new ForceModule()),
      m_ExternalForcesModule(new ExternalForcesModule()),
      m_ClampVelocityModule(new ClampVelocityModule()),
      m_SizeBySpeedModule(new SizeBySpeedModule()),
      m_RotationBySpeedModule(new RotationBySpeedModule()),
      m_ColorBySpeedModule(new ColorBySpeedModule()),
      m_CollisionModule(new CollisionModule()),
      m_SubModule(new SubModule()),
      m_JobDeltaTime(0.0f),
      m_RaycastQuality(-1),
      m_RaycastFrameSkip(0),
      m_RaycastCountdown(0),
      m_RayBudget(0),
      m_ManagerIndex(-1)
{
}

ParticleSystem::~ParticleSystem()
{
    if (IsListed())
    {
        // A job of this frame may still run on the system.
        SyncJobs();
        RemoveFromManager();
    }
    // The caches and the command buffer hang on m_State, so they have to go before it is deleted.
    ExternalForcesModule::FreeCache(*m_State);
    CollisionModule::FreeCache(*m_State);
    m_State->ClearSubEmitterCommandBuffer();
    delete m_SubModule;
    delete m_CollisionModule;
    delete m_ColorBySpeedModule;
    delete m_RotationBySpeedModule;
    delete m_SizeBySpeedModule;
    delete m_ClampVelocityModule;
    delete m_ExternalForcesModule;
    delete m_ForceModule;
    delete m_VelocityModule;
    delete m_UVModule;
    delete m_ColorModule;
    delete m_RotationModule;
    delete m_SizeModule;
    delete m_State;
    delete m_ReadOnlyState;
}

void ParticleSystem::InitializeClass()
{
    gParticleSystemManager = new ParticleSystemManager();
    // Rendering may need the results before the end of the update, so the renderer update
    // completes the jobs first.
    RenderManager::SetBeforeRendererUpdate(&ParticleSystem::SyncJobs);
}

void ParticleSystem::CleanupClass()
{
    RenderManager::SetBeforeRendererUpdate(nullptr);
    SyncJobs();
    // Systems may outlive the manager. With their index at -1 they count as unlisted, and their
    // destructors do not reach for the deleted manager.
    for (ParticleSystem* system : GetManager().activeEmitters)
        system->m_ManagerIndex = -1;
    delete gParticleSystemManager;
    gParticleSystemManager = nullptr;
}

void ParticleSystem::SetRandomSeed(uint32_t seed)
{
    m_InitialModule.m_Random.SetSeed(seed);
    // Streams of their own, so that enabling one module leaves the others' draws alone.
    m_ShapeModule.m_Random.SetSeed(seed + 1u);
    m_ForceModule->m_Random.SetSeed(seed + 2u);
}

// Restarts the clock, the delay and the emission state, but leaves particles that are still alive
// in place. A system that is already listed keeps its slot, so it is not updated twice.
void ParticleSystem::Play()
{
    const ParticleSystemReadOnlyState& roState = *m_ReadOnlyState;
    ParticleSystemState& state = *m_State;
    state.t = 0.0f;
    state.accumulatedDt = 0.0f;
    state.delayT = roState.startDelay;
    state.numLoops = 0;
    state.playing = true;
    state.stopped = false;
    state.stopEmitting = false;
    state.emissionState = ParticleSystemEmissionState();
    state.supportsProcedural = CalculateSupportsProcedural();
    m_CollisionModule->InvalidatePlaneCache();
    // The first frame measures the emitter's velocity from where it is now.
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponentTransform() : nullptr)
        state.localToWorld = transform->GetLocalToWorldMatrixNoScale();
    if (!IsListed())
    {
        m_ManagerIndex = int(GetManager().activeEmitters.size());
        GetManager().activeEmitters.push_back(this);
    }
}

// Ends emission only. Living particles go on until the last one is gone, and EndUpdateAll then
// unlists the system.
void ParticleSystem::Stop()
{
    m_State->stopEmitting = true;
}

// Keeps a system in the update list with its own emission off, so that particles it already holds
// go on ageing. It drops out again once it is empty.
void ParticleSystem::KeepUpdating()
{
    if (!IsGameObjectActive(*this))
        return;
    m_State->playing = true;
    m_State->stopEmitting = true;
    if (!IsListed())
    {
        m_ManagerIndex = int(GetManager().activeEmitters.size());
        GetManager().activeEmitters.push_back(this);
    }
}

// Removes in constant time by moving the last system into the gap: removing B from [A, B, C, D]
// leaves [A, D, C], with D's index now 1. The own index is cleared at the very end, because the
// last system may be this one. Loops over the list must not advance after a removal.
void ParticleSystem::RemoveFromManager()
{
    if (!IsListed())
        return;
    dynamic_array<ParticleSystem*>& list = GetManager().activeEmitters;
    ParticleSystem* last = list.back();
    list[size_t(m_ManagerIndex)] = last;
    last->m_ManagerIndex = m_ManagerIndex;
    list.pop_back();
    m_ManagerIndex = -1;
}

// Without sheet animation the whole texture counts as a single tile.
void ParticleSystem::GetNumTiles(int& x, int& y) const
{
    if (m_UVModule->GetEnabled())
        return m_UVModule->GetNumTiles(x, y);
    x = 1;
    y = 1;
}

// Both buffers get the array, since staged particles are later merged into the main buffer.
void ParticleSystem::SetUsesRotationalSpeed()
{
    if (!m_Particles.usesRotationalSpeed)
        m_Particles.SetUsesRotationalSpeed();
    if (!m_StagingParticles.usesRotationalSpeed)
        m_StagingParticles.SetUsesRotationalSpeed();
}

void ParticleSystem::SetUsesAxisOfRotation()
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.SetUsesAxisOfRotation();
    if (!m_StagingParticles.usesAxisOfRotation)
        m_StagingParticles.SetUsesAxisOfRotation();
}

void ParticleSystem::AddStagingBuffer()
{
    ::AddStagingBuffer(m_Particles, m_StagingParticles);
}

// ---------------------------------------------------------------------------------------------
// The frame: preparation, jobs, completion.

void ParticleSystem::BeginUpdateAll()
{
    if (gParticleSystemManager == nullptr)
        return;
    ParticleSystemManager& manager = GetManager();
    const float dt = GetTimeManager().GetDeltaTime();
    // A paused or tiny frame starts no jobs and leaves needSync as it is.
    if (dt < kMinFrameDeltaTime)
        return;

    dynamic_array<ParticleSystem*>& list = manager.activeEmitters;
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        if (!IsGameObjectActive(system))
        {
            // The slot now holds the system moved in from the end.
            system.RemoveFromManager();
            continue;
        }
        // Jobs run side by side and must not emit into one another's systems, so sub-emissions are
        // recorded. Update0 reads the flag to decide on the command buffer, so it is set first.
        system.m_State->recordSubEmits = true;
        Update0(system, *system.m_ReadOnlyState, *system.m_State, dt, false);
        ++i;
    }
    manager.needSync = true;
    manager.frameDeltaTime = dt;

    // Comes after the preparation of all systems, because the budgets depend on particle counts,
    // and merging the staged particles changes those.
    AssignRayBudgets();

    // Each group is opened with the number of its jobs, so the casting systems are counted before
    // anything is submitted.
    int rayJobs = 0;
    for (ParticleSystem* system : list)
        rayJobs += system->m_RayBudget > 0 ? 1 : 0;
    manager.scheduler = gParticleJobScheduler != nullptr ? gParticleJobScheduler : GetJobScheduler();
    JobScheduler* scheduler = manager.scheduler;
    manager.rayJobGroup = scheduler != nullptr ? scheduler->BeginGroup(rayJobs) : -1;
    manager.otherJobGroup = scheduler != nullptr ? scheduler->BeginGroup(int(list.size()) - rayJobs) : -1;
    for (ParticleSystem* system : list)
    {
        system->m_JobDeltaTime = dt;
        SubmitSystemJob(scheduler, system->m_RayBudget >= 1 ? manager.rayJobGroup : manager.otherJobGroup,
                        &ParticleSystem::UpdateFunction, *system);
    }
    // Ray casts finish before LateUpdate; the other jobs run on meanwhile.
    WaitForJobGroup(scheduler, manager.rayJobGroup);
}

// May be called from several places in a frame: the renderer update, EndUpdateAll, a destructor.
// The first call after BeginUpdateAll does the work, and later ones return at once.
void ParticleSystem::SyncJobs()
{
    if (gParticleSystemManager == nullptr)
        return;
    ParticleSystemManager& manager = GetManager();
    if (!manager.needSync)
        return;
    // All jobs have to be finished before the first completion, since playing back one system's
    // commands emits into other systems. The ray group was already waited for in BeginUpdateAll.
    WaitForJobGroup(manager.scheduler, manager.otherJobGroup);
    // Systems listed during the pass are completed in it too.
    for (size_t i = 0; i < manager.activeEmitters.size(); ++i)
    {
        ParticleSystem& system = *manager.activeEmitters[i];
        Update2(system, *system.m_ReadOnlyState, *system.m_State, false);
    }
    manager.needSync = false;
}

void ParticleSystem::EndUpdateAll()
{
    if (gParticleSystemManager == nullptr)
        return;
    // The order matters: jobs write the collision events, so they finish before the events are
    // delivered, and systems are unlisted only after their last events went out.
    SyncJobs();
    SendCollisionMessages();
    dynamic_array<ParticleSystem*>& list = GetManager().activeEmitters;
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        ParticleSystemState& state = *system.m_State;
        // A system stays listed while it has particles or may still emit.
        if (system.GetParticleCount() == 0 && state.playing && state.stopEmitting)
        {
            state.playing = false;
            system.RemoveFromManager();
            continue;
        }
        ++i;
    }
}

// With the system rather than with the events, so that programs using only the buffer link no
// messaging.
void CollisionEvents::SendCollisionEvents(Quarn::Component& particleSystem) const
{
    const dynamic_array<ParticleCollisionEvent>& events = GetDeliveryArray();
    if (events.empty())
        return;
    // Handlers may destroy the system (and these arrays with it) or add events: walk a copy of the
    // ids to deliver, with the system looked up again for every pair.
    dynamic_array<int> receivers(kMemTempAlloc);
    // Equal ids lie side by side after sorting, so comparing with the previous one leaves one
    // entry per body: 3, 3, 7 becomes 3, 7. Ids that no longer lead to a game object are left out.
    int last = -1;
    for (const ParticleCollisionEvent& event : events)
    {
        const int id = event.rigidBodyOrColliderInstanceID;
        if (id == last || FindParticleCollisionGameObject(id) == nullptr)
            continue;
        last = id;
        receivers.push_back(id);
    }
    const int ownID = particleSystem.GetInstanceID();
    for (int id : receivers)
    {
        // A false result ends the delivery, and the remaining receivers get nothing.
        if (!SendParticleCollisionPair(ownID, id))
            return;
    }
}

void ParticleSystem::SendCollisionMessages()
{
    // Handlers may destroy systems or list new ones: walk the ids of the systems listed now, each
    // looked up again before its turn.
    dynamic_array<int> ids(kMemTempAlloc);
    for (ParticleSystem* system : GetManager().activeEmitters)
        ids.push_back(system->GetInstanceID());
    for (int id : ids)
    {
        ParticleSystem* system = dynamic_pptr_cast<ParticleSystem>(Object::IDToPointerNoThreadCheck(id));
        if (system == nullptr || !IsGameObjectActive(*system) || !system->m_CollisionModule->m_SendCollisionMessages)
            continue;
        CollisionEvents& events = system->m_Particles.collisionEvents;
        // No job is running at this point, so the array just filled can become the one to deliver.
        events.SwapCollisionEventArrays();
        events.SendCollisionEvents(*system);
    }
}

// Decides how many rays each system may cast this frame. Quality 0 gets one per particle, while
// the others share the budget of the quality settings in two passes. With a budget of 100 and
// systems of 20 and 200 particles, the share is 50: the first takes 20, the second 50, and the 30
// left over go to the second, which ends at 80.
void ParticleSystem::AssignRayBudgets()
{
    dynamic_array<ParticleSystem*>& list = GetManager().activeEmitters;
    int sharing = 0;
    for (ParticleSystem* system : list)
    {
        const int quality = system->m_CollisionModule->m_Quality;
        if (quality != system->m_RaycastQuality)
        {
            // Quality 2 starts with a countdown of 4, waits four frames and casts in the fifth,
            // then repeats. Other qualities have no skip and may cast in each frame.
            system->m_RaycastFrameSkip = system->m_RaycastCountdown = quality == 2 ? kLowQualityFrameSkip : 0;
            system->m_RaycastQuality = quality;
        }
        system->m_RayBudget = 0;
        if (SystemWannaRayCast(*system, system->m_RaycastCountdown))
        {
            if (quality <= 0)
                system->m_RayBudget = int(system->GetParticleCount());
            else
                ++sharing;
        }
    }
    if (sharing >= 1)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        // Without quality settings the budget is 0, and the sharing systems cast no rays.
        int total = quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
        // Rounds down: 10 rays for 3 systems give 3 each, and the second pass hands out the
        // remaining one.
        const int share = std::max(total / sharing, 0);
        auto isSharing = [](ParticleSystem& system) {
            return system.m_RaycastQuality >= 1 && SystemWannaRayCast(system, system.m_RaycastCountdown);
        };
        for (ParticleSystem* system : list)
        {
            if (!isSharing(*system))
                continue;
            system->m_RayBudget = std::min(share, int(system->GetParticleCount()));
            total = std::max(total - system->m_RayBudget, 0);
        }
        for (ParticleSystem* system : list)
        {
            if (!isSharing(*system))
                continue;
            // Never negative: the first pass kept each budget within its particle count, and total
            // is held at 0 or above.
            const int extra = std::min(int(system->GetParticleCount()) - system->m_RayBudget, total);
            system->m_RayBudget += extra;
            total -= extra;
        }
    }
    // Runs last, because both sharing passes still test the countdown. It advances for the whole
    // list, whether or not a system collides.
    for (ParticleSystem* system : list)
    {
        if (system->m_RaycastCountdown == 0)
            system->m_RaycastCountdown = system->m_RaycastFrameSkip;
        else
            --system->m_RaycastCountdown;
    }
}

// Collects on the main thread what the job will need: transforms, optional particle arrays,
// sub-emitter data, the command buffer and the module caches. What it allocates for the frame is
// released in Update2.
void ParticleSystem::Update0(ParticleSystem& system, const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                             float dt, bool fixedTimeStep)
{
    // Read before the matrix is overwritten, for it is the starting point of the emitter's
    // velocity: a move of 1 unit in 0.02 seconds gives 50 per second.
    const Vector3f previousPosition = state.localToWorld.GetPosition();
    if (Transform* transform = system.GetGameObject().QueryComponentTransform())
    {
        state.localToWorld = transform->GetLocalToWorldMatrixNoScale();
        InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), state.worldToLocal.GetPtr());
        state.emitterScale = transform->GetWorldScaleLossy();
    }
    if (state.playing && dt > kMinFrameDeltaTime)
        state.emitterVelocity =
            roState.useLocalSpace ? Vector3f::zero : (state.localToWorld.GetPosition() - previousPosition) / dt;

    // Merges waiting particles first, so that the ray budgets and the job count them.
    system.AddStagingBuffer();
    // Optional arrays are switched on here, before the job starts reading and writing the particle
    // buffers.
    if (ParticleSystemRenderer* renderer = GetParticleSystemRenderer(system))
    {
        if (renderer->GetData().renderMode == kParticleRenderMesh)
            ParticleSystemRenderer::SetUsesAxisOfRotationRec(system, true);
    }
    if (system.m_RotationModule->GetEnabled() || system.m_RotationBySpeedModule->GetEnabled())
        system.SetUsesRotationalSpeed();

    // Left over when a frame's completion never ran.
    state.ClearSubEmitterCommandBuffer();
    const int numBirth = system.m_SubModule->GetSubEmitterTypeCount(kParticleSystemSubTypeBirth);
    if (system.m_SubModule->GetEnabled() && numBirth > 0)
    {
        system.m_Particles.SetUsesEmitAccumulator(numBirth);
        system.m_StagingParticles.SetUsesEmitAccumulator(numBirth);
    }
    const int total = SetupSubEmitters(system, state);
    if (state.recordSubEmits)
    {
        // Sized for the most the sub-emitters can emit in this frame, up to the limit. Without
        // sub-emitters the capacity stays 0 and no buffer is allocated.
        const int capacity = total > 0 ? CalculateSubEmitterCommandCapacity(
                                             total, CalculateMaximumSubEmitterEmitCount(system, state, dt, fixedTimeStep))
                                       : 0;
        if (capacity > 0)
            state.subEmitterCommands = static_cast<SubEmitterEmitCommand*>(
                QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(SubEmitterEmitCommand) * size_t(capacity), 16));
        state.commandCount = 0;
        state.commandCapacity = capacity;
    }
    if (system.m_CollisionModule->GetEnabled())
        system.m_CollisionModule->AllocateAndCache(roState, state);
    if (system.m_ExternalForcesModule->GetEnabled())
        ExternalForcesModule::AllocateAndCache(roState, state);
}

// The job's entry point. It touches the system through the pointer alone, so the system must stay
// alive until its group has been waited for; the destructor sees to that.
void* ParticleSystem::UpdateFunction(void* userData)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    Update1(system, system.m_Particles, system.m_JobDeltaTime, false, false, system.m_RayBudget);
    return nullptr;
}

float ParticleSystem::GetTimeStep(float dt, bool fixedTimeStep)
{
    if (fixedTimeStep)
        return GetTimeManager().GetFixedDeltaTime();
    // Splits a long frame into equal steps no longer than kMaxSubStep: 0.1 / 0.03 rounds up to 4
    // steps of 0.025.
    if (dt > kMaxSubStep)
        return dt / std::ceil(dt / kMaxSubStep);
    return dt;
}

void ParticleSystem::Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep,
                             bool useProcedural, int rayBudget)
{
    const ParticleSystemReadOnlyState& roState = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    state.rayBudget = rayBudget;
    // A negative playback speed counts as 0, which stops time rather than running it backwards.
    dt *= std::max(roState.speed, 0.0f);
    const float step = GetTimeStep(dt, fixedTimeStep);
    // A NaN or infinite frame (a NaN or infinite playback speed) steps nothing, like a tiny one:
    // added to the accumulated time it would stop the system for good.
    if (!(step >= kMinStep) || !std::isfinite(dt))
        return;

    if (state.playing)
    {
        // Time that did not fill a step last frame is still in here and is used up first.
        state.accumulatedDt += dt;
        const ParticleSystemEmissionData& emission = system.m_EmissionModule.m_EmissionData;
        if (emission.type == kEmissionTypeDistance)
        {
            // Once for the whole frame, whether or not the system's own emission was stopped.
            const float fromT = state.t;
            float toT = state.t + state.accumulatedDt;
            // A looping system wraps around: from 4.9, a further 0.2 with a length of 5 ends at
            // 0.1. Otherwise the window stops at the length.
            toT = roState.looping ? std::fmod(toT, roState.lengthInSec) : std::min(toT, roState.lengthInSec);
            size_t amount = 0, numContinuous = 0;
            if (system.m_EmissionModule.GetEnabled())
                EmissionModule::Emit(state.emissionState, amount, numContinuous, emission, state.emitterVelocity, fromT,
                                     toT, dt, roState.lengthInSec);
            StartParticles(system, particles, fromT, toT, dt, numContinuous, amount, 0.0f);
        }
        Update1Incremental(system, roState, state, particles, 0, step, useProcedural);
        if (useProcedural)
            UpdateProcedural(system, roState, state, particles);
    }
    // Runs for a system that is not playing too, as its particles may still need bounds.
    UpdateBounds(system, particles, state);
}

// Uses up the accumulated time in steps of dt and keeps the remainder for the next frame. Each
// step advances the clock, moves the existing particles, then starts new ones, so that these are
// not also moved by the module pass of the step that emits them.
void ParticleSystem::Update1Incremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                        ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex,
                                        float dt, bool useProcedural)
{
    if (state.delayT > 0.0f)
    {
        // The delay eats accumulated time first. A delay of 0.5 with 0.2 accumulated leaves 0.3
        // and no time to step; a delay of 0.1 with 0.25 accumulated leaves 0.15 to simulate.
        const float remaining = state.delayT - state.accumulatedDt;
        state.delayT = std::max(remaining, 0.0f);
        state.accumulatedDt = remaining > 0.0f ? 0.0f : -remaining;
    }
    if (state.accumulatedDt < dt)
        return;

    const ParticleSystemEmissionData& emission = system.m_EmissionModule.m_EmissionData;
    const int numSteps = int(state.accumulatedDt / dt);
    for (int k = 0; state.accumulatedDt >= dt; ++k)
    {
        const float fromT = state.t;
        state.Tick(roState, dt);
        const float toT = state.t;
        // Sub-steps of this frame still to come: new particles sit where the emitter was then.
        const float offset = float(numSteps - 1 - k);
        if (!roState.looping && state.t >= roState.lengthInSec)
        {
            // Set ahead of the emission test below, so the step that reaches the end of a
            // non-looping system emits nothing more.
            state.stopped = true;
            state.stopEmitting = true;
        }

        if (useProcedural)
        {
            // In closed form no particle is stepped; the recorded emissions just grow older, and
            // positions are worked out from age later.
            for (ParticleSystemEmitReplay& replay : state.emitReplay)
                replay.aliveTime += dt;
        }
        else
        {
            UpdateModulesIncremental(system, roState, state, particles, fromIndex, dt);
        }

        // Distance emission is left out here, since Update1 has handled it once for the whole
        // frame.
        if (emission.type != kEmissionTypeDistance && !state.stopEmitting)
        {
            size_t amount = 0, numContinuous = 0;
            if (system.m_EmissionModule.GetEnabled())
                EmissionModule::Emit(state.emissionState, amount, numContinuous, emission, state.emitterVelocity, fromT, toT,
                                     dt, roState.lengthInSec);
            if (useProcedural)
                StartParticlesProcedural(system, particles, fromT, toT, dt, numContinuous, amount);
            else
                StartParticles(system, particles, fromT, toT, dt, numContinuous, amount, offset);
        }

        state.accumulatedDt -= dt;
        // Merges staged particles now, so that the next step already moves them.
        system.AddStagingBuffer();
        // The external forces module reads the bounds in the next step.
        if (!useProcedural && state.accumulatedDt >= dt && system.m_ExternalForcesModule->GetEnabled())
            UpdateBounds(system, particles, state);
    }
}

// The order carries meaning. The velocity and force modules come before the clamp, which therefore
// limits their combined result, and rotation by speed comes last to see the limited speed.
void ParticleSystem::UpdateModulesPreSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                                           ParticleSystemState& state, ParticleSystemParticles& particles,
                                                           size_t fromIndex, size_t toIndex, float dt)
{
    system.m_InitialModule.Update(roState, state, particles, fromIndex, toIndex, dt);
    if (system.m_RotationModule->GetEnabled())
        system.m_RotationModule->Update(roState, state, particles, fromIndex, toIndex);
    if (system.m_VelocityModule->GetEnabled())
        system.m_VelocityModule->Update(roState, state, particles, fromIndex, toIndex);
    if (system.m_ForceModule->GetEnabled())
        system.m_ForceModule->Update(roState, state, particles, fromIndex, toIndex, dt);
    if (system.m_ExternalForcesModule->GetEnabled())
        system.m_ExternalForcesModule->Update(roState, state, particles, fromIndex, toIndex, dt);
    if (system.m_ClampVelocityModule->GetEnabled())
        system.m_ClampVelocityModule->Update(roState, state, particles, fromIndex, toIndex);
    if (system.m_RotationBySpeedModule->GetEnabled())
        system.m_RotationBySpeedModule->Update(roState, state, particles, fromIndex, toIndex);
}

// Ages and removes particles first, then moves the survivors, so no work goes into dead ones. A
// particle whose lifetime is exactly 0 survives the step.
void ParticleSystem::SimulateParticles(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                                       ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    size_t count = particles.array_size();
    for (size_t i = fromIndex; i < count;)
    {
        particles.lifetime[i] -= dt;
        if (particles.lifetime[i] < 0.0f)
            KillParticle(roState, state, particles, i, count);
        else
            ++i;
    }
    particles.array_resize(count);

    // Taken after the resize, so the pointers match the final array.
    Vector3f* position = particles.position.data();
    const Vector3f* velocity = particles.velocity.data();
    const Vector3f* animatedVelocity = particles.animatedVelocity.data();
    // The stored and the animated velocity both move the particle: 2 and 1 over 0.02 seconds give
    // 0.06.
    for (size_t i = fromIndex; i < count; ++i)
        position[i] += (velocity[i] + animatedVelocity[i]) * dt;
    if (particles.usesRotationalSpeed)
    {
        float* rotation = particles.rotation.data();
        const float* rotationalSpeed = particles.rotationalSpeed.data();
        for (size_t i = fromIndex; i < count; ++i)
            rotation[i] += rotationalSpeed[i] * dt;
    }
}

// Sub-emitters run after the move, because their age calculation relies on dt having been taken
// off lifetime. The particle count is read again, since the simulation may have removed some.
void ParticleSystem::UpdateModulesIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                              ParticleSystemState& state, ParticleSystemParticles& particles,
                                              size_t fromIndex, float dt)
{
    UpdateModulesPreSimulationIncremental(system, roState, state, particles, fromIndex, particles.array_size(), dt);
    SimulateParticles(roState, state, particles, fromIndex, dt);
    if (system.m_SubModule->GetEnabled())
        system.m_SubModule->Update(roState, state, particles, fromIndex, particles.array_size(), dt);
    if (system.m_CollisionModule->GetEnabled())
        system.m_CollisionModule->Update(roState, state, particles, fromIndex, dt);
}

// Works out colors, sizes and sheet indices for drawing. It starts from copies of the stored
// values, so the modules can multiply in place without the effect building up from frame to frame:
// a size of 2 with factors 0.5 and 1.5 is drawn as 1.5 each time.
void ParticleSystem::UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                                 ParticleSystemParticlesTempData& tempData, size_t fromIndex,
                                                 size_t toIndex)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        tempData.color[i] = particles.color[i];
        tempData.size[i] = particles.size[i];
    }
    if (system.m_ColorModule->GetEnabled())
        system.m_ColorModule->Update(particles, tempData.color, fromIndex, toIndex);
    if (system.m_ColorBySpeedModule->GetEnabled())
        system.m_ColorBySpeedModule->Update(particles, tempData.color, fromIndex, toIndex);
    if (system.m_SizeModule->GetEnabled())
        system.m_SizeModule->Update(particles, tempData.size, fromIndex, toIndex);
    if (system.m_SizeBySpeedModule->GetEnabled())
        system.m_SizeBySpeedModule->Update(particles, tempData.size, fromIndex, toIndex);
    if (system.m_UVModule->GetEnabled())
    {
        // The renderer frees the array with the other temp data.
        if (tempData.sheetIndex == nullptr)
        {
            // Allocated for all particles on first use. Entries before fromIndex were handled
            // while there was no array, so they are set to 0; later ranges without the module
            // write zeros of their own.
            tempData.sheetIndex =
                static_cast<float*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(float) * tempData.particleCount, 16));
            std::fill(tempData.sheetIndex, tempData.sheetIndex + fromIndex, 0.0f);
        }
        system.m_UVModule->Update(particles, tempData.sheetIndex, fromIndex, toIndex);
    }
    else if (tempData.sheetIndex != nullptr)
        std::fill(tempData.sheetIndex + fromIndex, tempData.sheetIndex + toIndex, 0.0f);
}

// Completes one system after all jobs are done. Playback reads the commands and sub-emitter data,
// so it must come before they are freed.
void ParticleSystem::Update2(ParticleSystem& system, const ParticleSystemReadOnlyState&, ParticleSystemState& state,
                             bool fixedTimeStep)
{
    if (state.commandCount > 0)
        PlaybackSubEmitterCommandBuffer(system, state, fixedTimeStep);
    state.ClearSubEmitterCommandBuffer();
    CollisionModule::FreeCache(state);
    ExternalForcesModule::FreeCache(state);
    // Takes in what has been staged for this system so far, so that it counts in the bounds below.
    // Particles staged later in the same pass wait for the next merge.
    system.AddStagingBuffer();
    if (ParticleSystemRenderer* renderer = GetParticleSystemRenderer(system))
    {
        MinMaxAABB bounds;
        renderer->CombineBoundsRec(system, bounds, true);
        renderer->Update(AABB(bounds.GetCenter(), bounds.GetExtent()));
    }
}
