// The closed form: emissions remembered as replays and the living particles regenerated from their
// age; and the bounds, predicted from the settings when they allow the closed form.

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
float LargestValue(const MinMaxCurve& curve)
{
    const Vector2f range = curve.FindMinMax();
    return std::max(range.x, range.y);
}

// Constant and random-between-constants curves always qualify; other modes need their polynomial
// form.
bool FitsPolynomialForms(const MinMaxCurve& curve)
{
    return curve.m_Mode == kCurveModeScalar || curve.m_Mode == kCurveModeRandomScalars || curve.m_UsePolynomial;
}

bool FitsPolynomialForms(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    return FitsPolynomialForms(x) && FitsPolynomialForms(y) && FitsPolynomialForms(z);
}

// Starting from min = +infinity and max = -infinity, the first point sets both corners.
void Grow(Vector3f& min, Vector3f& max, const Vector3f& p)
{
    min = Vector3f(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vector3f(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}
} // namespace

bool ParticleSystem::CalculateSupportsProcedural() const
{
    // Rotation by speed, external forces and the velocity limit have no closed form; a force drawn
    // anew every frame has none either.
    const VelocityModule& velocity = *m_VelocityModule;
    const ForceModule& force = *m_ForceModule;
    // A disabled module never stands in the way, whatever its curves hold. Local space is required
    // because UpdateProcedural has just one current matrix for all replays, not the one each
    // emission happened under.
    return m_ReadOnlyState->useLocalSpace && !m_RotationBySpeedModule->GetEnabled() &&
           !m_ExternalForcesModule->GetEnabled() && !m_ClampVelocityModule->GetEnabled() &&
           (!m_RotationModule->GetEnabled() || FitsPolynomialForms(m_RotationModule->m_Curve)) &&
           (!velocity.GetEnabled() || FitsPolynomialForms(velocity.m_X, velocity.m_Y, velocity.m_Z)) &&
           (!force.GetEnabled() || (!force.m_RandomizePerFrame && FitsPolynomialForms(force.m_X, force.m_Y, force.m_Z)));
}

// Stretched rendering is turned down before the state is looked at. That also sends UpdateBounds
// to its measuring branch, the one that includes the stretched tails.
bool ParticleSystem::CheckSupportsProcedural(const ParticleSystem& system)
{
    if (const ParticleSystemRenderer* renderer = GetParticleSystemRenderer(system))
    {
        if (renderer->GetData().renderMode == kParticleRenderStretched)
            return false;
    }
    return system.m_State->supportsProcedural && !system.m_State->invalidateProcedural;
}

// Records the emission without touching the particle arrays; UpdateProcedural creates the
// particles from the replay.
void ParticleSystem::StartParticlesProcedural(ParticleSystem& system, ParticleSystemParticles&, float, float toT, float dt,
                                              size_t numContinuous, size_t amount)
{
    ParticleSystemState& state = *system.m_State;
    size_t existing = 0;
    for (const ParticleSystemEmitReplay& replay : state.emitReplay)
        existing += replay.particleCount;
    // Cuts the emission to the room left: with a maximum of 100, 90 remembered and 25 asked for,
    // the replay gets 10. A negative maximum is raised to 0 first, since the cast to size_t would
    // turn it into a huge limit.
    const size_t allowed = std::min(existing + amount, size_t(std::max(system.m_InitialModule.m_MaxNumParticles, 0)));
    if (allowed <= existing)
        return;
    ParticleSystemEmitReplay replay;
    replay.t = toT;
    replay.aliveTime = 0.0f;
    replay.toEmitAccumulator = state.emissionState.toEmitAccumulator;
    // Multiplying by dt puts the spacing in the same time unit as aliveTime, to which it is later
    // added.
    replay.emissionSpacing = dt * state.emissionState.particleSpacing;
    replay.particleCount = uint32_t(allowed - existing);
    // Not reduced by the cap above. If it exceeds particleCount, all particles of the replay count
    // as continuous.
    replay.numContinuous = uint32_t(numContinuous);
    replay.randomSeed = 0;
    state.emitReplay.push_back(replay);
}

// Rebuilds the whole particle set from the replays on each call; nothing written to the particle
// arrays earlier survives.
void ParticleSystem::UpdateProcedural(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                      ParticleSystemState& state, ParticleSystemParticles& particles)
{
    InitialModule& initial = system.m_InitialModule;
    const Matrix4x4f matrix = roState.useLocalSpace ? Matrix4x4f() : state.localToWorld;
    particles.array_resize(0);
    // The header has no increment: j advances only past a replay that still has particles, because
    // a removed one is replaced by another that must be handled in the same slot.
    for (size_t j = 0; j < state.emitReplay.size();)
    {
        const ParticleSystemEmitReplay replay = state.emitReplay[j];
        const size_t first = particles.array_size();
        initial.GenerateProcedural(roState, state, particles, replay);
        // This is the array size after the replay was appended, so it is an end index: the
        // replay's particles are [first, count).
        const size_t count = particles.array_size();
        if (count == first)
        {
            // Every particle of the replay has died: the last replay takes its slot.
            state.emitReplay[j] = state.emitReplay.back();
            state.emitReplay.pop_back();
            continue;
        }
        if (system.m_ShapeModule.GetEnabled())
            system.m_ShapeModule.Start(roState, state, particles, matrix, first, replay.t);
        const Vector3f g = initial.GetGravity(roState, state);
        // The speed curve is read at the emission time and the random factor comes from the
        // particle's seed, so each rebuild gives a particle the same start speed.
        const float normT = replay.t / roState.lengthInSec;
        for (size_t i = first; i < count; ++i)
        {
            // Restarts at 0 for each replay. With aliveTime 1, toEmitAccumulator 0.5 and
            // emissionSpacing 0.01, the particle with k = 2 is 1 + 2.5 * 0.01 = 1.025 old.
            const size_t k = i - first;
            const float r = GetParticleRandomFloat(particles.randomSeed[i], InitialModule::kStartSpeedRandomOffset);
            // Scales the start velocity in place, so the shape has to have run before this.
            particles.velocity[i] *= Evaluate(initial.m_StartSpeed, normT, r);
            // Continuous particles are spread back over the emission step, bursts born at its end.
            const float age = k < replay.numContinuous
                                  ? replay.aliveTime + (float(k) + replay.toEmitAccumulator) * replay.emissionSpacing
                                  : replay.aliveTime;
            // Motion under constant acceleration, using the start velocity; gravity may be added
            // to the velocity only afterwards. On one axis, speed 10, gravity -10 and age 2 give
            // 20 - 20 = 0, and then a velocity of -10.
            particles.position[i] += particles.velocity[i] * age + g * 0.5f * (age * age);
            particles.velocity[i] += g * age;
        }
        ++j;
    }
    // The modules take the full arrays, so they run once after the last replay, on particles that
    // already include start speed and gravity.
    if (system.m_RotationModule->GetEnabled())
        system.m_RotationModule->UpdateProcedural(state, particles);
    if (system.m_VelocityModule->GetEnabled())
        system.m_VelocityModule->UpdateProcedural(roState, state, particles);
    if (system.m_ForceModule->GetEnabled())
        system.m_ForceModule->UpdateProcedural(roState, state, particles);
}

// Returns false when a module cannot bound its displacement. min and max are then already partly
// written, and the caller has to discard them.
bool ParticleSystem::PredictBounds(const ParticleSystem& system, const ParticleSystemState& state, Vector3f& min,
                                   Vector3f& max)
{
    // Around the emitter origin along its z axis, the start direction.
    const InitialModule& initial = system.m_InitialModule;
    const float lifetime = LargestValue(initial.m_StartLifetime);
    const Vector2f speeds = initial.m_StartSpeed.FindMinMax();
    // Distances are signed, so a negative speed reaches behind the emitter: speeds of -2 to 5 over
    // a lifetime of 3 give -6 and 15. The box starts at the origin and therefore includes the
    // birth point.
    const float d0 = lifetime * std::min(speeds.x, speeds.y);
    const float d1 = lifetime * std::max(speeds.x, speeds.y);
    min = max = Vector3f::zero;
    Grow(min, max, Vector3f(0.0f, 0.0f, d0));
    Grow(min, max, Vector3f(0.0f, 0.0f, d1));
    if (system.m_ShapeModule.GetEnabled())
    {
        MinMaxAABB reach(min, max);
        system.m_ShapeModule.CalculateProceduralBounds(reach, state.emitterScale, Vector2f(d0, d1));
        min = reach.m_Min;
        max = reach.m_Max;
    }
    // Gravity's offset at the end of the longest life. Young particles have barely fallen, so the
    // box grows only towards the pull: gravity -10 on y over 2 seconds gives -20, which lowers
    // min.y by 20 and leaves max.y alone.
    const Vector3f b = initial.GetGravity(*system.m_ReadOnlyState, state) * 0.5f * (lifetime * lifetime);
    max += Vector3f(std::max(b.x, 0.0f), std::max(b.y, 0.0f), std::max(b.z, 0.0f));
    min += Vector3f(std::min(b.x, 0.0f), std::min(b.y, 0.0f), std::min(b.z, 0.0f));

    // A curve whose integral cannot be bounded leaves the particles to be measured.
    MinMaxAABB displacement;
    if (system.m_VelocityModule->GetEnabled())
    {
        if (!system.m_VelocityModule->CalculateProceduralBounds(displacement, state.localToWorld, lifetime))
            return false;
        // Adding the extremes of separate offsets covers each combination of them, at the price of
        // a box that can be larger than needed.
        min += displacement.m_Min;
        max += displacement.m_Max;
    }
    if (system.m_ForceModule->GetEnabled())
    {
        if (!system.m_ForceModule->CalculateProceduralBounds(displacement, state.localToWorld, lifetime))
            return false;
        min += displacement.m_Min;
        max += displacement.m_Max;
    }
    return true;
}

void ParticleSystem::UpdateBounds(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                  ParticleSystemState& state)
{
    const size_t count = particles.array_size();
    // With no particles to measure, the box would keep its inverted infinite corners, so an empty
    // system gets a zero-size box at the origin.
    if (count == 0)
    {
        state.minMaxAABB = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    Vector3f min = Vector3f::infinityVec, max = -Vector3f::infinityVec;
    const InitialModule& initial = system.m_InitialModule;
    if (!CheckSupportsProcedural(system) || !PredictBounds(system, state, min, max))
    {
        // Reset again because a failed PredictBounds leaves its partial result in both corners.
        min = Vector3f::infinityVec;
        max = -Vector3f::infinityVec;
        for (size_t i = 0; i < count; ++i)
            Grow(min, max, particles.position[i]);
        // Stretched particles reach back along their velocity, scaled by the total speed.
        const ParticleSystemRenderer* renderer = GetParticleSystemRenderer(system);
        if (renderer != nullptr && renderer->GetData().renderMode == kParticleRenderStretched)
        {
            const ParticleSystemRendererData& data = renderer->GetData();
            for (size_t i = 0; i < count; ++i)
            {
                const float sqrSpeed = SqrMagnitude(particles.velocity[i] + particles.animatedVelocity[i]);
                // A particle that hardly moves has no usable direction, and the division by its
                // speed below would blow up.
                if (sqrSpeed <= Vector3f::epsilon)
                    continue;
                // k multiplies the velocity. With velocity length 5, no animated velocity,
                // velocityScale 0.1, lengthScale 2 and size 1, k = 0.1 + 2 / 5 = 0.5, so the tail
                // lies 2.5 behind the particle.
                const float k = data.velocityScale + data.lengthScale * particles.size[i] / std::sqrt(sqrSpeed);
                Grow(min, max, particles.position[i] - particles.velocity[i] * k);
            }
        }
    }

    // The box so far holds points only; the margin adds the particles' extent. A largest start
    // size of 2 gives 1.42, and a size curve peaking at 1.5 raises it to 2.13. Both size modules
    // multiply, so the peaks are combined even if no particle reaches them together.
    float margin = 0.71f * LargestValue(initial.m_StartSize);
    if (system.m_SizeModule->GetEnabled())
        margin *= LargestValue(system.m_SizeModule->m_Curve);
    if (system.m_SizeBySpeedModule->GetEnabled())
        margin *= LargestValue(system.m_SizeBySpeedModule->m_Curve);
    // minSizeMargin is a lower limit, applied after the curves so that they cannot shrink the
    // margin below it.
    margin = std::max(margin, state.minSizeMargin);
    const Vector3f m(margin, margin, margin);
    state.minMaxAABB = MinMaxAABB(min - m, max + m);
}
