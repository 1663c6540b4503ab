// Starting particles: how many a window emits, their start values, speed and inherited velocity,
// and their spread over the window so that a moving emitter leaves an even trail.

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

size_t ParticleSystem::EmitFromData(ParticleSystemEmissionState& emissionState, size_t& numContinuous,
                                    const ParticleSystemEmissionData& emissionData, const Vector3f& emitterVelocity,
                                    float fromT, float toT, float dt, float length)
{
    size_t amount = 0;
    EmissionModule::Emit(emissionState, amount, numContinuous, emissionData, emitterVelocity, fromT, toT, dt, length);
    return amount;
}

void ParticleSystem::StartParticles(ParticleSystem& system, ParticleSystemParticles& particles, float, float toT, float dt,
                                    size_t numContinuous, size_t amount, float stepOffset)
{
    if (amount == 0)
        return;
    const ParticleSystemReadOnlyState& roState = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    const size_t count = particles.array_size();
    const size_t limit = size_t(std::max(system.m_InitialModule.m_MaxNumParticles, 0));
    // Over the limit the buffer is cut down to it and nothing starts.
    const size_t newCount = std::min(count + amount, limit);
    particles.array_resize(newCount);
    const size_t first = std::min(newCount, count);
    const Matrix4x4f matrix = roState.useLocalSpace ? Matrix4x4f() : state.localToWorld;
    StartModules(system, roState, state, state.emissionState, state.emitterVelocity, matrix, particles, first, dt, toT,
                 numContinuous, stepOffset);
}

void ParticleSystem::StartModules(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                  ParticleSystemState& state, const ParticleSystemEmissionState& emissionState,
                                  const Vector3f& emitterVelocity, const Matrix4x4f& matrix,
                                  ParticleSystemParticles& particles, size_t fromIndex, float dt, float t,
                                  size_t numContinuous, float stepOffset)
{
    InitialModule& initial = system.m_InitialModule;
    initial.Start(roState, state, particles, matrix, fromIndex, t);
    if (system.m_ShapeModule.GetEnabled())
        system.m_ShapeModule.Start(roState, state, particles, matrix, fromIndex, t);

    size_t count = particles.array_size();
    const float normT = t / roState.lengthInSec;
    const Vector3f inherited = emitterVelocity * initial.m_InheritVelocity;
    for (size_t i = fromIndex; i < count; ++i)
    {
        const float r = GetParticleRandomFloat(particles.randomSeed[i], InitialModule::kStartSpeedRandomOffset);
        particles.velocity[i] = particles.velocity[i] * Evaluate(initial.m_StartSpeed, normT, r) + inherited;
    }

    for (size_t i = fromIndex; i < count;)
    {
        const size_t k = i - fromIndex;
        // Continuous particles spread over the window; bursts are all born at its end.
        const float frac =
            k < numContinuous
                ? std::clamp((float(k) + emissionState.toEmitAccumulator) * emissionState.particleSpacing, 0.0f, 1.0f)
                : 0.0f;
        const float pre = frac * dt;
        UpdateModulesPreSimulationIncremental(system, roState, state, particles, i, i + 1, pre);
        particles.position[i] -= emitterVelocity * (frac + stepOffset) * dt;
        particles.lifetime[i] -= pre;
        if (particles.lifetime[i] < 0.0f)
        {
            // The particle moved into slot i is handled with the same k.
            KillParticle(roState, state, particles, i, count);
            continue;
        }
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * pre;
        if (particles.usesRotationalSpeed)
            particles.rotation[i] += particles.rotationalSpeed[i] * pre;
        if (system.m_SubModule->GetEnabled())
            system.m_SubModule->Update(roState, state, particles, i, i + 1, pre);
        ++i;
    }
    particles.array_resize(count);
}
