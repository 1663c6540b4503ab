// The snapping toolset: grid steps, one value, the core value snap in both modes (the caller's list
// sorted), anchors and their ends, range snaps inside bounds, nearest points, rectangle corners and
// edges.

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/VX/Utilities/vxSnapUtility.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace
{
using Oxbind::New;
using Oxbind::Ref;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using vx::vxESnapMode;
using vx::vxESnapType;
using vx::vxSnapAnchor;
using vx::vxSnapResult;
using vx::vxSnapUtility;
using FloatList = vxSnapUtility::FloatList;
using AnchorList = vxSnapUtility::AnchorList;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

using SnapScene = StartedFrameworkScene;

Ref<FloatList> Floats(const std::vector<float>& values)
{
    Ref<FloatList> list = New<FloatList>();
    for (float v : values)
        list->Add(v);
    return list;
}

std::vector<float> Contents(const Ref<FloatList>& list)
{
    std::vector<float> values;
    for (float v : *list)
        values.push_back(v);
    return values;
}

Ref<AnchorList> Anchors(const std::vector<std::pair<float, float>>& ranges)
{
    Ref<AnchorList> list = New<AnchorList>();
    for (const auto& range : ranges)
        list->Add(vxSnapAnchor::CreateSnapAnchor_MinMax(range.first, range.second));
    return list;
}

void ExpectNear(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5F);
    EXPECT_NEAR(actual.y, expected.y, 1e-5F);
}

TEST_F(SnapScene, GridAndSingleValueSnaps)
{
    EXPECT_EQ(vxSnapUtility::Snap(2.5F, 1.0F), 3.0F);
    EXPECT_EQ(vxSnapUtility::Snap(-2.5F, 1.0F), -3.0F);
    EXPECT_EQ(vxSnapUtility::Snap(7.0F, 0.0F), 7.0F);
    ExpectNear(vxSnapUtility::SnapPoint(Vector2(1.3F, -0.74F), 0.5F), Vector2(1.5F, -0.5F));
    ExpectNear(vxSnapUtility::SnapPoint(Vector2(1.3F, -0.74F), 0.0F), Vector2(1.3F, -0.74F));

    float snapped = -1.0F;
    EXPECT_TRUE(vxSnapUtility::Snap(4.7F, 0.5F, 5.0F, snapped));
    EXPECT_EQ(snapped, 5.0F);
    // Out of reach the output is 0, not the value.
    EXPECT_FALSE(vxSnapUtility::Snap(4.7F, 0.2F, 5.0F, snapped));
    EXPECT_EQ(snapped, 0.0F);
}

TEST_F(SnapScene, TheCoreValueSnapSortsTheListAndPicksANeighbourByMode)
{
    Ref<FloatList> shared = Floats({3.0F, 1.0F, 2.0F});
    float snapped = 0.0F;
    int32_t index = 0;
    ASSERT_TRUE(vxSnapUtility::Snap(2.6F, 1.0F, shared, snapped, index, vxESnapMode::BiDirectionnal, 0.01F));
    EXPECT_EQ(Contents(shared), (std::vector<float>{1.0F, 2.0F, 3.0F}));
    EXPECT_EQ(snapped, 3.0F);
    EXPECT_EQ(index, 2);

    const struct
    {
        float value;
        std::vector<float> list;
        vxESnapMode mode;
        bool snaps;
        float snapped;
        int32_t index;
    } cases[] = {
        {2.5F, {1, 2, 3}, vxESnapMode::BiDirectionnal, true, 2.0F, 1}, // halfway takes the lower neighbour
        {0.5F, {1, 2, 3}, vxESnapMode::BiDirectionnal, true, 1.0F, 0},
        {9.0F, {1, 2, 3}, vxESnapMode::BiDirectionnal, false, 9.0F, 2}, // the neighbour kept, the value too
        {4.0F, {1, 2, 3}, vxESnapMode::BiDirectionnal, true, 3.0F, 2},  // exactly the distance away still snaps
        {2.6F, {1, 2, 3}, vxESnapMode::IfAbsInferior, true, 2.0F, 1},   // towards zero
        {2.0F, {1, 2, 3}, vxESnapMode::IfAbsInferior, true, 2.0F, 1},
        {-1.5F, {-3, -1, 1}, vxESnapMode::IfAbsInferior, true, -1.0F, 1},
        {-0.5F, {-1, 0, 1}, vxESnapMode::IfAbsInferior, false, -0.5F, 1}, // 0 counts as positive
        {0.5F, {-1, 1}, vxESnapMode::IfAbsInferior, false, 0.5F, 0},     // the other sign
        {1.995F, {1, 2}, vxESnapMode::IfAbsInferior, false, 1.995F, 1},  // 2, within the precision, is farther from zero
        {5.5F, {5}, vxESnapMode::IfAbsInferior, true, 5.0F, 0},          // one element: either side, no mode
        {4.5F, {5}, vxESnapMode::IfAbsInferior, true, 5.0F, 0},
        {1.0F, {}, vxESnapMode::BiDirectionnal, false, 1.0F, -1},
    };
    for (const auto& c : cases)
    {
        snapped = 0.0F;
        index = 7;
        EXPECT_EQ(vxSnapUtility::Snap(c.value, 1.0F, Floats(c.list), snapped, index, c.mode, 0.01F), c.snaps) << c.value;
        EXPECT_EQ(snapped, c.snapped) << c.value;
        EXPECT_EQ(index, c.index) << c.value;
    }

    // On anchors: the index is that of the sorted list of their ends.
    ASSERT_TRUE(vxSnapUtility::Snap(4.8F, 1.0F, Anchors({{5, 6}, {0, 1}}), snapped, index, vxESnapMode::BiDirectionnal, 0.01F));
    EXPECT_EQ(snapped, 5.0F);
    EXPECT_EQ(index, 2);
}

