// The framework's small geometry helpers: a screen point projected onto a flat object's plane,
// angles folded into fixed ranges, float comparison within a tolerance, the box of indexed vertices,
// and screen-rectangle clipping, fitting, overlap and union.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Plane.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace vx
{
using Oxbind::Ref;

class vx2DUtility : public System::Object
{
    OXBIND_CLASS(vx2DUtility, System::Object)
public:
    using Vector2 = QuarnEngine::Vector2;
    using Vector3 = QuarnEngine::Vector3;

    static QuarnEngine::Plane Compute2DObjectPlane(Ref<QuarnEngine::Transform> a_r2DObjectTransform);
    // False, the point zero, when the view ray misses the plane (parallel, or behind its origin).
    static bool ProjectScreenPointOn2DObjectInWorldSpace(Ref<QuarnEngine::Transform> a_r2DObjectTransform, Ref<QuarnEngine::Camera> a_rCamera,
                                                         Vector2 a_f2ScreenPoint, Vector3& a_f3ProjectedPointInWorldSpace);
    static bool ProjectScreenPointOn2DObjectInWorldSpace(Ref<QuarnEngine::Transform> a_r2DObjectTransform, Ref<QuarnEngine::Camera> a_rCamera,
                                                         Vector2 a_f2ScreenPoint, Vector2& a_f2ProjectedPointInWorldSpace);
    static bool ProjectScreenPointOn2DObjectInLocalSpace(Ref<QuarnEngine::Transform> a_r2DObjectTransform, Ref<QuarnEngine::Camera> a_rCamera,
                                                         Vector2 a_f2ScreenPoint, Vector3& a_f3ProjectedPointInLocalSpace);
    static bool ProjectScreenPointOn2DObjectInLocalSpace(Ref<QuarnEngine::Transform> a_r2DObjectTransform, Ref<QuarnEngine::Camera> a_rCamera,
                                                         Vector2 a_f2ScreenPoint, Vector2& a_f2ProjectedPointInLocalSpace);
};

class vxApproximationUtility : public System::Object
{
    OXBIND_CLASS(vxApproximationUtility, System::Object)
public:
    // Both bounds strict: an epsilon of 0 is never met.
    static bool Approximately(float a_fA, float a_fB, float a_fEpsilon) { return a_fB - a_fEpsilon < a_fA && a_fA < a_fB + a_fEpsilon; }
};

class vxAABBUtility : public System::Object
{
    OXBIND_CLASS(vxAABBUtility, System::Object)
public:
    using Vector3 = QuarnEngine::Vector3;

    // Only vertices an index names count; none leaves min +∞ and max -∞.
    static void ComputeAABB(Ref<Oxbind::Array<Vector3>> a_rVertices, Vector3& a_f3AABBMin, Vector3& a_f3AABBMax, Ref<Oxbind::Array<int32_t>> a_oIndices);
    static QuarnEngine::Bounds ComputeAABB(Ref<Oxbind::Array<Vector3>> a_rVertices, Ref<Oxbind::Array<int32_t>> a_oIndices);
};

class vxRectUtility : public System::Object
{
    OXBIND_CLASS(vxRectUtility, System::Object)
public:
    using Rect = QuarnEngine::Rect;
    using Vector2 = QuarnEngine::Vector2;

    // A rectangle wholly outside keeps its far edge: the width turns negative.
    static Rect ClipRectangle(Rect a_oRectangleToClip, Rect a_oClippingRect);
    // Without growth the scale never passes 1.
    static void FitContentSizeIntoContainer(Vector2 a_f2ContentSize, Vector2 a_f2ContainerSize, bool a_bIncreaseSizeToFillContainer, Vector2& a_f2FitSize,
                                            Vector2& a_f2FitScale);
    static Vector2 FitContentSizeIntoContainer(Vector2 a_f2ContentSize, Vector2 a_f2ContainerSize, bool a_bIncreaseSizeToFillContainer);
    // Shared edges do not overlap at tolerance 0.
    static bool AreRectOverlapping(Rect a_oRectA, Rect a_oRectB, float a_fTolerance);
    static Rect ComputeBounds(Rect a_oRectA, Rect a_oRectB);
};
} // namespace vx

// Un-prefixed, outside the namespace, as the framework's older classes.
class Angle2DUtility : public System::Object
{
    OXBIND_CLASS(Angle2DUtility, System::Object)
public:
    // In [-180, 180].
    static float ExpressAngleBetween180AndMinus180(float angle);
    // Not the range its name says: -90 gives 270 and 270 gives -90.
    static float ExpressAngleBetween0AndMinus360(float angle);
    // The folded difference, not folded again: 170 to -170 gives -340.
    static float DistanceBetweenAngleSigned(float angleFrom, float angleTo);
};
