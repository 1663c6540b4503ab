// vx.vxPolygon2D: an ordered list of 2D vertices (clockwise with y up: the interior lies on the right
// of every edge) with bounds, convex containment with a tolerance, distances, ray casts in the plane,
// a separating-axis collision test and push vectors. A plain serializable object saved with its
// owner through `vertices`; every query reads the current list.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace vx
{
using Oxbind::Ref;

enum class EPolygonPrimitive : int32_t
{
    Square = 0
};

class vxPolygon2D : public System::Object
{
    OXBIND_CLASS(vxPolygon2D, System::Object)
public:
    using Vector2 = QuarnEngine::Vector2;
    using Vector3 = QuarnEngine::Vector3;
    using Ray = QuarnEngine::Ray;
    using VertexList = System::Collections::Generic::List<QuarnEngine::Vector2>;

    struct PolygonCollisionResult
    {
        bool WillIntersect = false;
        bool Intersect = false;
        Vector2 MinimumTranslationVector;

        OXBIND_STRUCT(PolygonCollisionResult)
    };

    vxPolygon2D() = default;
    explicit vxPolygon2D(EPolygonPrimitive a_ePrimitive) { MakeInto(a_ePrimitive); }

    void MakeInto(EPolygonPrimitive a_ePrimitive);
    // (-0.5, -0.5), (-0.5, 0.5), (0.5, 0.5), (0.5, -0.5).
    void MakeIntoASquare();
    // The live list, not a copy.
    Ref<VertexList> get_Vertices() { return vertices; }
    int32_t get_VertexCount() { return vertices->get_Count(); }
    void Clear();
    void AddVertex(Vector2 a_f2Vertex);

    // (0, 0) for an empty list.
    Vector2 ComputeMin();
    Vector2 ComputeMax();
    float ComputeWidth();
    float ComputeHeight();
    Vector2 ComputeSize();
    // The vertex average of the list given (not the area centroid), z 0.
    Vector3 ComputeCenter(Ref<VertexList> a_rVertices);

    // An empty polygon contains every point; a counter-clockwise one none (at tolerance 0).
    bool ContainsAsConvex(Vector2 a_f2Point, float a_fTolerance);
    // Strictly left of begin → end, or within the tolerance of the segment.
    static bool IsInHalfSpace(Vector2 a_f2SegmentBegin, Vector2 a_f2SegmentEnd, Vector2 a_f2Point, float a_fTolerance);
    // From the point to the nearest point of the segment.
    static Vector2 DistanceVectorPointToSegment(Vector2 a_f2SegmentBegin, Vector2 a_f2SegmentEnd, Vector2 a_f2Point);
    static float DistancePointToSegment(Vector2 a_f2SegmentBegin, Vector2 a_f2SegmentEnd, Vector2 a_f2Point);
    static float DistancePointToSegment(Vector2 a_f2SegmentBegin, Vector2 a_f2SegmentEnd, Vector2 a_f2Point, Vector2& a_f2Distance);
    // 0 with (0, 0) from inside or on every edge line.
    static float DistancePointToConvexBounds(Vector2 a_f2Point, Ref<VertexList> a_f2Vertices, Vector2& a_f2Distance);
    float DistancePointToPolygon(Vector2 a_f2Point);
    float DistancePointToPolygon(Vector2 a_f2Point, Vector2& a_f2Distance);

    // The ray by its x and y. t is written before the range tests; a parallel ray gives the largest float.
    static bool RayIntersectsSegment(Ray ray, Vector2 pt0, Vector2 pt1, float& t, float tmax);
    // Through the interior: true for an even, non-zero number of crossings (counted without tmax).
    bool Raycast(Ray ray, float& t, Vector2& pt, Vector2& normal, float tmax);
    bool Raycast(Ray ray, float& t, float tmax);
    bool Raycast(Ray ray, Vector2& a_f2HitPoint, float tmax);
    // The nearest edge strictly in front of the origin, from inside or outside.
    bool RaycastPerimeter(Ray ray, float& t, Vector2& pt, Vector2& normal, float tmax);
    bool RaycastPerimeter(Ray ray, float& t, float tmax);
    bool RaycastPerimeter(Ray ray, Vector2& a_f2HitPoint, float tmax);
    static Vector2 RightPerp(Vector2 v) { return Vector2(-v.y, v.x); }
    static Vector2 LeftPerp(Vector2 v) { return Vector2(v.y, -v.x); }

    // At least one vertex.
    void ProjectPolygon(Vector2 axis, Ref<VertexList> a_rVertices, float& min, float& max);
    float IntervalDistance(float minA, float maxA, float minB, float maxB);
    // An empty list overlaps nothing: both flags false, no translation.
    PolygonCollisionResult PolygonCollision(Ref<VertexList> polygonA, Ref<VertexList> polygonB, Vector2 velocity);
    bool Overlaps(Ref<VertexList> a_rVertices);

    static Vector2 ComputePushVectorToKeepInsideBounds(Vector2 a_f2Vertex, Vector2 a_f2Min, Vector2 a_f2Max);
    static Vector2 ComputePushVectorToKeepInsideBounds(Ref<VertexList> a_rVertices, Vector2 a_f2Min, Vector2 a_f2Max);
    static Vector2 ComputePushVectorToKeepInsideBounds(Ref<VertexList> a_rVertices, Vector2 a_f2Min, Vector2 a_f2Max, Vector2 a_f2SkinThickness);
    Vector2 ComputePushVectorToKeepInsideBounds(Ref<VertexList> a_rVertices);
    Vector2 ComputePushVectorToKeepInsideBounds(Ref<VertexList> a_rVertices, Vector2 a_f2SkinThickness);
    float ComputePushDistanceAlongADirectionToGetInsidePolygon(Vector2 a_f2Direction, Vector2 a_f2Vertex);
    // Scaled by the direction as given.
    Vector2 ComputePushVectorAlongDirectionToGetInsidePolygon(Vector2 a_f2Direction, Ref<VertexList> a_rVertices);

private:
    Ref<VertexList> vertices = Oxbind::New<VertexList>();

    bool CastRay(Ray ray, float& t, Vector2& pt, Vector2& normal, float tmax, bool perimeter);
};
} // namespace vx

OXBIND_ENUM(vx::EPolygonPrimitive)
