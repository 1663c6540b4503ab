#pragma once

// The collider of a vehicle wheel: a kit wheel shape on the attached Rigidbody's actor, with a
// radius, a suspension (travel and spring) and forward and sideways tire friction curves. It needs a
// Rigidbody, has no material and is never a trigger; every change reaches a live shape at once and
// wakes the body.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"

// The five values of a tire force curve.
struct WheelFrictionCurve
{
    float extremumSlip = 1.0F;
    float extremumValue = 0.02F;
    float asymptoteSlip = 2.0F;
    float asymptoteValue = 0.01F;
    float stiffnessFactor = 1000000.0F;

    bool operator!=(const WheelFrictionCurve& other) const;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(WheelFrictionCurve)
};

class WheelCollider : public Collider
{
    REGISTER_DERIVED_CLASS(WheelCollider, Collider)

    WheelCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    bool SupportsMaterial() const override { return false; }
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& anyParent, Vector3f& position, Quaternionf& rotation) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;

    void SetCenter(const Vector3f& center);
    void SetRadius(float radius);
    void SetSuspensionDistance(float distance);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    void SetMass(float mass);
    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    float GetMass() const { return m_Mass; }
    // Scaled by the y of the world scale, never below 0.00001.
    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;

protected:
    ~WheelCollider() override {}

private:
    void WakeBody();

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
};

void RegisterClass_WheelCollider();
