// Ray casts, point tests and 3D-ray intersections against 2D colliders: start-inside hits, trigger
// visibility, depth ranges either way round, infinite rays, colliders of several fixtures, and
// nearest-first answers for camera rays.

#include "Tests/Runtime/Physics2D/Physics2DTestFixture.h"

#include <cmath>
#include <limits>

namespace
{
// Serves as an open depth bound and as an endless ray length; the two uses are treated
// differently, since an infinite length also changes what a hit's fraction means.
const float kInfinity = std::numeric_limits<float>::infinity();
// Every bit of the mask is set, so no layer is filtered out.
const int kAllLayers = -1;

class Physics2DQueriesTest : public Physics2DFixture
{
protected:
    static Physics2DManager& Manager() { return *GetPhysics2DManager(); }
    // Puts a box collider without a Rigidbody2D on an object of its own. The size is the full
    // width and height, so a 1 by 1 box at x = 5 shows a ray from the left its face at 4.5; z
    // serves as the depth.
    static BoxCollider2D& BoxAt(const Vector3f& position, const Vector2f& size = Vector2f(1, 1))
    {
        return AddBox(NewObject(position), size);
    }
};
} // namespace

TEST_F(Physics2DQueriesTest, ARayStartingInsideABoxReportsItFirstAndOnlyOnce)
{
    BoxCollider2D& inside = BoxAt(Vector3f(0, 0, 0), Vector2f(2, 2));
    BoxCollider2D& ahead = BoxAt(Vector3f(5, 0, 0));
    dynamic_array<RaycastHit2D> hits;
    // The direction is deliberately not of unit length: the 10 still counts in world units. The
    // face at 4.5 therefore gives a fraction of 4.5 / 10 = 0.45, where a ray stretched to 20 would
    // give 0.225.
    ASSERT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(2, 0), 10.0F, kAllLayers, -kInfinity, kInfinity, hits), 2);
    EXPECT_EQ(hits[0].m_Collider, &inside);
    EXPECT_EQ(hits[0].m_Fraction, 0.0F);
    EXPECT_EQ(hits[0].m_Distance, 0.0F);
    EXPECT_EQ(hits[0].m_Point.x, 0.0F);
    // A start inside has no surface to take a normal from, so the hit carries the reversed unit
    // direction of the ray, here (-1, 0), with the start itself as its point.
    EXPECT_EQ(hits[0].m_Normal.x, -1.0F);
    EXPECT_EQ(hits[0].m_Normal.y, 0.0F);
    EXPECT_EQ(hits[1].m_Collider, &ahead);
    EXPECT_NEAR(hits[1].m_Point.x, 4.5F, 0.02F);
    EXPECT_NEAR(hits[1].m_Fraction, 0.45F, 0.002F);
    EXPECT_NEAR(hits[1].m_Distance, 4.5F, 0.02F);

    // Off, the box around the start is not seen at all: Box2D ignores rays leaving a polygon.
    m_Settings->SetRaycastsStartInColliders(false);
    ASSERT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10.0F, kAllLayers, -kInfinity, kInfinity, hits), 1);
    EXPECT_EQ(hits[0].m_Collider, &ahead);
}

TEST_F(Physics2DQueriesTest, TriggersAreInvisibleToRaysAndPointsWhenRaysMissTriggers)
{
    BoxCollider2D& trigger = BoxAt(Vector3f(3, 0, 0));
    trigger.SetIsTrigger(true);
    trigger.RecreateCollider(false, nullptr);
    BoxCollider2D& solid = BoxAt(Vector3f(6, 0, 0));
    dynamic_array<RaycastHit2D> hits;
    dynamic_array<Collider2D*> found;
    EXPECT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10.0F, kAllLayers, -kInfinity, kInfinity, hits), 2);
    EXPECT_EQ(Manager().OverlapPointAll(Vector2f(3, 0), kAllLayers, -kInfinity, kInfinity, found), 1);

    m_Settings->SetRaycastsHitTriggers(false);
    // Nothing is rebuilt between the two rounds, so the setting must take effect on colliders that
    // already exist. The solid box behind the trigger is still reached.
    ASSERT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10.0F, kAllLayers, -kInfinity, kInfinity, hits), 1);
    EXPECT_EQ(hits[0].m_Collider, &solid);
    EXPECT_EQ(Manager().OverlapPointAll(Vector2f(3, 0), kAllLayers, -kInfinity, kInfinity, found), 0);
}

