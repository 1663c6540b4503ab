/*
 * Translates the stored settings of both joints into the kit's D6 description and loads it into a
 * live joint or creates one from it. Create starts from the live joint's description when there is
 * one, writes the settings over it and lets the base finish it. Changing an axis takes a shorter
 * way: the description is read back, only the frames are computed again and the result is loaded.
 * The character joint also records a hinge rotation whenever its frames are computed, which its
 * rotation drive needs later.
 */
#include "Runtime/Dynamics/D6Joints.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

using Quarn::CharacterJoint;
using Quarn::ConfigurableJoint;

IMPLEMENT_CLASS(CharacterJoint)
IMPLEMENT_CLASS_HAS_INIT(ConfigurableJoint)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(CharacterJoint)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(ConfigurableJoint)

template<class TransferFunction>
void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit", kSettingsFieldMask);
    transfer.Transfer(bounciness, "bounciness", kSettingsFieldMask);
    transfer.Transfer(spring, "spring", kSettingsFieldMask);
    transfer.Transfer(damper, "damper", kSettingsFieldMask);
}

template<class TransferFunction>
void JointDrive::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(mode, "mode", kSettingsFieldMask);
    transfer.Transfer(positionSpring, "positionSpring", kSettingsFieldMask);
    transfer.Transfer(positionDamper, "positionDamper", kSettingsFieldMask);
    transfer.Transfer(maximumForce, "maximumForce", kSettingsFieldMask);
}

namespace
{
// Only the angle changes unit; bounciness, spring and damper reach the kit as stored.
PhysicsKit::JointLimitSoftDesc AngularLimit(const SoftJointLimit& limit)
{
    return PhysicsKit::JointLimitSoftDesc{JointDegreesToRadians(limit.limit), limit.bounciness, limit.spring, limit.damper};
}

// Low and high of a twist, exchanged whole when the low end is above the high one.
void SetTwist(PhysicsKit::D6JointDesc& desc, const SoftJointLimit& low, const SoftJointLimit& high)
{
    desc.twistLimit.low = AngularLimit(low);
    desc.twistLimit.high = AngularLimit(high);
    // A low end of 30 and a high end of -10 reach the kit as -10 and 30, each with its own spring
    // and damper. Only the description is put in order; the joint's stored limits stay as they
    // were set.
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
}

PhysicsKit::JointDriveDesc Drive(const JointDrive& drive)
{
    return PhysicsKit::JointDriveDesc{uint32_t(drive.mode), drive.positionSpring, drive.positionDamper, drive.maximumForce};
}

// The character joint calls this on every path that loads a description, so its three angular
// motions end up limited whatever the saved description held.
void LimitAngularMotions(PhysicsKit::D6JointDesc& desc)
{
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::kD6MotionLimited;
}

// Trades slots 0 and 1 of the frames and leaves the rest of the description alone. It is its own
// inverse: a second call restores the first order, which ApplySetupAxesToDesc relies on.
void ExchangeFrames(PhysicsKit::JointDesc& desc)
{
    std::swap(desc.localNormal[0], desc.localNormal[1]);
    std::swap(desc.localAxis[0], desc.localAxis[1]);
    std::swap(desc.localAnchor[0], desc.localAnchor[1]);
}

// The other members keep their defaults, so the limit has no bounciness, spring or damper.
SoftJointLimit Limit(float degrees)
{
    SoftJointLimit limit;
    limit.limit = degrees;
    return limit;
}
} // namespace

// ---- Character ---------------------------------------------------------------------------------

CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_DriveType(0)
    , m_DriveTargetRotation(0.0F, 0.0F, 0.0F, 1.0F)
    , m_DriveTargetAngularVelocity(0.0F, 0.0F, 0.0F)
    , m_HingeSpaceRotation(0.0F, 0.0F, 0.0F, 1.0F)
    , m_SwingAxis(0.0F, 1.0F, 0.0F)
    // A loaded joint keeps the drive values of one added at run time.
    , m_DriveSpring(50.0F)
    , m_DriveDamper(5.0F)
    , m_DriveMaximumForce(20.0F)
{
}

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    // None of these fields refers to another object, so a transfer that only remaps references
    // runs just the two base calls around them.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_SwingAxis, "m_SwingAxis");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    }
    JointTransferPost(transfer);
}
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(CharacterJoint)

