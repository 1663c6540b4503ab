// vx.vxSnapAnchor, vxSnapResult and vxSnapUtility: values, points and axis-aligned rectangles moved
// onto grid steps, given values, anchor ranges, points, rectangle corners and rectangle edges.
// Nothing persists between calls; the value snaps sort the list they are given in place.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace vx
{
using Oxbind::Ref;

// The four floats are stored separately and each getter returns its own field without computing
// anything, so code that changes one of them has to bring the other three up to date as well.
class vxSnapAnchor : public System::Object
{
    OXBIND_CLASS(vxSnapAnchor, System::Object)
public:
    using AnchorList = System::Collections::Generic::List<vxSnapAnchor>;
    using FloatList = System::Collections::Generic::List<float>;

    // Leaves a range of zero width at 0, which is an ordinary anchor position and cannot be told
    // apart from an anchor set to 0 on purpose.
    vxSnapAnchor() = default;
    // Explicit, so a Ref is not silently turned into a second anchor. The field initialisers run
    // first, so CopyFrom works on an object whose floats are already 0.
    explicit vxSnapAnchor(Ref<vxSnapAnchor> a_rSnapAnchorToCopy) { CopyFrom(a_rSnapAnchorToCopy); }
    void CopyFrom(Ref<vxSnapAnchor> a_rSnapAnchorToCopy);

    float get_Min() { return m_fMin; }
    float get_Max() { return m_fMax; }
    float get_Center() { return m_fCenter; }
    float get_Size() { return m_fSize; }

    void Offset(float a_fOffset);
    void Reduce(float a_fReduction);
    void Set_Center(float a_fCenter, float a_fSize);
    void Set_MinMax(float a_fMin, float a_fMax);
    void Set_UnorderedRangeBounds(float a_fRangeBoundA, float a_fRangeBoundB);

    static Ref<vxSnapAnchor> CreateSnapAnchor_Center(float a_fCenter, float a_fSize);
    static Ref<vxSnapAnchor> CreateSnapAnchor_MinMax(float a_fMin, float a_fMax);
    static Ref<vxSnapAnchor> CreateSnapAnchor_UnorderedRangeBounds(float a_fRangeBoundA, float a_fRangeBoundB);
    // Min then max of each anchor, in list order.
    static Ref<FloatList> ConvertAnchorListToFloatList(Ref<AnchorList> a_rAnchors);

private:
    float m_fMin = 0.0F;
    float m_fMax = 0.0F;
    float m_fCenter = 0.0F;
    float m_fSize = 0.0F;
};

// None has to remain the one value that means nothing happened: the predicates of vxSnapResult
// compare against these names, and a new result starts with it.
enum class vxESnapType : int32_t
{
    None = 0,
    ClampByMinBounds = 1,
    ClampByMaxBounds = 2,
    SnapRangeMax = 3,
    SnapRangeMin = 4
};

enum class vxESnapMode : int32_t
{
    BiDirectionnal = 0,
    IfAbsInferior = 1
};

// snapType alone decides what a result means. A movement of 0 is no sign of failure, since a range
// that already lies on an anchor can be snapped without moving, so callers should ask the
// predicates and not compare snapMovement with 0.
class vxSnapResult : public System::Object
{
    OXBIND_CLASS(vxSnapResult, System::Object)
public:
    float snapMovement = 0.0F;
    vxESnapType snapType = vxESnapType::None;
    // No list has an element -1, so a new result names no anchor. The predicates do not look at
    // this field.
    int32_t anchorIndex = -1;

    // SnapRangeMax makes this and get_SnappedOnAnchor true, ClampByMinBounds makes this and
    // get_ClampByBounds true. A new enumerator would count here at once, but in neither of the
    // other two until it is added to them.
    bool get_SnappedOrClamp() { return snapType != vxESnapType::None; }
    bool get_SnappedOnAnchor() { return snapType == vxESnapType::SnapRangeMax || snapType == vxESnapType::SnapRangeMin; }
    bool get_ClampByBounds() { return snapType == vxESnapType::ClampByMinBounds || snapType == vxESnapType::ClampByMaxBounds; }
    // The source comes first. The target Ref is passed by value, so it has to refer to an existing
    // result: a new object assigned to the parameter would not reach the caller.
    static void Copy(Ref<vxSnapResult> a_rSnapResultFrom, Ref<vxSnapResult> a_rSnapResultTo);
};

// There is no state here, only static functions. Whatever a function yields beyond its return
// value goes out through non-const references, so callers must pass variables of exactly those
// types.
class vxSnapUtility : public System::Object
{
    OXBIND_CLASS(vxSnapUtility, System::Object)
public:
    using Vector2 = QuarnEngine::Vector2;
    using Rect = QuarnEngine::Rect;
    using FloatList = vxSnapAnchor::FloatList;
    using AnchorList = vxSnapAnchor::AnchorList;
    using PointList = System::Collections::Generic::List<Vector2>;
    using RectList = System::Collections::Generic::List<Rect>;

    // Halves away from zero; a step of 0 keeps the value.
    static float Snap(float a_fValueToSnap, float a_fSnapStep);
    // There is one step for the whole point; a grid with different spacing on x and y takes one
    // two-argument Snap per axis. With step 5, that Snap moves 7.5 to 10 and -7.5 to -10.
    static Vector2 SnapPoint(Vector2 a_f2PointToSnap, float fSnapGridStep);
    // Out of reach: the snapped value is 0, not the value.
    static bool Snap(float a_fValueToSnap, float a_fSnapDistance, float a_fSnapValue, float& a_fSnappedValue);
    // Because the list is sorted in place, positions the caller noted before the call may name
    // other values afterwards. Pass a copy if the original order matters.
    static bool Snap(float a_fValueToSnap, float a_fSnapDistance, Ref<FloatList> a_rSnapValues, float& a_fSnappedValue, int32_t& a_iSnapValueIndex,
                     vxESnapMode a_eSnapMode, float a_fEqualityPrecision);
    static bool Snap(float a_fValueToSnap, float a_fSnapDistance, Ref<FloatList> a_rSnapValues, float& a_fSnappedValue, vxESnapMode a_eSnapMode,
                     float a_fEqualityPrecision);
    // The index refers to the sorted list of anchor ends.
    static bool Snap(float a_fValueToSnap, float a_fSnapDistance, Ref<AnchorList> a_rSnapAnchors, float& a_fSnappedValue, int32_t& a_iSnapValueIndex,
                     vxESnapMode a_eSnapMode, float a_fEqualityPrecision);
    // Omits the index, which for anchors counts ends and not anchors: three anchors give six ends,
    // at positions 0 to 5.
    static bool Snap(float a_fValueToSnap, float a_fSnapDistance, Ref<AnchorList> a_rSnapAnchors, float& a_fSnappedValue, vxESnapMode a_eSnapMode,
                     float a_fEqualityPrecision);
    static Ref<FloatList> GetValidSnapValues(Ref<FloatList> a_rSnapValues, float a_fMin, float a_fMax);
    static Ref<FloatList> GetValidSnapValues(Ref<AnchorList> a_rSnapAnchors, float a_fMin, float a_fMax, bool a_bMax, int32_t& a_iStartIndex);
    // The results are references to Refs, so unlike Copy this can put a different object into the
    // caller's variables.
    static bool SnapRange(float a_fSnapRangeMin, float a_fSnapRangeMax, float a_fSnapDistance, Ref<AnchorList> a_rSnapAnchors, float a_fBoundMin,
                          float a_fBoundMax, Ref<vxSnapResult>& a_rSnapResult, Ref<vxSnapResult>& a_rSnapResult_Min, Ref<vxSnapResult>& a_rSnapResult_Max);
    static bool SnapRange(float a_fSnapRangeMin, float a_fSnapRangeMax, float a_fSnapDistance, Ref<AnchorList> a_rSnapAnchors, float a_fBoundMin,
                          float a_fBoundMax, Ref<vxSnapResult>& a_rSnapResult);
    static bool SnapRange(float a_fSnapRangeMin, float a_fSnapRangeMax, Ref<AnchorList> a_rSnapAnchors, float a_fBoundMin, float a_fBoundMax,
                          Ref<vxSnapResult>& a_rSnapResult);
    // The distance is squared: for a reach of 10 units pass 100.
    static bool SnapPoints(Vector2 a_f2PointToSnap, Ref<PointList> a_oPointsToSnapOn, float a_fSnapSquareDistance, Vector2& a_f2SnapMovement,
                           int32_t& a_iSnapIndex);
    static bool SnapPointToRectangleCorner(Vector2 a_f2PointToSnap, Rect a_oRectangleToSnapOn, float a_fSnapSquareDistance, Vector2& a_f2SnapMovement,
                                           float& a_fSnapMovementSquareLength);
    static bool SnapRectangleCorners(Rect a_oRectangleToSnap, Ref<RectList> a_rRectanglesToSnapOn, float a_fSnapSquareDistance, Vector2& a_f2SnapMovement);
    // Takes the plain distance, unlike the corner functions. For a reach of 8, SnapRectangles uses
    // 64 for the corners and 8 for the edges.
    static bool SnapRectangleEdges(Rect a_oRectangleToSnap, Ref<RectList> a_oRectanglesToSnapOn, float a_fSnapDistance, Vector2& a_f2SnapMovement);
    // Corners first (with the squared distance), then edges.
    static bool SnapRectangles(Rect a_oRectangleToSnap, Ref<RectList> a_oRectanglesToSnapOn, float a_fSnapDistance, Vector2& a_f2SnapMovement);
};
} // namespace vx

OXBIND_ENUM(vx::vxESnapType)
OXBIND_ENUM(vx::vxESnapMode)