TEST_F(Physics2DQueriesTest, DepthRangesAndLayerMasksSelectTheSameCollidersEitherWayRound)
{
    BoxCollider2D& back = BoxAt(Vector3f(0, 0, 2));
    BoxCollider2D& middle = BoxAt(Vector3f(0, 0, 0));
    BoxCollider2D& front = BoxAt(Vector3f(0, 0, -1));
    // Only this box leaves the default layer, which lets the last two cases pick it alone or
    // everything but it.
    back.GetGameObject().SetLayer(8);
    struct Case
    {
        float minDepth, maxDepth;
        int mask;
        std::vector<Collider2D*> expected;
    };
    // A range includes both its ends, as 0 to 0 still finds the box at depth 0. From -0.5 to 2.5
    // the box at -1 drops out, and swapping the bounds must change nothing.
    const Case cases[] = {
        {-kInfinity, kInfinity, kAllLayers, {&front, &middle, &back}},
        {-0.5F, 2.5F, kAllLayers, {&middle, &back}},
        {2.5F, -0.5F, kAllLayers, {&middle, &back}},
        {kInfinity, -kInfinity, kAllLayers, {&front, &middle, &back}},
        {0.0F, 0.0F, kAllLayers, {&middle}},
        {-kInfinity, kInfinity, 1 << 8, {&back}},
        {-kInfinity, kInfinity, ~(1 << 8), {&front, &middle}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Collider2D*> found;
        Manager().OverlapPointAll(Vector2f(0.2F, 0.2F), c.mask, c.minDepth, c.maxDepth, found);
        // The order counts here too: point results come by rising z, so front (-1), middle (0),
        // back (2), although the boxes were made the other way round.
        EXPECT_EQ(std::vector<Collider2D*>(found.begin(), found.end()), c.expected) << c.minDepth << " " << c.maxDepth;
        dynamic_array<RaycastHit2D> hits;
        Manager().RaycastAll(Vector2f(-5, 0), Vector2f(1, 0), 10.0F, c.mask, c.minDepth, c.maxDepth, hits);
        // Only the number is compared, because all three boxes meet the ray at x = -0.5 and equal
        // distances give no order to rely on.
        EXPECT_EQ(hits.size(), c.expected.size()) << c.minDepth << " " << c.maxDepth;
    }
}

TEST_F(Physics2DQueriesTest, AColliderAtANotANumberDepthIsInsideNoRangeAndAnInfiniteOneOnlyInAReversedFullRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    BoxCollider2D& finite = BoxAt(Vector3f(0, 0, 1));
    // No reference is kept because no case expects this box: each comparison with NaN is false, so
    // a depth test written as "inside the bounds" can't accept it.
    BoxAt(Vector3f(0, 0, nan));
    BoxCollider2D& far = BoxAt(Vector3f(0, 0, kInfinity));
    BoxCollider2D& near = BoxAt(Vector3f(0, 0, -kInfinity));
    struct Case
    {
        float minDepth, maxDepth;
        std::vector<Collider2D*> expected;
    };
    // Infinite bounds become the largest floats before a reversed range is swapped: given the
    // right way round an infinite depth lies beyond them, given the wrong way round it is a bound.
    const Case cases[] = {
        {-kInfinity, kInfinity, {&finite}},
        {-10.0F, 10.0F, {&finite}},
        {kInfinity, -kInfinity, {&near, &finite, &far}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Collider2D*> found;
        Manager().OverlapPointAll(Vector2f(0.2F, 0.2F), kAllLayers, c.minDepth, c.maxDepth, found);
        // In the reversed full range the infinite depths also sort by z: minus infinity, then 1,
        // then plus infinity.
        EXPECT_EQ(std::vector<Collider2D*>(found.begin(), found.end()), c.expected) << c.minDepth;
        dynamic_array<RaycastHit2D> hits;
        Manager().RaycastAll(Vector2f(-5, 0), Vector2f(1, 0), 10.0F, kAllLayers, c.minDepth, c.maxDepth, hits);
        EXPECT_EQ(hits.size(), c.expected.size()) << c.minDepth;
    }
}

TEST_F(Physics2DQueriesTest, LayerMasksFollowLayerChangesOnEveryFixtureAndAcrossRebuilds)
{
    // Two chain fixtures, both crossed by the ray: each must carry the new layer.
    EdgeCollider2D& edge = AddComponentOfClass<EdgeCollider2D>(NewObject(Vector3f(0, 0, 0)), ClassID_EdgeCollider2D);
    const Vector2f points[] = {Vector2f(2, -1), Vector2f(3, 1), Vector2f(4, -1), Vector2f(5, 1)};
    ASSERT_TRUE(edge.SetPoints(points, 4));
    // Guards the premise of the test: with a single fixture, a layer change that reached only the
    // first one would go unnoticed.
    ASSERT_GT(edge.GetFixtures().size(), 1u);
    Quarn::GameObject& object = edge.GetGameObject();
    // Gives the number of colliders hit, not of fixtures, so the zigzag counts as 1 as soon as one
    // of its pieces passes the mask. At y = 0.9 the ray crosses just beside the peaks, the first
    // time at x = 2.95.
    auto hitsFor = [](int mask) {
        dynamic_array<RaycastHit2D> hits;
        return Manager().RaycastAll(Vector2f(0, 0.9F), Vector2f(1, 0), 10.0F, mask, -kInfinity, kInfinity, hits);
    };
    struct Step
    {
        int layer;
        bool rebuildWhileDisabled;
    };
    for (const Step& step : {Step{8, false}, Step{3, true}, Step{0, false}})
    {
        // Here the layer changes while the collider is disabled, so it has to be in force once the
        // collider is enabled again; the other steps change it on a live collider.
        if (step.rebuildWhileDisabled)
        {
            edge.SetEnabled(false);
            object.SetLayer(step.layer);
            edge.SetEnabled(true);
        }
        else
            object.SetLayer(step.layer);
        EXPECT_EQ(hitsFor(1 << step.layer), 1) << step.layer;
        // This is the check that covers every fixture: one piece still on the old layer would pass
        // the inverted mask and make the count 1, while the line above is content with a single
        // updated piece.
        EXPECT_EQ(hitsFor(~(1 << step.layer)), 0) << step.layer;
        dynamic_array<Collider2D*> found;
        EXPECT_EQ(Manager().OverlapPointAll(Vector2f(3, 1), ~(1 << step.layer), -kInfinity, kInfinity, found), 0);
    }
}

TEST_F(Physics2DQueriesTest, AnInfiniteRayGivesFractionsEqualToDistancesAndCapacitiesHold)
{
    BoxAt(Vector3f(5, 0, 0));
    BoxAt(Vector3f(9, 0, 0));
    BoxAt(Vector3f(20, 0, 0));
    RaycastHit2D out[3];
    // A marker in the element past the capacity of 2; it must survive the call, which shows that
    // nothing is written beyond the limit.
    out[2].m_Fraction = -7.0F;
    // Three boxes lie ahead but two fit, and the two kept must be the nearest, at 4.5 and 8.5.
    // With no finite length to divide by, the fraction holds the distance itself.
    ASSERT_EQ(Manager().Raycast(Vector2f(0, 0), Vector2f(3, 0), kInfinity, kAllLayers, -kInfinity, kInfinity, out, 2), 2);
    EXPECT_NEAR(out[0].m_Distance, 4.5F, 0.02F);
    EXPECT_EQ(out[0].m_Fraction, out[0].m_Distance);
    EXPECT_NEAR(out[1].m_Fraction, 8.5F, 0.02F);
    EXPECT_EQ(out[1].m_Fraction, out[1].m_Distance);
    EXPECT_EQ(out[2].m_Fraction, -7.0F);
    EXPECT_EQ(Manager().Raycast(Vector2f(0, 0), Vector2f(1, 0), kInfinity, kAllLayers, -kInfinity, kInfinity, out, 0), 0);
    // A zero direction casts nothing but still finds what contains the start.
    dynamic_array<RaycastHit2D> hits;
    EXPECT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(0, 0), 10.0F, kAllLayers, -kInfinity, kInfinity, hits), 0);
    EXPECT_EQ(Manager().RaycastAll(Vector2f(5, 0), Vector2f(0, 0), 10.0F, kAllLayers, -kInfinity, kInfinity, hits), 1);
    // The normal of a start inside is the reversed direction, and reversing zero leaves zero.
    EXPECT_EQ(hits[0].m_Normal.x, 0.0F);
}

