/*
 * Finds how far a value, range, point or rectangle must move to meet nearby targets, and reports
 * that movement rather than applying it. Single values go through the sorted-list Snap; SnapRange
 * turns anchors into lists of candidate ends and runs that Snap once for each end of the range.
 * Rectangle snapping tries corners first, then edges, where each axis becomes a SnapRange call
 * over anchors built from the target rectangles. The bool result must be checked first, as some
 * outputs are filled in even on failure. No state is kept between calls, though the float-list
 * Snap reorders its caller's list.
 */
#include "Scripts/VX/Utilities/vxSnapUtility.h"

#include <cmath>
#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/VX/Geometry/vxRectangle.h"

using Oxbind::ClassBuilder;
using Oxbind::New;
using Oxbind::Overload;
using QuarnEngine::Mathf;

namespace vx
{
namespace
{
// Serves as a starting best distance that any finite one beats, as bounds that never clamp, and as
// a snap distance without limit.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kRangeSnapPrecision = 0.01F;

// Takes the two ends as given and does no sorting: 2 and 6 give size 4 and centre 4, while 6 and 2
// give size -4 with the centre still 4. Callers with unordered ends must sort them first.
void SetMinMaxKeepingOrder(float& min, float& max, float& center, float& size, float newMin, float newMax)
{
    min = newMin;
    max = newMax;
    size = max - min;
    center = min + size / 2.0F;
}
} // namespace

// Copies all four numbers, since centre and size are stored and not worked out on reading. A
// setter that left one out would break their agreement with min and max.
void vxSnapAnchor::CopyFrom(Ref<vxSnapAnchor> a_rSnapAnchorToCopy)
{
    m_fMin = a_rSnapAnchorToCopy->m_fMin;
    m_fMax = a_rSnapAnchorToCopy->m_fMax;
    m_fCenter = a_rSnapAnchorToCopy->m_fCenter;
    m_fSize = a_rSnapAnchorToCopy->m_fSize;
}

// The size is left alone because both ends move by the same amount.
void vxSnapAnchor::Offset(float a_fOffset)
{
    m_fMin += a_fOffset;
    m_fMax += a_fOffset;
    m_fCenter += a_fOffset;
}

// Each end moves inwards by the full amount, so the size falls by twice that and the centre stays:
// 0 to 10 reduced by 2 is 2 to 8, size 6. A reduction above half the size makes the ends cross and
// the size negative; a negative one widens the anchor.
void vxSnapAnchor::Reduce(float a_fReduction)
{
    m_fMin += a_fReduction;
    m_fMax -= a_fReduction;
    m_fSize -= 2.0F * a_fReduction;
}

// The size is the full width, split evenly: centre 5 and size 4 give 3 to 7.
void vxSnapAnchor::Set_Center(float a_fCenter, float a_fSize)
{
    m_fCenter = a_fCenter;
    m_fSize = a_fSize;
    m_fMin = a_fCenter - a_fSize / 2.0F;
    m_fMax = a_fCenter + a_fSize / 2.0F;
}

void vxSnapAnchor::Set_MinMax(float a_fMin, float a_fMax)
{
    SetMinMaxKeepingOrder(m_fMin, m_fMax, m_fCenter, m_fSize, a_fMin, a_fMax);
}

// Sorts the pair before storing it, so 7 and 3 give min 3, max 7 and size 4. Equal bounds give a
// size of 0.
void vxSnapAnchor::Set_UnorderedRangeBounds(float a_fRangeBoundA, float a_fRangeBoundB)
{
    const bool aFirst = a_fRangeBoundA < a_fRangeBoundB;
    SetMinMaxKeepingOrder(m_fMin, m_fMax, m_fCenter, m_fSize, aFirst ? a_fRangeBoundA : a_fRangeBoundB, aFirst ? a_fRangeBoundB : a_fRangeBoundA);
}

Ref<vxSnapAnchor> vxSnapAnchor::CreateSnapAnchor_Center(float a_fCenter, float a_fSize)
{
    Ref<vxSnapAnchor> anchor = New<vxSnapAnchor>();
    anchor->Set_Center(a_fCenter, a_fSize);
    return anchor;
}

Ref<vxSnapAnchor> vxSnapAnchor::CreateSnapAnchor_MinMax(float a_fMin, float a_fMax)
{
    Ref<vxSnapAnchor> anchor = New<vxSnapAnchor>();
    anchor->Set_MinMax(a_fMin, a_fMax);
    return anchor;
}

Ref<vxSnapAnchor> vxSnapAnchor::CreateSnapAnchor_UnorderedRangeBounds(float a_fRangeBoundA, float a_fRangeBoundB)
{
    Ref<vxSnapAnchor> anchor = New<vxSnapAnchor>();
    anchor->Set_UnorderedRangeBounds(a_fRangeBoundA, a_fRangeBoundB);
    return anchor;
}

// Anchor i fills places 2i (min) and 2i + 1 (max). That mapping holds only until the list is
// sorted, which the float-list Snap does.
Ref<vxSnapAnchor::FloatList> vxSnapAnchor::ConvertAnchorListToFloatList(Ref<AnchorList> a_rAnchors)
{
    Ref<FloatList> values = New<FloatList>();
    for (const Ref<vxSnapAnchor>& anchor : *a_rAnchors)
    {
        values->Add(anchor->m_fMin);
        values->Add(anchor->m_fMax);
    }
    return values;
}

// Source first, destination second. It writes into the existing destination object, so other
// references to that object see the new values.
void vxSnapResult::Copy(Ref<vxSnapResult> a_rSnapResultFrom, Ref<vxSnapResult> a_rSnapResultTo)
{
    a_rSnapResultTo->snapMovement = a_rSnapResultFrom->snapMovement;
    a_rSnapResultTo->snapType = a_rSnapResultFrom->snapType;
    a_rSnapResultTo->anchorIndex = a_rSnapResultFrom->anchorIndex;
}

float vxSnapUtility::Snap(float a_fValueToSnap, float a_fSnapStep)
{
    // A step of 0 means no grid, and returning here also avoids the division by zero below.
    if (a_fSnapStep == 0.0F)
        return a_fValueToSnap;
    // Rounds to the nearest whole number of steps: with step 5, 7 gives 1.4, then 1, then 5, while
    // 8 gives 1.6, then 2, then 10.
    return a_fSnapStep * float(Mathf::RoundToInt(a_fValueToSnap / a_fSnapStep));
}

vxSnapUtility::Vector2 vxSnapUtility::SnapPoint(Vector2 a_f2PointToSnap, float fSnapGridStep)
{
    return Vector2(Snap(a_f2PointToSnap.x, fSnapGridStep), Snap(a_f2PointToSnap.y, fSnapGridStep));
}

// The distance is inclusive. A miss writes 0, not the input, unlike the list forms, so the output
// must not be used when this returns false.
bool vxSnapUtility::Snap(float a_fValueToSnap, float a_fSnapDistance, float a_fSnapValue, float& a_fSnappedValue)
{
    if (std::fabs(a_fValueToSnap - a_fSnapValue) <= a_fSnapDistance)
    {
        a_fSnappedValue = a_fSnapValue;
        return true;
    }
    a_fSnappedValue = 0.0F;
    return false;
}

// Snaps to a neighbour of the value in the list. The index refers to the sorted order, and it may
// name a candidate even when the result is false because that candidate was refused; it stays -1
// only for an empty list.
bool vxSnapUtility::Snap(float a_fValueToSnap, float a_fSnapDistance, Ref<FloatList> a_rSnapValues, float& a_fSnappedValue, int32_t& a_iSnapValueIndex,
                         vxESnapMode a_eSnapMode, float a_fEqualityPrecision)
{
    FloatList& values = *a_rSnapValues;
    // Sorts the caller's own list in place. The neighbour search below depends on rising order,
    // and any index the caller held into the old order no longer applies.
    values.Sort();
    a_iSnapValueIndex = -1;
    a_fSnappedValue = a_fValueToSnap;
    const int32_t count = values.get_Count();
    if (count == 0)
        return false;

    const float value = a_fValueToSnap;
    float candidate;
    // At or below the first element there is no lower neighbour, and a single element is the only
    // choice, so no pair has to be compared.
    if (value <= values[0] || count == 1)
    {
        candidate = values[0];
        a_iSnapValueIndex = 0;
    }
    else
    {
        // values[lower] < value <= values[upper]; above the last element both are the last.
        int32_t lower = 0;
        // With 0, 10, 20 and value 12 the walk stops at lower = 1 and upper = 2. With value 25 it
        // runs to the end and both are 2.
        while (lower + 1 < count && values[lower + 1] < value)
            ++lower;
        const int32_t upper = lower + 1 < count ? lower + 1 : lower;
        const float l = values[lower];
        const float u = values[upper];
        if (a_eSnapMode == vxESnapMode::BiDirectionnal)
        {
            // The nearer neighbour wins and a tie goes to the lower one: 15 between 10 and 20
            // compares 5 > 5, which is false, and takes 10.
            const bool takeUpper = value - l > u - value;
            candidate = takeUpper ? u : l;
            a_iSnapValueIndex = takeUpper ? upper : lower;
        }
        else
        {
            // Aims for the neighbour on the zero side: the lower one for a positive value, the
            // upper one for a negative value, so 12 between 10 and 20 takes 10 and -12 between -20
            // and -10 takes -10. A value already within the precision of a neighbour keeps to that
            // neighbour.
            const bool takeUpper = std::fabs(value - l) > a_fEqualityPrecision && (value < 0.0F || std::fabs(value - u) <= a_fEqualityPrecision);
            candidate = takeUpper ? u : l;
            a_iSnapValueIndex = takeUpper ? upper : lower;
            // Snapping must not cross zero or increase the magnitude: 3 between -2 and 8 picks -2
            // and is refused here. The snapped value still holds the input at this point.
            if (Mathf::Sign(value) * Mathf::Sign(candidate) < 0.0F || std::fabs(candidate) > std::fabs(value))
                return false;
        }
    }
    // Both modes and the first-element case share this inclusive distance test, so the nearest
    // candidate can still be too far away.
    if (std::fabs(candidate - value) <= a_fSnapDistance)
    {
        a_fSnappedValue = candidate;
        return true;
    }
    return false;
}

// Drops the index but still sorts the caller's list.
bool vxSnapUtility::Snap(float a_fValueToSnap, float a_fSnapDistance, Ref<FloatList> a_rSnapValues, float& a_fSnappedValue, vxESnapMode a_eSnapMode,
                         float a_fEqualityPrecision)
{
    int32_t index;
    return Snap(a_fValueToSnap, a_fSnapDistance, a_rSnapValues, a_fSnappedValue, index, a_eSnapMode, a_fEqualityPrecision);
}

// Each anchor offers both its ends. The sort acts on the temporary float list, so the anchors keep
// their order, and the index returned is a place among the sorted ends, not an anchor number.
bool vxSnapUtility::Snap(float a_fValueToSnap, float a_fSnapDistance, Ref<AnchorList> a_rSnapAnchors, float& a_fSnappedValue, int32_t& a_iSnapValueIndex,
                         vxESnapMode a_eSnapMode, float a_fEqualityPrecision)
{
    return Snap(a_fValueToSnap, a_fSnapDistance, vxSnapAnchor::ConvertAnchorListToFloatList(a_rSnapAnchors), a_fSnappedValue, a_iSnapValueIndex,
                a_eSnapMode, a_fEqualityPrecision);
}

bool vxSnapUtility::Snap(float a_fValueToSnap, float a_fSnapDistance, Ref<AnchorList> a_rSnapAnchors, float& a_fSnappedValue, vxESnapMode a_eSnapMode,
                         float a_fEqualityPrecision)
{
    int32_t index;
    return Snap(a_fValueToSnap, a_fSnapDistance, a_rSnapAnchors, a_fSnappedValue, index, a_eSnapMode, a_fEqualityPrecision);
}

// Builds a new list in the original order, with both limits inclusive. Limits that cross, min
// above max, give an empty list.
Ref<vxSnapUtility::FloatList> vxSnapUtility::GetValidSnapValues(Ref<FloatList> a_rSnapValues, float a_fMin, float a_fMax)
{
    Ref<FloatList> valid = New<FloatList>();
    for (float value : *a_rSnapValues)
        if (a_fMin <= value && value <= a_fMax)
            valid->Add(value);
    return valid;
}

// Takes one end of each anchor and counts the anchors refused before the first accepted one.
// Adding that count to an index in the result gives the anchor's own index, provided the accepted
// ends are in rising order with no refused anchor between them: high ends 1, 4, 8 with a lower
// limit of 3 give start 1, so result 0 is anchor 1.
Ref<vxSnapUtility::FloatList> vxSnapUtility::GetValidSnapValues(Ref<AnchorList> a_rSnapAnchors, float a_fMin, float a_fMax, bool a_bMax,
                                                               int32_t& a_iStartIndex)
{
    Ref<FloatList> valid = New<FloatList>();
    a_iStartIndex = 0;
    for (const Ref<vxSnapAnchor>& anchor : *a_rSnapAnchors)
    {
        const float value = a_bMax ? anchor->get_Max() : anchor->get_Min();
        if (a_fMin <= value && value <= a_fMax)
            valid->Add(value);
        else if (valid->get_Count() == 0)
            ++a_iStartIndex;
    }
    return valid;
}

// True when an end met an anchor or the range had to be pushed back inside the bounds; the snap
// type tells which. All three results are replaced by new objects, with the per-end ones filled in
// only when that end snapped.
bool vxSnapUtility::SnapRange(float a_fSnapRangeMin, float a_fSnapRangeMax, float a_fSnapDistance, Ref<AnchorList> a_rSnapAnchors, float a_fBoundMin,
                              float a_fBoundMax, Ref<vxSnapResult>& a_rSnapResult, Ref<vxSnapResult>& a_rSnapResult_Min,
                              Ref<vxSnapResult>& a_rSnapResult_Max)
{
    a_rSnapResult = New<vxSnapResult>();
    a_rSnapResult_Min = New<vxSnapResult>();
    a_rSnapResult_Max = New<vxSnapResult>();
    const float width = a_fSnapRangeMax - a_fSnapRangeMin;

    // The low end sits on an anchor's high end, the high end on an anchor's low end, the whole range
    // inside the bounds.
    int32_t startMin = 0;
    int32_t startMax = 0;
    // The limits allow for the width, so snapping one end can't push the other out of bounds:
    // width 4 in bounds 0 to 20 allows low ends from 0 to 16 and high ends from 4 to 20. A range
    // wider than the bounds makes the limits cross and leaves both lists empty.
    Ref<FloatList> lowEnds = GetValidSnapValues(a_rSnapAnchors, a_fBoundMin, a_fBoundMax - width, true, startMin);
    Ref<FloatList> highEnds = GetValidSnapValues(a_rSnapAnchors, a_fBoundMin + width, a_fBoundMax, false, startMax);

    float best = kInfinity;
    float snapped = 0.0F;
    int32_t index = -1;
    // With range 10 to 14, distance 2 and anchors 5 to 9 and 17 to 19 in bounds 0 to 20, the low
    // end moves by 9 - 10 = -1. The high end is 3 away from 17 and does not snap, so the range
    // ends up at 9 to 13.
    if (Snap(a_fSnapRangeMin, a_fSnapDistance, lowEnds, snapped, index, vxESnapMode::BiDirectionnal, kRangeSnapPrecision))
    {
        a_rSnapResult_Min->snapMovement = snapped - a_fSnapRangeMin;
        a_rSnapResult_Min->snapType = vxESnapType::SnapRangeMin;
        a_rSnapResult_Min->anchorIndex = index + startMin;
        vxSnapResult::Copy(a_rSnapResult_Min, a_rSnapResult);
        best = a_rSnapResult_Min->snapMovement;
    }
    if (Snap(a_fSnapRangeMax, a_fSnapDistance, highEnds, snapped, index, vxESnapMode::BiDirectionnal, kRangeSnapPrecision))
    {
        a_rSnapResult_Max->snapMovement = snapped - a_fSnapRangeMax;
        a_rSnapResult_Max->snapType = vxESnapType::SnapRangeMax;
        a_rSnapResult_Max->anchorIndex = index + startMax;
        // Movements are signed, so their magnitudes are compared. The strict test lets the low end
        // win a tie, and the infinite starting value lets the high end win when the low end did
        // not snap.
        if (std::fabs(a_rSnapResult_Max->snapMovement) < std::fabs(best))
            vxSnapResult::Copy(a_rSnapResult_Max, a_rSnapResult);
    }
    // Clamping is only a fallback, and the test relies on a new result starting as None. The low
    // bound is checked first, so a range sticking out on both sides is aligned with the low bound:
    // -3 to 1 in bounds 0 to 20 moves by 3.
    if (a_rSnapResult->snapType == vxESnapType::None)
    {
        if (a_fSnapRangeMin < a_fBoundMin)
        {
            a_rSnapResult->snapMovement = a_fBoundMin - a_fSnapRangeMin;
            a_rSnapResult->snapType = vxESnapType::ClampByMinBounds;
        }
        else if (a_fSnapRangeMax > a_fBoundMax)
        {
            a_rSnapResult->snapMovement = a_fBoundMax - a_fSnapRangeMax;
            a_rSnapResult->snapType = vxESnapType::ClampByMaxBounds;
        }
    }
    return a_rSnapResult->snapType != vxESnapType::None;
}

// For callers that need only the winning movement; the results for the separate ends are
// discarded.
bool vxSnapUtility::SnapRange(float a_fSnapRangeMin, float a_fSnapRangeMax, float a_fSnapDistance, Ref<AnchorList> a_rSnapAnchors, float a_fBoundMin,
                              float a_fBoundMax, Ref<vxSnapResult>& a_rSnapResult)
{
    Ref<vxSnapResult> resultMin;
    Ref<vxSnapResult> resultMax;
    return SnapRange(a_fSnapRangeMin, a_fSnapRangeMax, a_fSnapDistance, a_rSnapAnchors, a_fBoundMin, a_fBoundMax, a_rSnapResult, resultMin, resultMax);
}

// An infinite distance makes the nearest allowed anchor end win however far away it is, so
// clamping happens only when no anchor end fits the bounds.
bool vxSnapUtility::SnapRange(float a_fSnapRangeMin, float a_fSnapRangeMax, Ref<AnchorList> a_rSnapAnchors, float a_fBoundMin, float a_fBoundMax,
                              Ref<vxSnapResult>& a_rSnapResult)
{
    return SnapRange(a_fSnapRangeMin, a_fSnapRangeMax, kInfinity, a_rSnapAnchors, a_fBoundMin, a_fBoundMax, a_rSnapResult);
}

// Picks the nearest point first and applies the limit afterwards. The limit is a squared distance,
// so a reach of 3 is passed as 9. On failure the index may still name the nearest point, and it is
// 0 for an empty list.
bool vxSnapUtility::SnapPoints(Vector2 a_f2PointToSnap, Ref<PointList> a_oPointsToSnapOn, float a_fSnapSquareDistance, Vector2& a_f2SnapMovement,
                               int32_t& a_iSnapIndex)
{
    a_f2SnapMovement = Vector2(0.0F, 0.0F);
    a_iSnapIndex = 0;
    float best = kInfinity;
    Vector2 movement(0.0F, 0.0F);
    bool found = false;
    const int32_t count = a_oPointsToSnapOn->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2 m = (*a_oPointsToSnapOn)[i] - a_f2PointToSnap;
        const float squareLength = m.get_sqrMagnitude();
        // The strict comparison keeps the earliest of several equally near points.
        if (squareLength < best)
        {
            best = squareLength;
            a_iSnapIndex = i;
            movement = m;
            found = true;
        }
    }
    // The found flag matters when the list is empty and the limit is infinite, where infinity <=
    // infinity alone would report a snap.
    if (found && best <= a_fSnapSquareDistance)
    {
        a_f2SnapMovement = movement;
        return true;
    }
    return false;
}

