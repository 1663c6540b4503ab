/*
 * Answers geometric questions about a polygon held as a list of corners: containment, distance,
 * ray hits, collision and the push needed to bring points inside. The instance methods work on the
 * polygon's own list and mostly hand it to static ones that accept any list. The last corner is
 * joined to the first by the loops, so the list must not repeat its first corner at the end. The
 * containment and distance tests rely on convex shape and clockwise order, and the collision test
 * on convex shape.
 */
#include "Scripts/VX/Geometry/vxPolygon2D.h"

#include <cmath>
#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Ray;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace vx
{
namespace
{
using VertexList = vxPolygon2D::VertexList;

// The value of t that stands for no hit.
constexpr float kMaxFloat = std::numeric_limits<float>::max();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The smallest positive float: the parallel test is in effect den == 0.
constexpr float kSmallestFloat = std::numeric_limits<float>::denorm_min();

Vector2 XY(Vector3 v)
{
    return Vector2(v.x, v.y);
}

// Vector2.Normalize, here inline: the collision normalises one axis per edge.
Vector2 Normalized(Vector2 v)
{
    const float m = std::sqrt(v.x * v.x + v.y * v.y);
    // A vector too short to divide by becomes zero. m != m is true only for NaN, which the
    // division then passes on instead of hiding it as zero.
    return m > Vector2::kEpsilon || m != m ? v / m : Vector2();
}

// The list's elements lie together in its backing array: the hot loops read them without a range
// check per element (the first read is checked).
const Vector2* ElementsOf(VertexList& list)
{
    // Needs a non-empty list. The pointer holds only while the list is not changed, as growing may
    // move the elements to another array.
    return &list[0];
}

void Project(Vector2 axis, VertexList& list, float& min, float& max)
{
    const Vector2* vertex = ElementsOf(list);
    // Starting both ends from a real vertex keeps min <= max, so a value below min cannot also be
    // above max and the else below loses nothing. The unit square on axis (1, 0) gives -0.5 to
    // 0.5.
    min = max = Vector2::Dot(axis, vertex[0]);
    const int32_t count = list.get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const float p = Vector2::Dot(vertex[i], axis);
        if (p < min)
            min = p;
        else if (p > max)
            max = p;
    }
}

// The mean of the corners, not the centre of the area, so extra corners on a side pull it over:
// (0,0), (0,2), (2,2), (2,0) give (1, 1), and adding (1,0) gives (1, 0.8).
Vector2 AverageOf(VertexList& list)
{
    const int32_t count = list.get_Count();
    if (count == 0)
        return Vector2::get_zero();
    const Vector2* vertex = ElementsOf(list);
    Vector2 sum = Vector2::get_zero();
    for (int32_t i = 0; i < count; ++i)
        sum = sum + vertex[i];
    return sum / float(count);
}
} // namespace

void vxPolygon2D::MakeInto(EPolygonPrimitive a_ePrimitive)
{
    // A value other than Square leaves the vertices as they were.
    if (a_ePrimitive == EPolygonPrimitive::Square)
        MakeIntoASquare();
}

void vxPolygon2D::MakeIntoASquare()
{
    Clear();
    // Up, right, down: clockwise, the order ContainsAsConvex needs. Listed the other way round,
    // the square's own centre would count as outside.
    AddVertex(Vector2(-0.5F, -0.5F));
    AddVertex(Vector2(-0.5F, 0.5F));
    AddVertex(Vector2(0.5F, 0.5F));
    AddVertex(Vector2(0.5F, -0.5F));
}

void vxPolygon2D::Clear()
{
    if (vertices != nullptr)
        vertices->Clear();
}

void vxPolygon2D::AddVertex(Vector2 a_f2Vertex)
{
    if (vertices == nullptr)
        vertices = Oxbind::New<VertexList>();
    vertices->Add(a_f2Vertex);
}

