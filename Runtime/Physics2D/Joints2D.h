/*
 * Holds the settings that the joints store and turn into Box2D definitions. The fields are public
 * and plain: writing one does not touch a live Box2D joint, which takes the values when Create
 * runs. The default values of the small structures also serve Reset and stand in for NaN in
 * CheckConsistency, so changing one changes all three uses.
 */
#pragma once

// The five concrete 2D joints and their small setting structures. Angles are degrees here and
// radians inside Box2D; each Create() only fills its Box2D definition.

#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Serialize/SerializeTraits.h"

// Used by hinge, slider and wheel, each with its own flag that switches the motor on.
struct JointMotor2D
{
    float m_MotorSpeed = 0.0F;
    // Upper bound on what the motor may apply to reach its speed: a torque for hinge and wheel, a
    // force for the slider. Never negative after CheckConsistency.
    float m_MaximumMotorForce = 10000.0F;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(JointMotor2D)
};

struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0F;
    float m_UpperAngle = 359.0F;

    // The reported type name differs from the structure's name; keep the string when renaming
    // either.
    static const char* GetTypeString() { return "JointAngleLimit2D"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Both defaults are 0, so switching the limits on without setting them holds the slider at its
// zero position.
struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0F;
    float m_UpperTranslation = 0.0F;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(JointTranslationLimits2D)
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7F;
    float m_Frequency = 2.0F;
    // Direction of the suspension in degrees; 90 is the local Y axis of body A.
    float m_Angle = 90.0F;

    QUARN_DECLARE_SERIALIZE_NO_PPTR(JointSuspension2D)
};

class DistanceJoint2D : public AnchoredJoint2D
{
    REGISTER_DERIVED_CLASS(DistanceJoint2D, AnchoredJoint2D)

    DistanceJoint2D(MemLabelId label, ObjectCreationMode mode);
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;

    float m_Distance;
    // True makes a rope that may go slack, false a rod of fixed length.
    bool m_MaxDistanceOnly;

protected:
    ~DistanceJoint2D() override {}
};

class HingeJoint2D : public AnchoredJoint2D
{
    REGISTER_DERIVED_CLASS(HingeJoint2D, AnchoredJoint2D)

    HingeJoint2D(MemLabelId label, ObjectCreationMode mode);
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    void Cleanup(bool final) override;

    JointMotor2D m_Motor;
    JointAngleLimits2D m_AngleLimits;
    bool m_UseMotor;
    bool m_UseLimits;

protected:
    ~HingeJoint2D() override {}

private:
    // Says whether m_ReferenceAngle holds a saved value. Neither field is transferred, so a
    // freshly loaded joint measures its angle anew.
    bool m_HasReferenceAngle;
    // In radians as Box2D reports it, unlike the stored settings.
    float m_ReferenceAngle;
};

class SliderJoint2D : public AnchoredJoint2D
{
    REGISTER_DERIVED_CLASS(SliderJoint2D, AnchoredJoint2D)

    SliderJoint2D(MemLabelId label, ObjectCreationMode mode);
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    void Cleanup(bool final) override;

    // Direction of travel in degrees, measured from the local X axis of body A.
    float m_Angle;
    JointMotor2D m_Motor;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_UseMotor;
    bool m_UseLimits;

protected:
    ~SliderJoint2D() override {}

private:
    bool m_HasReferenceAngle;
    float m_ReferenceAngle;
};

class SpringJoint2D : public AnchoredJoint2D
{
    REGISTER_DERIVED_CLASS(SpringJoint2D, AnchoredJoint2D)

    SpringJoint2D(MemLabelId label, ObjectCreationMode mode);
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;

    float m_Distance;
    float m_DampingRatio;
    // Oscillations per second; 0 turns the spring into a rigid rod of m_Distance.
    float m_Frequency;

protected:
    ~SpringJoint2D() override {}
};

class WheelJoint2D : public AnchoredJoint2D
{
    REGISTER_DERIVED_CLASS(WheelJoint2D, AnchoredJoint2D)

    WheelJoint2D(MemLabelId label, ObjectCreationMode mode);
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;

    JointSuspension2D m_Suspension;
    bool m_UseMotor;
    JointMotor2D m_Motor;

protected:
    ~WheelJoint2D() override {}
};

void RegisterClass_DistanceJoint2D();
void RegisterClass_HingeJoint2D();
void RegisterClass_SliderJoint2D();
void RegisterClass_SpringJoint2D();
void RegisterClass_WheelJoint2D();