// The movement and its squared length describe the chosen corner even when the result is false;
// only the return value says whether it lies within the limit.
bool vxSnapUtility::SnapPointToRectangleCorner(Vector2 a_f2PointToSnap, Rect a_oRectangleToSnapOn, float a_fSnapSquareDistance, Vector2& a_f2SnapMovement,
                                               float& a_fSnapMovementSquareLength)
{
    const Vector2 p = a_f2PointToSnap;
    const float xMin = a_oRectangleToSnapOn.get_xMin();
    const float xMax = a_oRectangleToSnapOn.get_xMax();
    const float yMin = a_oRectangleToSnapOn.get_yMin();
    const float yMax = a_oRectangleToSnapOn.get_yMax();
    a_f2SnapMovement = Vector2(0.0F, 0.0F);
    a_fSnapMovementSquareLength = 0.0F;

    // Beside the rectangle on one side: the corner of that side nearer in the other axis.
    auto nearerInY = [&](float x) { return Vector2(x, std::fabs(yMax - p.y) <= std::fabs(yMin - p.y) ? yMax : yMin); };
    // Nearer corner along the top or bottom edge; as in the y version, a tie goes to the max side.
    auto nearerInX = [&](float y) { return Vector2(std::fabs(xMax - p.x) <= std::fabs(xMin - p.x) ? xMax : xMin, y); };
    Vector2 corner;
    // Points on a side edge count as beside it. For a rectangle x 0 to 10, y 0 to 4 and point (-1,
    // 3), x is 0 and yMax is nearer (1 against 3), so the corner is (0, 4), the movement (1, 1)
    // and the squared length 2.
    if (p.x <= xMin || p.x >= xMax)
    {
        const float x = p.x <= xMin ? xMin : xMax;
        corner = p.y <= yMin ? Vector2(x, yMin) : (p.y >= yMax ? Vector2(x, yMax) : nearerInY(x));
    }
    else if (p.y <= yMin)
        corner = nearerInX(yMin);
    else if (p.y >= yMax)
        corner = nearerInX(yMax);
    else
    {
        // Strictly inside, all four corners compete. Ties keep the earliest in this array, so the
        // exact middle goes to (xMin, yMin).
        const Vector2 corners[4] = {Vector2(xMin, yMin), Vector2(xMin, yMax), Vector2(xMax, yMax), Vector2(xMax, yMin)};
        corner = corners[0];
        float best = (corners[0] - p).get_sqrMagnitude();
        for (int i = 1; i < 4; ++i)
        {
            const float squareLength = (corners[i] - p).get_sqrMagnitude();
            if (squareLength < best)
            {
                best = squareLength;
                corner = corners[i];
            }
        }
    }
    a_f2SnapMovement = corner - p;
    a_fSnapMovementSquareLength = a_f2SnapMovement.get_sqrMagnitude();
    return a_fSnapMovementSquareLength <= a_fSnapSquareDistance;
}