TEST_F(SnapScene, AnchorsKeepTheirFourValuesConsistent)
{
    Ref<vxSnapAnchor> anchor = vxSnapAnchor::CreateSnapAnchor_MinMax(0.0F, 10.0F);
    anchor->Reduce(1.0F);
    EXPECT_EQ(anchor->get_Min(), 1.0F);
    EXPECT_EQ(anchor->get_Max(), 9.0F);
    EXPECT_EQ(anchor->get_Center(), 5.0F);
    EXPECT_EQ(anchor->get_Size(), 8.0F);
    anchor->Offset(2.0F);
    EXPECT_EQ(anchor->get_Min(), 3.0F);
    EXPECT_EQ(anchor->get_Center(), 7.0F);
    EXPECT_EQ(anchor->get_Size(), 8.0F);

    anchor->Set_UnorderedRangeBounds(5.0F, 2.0F);
    EXPECT_EQ(anchor->get_Min(), 2.0F);
    EXPECT_EQ(anchor->get_Max(), 5.0F);
    EXPECT_EQ(anchor->get_Center(), 3.5F);
    EXPECT_EQ(anchor->get_Size(), 3.0F);

    Ref<vxSnapAnchor> copy = New<vxSnapAnchor>(vxSnapAnchor::CreateSnapAnchor_Center(4.0F, 2.0F));
    EXPECT_EQ(copy->get_Min(), 3.0F);
    EXPECT_EQ(copy->get_Max(), 5.0F);
    EXPECT_EQ(Contents(vxSnapAnchor::ConvertAnchorListToFloatList(Anchors({{3, 4}, {0, 1}}))), (std::vector<float>{3, 4, 0, 1}));

    // The start index counts only the anchors skipped before the first end taken.
    int32_t start = -1;
    Ref<FloatList> ends = vxSnapUtility::GetValidSnapValues(Anchors({{-9, -5}, {0, 2}, {-9, -8}, {1, 3}}), 0.0F, 10.0F, true, start);
    EXPECT_EQ(Contents(ends), (std::vector<float>{2, 3}));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(Contents(vxSnapUtility::GetValidSnapValues(Floats({5, -1, 0, 10, 11}), 0.0F, 10.0F)), (std::vector<float>{5, 0, 10}));
}

TEST_F(SnapScene, RangesSnapOntoAnchorEndsOrAreClampedIntoTheirBounds)
{
    const struct
    {
        float min, max, distance;
        std::vector<std::pair<float, float>> anchors;
        float boundMin, boundMax;
        vxESnapType type;
        float movement;
        int32_t index;
    } cases[] = {
        {0.5F, 1.5F, 1.0F, {{2, 3}}, -kInfinity, kInfinity, vxESnapType::SnapRangeMax, 0.5F, 0},
        {0.5F, 1.5F, 1.0F, {{3, 4}}, 0.0F, 10.0F, vxESnapType::None, 0.0F, -1},
        {-1.0F, 0.5F, 0.1F, {}, 0.0F, 10.0F, vxESnapType::ClampByMinBounds, 1.0F, -1},
        {9.0F, 11.0F, 0.1F, {}, 0.0F, 10.0F, vxESnapType::ClampByMaxBounds, -1.0F, -1},
        {-1.0F, 11.0F, 0.1F, {}, 0.0F, 10.0F, vxESnapType::ClampByMinBounds, 1.0F, -1}, // wider than the bounds
        // Low end 0.5 from the first anchor's high end, high end 0.5 from the second's low end: the low end wins.
        {1.5F, 2.5F, 1.0F, {{0, 1}, {3, 4}}, -kInfinity, kInfinity, vxESnapType::SnapRangeMin, -0.5F, 0},
        // The nearer end wins; the index counts the anchors whose ends lie outside the bounds.
        {1.2F, 2.2F, 1.0F, {{-20, -10}, {0, 1}, {2.6F, 4}}, 0.0F, 10.0F, vxESnapType::SnapRangeMin, -0.2F, 1},
    };
    for (const auto& c : cases)
    {
        Ref<vxSnapResult> result, low, high;
        const bool snapped = vxSnapUtility::SnapRange(c.min, c.max, c.distance, Anchors(c.anchors), c.boundMin, c.boundMax, result, low, high);
        EXPECT_EQ(snapped, c.type != vxESnapType::None) << c.min;
        EXPECT_EQ(result->snapType, c.type) << c.min;
        EXPECT_NEAR(result->snapMovement, c.movement, 1e-5F) << c.min;
        EXPECT_EQ(result->anchorIndex, c.index) << c.min;
    }

    // Both side results are kept: the tie above leaves the high end's snap in its own result.
    Ref<vxSnapResult> result, low, high;
    ASSERT_TRUE(vxSnapUtility::SnapRange(1.5F, 2.5F, 1.0F, Anchors({{0, 1}, {3, 4}}), -kInfinity, kInfinity, result, low, high));
    EXPECT_EQ(low->snapType, vxESnapType::SnapRangeMin);
    EXPECT_EQ(high->snapType, vxESnapType::SnapRangeMax);
    EXPECT_EQ(high->anchorIndex, 1);
    EXPECT_TRUE(result->get_SnappedOnAnchor());
    EXPECT_FALSE(result->get_ClampByBounds());
    // Unlimited distance: the far anchor is reached.
    ASSERT_TRUE(vxSnapUtility::SnapRange(0.0F, 1.0F, Anchors({{50, 60}}), -kInfinity, kInfinity, result));
    EXPECT_EQ(result->snapMovement, 49.0F);
}

