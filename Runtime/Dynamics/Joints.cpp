/*
 * Maps three joint components onto kit joints: the fixed joint is a D6 joint with its motions
 * locked, the hinge a revolute joint and the spring a distance joint. Their Create methods follow
 * one pattern: start a descriptor, take over a simulating joint's state, set the kind's own
 * values, then let the base class finish and load or create. Setters store the value and re-run
 * Create if a kit joint is live. Angles are stored in degrees and converted to radians on the way
 * to the kit.
 */
#include "Runtime/Dynamics/Joints.h"

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

using Quarn::FixedJoint;
using Quarn::HingeJoint;
using Quarn::SpringJoint;

IMPLEMENT_CLASS(FixedJoint)
IMPLEMENT_CLASS(HingeJoint)
IMPLEMENT_CLASS(SpringJoint)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(FixedJoint)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(HingeJoint)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SpringJoint)

template<class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity", kSettingsFieldMask);
    transfer.Transfer(force, "force");
    // The flag is the last byte of the motor's stored form, with no padding added here.
    transfer.Transfer(freeSpin, "freeSpin", kDisplaysCheckBoxMask);
}

// Stored in another order than in memory.
template<class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    // The hardness of the two limits, which HingeJoint::Create also reads, isn't part of the
    // stored form.
    transfer.Transfer(min, "min", kSettingsFieldMask);
    transfer.Transfer(max, "max", kSettingsFieldMask);
    transfer.Transfer(minBounce, "minBounce", kSettingsFieldMask);
    transfer.Transfer(maxBounce, "maxBounce", kSettingsFieldMask);
}

namespace
{
const char* const kHingeLimitsOutOfBounds = "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

// A NaN limit is neither below nor above the range and passes unlogged; the kit refuses it.
float ClampHingeLimit(float degrees, int instanceID)
{
    // A limit of 400 is logged and becomes 360. The caller's stored value isn't changed, so the
    // error comes again with each Create until the limit is set within range.
    if (degrees < -360.0F || degrees > 360.0F)
    {
        ErrorStringObject(kHingeLimitsOutOfBounds, instanceID);
        return std::clamp(degrees, -360.0F, 360.0F);
    }
    return degrees;
}

// The fixed joint: every motion locked.
void LockAll(PhysicsKit::D6JointDesc& desc)
{
    // Three motions along the axes and three around them: with the six locked, the bodies can't
    // move against each other.
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kD6MotionLocked;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::kD6MotionLocked;
}
} // namespace

// ---- Fixed -------------------------------------------------------------------------------------

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    // No anchor or axis is stored, so a loaded fixed joint works with the values already in the
    // component.
    JointTransferConnectedBody(transfer);
    JointTransferPost(transfer);
}
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(FixedJoint)

void FixedJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    LockAll(desc);
    // Locked first, then saved over: a new joint needs the locks from LockAll, while a simulating
    // one brings its own along with its actors and frames.
    if (IsSimulating())
        SaveKitDesc(desc);
    // On failure the base class has already released the kit joint and logged the error, so there
    // is nothing to undo.
    if (FinalizeCreateImpl(desc, false))
        CreateOrLoad(desc);
}

void FixedJoint::ApplySetupAxesToDesc(int flags)
{
    // No LockAll is needed: the shared form fills the descriptor from the live joint, or does
    // nothing when there is none.
    PhysicsKit::D6JointDesc desc;
    ApplySetupAxesWith(desc, flags);
}

void FixedJoint::SetEnableCollision(bool enable)
{
    PhysicsKit::D6JointDesc desc;
    SetEnableCollisionWith(desc, enable);
}

// ---- Hinge -------------------------------------------------------------------------------------

HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_UseLimits(false), m_UseMotor(false), m_UseSpring(false)
{
}

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    // The shared fields go first and the break limits last, as the base fragments expect. The
    // flags are padded before the structures that follow them.
    JointTransferPre(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_UseSpring, "m_UseSpring");
        transfer.Align();
        transfer.Transfer(m_Spring, "m_Spring");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_Limits, "m_Limits");
    }
    JointTransferPost(transfer);
}
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(HingeJoint)

