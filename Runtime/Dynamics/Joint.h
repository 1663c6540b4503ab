#pragma once

// The base of the joints: ties the Rigidbody of its game object to a connected Rigidbody or to the
// world through one kit joint. It computes both bodies' joint frames from the anchor and axis,
// fills the parts of the kit descriptor every kind shares (actors, frames, break limits, collision
// flag, user data) and makes, updates and releases the kit joint as the component is loaded,
// activated, edited and destroyed. A kit joint that breaks is reported by the physics manager,
// which sends "OnJointBreak" and destroys the component.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

namespace PhysicsKit
{
class Joint;
struct JointDesc;
}
class Rigidbody;
class Transform;

// A spring with its damper and rest position (degrees for a hinge); also a wheel's suspension.
struct JointSpring
{
    float spring = 0.0F;
    float damper = 0.0F;
    float targetPosition = 0.0F;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(JointSpring)
};

namespace Quarn
{
class Joint : public Component
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Joint, Component)

    // Bits of the frame flags: the axes and normals, the anchors.
    enum
    {
        kSetupAxes = 1,
        kSetupAnchors = 2,
        kSetupAll = 3
    };

    Joint(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    virtual void SetEnableCollision(bool enable);
    // The joint point, axis and normal in world space.
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    virtual void Create() = 0;
    virtual void ApplySetupAxesToDesc(int flags) = 0;

    void Cleanup();
    void SetupAxes(PhysicsKit::JointDesc& desc, int flags);
    Vector3f CalculateGlobalConnectedAnchor(bool autoConfigure);
    // False (with the error) when the game object has no body to join.
    bool FinalizeCreateImpl(PhysicsKit::JointDesc& desc, bool swapBodies);

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    void SetConnectedBody(PPtr<Rigidbody> body);
    PhysicsKit::Joint* GetKitJoint() const { return m_Joint; }
    // The break report: the kit releases the joint itself.
    void ForgetKitJoint() { m_Joint = nullptr; }

protected:
    ~Joint() override;

    bool IsActiveGameObject() const;
    // A setting changed: a live kit joint takes it at once.
    void UpdateIfLive();
    // The kit joint's settings into a descriptor of its kind, and back.
    void SaveKitDesc(PhysicsKit::JointDesc& desc) const;
    void LoadKitDesc(const PhysicsKit::JointDesc& desc);
    bool IsSimulating() const;
    // The last step of Create: load a live joint, or make one.
    void CreateOrLoad(const PhysicsKit::JointDesc& desc);
    // The shared forms of ApplySetupAxesToDesc and SetEnableCollision over a default descriptor.
    void ApplySetupAxesWith(PhysicsKit::JointDesc& desc, int flags);
    void SetEnableCollisionWith(PhysicsKit::JointDesc& desc, bool enable);

    template<class TransferFunction> void JointTransferPre(TransferFunction& transfer);
    template<class TransferFunction> void JointTransferPreNoAxis(TransferFunction& transfer);
    template<class TransferFunction> void JointTransferPost(TransferFunction& transfer);
    template<class TransferFunction> void JointTransferConnectedBody(TransferFunction& transfer);

    PhysicsKit::Joint* m_Joint;
    bool m_AutoConfigureConnectedAnchor;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    bool m_DidSetupAxes;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision;
    PPtr<Rigidbody> m_ConnectedBody;

private:
    Transform* ConnectedTransform() const;
};
} // namespace Quarn

// Degrees to radians in single precision with the float nearest to pi.
float JointDegreesToRadians(float degrees);

void RegisterClass_Joint();