// Compares all four corners with every target and keeps the shortest movement, which shifts the
// whole rectangle. A corner already in place counts as a snap with zero movement.
bool vxSnapUtility::SnapRectangleCorners(Rect a_oRectangleToSnap, Ref<RectList> a_rRectanglesToSnapOn, float a_fSnapSquareDistance,
                                         Vector2& a_f2SnapMovement)
{
    a_f2SnapMovement = Vector2(0.0F, 0.0F);
    bool found = false;
    float best = kInfinity;
    const Rect& r = a_oRectangleToSnap;
    const Vector2 corners[4] = {Vector2(r.get_xMin(), r.get_yMin()), Vector2(r.get_xMin(), r.get_yMax()), Vector2(r.get_xMax(), r.get_yMax()),
                                Vector2(r.get_xMax(), r.get_yMin())};
    for (const Rect& target : *a_rRectanglesToSnapOn)
        for (const Vector2& corner : corners)
        {
            Vector2 movement;
            float squareLength;
            // A refused corner still writes its movement, so it has to be skipped before it can
            // reach the result.
            if (!SnapPointToRectangleCorner(corner, target, a_fSnapSquareDistance, movement, squareLength))
                continue;
            found = true;
            if (squareLength < best)
            {
                best = squareLength;
                a_f2SnapMovement = movement;
            }
        }
    return found;
}

