#pragma once
// Bounces the legacy emitter's particles off the physics scene: one ray per particle along its last
// step, a reflected and scaled velocity at a hit, energy taken per collision, and the particle
// collision message to both sides.

#include <cstdint>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"

class WorldParticleCollider : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Component)

public:
    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);

    void UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float dt);

    float m_MinKillVelocity = 0.0f;
    float m_BounceFactor = 0.5f;
    float m_CollisionEnergyLoss = 0.0f;
    uint32_t m_CollidesWith = 0xFFFFFFFFu;
    bool m_SendCollisionMessage = false;

protected:
    ~WorldParticleCollider() override;
};

void RegisterClass_WorldParticleCollider();
