/*
 * Derives local, world, screen and viewport forms of a rectangle kept as centre and size, and adds
 * interval and point-to-segment arithmetic. GetRect turns the centre into a minimum corner, from
 * which the local vertices and the point test start; world vertices are those corners passed
 * through the transform. A ray cast meets the plane, brings the hit back to local space and ends
 * in that same point test. The screen and viewport forms share AlignedInfos, which measures scale
 * through the camera, so their sides follow the view's axes and not the transform's rotation. The
 * Bind functions register the classes.
 */
#include "Scripts/VX/Geometry/vxRectangle.h"

#include <algorithm>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/VX/Geometry/GizmoLoop.h"
#include "Scripts/QuarnEngine/Screen.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Camera;
using QuarnEngine::Color;
using QuarnEngine::Plane;
using QuarnEngine::Ray;
using QuarnEngine::Rect;
using QuarnEngine::Transform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

namespace vx
{
namespace
{
using VertexList = vxRectangle::VertexList;

// Writes the main camera back through the reference, so the caller holds the camera that was
// really used and can test it again afterwards. False means there is neither a given camera nor a
// main one.
bool UseMainCameraIfAbsent(Ref<Camera>& camera)
{
    if (QuarnEngine::Object::op_Equality(camera, nullptr))
        camera = Camera::get_main();
    return QuarnEngine::Object::op_Implicit(camera);
}

using Conversion = Vector3 (Camera::*)(Vector3);

// The transform's position in the camera's screen (or viewport) space, and the pixels (or viewport
// units) per local unit along x and y at its depth, from probes one unit right and up.
void AlignedInfos(Ref<Transform> transform, Ref<Camera>& camera, Conversion toView, Conversion fromView, Vector3& center, Vector2& size)
{
    // Both outputs are set before the camera test, so a caller that gets no camera still reads
    // zeros.
    center = Vector3::get_zero();
    size = Vector2::get_zero();
    if (!UseMainCameraIfAbsent(camera))
        return;
    Camera& view = *camera;
    const Vector3 position = transform->get_position();
    // The probes below add to x and y only and keep this z, so they stay at the transform's own
    // depth. Their distance from the position is then the world length of one view unit.
    center = (view.*toView)(position);
    const Vector3 right = (view.*fromView)(center + Vector3(1.0F, 0.0F, 0.0F));
    const Vector3 up = (view.*fromView)(center + Vector3(0.0F, 1.0F, 0.0F));
    const Vector3 lossy = transform->get_lossyScale();
    // World length of a local unit divided by world length of a view unit. With a lossy scale of 2
    // and a pixel that covers 0.01 world units, the result is 200 pixels per local unit.
    size = Vector2(lossy.x / (right - position).get_magnitude(), lossy.y / (up - position).get_magnitude());
}
} // namespace

// The centre stays where it is, so a new size moves opposite edges by equal amounts.
void vxRectangle::set_Size(Vector2 value)
{
    width = value.x;
    height = value.y;
}

// This and the next three getters give the midpoint of an edge, in local space with the centre
// offset included; the four after them give corners.
Vector2 vxRectangle::get_Left()
{
    return get_Center() + Vector2(-width / 2.0F, 0.0F);
}
Vector2 vxRectangle::get_Right()
{
    return get_Center() + Vector2(width / 2.0F, 0.0F);
}
Vector2 vxRectangle::get_Top()
{
    return get_Center() + Vector2(0.0F, height / 2.0F);
}
Vector2 vxRectangle::get_Bottom()
{
    return get_Center() + Vector2(0.0F, -height / 2.0F);
}
Vector2 vxRectangle::get_TopLeft()
{
    return get_Center() + Vector2(-width, height) / 2.0F;
}
Vector2 vxRectangle::get_TopRight()
{
    return get_Center() + Vector2(width, height) / 2.0F;
}
Vector2 vxRectangle::get_BottomRight()
{
    return get_Center() + Vector2(width, -height) / 2.0F;
}
Vector2 vxRectangle::get_BottomLeft()
{
    return get_Center() + Vector2(-width, -height) / 2.0F;
}

// Rect takes its minimum corner, not its centre, hence the half sizes: x 5 with width 4 gives a
// span from 3 to 7.
Rect vxRectangle::GetRect()
{
    return Rect(x - width / 2.0F, y - height / 2.0F, width, height);
}

// Builds a new list on each call, which is why GetWorldVertices and GetScreenAlignedVertices can
// overwrite its items in place. The order walks round the outline, so consecutive corners share an
// edge; a change of order would make the gizmo loop cross itself.
Ref<VertexList> vxRectangle::GetLocalVertices()
{
    const Rect rect = GetRect();
    auto vertices = Oxbind::New<VertexList>();
    vertices->Add(Vector3(rect.get_xMin(), rect.get_yMin(), 0.0F));
    vertices->Add(Vector3(rect.get_xMin(), rect.get_yMax(), 0.0F));
    vertices->Add(Vector3(rect.get_xMax(), rect.get_yMax(), 0.0F));
    vertices->Add(Vector3(rect.get_xMax(), rect.get_yMin(), 0.0F));
    return vertices;
}

bool vxRectangle::Contains(Vector2 a_f2Point)
{
    return GetRect().Contains(a_f2Point);
}

// The normal is the reversed forward axis, so it points towards a viewer who looks along the
// transform's forward. The plane passes through the transform's position, which is local z 0,
// where the vertices lie.
Plane vxRectangle::ComputeRectanglePlane(Ref<Transform> a_rTransform)
{
    return Plane(-a_rTransform->get_forward(), a_rTransform->get_position());
}

// The inverse transform also undoes position, rotation and scale, so the result compares directly
// with the unscaled width and height. Dropping z is what makes the projection run along the local
// z axis.
Vector2 vxRectangle::ProjectIntoLocalSpace(Ref<Transform> a_rTransform, Vector3 a_f3PointInWorldSpace)
{
    const Vector3 local = a_rTransform->InverseTransformPoint(a_f3PointInWorldSpace);
    return Vector2(local.x, local.y);
}

bool vxRectangle::Contains(Ref<Transform> a_rTransform, Vector3 a_f3Point)
{
    return Contains(ProjectIntoLocalSpace(a_rTransform, a_f3Point));
}

// The other three overloads end here and drop the outputs their callers did not ask for. When the
// ray meets the plane outside the rectangle the answer is false, yet the hit point and distance
// still describe the plane hit, so the return value has to be read first.
bool vxRectangle::Raycast(Ref<Transform> a_rTransform, Ray a_oRay, Vector3& a_f3HitPoint, float& a_fHitDistanceAlongTheRay)
{
    a_f3HitPoint = Vector3::get_zero();
    if (!ComputeRectanglePlane(a_rTransform).Raycast(a_oRay, a_fHitDistanceAlongTheRay))
        return false;
    // The distance is measured in lengths of the ray's direction, so the same direction must be
    // used to rebuild the point.
    a_f3HitPoint = a_oRay.get_origin() + a_oRay.get_direction() * a_fHitDistanceAlongTheRay;
    return Contains(ProjectIntoLocalSpace(a_rTransform, a_f3HitPoint));
}

bool vxRectangle::Raycast(Ref<Transform> a_rTransform, Ray a_oRay, Vector3& a_f3HitPoint)
{
    float distance;
    return Raycast(a_rTransform, a_oRay, a_f3HitPoint, distance);
}

bool vxRectangle::Raycast(Ref<Transform> a_rTransform, Ray a_oRay, float& a_fHitDistanceAlongTheRay)
{
    Vector3 hit;
    return Raycast(a_rTransform, a_oRay, hit, a_fHitDistanceAlongTheRay);
}

bool vxRectangle::Raycast(Ref<Transform> a_rTransform, Ray a_oRay)
{
    Vector3 hit;
    float distance;
    return Raycast(a_rTransform, a_oRay, hit, distance);
}

// Does not fall back on the main camera, unlike the aligned forms below: an absent camera is
// simply a miss. The screen point becomes a ray, so perspective and the transform's rotation are
// both taken into account.
bool vxRectangle::Contains(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera, Vector2 a_f2ScreenPoint)
{
    if (!QuarnEngine::Object::op_Implicit(a_rCamera))
        return false;
    return Raycast(a_rTransform, a_rCamera->ScreenPointToRay(Vector3(a_f2ScreenPoint.x, a_f2ScreenPoint.y, 0.0F)));
}

// Without a transform the local point is returned as the world point, with z 0, so
// GetWorldVertices also works on a rectangle that has no transform.
Vector3 vxRectangle::TransformLocal2DPointIntoWorldSpace(Ref<Transform> a_rTransform, Vector2 a_f2PointInLocalSpace)
{
    const Vector3 point(a_f2PointInLocalSpace.x, a_f2PointInLocalSpace.y, 0.0F);
    if (QuarnEngine::Object::op_Equality(a_rTransform, nullptr))
        return point;
    return a_rTransform->TransformPoint(point);
}

Ref<VertexList> vxRectangle::GetWorldVertices(Ref<Transform> a_rTransform)
{
    Ref<VertexList> vertices = GetLocalVertices();
    for (int32_t i = 0; i < vertices->get_Count(); ++i)
    {
        const Vector3 local = (*vertices)[i];
        vertices->set_Item(i, TransformLocal2DPointIntoWorldSpace(a_rTransform, Vector2(local.x, local.y)));
    }
    return vertices;
}

void vxRectangle::DisplayLinesGizmos(Ref<Transform> a_rTransform, Color a_oColorLine)
{
    DrawGizmoLoop(GetWorldVertices(a_rTransform), a_oColorLine);
}

// The two member pointers must belong to the same space, since AlignedInfos converts there and
// back. Here a probe step is one pixel; in the viewport version it is one viewport unit, the full
// view width or height.
void vxRectangle::GetScreenAlignedTransformInfos(Ref<Transform> a_rTransform, Ref<Camera>& a_rCamera, Vector3& a_f3Center, Vector2& a_f2Size)
{
    AlignedInfos(a_rTransform, a_rCamera, &Camera::WorldToScreenPoint, &Camera::ScreenToWorldPoint, a_f3Center, a_f2Size);
}

// The camera is a copy here, so the main camera that may replace it stays local to this call. The
// transform must exist once a camera is found, because its position is read without a test.
Rect vxRectangle::GetScreenAlignedRectangle(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera)
{
    Vector3 center;
    Vector2 size;
    GetScreenAlignedTransformInfos(a_rTransform, a_rCamera, center, size);
    if (!QuarnEngine::Object::op_Implicit(a_rCamera))
        return Rect();
    const float w = width * size.x;
    const float h = height * size.y;
    // Screen y grows upwards and the result's y downwards, so the centre is flipped first and half
    // the height then leads to the top edge. With a screen height of 1080, a centre at y 300 and h
    // 100, the rectangle starts at 730 and ends at 830.
    return Rect(center.x - w / 2.0F, float(QuarnEngine::Screen::get_height()) - center.y - h / 2.0F, w, h);
}

// Starts from the local corners, which contain x and y, so here the centre offset does count, in
// contrast to GetScreenAlignedRectangle. The two agree in position only for a rectangle centred on
// its transform.
Ref<VertexList> vxRectangle::GetScreenAlignedVertices(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera)
{
    Vector3 center;
    Vector2 size;
    GetScreenAlignedTransformInfos(a_rTransform, a_rCamera, center, size);
    if (!QuarnEngine::Object::op_Implicit(a_rCamera))
        return Oxbind::New<VertexList>();
    Ref<VertexList> vertices = GetLocalVertices();
    for (int32_t i = 0; i < vertices->get_Count(); ++i)
        vertices->set_Item(i, TransformLocal2DPointIntoScreenAlignedWorldSpace(a_rCamera, (*vertices)[i], center, size));
    return vertices;
}

// Scales the local point into pixels and adds it to the origin in screen space, then converts the
// sum to world space. The origin's z has to be kept from GetScreenAlignedTransformInfos, as it
// places the point at the transform's depth; z of the local point is added unscaled, and is 0 for
// the corners.
Vector3 vxRectangle::TransformLocal2DPointIntoScreenAlignedWorldSpace(Ref<Camera> a_rCamera, Vector3 a_f3PointInLocalSpace,
                                                                      Vector3 a_f3OriginInScreenSpace, Vector2 a_f2Scale)
{
    const Vector3 p = a_f3PointInLocalSpace;
    return a_rCamera->ScreenToWorldPoint(a_f3OriginInScreenSpace + Vector3(p.x * a_f2Scale.x, p.y * a_f2Scale.y, p.z));
}

void vxRectangle::DisplayScreenAlignedLinesGizmos(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera, Color a_oColorLine)
{
    DrawGizmoLoop(GetScreenAlignedVertices(a_rTransform, a_rCamera), a_oColorLine);
}

void vxRectangle::GetViewportAlignedTransformInfos(Ref<Transform> a_rTransform, Ref<Camera>& a_rCamera, Vector3& a_f3Center, Vector2& a_f2Size)
{
    AlignedInfos(a_rTransform, a_rCamera, &Camera::WorldToViewportPoint, &Camera::ViewportToWorldPoint, a_f3Center, a_f2Size);
}

// No vertical flip here, unlike the screen form: y keeps the camera's viewport direction and the
// rectangle starts at its lower value. The centre offset is left out in the same way.
Rect vxRectangle::GetViewportAlignedRectangle(Ref<Transform> a_rTransform, Ref<Camera> a_rCamera)
{
    Vector3 center;
    Vector2 size;
    GetViewportAlignedTransformInfos(a_rTransform, a_rCamera, center, size);
    if (!QuarnEngine::Object::op_Implicit(a_rCamera))
        return Rect();
    const float w = width * size.x;
    const float h = height * size.y;
    return Rect(center.x - w / 2.0F, center.y - h / 2.0F, w, h);
}

// Multiplies per axis and keeps signs, so a mirrored scale gives a negative size: scale -2 and
// width 3 give -6.
Vector2 vxRectangleShape::get_LossyWorldSize()
{
    const Vector3 lossy = get_transform()->get_lossyScale();
    return Vector2(lossy.x * rectangle->width, lossy.y * rectangle->height);
}

bool vxRectangleShape::Contains(Ref<Camera> a_rCamera, Vector2 a_f2ScreenPoint)
{
    return rectangle->Contains(get_transform(), a_rCamera, a_f2ScreenPoint);
}

Ref<VertexList> vxRectangleShape::GetLocalVertices()
{
    return rectangle->GetLocalVertices();
}

Ref<VertexList> vxRectangleShape::GetWorldVertices()
{
    return rectangle->GetWorldVertices(get_transform());
}

Ref<VertexList> vxRectangleShape::GetScreenAlignedVertices(Ref<Camera> a_rCamera)
{
    return rectangle->GetScreenAlignedVertices(get_transform(), a_rCamera);
}

Rect vxRectangleShape::GetScreenAlignedRectangle(Ref<Camera> a_rCamera)
{
    return rectangle->GetScreenAlignedRectangle(get_transform(), a_rCamera);
}

Rect vxRectangleShape::GetViewportAlignedRectangle(Ref<Camera> a_rCamera)
{
    return rectangle->GetViewportAlignedRectangle(get_transform(), a_rCamera);
}

void vxRectangleShape::OnDrawGizmos()
{
    // The null test lets gizmos be drawn for a shape whose rectangle is unset; the other methods
    // of the shape need one.
    if (rectangle != nullptr)
        rectangle->DisplayLinesGizmos(get_transform(), gizmoColor);
}

// The width comes first because the centre is computed from it: 2 and 6 give width 4 and centre 4.
// Ends in reverse order give a negative width but still the midpoint.
void vxSegment1DUtility::SegmentMinMaxToCenter(float a_fMin, float a_fMax, float& a_fCenter, float& a_fWidth)
{
    a_fWidth = a_fMax - a_fMin;
    a_fCenter = a_fMin + a_fWidth * 0.5F;
}

void vxSegment1DUtility::SegmentCenterToMinMax(float a_fCenter, float a_fWidth, float& a_fMin, float& a_fMax)
{
    a_fMin = a_fCenter - a_fWidth * 0.5F;
    a_fMax = a_fCenter + a_fWidth * 0.5F;
}

// Expects begin not above end in both segments, as do the other tests on minimum and maximum here.
bool vxSegment1DUtility::SegmentIntersectsSegment_MinMax(float a_fSegmentA_Begin, float a_fSegmentA_End, float a_fSegmentB_Begin, float a_fSegmentB_End)
{
    return a_fSegmentA_End >= a_fSegmentB_Begin && a_fSegmentA_Begin <= a_fSegmentB_End;
}

bool vxSegment1DUtility::SegmentIntersectsSegment_MinMax(float a_fSegmentA_Begin, float a_fSegmentA_End, float a_fSegmentB_Begin, float a_fSegmentB_End,
                                                         float a_fTolerance)
{
    // Each half checks how far A reaches past one end of B. A 0 to 5 and B 4 to 10 pass with
    // tolerance 1 but fail with 2. A short A deep inside B passes even if it is shorter than the
    // tolerance, such as 4 to 5 in 0 to 10 with 2.
    return a_fSegmentA_End >= a_fSegmentB_Begin + a_fTolerance && a_fSegmentA_Begin <= a_fSegmentB_End - a_fTolerance;
}

bool vxSegment1DUtility::SegmentContainsSegment_MinMax(float a_fSegmentContainer_Begin, float a_fSegmentContainer_End, float a_fSegmentTested_Begin,
                                                       float a_fSegmentTested_End)
{
    return a_fSegmentTested_Begin >= a_fSegmentContainer_Begin && a_fSegmentTested_End <= a_fSegmentContainer_End;
}

bool vxSegment1DUtility::SegmentContainsSegment_MinMax(float a_fSegmentContainer_Begin, float a_fSegmentContainer_End, float a_fSegmentTested_Begin,
                                                       float a_fSegmentTested_End, float a_fTolerance)
{
    // The tolerance loosens this test, whereas it tightens the intersection test: -0.5 to 10.5
    // counts as inside 0 to 10 with tolerance 0.5.
    return a_fSegmentTested_Begin >= a_fSegmentContainer_Begin - a_fTolerance && a_fSegmentTested_End <= a_fSegmentContainer_End + a_fTolerance;
}

bool vxSegment1DUtility::SegmentContainsPoint_MinMax(float a_fSegmentContainer_Begin, float a_fSegmentContainer_End, float a_fPoint)
{
    return a_fPoint >= a_fSegmentContainer_Begin && a_fPoint <= a_fSegmentContainer_End;
}

// Clamps the two ends separately, so a segment may shrink but is not shifted to keep its length.
// One wholly outside collapses onto the nearer bound: 12 to 15 in 0 to 10 gives 10 to 10.
void vxSegment1DUtility::ClampSegmentInSegment_MinMax(float a_fSegmentToClamp_Begin, float a_fSegmentToClamp_End, float a_fSegmentBounds_Begin,
                                                      float a_fSegmentBounds_End, float& a_fSegmentResult_Begin, float& a_fSegmentResult_End)
{
    auto clamp = [&](float value) {
        if (value < a_fSegmentBounds_Begin)
            value = a_fSegmentBounds_Begin;
        // Tested after the lower bound, so the upper one wins if the bounds are reversed.
        if (value > a_fSegmentBounds_End)
            value = a_fSegmentBounds_End;
        return value;
    };
    a_fSegmentResult_Begin = clamp(a_fSegmentToClamp_Begin);
    a_fSegmentResult_End = clamp(a_fSegmentToClamp_End);
}

// Goes through minimum and maximum form and back, so cutting one side moves the centre too. Centre
// 9 and width 4 is 7 to 11; in bounds of centre 5 and width 10 it becomes 7 to 10, which is centre
// 8.5 and width 3.
void vxSegment1DUtility::ClampSegmentInSegment_Center(float a_fSegmentToClamp_Center, float a_fSegmentToClamp_Width, float a_fSegmentBounds_Center,
                                                      float a_fSegmentBounds_Width, float& a_fSegmentResult_Center, float& a_fSegmentResult_Width)
{
    float clampBegin, clampEnd, boundsBegin, boundsEnd, begin, end;
    SegmentCenterToMinMax(a_fSegmentToClamp_Center, a_fSegmentToClamp_Width, clampBegin, clampEnd);
    SegmentCenterToMinMax(a_fSegmentBounds_Center, a_fSegmentBounds_Width, boundsBegin, boundsEnd);
    ClampSegmentInSegment_MinMax(clampBegin, clampEnd, boundsBegin, boundsEnd, begin, end);
    SegmentMinMaxToCenter(begin, end, a_fSegmentResult_Center, a_fSegmentResult_Width);
}

float vxSegment3DUtility::PointToSegmentDistance(Vector3 a_f3Point, Vector3 a_f3SegmentBegin, Vector3 a_f3SegmentEnd)
{
    const Vector3 d = a_f3SegmentEnd - a_f3SegmentBegin;
    const float lengthSquared = Vector3::Dot(d, d);
    Vector3 closest = a_f3SegmentBegin;
    // A segment of zero length would divide by zero below, so it is treated as the point at its
    // begin.
    if (lengthSquared != 0.0F)
    {
        // Position of the point's projection along the segment, 0 at the begin and 1 at the end.
        // Below 0 the closest point stays the begin. For a segment from (0,0,0) to (10,0,0) and
        // the point (13,4,0), t is 1.3, so the end is closest and the distance is 5.
        const float t = Vector3::Dot(d, a_f3Point - a_f3SegmentBegin) / lengthSquared;
        if (t > 1.0F)
            closest = a_f3SegmentEnd;
        else if (t >= 0.0F)
            closest = a_f3SegmentBegin + d * t;
    }
    return Vector3::Distance(a_f3Point, closest);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxRectangle)
void vx::vxRectangle::Bind(ClassBuilder<vxRectangle>& c)
{
    using R = vxRectangle;
    using T = Ref<Transform>;
    c.Serializable();
    c.Field("x", &R::x);
    c.Field("y", &R::y);
    c.Field("width", &R::width);
    c.Field("height", &R::height);
    c.Constructor<float, float, float, float>();
    c.Property("VertexCount", &R::get_VertexCount);
    c.Property("Size", &R::get_Size, &R::set_Size);
    c.Property("Extent", &R::get_Extent);
    c.Property("Center", &R::get_Center);
    c.Property("Left", &R::get_Left);
    c.Property("Right", &R::get_Right);
    c.Property("Top", &R::get_Top);
    c.Property("Bottom", &R::get_Bottom);
    c.Property("TopLeft", &R::get_TopLeft);
    c.Property("TopRight", &R::get_TopRight);
    c.Property("BottomRight", &R::get_BottomRight);
    c.Property("BottomLeft", &R::get_BottomLeft);
    c.Method("GetRect", &R::GetRect);
    c.Method("GetLocalVertices", &R::GetLocalVertices);
    // Contains and Raycast are overloaded, so a bare member pointer would be ambiguous; the
    // signature given to Overload picks one and must match the declaration exactly.
    c.Method("Contains", Overload<bool(Vector2)>(&R::Contains));
    c.Method("ComputeRectanglePlane", &R::ComputeRectanglePlane);
    c.Method("ProjectIntoLocalSpace", &R::ProjectIntoLocalSpace);
    c.Method("Contains", Overload<bool(T, Vector3)>(&R::Contains));
    c.Method("Raycast", Overload<bool(T, Ray, Vector3&, float&)>(&R::Raycast));
    c.Method("Raycast", Overload<bool(T, Ray, Vector3&)>(&R::Raycast));
    c.Method("Raycast", Overload<bool(T, Ray, float&)>(&R::Raycast));
    c.Method("Raycast", Overload<bool(T, Ray)>(&R::Raycast));
    c.Method("Contains", Overload<bool(T, Ref<Camera>, Vector2)>(&R::Contains));
    c.Method("TransformLocal2DPointIntoWorldSpace", &R::TransformLocal2DPointIntoWorldSpace);
    c.Method("GetWorldVertices", &R::GetWorldVertices);
    c.Method("DisplayLinesGizmos", &R::DisplayLinesGizmos);
    c.Method("GetScreenAlignedTransformInfos", &R::GetScreenAlignedTransformInfos);
    c.Method("GetScreenAlignedRectangle", &R::GetScreenAlignedRectangle);
    c.Method("GetScreenAlignedVertices", &R::GetScreenAlignedVertices);
    c.Method("TransformLocal2DPointIntoScreenAlignedWorldSpace", &R::TransformLocal2DPointIntoScreenAlignedWorldSpace);
    c.Method("DisplayScreenAlignedLinesGizmos", &R::DisplayScreenAlignedLinesGizmos);
    c.Method("GetViewportAlignedTransformInfos", &R::GetViewportAlignedTransformInfos);
    c.Method("GetViewportAlignedRectangle", &R::GetViewportAlignedRectangle);
}

OXBIND_DEFINE_CLASS(vx, vxRectangleShape)
void vx::vxRectangleShape::Bind(ClassBuilder<vxRectangleShape>& c)
{
    using S = vxRectangleShape;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Rectangle/vxRectangleShape"_s);
    c.Field("rectangle", &S::rectangle);
    c.Field("gizmoColor", &S::gizmoColor);
    c.Property("LocalSize", &S::get_LocalSize, &S::set_LocalSize);
    c.Property("LossyWorldSize", &S::get_LossyWorldSize);
    c.Method("Contains", &S::Contains);
    c.Method("GetLocalVertices", &S::GetLocalVertices);
    c.Method("GetWorldVertices", &S::GetWorldVertices);
    c.Method("GetScreenAlignedVertices", &S::GetScreenAlignedVertices);
    c.Method("GetScreenAlignedRectangle", &S::GetScreenAlignedRectangle);
    c.Method("GetViewportAlignedRectangle", &S::GetViewportAlignedRectangle);
    c.Method("OnDrawGizmos", &S::OnDrawGizmos, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxSegment1DUtility)
void vx::vxSegment1DUtility::Bind(ClassBuilder<vxSegment1DUtility>& c)
{
    using U = vxSegment1DUtility;
    c.Method("SegmentMinMaxToCenter", &U::SegmentMinMaxToCenter);
    c.Method("SegmentCenterToMinMax", &U::SegmentCenterToMinMax);
    c.Method("SegmentIntersectsSegment_MinMax", Overload<bool(float, float, float, float)>(&U::SegmentIntersectsSegment_MinMax));
    // The fifth float is the tolerance, and the parameter count is all that tells the two
    // overloads apart.
    c.Method("SegmentIntersectsSegment_MinMax", Overload<bool(float, float, float, float, float)>(&U::SegmentIntersectsSegment_MinMax));
    c.Method("SegmentContainsSegment_MinMax", Overload<bool(float, float, float, float)>(&U::SegmentContainsSegment_MinMax));
    c.Method("SegmentContainsSegment_MinMax", Overload<bool(float, float, float, float, float)>(&U::SegmentContainsSegment_MinMax));
    c.Method("SegmentContainsPoint_MinMax", &U::SegmentContainsPoint_MinMax);
    c.Method("ClampSegmentInSegment_MinMax", &U::ClampSegmentInSegment_MinMax);
    c.Method("ClampSegmentInSegment_Center", &U::ClampSegmentInSegment_Center);
}

OXBIND_DEFINE_CLASS(vx, vxSegment3DUtility)
void vx::vxSegment3DUtility::Bind(ClassBuilder<vxSegment3DUtility>& c)
{
    c.Method("PointToSegmentDistance", &vxSegment3DUtility::PointToSegmentDistance);
}