// Treats the axes separately, each giving its own part of the movement. Both test the rectangle
// where it started, so the x movement does not affect which targets count for y.
bool vxSnapUtility::SnapRectangleEdges(Rect a_oRectangleToSnap, Ref<RectList> a_oRectanglesToSnapOn, float a_fSnapDistance, Vector2& a_f2SnapMovement)
{
    a_f2SnapMovement = Vector2(0.0F, 0.0F);
    bool found = false;
    const Rect& r = a_oRectangleToSnap;
    // One axis: anchors from the extents of the targets that face the rectangle across the other axis.
    auto snapAxis = [&](bool horizontal, float& movement) {
        Ref<AnchorList> anchors = New<AnchorList>();
        for (const Rect& target : *a_oRectanglesToSnapOn)
        {
            // Only targets level with the rectangle matter, such as those overlapping it in y when
            // snapping in x. Widening the rectangle by the snap distance also lets in targets just
            // past its ends.
            const bool facing = horizontal ? vxSegment1DUtility::SegmentIntersectsSegment_MinMax(target.get_yMin(), target.get_yMax(), r.get_yMin() - a_fSnapDistance,
                                                                                                r.get_yMax() + a_fSnapDistance)
                                           : vxSegment1DUtility::SegmentIntersectsSegment_MinMax(target.get_xMin(), target.get_xMax(), r.get_xMin() - a_fSnapDistance,
                                                                                                r.get_xMax() + a_fSnapDistance);
            if (facing)
                anchors->Add(horizontal ? vxSnapAnchor::CreateSnapAnchor_MinMax(target.get_xMin(), target.get_xMax())
                                        : vxSnapAnchor::CreateSnapAnchor_MinMax(target.get_yMin(), target.get_yMax()));
        }
        Ref<vxSnapResult> result;
        // Infinite bounds rule out clamping, so success here always means an anchor was met. A
        // rectangle spanning x 0 to 10 with a target from 12 to 20 and distance 3 moves by 2,
        // bringing the edges together.
        const bool snapped = horizontal ? SnapRange(r.get_xMin(), r.get_xMax(), a_fSnapDistance, anchors, -kInfinity, kInfinity, result)
                                        : SnapRange(r.get_yMin(), r.get_yMax(), a_fSnapDistance, anchors, -kInfinity, kInfinity, result);
        if (snapped)
        {
            movement = result->snapMovement;
            found = true;
        }
    };
    // The component for an axis that finds nothing keeps the 0 set at the top, and one axis is
    // enough for success.
    snapAxis(true, a_f2SnapMovement.x);
    snapAxis(false, a_f2SnapMovement.y);
    return found;
}

