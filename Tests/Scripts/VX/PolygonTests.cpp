// The 2D polygon's plane geometry on the built-in square: containment with tolerances and winding,
// distances, ray casts through the interior and along the perimeter, the separating-axis collision
// and the push vectors, with the empty polygon's defined answers.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/VX/Geometry/vxPolygon2D.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace
{
using Oxbind::Ref;
using ScriptRay = QuarnEngine::Ray;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using vx::vxPolygon2D;
using VertexList = vx::vxPolygon2D::VertexList;

// The polygon code reports this finite value as the distance when nothing is hit, while infinity
// is passed in as an unlimited ray length. The two must not be mixed up in comparisons.
constexpr float kMaxFloat = std::numeric_limits<float>::max();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// -0 reads as 0.
std::string Text(Vector2 v)
{
    // Adding +0 to -0 gives +0, which removes the sign from the text. std::to_string prints six
    // decimals, so results compare equal when they agree to that precision.
    return "(" + std::to_string(v.x + 0.0F) + ", " + std::to_string(v.y + 0.0F) + ")";
}

Ref<VertexList> Vertices(std::initializer_list<Vector2> points)
{
    auto list = Oxbind::New<VertexList>();
    for (Vector2 point : points)
        list->Add(point);
    return list;
}

// The built-in square's corners, moved.
Ref<VertexList> SquareAt(Vector2 offset)
{
    // Each call builds its own polygon, so moving its corners in place affects no other square.
    Ref<VertexList> list = Oxbind::New<vxPolygon2D>(vx::EPolygonPrimitive::Square)->get_Vertices();
    for (int32_t i = 0; i < list->get_Count(); ++i)
        list->set_Item(i, (*list)[i] + offset);
    return list;
}

ScriptRay RayFrom(Vector2 origin, Vector2 direction)
{
    return ScriptRay(Vector3(origin.x, origin.y, 0.0F), Vector3(direction.x, direction.y, 0.0F));
}

using PolygonScene = StartedFrameworkScene;

TEST_F(PolygonScene, ContainmentFollowsTheToleranceAndTheWinding)
{
    Ref<vxPolygon2D> square = Oxbind::New<vxPolygon2D>(vx::EPolygonPrimitive::Square);
    Ref<vxPolygon2D> counterClockwise = Oxbind::New<vxPolygon2D>();
    // These are the built-in square's corners in counter-clockwise order. Containment treats the
    // inner side of clockwise edges as inside, so this polygon rejects even its own centre.
    for (Vector2 corner : {Vector2(-0.5F, -0.5F), Vector2(0.5F, -0.5F), Vector2(0.5F, 0.5F), Vector2(-0.5F, 0.5F)})
        counterClockwise->AddVertex(corner);
    const struct
    {
        Ref<vxPolygon2D> polygon;
        Vector2 point;
        // The tolerance widens the polygon outwards, and a point exactly that far away still
        // counts: 0.625 - 0.5 = 0.125. These values are exact in binary, so rounding cannot decide
        // the case.
        float tolerance;
        bool inside;
    } cases[] = {
        {square, Vector2(0.0F, 0.0F), 0.0F, true},
        {square, Vector2(0.49F, 0.49F), 0.0F, true},
        // On the right edge: out without a tolerance.
        {square, Vector2(0.5F, 0.0F), 0.0F, false},
        {square, Vector2(0.5F, 0.0F), 0.01F, true},
        // Exactly the tolerance away, then beyond it.
        {square, Vector2(0.625F, 0.0F), 0.125F, true},
        {square, Vector2(0.75F, 0.0F), 0.125F, false},
        {counterClockwise, Vector2(0.0F, 0.0F), 0.0F, false},
        {counterClockwise, Vector2(0.25F, -0.25F), 0.0F, false},
        {Oxbind::New<vxPolygon2D>(), Vector2(123.0F, -4.0F), 0.0F, true},
    };
    // The final case is an empty polygon, which answers true even for a distant point.
    for (const auto& c : cases)
        EXPECT_EQ(c.polygon->ContainsAsConvex(c.point, c.tolerance), c.inside) << Text(c.point) << " tolerance " << c.tolerance;
}

TEST_F(PolygonScene, BoundsDistancesAndTheEmptyPolygon)
{
    Ref<vxPolygon2D> square = Oxbind::New<vxPolygon2D>(vx::EPolygonPrimitive::Square);
    // The extra vertex raises the maximum y from 0.5 to 1.5, making the size 1 by 2.
    square->AddVertex(Vector2(0.0F, 1.5F));
    EXPECT_EQ(Text(square->ComputeMin()), Text(Vector2(-0.5F, -0.5F)));
    EXPECT_EQ(Text(square->ComputeMax()), Text(Vector2(0.5F, 1.5F)));
    EXPECT_EQ(Text(square->ComputeSize()), Text(Vector2(1.0F, 2.0F)));
    EXPECT_EQ(square->ComputeHeight(), 2.0F);
    // The vertex average of the list given, not of the instance.
    const Vector3 centre = square->ComputeCenter(Vertices({Vector2(0.0F, 0.0F), Vector2(3.0F, 0.0F), Vector2(0.0F, 6.0F)}));
    // The average is (0 + 3 + 0) / 3 = 1 and (0 + 0 + 6) / 3 = 2, with z at 0.
    EXPECT_EQ(std::vector<float>({centre.x, centre.y, centre.z}), std::vector<float>({1.0F, 2.0F, 0.0F}));

    square->MakeIntoASquare();
    Vector2 vector;
    // The nearest edge is at x = 0.5, so the distance is 2 - 0.5 = 1.5. The vector leads from the
    // point to the polygon, hence its negative x.
    EXPECT_EQ(square->DistancePointToPolygon(Vector2(2.0F, 0.0F), vector), 1.5F);
    EXPECT_EQ(Text(vector), Text(Vector2(-1.5F, 0.0F)));
    // A point inside has distance 0 and a zero vector, although the nearest edge is 0.5 away.
    EXPECT_EQ(square->DistancePointToPolygon(Vector2(0.0F, 0.0F), vector), 0.0F);
    EXPECT_EQ(Text(vector), Text(Vector2::get_zero()));
    // The first two arguments are the segment and the third is the point. Here the segment has no
    // length, and the answer is the vector to its single position.
    EXPECT_EQ(Text(vxPolygon2D::DistanceVectorPointToSegment(Vector2(0.0F, 0.0F), Vector2(0.0F, 0.0F), Vector2(1.0F, 1.0F))), Text(Vector2(-1.0F, -1.0F)));
    // The point lies past the segment's end, so the nearest position is clamped to (1, 0) rather
    // than taken on the endless line.
    EXPECT_EQ(Text(vxPolygon2D::DistanceVectorPointToSegment(Vector2(0.0F, 0.0F), Vector2(1.0F, 0.0F), Vector2(2.0F, 0.0F))), Text(Vector2(-1.0F, 0.0F)));
    // The point projects to (1, 0), within the segment, which leaves the perpendicular distance 3.
    EXPECT_EQ(vxPolygon2D::DistancePointToSegment(Vector2(0.0F, 0.0F), Vector2(2.0F, 0.0F), Vector2(1.0F, 3.0F)), 3.0F);

    Ref<vxPolygon2D> empty = Oxbind::New<vxPolygon2D>();
    EXPECT_EQ(Text(empty->ComputeMin()), Text(Vector2::get_zero()));
    EXPECT_EQ(Text(empty->ComputeMax()), Text(Vector2::get_zero()));
    EXPECT_EQ(Text(empty->ComputeSize()), Text(Vector2::get_zero()));
    // With no vertices to average, the answer is zero rather than a division by a count of 0.
    const Vector3 none = empty->ComputeCenter(empty->get_Vertices());
    EXPECT_EQ(std::vector<float>({none.x, none.y, none.z}), std::vector<float>({0.0F, 0.0F, 0.0F}));
    // A value other than zero beforehand shows that the call writes the vector even for an empty
    // polygon.
    vector = Vector2(9.0F, 9.0F);
    EXPECT_EQ(empty->DistancePointToPolygon(Vector2(5.0F, 5.0F), vector), 0.0F);
    EXPECT_EQ(Text(vector), Text(Vector2::get_zero()));
    float t = 0.0F;
    EXPECT_FALSE(empty->Raycast(RayFrom(Vector2(-2.0F, 0.0F), Vector2(1.0F, 0.0F)), t, kInfinity));
    EXPECT_EQ(t, kMaxFloat);
}

TEST_F(PolygonScene, RaysCrossTheInteriorOrFindTheNearestEdgeInFront)
{
    Ref<vxPolygon2D> square = Oxbind::New<vxPolygon2D>(vx::EPolygonPrimitive::Square);
    // The distance starts without a value, so each check of it follows a call that must have
    // written it.
    float t;
    Vector2 point, normal;
    // From outside: two crossings, the entry point, a normal into the square.
    EXPECT_TRUE(square->Raycast(RayFrom(Vector2(-2.0F, 0.0F), Vector2(1.0F, 0.0F)), t, point, normal, kInfinity));
    // From x = -2 to the left edge at -0.5 is 1.5 along a direction of length 1.
    EXPECT_EQ(t, 1.5F);
    EXPECT_EQ(Text(point), Text(Vector2(-0.5F, 0.0F)));
    EXPECT_EQ(Text(normal), Text(Vector2(1.0F, 0.0F)));
    // Every crossing beyond tmax: still true, the outputs as they started.
    EXPECT_TRUE(square->Raycast(RayFrom(Vector2(-2.0F, 0.0F), Vector2(1.0F, 0.0F)), t, point, normal, 1.0F));
    EXPECT_EQ(t, kMaxFloat);
    EXPECT_EQ(Text(point), Text(Vector2(-2.0F, 0.0F)));
    // From inside: one crossing, no interior hit; the perimeter cast finds the edge ahead.
    EXPECT_FALSE(square->Raycast(RayFrom(Vector2(0.0F, 0.0F), Vector2(1.0F, 0.0F)), t, point, normal, kInfinity));
    EXPECT_TRUE(square->RaycastPerimeter(RayFrom(Vector2(0.0F, 0.0F), Vector2(1.0F, 0.0F)), t, point, normal, kInfinity));
    // The start is the centre, so the right edge lies 0.5 ahead.
    EXPECT_EQ(t, 0.5F);
    EXPECT_EQ(Text(point), Text(Vector2(0.5F, 0.0F)));
    // Parallel to a segment: no hit, the largest float.
    EXPECT_FALSE(vxPolygon2D::RayIntersectsSegment(RayFrom(Vector2(0.0F, 2.0F), Vector2(1.0F, 0.0F)), Vector2(0.0F, 0.0F), Vector2(1.0F, 0.0F), t, kInfinity));
    EXPECT_EQ(t, kMaxFloat);
}

TEST_F(PolygonScene, CollisionGivesTheFlagsAndTheMinimumTranslation)
{
    // PolygonCollision works on the two lists passed in, so this polygon can stay empty. Overlaps,
    // further down, tests the polygon's own vertices and needs them filled first.
    Ref<vxPolygon2D> polygon = Oxbind::New<vxPolygon2D>();
    const struct
    {
        const char* name;
        Ref<VertexList> a;
        Ref<VertexList> b;
        // The movement of A relative to B. Intersect describes the positions as given, and
        // WillIntersect those after this movement.
        Vector2 velocity;
        bool intersect;
        bool willIntersect;
        // The shift that takes A out of B. In "overlapping", A starts at x = 0.25 and B ends at
        // 0.5, so A moves by 0.25. In "moving into", A's left side goes from 1.5 to 0, and 0.5
        // frees it from B.
        Vector2 translation;
    } cases[] = {
        {"overlapping", SquareAt(Vector2(0.75F, 0.0F)), SquareAt(Vector2::get_zero()), Vector2::get_zero(), true, true, Vector2(0.25F, 0.0F)},
        {"moving into", SquareAt(Vector2(2.0F, 0.0F)), SquareAt(Vector2::get_zero()), Vector2(-1.5F, 0.0F), false, true, Vector2(0.5F, 0.0F)},
        {"apart", SquareAt(Vector2(3.0F, 0.0F)), SquareAt(Vector2::get_zero()), Vector2::get_zero(), false, false, Vector2::get_zero()},
        // A repeated vertex: a zero axis at interval distance 0 wins the minimum.
        {"zero axis", Vertices({Vector2(-0.5F, -0.5F), Vector2(-0.5F, -0.5F), Vector2(-0.5F, 0.5F), Vector2(0.5F, 0.5F), Vector2(0.5F, -0.5F)}),
         SquareAt(Vector2(0.25F, 0.0F)), Vector2::get_zero(), true, true, Vector2::get_zero()},
        // Nothing to project: no overlap rather than a read past the end.
        {"empty A", Vertices({}), SquareAt(Vector2::get_zero()), Vector2::get_zero(), false, false, Vector2::get_zero()},
        {"empty B", SquareAt(Vector2::get_zero()), Vertices({}), Vector2(1.0F, 0.0F), false, false, Vector2::get_zero()},
    };
    for (const auto& c : cases)
    {
        // The case name is added to the failure messages, since all cases share the same
        // expectations.
        SCOPED_TRACE(c.name);
        const vxPolygon2D::PolygonCollisionResult result = polygon->PolygonCollision(c.a, c.b, c.velocity);
        EXPECT_EQ(result.Intersect, c.intersect);
        EXPECT_EQ(result.WillIntersect, c.willIntersect);
        EXPECT_EQ(Text(result.MinimumTranslationVector), Text(c.translation));
    }
    polygon->MakeIntoASquare();
    // Moved by 0.9 on both axes, a unit square still overlaps by 0.1; moved by 1.1, it leaves a
    // gap of 0.1 on x, and one separating axis is enough.
    EXPECT_TRUE(polygon->Overlaps(SquareAt(Vector2(0.9F, 0.9F))));
    EXPECT_FALSE(polygon->Overlaps(SquareAt(Vector2(1.1F, 0.0F))));
}

TEST_F(PolygonScene, PushVectorsKeepTheLargestPushPerAxis)
{
    Ref<VertexList> points = Vertices({Vector2(2.0F, 0.5F), Vector2(-0.5F, -3.0F)});
    const Vector2 min(-1.0F, -1.0F), max(1.0F, 1.0F);
    // Each axis is settled on its own: x = 2 exceeds 1 and needs -1, while y = -3 from the other
    // point needs +2. The result may therefore combine pushes from different points.
    EXPECT_EQ(Text(vxPolygon2D::ComputePushVectorToKeepInsideBounds(points, min, max)), Text(Vector2(-1.0F, 2.0F)));
    // A positive skin widens the box to 1.5 on each side, so each push shrinks by 0.5.
    EXPECT_EQ(Text(vxPolygon2D::ComputePushVectorToKeepInsideBounds(points, min, max, Vector2(0.5F, 0.5F))), Text(Vector2(-0.5F, 1.5F)));
    // A skin more negative than half the box: the bounds swap back into order.
    EXPECT_EQ(Text(vxPolygon2D::ComputePushVectorToKeepInsideBounds(Vertices({Vector2(1.0F, 0.0F)}), min, max, Vector2(-1.5F, 0.0F))), Text(Vector2(-0.5F, 0.0F)));

    Ref<vxPolygon2D> square = Oxbind::New<vxPolygon2D>(vx::EPolygonPrimitive::Square);
    // From x = -2 to the left edge at -0.5 the push is 1.5 along the unit direction.
    EXPECT_EQ(Text(square->ComputePushVectorAlongDirectionToGetInsidePolygon(Vector2(1.0F, 0.0F), Vertices({Vector2(-2.0F, 0.0F)}))), Text(Vector2(1.5F, 0.0F)));
    // The direction as given scales the result.
    EXPECT_EQ(Text(square->ComputePushVectorAlongDirectionToGetInsidePolygon(Vector2(2.0F, 0.0F), Vertices({Vector2(-2.0F, 0.0F)}))), Text(Vector2(3.0F, 0.0F)));
    // A point already inside needs no push, whatever the direction.
    EXPECT_EQ(square->ComputePushDistanceAlongADirectionToGetInsidePolygon(Vector2(1.0F, 0.0F), Vector2(0.1F, 0.1F)), 0.0F);
}
} // namespace
