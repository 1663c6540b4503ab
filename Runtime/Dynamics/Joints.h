#pragma once

// The three simple joints: the fixed joint welds two bodies, the hinge turns them about one axis
// with limits, a motor and a spring, and the spring joint keeps the anchors within a distance range
// with a spring beyond it.

#include "Runtime/Dynamics/Joint.h"

struct JointMotor
{
    float targetVelocity = 0.0F;
    float force = 0.0F;
    int freeSpin = 0;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(JointMotor)
};

// Angles in degrees; the hardness of each end is not stored.
struct JointLimits
{
    float min = 0.0F;
    float minBounce = 0.0F;
    float minHardness = 0.0F;
    float max = 0.0F;
    float maxBounce = 0.0F;
    float maxHardness = 0.0F;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(JointLimits)
};

namespace Quarn
{
class FixedJoint : public Joint
{
    REGISTER_DERIVED_CLASS(FixedJoint, Joint)

    FixedJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void SetEnableCollision(bool enable) override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;

protected:
    ~FixedJoint() override {}
};

class HingeJoint : public Joint
{
    REGISTER_DERIVED_CLASS(HingeJoint, Joint)

    HingeJoint(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void SetEnableCollision(bool enable) override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;

    // Each setter stores and updates a live kit joint.
    void SetLimits(const JointLimits& limits);
    void SetMotor(const JointMotor& motor);
    void SetSpring(const JointSpring& spring);
    void SetUseLimits(bool use);
    void SetUseMotor(bool use);
    void SetUseSpring(bool use);
    const JointLimits& GetLimits() const { return m_Limits; }
    const JointMotor& GetMotor() const { return m_Motor; }
    const JointSpring& GetSpring() const { return m_Spring; }
    // The kit joint's angle (degrees) and speed (degrees per second); 0 without one.
    float GetAngle() const;
    float GetVelocity() const;

protected:
    ~HingeJoint() override {}

private:
    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits;
    bool m_UseMotor;
    bool m_UseSpring;
};

class SpringJoint : public Joint
{
    REGISTER_DERIVED_CLASS(SpringJoint, Joint)

    SpringJoint(MemLabelId label, ObjectCreationMode mode)
        : Super(label, mode), m_MinDistance(0.0F), m_MaxDistance(0.0F), m_Spring(0.0F), m_Damper(0.0F)
    {
    }

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Reset() override;
    void SetEnableCollision(bool enable) override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;

    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetSpring(float spring);
    void SetDamper(float damper);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }

protected:
    ~SpringJoint() override {}

private:
    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};
} // namespace Quarn

void RegisterClass_FixedJoint();
void RegisterClass_HingeJoint();
void RegisterClass_SpringJoint();