// Corners take priority: if one is within reach, edges are not tried, even when an edge is closer.
// The distance is squared for the corner test, so 3 becomes 9, but goes to the edge test as it is.
// The edge step zeroes the movement again before it starts.
bool vxSnapUtility::SnapRectangles(Rect a_oRectangleToSnap, Ref<RectList> a_oRectanglesToSnapOn, float a_fSnapDistance, Vector2& a_f2SnapMovement)
{
    if (SnapRectangleCorners(a_oRectangleToSnap, a_oRectanglesToSnapOn, a_fSnapDistance * a_fSnapDistance, a_f2SnapMovement))
        return true;
    return SnapRectangleEdges(a_oRectangleToSnap, a_oRectanglesToSnapOn, a_fSnapDistance, a_f2SnapMovement);
}
} // namespace vx

// The builder c is not declared here; the macro supplies it to the block that follows.
OXBIND_DEFINE_ENUM(vx, vxESnapType)
{
    using T = vx::vxESnapType;
    c.Value("None", T::None);
    c.Value("ClampByMinBounds", T::ClampByMinBounds);
    c.Value("ClampByMaxBounds", T::ClampByMaxBounds);
    c.Value("SnapRangeMax", T::SnapRangeMax);
    c.Value("SnapRangeMin", T::SnapRangeMin);
}

