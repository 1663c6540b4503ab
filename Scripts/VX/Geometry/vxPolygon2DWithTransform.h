// vx.vxPolygon2DWithTransform: a vxPolygon2D in the local XY plane of a transform (the world plane z 0
// without one): conversions between world, screen and the local plane, ray casts onto the plane and
// the interior, containment of points and other transformed polygons, push vectors between two of
// them and gizmos. vx.vxPolygonShape holds one and draws its outline. Without the camera or the
// transforms they need, the screen test and the perimeter cast answer no hit.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Plane.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/VX/Geometry/vxPolygon2D.h"

namespace vx
{
using Oxbind::Ref;

class vxPolygon2DWithTransform : public System::Object
{
    OXBIND_CLASS(vxPolygon2DWithTransform, System::Object)
public:
    using Vector2 = QuarnEngine::Vector2;
    using Vector3 = QuarnEngine::Vector3;
    using Color = QuarnEngine::Color;
    using Transform = QuarnEngine::Transform;
    using Camera = QuarnEngine::Camera;
    using WorldList = System::Collections::Generic::List<QuarnEngine::Vector3>;
    using LocalList = vxPolygon2D::VertexList;

    Ref<Transform> polygonXYPlaneTransform;
    Ref<vxPolygon2D> polygon2D = Oxbind::New<vxPolygon2D>();

    vxPolygon2DWithTransform() = default;
    explicit vxPolygon2DWithTransform(EPolygonPrimitive a_ePrimitive) : polygon2D(Oxbind::New<vxPolygon2D>(a_ePrimitive)) {}

    int32_t get_VertexCount() { return polygon2D->get_VertexCount(); }
    void ClearVertices() { polygon2D->Clear(); }
    void AddLocalVertex(Vector2 a_f2VertexInLocalSpace);
    void AddVertex(Vector3 a_f3VertexInWorldSpace);
    void AddVertex(Vector3 a_f3VertexInRelativeSpace, Ref<Transform> a_rRelativeSpaceTransform);
    Vector3 TransformLocal2DPointIntoWorldSpace(Vector2 a_f2PointInLocalSpace);
    Vector3 GetVertex(int32_t a_iVertexIndex);
    Ref<WorldList> GetVertices();

    // With a camera: the point of the plane the camera sees at the same screen position (the world
    // origin's when the ray misses); without one, along the transform's local z.
    Vector2 ProjectIntoLocalSpace(Vector3 a_f3PointInWorldSpace, Ref<Camera> a_rProjectionCamera);
    Vector3 ProjectLocalPositionIntoPolygonPlane(Vector3 a_f3LocalPosition, Ref<Camera> a_rProjectionCamera);
    Ref<LocalList> GetPolygonVerticesInLocalSpace(Ref<vxPolygon2DWithTransform> a_rOtherPolygonWithTransform, Ref<Camera> a_rProjectionCamera);

    Vector3 ComputeLocalMin();
    Vector3 ComputeLocalMax();
    float ComputeLocalWidth() { return polygon2D->ComputeWidth(); }
    float ComputeLocalHeight() { return polygon2D->ComputeHeight(); }
    Vector2 ComputeLocalSize() { return polygon2D->ComputeSize(); }

    bool RaycastPolygonPlane(QuarnEngine::Ray a_oRay, Vector3& a_f3HitPoint, float& a_fHitDistanceAlongTheRay);
    bool RaycastPolygonPlane(QuarnEngine::Ray a_oRay, Vector3& a_f3HitPoint);
    bool RaycastPolygonPlane(QuarnEngine::Ray a_oRay, float& a_fHitDistanceAlongTheRay);
    bool Raycast(QuarnEngine::Ray a_oRay, Vector3& a_f3HitPoint, float& a_fHitDistanceAlongTheRay);
    bool Raycast(QuarnEngine::Ray a_oRay);
    bool Raycast(QuarnEngine::Ray a_oRay, Vector3& a_f3HitPoint);
    bool Raycast(QuarnEngine::Ray a_oRay, float& a_fHitDistanceAlongTheRay);
    // The ray in the referential's space; the hit back in it. Needs both transforms.
    bool RaycastPerimeter(QuarnEngine::Ray a_rRay_LocalToReferential, Ref<Transform> a_rReferential, Vector3& a_f3HitPoint);

    bool ContainsAsConvex(Vector2 a_f2ScreenPoint, Ref<Camera> a_rScreenCamera);
    bool ContainsAsConvex(Vector3 a_f3WorldPoint, Ref<Camera> a_rProjectionCamera);
    bool ContainsAsConvex(Ref<WorldList> a_f3Points, Ref<Camera> a_rProjectionCamera);
    bool ContainsAtLeastAPointAsConvex(Ref<WorldList> a_f3Points, Ref<Camera> a_rProjectionCamera);
    bool ContainsAsConvex(Ref<vxPolygon2DWithTransform> a_rPolygon2DWithTransform, Ref<Camera> a_rProjectionCamera);
    bool ContainsAtLeastAPointAsConvex(Ref<vxPolygon2DWithTransform> a_rPolygon2DWithTransform, Ref<Camera> a_rProjectionCamera);

    bool Overlaps(Ref<vxPolygon2DWithTransform> a_rPolygonWithTransform, Ref<Camera> a_rProjectionCamera);
    Vector3 ComputeLocalPushVectorToKeepInsideBounds(Ref<vxPolygon2DWithTransform> a_rPolygonWithTransform, Ref<Camera> a_rProjectionCamera);
    Vector3 ComputeLocalPushVectorToKeepInsideBounds(Ref<vxPolygon2DWithTransform> a_rPolygonWithTransform, Vector2 a_f2Thickness, Ref<Camera> a_rProjectionCamera);
    Vector3 ComputePushVectorAlongALocalDirectionToGetInsidePolygon(Vector3 a_f3Direction, Ref<vxPolygon2DWithTransform> a_rPolygonWithTransform,
                                                                    Ref<Camera> a_rProjectionCamera);

    // Each restores the gizmo colour it found.
    void DisplayGizmos(bool a_bDrawLines, bool a_bDrawVertices, bool a_bDrawTransform, Color a_oColorLine, Color a_oColorVertex, float a_fVerticeSize);
    void DisplayTransformGizmos();
    void DisplayLinesGizmos(Color a_oColorLine);
    void DisplayVerticesGizmos(Color a_oColorVertex, float a_fVerticeSize);
    static void DrawNormalGizmo(Vector3 a_f3Position, Vector3 a_f3Normal, Color a_oColor);

private:
    QuarnEngine::Plane ComputePlane();
};

class vxPolygonShape : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxPolygonShape, QuarnEngine::MonoBehaviour)
public:
    Ref<vxPolygon2DWithTransform> polygon = Oxbind::New<vxPolygon2DWithTransform>(EPolygonPrimitive::Square);
    QuarnEngine::Color gizmoColor = QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F);

private:
    void OnDrawGizmos();
};
} // namespace vx
