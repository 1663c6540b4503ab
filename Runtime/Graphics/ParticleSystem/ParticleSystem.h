#pragma once
// The module-based particle system component (class 198) and its per-frame update: a main-thread
// preparation of every listed system, one job per system on the job scheduler (sub-steps, modules,
// emission, bounds), and a main-thread completion. Systems are built in code: fill the read-only
// state and the modules, seed them, then Play.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"

class JobScheduler;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
class SizeModule;
class RotationModule;
class ColorModule;
class UVModule;
class VelocityModule;
class ForceModule;
class ExternalForcesModule;
class ClampVelocityModule;
class SizeBySpeedModule;
class RotationBySpeedModule;
class ColorBySpeedModule;
class CollisionModule;
class SubModule;
struct SubEmitterEmitCommand;

class ParticleSystem : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(ParticleSystem, Component)

public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // The frame's update, on the main thread: BeginUpdateAll prepares every listed system and submits
    // their jobs, EndUpdateAll completes them and unlists the finished ones. SyncJobs waits for the
    // jobs and completes the systems once per frame; later calls return at once.
    static void BeginUpdateAll();
    static void EndUpdateAll();
    static void SyncJobs();
    // Shares the quality level's collision rays among the listed systems.
    static void AssignRayBudgets();

    // Starts the cycle from its beginning (start delay included) and lists the system.
    void Play();
    // Ends the system's own emission; it is unlisted once its particles are gone.
    void Stop();
    // Keeps a system that receives particles from outside updating, without emitting of its own.
    void KeepUpdating();
    void RemoveFromManager();
    bool IsListed() const { return m_ManagerIndex >= 0; }

    // Seeds the generators of every module from one setting, so a system replays identically.
    void SetRandomSeed(uint32_t seed);

    ParticleSystemParticles& GetParticles() { return m_Particles; }
    const ParticleSystemParticles& GetParticles() const { return m_Particles; }
    ParticleSystemParticles& GetStagingParticles() { return m_StagingParticles; }
    size_t GetParticleCount() const { return m_Particles.array_size(); }
    void GetNumTiles(int& x, int& y) const;
    void SetUsesRotationalSpeed();
    void SetUsesAxisOfRotation();

    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    ParticleSystemState& GetState() { return *m_State; }
    const ParticleSystemState& GetState() const { return *m_State; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    const UVModule& GetUVModule() const { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }
    int GetRayBudget() const { return m_RayBudget; }

    // Stages of the update; public for the closed-form path and for tests that drive them directly.
    static void Update0(ParticleSystem& system, const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                        float dt, bool fixedTimeStep);
    static void Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep,
                        bool useProcedural, int rayBudget);
    static void Update2(ParticleSystem& system, const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                        bool fixedTimeStep);
    static void Update1Incremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                   ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex,
                                   float dt, bool useProcedural);
    static void UpdateModulesIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                         ParticleSystemState& state, ParticleSystemParticles& particles,
                                         size_t fromIndex, float dt);
    static void UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                            ParticleSystemParticlesTempData& tempData, size_t fromIndex, size_t toIndex);
    static float GetTimeStep(float dt, bool fixedTimeStep);

    static size_t EmitFromData(ParticleSystemEmissionState& emissionState, size_t& numContinuous,
                               const ParticleSystemEmissionData& emissionData, const Vector3f& emitterVelocity,
                               float fromT, float toT, float dt, float length);
    static void StartParticles(ParticleSystem& system, ParticleSystemParticles& particles, float fromT, float toT, float dt,
                               size_t numContinuous, size_t amount, float stepOffset);
    static void StartModules(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                             ParticleSystemState& state, const ParticleSystemEmissionState& emissionState,
                             const Vector3f& emitterVelocity, const Matrix4x4f& matrix, ParticleSystemParticles& particles,
                             size_t fromIndex, float dt, float t, size_t numContinuous, float stepOffset);

    // Sub-emitters: this frame's data (the number of all types), the bound of the emits one
    // sub-emitter can cause this frame, starting one command's particles in a target, playback.
    static int SetupSubEmitters(ParticleSystem& system, ParticleSystemState& state);
    static int CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, ParticleSystemState& state, float dt,
                                                   bool fixedTimeStep);
    static void Emit(ParticleSystem& target, const SubEmitterEmitCommand& command, int emitMode);
    static void PlaybackSubEmitterCommandBuffer(ParticleSystem& system, ParticleSystemState& state, bool flag);

    static void UpdateBounds(const ParticleSystem& system, const ParticleSystemParticles& particles,
                             ParticleSystemState& state);

    // The closed form: whether the settings allow it, recording an emission, regenerating the particles.
    static bool CheckSupportsProcedural(const ParticleSystem& system);
    static void StartParticlesProcedural(ParticleSystem& system, ParticleSystemParticles& particles, float fromT,
                                         float toT, float dt, size_t numContinuous, size_t amount);
    static void UpdateProcedural(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                 ParticleSystemState& state, ParticleSystemParticles& particles);

protected:
    ~ParticleSystem() override;

private:
    friend struct ParticleSystemManager;

    // The frame's collision events to scripts, for every listed system that sends them.
    static void SendCollisionMessages();
    // The job of one system.
    static void* UpdateFunction(void* system);
    static void SimulateParticles(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                                  ParticleSystemParticles& particles, size_t fromIndex, float dt);
    // The modules that run before the particles move, on [fromIndex, toIndex).
    static void UpdateModulesPreSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                                      ParticleSystemState& state, ParticleSystemParticles& particles,
                                                      size_t fromIndex, size_t toIndex, float dt);
    // The closed-form prediction of the bounds before the size margin; false when a module's curves
    // cannot be bounded, and the particles are measured instead.
    static bool PredictBounds(const ParticleSystem& system, const ParticleSystemState& state, Vector3f& min,
                              Vector3f& max);
    void AddStagingBuffer();
    // Whether the settings fit the closed form: local space, and only modules it covers with curves
    // of the polynomial forms.
    bool CalculateSupportsProcedural() const;

    ParticleSystemParticles m_Particles;
    ParticleSystemParticles m_StagingParticles;
    ParticleSystemReadOnlyState* m_ReadOnlyState;
    ParticleSystemState* m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    VelocityModule* m_VelocityModule;
    ForceModule* m_ForceModule;
    ExternalForcesModule* m_ExternalForcesModule;
    ClampVelocityModule* m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    CollisionModule* m_CollisionModule;
    SubModule* m_SubModule;
    float m_JobDeltaTime;
    int m_RaycastQuality;
    int m_RaycastFrameSkip;
    int m_RaycastCountdown;
    int m_RayBudget;
    int m_ManagerIndex;
};

// The scheduler the particle jobs run on; null: the engine's. Tests compare worker counts through it.
void SetParticleSystemJobScheduler(JobScheduler* scheduler);

// Commands the sub-emitters may record in one frame: the product in 64 bits, then the cap of 1024.
int CalculateSubEmitterCommandCapacity(int subEmitterCount, int maximumEmitsPerSubEmitter);

void RegisterClass_ParticleSystem();