OXBIND_DEFINE_ENUM(vx, vxESnapMode)
{
    c.Value("BiDirectionnal", vx::vxESnapMode::BiDirectionnal);
    c.Value("IfAbsInferior", vx::vxESnapMode::IfAbsInferior);
}

OXBIND_DEFINE_CLASS(vx, vxSnapAnchor)
void vx::vxSnapAnchor::Bind(ClassBuilder<vxSnapAnchor>& c)
{
    using A = vxSnapAnchor;
    // The four numbers are registered as private and the properties below have getters only, so
    // changes are meant to go through the methods, which keep the numbers in agreement.
    c.Field("m_fMin", &A::m_fMin, Oxbind::Access::Private);
    c.Field("m_fMax", &A::m_fMax, Oxbind::Access::Private);
    c.Field("m_fCenter", &A::m_fCenter, Oxbind::Access::Private);
    c.Field("m_fSize", &A::m_fSize, Oxbind::Access::Private);
    c.Constructor();
    // The second constructor takes another anchor.
    c.Constructor<Ref<vxSnapAnchor>>();
    c.Method("CopyFrom", &A::CopyFrom);
    c.Property("Min", &A::get_Min);
    c.Property("Max", &A::get_Max);
    c.Property("Center", &A::get_Center);
    c.Property("Size", &A::get_Size);
    c.Method("Offset", &A::Offset);
    c.Method("Reduce", &A::Reduce);
    c.Method("Set_Center", &A::Set_Center);
    c.Method("Set_MinMax", &A::Set_MinMax);
    c.Method("Set_UnorderedRangeBounds", &A::Set_UnorderedRangeBounds);
    c.Method("CreateSnapAnchor_Center", &A::CreateSnapAnchor_Center);
    c.Method("CreateSnapAnchor_MinMax", &A::CreateSnapAnchor_MinMax);
    c.Method("CreateSnapAnchor_UnorderedRangeBounds", &A::CreateSnapAnchor_UnorderedRangeBounds);
    c.Method("ConvertAnchorListToFloatList", &A::ConvertAnchorListToFloatList);
}