Vector2 vxPolygon2D::ComputeMin()
{
    // Without this an empty polygon would return infinity; with it, and its twin in ComputeMax,
    // width, height and size come out as 0.
    if (vertices->get_Count() == 0)
        return Vector2::get_zero();
    Vector2 min(kInfinity, kInfinity);
    for (const Vector2& vertex : *vertices)
        min = Vector2::Min(min, vertex);
    return min;
}

Vector2 vxPolygon2D::ComputeMax()
{
    if (vertices->get_Count() == 0)
        return Vector2::get_zero();
    Vector2 max(-kInfinity, -kInfinity);
    for (const Vector2& vertex : *vertices)
        max = Vector2::Max(max, vertex);
    return max;
}

float vxPolygon2D::ComputeWidth()
{
    return ComputeMax().x - ComputeMin().x;
}

float vxPolygon2D::ComputeHeight()
{
    return ComputeMax().y - ComputeMin().y;
}

Vector2 vxPolygon2D::ComputeSize()
{
    return ComputeMax() - ComputeMin();
}

Vector3 vxPolygon2D::ComputeCenter(Ref<VertexList> a_rVertices)
{
    const Vector2 average = AverageOf(*a_rVertices);
    return Vector3(average.x, average.y, 0.0F);
}

bool vxPolygon2D::ContainsAsConvex(Vector2 a_f2Point, float a_fTolerance)
{
    // Each edge reversed: the left of vertex i+1 → i is the inside of a clockwise polygon. The
    // touch zones ask this every frame.
    VertexList& list = *vertices;
    const int32_t count = list.get_Count();
    // With no edge to fail, an empty polygon contains any point.
    if (count == 0)
        return true;
    const Vector2* vertex = ElementsOf(list);
    // A point must pass at every edge. With tolerance 0 a point on the border fails; with 0.2 the
    // unit square also accepts (0.6, 0), which is 0.1 outside its right side.
    for (int32_t i = 0; i < count; ++i)
        if (!IsInHalfSpace(vertex[i + 1 < count ? i + 1 : 0], vertex[i], a_f2Point, a_fTolerance))
            return false;
    return true;
}

bool vxPolygon2D::IsInHalfSpace(Vector2 a_f2SegmentBegin, Vector2 a_f2SegmentEnd, Vector2 a_f2Point, float a_fTolerance)
{
    const Vector2 d = a_f2SegmentEnd - a_f2SegmentBegin;
    const Vector2 w = a_f2Point - a_f2SegmentBegin;
    // Positive when the point is to the left of begin → end: for (0,0) → (1,0) the point (0.5, 1)
    // gives 1 and (0.5, -1) gives -1. Exactly on the line it is 0 and needs a tolerance to pass.
    const float cross = d.x * w.y - d.y * w.x;
    if (cross > 0.0F)
        return true;
    if (a_fTolerance <= 0.0F)
        return false;
    // Measured to the segment, not to the endless line, so a point on the line but far past an end
    // is still refused.
    return DistanceVectorPointToSegment(a_f2SegmentBegin, a_f2SegmentEnd, a_f2Point).get_magnitude() <= a_fTolerance;
}

// The vector leads from the point to the nearest place on the segment; added to the point, it
// lands there.
Vector2 vxPolygon2D::DistanceVectorPointToSegment(Vector2 a_f2SegmentBegin, Vector2 a_f2SegmentEnd, Vector2 a_f2Point)
{
    const Vector2 s = a_f2SegmentEnd - a_f2SegmentBegin;
    const Vector2 w = a_f2Point - a_f2SegmentBegin;
    // This is the squared length, which makes u below a fraction of the segment. For (0,0) → (4,0)
    // and point (1,3), u = 4 / 16 = 0.25, the nearest place is (1,0) and the result (0,-3).
    const float length = s.x * s.x + s.y * s.y;
    // Both ends coincide, and the division below would be by zero.
    if (length == 0.0F)
        return a_f2SegmentBegin - a_f2Point;
    const float u = Vector2::Dot(w, s) / length;
    if (u < 0.0F)
        return a_f2SegmentBegin - a_f2Point;
    if (u > 1.0F)
        return a_f2SegmentEnd - a_f2Point;
    return (a_f2SegmentBegin + s * u) - a_f2Point;
}

