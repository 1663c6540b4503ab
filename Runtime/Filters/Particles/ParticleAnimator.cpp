/*
 * Advances a particle array by one time step: it ages the particles, drops the dead ones, and
 * recolours, pushes, turns, moves and resizes the rest. UpdateAnimator is the entry point and also
 * destroys the game object once its particles are gone. It must reset info.aabb before
 * UpdateParticles, which only ever grows that box.
 */
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include <cmath>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// At the next processing of delayed calls.
constexpr float kDestroyAtOnce = -100.0f;
// Keeps the phase below 4, so its whole part is at most 3 and the key index 3 - k stays at 0 or
// above.
constexpr float kMaxColorPhase = 4.0f - 0.00001f;

// With w from 0 to 255, floor rounds down whichever way the blend runs: at 255, 0 towards 255
// gives 254, but 255 towards 0 gives 0.
uint8_t Blend(uint8_t a, uint8_t b, int w)
{
    return uint8_t(int(a) + int(std::floor(float((int(b) - int(a)) * w) / 256.0f)));
}
} // namespace

IMPLEMENT_CLASS(ParticleAnimator)

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    for (ColorRGBA32& key : m_ColorAnimation)
        key = ColorRGBA32(255, 255, 255, 255);
}

ParticleAnimator::~ParticleAnimator() {}

bool ParticleAnimator::WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const
{
    // Having emitted and stopped is enough by itself, so particles that came and went between two
    // updates still count.
    return m_AutodestructState != kAutodestructOff && IsWorldPlaying() &&
           (m_AutodestructState == kAutodestructSeenParticles || (info.hadEverEmitted && !info.isEmitting));
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    if (particles.empty())
    {
        if (WillAutoDestructIfNoParticles(info))
            DestroyObjectDelayed(&GetGameObject(), kDestroyAtOnce);
        return;
    }
    if (m_AutodestructState == kAutodestructArmed)
        m_AutodestructState = kAutodestructSeenParticles;
    if (m_Frozen)
        return;
    info.aabb = MinMaxAABB();
    UpdateParticles(particles, info, dt);
    // Growth compounds per second over the longest life: 0.5 for 2 seconds gives 2.25 times. A
    // shrinking particle is largest at birth.
    info.maxParticleSize = m_SizeGrow >= 0.0f
                               ? info.maxEmitterParticleSize * std::pow(1.0f + m_SizeGrow, info.maxEnergy)
                               : info.maxEmitterParticleSize;
}

void ParticleAnimator::UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float dt) const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    const Vector3f forceStep = m_Force * dt;
    const Vector3f axis = info.useWorldSpace ? m_WorldRotationAxis + transform.TransformDirection(m_LocalRotationAxis)
                                             : m_LocalRotationAxis + transform.InverseTransformDirection(m_WorldRotationAxis);
    const Vector3f axisStep = axis * dt;
    // A per-second factor raised to dt does not depend on the frame rate: 0.25 over two
    // half-second steps is 0.5 times 0.5.
    const float damp = std::pow(m_Damping, dt);
    const float grow = std::pow(1.0f + m_SizeGrow, dt);
    const Vector3f rndStep = m_RndForce * dt;
    Rand& random = GetAnimatorRandom();

    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        Particle& p = particles[i];
        p.energy -= dt;
        if (!(p.energy > 0.0f))
        {
            // The last particle fills the gap and i stays put, so the moved one is still processed
            // in this step. Array order is not kept.
            p = particles[count - 1];
            --count;
            particles.resize_uninitialized(count);
            continue;
        }
        if (m_AnimateColor)
        {
            // The phase runs from 4 at birth down to 0, over keys 0 to 4. With 5/8 of the energy
            // left, v = 2.5, k = 2 and w = 128, halfway between keys 2 and 1.
            const float v = std::min(4.0f * p.energy / p.startEnergy, kMaxColorPhase);
            const int k = int(v);
            const int w = int((v - float(k)) * 255.0f + 0.5f);
            const ColorRGBA32& a = m_ColorAnimation[4 - k];
            const ColorRGBA32& b = m_ColorAnimation[3 - k];
            p.color = ColorRGBA32(Blend(a.r, b.r, w), Blend(a.g, b.g, w), Blend(a.b, b.b, w), Blend(a.a, b.a, w));
        }
        const float r1 = random.GetFloat();
        const float r2 = random.GetFloat();
        const float r3 = random.GetFloat();
        // Each axis gets rndStep times 1 - 2r, so r = 0.25 gives half of it and r = 0.75 minus
        // half.
        const Vector3f rnd(rndStep.x * (1.0f - r1) - rndStep.x * r1, rndStep.y * (1.0f - r2) - rndStep.y * r2,
                           rndStep.z * (1.0f - r3) - rndStep.z * r3);
        p.velocity = p.velocity * damp + forceStep + rnd;
        p.velocity += Cross(axisStep, p.velocity);
        p.position += p.velocity * dt;
        p.size *= grow;
        info.aabb.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}
