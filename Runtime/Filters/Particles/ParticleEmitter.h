#pragma once
// The legacy emitter: owns its particles and creates new ones at a rate (or in one-shot bursts).
// Each frame one static walk runs, per emitter, emission, the animator, the world collider and the
// renderer update, on the main thread. The shapes (ellipsoid, mesh) fill the new particles.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/Rand.h"

class Mesh;

class ParticleEmitter : public Quarn::Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(ParticleEmitter, Component)

public:
    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Every listed emitter, once per frame and once after a scene load.
    static void UpdateAllParticleSystems();

    void UpdateParticleSystem(float dt);
    void TimedEmit(float dt);
    void Emit(unsigned count, float invDeltaTime);
    void CalcOffsets(Vector3f* velocityOffset, Matrix3x3f* rotation, float invDeltaTime);
    void ResetEmitterPos();
    // Fills the particles [firstIndex, end), appended zero-filled.
    virtual void SetupNewParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                                   unsigned firstIndex) = 0;

    ParticleArray& GetParticles() { return m_Particles; }
    const PrivateParticleInfo& GetPrivateInfo() const { return m_PrivateInfo; }
    float GetEmissionRemainder() const { return m_EmissionRemainder; }

    Vector3f m_EmitterPos;
    Vector3f m_PrevEmitterPos;
    float m_EmissionRemainder = 0.0f;
    float m_MinSize = 0.1f;
    float m_MaxSize = 0.1f;
    float m_MinEnergy = 3.0f;
    float m_MaxEnergy = 3.0f;
    float m_MinEmission = 50.0f;
    float m_MaxEmission = 50.0f;
    float m_EmitterVelocityScale = 0.05f;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    Vector3f m_RndVelocity;
    float m_AngularVelocity = 0.0f;
    float m_RndAngularVelocity = 0.0f;
    bool m_RndRotation = false;
    bool m_UseWorldSpace = true;
    bool m_Enabled = true;
    bool m_Emit = true;
    bool m_OneShot = false;
    bool m_ResetPosPending = true;

protected:
    ~ParticleEmitter() override;
    // Size, energy, rotation, angular velocity, colour and velocity of a new particle at position.
    void InitParticle(Particle& p, const Vector3f& position, const Vector3f& velocityOffset, Rand& random) const;

    ParticleArray m_Particles;
    PrivateParticleInfo m_PrivateInfo;

private:
    int m_ListIndex = -1;
};

// Particles start at random points inside an ellipsoid around the emitter.
class EllipsoidParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(EllipsoidParticleEmitter, ParticleEmitter)

public:
    EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    void SetupNewParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                           unsigned firstIndex) override;

    // Radii of the ellipsoid.
    Vector3f m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    // Fraction of the radius inside which no particle starts.
    float m_MinEmitterRange = 0.0f;

protected:
    ~EllipsoidParticleEmitter() override;
};

// Particles start at random vertices of a mesh, which the mesh filter on the game object hands in.
class MeshParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(MeshParticleEmitter, ParticleEmitter)

public:
    MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    void SetupNewParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                           unsigned firstIndex) override;
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }

    PPtr<Mesh> m_Mesh;

protected:
    ~MeshParticleEmitter() override;
};

// The process-wide streams: emission amounts (seed 5), the animator's random force (seed 2) and the
// mesh shape (seed 4). Shared by all emitters, so draws depend on the update order.
Rand& GetEmitterRandom();
Rand& GetAnimatorRandom();
Rand& GetMeshEmitterRandom();

void RegisterClass_ParticleEmitter();
void RegisterClass_EllipsoidParticleEmitter();
void RegisterClass_MeshParticleEmitter();