float vxPolygon2D::DistancePointToSegment(Vector2 a_f2SegmentBegin, Vector2 a_f2SegmentEnd, Vector2 a_f2Point)
{
    return DistanceVectorPointToSegment(a_f2SegmentBegin, a_f2SegmentEnd, a_f2Point).get_magnitude();
}

float vxPolygon2D::DistancePointToSegment(Vector2 a_f2SegmentBegin, Vector2 a_f2SegmentEnd, Vector2 a_f2Point, Vector2& a_f2Distance)
{
    a_f2Distance = DistanceVectorPointToSegment(a_f2SegmentBegin, a_f2SegmentEnd, a_f2Point);
    return a_f2Distance.get_magnitude();
}

// Distance to the nearest edge that has the point on its outer side; a point inside or on the
// border, or an empty list, gives 0 and a zero vector.
float vxPolygon2D::DistancePointToConvexBounds(Vector2 a_f2Point, Ref<VertexList> a_f2Vertices, Vector2& a_f2Distance)
{
    float best = kInfinity;
    bool found = false;
    a_f2Distance = Vector2::get_zero();
    const int32_t count = a_f2Vertices->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2 begin = (*a_f2Vertices)[i];
        const Vector2 end = (*a_f2Vertices)[(i + 1) % count];
        // The edge is taken forwards here, not reversed as in ContainsAsConvex, so left means
        // outside. For the unit square and (2, 0) only the right side qualifies, giving (-1.5, 0)
        // and 1.5.
        if (!IsInHalfSpace(begin, end, a_f2Point, 0.0F))
            continue;
        const Vector2 v = DistanceVectorPointToSegment(begin, end, a_f2Point);
        found = true;
        if (v.get_magnitude() < best)
        {
            best = v.get_magnitude();
            a_f2Distance = v;
        }
    }
    if (found)
        return best;
    a_f2Distance = Vector2::get_zero();
    return 0.0F;
}

float vxPolygon2D::DistancePointToPolygon(Vector2 a_f2Point)
{
    Vector2 distance;
    return DistancePointToConvexBounds(a_f2Point, vertices, distance);
}

float vxPolygon2D::DistancePointToPolygon(Vector2 a_f2Point, Vector2& a_f2Distance)
{
    return DistancePointToConvexBounds(a_f2Point, vertices, a_f2Distance);
}

// Solves for t along the ray and s along the segment. A ray from (0,0) along (1,0) against (2,-1)
// → (2,3) gives den = -4, t = -8 / -4 = 2 and s = -1 / -4 = 0.25. The z parts are dropped. t may
// be written even when the result is false.
bool vxPolygon2D::RayIntersectsSegment(Ray ray, Vector2 pt0, Vector2 pt1, float& t, float tmax)
{
    const Vector2 origin = XY(ray.get_origin());
    const Vector2 direction = XY(ray.get_direction());
    const Vector2 n(-(pt1.y - pt0.y), pt1.x - pt0.x);
    const float den = Vector2::Dot(n, direction);
    // A parallel ray counts as a miss, even when it runs along the segment itself.
    if (den >= -kSmallestFloat && den <= kSmallestFloat)
    {
        t = kMaxFloat;
        return false;
    }
    const Vector2 w = pt0 - origin;
    t = Vector2::Dot(n, w) / den;
    if (t < 0.0F || t > tmax)
        return false;
    const float s = Vector2::Dot(w, Vector2(-direction.y, direction.x)) / den;
    return s >= 0.0F && s <= 1.0F;
}