void CharacterJoint::Reset()
{
    Super::Reset();
    m_DriveSpring = 50.0F;
    m_DriveDamper = 5.0F;
    m_DriveMaximumForce = 20.0F;
    // Whole limits are assigned, so a spring or damper set earlier is cleared together with the
    // angle. The twist may then run from -20 to 70 degrees.
    m_LowTwistLimit = Limit(-20.0F);
    m_HighTwistLimit = Limit(70.0F);
    m_Swing1Limit = Limit(40.0F);
    m_Swing2Limit = Limit(0.0F);
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN limit passes through std::clamp; the kit refuses the joint's description for it.
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0F, 180.0F);
    // The twist ends are signed angles, while a swing is a single opening angle that cannot be
    // negative: a twist of -200 becomes -180 and a swing of -30 becomes 0. A low twist above the
    // high one is left as it is here and put in order by SetTwist.
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0F, 180.0F);
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0F, 180.0F);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0F, 180.0F);
}

// Gives the joint frame in world space and, as a side effect, stores the rotation that
// UpdateTargetRotation uses. That stored value belongs to the transform's rotation at the time of
// this call.
void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    // An axis too short to give a direction is replaced by local x, since it could not be
    // normalized.
    Vector3f localAxis = SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1.0F, 0.0F, 0.0F) : m_Axis;
    Vector3f swing = m_SwingAxis;
    // The axis comes first and keeps its direction; the swing axis is the one bent to a right
    // angle with it.
    OrthoNormalize(&localAxis, &swing);
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(localAxis);
    normal = transform.TransformDirection(swing);
    // The third direction completes the basis from which the quaternion is taken.
    const Vector3f binormal = Cross(axis, normal);
    Matrix3x3f basis;
    basis.SetOrthoNormalBasisInverse(axis, normal, binormal);
    Quaternionf hinge;
    MatrixToQuaternion(basis, hinge);
    m_HingeSpaceRotation = hinge * Conjugate(transform.GetRotation());
}

void CharacterJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    // Whatever is not overwritten below carries over from the live joint.
    if (IsSimulating())
        SaveKitDesc(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kD6MotionLocked;
    SetTwist(desc, m_LowTwistLimit, m_HighTwistLimit);
    desc.swing1Limit = AngularLimit(m_Swing1Limit);
    desc.swing2Limit = AngularLimit(m_Swing2Limit);
    LimitAngularMotions(desc);
    desc.driveAngularVelocity = ToKit(m_DriveTargetAngularVelocity);
    desc.flags = PhysicsKit::kD6SlerpDrive;
    const PhysicsKit::JointDriveDesc drive{m_DriveType, m_DriveSpring, m_DriveDamper, m_DriveMaximumForce};
    // The same drive goes into all three angular slots, although the flag above selects the slerp
    // drive.
    desc.slerpDrive = desc.twistDrive = desc.swingDrive = drive;
    // When the base declines, no joint is created or loaded and the drive target stays untouched.
    if (!FinalizeCreateImpl(desc, false))
        return;
    CreateOrLoad(desc);
    // Has to follow CreateOrLoad, because SetTargetRotation ignores its argument while there is no
    // joint. The target starts at the object's present rotation.
    SetTargetRotation(GetGameObject().GetComponentTransform().GetRotation());
}

void CharacterJoint::ApplySetupAxesToDesc(int flags)
{
    // Without a live joint there is nothing to load; the stored axis is used when Create next
    // computes the frames.
    if (!IsActiveGameObject() || m_Joint == nullptr)
        return;
    PhysicsKit::D6JointDesc desc;
    SaveKitDesc(desc);
    LimitAngularMotions(desc);
    SetupAxes(desc, flags);
    LoadKitDesc(desc);
}

void CharacterJoint::SetEnableCollision(bool enable)
{
    // The live joint is changed by one flag in its own description, so its other settings survive.
    // The base call below runs with or without a joint.
    if (m_Joint != nullptr)
    {
        PhysicsKit::D6JointDesc desc;
        SaveKitDesc(desc);
        if (enable)
            desc.jointFlags |= PhysicsKit::kJointCollisionEnabled;
        else
            desc.jointFlags &= ~uint32_t(PhysicsKit::kJointCollisionEnabled);
        LimitAngularMotions(desc);
        LoadKitDesc(desc);
    }
    Joint::SetEnableCollision(enable);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    // The axis is stored first, because the frames are computed from the member.
    ApplySetupAxesToDesc(kSetupAxes);
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    if (m_Joint != nullptr)
    {
        // Scaled to unit length, so (0, 0, 0, 2) is stored as (0, 0, 0, 1). A length below 1e-5
        // gives the identity instead of a division by almost zero.
        const float length = Magnitude(rotation);
        m_DriveTargetRotation = length < 1e-5F ? Quaternionf(0.0F, 0.0F, 0.0F, 1.0F) : rotation / length;
    }
    // Runs even when nothing was stored; it checks for the joint itself.
    UpdateTargetRotation();
}

