/*
 * Works from its arguments alone, with no state kept between calls, and registers the classes with
 * the Oxbind binding layer. The projection overloads form a chain: the Vector2 forms call the
 * Vector3 forms, the local-space form calls the world-space form, and that one meets a camera ray
 * with the plane of the object. The shorter box and fitting overloads likewise repackage what the
 * longer ones compute, so a change to a longer form reaches both. The signed angle distance is
 * built on the ±180 fold.
 */
#include "Scripts/VX/Utilities/vxGeometryUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Bounds;
using QuarnEngine::Camera;
using QuarnEngine::Plane;
using QuarnEngine::Rect;
using QuarnEngine::Transform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace vx
{
// The plane has no edges: a screen point far beside the visible object still projects, so a hit
// does not mean the pointer is over it. The normal points against the transform's forward axis.
Plane vx2DUtility::Compute2DObjectPlane(Ref<Transform> a_r2DObjectTransform)
{
    return Plane(-a_r2DObjectTransform->get_forward(), a_r2DObjectTransform->get_position());
}

bool vx2DUtility::ProjectScreenPointOn2DObjectInWorldSpace(Ref<Transform> a_r2DObjectTransform, Ref<Camera> a_rCamera, Vector2 a_f2ScreenPoint,
                                                           Vector3& a_f3ProjectedPointInWorldSpace)
{
    // Written before the ray test so that a miss still leaves a defined point. The distance has no
    // starting value and is read only after Raycast reports a hit.
    a_f3ProjectedPointInWorldSpace = Vector3::get_zero();
    const QuarnEngine::Ray ray = a_rCamera->ScreenPointToRay(Vector3(a_f2ScreenPoint.x, a_f2ScreenPoint.y, 0.0F));
    float distance;
    if (!Compute2DObjectPlane(a_r2DObjectTransform).Raycast(ray, distance))
        return false;
    a_f3ProjectedPointInWorldSpace = ray.get_origin() + ray.get_direction() * distance;
    return true;
}

// Drops the world z, so a hit at (3, 4, 7) becomes (3, 4); on a tilted plane the depth can't be
// read back from the result. A miss gives (0, 0), because the Vector3 form has already zeroed its
// point.
bool vx2DUtility::ProjectScreenPointOn2DObjectInWorldSpace(Ref<Transform> a_r2DObjectTransform, Ref<Camera> a_rCamera, Vector2 a_f2ScreenPoint,
                                                           Vector2& a_f2ProjectedPointInWorldSpace)
{
    Vector3 point;
    const bool hit = ProjectScreenPointOn2DObjectInWorldSpace(a_r2DObjectTransform, a_rCamera, a_f2ScreenPoint, point);
    a_f2ProjectedPointInWorldSpace = Vector2(point.x, point.y);
    return hit;
}

bool vx2DUtility::ProjectScreenPointOn2DObjectInLocalSpace(Ref<Transform> a_r2DObjectTransform, Ref<Camera> a_rCamera, Vector2 a_f2ScreenPoint,
                                                           Vector3& a_f3ProjectedPointInLocalSpace)
{
    Vector3 world;
    a_f3ProjectedPointInLocalSpace = Vector3::get_zero();
    if (!ProjectScreenPointOn2DObjectInWorldSpace(a_r2DObjectTransform, a_rCamera, a_f2ScreenPoint, world))
        return false;
    // Undoes the object's position, rotation and scale: for an unrotated object at (5, 0, 0) with
    // scale 2, world (9, 0, 0) becomes local (2, 0, 0).
    a_f3ProjectedPointInLocalSpace = a_r2DObjectTransform->InverseTransformPoint(world);
    return true;
}

// The plane runs through the object's own origin across its forward axis, so the local z dropped
// here is normally about 0, unlike the z dropped by the world-space form.
bool vx2DUtility::ProjectScreenPointOn2DObjectInLocalSpace(Ref<Transform> a_r2DObjectTransform, Ref<Camera> a_rCamera, Vector2 a_f2ScreenPoint,
                                                           Vector2& a_f2ProjectedPointInLocalSpace)
{
    Vector3 point;
    const bool hit = ProjectScreenPointOn2DObjectInLocalSpace(a_r2DObjectTransform, a_rCamera, a_f2ScreenPoint, point);
    a_f2ProjectedPointInLocalSpace = Vector2(point.x, point.y);
    return hit;
}

void vxAABBUtility::ComputeAABB(Ref<Oxbind::Array<Vector3>> a_rVertices, Vector3& a_f3AABBMin, Vector3& a_f3AABBMax, Ref<Oxbind::Array<int32_t>> a_oIndices)
{
    // Opposite infinities let the first indexed vertex replace both corners without a special
    // case. Starting from zero would pull the origin into every box.
    const float infinity = std::numeric_limits<float>::infinity();
    a_f3AABBMin = Vector3(infinity, infinity, infinity);
    a_f3AABBMax = Vector3(-infinity, -infinity, -infinity);
    for (int32_t index : *a_oIndices)
    {
        const Vector3 vertex = (*a_rVertices)[index];
        a_f3AABBMin = Vector3(std::min(a_f3AABBMin.x, vertex.x), std::min(a_f3AABBMin.y, vertex.y), std::min(a_f3AABBMin.z, vertex.z));
        a_f3AABBMax = Vector3(std::max(a_f3AABBMax.x, vertex.x), std::max(a_f3AABBMax.y, vertex.y), std::max(a_f3AABBMax.z, vertex.z));
    }
}

Bounds vxAABBUtility::ComputeAABB(Ref<Oxbind::Array<Vector3>> a_rVertices, Ref<Oxbind::Array<int32_t>> a_oIndices)
{
    Vector3 min, max;
    ComputeAABB(a_rVertices, min, max, a_oIndices);
    // Bounds takes a centre and a full size: min 2 and max 6 give centre 2 + 4 / 2 = 4 and size 4.
    // With no indices the infinities give a NaN centre, so pass at least one index.
    return Bounds(min + (max - min) / 2.0F, max - min);
}

// Each edge moves only inwards: x from 0 to 10 clipped to 4 to 20 becomes 4 to 10, the right edge
// staying where it was.
Rect vxRectUtility::ClipRectangle(Rect a_oRectangleToClip, Rect a_oClippingRect)
{
    Rect clipped = a_oRectangleToClip;
    // Edges of the unclipped rectangle decide; each move keeps the opposite edge.
    if (a_oRectangleToClip.get_xMin() < a_oClippingRect.get_xMin())
        clipped.set_xMin(a_oClippingRect.get_xMin());
    if (a_oRectangleToClip.get_xMax() > a_oClippingRect.get_xMax())
        clipped.set_xMax(a_oClippingRect.get_xMax());
    if (a_oRectangleToClip.get_yMin() < a_oClippingRect.get_yMin())
        clipped.set_yMin(a_oClippingRect.get_yMin());
    if (a_oRectangleToClip.get_yMax() > a_oClippingRect.get_yMax())
        clipped.set_yMax(a_oClippingRect.get_yMax());
    return clipped;
}

void vxRectUtility::FitContentSizeIntoContainer(Vector2 a_f2ContentSize, Vector2 a_f2ContainerSize, bool a_bIncreaseSizeToFillContainer,
                                                Vector2& a_f2FitSize, Vector2& a_f2FitScale)
{
    // The smaller ratio decides, so both sides fit and the proportions hold: 200 x 100 into 100 x
    // 100 gives min(0.5, 1) = 0.5 and a size of 100 x 50.
    float s = std::min(a_f2ContainerSize.x / a_f2ContentSize.x, a_f2ContainerSize.y / a_f2ContentSize.y);
    // The content never grows; a NaN scale passes the clamp unchanged.
    if (!a_bIncreaseSizeToFillContainer)
        s = std::clamp(s, -1.0F, 1.0F);
    a_f2FitScale = Vector2(s, s);
    // Content of zero width and height in a positive container gives an infinite scale when growth
    // is allowed. Zero times infinity would be NaN, so the container size is used instead; the
    // scale handed back stays infinite.
    a_f2FitSize = std::isinf(s) ? a_f2ContainerSize : a_f2ContentSize * s;
}

Vector2 vxRectUtility::FitContentSizeIntoContainer(Vector2 a_f2ContentSize, Vector2 a_f2ContainerSize, bool a_bIncreaseSizeToFillContainer)
{
    Vector2 size, scale;
    FitContentSizeIntoContainer(a_f2ContentSize, a_f2ContainerSize, a_bIncreaseSizeToFillContainer, size, scale);
    return size;
}

// Looks for a separating gap on either axis. A positive tolerance lets near misses count: right
// edge 10 and left edge 12 overlap in x at tolerance 3, since 10 is above 12 - 3 = 9.
bool vxRectUtility::AreRectOverlapping(Rect a_oRectA, Rect a_oRectB, float a_fTolerance)
{
    if (a_oRectA.get_xMin() >= a_oRectB.get_xMax() + a_fTolerance || a_oRectA.get_xMax() <= a_oRectB.get_xMin() - a_fTolerance ||
        a_oRectA.get_yMin() >= a_oRectB.get_yMax() + a_fTolerance)
        return false;
    return a_oRectA.get_yMax() > a_oRectB.get_yMin() - a_fTolerance;
}

Rect vxRectUtility::ComputeBounds(Rect a_oRectA, Rect a_oRectB)
{
    // The low corner comes first because width and height are measured from it. Space between the
    // two is included: x from 0 to 2 and from 5 to 9 gives x 0 and width 9.
    const float x = std::min(a_oRectA.get_xMin(), a_oRectB.get_xMin());
    const float y = std::min(a_oRectA.get_yMin(), a_oRectB.get_yMin());
    return Rect(x, y, std::max(a_oRectA.get_xMax(), a_oRectB.get_xMax()) - x, std::max(a_oRectA.get_yMax(), a_oRectB.get_yMax()) - y);
}
} // namespace vx

