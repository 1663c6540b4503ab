/*
 * Wraps a kit wheel shape with suspension and tire friction that needs a rigidbody to act on.
 * Create builds the shape from the stored fields; without a body it reports an error and the wheel
 * stays without a shape. Each setter stores its value, then, if there is a shape, sends the
 * converted value on and wakes the body. AwakeFromLoad and SmartReset reuse the setters, so those
 * paths update the fields and the shape together.
 */
#include "Runtime/Dynamics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(WheelCollider)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(WheelCollider)

namespace
{
const float kMinimumWheelMass = 1e-5F;
// The value just below the kit's default wake counter of 0.4.
const float kWheelWakeCounter = 0.399999976F;

// The default tire curve: force peaks at 20000 at slip 1, then falls to 10000 at slip 2.
WheelFrictionCurve RunTimeFriction()
{
    WheelFrictionCurve curve;
    curve.extremumSlip = 1.0F;
    curve.extremumValue = 20000.0F;
    curve.asymptoteSlip = 2.0F;
    curve.asymptoteValue = 10000.0F;
    curve.stiffnessFactor = 1.0F;
    return curve;
}

PhysicsKit::TireFunctionDesc ToKit(const WheelFrictionCurve& curve)
{
    // Filled by position, so the order must match the field order of the kit's descriptor.
    return PhysicsKit::TireFunctionDesc{curve.extremumSlip, curve.extremumValue, curve.asymptoteSlip, curve.asymptoteValue, curve.stiffnessFactor};
}

PhysicsKit::SpringDesc ToKit(const JointSpring& spring)
{
    return PhysicsKit::SpringDesc{spring.spring, spring.damper, spring.targetPosition};
}

void OnWheelTransformChanged(Object* receiver, int, MessageData& data)
{
    // The message carries the transform change mask as its integer, matching the type given at
    // registration.
    static_cast<WheelCollider*>(receiver)->TransformChanged(data.GetInt());
}

// A mass too small to divide by turns the wheel as the least mass does.
float InverseWheelMass(float mass)
{
    return mass < kMinimumWheelMass ? 100000.0F : 1.0F / mass;
}
} // namespace

void WheelCollider::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_WheelCollider, kTransformChanged, &OnWheelTransformChanged, ClassID_int);
}

bool WheelFrictionCurve::operator!=(const WheelFrictionCurve& other) const
{
    // An exact comparison, field by field; the smallest change counts as a new curve.
    return extremumSlip != other.extremumSlip || extremumValue != other.extremumValue || asymptoteSlip != other.asymptoteSlip ||
           asymptoteValue != other.asymptoteValue || stiffnessFactor != other.stiffnessFactor;
}

template<class TransferFunction>
void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(extremumSlip, "extremumSlip", kSettingsFieldMask);
    transfer.Transfer(extremumValue, "extremumValue", kSettingsFieldMask);
    transfer.Transfer(asymptoteSlip, "asymptoteSlip", kSettingsFieldMask);
    transfer.Transfer(asymptoteValue, "asymptoteValue", kSettingsFieldMask);
    transfer.Transfer(stiffnessFactor, "stiffnessFactor", kSettingsFieldMask);
}

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Center(0.0F, 0.0F, 0.0F)
    , m_SuspensionSpring{1.0F, 0.0F, 0.0F}
    , m_Radius(1.0F)
    , m_SuspensionDistance(0.1F)
    , m_Mass(1.0F)
{
}

// No material and no trigger flag: the Component's fields, the wheel's, then the enabled flag.
template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    Quarn::Component::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Radius, "m_Radius", kSettingsFieldMask);
        transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kSettingsFieldMask);
        transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kSettingsFieldMask);
        transfer.Transfer(m_Mass, "m_Mass", kSettingsFieldMask);
        transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
        transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
        transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(kHideInEditorMask | kDisplaysCheckBoxMask));
        // Pads after the flag so that whatever is stored next starts aligned.
        transfer.Align();
    }
}
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(WheelCollider)

void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_SuspensionSpring = JointSpring{1.0F, 0.0F, 0.0F};
    // Both directions start from the same curve. This method writes the fields alone, unlike
    // SmartReset, which goes through the setters.
    m_ForwardFriction = m_SidewaysFriction = RunTimeFriction();
    m_Radius = 1.0F;
    m_SuspensionDistance = 0.1F;
    m_Mass = 1.0F;
}

void WheelCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        SetCenter(bounds.GetCenter());
        // Only the vertical half size counts: an extent of 0.4 in y gives a radius of 0.4 and a
        // suspension travel of 0.04, whatever the width.
        SetRadius(bounds.GetExtent().y);
        SetSuspensionDistance(bounds.GetExtent().y * 0.1F);
    }
    else
    {
        SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
        SetRadius(1.0F);
        SetSuspensionDistance(0.1F);
    }
    SetForwardFriction(RunTimeFriction());
    SetSidewaysFriction(RunTimeFriction());
}

void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Each setter gets the value it already holds. That works because the setters skip only the
    // assignment when nothing differs and still send the value to the shape; an early return there
    // would leave the shape out of date after loading.
    if (m_Shape != nullptr)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Super::AwakeFromLoad(mode);
}

float WheelCollider::GetGlobalRadius() const
{
    // Only the y scale is used, here and for the suspension travel, so stretching the object
    // sideways leaves the wheel alone. Radius 0.5 at y scale -2 gives 1.
    const float scale = GetGameObject().GetComponentTransform().GetWorldScaleLossy().y;
    return std::max(1e-5F, std::fabs(m_Radius * scale));
}

