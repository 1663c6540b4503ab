/*
 * Turns closed outline paths into Box2D fixtures. CreateInternal asks for the body and the matrix,
 * ExtractConvexShapes maps the paths, tessellates them together and makes a polygon shape of each
 * usable piece, and FinalizeCreate receives the shapes. PolygonCollider2D stores the outline and
 * supplies it through GetPoly; its resets derive a new one from a sprite, the bounds or a default
 * pentagon. The shape pointers lead into a vector local to CreateInternal, so they are valid only
 * until it returns.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "External/libtess2/libtess2/tesselator.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Physics2D/Internal/PolygonValidation.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(PolygonColliderBase2D)
IMPLEMENT_CLASS(PolygonCollider2D)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(PolygonCollider2D)

namespace
{
// A squared distance: a point within 0.005 units of the last one kept counts as the same point.
const float kPointWeldDistanceSquared = 2.5e-5F;
// Also squared: the limit is 1000000 units from the origin.
const float kFarDistanceSquared = 1e12F;
const int kMaxPieceVertices = 8;
// Paths up to this many points are mapped on the stack.
const int kStackPathPoints = 256;

// Appends `point` unless it lies within weld distance of the last one kept.
void KeepUnlessWelded(b2Vec2* kept, int& count, const b2Vec2& point)
{
    if (count == 0 || b2DistanceSquared(point, kept[count - 1]) > kPointWeldDistanceSquared)
        kept[count++] = point;
}
} // namespace

template<class TransferFunction>
void Polygon2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Paths, "m_Paths");
}

// ---- PolygonColliderBase2D ---------------------------------------------------------------------

PolygonColliderBase2D::PolygonColliderBase2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

int PolygonColliderBase2D::TransformPoints(const Polygon2D::TPath& path, const Matrix4x4f& matrix, b2Vec2* out)
{
    int count = 0;
    for (const Vector2f& point : path)
    {
        // The outline is flat in the collider's space, but a matrix that tilts it gives a z as
        // well. That z counts in the checks below and is then dropped.
        const Vector3f mapped = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0F));
        if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y) || !std::isfinite(mapped.z) ||
            mapped.x * mapped.x + mapped.y * mapped.y + mapped.z * mapped.z > kFarDistanceSquared)
            return 0;
        KeepUnlessWelded(out, count, b2Vec2(mapped.x, mapped.y));
    }
    return count;
}

bool PolygonColliderBase2D::ExtractConvexShapes(std::vector<b2Shape*>& shapes, const Matrix4x4f& matrix,
                                                std::vector<b2PolygonShape>& storage)
{
    shapes.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return false;
    const Polygon2D& poly = GetPoly();
    b2Vec2 stackPoints[kStackPathPoints];
    std::vector<b2Vec2> heapPoints;
    bool added = false;
    for (int i = 0; i < poly.GetPathCount(); ++i)
    {
        const Polygon2D::TPath& path = poly.GetPath(i);
        if (path.size() < 3)
            continue;
        b2Vec2* points = stackPoints;
        if (path.size() > size_t(kStackPathPoints))
        {
            heapPoints.resize(path.size());
            points = heapPoints.data();
        }
        const int count = TransformPoints(path, matrix, points);
        // libtess2 copies the coordinates, so the same buffer can serve the next path. A path that
        // TransformPoints emptied adds a contour of no points and does not stop the others.
        tessAddContour(tess, 2, points, int(sizeof(b2Vec2)), count);
        added = true;
    }
    if (!added)
    {
        tessDeleteTess(tess);
        return false;
    }
    // Under the odd rule a region wound twice, or once each way, is left empty. A square inside a
    // square is therefore a hole, whichever way either of them runs.
    tessTesselate(tess, kTessWindingOdd, kTessPolygons, kMaxPieceVertices, 2, nullptr);
    const int elementCount = tessGetElementCount(tess);
    const int32_t* elements = tessGetElements(tess);
    const float* vertices = tessGetVertices(tess);
    storage.clear();
    storage.reserve(size_t(elementCount));
    const float radius = GetBox2DTuning().polygonRadius;
    for (int e = 0; e < elementCount; ++e)
    {
        b2Vec2 kept[kMaxPieceVertices];
        int count = 0;
        for (int k = 0; k < kMaxPieceVertices; ++k)
        {
            // Each element has eight index slots, and a piece with fewer corners is filled up with
            // the undefined mark. A triangle has three indices and then five marks, so the first
            // mark ends the piece.
            const int32_t index = elements[e * kMaxPieceVertices + k];
            if (index == kTessUndef)
                break;
            KeepUnlessWelded(kept, count, b2Vec2(vertices[index * 2], vertices[index * 2 + 1]));
        }
        // Box2D asserts on what it cannot take: a collapsed piece is dropped, not passed on.
        if (count < 3 || !ValidatePolygonShape(kept, count))
        {
            SetShapePiecesDropped();
            continue;
        }
        b2PolygonShape& shape = storage.emplace_back();
        shape.Set(kept, count);
        shape.m_radius = radius;
    }
    // The element and vertex arrays belong to the tessellator and go with it; by now the pieces
    // have been copied into the storage.
    tessDeleteTess(tess);
    // The storage no longer grows: the pieces' addresses are final.
    shapes.reserve(storage.size());
    for (b2PolygonShape& shape : storage)
        shapes.push_back(&shape);
    return !shapes.empty();
}

void PolygonColliderBase2D::CreateInternal(Rigidbody2D* ignoredBody)
{
    if (!IsActiveInHierarchy())
        return;
    const Polygon2D& poly = GetPoly();
    // An outline whose first path has fewer than three points builds nothing and is not marked as
    // refused, unlike one that yields no pieces.
    if (poly.GetPathCount() == 0 || poly.GetPath(0).size() < 3)
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(&body, matrix, ignoredBody);
    std::vector<b2Shape*> shapes;
    std::vector<b2PolygonShape> storage;
    if (!ExtractConvexShapes(shapes, matrix, storage))
    {
        SetShapeRefused();
        return;
    }
    b2FixtureDef definition;
    FinalizeCreate(definition, body, &shapes);
}

// ---- PolygonCollider2D -------------------------------------------------------------------------

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
        transfer.Transfer(m_Poly, "m_Poly");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(PolygonCollider2D)

void PolygonCollider2D::Reset()
{
    Super::Reset();
    CreateNgon(5, Vector2f(1, 1), Vector2f(0, 0), m_Poly);
}

void PolygonCollider2D::SmartReset()
{
    Super::SmartReset();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        CreateNgon(5, Vector2f(1, 1), Vector2f(0, 0), m_Poly);
        return;
    }
    const SpriteRenderer* renderer =
        static_cast<SpriteRenderer*>(gameObject->QueryComponentExactTypeImplementation(ClassID_SpriteRenderer));
    if (renderer != nullptr)
    {
        if (Sprite* sprite = renderer->GetSprite())
        {
            m_Poly.GenerateFrom(sprite, Vector2f(0, 0), 0.25F, 200, true);
            // An outline with no paths counts as no result, and the bounds are tried next.
            if (m_Poly.GetPathCount() > 0)
                return;
        }
    }
    AABB bounds;
    if (CalculateLocalAABB(*gameObject, &bounds))
    {
        const Vector3f& extent = bounds.GetExtent();
        // The larger extent becomes the radius in both directions, so the pentagon stays regular.
        // A zero extent gives radius 1, which keeps an area to build from.
        float r = std::max(extent.x, extent.y);
        if (!(r > 0.0F))
            r = 1.0F;
        CreateNgon(5, Vector2f(r, r), Vector2f(bounds.GetCenter().x, bounds.GetCenter().y), m_Poly);
        return;
    }
    CreateNgon(5, Vector2f(1, 1), Vector2f(0, 0), m_Poly);
}

void PolygonCollider2D::SetPoly(const Polygon2D& poly)
{
    m_Poly = poly;
    RecreateCollider(true, nullptr);
}

// Sine goes to x and cosine to y, so the first point is at the top and the next to its right. For
// count 5 and radius 1 the step is about 1.2566, which gives (0, 1) and then (0.951, 0.309). Paths
// the polygon had before are replaced.
void PolygonCollider2D::CreateNgon(int count, const Vector2f& radius, const Vector2f& center, Polygon2D& polygon)
{
    Polygon2D::TPath points;
    points.reserve(size_t(std::max(count, 0)));
    // The angle accumulates in single precision, step by step.
    const float step = 6.2831855F / float(count);
    float angle = 0.0F;
    for (int i = 0; i < count; ++i)
    {
        points.push_back(Vector2f(center.x + radius.x * std::sin(angle), center.y + radius.y * std::cos(angle)));
        angle += step;
    }
    polygon.SetPathCount(1);
    polygon.SetPath(0, points);
}
