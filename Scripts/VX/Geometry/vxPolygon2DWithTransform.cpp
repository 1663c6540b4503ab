/*
 * Places a flat polygon in 3D: its 2D vertices live in the XY plane of a transform, and world
 * points, rays and other polygons are brought into that plane before the 2D polygon answers.
 * Incoming points go through ProjectIntoLocalSpace, outgoing vertices through
 * TransformLocal2DPointIntoWorldSpace. Without a live transform both spaces share x and y, and the
 * plane is z = 0. The Add methods create the 2D polygon on first use, while vertex reads, bounds,
 * overlap and push queries need it to exist already. A second, small class draws the outline of
 * one such polygon, and the end of the code registers both classes by name.
 */
#include "Scripts/VX/Geometry/vxPolygon2DWithTransform.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Gizmos.h"
#include "Scripts/VX/Geometry/GizmoLoop.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Camera;
using QuarnEngine::Color;
using QuarnEngine::Gizmos;
using QuarnEngine::Plane;
using QuarnEngine::Ray;
using QuarnEngine::Transform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

namespace vx
{
namespace
{
using WorldList = vxPolygon2DWithTransform::WorldList;
using LocalList = vxPolygon2DWithTransform::LocalList;

// Goes through the engine's own conversion to bool rather than a pointer comparison, so the engine
// decides whether a transform or camera counts as present.
bool IsLive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}

// Draws with the colour, then puts the one it found back.
template <class Draw>
void WithGizmoColor(Color color, Draw draw)
{
    const Color previous = Gizmos::get_color();
    Gizmos::set_color(color);
    draw();
    Gizmos::set_color(previous);
}

// Lifts a local 2D point back to 3D. The polygon's plane is z = 0 in its own space, so no other z
// would lie on it.
Vector3 Flat(Vector2 v)
{
    return Vector3(v.x, v.y, 0.0F);
}
} // namespace

// Vertex order matters: containment expects a clockwise list with y up, so callers must append
// vertices in that order.
void vxPolygon2DWithTransform::AddLocalVertex(Vector2 a_f2VertexInLocalSpace)
{
    if (polygon2D == nullptr)
        polygon2D = Oxbind::New<vxPolygon2D>();
    polygon2D->AddVertex(a_f2VertexInLocalSpace);
}

void vxPolygon2DWithTransform::AddVertex(Vector3 a_f3VertexInWorldSpace)
{
    if (polygon2D == nullptr)
        polygon2D = Oxbind::New<vxPolygon2D>();
    // The null camera selects the straight projection: the point drops onto the plane along the
    // transform's local z axis, and its distance from the plane is lost.
    polygon2D->AddVertex(ProjectIntoLocalSpace(a_f3VertexInWorldSpace, nullptr));
}

void vxPolygon2DWithTransform::AddVertex(Vector3 a_f3VertexInRelativeSpace, Ref<Transform> a_rRelativeSpaceTransform)
{
    // Without a live transform the vertex is taken as already being in world space.
    if (IsLive(a_rRelativeSpaceTransform))
        a_f3VertexInRelativeSpace = a_rRelativeSpaceTransform->TransformPoint(a_f3VertexInRelativeSpace);
    AddVertex(a_f3VertexInRelativeSpace);
}

Vector3 vxPolygon2DWithTransform::TransformLocal2DPointIntoWorldSpace(Vector2 a_f2PointInLocalSpace)
{
    // Local (2, 3) becomes world (2, 3, 0) here, the inverse of what ProjectIntoLocalSpace does in
    // the same case.
    if (!IsLive(polygonXYPlaneTransform))
        return Flat(a_f2PointInLocalSpace);
    return polygonXYPlaneTransform->TransformPoint(Flat(a_f2PointInLocalSpace));
}

// The index follows the order in which vertices were added. The position is worked out on each
// call, so it follows the transform when that moves.
Vector3 vxPolygon2DWithTransform::GetVertex(int32_t a_iVertexIndex)
{
    return TransformLocal2DPointIntoWorldSpace((*polygon2D->get_Vertices())[a_iVertexIndex]);
}