void CharacterJoint::UpdateTargetRotation()
{
    PhysicsKit::D6Joint* joint = m_Joint != nullptr ? m_Joint->isD6Joint() : nullptr;
    if (joint == nullptr)
        return;
    // Conjugating by the hinge rotation expresses the inverted target in the hinge's frame. An
    // identity target gives c * Conjugate(c), which is the identity again for a unit c.
    const Quaternionf& c = m_HingeSpaceRotation;
    joint->setDriveOrientation(ToKit(c * Conjugate(m_DriveTargetRotation) * Conjugate(c)));
}

// ---- Configurable ------------------------------------------------------------------------------

ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_XMotion(2)
    , m_YMotion(2)
    , m_ZMotion(2)
    , m_AngularXMotion(2)
    , m_AngularYMotion(2)
    , m_AngularZMotion(2)
    , m_ProjectionMode(0)
    , m_ProjectionDistance(0.1F)
    , m_ProjectionAngle(5.0F)
    , m_RotationDriveMode(0)
    , m_ConfiguredInWorldSpace(false)
    , m_SwapBodies(false)
    , m_TargetPosition(0.0F, 0.0F, 0.0F)
    , m_TargetRotation(0.0F, 0.0F, 0.0F, 1.0F)
    , m_TargetVelocity(0.0F, 0.0F, 0.0F)
    , m_TargetAngularVelocity(0.0F, 0.0F, 0.0F)
    , m_SecondaryAxis(0.0F, 0.0F, 0.0F)
{
}

template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
        transfer.Transfer(m_XMotion, "m_XMotion");
        transfer.Transfer(m_YMotion, "m_YMotion");
        transfer.Transfer(m_ZMotion, "m_ZMotion");
        transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
        transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
        transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
        transfer.Transfer(m_TargetPosition, "m_TargetPosition");
        transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
        transfer.Transfer(m_XDrive, "m_XDrive");
        transfer.Transfer(m_YDrive, "m_YDrive");
        transfer.Transfer(m_ZDrive, "m_ZDrive");
        transfer.Transfer(m_TargetRotation, "m_TargetRotation");
        transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
        transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
        transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
        transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
        transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
        transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
        transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
        transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
        transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
        transfer.Transfer(m_SwapBodies, "m_SwapBodies");
        // The two bools above can leave the data off its alignment, so it is padded before the
        // base transfers the rest.
        transfer.Align();
    }
    JointTransferPost(transfer);
}
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(ConfigurableJoint)

void ConfigurableJoint::Reset()
{
    Super::Reset();
    // All six motions start free. The zero limits set below therefore hold nothing back until a
    // motion is set to limited.
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1F;
    m_ProjectionAngle = 5.0F;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    m_TargetRotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    m_SecondaryAxis = Vector3f(0.0F, 1.0F, 0.0F);
}

// Stores the values without touching a live joint; they take effect with the next Create. They go
// to the kit unchanged, so they must be valid motion numbers.
void ConfigurableJoint::SetMotions(int x, int y, int z, int angularX, int angularY, int angularZ)
{
    m_XMotion = x;
    m_YMotion = y;
    m_ZMotion = z;
    m_AngularXMotion = angularX;
    m_AngularYMotion = angularY;
    m_AngularZMotion = angularZ;
}

void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    Vector3f localAxis = SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1.0F, 0.0F, 0.0F) : m_Axis;
    Vector3f secondary = m_SecondaryAxis;
    OrthoNormalize(&localAxis, &secondary);
    anchor = transform.TransformPoint(m_Anchor);
    // In world space the two axes are used as stored, and turning the object does not turn them.
    // The anchor is a local point in both cases and has been transformed above.
    if (m_ConfiguredInWorldSpace)
    {
        axis = localAxis;
        normal = secondary;
    }
    else
    {
        axis = transform.TransformDirection(localAxis);
        normal = transform.TransformDirection(secondary);
    }
}

