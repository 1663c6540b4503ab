/*
 * Stores a polyline and turns it into Box2D chains. SetPoints and SmartReset change the points and
 * ask the base class to rebuild; CreateInternal then maps them into the body's frame, drops those
 * too close together, and hands two opposite chains to FinalizeCreate. A line left with fewer than
 * two points is marked refused and gets no fixtures.
 */
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include <box2d/box2d.h>

#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Physics2D/Internal/ColliderShapes.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(EdgeCollider2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(EdgeCollider2D)

namespace
{
// A distance of about 0.0071 in the body's frame. CreateChain asserts on neighbouring vertices
// that are too close.
const float kWeldDistanceSquared = 5.0249997e-5F;

// An open chain with ghost vertices extrapolated past both ends.
void MakeChain(b2ChainShape& chain, const std::vector<b2Vec2>& points)
{
    // Needs at least two points. For (0, 0) and (1, 0) the ghosts are (-1, 0) and (2, 0), so each
    // end acts as if the line ran straight on.
    const size_t n = points.size();
    const b2Vec2 previous = points[0] + (points[0] - points[1]);
    const b2Vec2 next = points[n - 1] + (points[n - 1] - points[n - 2]);
    chain.CreateChain(points.data(), int(n), previous, next);
    chain.m_radius = GetBox2DTuning().polygonRadius;
}
} // namespace

EdgeCollider2D::EdgeCollider2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The remap pass only visits object references, and points hold none.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
        transfer.Transfer(m_Points, "m_Points");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(EdgeCollider2D)

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points.assign({Vector2f(-0.5F, 0.0F), Vector2f(0.5F, 0.0F)});
}

void EdgeCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    // Without bounds to fit, the points stay as they are.
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(*GetGameObjectPtr(), &bounds))
        return;
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    if (e.x < 5.0249997e-5F)
    {
        m_Points.assign({Vector2f(-0.5F, 0.0F), Vector2f(0.5F, 0.0F)});
        return;
    }
    // A horizontal line through the centre: centre (2, 1) and half width 3 give (-1, 1) to (5, 1).
    const Vector2f points[2] = {Vector2f(c.x - e.x, c.y), Vector2f(c.x + e.x, c.y)};
    SetPoints(points, 2);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (count < 2)
        return false;
    // The source must not lie inside m_Points, which assign overwrites.
    m_Points.assign(points, points + count);
    RecreateCollider(true, nullptr);
    return true;
}

void EdgeCollider2D::CreateInternal(Rigidbody2D* ignoredBody)
{
    if (!IsActiveInHierarchy())
        return;
    if (m_Points.size() < 2)
    {
        SetShapeRefused();
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(&body, matrix, ignoredBody);
    std::vector<b2Vec2> kept;
    kept.reserve(m_Points.size());
    for (const Vector2f& point : m_Points)
    {
        // Mapped before welding, so scale counts: points 0.01 apart at scale 0.5 end up 0.005
        // apart and merge.
        const b2Vec2 mapped = MapToBody(matrix, point.x, point.y);
        // NaN points are dropped with the welded ones: Box2D must never see them.
        if (!mapped.IsValid())
            continue;
        // Measured from the last kept point, so tiny steps add up: of 0, 0.005 and 0.01, only the
        // middle one goes.
        if (kept.empty() || b2DistanceSquared(mapped, kept.back()) > kWeldDistanceSquared)
            kept.push_back(mapped);
    }
    if (kept.size() < 2)
    {
        SetShapeRefused();
        return;
    }
    b2ChainShape forward;
    MakeChain(forward, kept);
    std::vector<b2Vec2> reversed(kept.rbegin(), kept.rend());
    b2ChainShape backward;
    MakeChain(backward, reversed);
    // Box2D clones a shape into its fixture, so these locals need to last only for the call.
    std::vector<b2Shape*> shapes = {&forward, &backward};
    b2FixtureDef definition;
    FinalizeCreate(definition, body, &shapes);
}