TEST_F(Physics2DQueriesTest, HitsArriveNearestFirstForShortAndLongListsIntoAReusedArray)
{
    // Boxes created in scrambled order along the ray, so the tree does not hand them over sorted;
    // 24 of them take the long-list sort, the first few the short one.
    const int order[] = {7, 2, 19, 11, 0, 23, 5, 14, 9, 21, 3, 16, 12, 1, 18, 8, 22, 6, 13, 4, 20, 10, 17, 15};
    // Indexed by slot, not by creation: slot i stands at x = 2 + 2i, so a higher index is always
    // farther along the ray.
    std::vector<Collider2D*> byDistance(24);
    for (int slot : order)
        byDistance[size_t(slot)] = &BoxAt(Vector3f(2.0F + 2.0F * float(slot), 0, 0));
    dynamic_array<RaycastHit2D> hits;
    // The short round between two long ones shows that the reused array is cut down and refilled,
    // with no entries left from the call before.
    for (int count : {24, 3, 24})
    {
        // Ends between two boxes: near faces stand at 1.5 + 2i, so for 3 the length 6.5 takes in
        // 1.5, 3.5 and 5.5 and stops short of 7.5.
        const float length = 2.0F * float(count) + 0.5F;
        ASSERT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), length, kAllLayers, -kInfinity, kInfinity, hits), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(hits[size_t(i)].m_Collider, byDistance[size_t(i)]) << count << " hits, #" << i;
    }
}