// Builds a new list in the polygon's vertex order. Changing that list leaves the polygon
// untouched, and it does not follow later moves of the transform.
Ref<WorldList> vxPolygon2DWithTransform::GetVertices()
{
    auto world = Oxbind::New<WorldList>();
    for (const Vector2& vertex : *polygon2D->get_Vertices())
        world->Add(TransformLocal2DPointIntoWorldSpace(vertex));
    return world;
}

// Without a camera, a world point is expressed in the transform's space and its z dropped: with an
// unrotated, unscaled transform at (10, 0, 0), world (12, 3, 5) gives (2, 3). With a camera, the
// point is first replaced by the place on the plane that it covers as seen from that camera, so
// the two modes differ for points off the plane.
Vector2 vxPolygon2DWithTransform::ProjectIntoLocalSpace(Vector3 a_f3PointInWorldSpace, Ref<Camera> a_rProjectionCamera)
{
    // This comes before the camera test, so without a transform the camera has no effect.
    if (!IsLive(polygonXYPlaneTransform))
        return Vector2(a_f3PointInWorldSpace.x, a_f3PointInWorldSpace.y);
    Vector3 point = a_f3PointInWorldSpace;
    if (IsLive(a_rProjectionCamera))
    {
        // Only the pixel is kept. The depth in screen.z is replaced by 0 because the ray through
        // that pixel finds its own depth at the plane.
        const Vector3 screen = a_rProjectionCamera->WorldToScreenPoint(point);
        // A miss leaves the world origin.
        RaycastPolygonPlane(a_rProjectionCamera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0F)), point);
    }
    const Vector3 local = polygonXYPlaneTransform->InverseTransformPoint(point);
    return Vector2(local.x, local.y);
}

// Flattens a position given in this polygon's local space. It takes the detour through world space
// because the camera projection works there; without a camera it amounts to setting z to 0.
Vector3 vxPolygon2DWithTransform::ProjectLocalPositionIntoPolygonPlane(Vector3 a_f3LocalPosition, Ref<Camera> a_rProjectionCamera)
{
    // The position comes back unchanged here, z included, whereas the other path returns z 0.
    if (!IsLive(polygonXYPlaneTransform))
        return a_f3LocalPosition;
    return Flat(ProjectIntoLocalSpace(polygonXYPlaneTransform->TransformPoint(a_f3LocalPosition), a_rProjectionCamera));
}

// Each vertex goes to world space by the other polygon's transform, then into this polygon's space
// by its own. The 2D tests can compare the result with this polygon's vertices directly, as both
// lists then share the same axes.
Ref<LocalList> vxPolygon2DWithTransform::GetPolygonVerticesInLocalSpace(Ref<vxPolygon2DWithTransform> a_rOtherPolygonWithTransform,
                                                                        Ref<Camera> a_rProjectionCamera)
{
    auto local = Oxbind::New<LocalList>();
    for (const Vector3& vertex : *a_rOtherPolygonWithTransform->GetVertices())
        local->Add(ProjectIntoLocalSpace(vertex, a_rProjectionCamera));
    return local;
}

// An empty polygon gives (0, 0, 0), the same as a real corner at the local origin.
Vector3 vxPolygon2DWithTransform::ComputeLocalMin()
{
    return Flat(polygon2D->ComputeMin());
}

Vector3 vxPolygon2DWithTransform::ComputeLocalMax()
{
    return Flat(polygon2D->ComputeMax());
}

// The normal is the reverse of the transform's forward axis. The fallback matches an unrotated
// transform at the origin: forward (0, 0, 1) gives normal (0, 0, -1).
Plane vxPolygon2DWithTransform::ComputePlane()
{
    if (!IsLive(polygonXYPlaneTransform))
        return Plane(Vector3(0.0F, 0.0F, -1.0F), Vector3::get_zero());
    return Plane(-polygonXYPlaneTransform->get_forward(), polygonXYPlaneTransform->get_position());
}

