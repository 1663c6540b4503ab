#pragma once

// The base of the 2D joints: one Box2D joint between the Rigidbody2D on the joint's own game object
// and a connected Rigidbody2D (or the world's ground body), rebuilt from the stored settings
// whenever the component is enabled, changed or its bodies are rebuilt. Concrete joints only fill
// their Box2D definition.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"

class b2Body;
class b2Joint;
struct b2JointDef;
struct b2Vec2;
class Rigidbody2D;

class Joint2D : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Joint2D, Behaviour)

    Joint2D(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    virtual void Create() = 0;
    // final: the joint goes away for good (reset or destruction) rather than for a rebuild.
    virtual void Cleanup(bool final);
    void ReCreate(bool final);

    PPtr<Rigidbody2D> GetConnectedRigidBody() const { return m_ConnectedRigidBody; }
    void SetConnectedRigidBody(Rigidbody2D* body);
    bool GetCollideConnected() const { return m_CollideConnected; }
    void SetCollideConnected(bool collide);
    b2Joint* GetJoint() const { return m_Joint; }

protected:
    ~Joint2D() override;
    b2Body* FetchBodyA() const;
    b2Body* FetchBodyB() const;
    // The joint's and the connected body's game objects exist and are active.
    bool CanCreate() const;
    void FinalizeCreateJoint(b2JointDef* definition);

private:
    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected;
    b2Joint* m_Joint;
};

class AnchoredJoint2D : public Joint2D
{
    REGISTER_DERIVED_ABSTRACT_CLASS(AnchoredJoint2D, Joint2D)

    AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void CheckConsistency() override;
    void Reset() override;
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);
    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }

protected:
    ~AnchoredJoint2D() override {}
    // The anchors in the two body frames, scaled by the lossy world scales.
    void ScaledAnchors(b2Vec2& anchorA, b2Vec2& anchorB) const;

private:
    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};

void RegisterClass_Joint2D();
void RegisterClass_AnchoredJoint2D();
