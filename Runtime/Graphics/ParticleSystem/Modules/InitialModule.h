#pragma once
// The module every system has: start values of new particles (lifetime, colour, size, rotation,
// position and direction at the emitter, seed), start speed, inherited emitter velocity and the
// particle limit; gravity in every step; and the regeneration of particles for the closed form.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

class Matrix4x4f;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct ParticleSystemEmitReplay;

class InitialModule : public ParticleSystemModule
{
public:
    // Start speed's random value: the first draw of the particle's seed plus this.
    static constexpr uint32_t kStartSpeedRandomOffset = 0x96AA4DE3u;

    InitialModule() : ParticleSystemModule(true) {}

    // Starts the particles [fromIndex, end of the buffer) at cycle time t; matrix places the emitter.
    void Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
               const Matrix4x4f& matrix, size_t fromIndex, float t);
    // Gravity into the velocities; the per-step contributions of the other modules back to zero.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex, float dt) const;
    // Appends the still living particles of one remembered emission.
    void GenerateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                            ParticleSystemParticles& ps, const ParticleSystemEmitReplay& replay);
    // Physics gravity times the modifier, in simulation space; zero without physics.
    Vector3f GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state) const;

    MinMaxCurve m_StartLifetime;
    MinMaxCurve m_StartSpeed;
    MinMaxGradient m_StartColor;
    MinMaxCurve m_StartSize;
    MinMaxCurve m_StartRotation;
    float m_GravityModifier = 0.0f;
    float m_InheritVelocity = 0.0f;
    int m_MaxNumParticles = 1000;
    Rand m_Random;

private:
    struct StartValues
    {
        ColorRGBA32 color;
        float size;
        float lifetime;
        float rotation;
    };
    // One draw serves every curve (its float) and the colour (its byte).
    StartValues DrawStartValues(float normT);
    void WriteParticle(ParticleSystemParticles& ps, size_t i, const Matrix4x4f& matrix, const StartValues& values,
                       float lifetime);
};