// Meets the whole unbounded plane; the polygon's outline plays no part. For the fallback plane, a
// ray from (1, 2, -10) along (0, 0, 1) has distance 10 and hits (1, 2, 0).
bool vxPolygon2DWithTransform::RaycastPolygonPlane(Ray a_oRay, Vector3& a_f3HitPoint, float& a_fHitDistanceAlongTheRay)
{
    // Cleared before the test so that a miss reports the origin. ProjectIntoLocalSpace ignores the
    // return value and goes on with this point.
    a_f3HitPoint = Vector3::get_zero();
    if (!ComputePlane().Raycast(a_oRay, a_fHitDistanceAlongTheRay))
        return false;
    a_f3HitPoint = a_oRay.get_origin() + a_oRay.get_direction() * a_fHitDistanceAlongTheRay;
    return true;
}

bool vxPolygon2DWithTransform::RaycastPolygonPlane(Ray a_oRay, Vector3& a_f3HitPoint)
{
    float distance;
    return RaycastPolygonPlane(a_oRay, a_f3HitPoint, distance);
}

bool vxPolygon2DWithTransform::RaycastPolygonPlane(Ray a_oRay, float& a_fHitDistanceAlongTheRay)
{
    Vector3 hit;
    return RaycastPolygonPlane(a_oRay, hit, a_fHitDistanceAlongTheRay);
}

// The plane test must run first, since it writes the hit point that the containment test reads.
// When the plane is hit outside the polygon the result is false, yet the point and distance hold
// that plane hit, so callers must check the return value before using them.
bool vxPolygon2DWithTransform::Raycast(Ray a_oRay, Vector3& a_f3HitPoint, float& a_fHitDistanceAlongTheRay)
{
    return RaycastPolygonPlane(a_oRay, a_f3HitPoint, a_fHitDistanceAlongTheRay) && ContainsAsConvex(a_f3HitPoint, nullptr);
}

bool vxPolygon2DWithTransform::Raycast(Ray a_oRay)
{
    Vector3 hit;
    float distance;
    return Raycast(a_oRay, hit, distance);
}

bool vxPolygon2DWithTransform::Raycast(Ray a_oRay, Vector3& a_f3HitPoint)
{
    float distance;
    return Raycast(a_oRay, a_f3HitPoint, distance);
}

bool vxPolygon2DWithTransform::Raycast(Ray a_oRay, float& a_fHitDistanceAlongTheRay)
{
    Vector3 hit;
    return Raycast(a_oRay, hit, a_fHitDistanceAlongTheRay);
}

// The ray and the returned point are both in the space of a_rReferential. The ray goes from there
// to world space and on into the polygon's space, and the hit travels the same way back. Edges are
// found from inside or outside the polygon.
bool vxPolygon2DWithTransform::RaycastPerimeter(Ray a_rRay_LocalToReferential, Ref<Transform> a_rReferential, Vector3& a_f3HitPoint)
{
    a_f3HitPoint = Vector3::get_zero();
    if (!IsLive(a_rReferential) || !IsLive(polygonXYPlaneTransform))
        return false;
    const Vector3 origin = polygonXYPlaneTransform->InverseTransformPoint(a_rReferential->TransformPoint(a_rRay_LocalToReferential.get_origin()));
    // Converted as a direction, not as a point, so that the positions of the two transforms are
    // not added to it.
    const Vector3 direction =
        polygonXYPlaneTransform->InverseTransformDirection(a_rReferential->TransformDirection(a_rRay_LocalToReferential.get_direction()));
    float t;
    Vector2 point, normal;
    // The infinite limit accepts an edge at whatever distance. The 2D polygon uses only x and y of
    // the ray, so its local z has no influence. The parameter t and the normal belong to the
    // polygon's space and are not handed back.
    if (!polygon2D->RaycastPerimeter(Ray(origin, direction), t, point, normal, std::numeric_limits<float>::infinity()))
        return false;
    a_f3HitPoint = a_rReferential->InverseTransformPoint(polygonXYPlaneTransform->TransformPoint(Flat(point)));
    return true;
}

// The Vector2 overload takes a screen position, while the Vector3 one takes a world position;
// passing one type for the other silently changes the meaning. A camera is required here, and a
// ray that misses the plane gives false instead of falling back to the world origin.
bool vxPolygon2DWithTransform::ContainsAsConvex(Vector2 a_f2ScreenPoint, Ref<Camera> a_rScreenCamera)
{
    if (!IsLive(a_rScreenCamera))
        return false;
    Vector3 hit;
    if (!RaycastPolygonPlane(a_rScreenCamera->ScreenPointToRay(Vector3(a_f2ScreenPoint.x, a_f2ScreenPoint.y, 0.0F)), hit))
        return false;
    return ContainsAsConvex(hit, nullptr);
}