// Folds the magnitude, then puts the sign back, so the result is symmetric: 270 gives -90 and -270
// gives 90. Exactly 180 and -180 stay as they are.
float Angle2DUtility::ExpressAngleBetween180AndMinus180(float angle)
{
    float r = std::fmod(std::fabs(angle), 360.0F);
    if (r > 180.0F)
        r -= 360.0F;
    return r * QuarnEngine::Mathf::Sign(angle);
}

float Angle2DUtility::ExpressAngleBetween0AndMinus360(float angle)
{
    float r = std::fmod(std::fabs(angle), 360.0F);
    if (r > 180.0F)
        r -= 360.0F;
    if (angle < 0.0F)
        r = 360.0F - r;
    return r;
}

// Positive when the folded target lies above the folded start: 10 to 350 folds 350 to -10 and
// gives -20.
float Angle2DUtility::DistanceBetweenAngleSigned(float angleFrom, float angleTo)
{
    return ExpressAngleBetween180AndMinus180(angleTo) - ExpressAngleBetween180AndMinus180(angleFrom);
}

// Overload picks one signature for each registration, since a bare method pointer would be
// ambiguous. Changing a parameter type in the class means changing it here too.
OXBIND_DEFINE_CLASS(vx, vx2DUtility)
void vx::vx2DUtility::Bind(ClassBuilder<vx2DUtility>& c)
{
    using U = vx2DUtility;
    using T = Ref<Transform>;
    using C = Ref<Camera>;
    c.Method("Compute2DObjectPlane", &U::Compute2DObjectPlane);
    c.Method("ProjectScreenPointOn2DObjectInWorldSpace", Overload<bool(T, C, Vector2, Vector3&)>(&U::ProjectScreenPointOn2DObjectInWorldSpace));
    c.Method("ProjectScreenPointOn2DObjectInWorldSpace", Overload<bool(T, C, Vector2, Vector2&)>(&U::ProjectScreenPointOn2DObjectInWorldSpace));
    c.Method("ProjectScreenPointOn2DObjectInLocalSpace", Overload<bool(T, C, Vector2, Vector3&)>(&U::ProjectScreenPointOn2DObjectInLocalSpace));
    c.Method("ProjectScreenPointOn2DObjectInLocalSpace", Overload<bool(T, C, Vector2, Vector2&)>(&U::ProjectScreenPointOn2DObjectInLocalSpace));
}

