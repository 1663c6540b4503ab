#pragma once
// Sub-emitters: other systems that emit from this system's particles, continuously while a particle
// lives (birth), once where it collides (collision) or once where it dies (death). Jobs only record
// the emissions; the main thread plays them back into the targets after all jobs are done.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

class ParticleSystem;

enum ParticleSystemSubType
{
    kParticleSystemSubTypeBirth = 0,
    kParticleSystemSubTypeCollision = 1,
    kParticleSystemSubTypeDeath = 2,
};

enum ParticleSystemEmitMode
{
    kParticleSystemEmitDirect = 0,
    kParticleSystemEmitStaged = 1,
};

inline constexpr int kMaxSubEmittersPerType = 2;

struct ParticleSystemSubEmitterData
{
    ParticleSystemEmissionData emissionData;
    float startDelay = 0.0f;
    float lengthInSec = 0.0f;
    ParticleSystem* emitter = nullptr;
};

struct SubEmitterEmitCommand
{
    ParticleSystemEmissionState emissionState;
    Vector3f position;
    Vector3f velocity;
    int subEmitterType;
    int subEmitterIndex;
    int particlesToEmit;
    int particlesToEmitContinuous;
    float deltaTime;
    float emissionTime;
    // Grows with every later sub-step of the parent; the target catches up on it.
    float timeAlive;
};

class SubModule : public ParticleSystemModule
{
public:
    // The non-empty references of a type, in order; their number.
    int GetSubEmitterPtrsBirth(ParticleSystem** out) const { return Resolve(m_SubEmittersBirth, out); }
    int GetSubEmitterPtrsCollision(ParticleSystem** out) const { return Resolve(m_SubEmittersCollision, out); }
    int GetSubEmitterPtrsDeath(ParticleSystem** out) const { return Resolve(m_SubEmittersDeath, out); }
    int GetSubEmitterPtrs(int type, ParticleSystem** out) const;
    int GetSubEmitterTypeCount(int type) const;

    // Birth emission of the particles [fromIndex, toIndex) over a step of dt.
    void Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex, float dt) const;

    PPtr<ParticleSystem> m_SubEmittersBirth[kMaxSubEmittersPerType];
    PPtr<ParticleSystem> m_SubEmittersCollision[kMaxSubEmittersPerType];
    PPtr<ParticleSystem> m_SubEmittersDeath[kMaxSubEmittersPerType];

private:
    static int Resolve(const PPtr<ParticleSystem> (&refs)[kMaxSubEmittersPerType], ParticleSystem** out);
};

// One parent particle's emission into a sub-emitter over [t, min(t + dt, length)]: recorded into the
// parent's command buffer (dropped when it is full or absent), or emitted at once into the target's
// staging buffer outside the job path.
void RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& data,
                const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                const ParticleSystemParticles& ps, int type, int subEmitterIndex, size_t particleIndex, float t, float dt,
                float length);

// What death and collision emissions use: the bursts in [0, 0.0001) and the rate's share of that.
void RecordSingleEmits(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                       const ParticleSystemParticles& ps, int type, size_t particleIndex);