// Without a 2D polygon nothing is contained, but one with an empty vertex list contains every
// point. The tolerance is 0, so points just outside an edge get no allowance.
bool vxPolygon2DWithTransform::ContainsAsConvex(Vector3 a_f3WorldPoint, Ref<Camera> a_rProjectionCamera)
{
    return polygon2D != nullptr && polygon2D->ContainsAsConvex(ProjectIntoLocalSpace(a_f3WorldPoint, a_rProjectionCamera), 0.0F);
}

// Stops at the first point outside. An empty list gives true, where ContainsAtLeastAPointAsConvex
// gives false.
bool vxPolygon2DWithTransform::ContainsAsConvex(Ref<WorldList> a_f3Points, Ref<Camera> a_rProjectionCamera)
{
    for (const Vector3& point : *a_f3Points)
        if (!ContainsAsConvex(point, a_rProjectionCamera))
            return false;
    return true;
}

bool vxPolygon2DWithTransform::ContainsAtLeastAPointAsConvex(Ref<WorldList> a_f3Points, Ref<Camera> a_rProjectionCamera)
{
    for (const Vector3& point : *a_f3Points)
        if (ContainsAsConvex(point, a_rProjectionCamera))
            return true;
    return false;
}

// Testing the vertices is enough: when this polygon is convex and holds all of them, it holds the
// edges between them too.
bool vxPolygon2DWithTransform::ContainsAsConvex(Ref<vxPolygon2DWithTransform> a_rPolygon2DWithTransform, Ref<Camera> a_rProjectionCamera)
{
    return ContainsAsConvex(a_rPolygon2DWithTransform->GetVertices(), a_rProjectionCamera);
}

// Looks at vertices only. A long bar passing right through a square has no vertex inside it and
// gives false, while Overlaps compares the whole shapes.
bool vxPolygon2DWithTransform::ContainsAtLeastAPointAsConvex(Ref<vxPolygon2DWithTransform> a_rPolygon2DWithTransform, Ref<Camera> a_rProjectionCamera)
{
    return ContainsAtLeastAPointAsConvex(a_rPolygon2DWithTransform->GetVertices(), a_rProjectionCamera);
}

// The test runs in this polygon's plane, so with a camera it compares the outlines as that camera
// sees them on the plane. If the other polygon has no vertices the result is false.
bool vxPolygon2DWithTransform::Overlaps(Ref<vxPolygon2DWithTransform> a_rPolygonWithTransform, Ref<Camera> a_rProjectionCamera)
{
    return polygon2D->Overlaps(GetPolygonVerticesInLocalSpace(a_rPolygonWithTransform, a_rProjectionCamera));
}

// The vector is in this polygon's local axes with z 0; a caller moving something in world space
// has to convert it first.
Vector3 vxPolygon2DWithTransform::ComputeLocalPushVectorToKeepInsideBounds(Ref<vxPolygon2DWithTransform> a_rPolygonWithTransform,
                                                                          Ref<Camera> a_rProjectionCamera)
{
    return Flat(polygon2D->ComputePushVectorToKeepInsideBounds(GetPolygonVerticesInLocalSpace(a_rPolygonWithTransform, a_rProjectionCamera)));
}

Vector3 vxPolygon2DWithTransform::ComputeLocalPushVectorToKeepInsideBounds(Ref<vxPolygon2DWithTransform> a_rPolygonWithTransform, Vector2 a_f2Thickness,
                                                                          Ref<Camera> a_rProjectionCamera)
{
    return Flat(polygon2D->ComputePushVectorToKeepInsideBounds(GetPolygonVerticesInLocalSpace(a_rPolygonWithTransform, a_rProjectionCamera), a_f2Thickness));
}