void HingeJoint::Create()
{
    PhysicsKit::RevoluteJointDesc desc;
    // Brings over the actors and frames of a simulating joint, so FinalizeCreateImpl can see
    // whether the bodies changed. The hinge's own values are then overwritten below.
    if (IsSimulating())
        SaveKitDesc(desc);
    // Degrees per second to radians per second: 90 becomes about 1.5708.
    desc.motor.velTarget = JointDegreesToRadians(m_Motor.targetVelocity);
    desc.motor.maxForce = m_Motor.force;
    desc.motor.freeSpin = m_Motor.freeSpin;
    const float low = JointDegreesToRadians(ClampHingeLimit(m_Limits.min, GetInstanceID()));
    const float high = JointDegreesToRadians(ClampHingeLimit(m_Limits.max, GetInstanceID()));
    // The kit gets the smaller angle as its low limit. If they are stored the other way round, as
    // min 90 and max -45, the low limit is -45 with the bounce and hardness of max, so each angle
    // keeps its own settings.
    if (low <= high)
    {
        desc.limit.low = PhysicsKit::JointLimitDesc{low, m_Limits.minBounce, m_Limits.minHardness};
        desc.limit.high = PhysicsKit::JointLimitDesc{high, m_Limits.maxBounce, m_Limits.maxHardness};
    }
    else
    {
        desc.limit.low = PhysicsKit::JointLimitDesc{high, m_Limits.maxBounce, m_Limits.maxHardness};
        desc.limit.high = PhysicsKit::JointLimitDesc{low, m_Limits.minBounce, m_Limits.minHardness};
    }
    desc.spring.spring = m_Spring.spring;
    desc.spring.damper = m_Spring.damper;
    desc.spring.targetValue = JointDegreesToRadians(m_Spring.targetPosition);
    // Assigned rather than added to, because the saved descriptor may still carry a flag that has
    // since been switched off. Values of unused features are filled in but stay without effect.
    desc.flags = (m_UseLimits ? uint32_t(PhysicsKit::kRevoluteLimitEnabled) : 0u) | (m_UseMotor ? uint32_t(PhysicsKit::kRevoluteMotorEnabled) : 0u) |
                 (m_UseSpring ? uint32_t(PhysicsKit::kRevoluteSpringEnabled) : 0u);
    if (FinalizeCreateImpl(desc, false))
        CreateOrLoad(desc);
}

void HingeJoint::ApplySetupAxesToDesc(int flags)
{
    // The descriptor's class selects the revolute case in the base class's save and load.
    PhysicsKit::RevoluteJointDesc desc;
    ApplySetupAxesWith(desc, flags);
}

void HingeJoint::SetEnableCollision(bool enable)
{
    PhysicsKit::RevoluteJointDesc desc;
    SetEnableCollisionWith(desc, enable);
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    // Stored as given; range and order are dealt with in Create.
    m_Limits = limits;
    UpdateIfLive();
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    UpdateIfLive();
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    UpdateIfLive();
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    // The limit values stay stored while the feature is off, so switching it on again brings them
    // back.
    UpdateIfLive();
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    UpdateIfLive();
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    UpdateIfLive();
}

float HingeJoint::GetAngle() const
{
    PhysicsKit::RevoluteJoint* joint = m_Joint != nullptr ? m_Joint->isRevoluteJoint() : nullptr;
    // The kit works in radians: half of pi is returned as 90. Without a live hinge the result is
    // 0, which can't be told from a hinge at rest.
    return joint != nullptr ? joint->getAngle() * (180.0F / 3.14159274F) : 0.0F;
}

float HingeJoint::GetVelocity() const
{
    PhysicsKit::RevoluteJoint* joint = m_Joint != nullptr ? m_Joint->isRevoluteJoint() : nullptr;
    return joint != nullptr ? joint->getVelocity() * (180.0F / 3.14159274F) : 0.0F;
}

// ---- Spring ------------------------------------------------------------------------------------

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    // This form leaves out the axis, as a distance joint is set by its two anchors.
    JointTransferPreNoAxis(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Spring, "m_Spring", kSettingsFieldMask);
        transfer.Transfer(m_Damper, "m_Damper", kSettingsFieldMask);
        transfer.Transfer(m_MinDistance, "m_MinDistance", kSettingsFieldMask);
        transfer.Transfer(m_MaxDistance, "m_MaxDistance", kSettingsFieldMask);
    }
    JointTransferPost(transfer);
}
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SpringJoint)

void SpringJoint::Reset()
{
    Super::Reset();
    // Reset sets stored values alone; a live kit joint takes them at the next Create.
    m_MinDistance = 0.0F;
    m_MaxDistance = 0.5F;
    m_Spring = 2.0F;
    m_Damper = 0.2F;
}

void SpringJoint::Create()
{
    PhysicsKit::DistanceJointDesc desc;
    if (IsSimulating())
        SaveKitDesc(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    // The two distances may be stored in either order: a minimum of 2 and a maximum of 0.5 give
    // the range 0.5 to 2.
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
    // Added to the flags already there, unlike the hinge's: these three are on for each spring
    // joint, so none has to be cleared.
    desc.flags |= PhysicsKit::kDistanceMaxEnabled | PhysicsKit::kDistanceMinEnabled | PhysicsKit::kDistanceSpringEnabled;
    if (FinalizeCreateImpl(desc, false))
        CreateOrLoad(desc);
}

void SpringJoint::ApplySetupAxesToDesc(int flags)
{
    PhysicsKit::DistanceJointDesc desc;
    ApplySetupAxesWith(desc, flags);
}

void SpringJoint::SetEnableCollision(bool enable)
{
    // The shared form changes the live joint through this descriptor, then stores the setting,
    // which also happens without a live joint.
    PhysicsKit::DistanceJointDesc desc;
    SetEnableCollisionWith(desc, enable);
}

void SpringJoint::SetMinDistance(float distance)
{
    // A minimum above the maximum is accepted and stored; Create sorts the two without changing
    // the fields.
    m_MinDistance = distance;
    UpdateIfLive();
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    UpdateIfLive();
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    UpdateIfLive();
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    UpdateIfLive();
}
