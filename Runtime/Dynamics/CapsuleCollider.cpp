#include "Runtime/Dynamics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(CapsuleCollider)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(CapsuleCollider)

namespace
{
const float kHalfSqrt2 = 0.70710678F;
}

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Radius(0.0F), m_Height(0.0F), m_Direction(0), m_Center(0.0F, 0.0F, 0.0F)
{
}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Radius, "m_Radius", kSettingsFieldMask);
        transfer.Transfer(m_Height, "m_Height", kSettingsFieldMask);
        transfer.Transfer(m_Direction, "m_Direction");
        transfer.Transfer(m_Center, "m_Center");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(CapsuleCollider)

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Height = 1.0F;
    m_Direction = 1;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

void CapsuleCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        m_Radius = std::max(e.x, e.z);
        m_Height = 2.0F * e.y;
        m_Center = bounds.GetCenter();
    }
    else
    {
        m_Radius = 0.5F;
        m_Height = 1.0F;
        m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    }
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(kColliderLocalChange);
    }
    Super::AwakeFromLoad(mode);
}

Vector2f CapsuleCollider::GetGlobalExtents() const
{
    const Vector3f s = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    const float m = std::max(std::fabs(s.x), std::fabs(s.z));
    const float radius = std::max(0.00001F, m_Radius * m);
    const float height = std::max(0.00001F, std::max(0.00001F, std::fabs(m_Height * s.y)) - 2.0F * m_Radius * m);
    return Vector2f(radius, height);
}

void CapsuleCollider::CalculateTransform(Vector3f& position, Quaternionf& rotation) const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    position = transform.TransformPoint(m_Center);
    Quaternionf turn;
    if (m_Direction == 0)
        turn = Quaternionf(0.0F, 0.0F, kHalfSqrt2, kHalfSqrt2);
    else if (m_Direction == 2)
        turn = Quaternionf(kHalfSqrt2, 0.0F, 0.0F, kHalfSqrt2);
    else
        turn = Quaternionf(1.0F, 0.0F, 0.0F, 0.0F);
    rotation = transform.GetRotation() * turn;
}

void CapsuleCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    const Vector2f extents = GetGlobalExtents();
    PhysicsKit::ShapeDesc desc;
    desc.type = PhysicsKit::kShapeCapsule;
    desc.radius = extents.x;
    desc.height = extents.y;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetGlobalExtents().x);
    ShapeResized();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    m_Shape->setHeight(GetGlobalExtents().y);
    ShapeResized();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    CenterChanged();
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    const Vector2f extents = GetGlobalExtents();
    m_Shape->setRadius(extents.x);
    m_Shape->setHeight(extents.y);
    UpdateCCDSkeleton();
}

AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const Vector2f extents = GetGlobalExtents();
    Vector3f position;
    Quaternionf rotation;
    CalculateTransform(position, rotation);
    const Vector3f axis = RotateVectorByQuat(rotation, Vector3f(0.0F, extents.y * 0.5F, 0.0F));
    MinMaxAABB box;
    box.Encapsulate(position + axis);
    box.Encapsulate(position - axis);
    const Vector3f r(extents.x, extents.x, extents.x);
    return AABB(box.GetCenter(), box.GetExtent() + r);
}

bool CapsuleCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& anyParent, Vector3f& position, Quaternionf& rotation)
{
    Vector3f worldPosition;
    Quaternionf worldRotation;
    CalculateTransform(worldPosition, worldRotation);
    return RelativeToParent(anyParent, worldPosition, worldRotation, position, rotation);
}

void CapsuleCollider::TransformChanged(int changeMask)
{
    StandardTransformChanged(changeMask);
}

void CapsuleCollider::FetchPoseFromTransform()
{
    // A static capsule moves its whole actor.
    if (m_Shape == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    CalculateTransform(position, rotation);
    m_Shape->getActor().setGlobalPose(PhysicsKit::Pose{ToKit(position), ToKit(NormalizeSafe(rotation))});
}

PhysicsKit::CCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    const Vector2f extents = GetGlobalExtents();
    const float a = extents.x * scale;
    const float h = extents.y * scale;
    const Vector3f vertices[10] = {{0, -a - h, 0}, {-a, -h, 0}, {0, -h, -a}, {a, -h, 0}, {0, -h, a},
                                   {-a, h, 0},     {0, h, -a},  {a, h, 0},   {0, h, a},  {0, h + a, 0}};
    static const uint32_t kTriangles[16][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 5, 6}, {1, 6, 2}, {2, 6, 7}, {2, 7, 3},
                                               {3, 7, 8}, {3, 8, 4}, {4, 8, 5}, {4, 5, 1}, {9, 6, 5}, {9, 7, 6}, {9, 8, 7}, {9, 5, 8}};
    return CreateSkeleton(vertices, 10, kTriangles, 16);
}
