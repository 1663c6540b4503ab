/*
 * Builds one Box2D circle from a local centre and radius. The radius is clamped when set, when
 * checked and again after scaling, so the shape gets a value between the two limits. The setters
 * end in RecreateCollider, which replaces the fixture through CreateInternal.
 */
#include "Runtime/Physics2D/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Physics2D/Internal/ColliderShapes.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(CircleCollider2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(CircleCollider2D)

namespace
{
const float kMinRadius = 0.0001F;
const float kMaxRadius = 1000000.0F;

// A NaN radius gives the least radius, as Box2D cannot bound a NaN circle.
float ClampRadius(float radius)
{
    // The negated test catches NaN as well as zero and negative values, since an ordered
    // comparison with NaN is false; infinity falls to the upper limit below.
    if (!(radius >= kMinRadius))
        return kMinRadius;
    return radius > kMaxRadius ? kMaxRadius : radius;
}
} // namespace

CircleCollider2D::CircleCollider2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Radius(0.5F), m_Center(0, 0)
{
}

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Center, "m_Center");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(CircleCollider2D)

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Center = Vector2f(0.0F, 0.0F);
}

void CircleCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
    {
        m_Radius = 0.5F;
        m_Center = Vector2f(0.0F, 0.0F);
        return;
    }
    // Extents are half-sizes, so the larger one reaches the ends of the longer side: extents 2 and
    // 0.5 give radius 2.
    m_Radius = ClampRadius(std::max(bounds.GetExtent().x, bounds.GetExtent().y));
    m_Center = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampRadius(m_Radius);
    if (!std::isfinite(m_Center.x) || !std::isfinite(m_Center.y))
        m_Center = Vector2f(0.0F, 0.0F);
}

void CircleCollider2D::SetRadius(float radius)
{
    m_Radius = ClampRadius(radius);
    RecreateCollider(true, nullptr);
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    m_Center = center;
    CheckConsistency();
    RecreateCollider(true, nullptr);
}

void CircleCollider2D::CreateInternal(Rigidbody2D* ignoredBody)
{
    if (!IsActiveInHierarchy())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(&body, matrix, ignoredBody);
    const Vector3f scale = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    b2CircleShape shape;
    shape.m_p = MapToBody(matrix, m_Center.x, m_Center.y);
    // A Box2D circle cannot become an ellipse, so the larger scale wins, and taking absolute
    // values lets a mirrored transform work: radius 0.5 at scale (-3, 2) gives 1.5. The second
    // clamp covers a scale of zero, which gives 0.0001.
    shape.m_radius = ClampRadius(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
    b2FixtureDef definition;
    definition.shape = &shape;
    FinalizeCreate(definition, body);
}