// The z of the direction is ignored. The result is scaled by the direction as given, so its length
// matters as well as its heading.
Vector3 vxPolygon2DWithTransform::ComputePushVectorAlongALocalDirectionToGetInsidePolygon(Vector3 a_f3Direction,
                                                                                         Ref<vxPolygon2DWithTransform> a_rPolygonWithTransform,
                                                                                         Ref<Camera> a_rProjectionCamera)
{
    return Flat(polygon2D->ComputePushVectorAlongDirectionToGetInsidePolygon(
        Vector2(a_f3Direction.x, a_f3Direction.y), GetPolygonVerticesInLocalSpace(a_rPolygonWithTransform, a_rProjectionCamera)));
}

void vxPolygon2DWithTransform::DisplayGizmos(bool a_bDrawLines, bool a_bDrawVertices, bool a_bDrawTransform, Color a_oColorLine, Color a_oColorVertex,
                                             float a_fVerticeSize)
{
    if (a_bDrawTransform)
        DisplayTransformGizmos();
    if (a_bDrawLines)
        DisplayLinesGizmos(a_oColorLine);
    if (a_bDrawVertices)
        DisplayVerticesGizmos(a_oColorVertex, a_fVerticeSize);
}

void vxPolygon2DWithTransform::DisplayTransformGizmos()
{
    if (!IsLive(polygonXYPlaneTransform))
        return;
    const Vector3 position = polygonXYPlaneTransform->get_position();
    // Saved once around all three lines, since each sets its own colour. The blue forward line
    // points away from the side that the normal of ComputePlane faces.
    const Color previous = Gizmos::get_color();
    Gizmos::set_color(Color::get_red());
    Gizmos::DrawLine(position, position + polygonXYPlaneTransform->get_right());
    Gizmos::set_color(Color::get_green());
    Gizmos::DrawLine(position, position + polygonXYPlaneTransform->get_up());
    Gizmos::set_color(Color::get_blue());
    Gizmos::DrawLine(position, position + polygonXYPlaneTransform->get_forward());
    Gizmos::set_color(previous);
}

void vxPolygon2DWithTransform::DisplayLinesGizmos(Color a_oColorLine)
{
    DrawGizmoLoop(GetVertices(), a_oColorLine);
}

void vxPolygon2DWithTransform::DisplayVerticesGizmos(Color a_oColorVertex, float a_fVerticeSize)
{
    // The world positions are computed once, before the gizmo colour changes.
    Ref<WorldList> vertices = GetVertices();
    WithGizmoColor(a_oColorVertex, [&] {
        for (const Vector3& vertex : *vertices)
            Gizmos::DrawSphere(vertex, a_fVerticeSize);
    });
}

// The line is as long as the normal given, because it is not normalized here.
void vxPolygon2DWithTransform::DrawNormalGizmo(Vector3 a_f3Position, Vector3 a_f3Normal, Color a_oColor)
{
    WithGizmoColor(a_oColor, [&] { Gizmos::DrawLine(a_f3Position, a_f3Position + a_f3Normal); });
}

void vxPolygonShape::OnDrawGizmos()
{
    // Tests for the polygon object alone; its vertices are read further down, in GetVertices.
    if (polygon != nullptr)
        polygon->DisplayLinesGizmos(gizmoColor);
}
} // namespace vx

