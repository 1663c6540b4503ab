#include "Runtime/Dynamics/BoxCollider.h"

#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(BoxCollider)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(BoxCollider)

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Center(0.0F, 0.0F, 0.0F), m_Size(0.0F, 0.0F, 0.0F)
{
}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Size, "m_Size", kSettingsFieldMask);
        transfer.Transfer(m_Center, "m_Center");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(BoxCollider)

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_Size = Vector3f(1.0F, 1.0F, 1.0F);
}

void BoxCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        m_Size = bounds.GetExtent() * 2.0F;
        m_Center = bounds.GetCenter();
    }
    else
    {
        m_Size = Vector3f(1.0F, 1.0F, 1.0F);
        m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    }
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

Vector3f BoxCollider::GetGlobalExtents() const
{
    const Vector3f scale = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    return Vector3f(std::fabs(scale.x * m_Size.x * 0.5F), std::fabs(scale.y * m_Size.y * 0.5F), std::fabs(scale.z * m_Size.z * 0.5F));
}

void BoxCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKit::ShapeDesc desc;
    desc.type = PhysicsKit::kShapeBox;
    desc.dimensions = ToKit(GetGlobalExtents());
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    m_Shape->setDimensions(ToKit(GetGlobalExtents()));
    ShapeResized();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    CenterChanged();
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setDimensions(ToKit(GetGlobalExtents()));
    UpdateCCDSkeleton();
}

bool BoxCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& anyParent, Vector3f& position, Quaternionf& rotation)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, anyParent, m_Center, position, rotation);
}

void BoxCollider::TransformChanged(int changeMask)
{
    StandardTransformChanged(changeMask);
}

void BoxCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

PhysicsKit::CCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    const Vector3f e = GetGlobalExtents() * scale;
    const Vector3f vertices[8] = {{e.x, -e.y, -e.z}, {e.x, -e.y, e.z},  {e.x, e.y, -e.z},  {e.x, e.y, e.z},
                                  {-e.x, -e.y, -e.z}, {-e.x, -e.y, e.z}, {-e.x, e.y, -e.z}, {-e.x, e.y, e.z}};
    static const uint32_t kTriangles[12][3] = {{0, 1, 3}, {0, 3, 2}, {3, 7, 6}, {3, 6, 2}, {1, 5, 7}, {1, 7, 3},
                                               {4, 6, 7}, {4, 7, 5}, {1, 0, 4}, {5, 1, 4}, {4, 0, 2}, {4, 2, 6}};
    return CreateSkeleton(vertices, 8, kTriangles, 12);
}
