/*
 * Turns the stored settings of the five joints into Box2D joint definitions. Each Create first
 * asks CanCreate, then fills a definition with scaled anchors and converted settings and passes it
 * to FinalizeCreateJoint; spring and wheel also fetch both bodies beforehand, because their spring
 * constants depend on the masses. Transfer moves the settings to and from storage,
 * CheckConsistency bounds them and Reset puts the defaults back. Hinge and slider also carry a
 * reference angle from Cleanup to the next Create, so a rebuild does not move their zero position.
 */
#include "Runtime/Physics2D/Joints2D.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(DistanceJoint2D)
IMPLEMENT_CLASS(HingeJoint2D)
IMPLEMENT_CLASS(SliderJoint2D)
IMPLEMENT_CLASS(SpringJoint2D)
IMPLEMENT_CLASS(WheelJoint2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(DistanceJoint2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(HingeJoint2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SliderJoint2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SpringJoint2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(WheelJoint2D)

namespace
{
const float kDegreesToRadians = 0.017453292F;
// Shared outer bound for speeds, forces, angles and lengths. An infinity compares as out of range
// and is cut to this finite value as well.
const float kLimit = 1000000.0F;

// Below the range gives the lower bound, above it the upper; a NaN, which is neither and would
// spread through Box2D's solver to the bodies, takes the field's default.
void Limit(float& value, float low, float high, float fallback)
{
    // Both comparisons are false for a NaN, so only a NaN or a value already in range gets to the
    // last test. With bounds 0 and 1, 1.5 becomes 1, -2 becomes 0 and 0.3 stays.
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
    else if (std::isnan(value))
        value = fallback;
}

// Speed may be negative, which turns the motor the other way; the force is a magnitude and stops
// at 0.
void LimitMotor(JointMotor2D& motor)
{
    // A default-built structure supplies the NaN fallbacks, so the default values are written down
    // once, in the header.
    const JointMotor2D defaults;
    Limit(motor.m_MotorSpeed, -kLimit, kLimit, defaults.m_MotorSpeed);
    Limit(motor.m_MaximumMotorForce, 0.0F, kLimit, defaults.m_MaximumMotorForce);
}

// Box2D 2.4.1 takes stiffness and damping; the joints store frequency and damping ratio. A
// frequency of 0 means a rigid length, as the stored settings always meant.
void SetSpring(b2DistanceJointDef& def, float length, float frequency, float dampingRatio)
{
    def.length = length;
    // Reads the masses of def.bodyA and def.bodyB, so the caller must have set both. Stiffness is
    // mass * (2 * pi * frequency)^2: for one body of mass 1 tied to a massless one, frequency 1
    // gives about 39.5. When both bodies have mass, the reduced mass mA * mB / (mA + mB) is used.
    b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, def.bodyA, def.bodyB);
    // Tests the resulting stiffness rather than the frequency, because two bodies without mass
    // also give 0 and then need the rigid form.
    if (def.stiffness > 0.0F)
    {
        // The widest range keeps the length limits out of the way, so only the spring pulls
        // towards the length.
        def.minLength = 0.0F;
        def.maxLength = FLT_MAX;
    }
    else
    {
        // Equal minimum and maximum make Box2D solve a fixed length. Leaving the minimum at 0 here
        // would give a joint with neither spring nor rod.
        def.stiffness = def.damping = 0.0F;
        def.minLength = def.maxLength = length;
    }
}
// Hinges and sliders keep the relative angle of their first creation over rebuilds that are not
// final; a final clean-up forgets it.
template<class BoxJoint>
void KeepReferenceAngle(bool final, b2Joint* joint, bool& remembered, float& angle)
{
    // A rebuild that finds no live joint changes nothing, so an angle saved by an earlier clean-up
    // lasts until a Create succeeds.
    if (final)
        remembered = false;
    else if (joint != nullptr)
    {
        // The cast is unchecked: BoxJoint has to be the Box2D type that the calling class builds
        // in its Create.
        angle = static_cast<BoxJoint*>(joint)->GetReferenceAngle();
        remembered = true;
    }
}

// Gives the relative angle, in radians, that counts as zero for the joint. If the bodies stood at
// 10 and 40 degrees at first creation, the reference is 30; after a rebuild at 10 and 70 the
// remembered 30 still yields a joint angle of 30, while a fresh measurement would yield 0 and
// shift the limits.
float ReferenceAngle(bool remembered, float angle, const b2Body* bodyA, const b2Body* bodyB)
{
    if (remembered)
        return angle;
    // Box2D defines the joint angle as B minus A, so the difference has to be taken in this order.
    // With either body missing there is nothing to measure and 0 is used.
    return bodyA != nullptr && bodyB != nullptr ? bodyB->GetAngle() - bodyA->GetAngle() : 0.0F;
}
} // namespace

// The strings name the fields in the stored data, so they must stay as they are even if a member
// is renamed.
template<class TransferFunction>
void JointMotor2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
    transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
}

template<class TransferFunction>
void JointAngleLimits2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_LowerAngle, "m_LowerAngle");
    transfer.Transfer(m_UpperAngle, "m_UpperAngle");
}

