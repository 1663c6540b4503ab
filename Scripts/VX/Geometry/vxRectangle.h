// vx.vxRectangle: an axis-aligned rectangle stored by its centre in a transform's local X-Y plane,
// hit-tested by casting camera rays onto that plane and given in local, world, screen-aligned and
// viewport-aligned form; vx.vxRectangleShape carries one on its own transform. Without a camera (and
// no main camera) the screen forms answer no hit, an empty rectangle or no vertices.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Plane.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace vx
{
using Oxbind::Ref;

class vxRectangle : public System::Object
{
    OXBIND_CLASS(vxRectangle, System::Object)
public:
    using Vector2 = QuarnEngine::Vector2;
    using Vector3 = QuarnEngine::Vector3;
    using Transform = QuarnEngine::Transform;
    using Camera = QuarnEngine::Camera;
    using VertexList = System::Collections::Generic::List<QuarnEngine::Vector3>;

    float x = 0.0F;
    float y = 0.0F;
    float width = 1.0F;
    float height = 1.0F;

    vxRectangle() = default;
    vxRectangle(float a_fX, float a_fY, float a_fWidth, float a_fHeight) : x(a_fX), y(a_fY), width(a_fWidth), height(a_fHeight) {}

    int32_t get_VertexCount() { return 4; }
    Vector2 get_Size() { return Vector2(width, height); }
    void set_Size(Vector2 value);
    Vector2 get_Extent() { return get_Size() * 0.5F; }
    Vector2 get_Center() { return Vector2(x, y); }
    Vector2 get_Left();
    Vector2 get_Right();
    Vector2 get_Top();
    Vector2 get_Bottom();
    Vector2 get_TopLeft();
    Vector2 get_TopRight();
    Vector2 get_BottomRight();
    Vector2 get_BottomLeft();
    QuarnEngine::Rect GetRect();
    // Bottom-left, top-left, top-right, bottom-right, z 0.
    Ref<VertexList> GetLocalVertices();
    // Minimum edges inside, maximum edges outside.
    bool Contains(Vector2 a_f2Point);

    QuarnEngine::Plane ComputeRectanglePlane(Ref<Transform> a_rTransform);
    Vector2 ProjectIntoLocalSpace(Ref<Transform> a_rTransform, Vector3 a_f3PointInWorldSpace);
    // Projected along local z: the distance from the plane does not matter.
    bool Contains(Ref<Transform> a_rTransform, Vector3 a_f3Point);
    bool Raycast(Ref<Transform> a_rTransform, QuarnEngine::Ray a_oRay, Vector3& a_f3HitPoint, float& a_fHitDistanceAlongTheRay);
    bool Raycast(Ref<Transform> a_rTransform, QuarnEngine::Ray a_oRay, Vector3& a_f3HitPoint);
    bool Raycast(Ref<Transform> a_rTransform, QuarnEngine::Ray a_oRay, float& a_fHitDistanceAlongTheRay);
    bool Raycast(Ref<Transform> a_rTransform, QuarnEngine::Ray a_oRay);
    // No hit without a camera.
    bool Contains(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera, Vector2 a_f2ScreenPoint);
    static Vector3 TransformLocal2DPointIntoWorldSpace(Ref<Transform> a_rTransform, Vector2 a_f2PointInLocalSpace);
    Ref<VertexList> GetWorldVertices(Ref<Transform> a_rTransform);
    // Restores the gizmo colour it found.
    void DisplayLinesGizmos(Ref<Transform> a_rTransform, QuarnEngine::Color a_oColorLine);

    // An absent camera becomes the main camera, written back; zero outputs when there is none.
    void GetScreenAlignedTransformInfos(Ref<Transform> a_rTransform, Ref<Camera>& a_rCamera, Vector3& a_f3Center, Vector2& a_f2Size);
    // In immediate-mode GUI coordinates (Y down), centred on the transform: the centre offset is not applied.
    QuarnEngine::Rect GetScreenAlignedRectangle(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera);
    Ref<VertexList> GetScreenAlignedVertices(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera);
    static Vector3 TransformLocal2DPointIntoScreenAlignedWorldSpace(Ref<Camera> a_rCamera, Vector3 a_f3PointInLocalSpace, Vector3 a_f3OriginInScreenSpace,
                                                                   Vector2 a_f2Scale);
    void DisplayScreenAlignedLinesGizmos(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera, QuarnEngine::Color a_oColorLine);
    void GetViewportAlignedTransformInfos(Ref<Transform> a_rTransform, Ref<Camera>& a_rCamera, Vector3& a_f3Center, Vector2& a_f2Size);
    QuarnEngine::Rect GetViewportAlignedRectangle(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera);
};

class vxRectangleShape : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxRectangleShape, QuarnEngine::MonoBehaviour)
public:
    using Vector2 = QuarnEngine::Vector2;
    using Camera = QuarnEngine::Camera;

    Ref<vxRectangle> rectangle = Oxbind::New<vxRectangle>();
    QuarnEngine::Color gizmoColor = QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F);

    Vector2 get_LocalSize() { return rectangle->get_Size(); }
    void set_LocalSize(Vector2 value) { rectangle->set_Size(value); }
    Vector2 get_LossyWorldSize();
    bool Contains(Ref<Camera> a_rCamera, Vector2 a_f2ScreenPoint);
    Ref<vxRectangle::VertexList> GetLocalVertices();
    Ref<vxRectangle::VertexList> GetWorldVertices();
    Ref<vxRectangle::VertexList> GetScreenAlignedVertices(Ref<Camera> a_rCamera);
    QuarnEngine::Rect GetScreenAlignedRectangle(Ref<Camera> a_rCamera);
    QuarnEngine::Rect GetViewportAlignedRectangle(Ref<Camera> a_rCamera);