OXBIND_DEFINE_CLASS(vx, vxSnapResult)
void vx::vxSnapResult::Bind(ClassBuilder<vxSnapResult>& c)
{
    using R = vxSnapResult;
    // These are plain fields that can be written one by one, unlike the properties after them,
    // which have getters only.
    c.Field("snapMovement", &R::snapMovement);
    c.Field("snapType", &R::snapType);
    c.Field("anchorIndex", &R::anchorIndex);
    c.Property("SnappedOrClamp", &R::get_SnappedOrClamp);
    c.Property("SnappedOnAnchor", &R::get_SnappedOnAnchor);
    c.Property("ClampByBounds", &R::get_ClampByBounds);
    c.Method("Copy", &R::Copy);
}

OXBIND_DEFINE_CLASS(vx, vxSnapUtility)
void vx::vxSnapUtility::Bind(ClassBuilder<vxSnapUtility>& c)
{
    using U = vxSnapUtility;
    using Anchors = Ref<AnchorList>;
    using Floats = Ref<FloatList>;
    using Result = Ref<vxSnapResult>;
    // The signatures tell apart registrations that share a name. The mode and precision are part
    // of each list signature, so changing either type affects all four list forms.
    c.Method("Snap", Overload<float(float, float)>(&U::Snap));
    c.Method("SnapPoint", &U::SnapPoint);
    c.Method("Snap", Overload<bool(float, float, float, float&)>(&U::Snap));
    c.Method("Snap", Overload<bool(float, float, Floats, float&, int32_t&, vxESnapMode, float)>(&U::Snap));
    c.Method("Snap", Overload<bool(float, float, Floats, float&, vxESnapMode, float)>(&U::Snap));
    c.Method("Snap", Overload<bool(float, float, Anchors, float&, int32_t&, vxESnapMode, float)>(&U::Snap));
    c.Method("Snap", Overload<bool(float, float, Anchors, float&, vxESnapMode, float)>(&U::Snap));
    c.Method("GetValidSnapValues", Overload<Floats(Floats, float, float)>(&U::GetValidSnapValues));
    c.Method("GetValidSnapValues", Overload<Floats(Anchors, float, float, bool, int32_t&)>(&U::GetValidSnapValues));
    c.Method("SnapRange", Overload<bool(float, float, float, Anchors, float, float, Result&, Result&, Result&)>(&U::SnapRange));
    c.Method("SnapRange", Overload<bool(float, float, float, Anchors, float, float, Result&)>(&U::SnapRange));
    c.Method("SnapRange", Overload<bool(float, float, Anchors, float, float, Result&)>(&U::SnapRange));
    c.Method("SnapPoints", &U::SnapPoints);
    c.Method("SnapPointToRectangleCorner", &U::SnapPointToRectangleCorner);
    c.Method("SnapRectangleCorners", &U::SnapRectangleCorners);
    c.Method("SnapRectangleEdges", &U::SnapRectangleEdges);
    c.Method("SnapRectangles", &U::SnapRectangles);
}