bool vxPolygon2D::CastRay(Ray ray, float& t, Vector2& pt, Vector2& normal, float tmax, bool perimeter)
{
    // What the caller gets when no hit is taken: the largest float, the ray's origin and the ray's
    // direction.
    t = kMaxFloat;
    pt = XY(ray.get_origin());
    normal = XY(ray.get_direction());
    const int32_t count = vertices->get_Count();
    if (count == 0)
        return false;
    int32_t crossings = 0;
    bool taken = false;
    // j trails i by one, so the first edge tested is the one from the last vertex to the first.
    for (int32_t i = 0, j = count - 1; i < count; j = i++)
    {
        float h;
        // No limit is passed, because crossings beyond tmax must still count for the parity below;
        // tmax only decides which hit may be taken.
        if (!RayIntersectsSegment(ray, (*vertices)[j], (*vertices)[i], h, kInfinity))
            continue;
        // Leaves out a hit at the origin itself, so a ray that starts on the outline does not
        // report its own starting point.
        if (perimeter && !(h > 0.0F))
            continue;
        ++crossings;
        if (h < t && h <= tmax)
        {
            t = h;
            pt = XY(ray.GetPoint(h));
            const Vector2 e = (*vertices)[i] - (*vertices)[j];
            // The right-hand side of the edge. For the clockwise square's left side e is (0, 1)
            // and the normal (1, 0), which points into the polygon.
            normal = Vector2(e.y, -e.x).get_normalized();
            taken = true;
        }
    }
    // From outside, a ray through a convex polygon crosses twice, from inside once; so the plain
    // cast is false for a start inside, though the outputs may hold the exit point. The perimeter
    // cast accepts both.
    return perimeter ? taken : crossings > 0 && crossings % 2 == 0;
}

bool vxPolygon2D::Raycast(Ray ray, float& t, Vector2& pt, Vector2& normal, float tmax)
{
    return CastRay(ray, t, pt, normal, tmax, false);
}

bool vxPolygon2D::Raycast(Ray ray, float& t, float tmax)
{
    Vector2 pt, normal;
    return CastRay(ray, t, pt, normal, tmax, false);
}

bool vxPolygon2D::Raycast(Ray ray, Vector2& a_f2HitPoint, float tmax)
{
    float t;
    Vector2 normal;
    return CastRay(ray, t, a_f2HitPoint, normal, tmax, false);
}

bool vxPolygon2D::RaycastPerimeter(Ray ray, float& t, Vector2& pt, Vector2& normal, float tmax)
{
    return CastRay(ray, t, pt, normal, tmax, true);
}

bool vxPolygon2D::RaycastPerimeter(Ray ray, float& t, float tmax)
{
    Vector2 pt, normal;
    return CastRay(ray, t, pt, normal, tmax, true);
}

bool vxPolygon2D::RaycastPerimeter(Ray ray, Vector2& a_f2HitPoint, float tmax)
{
    float t;
    Vector2 normal;
    return CastRay(ray, t, a_f2HitPoint, normal, tmax, true);
}

void vxPolygon2D::ProjectPolygon(Vector2 axis, Ref<VertexList> a_rVertices, float& min, float& max)
{
    Project(axis, *a_rVertices, min, max);
}

float vxPolygon2D::IntervalDistance(float minA, float maxA, float minB, float maxB)
{
    // Positive for a gap, negative for an overlap, 0 for touching: 0..2 and 3..5 give 1, 0..3 and
    // 2..5 give -1.
    return minA < minB ? minB - maxA : minA - maxB;
}

