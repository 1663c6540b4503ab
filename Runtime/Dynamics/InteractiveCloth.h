#pragma once

// A free piece of cloth made from a mesh, simulated in world space in the main physics scene with
// the rigid bodies: it collides with colliders, hangs from the colliders it is attached to at
// creation, can tear, hold pressure and push bodies back. The cloth renderer draws it.

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Collider;

struct ClothAttachment
{
    QUARN_DECLARE_SERIALIZE(ClothAttachment)

    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;
};

namespace Quarn
{
class InteractiveCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(InteractiveCloth, Cloth)

    InteractiveCloth(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void FixedUpdate() override;
    void ProcessMeshForRenderer() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    void Create() override;

    // False when the collider has no kit shape; a null collider is no failure.
    bool AttachToCollider(Collider* collider, bool tearable, bool twoWay);

    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    void SetDensity(float value);
    float GetDensity() const { return m_Density; }
    void SetPressure(float value);
    float GetPressure() const { return m_Pressure; }
    void SetCollisionResponse(float value);
    float GetCollisionResponse() const { return m_CollisionResponse; }
    void SetTearFactor(float value);
    float GetTearFactor() const { return m_TearFactor; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void SetAttachmentResponse(float value);
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    void SetAttachedColliders(const dynamic_array<ClothAttachment>& attachments) { m_AttachedColliders = attachments; }
    const dynamic_array<ClothAttachment>& GetAttachedColliders() const { return m_AttachedColliders; }
    bool IsTorn() const { return m_Torn; }

protected:
    ~InteractiveCloth() override {}

private:
    // The kit made vertices by tearing: a torn cloth holds no pressure.
    void CheckTearing();

    float m_Friction;
    float m_Density;
    float m_Pressure;
    float m_CollisionResponse;
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    float m_TearFactor;
    dynamic_array<ClothAttachment> m_AttachedColliders;
    bool m_Torn = false;
    PPtr<Mesh> m_CachedMesh;
};
} // namespace Quarn

void RegisterClass_InteractiveCloth();