TEST_F(Physics2DQueriesTest, AColliderOfSeveralFixturesYieldsOneHitAtItsNearestPiece)
{
    // A zigzag edge (two chain fixtures, several segments) crossed twice by the ray.
    EdgeCollider2D& edge = AddComponentOfClass<EdgeCollider2D>(NewObject(Vector3f(0, 0, 0)), ClassID_EdgeCollider2D);
    const Vector2f points[] = {Vector2f(2, -1), Vector2f(3, 1), Vector2f(4, -1), Vector2f(5, 1)};
    ASSERT_TRUE(edge.SetPoints(points, 4));
    ASSERT_GT(edge.GetFixtures().size(), 1u);
    dynamic_array<RaycastHit2D> hits;
    ASSERT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10.0F, kAllLayers, -kInfinity, kInfinity, hits), 1);
    // The first segment climbs from y = -1 to 1 between x = 2 and 3 and is at 0 halfway, so the
    // hit is at 2.5, a quarter of the length 10. Later crossings, from 3.5 on, must not add hits.
    EXPECT_NEAR(hits[0].m_Point.x, 2.5F, 0.001F);
    EXPECT_NEAR(hits[0].m_Fraction, 0.25F, 0.001F);
}

TEST_F(Physics2DQueriesTest, RayIntersectionsAnswerTheNearestColliderAlongTheRay)
{
    BoxCollider2D& near = BoxAt(Vector3f(0, 0, 3), Vector2f(4, 4));
    BoxCollider2D& far = BoxAt(Vector3f(0, 0, 6), Vector2f(4, 4));
    BoxAt(Vector3f(0, 0, 1), Vector2f(4, 4)); // behind the origin
    struct Case
    {
        Vector3f origin, direction;
        float distance;
        Collider2D* first;
        float fraction;
        int count;
    };
    // Origins on both sides of the direction's z: the order depends on where the ray heads only.
    const Case cases[] = {
        {Vector3f(0, 0, 2), Vector3f(0, 0, 1), 10.0F, &near, 0.1F, 2},
        {Vector3f(0, 0, 2), Vector3f(0, 0, 1), kInfinity, &near, 1.0F, 2},
        {Vector3f(0, 0, 9), Vector3f(0, 0, -1), 10.0F, &far, 0.3F, 3},
        {Vector3f(0.5F, 0, 2), Vector3f(0.1F, 0, 1), 10.0F, &near, 0.1F, 2},
    };
    for (const Case& c : cases)
    {
        RaycastHit2D out[2];
        out[1].m_Collider = nullptr;
        // Room for one hit while more planes are crossed: the answer has to be the nearest, not
        // whichever was met first in the search. The null set in the second element shows that it
        // stays untouched.
        ASSERT_EQ(Manager().GetRayIntersection(c.origin, c.direction, c.distance, kAllLayers, out, 1), 1);
        EXPECT_EQ(out[0].m_Collider, c.first) << c.origin.z << " " << c.direction.z;
        EXPECT_NEAR(out[0].m_Fraction, c.fraction, 0.001F);
        EXPECT_EQ(out[1].m_Collider, nullptr);
        dynamic_array<RaycastHit2D> all;
        EXPECT_EQ(Manager().GetRayIntersectionAll(c.origin, c.direction, c.distance, kAllLayers, all), c.count);
    }
    // The slanted ray meets the far plane further out in x, still inside the box.
    dynamic_array<RaycastHit2D> all;
    Manager().GetRayIntersectionAll(Vector3f(0.5F, 0, 2), Vector3f(0.1F, 0, 1), 10.0F, kAllLayers, all);
    // From z = 2 to the far box at z = 6 the ray climbs 4 and gains 0.1 in x for each unit: 0.5 +
    // 0.4 = 0.9.
    EXPECT_NEAR(all[1].m_Point.x, 0.9F, 0.001F);

    RaycastHit2D out[1];
    // This ray runs within the plane of the box at z = 3 and passes over its area, but without a z
    // component it never crosses a depth, so it hits nothing.
    EXPECT_EQ(Manager().GetRayIntersection(Vector3f(-5, 0, 3), Vector3f(1, 0, 0), 10.0F, kAllLayers, out, 1), 0);
    EXPECT_EQ(Manager().GetRayIntersection(Vector3f(0, 0, 2), Vector3f(0, 0, 1), 10.0F, kAllLayers, out, 0), 0);
    // Nearly parallel to the planes: the infinite ray crosses depths, yet meets no plane.
    BoxAt(Vector3f(20000, 0, 2.01F), Vector2f(4, 4));
    // Climbing 0.01 at 5e-7 per unit takes 20000 units along x, exactly where the new box stands.
    // A plain division would therefore find it; the expected 0 requires so small a z to count as
    // parallel.
    EXPECT_EQ(Manager().GetRayIntersection(Vector3f(0, 0, 2), Vector3f(1, 0, 5e-7F), kInfinity, kAllLayers, out, 1), 0);
}