float WheelCollider::GetGlobalSuspensionDistance() const
{
    const float scale = GetGameObject().GetComponentTransform().GetWorldScaleLossy().y;
    return std::max(1e-5F, std::fabs(m_SuspensionDistance * scale));
}

void WheelCollider::Create(const Rigidbody* ignoreRigidbody)
{
    // A second call replaces the shape instead of adding another.
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKit::WheelShapeDesc desc;
    desc.radius = GetGlobalRadius();
    desc.suspensionTravel = GetGlobalSuspensionDistance();
    desc.suspension = ToKit(m_SuspensionSpring);
    // The kit takes the inverse, so mass 2 is sent as 0.5 and a mass of 0 as 100000 instead of
    // infinity.
    desc.inverseWheelMass = InverseWheelMass(m_Mass);
    desc.wheelFlags = PhysicsKit::kWheelInputLateralSlipVelocity | PhysicsKit::kWheelInputLongitudinalSlipVelocity;
    // The scene's second material: friction off.
    desc.materialIndex = 2;
    desc.longitudalTireForceFunction = ToKit(m_ForwardFriction);
    desc.lateralTireForceFunction = ToKit(m_SidewaysFriction);
    // A wheel stores no trigger flag of its own, so the inherited one is forced off before the
    // shape is finished.
    m_IsTrigger = false;
    // When no body is found m_Shape stays null, and the setters then just store values for a later
    // creation.
    if (FindNewAttachedRigidbody(ignoreRigidbody) != nullptr)
        FinalizeCreate(desc, false, ignoreRigidbody);
    else
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
}

void WheelCollider::WakeBody()
{
    // Needs a shape, which each caller has checked. A sleeping body would otherwise not respond to
    // the new setting until something else woke it.
    m_Shape->getActor().wakeUp(kWheelWakeCounter);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (center != m_Center)
        m_Center = center;
    if (m_Shape == nullptr)
        return;
    // The new centre shifts the shape's pose, so the change is treated as a move and turn. Scale
    // is left out of the mask, which avoids resending radius and travel; TransformChanged also
    // wakes the body.
    TransformChanged(kTransformChangePosition | kTransformChangeRotation);
}

void WheelCollider::SetRadius(float radius)
{
    if (radius != m_Radius)
        m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    // Create makes nothing but wheel shapes, so the wheel interface is used without a null test.
    m_Shape->isWheel()->setRadius(GetGlobalRadius());
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance != m_SuspensionDistance)
        m_SuspensionDistance = distance;
    if (m_Shape == nullptr)
        return;
    m_Shape->isWheel()->setSuspensionTravel(GetGlobalSuspensionDistance());
    WakeBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    if (spring.spring != m_SuspensionSpring.spring || spring.damper != m_SuspensionSpring.damper ||
        spring.targetPosition != m_SuspensionSpring.targetPosition)
        m_SuspensionSpring = spring;
    if (m_Shape == nullptr)
        return;
    // The spring is sent as stored; unlike the radius and the travel, it is not affected by the
    // transform's scale.
    m_Shape->isWheel()->setSuspension(ToKit(m_SuspensionSpring));
    WakeBody();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (curve != m_ForwardFriction)
        m_ForwardFriction = curve;
    if (m_Shape == nullptr)
        return;
    // Forward slip runs along the rolling direction, which the kit calls longitudinal; sideways
    // slip is its lateral counterpart.
    m_Shape->isWheel()->setLongitudalTireForceFunction(ToKit(m_ForwardFriction));
    WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (curve != m_SidewaysFriction)
        m_SidewaysFriction = curve;
    if (m_Shape == nullptr)
        return;
    m_Shape->isWheel()->setLateralTireForceFunction(ToKit(m_SidewaysFriction));
    WakeBody();
}

void WheelCollider::SetMass(float mass)
{
    // A new mass is raised to the minimum before it is stored: setting 0 keeps 1e-5 and sends
    // about 100000 as the inverse.
    if (mass != m_Mass)
        m_Mass = std::max(mass, kMinimumWheelMass);
    if (m_Shape == nullptr)
        return;
    // A stored mass below the least (loaded as it stands) sends what creation sends.
    m_Shape->isWheel()->setInverseWheelMass(InverseWheelMass(m_Mass));
    WakeBody();
}

void WheelCollider::ScaleChanged()
{
    // Radius and travel are the two values derived from the world scale, so nothing else has to be
    // sent again.
    if (m_Shape == nullptr)
        return;
    m_Shape->isWheel()->setRadius(GetGlobalRadius());
    m_Shape->isWheel()->setSuspensionTravel(GetGlobalSuspensionDistance());
    WakeBody();
}

bool WheelCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& anyParent, Vector3f& position, Quaternionf& rotation)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, anyParent, m_Center, position, rotation);
}

void WheelCollider::FetchPoseFromTransform()
{
    // The pose is taken at the wheel's centre, not at the transform's origin.
    FetchPoseFromTransformUtility(m_Center);
}

void WheelCollider::TransformChanged(int changeMask)
{
    // A new parent may bring another body.
    Collider::TransformChanged(changeMask);
    // Tested after the base call, so the steps below work with the shape as that call leaves it.
    if (m_Shape == nullptr)
        return;
    UpdateShapePose();
    // The size is sent again only when the mask has the scale bit; a plain move updates the pose
    // and wakes the body.
    if ((changeMask & kTransformChangeScale) != 0)
        ScaleChanged();
    WakeBody();
}
