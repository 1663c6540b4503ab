/*
 * Turns a local centre and a length into a swept capsule shape in the kit and keeps the two in
 * step. Create builds the shape from the stored fields. The setters store first and touch the kit
 * only when a shape exists, so values set earlier wait for Create. Transform messages reach
 * TransformChanged, which poses the shape again and, on a scale change, refits its height through
 * GetGlobalLength.
 */
#include "Runtime/Dynamics/RaycastCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(RaycastCollider)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(RaycastCollider)

namespace
{
const float kMinimumLength = 0.00001F;
const float kSolidRadius = 0.00001F;
const float kTriggerRadius = 0.05F;

void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}
} // namespace

void RaycastCollider::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_RaycastCollider, kTransformChanged, &OnTransformChanged, ClassID_int);
}

RaycastCollider::RaycastCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Center(0.0F, 0.0F, 0.0F), m_Length(0.0F)
{
}

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Center, "m_Center", kSettingsFieldMask);
        transfer.Transfer(m_Length, "m_Length", kSettingsFieldMask);
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(RaycastCollider)

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_Length = 1.0F;
}

void RaycastCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    // With no game object or no local bounds to fit, the line gets the same centre and length as
    // in Reset.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        m_Center = bounds.GetCenter();
        m_Length = bounds.GetExtent().y;
    }
    else
    {
        m_Center = Vector3f(0.0F, 0.0F, 0.0F);
        m_Length = 1.0F;
    }
}

void RaycastCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // Going through the setters hands the loaded values to a shape that already exists;
        // without one, Create reads the fields later.
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

float RaycastCollider::GetGlobalLength() const
{
    const float scale = GetGameObject().GetComponentTransform().GetWorldScaleLossy().y;
    // A mirrored object has a negative Y scale, hence the absolute value: length 2 at scale -0.5
    // gives 1. A zero length or scale gives the minimum instead of a capsule of no height.
    return std::max(kMinimumLength, std::fabs(m_Length * scale));
}

void RaycastCollider::CalculateTransform(Vector3f& position, Quaternionf& rotation) const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    // The line hangs from the centre: centre (0, 0, 0) with length 2 puts the capsule's middle at
    // local (0, -1, 0), so it spans y 0 to -2. The offset is taken in local space, before
    // TransformPoint applies the object's scale.
    position = transform.TransformPoint(m_Center - Vector3f(0.0F, m_Length * 0.5F, 0.0F));
    // A half turn about X points the kit capsule's axis down the game object's Y.
    rotation = transform.GetRotation() * Quaternionf(1.0F, 0.0F, 0.0F, 0.0F);
}

void RaycastCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKit::ShapeDesc desc;
    desc.type = PhysicsKit::kShapeCapsule;
    // The radius is in world units and does not follow the object's scale; only the height does.
    desc.radius = m_IsTrigger ? kTriggerRadius : kSolidRadius;
    desc.height = GetGlobalLength();
    desc.capsuleFlags = PhysicsKit::kCapsuleSweptShape;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    if (m_Shape != nullptr)
        m_Shape->setHeight(GetGlobalLength());
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // A new centre changes the pose alone, so the mask leaves out scale and the height is not set
    // again.
    if (m_Shape != nullptr)
        TransformChanged(kTransformChangePosition | kTransformChangeRotation);
}

void RaycastCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->setHeight(GetGlobalLength());
}

bool RaycastCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& anyParent, Vector3f& position, Quaternionf& rotation)
{
    Vector3f worldPosition;
    Quaternionf worldRotation;
    CalculateTransform(worldPosition, worldRotation);
    return RelativeToParent(anyParent, worldPosition, worldRotation, position, rotation);
}

void RaycastCollider::TransformChanged(int changeMask)
{
    // Not the base's: a new parent does not move the line to another body.
    if (m_Shape == nullptr)
        return;
    UpdateShapePose();
    if ((changeMask & kTransformChangeScale) != 0)
        ScaleChanged();
}

void RaycastCollider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    CalculateTransform(position, rotation);
    // The pose goes to the actor that carries the shape, not to the shape's place within it.
    PhysicsKit::Actor& actor = m_Shape->getActor();
    actor.setGlobalPosition(ToKit(position));
    actor.setGlobalOrientation(ToKit(NormalizeSafe(rotation)));
}