void ConfigurableJoint::SetupD6Desc(PhysicsKit::D6JointDesc& desc) const
{
    desc.xMotion = m_XMotion;
    desc.yMotion = m_YMotion;
    desc.zMotion = m_ZMotion;
    // The kit names its angular axes differently: angular X is the twist, Y is swing 1 and Z is
    // swing 2. The limits below follow the same mapping, and both swings share the one YZ drive.
    desc.swing1Motion = m_AngularYMotion;
    desc.swing2Motion = m_AngularZMotion;
    desc.twistMotion = m_AngularXMotion;
    // A distance, so it skips the degree conversion that the angular limits go through.
    desc.linearLimit = PhysicsKit::JointLimitSoftDesc{m_LinearLimit.limit, m_LinearLimit.bounciness, m_LinearLimit.spring, m_LinearLimit.damper};
    desc.swing1Limit = AngularLimit(m_AngularYLimit);
    desc.swing2Limit = AngularLimit(m_AngularZLimit);
    SetTwist(desc, m_LowAngularXLimit, m_HighAngularXLimit);
    desc.xDrive = Drive(m_XDrive);
    desc.yDrive = Drive(m_YDrive);
    desc.zDrive = Drive(m_ZDrive);
    desc.swingDrive = Drive(m_AngularYZDrive);
    desc.twistDrive = Drive(m_AngularXDrive);
    desc.slerpDrive = Drive(m_SlerpDrive);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    // The default of 5 degrees becomes about 0.087 radians.
    desc.projectionAngle = JointDegreesToRadians(m_ProjectionAngle);
    // The flags are replaced as a whole, so a slerp flag read back from the live joint does not
    // outlive a change of mode. Any mode other than 0 selects slerp.
    desc.flags = m_RotationDriveMode != 0 ? uint32_t(PhysicsKit::kD6SlerpDrive) : 0u;
    desc.drivePosition = ToKit(m_TargetPosition);
    desc.driveOrientation = ToKit(m_TargetRotation);
    desc.driveLinearVelocity = ToKit(m_TargetVelocity);
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
}

// Shared end of creation: lets the base complete the description, puts the frames in slot order,
// then loads the live joint or makes a new one.
void ConfigurableJoint::FinalizeCreateD6(PhysicsKit::D6JointDesc& desc)
{
    // Frames read back from a live joint are in slot order already; only new ones are exchanged.
    const bool hadFrames = m_DidSetupAxes && m_Joint != nullptr;
    if (!FinalizeCreateImpl(desc, m_SwapBodies))
        return;
    // The joint is tested again because it may be gone after the base call. Frames count as kept
    // only if they existed before and the joint is still there; exchanging kept frames would swap
    // the two bodies' ends.
    const bool framesComputed = !(hadFrames && m_Joint != nullptr);
    if (m_SwapBodies && framesComputed)
        ExchangeFrames(desc);
    if (m_Joint != nullptr)
    {
        LoadKitDesc(desc);
        // Loading a description may leave the joint broken. It is then dropped and built anew from
        // the same description.
        if (m_Joint->getState() == PhysicsKit::kJointStateBroken)
        {
            Cleanup();
            CreateOrLoad(desc);
        }
        return;
    }
    CreateOrLoad(desc);
}

void ConfigurableJoint::Create()
{
    PhysicsKit::D6JointDesc desc;
    if (IsSimulating())
        SaveKitDesc(desc);
    // Must come after SaveKitDesc, or the live joint's old motions, limits and drives would
    // overwrite the stored ones.
    SetupD6Desc(desc);
    FinalizeCreateD6(desc);
}

void ConfigurableJoint::ApplySetupAxesToDesc(int flags)
{
    if (!IsActiveGameObject() || m_Joint == nullptr)
        return;
    PhysicsKit::D6JointDesc desc;
    SaveKitDesc(desc);
    // The frames are computed own body first: a swapped joint keeps its own body in slot 1.
    if (m_SwapBodies)
        ExchangeFrames(desc);
    SetupAxes(desc, flags);
    // Back to slot order before loading. Anything SetupAxes left alone returns to the slot it came
    // from.
    if (m_SwapBodies)
        ExchangeFrames(desc);
    LoadKitDesc(desc);
}

void ConfigurableJoint::SetEnableCollision(bool enable)
{
    PhysicsKit::D6JointDesc desc;
    // Supplies a description of the D6 type for the base helper to work with. Unlike in the
    // character joint, the motions are not forced to limited here.
    SetEnableCollisionWith(desc, enable);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    // Reaches a live joint at once, while the inline setters of this class only store and wait for
    // Create.
    ApplySetupAxesToDesc(kSetupAxes);
}