// The namespace argument is empty because this class sits in the global namespace.
OXBIND_DEFINE_CLASS(, Angle2DUtility)
void Angle2DUtility::Bind(ClassBuilder<Angle2DUtility>& c)
{
    c.Method("ExpressAngleBetween180AndMinus180", &Angle2DUtility::ExpressAngleBetween180AndMinus180);
    c.Method("ExpressAngleBetween0AndMinus360", &Angle2DUtility::ExpressAngleBetween0AndMinus360);
    c.Method("DistanceBetweenAngleSigned", &Angle2DUtility::DistanceBetweenAngleSigned);
}

OXBIND_DEFINE_CLASS(vx, vxApproximationUtility)
void vx::vxApproximationUtility::Bind(ClassBuilder<vxApproximationUtility>& c)
{
    c.Method("Approximately", &vxApproximationUtility::Approximately);
}

OXBIND_DEFINE_CLASS(vx, vxAABBUtility)
void vx::vxAABBUtility::Bind(ClassBuilder<vxAABBUtility>& c)
{
    using V = Ref<Oxbind::Array<Vector3>>;
    using I = Ref<Oxbind::Array<int32_t>>;
    c.Method("ComputeAABB", Overload<void(V, Vector3&, Vector3&, I)>(&vxAABBUtility::ComputeAABB));
    c.Method("ComputeAABB", Overload<Bounds(V, I)>(&vxAABBUtility::ComputeAABB));
}

OXBIND_DEFINE_CLASS(vx, vxRectUtility)
void vx::vxRectUtility::Bind(ClassBuilder<vxRectUtility>& c)
{
    using U = vxRectUtility;
    c.Method("ClipRectangle", &U::ClipRectangle);
    c.Method("FitContentSizeIntoContainer", Overload<void(Vector2, Vector2, bool, Vector2&, Vector2&)>(&U::FitContentSizeIntoContainer));
    c.Method("FitContentSizeIntoContainer", Overload<Vector2(Vector2, Vector2, bool)>(&U::FitContentSizeIntoContainer));
    c.Method("AreRectOverlapping", &U::AreRectOverlapping);
    c.Method("ComputeBounds", &U::ComputeBounds);
}
