/*
 * Keeps a kit sphere shape in step with a radius and centre given in local space. The setters
 * store their value whether or not a shape exists, and Create reads the stored values when it
 * builds one. The shape, the bounds and the CCD skeleton all take their radius from
 * GetScaledRadius, so they agree under any transform scale.
 */
#include "Runtime/Dynamics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(SphereCollider)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SphereCollider)

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Radius(0.0F), m_Center(0.0F, 0.0F, 0.0F)
{
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Radius, "m_Radius", kSettingsFieldMask);
        transfer.Transfer(m_Center, "m_Center");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SphereCollider)

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

void SphereCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        // The extents are half sizes, so (1, 2, 0.5) gives a radius of 2. The sphere spans the
        // longest axis, though the corners of the box may lie outside it.
        m_Radius = std::max({e.x, e.y, e.z});
        m_Center = bounds.GetCenter();
    }
    else
    {
        m_Radius = 0.5F;
        m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    }
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading writes the fields directly; passing them through their own setters brings an
    // existing shape up to date.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

float SphereCollider::GetScaledRadius() const
{
    const Vector3f s = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    // Radius 0.5 under scale (1, -3, 2) gives 1.5: mirroring does not matter and the largest axis
    // wins. The lower limit keeps a zero scale from producing a zero radius.
    return std::max(0.00001F, std::fabs(m_Radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)})));
}

Vector3f SphereCollider::GetGlobalCenter() const
{
    return GetGameObject().GetComponentTransform().TransformPoint(m_Center);
}

void SphereCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKit::ShapeDesc desc;
    desc.type = PhysicsKit::kShapeSphere;
    desc.radius = GetScaledRadius();
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->setRadius(GetScaledRadius());
    ShapeResized();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    CenterChanged();
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // The stored radius stays local; the world scale alone has changed.
    m_Shape->setRadius(GetScaledRadius());
    UpdateCCDSkeleton();
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const float r = GetScaledRadius();
    // A sphere looks the same from every side, so the box needs no rotation.
    return AABB(GetGlobalCenter(), Vector3f(r, r, r));
}

bool SphereCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& anyParent, Vector3f& position, Quaternionf& rotation)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, anyParent, m_Center, position, rotation);
}

void SphereCollider::TransformChanged(int changeMask)
{
    StandardTransformChanged(changeMask);
}

void SphereCollider::FetchPoseFromTransform()
{
    FetchPoseFromTransformUtility(m_Center);
}

PhysicsKit::CCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    // Approximates the sphere by an octahedron with its corners on the axes. Radius 2 at scale 0.5
    // puts them 1 from the centre.
    const float r = GetScaledRadius() * scale;
    const Vector3f vertices[6] = {{0, -r, 0}, {-r, 0, 0}, {0, 0, -r}, {r, 0, 0}, {0, 0, r}, {0, r, 0}};
    // Corner 0 is the bottom, 5 the top, and 1 to 4 run round the middle. The corner order makes
    // every face normal point outwards, so keep it when editing.
    static const uint32_t kTriangles[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
    return CreateSkeleton(vertices, 6, kTriangles, 8);
}
