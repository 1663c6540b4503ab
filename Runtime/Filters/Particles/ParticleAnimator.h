#pragma once
// Ages and moves the legacy emitter's particles: damping, forces, random force, rotation of the
// velocity about an axis, size growth and a colour animation over the life; can destroy its game
// object once the particles are gone.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"

inline constexpr int kParticleAnimatorColorKeys = 5;

class ParticleAnimator : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(ParticleAnimator, Component)

public:
    enum AutodestructState
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1,
        kAutodestructSeenParticles = 2,
    };

    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);

    void UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float dt);
    void UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float dt) const;
    bool WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const;

    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    Vector3f m_RndForce;
    Vector3f m_Force;
    float m_Damping = 1.0f;
    float m_SizeGrow = 0.0f;
    ColorRGBA32 m_ColorAnimation[kParticleAnimatorColorKeys];
    int m_AutodestructState = kAutodestructOff;
    bool m_AnimateColor = false;
    bool m_Frozen = false;

protected:
    ~ParticleAnimator() override;
};

void RegisterClass_ParticleAnimator();