TEST_F(SnapScene, PointsSnapToTheNearestPointOrRectangleCorner)
{
    Ref<vxSnapUtility::PointList> points = New<vxSnapUtility::PointList>();
    points->Add(Vector2(3.0F, 0.0F));
    points->Add(Vector2(1.0F, 1.0F));
    Vector2 movement(9.0F, 9.0F);
    int32_t index = -1;
    EXPECT_FALSE(vxSnapUtility::SnapPoints(Vector2(0.0F, 0.0F), points, 1.5F, movement, index));
    ExpectNear(movement, Vector2(0.0F, 0.0F));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(vxSnapUtility::SnapPoints(Vector2(0.0F, 0.0F), points, 2.0F, movement, index));
    ExpectNear(movement, Vector2(1.0F, 1.0F));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(vxSnapUtility::SnapPoints(Vector2(0.0F, 0.0F), New<vxSnapUtility::PointList>(), kInfinity, movement, index));
    EXPECT_EQ(index, 0);

    const Rect square(0.0F, 0.0F, 2.0F, 2.0F);
    const struct
    {
        Vector2 point;
        Vector2 corner;
    } corners[] = {
        {Vector2(-1.0F, 0.5F), Vector2(0.0F, 0.0F)}, // left side, nearer the bottom
        {Vector2(-1.0F, 1.0F), Vector2(0.0F, 2.0F)}, // halfway: the top
        {Vector2(0.5F, 0.4F), Vector2(0.0F, 0.0F)},  // inside
        {Vector2(3.0F, -1.0F), Vector2(2.0F, 0.0F)}, // beyond a corner
        {Vector2(1.0F, 5.0F), Vector2(2.0F, 2.0F)},  // above, halfway: the right
    };
    for (const auto& c : corners)
    {
        float squareLength = -1.0F;
        const bool reached = vxSnapUtility::SnapPointToRectangleCorner(c.point, square, 1.0F, movement, squareLength);
        ExpectNear(movement, c.corner - c.point);
        EXPECT_NEAR(squareLength, (c.corner - c.point).get_sqrMagnitude(), 1e-5F);
        EXPECT_EQ(reached, squareLength <= 1.0F) << c.point.x << " " << c.point.y;
    }
}

TEST_F(SnapScene, RectanglesSnapByCornersFirstThenByEdges)
{
    Ref<vxSnapUtility::RectList> targets = New<vxSnapUtility::RectList>();
    targets->Add(Rect(0.0F, 0.0F, 1.0F, 1.0F));
    Vector2 movement;
    // The corner (1.05, 0) onto (1, 0).
    ASSERT_TRUE(vxSnapUtility::SnapRectangles(Rect(1.05F, 0.0F, 1.0F, 1.0F), targets, 0.1F, movement));
    ExpectNear(movement, Vector2(-0.05F, 0.0F));
    // Beside the target, no corner within reach: the left edge onto the target's right edge.
    EXPECT_FALSE(vxSnapUtility::SnapRectangleCorners(Rect(1.05F, 0.5F, 1.0F, 1.0F), targets, 0.01F, movement));
    ASSERT_TRUE(vxSnapUtility::SnapRectangles(Rect(1.05F, 0.5F, 1.0F, 1.0F), targets, 0.1F, movement));
    ExpectNear(movement, Vector2(-0.05F, 0.0F));
    // Both axes at once, and targets out of reach across the other axis are no anchors.
    targets->Add(Rect(50.0F, 1.08F, 1.0F, 1.0F));
    ASSERT_TRUE(vxSnapUtility::SnapRectangleEdges(Rect(49.5F, 0.0F, 1.0F, 1.0F), targets, 0.1F, movement));
    ExpectNear(movement, Vector2(0.0F, 0.08F));
    EXPECT_FALSE(vxSnapUtility::SnapRectangles(Rect(10.0F, 10.0F, 1.0F, 1.0F), targets, 0.1F, movement));
    ExpectNear(movement, Vector2(0.0F, 0.0F));
}
} // namespace