// The names in quotes are what callers by name see, so renaming a C++ member does not rename its
// binding.
OXBIND_DEFINE_CLASS(vx, vxPolygon2DWithTransform)
void vx::vxPolygon2DWithTransform::Bind(ClassBuilder<vxPolygon2DWithTransform>& c)
{
    using P = vxPolygon2DWithTransform;
    using Other = Ref<P>;
    using Cam = Ref<Camera>;
    c.Serializable();
    c.Field("polygonXYPlaneTransform", &P::polygonXYPlaneTransform);
    c.Field("polygon2D", &P::polygon2D);
    c.Constructor<EPolygonPrimitive>();
    c.Property("VertexCount", &P::get_VertexCount);
    c.Method("ClearVertices", &P::ClearVertices);
    c.Method("AddLocalVertex", &P::AddLocalVertex);
    // Overload names the exact signature, because the address of an overloaded method is ambiguous
    // by itself. A new overload needs its own line here to be registered.
    c.Method("AddVertex", Overload<void(Vector3)>(&P::AddVertex));
    c.Method("AddVertex", Overload<void(Vector3, Ref<Transform>)>(&P::AddVertex));
    c.Method("TransformLocal2DPointIntoWorldSpace", &P::TransformLocal2DPointIntoWorldSpace);
    c.Method("GetVertex", &P::GetVertex);
    c.Method("GetVertices", &P::GetVertices);
    c.Method("ProjectIntoLocalSpace", &P::ProjectIntoLocalSpace);
    c.Method("ProjectLocalPositionIntoPolygonPlane", &P::ProjectLocalPositionIntoPolygonPlane);
    c.Method("GetPolygonVerticesInLocalSpace", &P::GetPolygonVerticesInLocalSpace);
    c.Method("ComputeLocalMin", &P::ComputeLocalMin);
    c.Method("ComputeLocalMax", &P::ComputeLocalMax);
    c.Method("ComputeLocalWidth", &P::ComputeLocalWidth);
    c.Method("ComputeLocalHeight", &P::ComputeLocalHeight);
    c.Method("ComputeLocalSize", &P::ComputeLocalSize);
    c.Method("RaycastPolygonPlane", Overload<bool(Ray, Vector3&, float&)>(&P::RaycastPolygonPlane));
    c.Method("RaycastPolygonPlane", Overload<bool(Ray, Vector3&)>(&P::RaycastPolygonPlane));
    c.Method("RaycastPolygonPlane", Overload<bool(Ray, float&)>(&P::RaycastPolygonPlane));
    c.Method("Raycast", Overload<bool(Ray, Vector3&, float&)>(&P::Raycast));
    c.Method("Raycast", Overload<bool(Ray)>(&P::Raycast));
    c.Method("Raycast", Overload<bool(Ray, Vector3&)>(&P::Raycast));
    c.Method("Raycast", Overload<bool(Ray, float&)>(&P::Raycast));
    c.Method("RaycastPerimeter", &P::RaycastPerimeter);
    c.Method("ContainsAsConvex", Overload<bool(Vector2, Cam)>(&P::ContainsAsConvex));
    c.Method("ContainsAsConvex", Overload<bool(Vector3, Cam)>(&P::ContainsAsConvex));
    c.Method("ContainsAsConvex", Overload<bool(Ref<WorldList>, Cam)>(&P::ContainsAsConvex));
    c.Method("ContainsAtLeastAPointAsConvex", Overload<bool(Ref<WorldList>, Cam)>(&P::ContainsAtLeastAPointAsConvex));
    c.Method("ContainsAsConvex", Overload<bool(Other, Cam)>(&P::ContainsAsConvex));
    c.Method("ContainsAtLeastAPointAsConvex", Overload<bool(Other, Cam)>(&P::ContainsAtLeastAPointAsConvex));
    c.Method("Overlaps", &P::Overlaps);
    c.Method("ComputeLocalPushVectorToKeepInsideBounds", Overload<Vector3(Other, Cam)>(&P::ComputeLocalPushVectorToKeepInsideBounds));
    c.Method("ComputeLocalPushVectorToKeepInsideBounds", Overload<Vector3(Other, Vector2, Cam)>(&P::ComputeLocalPushVectorToKeepInsideBounds));
    c.Method("ComputePushVectorAlongALocalDirectionToGetInsidePolygon", &P::ComputePushVectorAlongALocalDirectionToGetInsidePolygon);
    c.Method("DisplayGizmos", &P::DisplayGizmos);
    c.Method("DisplayTransformGizmos", &P::DisplayTransformGizmos);
    c.Method("DisplayLinesGizmos", &P::DisplayLinesGizmos);
    c.Method("DisplayVerticesGizmos", &P::DisplayVerticesGizmos);
    c.Method("DrawNormalGizmo", &P::DrawNormalGizmo);
}

OXBIND_DEFINE_CLASS(vx, vxPolygonShape)
void vx::vxPolygonShape::Bind(ClassBuilder<vxPolygonShape>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Polygon/vxPolygonShape"_s);
    c.Field("polygon", &vxPolygonShape::polygon);
    c.Field("gizmoColor", &vxPolygonShape::gizmoColor);
    // Registered as private, unlike the methods above, which are bound without an access argument.
    c.Method("OnDrawGizmos", &vxPolygonShape::OnDrawGizmos, Access::Private);
}