// Separating axis test: two convex polygons are apart exactly when their shadows on some edge
// normal do not meet. Intersect is for the present place, WillIntersect for A moved by velocity.
vxPolygon2D::PolygonCollisionResult vxPolygon2D::PolygonCollision(Ref<VertexList> polygonA, Ref<VertexList> polygonB, Vector2 velocity)
{
    PolygonCollisionResult result;
    VertexList& a = *polygonA;
    VertexList& b = *polygonB;
    const int32_t countA = a.get_Count();
    const int32_t countB = b.get_Count();
    // There is no vertex to project.
    if (countA == 0 || countB == 0)
        return result;
    // Both are assumed true until an axis disproves them.
    result.Intersect = true;
    result.WillIntersect = true;
    float minInterval = kInfinity;
    Vector2 translationAxis = Vector2::get_zero();
    const Vector2* va = ElementsOf(a);
    const Vector2* vb = ElementsOf(b);
    for (int32_t k = 0; k < countA + countB; ++k)
    {
        // First A's edges, then B's: with 4 corners in A, k = 5 is B's edge from corner 1 to
        // corner 2.
        const Vector2 edge = k < countA ? va[(k + 1) % countA] - va[k] : vb[(k - countA + 1) % countB] - vb[k - countA];
        // Unit length makes the overlaps of different axes comparable and lets the smallest serve
        // as a distance.
        const Vector2 axis = Normalized(Vector2(-edge.y, edge.x));
        float minA, maxA, minB, maxB;
        Project(axis, a, minA, maxA);
        Project(axis, b, minB, maxB);
        if (IntervalDistance(minA, maxA, minB, maxB) > 0.0F)
            result.Intersect = false;
        const float v = Vector2::Dot(axis, velocity);
        // A's interval is stretched towards the movement, not shifted, so it covers the whole way
        // and not just the end.
        if (v < 0.0F)
            minA += v;
        else
            maxA += v;
        const float d = IntervalDistance(minA, maxA, minB, maxB);
        if (d > 0.0F)
            result.WillIntersect = false;
        // Nothing more can change once both are false; the translation vector keeps its initial
        // value.
        if (!result.Intersect && !result.WillIntersect)
            return result;
        if (std::fabs(d) < minInterval)
        {
            minInterval = std::fabs(d);
            translationAxis = axis;
            // Turns the axis to point from B to A, so that the vector moves A out of B.
            if (Vector2::Dot(AverageOf(a) - AverageOf(b), translationAxis) < 0.0F)
                translationAxis = -translationAxis;
        }
    }
    if (result.WillIntersect)
        result.MinimumTranslationVector = translationAxis * minInterval;
    return result;
}

bool vxPolygon2D::Overlaps(Ref<VertexList> a_rVertices)
{
    // Polygons that merely touch count as overlapping, since only a distance above 0 separates
    // them.
    return PolygonCollision(vertices, a_rVertices, Vector2::get_zero()).Intersect;
}

Vector2 vxPolygon2D::ComputePushVectorToKeepInsideBounds(Vector2 a_f2Vertex, Vector2 a_f2Min, Vector2 a_f2Max)
{
    // Added to the vertex, the push puts it on the bound it passed: with bounds 0 to 10, -3 gives
    // 3 and 12 gives -2. Min must not exceed max.
    Vector2 push = Vector2::get_zero();
    if (a_f2Vertex.x < a_f2Min.x)
        push.x = a_f2Min.x - a_f2Vertex.x;
    else if (a_f2Vertex.x > a_f2Max.x)
        push.x = a_f2Max.x - a_f2Vertex.x;
    if (a_f2Vertex.y < a_f2Min.y)
        push.y = a_f2Min.y - a_f2Vertex.y;
    else if (a_f2Vertex.y > a_f2Max.y)
        push.y = a_f2Max.y - a_f2Vertex.y;
    return push;
}

Vector2 vxPolygon2D::ComputePushVectorToKeepInsideBounds(Ref<VertexList> a_rVertices, Vector2 a_f2Min, Vector2 a_f2Max)
{
    Vector2 push = Vector2::get_zero();
    for (const Vector2& vertex : *a_rVertices)
    {
        const Vector2 q = ComputePushVectorToKeepInsideBounds(vertex, a_f2Min, a_f2Max);
        // The largest push per axis wins, on x and y separately. A shape wider than the bounds
        // cannot fit: x values -3 and 12 against 0 to 10 give 3, the larger of 3 and -2.
        if (std::fabs(q.x) > std::fabs(push.x))
            push.x = q.x;
        if (std::fabs(q.y) > std::fabs(push.y))
            push.y = q.y;
    }
    return push;
}