private:
    void OnDrawGizmos();
};

class vxSegment1DUtility : public System::Object
{
    OXBIND_CLASS(vxSegment1DUtility, System::Object)
public:
    static void SegmentMinMaxToCenter(float a_fMin, float a_fMax, float& a_fCenter, float& a_fWidth);
    static void SegmentCenterToMinMax(float a_fCenter, float a_fWidth, float& a_fMin, float& a_fMax);
    // Touching ends intersect.
    static bool SegmentIntersectsSegment_MinMax(float a_fSegmentA_Begin, float a_fSegmentA_End, float a_fSegmentB_Begin, float a_fSegmentB_End);
    // The overlap must reach the tolerance.
    static bool SegmentIntersectsSegment_MinMax(float a_fSegmentA_Begin, float a_fSegmentA_End, float a_fSegmentB_Begin, float a_fSegmentB_End,
                                                float a_fTolerance);
    static bool SegmentContainsSegment_MinMax(float a_fSegmentContainer_Begin, float a_fSegmentContainer_End, float a_fSegmentTested_Begin,
                                              float a_fSegmentTested_End);
    // The container widened by the tolerance at both ends.
    static bool SegmentContainsSegment_MinMax(float a_fSegmentContainer_Begin, float a_fSegmentContainer_End, float a_fSegmentTested_Begin,
                                              float a_fSegmentTested_End, float a_fTolerance);
    static bool SegmentContainsPoint_MinMax(float a_fSegmentContainer_Begin, float a_fSegmentContainer_End, float a_fPoint);
    static void ClampSegmentInSegment_MinMax(float a_fSegmentToClamp_Begin, float a_fSegmentToClamp_End, float a_fSegmentBounds_Begin,
                                             float a_fSegmentBounds_End, float& a_fSegmentResult_Begin, float& a_fSegmentResult_End);
    static void ClampSegmentInSegment_Center(float a_fSegmentToClamp_Center, float a_fSegmentToClamp_Width, float a_fSegmentBounds_Center,
                                             float a_fSegmentBounds_Width, float& a_fSegmentResult_Center, float& a_fSegmentResult_Width);
};

class vxSegment3DUtility : public System::Object
{
    OXBIND_CLASS(vxSegment3DUtility, System::Object)
public:
    static float PointToSegmentDistance(QuarnEngine::Vector3 a_f3Point, QuarnEngine::Vector3 a_f3SegmentBegin, QuarnEngine::Vector3 a_f3SegmentEnd);
};
} // namespace vx
