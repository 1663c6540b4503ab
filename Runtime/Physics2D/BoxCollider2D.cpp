/*
 * Turns a centred rectangle into one Box2D polygon. The setters correct the values through
 * CheckConsistency, then RecreateCollider in the base class drops the old fixture and calls
 * CreateInternal, which maps the four corners into the body's frame and passes the shape to
 * FinalizeCreate.
 */
#include "Runtime/Physics2D/BoxCollider2D.h"

#include <cmath>

#include <box2d/box2d.h>

#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Physics2D/Internal/ColliderShapes.h"
#include "Runtime/Physics2D/Internal/PolygonValidation.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(BoxCollider2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(BoxCollider2D)

namespace
{
const float kMinSize = 0.0001F;
}

BoxCollider2D::BoxCollider2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Size(0, 0), m_Center(0, 0)
{
}

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Size, "m_Size");
        transfer.Transfer(m_Center, "m_Center");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(BoxCollider2D)

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0F, 1.0F);
    m_Center = Vector2f(0.0F, 0.0F);
}

void BoxCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
    {
        m_Size = Vector2f(1.0F, 1.0F);
        m_Center = Vector2f(0.0F, 0.0F);
        return;
    }
    // An extent is half a side: extents of 1.5 and 0.5 give a size of 3 by 1. Depth is dropped.
    m_Size = Vector2f(2 * bounds.GetExtent().x, 2 * bounds.GetExtent().y);
    m_Center = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One non-finite side resets both, while a finite side below the minimum is raised alone: (-3,
    // 2) becomes (0.0001, 2).
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
        m_Size = Vector2f(1.0F, 1.0F);
    else
    {
        if (!(m_Size.x > kMinSize))
            m_Size.x = kMinSize;
        if (!(m_Size.y > kMinSize))
            m_Size.y = kMinSize;
    }
    if (!std::isfinite(m_Center.x) || !std::isfinite(m_Center.y))
        m_Center = Vector2f(0.0F, 0.0F);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    m_Size = size;
    CheckConsistency();
    RecreateCollider(true, nullptr);
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    m_Center = center;
    CheckConsistency();
    RecreateCollider(true, nullptr);
}

void BoxCollider2D::CreateInternal(Rigidbody2D* ignoredBody)
{
    if (!IsActiveInHierarchy())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(&body, matrix, ignoredBody);
    const float hw = m_Size.x * 0.5F;
    const float hh = m_Size.y * 0.5F;
    // Counter-clockwise from the lower left. Size (2, 1) at centre (0, 0) starts with (-1, -0.5)
    // and (1, -0.5) before mapping, so the transform's turn and scale end up in the vertices.
    const b2Vec2 corners[4] = {
        MapToBody(matrix, m_Center.x - hw, m_Center.y - hh), MapToBody(matrix, m_Center.x + hw, m_Center.y - hh),
        MapToBody(matrix, m_Center.x + hw, m_Center.y + hh), MapToBody(matrix, m_Center.x - hw, m_Center.y + hh)};
    // Checked before Set, because Box2D asserts on degenerate polygons.
    if (!ValidatePolygonShape(corners, 4))
    {
        SetShapeRefused();
        return;
    }
    b2PolygonShape shape;
    shape.Set(corners, 4);
    // Replaces the skin radius that the shape's constructor put there.
    shape.m_radius = GetBox2DTuning().polygonRadius;
    b2FixtureDef definition;
    // CreateFixture clones the shape, so a local one is enough.
    definition.shape = &shape;
    FinalizeCreate(definition, body);
}