Vector2 vxPolygon2D::ComputePushVectorToKeepInsideBounds(Ref<VertexList> a_rVertices, Vector2 a_f2Min, Vector2 a_f2Max, Vector2 a_f2SkinThickness)
{
    const Vector2 lo = a_f2Min - a_f2SkinThickness;
    const Vector2 hi = a_f2Max + a_f2SkinThickness;
    // A negative skin shrinks the bounds and may make them cross; Min and Max put them back in
    // order. Bounds 0 to 4 with skin -3 give 3 and 1, used as 1 to 3.
    return ComputePushVectorToKeepInsideBounds(a_rVertices, Vector2::Min(lo, hi), Vector2::Max(lo, hi));
}

Vector2 vxPolygon2D::ComputePushVectorToKeepInsideBounds(Ref<VertexList> a_rVertices)
{
    // The bounds are this polygon's surrounding box, not its outline, so a point in a corner of
    // the box needs no push.
    return ComputePushVectorToKeepInsideBounds(a_rVertices, ComputeMin(), ComputeMax());
}

Vector2 vxPolygon2D::ComputePushVectorToKeepInsideBounds(Ref<VertexList> a_rVertices, Vector2 a_f2SkinThickness)
{
    return ComputePushVectorToKeepInsideBounds(a_rVertices, ComputeMin(), ComputeMax(), a_f2SkinThickness);
}

float vxPolygon2D::ComputePushDistanceAlongADirectionToGetInsidePolygon(Vector2 a_f2Direction, Vector2 a_f2Vertex)
{
    if (ContainsAsConvex(a_f2Vertex, 0.0F))
        return 0.0F;
    const Ray ray(Vector3(a_f2Vertex.x, a_f2Vertex.y, 0.0F), Vector3(a_f2Direction.x, a_f2Direction.y, 0.0F));
    float t;
    // 0 stands both for a vertex already inside and for a ray that misses, so the caller cannot
    // tell them apart.
    return Raycast(ray, t, kInfinity) ? t : 0.0F;
}

Vector2 vxPolygon2D::ComputePushVectorAlongDirectionToGetInsidePolygon(Vector2 a_f2Direction, Ref<VertexList> a_rVertices)
{
    float best = 0.0F;
    for (const Vector2& vertex : *a_rVertices)
    {
        const float d = ComputePushDistanceAlongADirectionToGetInsidePolygon(a_f2Direction, vertex);
        // One vector serves the whole list, so the vertex with the longest way decides: distances
        // 0, 2 and 5 give 5.
        if (std::fabs(d) > std::fabs(best))
            best = d;
    }
    return a_f2Direction * best;
}
} // namespace vx

OXBIND_DEFINE_ENUM(vx, EPolygonPrimitive)
{
    c.Value("Square", vx::EPolygonPrimitive::Square);
}

OXBIND_DEFINE_STRUCT(vx::vxPolygon2D, PolygonCollisionResult)
void vx::vxPolygon2D::PolygonCollisionResult::Bind(ClassBuilder<PolygonCollisionResult>& c)
{
    c.Field("WillIntersect", &PolygonCollisionResult::WillIntersect);
    c.Field("Intersect", &PolygonCollisionResult::Intersect);
    c.Field("MinimumTranslationVector", &PolygonCollisionResult::MinimumTranslationVector);
}