template<class TransferFunction>
void JointTranslationLimits2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
    transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
}

template<class TransferFunction>
void JointSuspension2D::Transfer(TransferFunction& transfer)
{
    // The version is set before the first field goes through.
    transfer.SetVersion(2);
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_Angle, "m_Angle");
}

// ---- Distance ----------------------------------------------------------------------------------

DistanceJoint2D::DistanceJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Distance(1.0F), m_MaxDistanceOnly(false)
{
}

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    // The base goes first and for every kind of transfer, since it holds the reference to the
    // connected body.
    Super::Transfer(transfer);
    // A transfer that only remaps object references has nothing to do with plain numbers and
    // flags, so they are compiled out for it.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
        // Alignment follows the bool so that whatever is stored next starts on an aligned
        // position. Dropping it would change the stored layout.
        transfer.Align();
    }
}

// The template body lives in this source file, so the versions used elsewhere have to be
// instantiated here.
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(DistanceJoint2D)

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The lower bound keeps the length above zero: a stored 0 or -3 becomes 0.005, and a NaN
    // becomes 1.
    Limit(m_Distance, 0.005F, kLimit, 1.0F);
}

void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0F;
    m_MaxDistanceOnly = false;
}

// With m_Distance 3, a rope gets the range 0 to 3 and a rod the range 3 to 3. The stiffness is 0
// in both cases, so no spring acts inside the range. No mass is needed for this, which is why the
// bodies are not fetched here.
void DistanceJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2DistanceJointDef def;
    ScaledAnchors(def.localAnchorA, def.localAnchorB);
    def.length = m_Distance;
    def.stiffness = def.damping = 0.0F;
    // A rope: any length up to the distance; otherwise a rigid rod.
    def.minLength = m_MaxDistanceOnly ? 0.0F : m_Distance;
    def.maxLength = m_Distance;
    FinalizeCreateJoint(&def);
}

// ---- Hinge -------------------------------------------------------------------------------------

HingeJoint2D::HingeJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_UseMotor(false), m_UseLimits(false), m_HasReferenceAngle(false), m_ReferenceAngle(0.0F)
{
}

template<class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        // Each lone bool is followed by an alignment, because a structure or float comes after it.
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_AngleLimits, "m_AngleLimits");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(HingeJoint2D)

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    LimitMotor(m_Motor);
    const JointAngleLimits2D angles;
    // Each limit is bounded by itself; their order is not enforced here, as Create sorts them.
    Limit(m_AngleLimits.m_LowerAngle, -kLimit, kLimit, angles.m_LowerAngle);
    Limit(m_AngleLimits.m_UpperAngle, -kLimit, kLimit, angles.m_UpperAngle);
}

// Restores the settings only. The remembered reference angle is not a setting and is dropped by a
// final Cleanup instead.
void HingeJoint2D::Reset()
{
    Super::Reset();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimits2D();
}

void HingeJoint2D::Cleanup(bool final)
{
    // Has to run before the base clean-up, while the Box2D joint still exists and can be asked for
    // its angle.
    KeepReferenceAngle<b2RevoluteJoint>(final, GetJoint(), m_HasReferenceAngle, m_ReferenceAngle);
    Super::Cleanup(final);
}

void HingeJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2RevoluteJointDef def;
    ScaledAnchors(def.localAnchorA, def.localAnchorB);
    // The bodies are fetched only to measure the angle on a first creation; a remembered angle
    // wins over their present pose.
    def.referenceAngle = ReferenceAngle(m_HasReferenceAngle, m_ReferenceAngle, FetchBodyA(), FetchBodyB());
    def.enableLimit = m_UseLimits;
    def.lowerAngle = m_AngleLimits.m_LowerAngle * kDegreesToRadians;
    def.upperAngle = m_AngleLimits.m_UpperAngle * kDegreesToRadians;
    // Limits entered the wrong way round still describe a range: 30 and -45 become -45 to 30.
    if (def.lowerAngle > def.upperAngle)
        std::swap(def.lowerAngle, def.upperAngle);
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    // A hinge turns, so the stored force is used as a torque.
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    FinalizeCreateJoint(&def);
}

// ---- Slider ------------------------------------------------------------------------------------

SliderJoint2D::SliderJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Angle(0.0F), m_UseMotor(false), m_UseLimits(false), m_HasReferenceAngle(false),
      m_ReferenceAngle(0.0F)
{
}

