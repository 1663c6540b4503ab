/*
 * Declares two ways of configuring the same kit joint. The members are settings in user units,
 * mostly degrees and plain vectors, and Create turns them into a kit description. Most setters
 * only store, so a live joint sees the change at its next Create; the axis setters,
 * SetEnableCollision and SetTargetRotation act on a live joint directly. Each class overrides
 * CalculateGlobalHingeSpace to supply the frame built from its two axes.
 */
#pragma once

// The joints over the kit's six-degree-of-freedom joint: the character (ragdoll) joint with locked
// linear motion, soft twist and swing limits and a rotation drive, and the configurable joint that
// exposes every motion, limit, drive and target. Both take the joint normal from a second stored
// axis rather than from the anchor.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Math/Quaternion.h"

namespace PhysicsKit
{
// Declared only, since the methods below take it by reference; users of this header do not need
// the kit's own.
struct D6JointDesc;
}

// Degrees for angular limits, a distance for the linear one.
struct SoftJointLimit
{
    float limit = 0.0F;
    float bounciness = 0.0F;
    float spring = 0.0F;
    float damper = 0.0F;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(SoftJointLimit)
};

// One spring and damper drive. The default mode of 0 sets neither bit, so neither drive is on; 3
// sets both.
struct JointDrive
{
    // Bit 0 position drive, bit 1 velocity drive.
    int mode = 0;
    float positionSpring = 0.0F;
    float positionDamper = 0.0F;
    // The largest finite float, which leaves the drive's force practically unlimited.
    float maximumForce = 3.40282347e38F;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(JointDrive)
};

namespace Quarn
{
class CharacterJoint : public Joint
{
    REGISTER_DERIVED_CLASS(CharacterJoint, Joint)

    CharacterJoint(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Reset() override;
    void CheckConsistency() override;
    void SetEnableCollision(bool enable) override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    virtual void SetSwingAxis(const Vector3f& axis);

    // Takes effect only while a joint exists. Create sets the target to the object's current
    // rotation, so a custom target has to be set after it.
    void SetTargetRotation(const Quaternionf& rotation);
    void UpdateTargetRotation();
    // Stored without clamping; CheckConsistency brings the angle into range, and Create passes it
    // to the kit.
    void SetLowTwistLimit(const SoftJointLimit& limit) { m_LowTwistLimit = limit; }
    void SetHighTwistLimit(const SoftJointLimit& limit) { m_HighTwistLimit = limit; }
    void SetSwing1Limit(const SoftJointLimit& limit) { m_Swing1Limit = limit; }
    void SetSwing2Limit(const SoftJointLimit& limit) { m_Swing2Limit = limit; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const Quaternionf& GetTargetRotation() const { return m_DriveTargetRotation; }

protected:
    ~CharacterJoint() override {}

private:
    uint8_t m_DriveType;
    Quaternionf m_DriveTargetRotation;
    // In Create this goes into the description as it stands, with no change of frame.
    Vector3f m_DriveTargetAngularVelocity;
    // Written when the frames are computed (a const operation of the base).
    mutable Quaternionf m_HingeSpaceRotation;
    Vector3f m_SwingAxis;
    // These three are not part of Transfer, so they come from the constructor or Reset and not
    // from saved data.
    float m_DriveSpring;
    float m_DriveDamper;
    float m_DriveMaximumForce;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
};

class ConfigurableJoint : public Joint
{
    REGISTER_DERIVED_CLASS(ConfigurableJoint, Joint)

    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass() {}
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Reset() override;
    void SetEnableCollision(bool enable) override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    virtual void SetSecondaryAxis(const Vector3f& axis);

    void SetupD6Desc(PhysicsKit::D6JointDesc& desc) const;
    // Expects a description already filled by SetupD6Desc and may replace the live joint.
    void FinalizeCreateD6(PhysicsKit::D6JointDesc& desc);

    // Motions: 0 locked, 1 limited, 2 free.
    void SetMotions(int x, int y, int z, int angularX, int angularY, int angularZ);
    // 0 drives twist and swing separately; any other value uses the slerp drive for the whole
    // rotation.
    void SetRotationDriveMode(int mode) { m_RotationDriveMode = mode; }
    void SetSwapBodies(bool swap) { m_SwapBodies = swap; }
    void SetConfiguredInWorldSpace(bool world) { m_ConfiguredInWorldSpace = world; }
    void SetLowAngularXLimit(const SoftJointLimit& limit) { m_LowAngularXLimit = limit; }
    void SetHighAngularXLimit(const SoftJointLimit& limit) { m_HighAngularXLimit = limit; }
    void SetAngularYLimit(const SoftJointLimit& limit) { m_AngularYLimit = limit; }
    void SetAngularZLimit(const SoftJointLimit& limit) { m_AngularZLimit = limit; }
    void SetLinearLimit(const SoftJointLimit& limit) { m_LinearLimit = limit; }
    void SetProjectionMode(int mode) { m_ProjectionMode = mode; }
    void SetProjectionDistance(float distance) { m_ProjectionDistance = distance; }
    void SetProjectionAngle(float degrees) { m_ProjectionAngle = degrees; }
    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }

protected:
    ~ConfigurableJoint() override {}

private:
    int m_XMotion, m_YMotion, m_ZMotion;
    // X is the turn about the main axis, which the kit calls twist; Y and Z are its two swings.
    int m_AngularXMotion, m_AngularYMotion, m_AngularZMotion;
    SoftJointLimit m_LinearLimit;
    // Only the X turn has separate low and high ends; Y and Z have a single limit each.
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode;
    float m_ProjectionDistance;
    // In degrees, converted when the description is built; the distance above is passed on
    // unchanged.
    float m_ProjectionAngle;
    int m_RotationDriveMode;
    bool m_ConfiguredInWorldSpace;
    // Puts this joint's own body in the kit's slot 1 instead of slot 0, so the frames must be
    // exchanged to match.
    bool m_SwapBodies;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    // Need not be at a right angle to the main axis; it is straightened when the frame is
    // computed.
    Vector3f m_SecondaryAxis;
};
} // namespace Quarn

void RegisterClass_CharacterJoint();
void RegisterClass_ConfigurableJoint();