OXBIND_DEFINE_CLASS(vx, vxPolygon2D)
void vx::vxPolygon2D::Bind(ClassBuilder<vxPolygon2D>& c)
{
    using P = vxPolygon2D;
    using V = Vector2;
    using L = Ref<VertexList>;
    c.Serializable();
    // Private, so it needs the attribute to be saved with the object.
    c.Field("vertices", &P::vertices, Access::Private).Attribute<QuarnEngine::SerializeField>();
    c.Constructor<EPolygonPrimitive>();
    c.Method("MakeInto", &P::MakeInto);
    c.Method("MakeIntoASquare", &P::MakeIntoASquare);
    c.Property("Vertices", &P::get_Vertices);
    c.Property("VertexCount", &P::get_VertexCount);
    c.Method("Clear", &P::Clear);
    c.Method("AddVertex", &P::AddVertex);
    c.Method("ComputeMin", &P::ComputeMin);
    c.Method("ComputeMax", &P::ComputeMax);
    c.Method("ComputeWidth", &P::ComputeWidth);
    c.Method("ComputeHeight", &P::ComputeHeight);
    c.Method("ComputeSize", &P::ComputeSize);
    c.Method("ComputeCenter", &P::ComputeCenter);
    c.Method("ContainsAsConvex", &P::ContainsAsConvex);
    c.Method("IsInHalfSpace", &P::IsInHalfSpace);
    c.Method("DistanceVectorPointToSegment", &P::DistanceVectorPointToSegment);
    // Overloads share one registered name; the signature picks which function's address is taken,
    // as the bare name would be ambiguous.
    c.Method("DistancePointToSegment", Overload<float(V, V, V)>(&P::DistancePointToSegment));
    c.Method("DistancePointToSegment", Overload<float(V, V, V, V&)>(&P::DistancePointToSegment));
    c.Method("DistancePointToConvexBounds", &P::DistancePointToConvexBounds);
    c.Method("DistancePointToPolygon", Overload<float(V)>(&P::DistancePointToPolygon));
    c.Method("DistancePointToPolygon", Overload<float(V, V&)>(&P::DistancePointToPolygon));
    c.Method("RayIntersectsSegment", &P::RayIntersectsSegment);
    // CastRay is not registered; scripts reach it through the Raycast and RaycastPerimeter forms.
    c.Method("Raycast", Overload<bool(Ray, float&, V&, V&, float)>(&P::Raycast));
    c.Method("Raycast", Overload<bool(Ray, float&, float)>(&P::Raycast));
    c.Method("Raycast", Overload<bool(Ray, V&, float)>(&P::Raycast));
    c.Method("RaycastPerimeter", Overload<bool(Ray, float&, V&, V&, float)>(&P::RaycastPerimeter));
    c.Method("RaycastPerimeter", Overload<bool(Ray, float&, float)>(&P::RaycastPerimeter));
    c.Method("RaycastPerimeter", Overload<bool(Ray, V&, float)>(&P::RaycastPerimeter));
    c.Method("RightPerp", &P::RightPerp);
    c.Method("LeftPerp", &P::LeftPerp);
    c.Method("ProjectPolygon", &P::ProjectPolygon);
    c.Method("IntervalDistance", &P::IntervalDistance);
    c.Method("PolygonCollision", &P::PolygonCollision);
    c.Method("Overlaps", &P::Overlaps);
    c.Method("ComputePushVectorToKeepInsideBounds", Overload<V(V, V, V)>(&P::ComputePushVectorToKeepInsideBounds));
    c.Method("ComputePushVectorToKeepInsideBounds", Overload<V(L, V, V)>(&P::ComputePushVectorToKeepInsideBounds));
    c.Method("ComputePushVectorToKeepInsideBounds", Overload<V(L, V, V, V)>(&P::ComputePushVectorToKeepInsideBounds));
    c.Method("ComputePushVectorToKeepInsideBounds", Overload<V(L)>(&P::ComputePushVectorToKeepInsideBounds));
    c.Method("ComputePushVectorToKeepInsideBounds", Overload<V(L, V)>(&P::ComputePushVectorToKeepInsideBounds));
    c.Method("ComputePushDistanceAlongADirectionToGetInsidePolygon", &P::ComputePushDistanceAlongADirectionToGetInsidePolygon);
    c.Method("ComputePushVectorAlongDirectionToGetInsidePolygon", &P::ComputePushVectorAlongDirectionToGetInsidePolygon);
}