template<class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Stands outside the condition below, so the version is set for reference remapping too.
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Angle, "m_Angle");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SliderJoint2D)

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    Limit(m_Angle, -kLimit, kLimit, 0.0F);
    LimitMotor(m_Motor);
    const JointTranslationLimits2D translations;
    Limit(m_TranslationLimits.m_LowerTranslation, -kLimit, kLimit, translations.m_LowerTranslation);
    Limit(m_TranslationLimits.m_UpperTranslation, -kLimit, kLimit, translations.m_UpperTranslation);
    // Runs after both limits are bounded and free of NaN, so the comparison is meaningful. Lower 2
    // with upper -1 becomes 2 and 2, a range of a single point.
    if (m_TranslationLimits.m_UpperTranslation < m_TranslationLimits.m_LowerTranslation)
        m_TranslationLimits.m_UpperTranslation = m_TranslationLimits.m_LowerTranslation;
}

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.0F;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::Cleanup(bool final)
{
    // The template argument matches the b2PrismaticJointDef built in Create.
    KeepReferenceAngle<b2PrismaticJoint>(final, GetJoint(), m_HasReferenceAngle, m_ReferenceAngle);
    Super::Cleanup(final);
}

void SliderJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2PrismaticJointDef def;
    ScaledAnchors(def.localAnchorA, def.localAnchorB);
    const float t = m_Angle * kDegreesToRadians;
    // Unit direction of travel in body A's frame: 0 degrees gives (1, 0) and 90 gives (0, 1).
    def.localAxisA.Set(std::cos(t), std::sin(t));
    def.referenceAngle = ReferenceAngle(m_HasReferenceAngle, m_ReferenceAngle, FetchBodyA(), FetchBodyB());
    def.enableLimit = m_UseLimits;
    def.lowerTranslation = m_TranslationLimits.m_LowerTranslation;
    def.upperTranslation = m_TranslationLimits.m_UpperTranslation;
    // The limits are public fields and may be written without a CheckConsistency afterwards, so
    // the order is ensured once more for Box2D.
    if (def.lowerTranslation > def.upperTranslation)
        std::swap(def.lowerTranslation, def.upperTranslation);
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    FinalizeCreateJoint(&def);
}

// ---- Spring ------------------------------------------------------------------------------------

SpringJoint2D::SpringJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Distance(1.0F), m_DampingRatio(0.0F), m_Frequency(1.0F)
{
}

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SpringJoint2D)

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    Limit(m_Distance, 0.005F, kLimit, 1.0F);
    // At 0 the spring swings on undamped; 1 is critical damping, where it settles without
    // overshooting.
    Limit(m_DampingRatio, 0.0F, 1.0F, 0.0F);
    Limit(m_Frequency, 0.0F, kLimit, 1.0F);
}

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.0F;
    m_DampingRatio = 0.0F;
    m_Frequency = 1.0F;
}

void SpringJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2DistanceJointDef def;
    ScaledAnchors(def.localAnchorA, def.localAnchorB);
    // Set before SetSpring, which computes stiffness and damping from the masses of these two
    // bodies.
    def.bodyA = FetchBodyA();
    def.bodyB = FetchBodyB();
    // The spring computation dereferences both bodies, so a missing one ends the creation here.
    if (def.bodyA == nullptr || def.bodyB == nullptr)
        return;
    SetSpring(def, m_Distance, m_Frequency, m_DampingRatio);
    FinalizeCreateJoint(&def);
}

// ---- Wheel -------------------------------------------------------------------------------------

WheelJoint2D::WheelJoint2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_UseMotor(false)
{
}

template<class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Suspension, "m_Suspension");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(WheelJoint2D)

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    const JointSuspension2D suspension;
    Limit(m_Suspension.m_DampingRatio, 0.0F, 1.0F, suspension.m_DampingRatio);
    Limit(m_Suspension.m_Frequency, 0.0F, kLimit, suspension.m_Frequency);
    Limit(m_Suspension.m_Angle, -kLimit, kLimit, suspension.m_Angle);
    LimitMotor(m_Motor);
}

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

void WheelJoint2D::Create()
{
    // A wheel never connects to the world.
    if (static_cast<Rigidbody2D*>(GetConnectedRigidBody()) == nullptr || !CanCreate())
        return;
    b2WheelJointDef def;
    ScaledAnchors(def.localAnchorA, def.localAnchorB);
    // The default of 90 degrees becomes pi / 2, giving the axis (0, 1): the suspension moves along
    // body A's local Y.
    const float t = m_Suspension.m_Angle / 360.0F * 2.0F * 3.1415927F;
    def.localAxisA.Set(std::cos(t), std::sin(t));
    def.enableMotor = m_UseMotor;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    def.bodyA = FetchBodyA();
    def.bodyB = FetchBodyB();
    if (def.bodyA == nullptr || def.bodyB == nullptr)
        return;
    // With masses 4 and 1 the reduced mass is 0.8. The default frequency 2 and ratio 0.7 then give
    // a stiffness of about 126 and a damping of about 14.
    b2LinearStiffness(def.stiffness, def.damping, m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, def.bodyA, def.bodyB);
    FinalizeCreateJoint(&def);
}
