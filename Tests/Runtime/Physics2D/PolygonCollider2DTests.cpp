// Polygon colliders: outlines decomposed into convex fixtures (holes by the odd rule, far points,
// short first paths, collapsing pieces), the polygon check that guards Box2D, the stored outline
// and the outline a reset picks.

#include "Tests/Runtime/Physics2D/Physics2DTestFixture.h"

#include <cmath>
#include <cstring>
#include <random>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Physics2D/Internal/PolygonValidation.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Each test gets its scene helpers from the base fixture; this class adds only the way to put a
// polygon collider on an object. The collider arrives with its default pentagon and a fixture
// already built from it, so a test that wants another outline calls SetPoly afterwards.
class PolygonCollider2DTest : public Physics2DFixture
{
protected:
    PolygonCollider2D& AddPolygon(Quarn::GameObject& gameObject)
    {
        return AddComponentOfClass<PolygonCollider2D>(gameObject, ClassID_PolygonCollider2D);
    }
};

typedef std::vector<std::vector<Vector2f>> Paths;

// The path count is set before the paths are filled, since SetPath addresses a path by index. An
// empty list gives a polygon of no paths, not the square that a fresh Polygon2D starts with.
Polygon2D MakePolygon(const Paths& paths)
{
    Polygon2D polygon;
    polygon.SetPathCount(int(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
    {
        Polygon2D::TPath path;
        for (const Vector2f& point : paths[i])
            path.push_back(point);
        polygon.SetPath(int(i), path);
    }
    return polygon;
}

// With x0 < x1 and y0 < y1 the corners run counter-clockwise from the lower left. The default
// square of Polygon2D runs the other way, so the two are not interchangeable where point order is
// compared.
std::vector<Vector2f> Square(float x0, float y0, float x1, float y1)
{
    return {Vector2f(x0, y0), Vector2f(x1, y0), Vector2f(x1, y1), Vector2f(x0, y1)};
}

// With a density of 1 the mass that Box2D computes is the area. The polygon's skin radius does not
// enter that sum, so areas of pieces add up to the area of the outline.
float FixtureArea(const b2Fixture& fixture)
{
    b2MassData mass;
    fixture.GetShape()->ComputeMass(&mass, 1.0F);
    return mass.mass;
}

// Concave at (1, 1) and of area 3: a 2 by 1 bar with a unit square on its left end. No single
// convex fixture can cover it exactly.
const Vector2f kLShape[] = {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 1), Vector2f(1, 2), Vector2f(0, 2)};
} // namespace

TEST_F(PolygonCollider2DTest, OutlinesDecomposeIntoConvexFixtures)
{
    struct Case
    {
        const char* name;
        Paths paths;
        float scale;
        int fixtures; // -1: more than one
        // 0 is built, 1 refused and 2 built with pieces dropped. An outline with nothing to build,
        // such as no path or a two-point first path, also reports 0, so no fixtures and state 0
        // can go together.
        int shapeState;
        float area;
        std::vector<Vector2f> inside, outside;
    };
    const std::vector<Vector2f> lShape(std::begin(kLShape), std::end(kLShape));
    // Points are in world space and outlines in local space. For the L, (6, 2) is ((6 - 3) / 2, (2
    // - 1) / 2) = (1.5, 0.5), inside the bar, while (6, 4) is (1.5, 1.5), in the notch. Its area 3
    // grows by 2 * 2 to 12. The overlapping squares give 4 + 4 - 2 * 1 = 6, as the shared unit
    // square counts for neither.
    const Case cases[] = {
        {"L, scaled by 2", {lShape}, 2, -1, 0, 12, {Vector2f(6, 2), Vector2f(4, 4)}, {Vector2f(6, 4)}},
        // The overlap of the two squares is filled twice: a hole under the odd rule.
        {"overlapping squares", {Square(0, 0, 2, 2), Square(1, 1, 3, 3)}, 1, -1, 0, 6,
         {Vector2f(3.5F, 1.5F), Vector2f(5.5F, 3.5F)}, {Vector2f(4.5F, 2.5F)}},
        {"far point, only path", {{Vector2f(0, 0), Vector2f(1e7F, 0), Vector2f(0, 1)}}, 1, 0, 1, 0, {}, {Vector2f(3.1F, 1.1F)}},
        {"far point beside a square", {{Vector2f(0, 0), Vector2f(1e7F, 0), Vector2f(0, 1)}, Square(0, 0, 1, 1)}, 1, 1, 0, 1,
         {Vector2f(3.5F, 1.5F)}, {Vector2f(2.5F, 1.5F)}},
        {"NaN point beside a square", {{Vector2f(0, 0), Vector2f(std::nanf(""), 0), Vector2f(0, 1)}, Square(0, 0, 1, 1)}, 1, 1,
         0, 1, {Vector2f(3.5F, 1.5F)}, {}},
        // Later paths do not count when the first one is too short.
        {"two-point first path", {{Vector2f(0, 0), Vector2f(1, 0)}, Square(-5, -5, 5, 5)}, 1, 0, 0, 0, {}, {Vector2f(3, 1)}},
        {"no path", {}, 1, 0, 0, 0, {}, {}},
        // The tip's base is 0.04 wide: its piece welds down to two points and is dropped; the base
        // stays one piece.
        {"spike",
         {{Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1.02F, 1), Vector2f(1, 3), Vector2f(0.98F, 1), Vector2f(0, 1)}},
         1, 1, 2, 2, {Vector2f(3.5F, 1.5F), Vector2f(4.5F, 1.5F)}, {Vector2f(4, 3)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The object sits away from the origin, so a query that mixes up local and world
        // coordinates misses the expected points.
        Quarn::GameObject& object = NewObject(Vector3f(3, 1, 0));
        object.GetComponentTransform().SetLocalScale(Vector3f(c.scale, c.scale, 1));
        PolygonCollider2D& polygon = AddPolygon(object);
        polygon.SetPoly(MakePolygon(c.paths));
        // How a concave outline is cut is left open: the number of pieces may change with the
        // decomposition as long as there is more than one. Exact counts are checked only where the
        // outline fixes them.
        if (c.fixtures < 0)
            EXPECT_GT(polygon.GetFixtures().size(), 1u);
        else
            EXPECT_EQ(polygon.GetFixtures().size(), size_t(c.fixtures));
        EXPECT_EQ(polygon.GetShapeState(), c.shapeState);
        float area = 0;
        for (const b2Fixture* fixture : polygon.GetFixtures())
        {
            // The object has no rigid body, so its fixtures must hang on the shared ground body.
            EXPECT_EQ(fixture->GetBody(), GetPhysicsGroundBody2D());
            area += FixtureArea(*fixture);
        }
        // The sum finds gaps and doubly covered parts that the few probe points would miss. In the
        // spike case the lost tip measures 0.04 * 2 / 2 = 0.04, so keeping it would give 2.04 and
        // fail here.
        EXPECT_NEAR(area, c.area, 1e-3F);
        for (const Vector2f& point : c.inside)
            EXPECT_TRUE(polygon.OverlapPoint(point)) << point.x << ", " << point.y;
        for (const Vector2f& point : c.outside)
            EXPECT_FALSE(polygon.OverlapPoint(point)) << point.x << ", " << point.y;
    }
}

TEST_F(PolygonCollider2DTest, TheDefaultPentagonIsOneFixtureClockwiseFromTheTop)
{
    PolygonCollider2D& polygon = AddPolygon(NewObject(Vector3f(0, 0, 0)));
    ASSERT_EQ(polygon.GetPoly().GetPathCount(), 1);
    const Polygon2D::TPath& path = polygon.GetPoly().GetPath(0);
    ASSERT_EQ(path.size(), 5u);
    EXPECT_FLOAT_EQ(path[0].x, 0);
    EXPECT_FLOAT_EQ(path[0].y, 1);
    // 1.2566371 is a fifth of a full turn in radians. Taking sin for x and cos for y starts at the
    // top and goes clockwise, which puts the second point on the right.
    EXPECT_NEAR(path[1].x, std::sin(1.2566371F), 1e-6F);
    EXPECT_NEAR(path[1].y, std::cos(1.2566371F), 1e-6F);
    ASSERT_EQ(polygon.GetFixtures().size(), 1u);
    // The cast is unchecked and relies on polygon colliders making polygon shapes only. The
    // fixture count is asserted first because index 0 must exist.
    const b2PolygonShape& shape = *static_cast<const b2PolygonShape*>(polygon.GetFixtures()[0]->GetShape());
    EXPECT_EQ(shape.m_count, 5);
    EXPECT_FLOAT_EQ(shape.m_radius, 0.01F);
    EXPECT_EQ(polygon.GetShapeState(), Collider2D::kShapeBuilt);

    // An ellipse off centre: the radii and centre as given.
    Polygon2D ellipse;
    PolygonCollider2D::CreateNgon(4, Vector2f(2, 3), Vector2f(1, -1), ellipse);
    ASSERT_EQ(ellipse.GetPath(0).size(), 4u);
    // Top, right, bottom, left: centre (1, -1) with radii 2 and 3 gives (1, -1 + 3) = (1, 2), then
    // (1 + 2, -1) = (3, -1), and so on. The radii differ so that swapping them would show.
    const Vector2f expected[] = {Vector2f(1, 2), Vector2f(3, -1), Vector2f(1, -4), Vector2f(-1, -1)};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(ellipse.GetPath(0)[i].x, expected[i].x, 1e-5F);
        EXPECT_NEAR(ellipse.GetPath(0)[i].y, expected[i].y, 1e-5F);
    }
}

TEST_F(PolygonCollider2DTest, DefaultOutlinesHoldTheirPoints)
{
    struct Case
    {
        const char* name;
        Polygon2D polygon;
        std::vector<Vector2f> points;
    };
    // A polygon of three paths that Reset must cut back to the unit square.
    Polygon2D reset = MakePolygon({Square(0, 0, 5, 5), Square(1, 1, 2, 2), Square(3, 3, 4, 4)});
    reset.Reset();
    // Nothing is set on this collider, so its outline is the one that creation gave it. It differs
    // from a bare Polygon2D, which starts as a square with corners at -1 and 1.
    PolygonCollider2D& collider = AddPolygon(NewObject(Vector3f(0, 0, 0)));
    // Pentagon of radius 1 about the origin, clockwise from the top: (sin, cos) of k * 72 degrees.
    const Case cases[] = {
        {"constructed", Polygon2D(), {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)}},
        {"reset", reset, {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)}},
        {"new collider",
         collider.GetPoly(),
         {Vector2f(0, 1), Vector2f(0.9510565F, 0.3090170F), Vector2f(0.5877853F, -0.8090170F), Vector2f(-0.5877853F, -0.8090170F),
          Vector2f(-0.9510565F, 0.3090170F)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counts are asserted before the points are compared, as the loop below indexes both
        // lists by the same i.
        ASSERT_EQ(c.polygon.GetPathCount(), 1);
        const Polygon2D::TPath& path = c.polygon.GetPath(0);
        ASSERT_EQ(path.size(), c.points.size());
        for (size_t i = 0; i < path.size(); ++i)
        {
            EXPECT_NEAR(path[i].x, c.points[i].x, 1e-6F) << i;
            EXPECT_NEAR(path[i].y, c.points[i].y, 1e-6F) << i;
        }
    }
}

// The check works on plain points, so no physics world is set up. It must turn down whatever Box2D
// could not build a shape from, including points that only become too few once near neighbours are
// merged.
TEST(PolygonValidation, AcceptsOnlyWhatBox2DCanTake)
{
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool valid;
    };
    // Eight is the most vertices a Box2D polygon takes. The nine points lie one radian apart on
    // the unit circle, all of them well beyond the weld distance, so their number alone rules them
    // out. The eight form a regular octagon, 0.785398 being an eighth of a turn, and sit exactly
    // at the limit.
    std::vector<b2Vec2> nine, eight;
    for (int i = 0; i < 9; ++i)
        nine.emplace_back(std::cos(float(i)), std::sin(float(i)));
    for (int i = 0; i < 8; ++i)
        eight.emplace_back(std::cos(float(i) * 0.785398F), std::sin(float(i) * 0.785398F));
    // In the welded square (1, 0) and (1.01, 0) merge, which still leaves four corners. The
    // concave order case visits the corners of a unit square so that its edges cross; it passes
    // because the hull counts and not the order. The sliver has three distinct points but an area
    // of only 5e-8.
    const Case cases[] = {
        {"nine points", nine, false},
        {"eight points", eight, true},
        {"collinear", {b2Vec2(0, 0), b2Vec2(1, 1), b2Vec2(2, 2)}, false},
        {"triangle", {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1)}, true},
        {"two points", {b2Vec2(0, 0), b2Vec2(1, 0)}, false},
        // 0.04 apart: welded, leaving two.
        {"welded triangle", {b2Vec2(0, 0), b2Vec2(0.04F, 0), b2Vec2(0, 1)}, false},
        {"welded square", {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(1.01F, 0), b2Vec2(1, 1), b2Vec2(0, 1)}, true},
        {"reversed and concave point order", {b2Vec2(0, 1), b2Vec2(1, 1), b2Vec2(0, 0), b2Vec2(1, 0)}, true},
        {"sliver", {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0.5F, 1e-7F)}, false},
        {"infinite", {b2Vec2(0, 0), b2Vec2(INFINITY, 0), b2Vec2(0, 1)}, false},
    };
    for (const Case& c : cases)
    {
        // The validator gets a pointer into the table, so a copy is kept to show that welding
        // leaves the caller's points alone. Comparing with == works for the infinite entry too,
        // but a NaN entry would fail it, as NaN never equals itself.
        const std::vector<b2Vec2> before = c.points;
        EXPECT_EQ(ValidatePolygonShape(c.points.data(), int(c.points.size())), c.valid) << c.name;
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(before[i] == c.points[i]) << c.name;
    }
}

TEST_F(PolygonCollider2DTest, RandomOutlinesNeverReachBox2DDegenerate)
{
    // A fixed seed repeats the same run. The distributions are not fixed by the C++ standard,
    // though, so another standard library may draw other outlines from it.
    std::mt19937 random(68);
    std::uniform_real_distribution<float> coordinate(-2, 2);
    std::uniform_int_distribution<int> pick(0, 9);
    // One collider serves all rounds, so each SetPoly must also clear away the fixtures of the
    // round before. A leftover would break the match between fixtures and state checked below.
    PolygonCollider2D& polygon = AddPolygon(NewObject(Vector3f(0, 0, 0)));
    int built = 0, dropped = 0, refused = 0;
    for (int round = 0; round < 500; ++round)
    {
        Paths paths(size_t(1 + pick(random) % 3));
        for (std::vector<Vector2f>& path : paths)
        {
            // An odd count from 3 to 21, often more than one Box2D polygon can hold. It is never
            // below 3, so the rule about a short first path does not come into play here.
            const int count = 3 + pick(random) * 2;
            // Some outlines are squeezed to a line, shrunk below the weld distance, or repeat points.
            const int kind = pick(random);
            for (int i = 0; i < count; ++i)
            {
                Vector2f point(coordinate(random), coordinate(random));
                // Kinds 0 to 3 come up about once in ten paths each; the rest stay random and may
                // cross themselves. Kind 2 needs i > 0 because back() on an empty path is
                // undefined, so its first point stays random. Kind 3 rounds to whole numbers from
                // -2 to 2, which leaves 25 places and so many repeats and straight runs.
                if (kind == 0)
                    point.y = point.x * 0.5F;
                else if (kind == 1)
                    point = point * 0.01F;
                else if (kind == 2 && i > 0)
                    point = path.back() + Vector2f(0.003F, 0.001F);
                else if (kind == 3)
                    point = Vector2f(std::round(point.x), std::round(point.y));
                path.push_back(point);
            }
        }
        polygon.SetPoly(MakePolygon(paths));
        for (const b2Fixture* fixture : polygon.GetFixtures())
        {
            const b2PolygonShape& shape = *static_cast<const b2PolygonShape*>(fixture->GetShape());
            // These are assertions and not expectations: the first bad piece ends the test, and
            // the fixed seed leads back to it.
            ASSERT_GE(shape.m_count, 3);
            ASSERT_LE(shape.m_count, 8);
            ASSERT_GT(FixtureArea(*fixture), 0.0F);
        }
        // This holds both ways only because these paths have three points or more. Shorter
        // outlines can leave no fixtures without being refused.
        EXPECT_EQ(polygon.GetFixtures().empty(), polygon.GetShapeState() == Collider2D::kShapeRefused);
        const int state = polygon.GetShapeState();
        (state == 0 ? built : state == 2 ? dropped : refused) += 1;
    }
    // The table reaches every outcome.
    EXPECT_GT(built, 0);
    EXPECT_GT(dropped, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(PolygonCollider2DTest, TheOutlineIsStoredAsPathsOfPoints)
{
    PolygonCollider2D& polygon = AddPolygon(NewObject(Vector3f(0, 0, 0)));
    polygon.SetPoly(MakePolygon({Square(0, 0, 1, 1), {Vector2f(5, 5), Vector2f(6, 5), Vector2f(5, 6)}}));

    TypeTree tree;
    GenerateTypeTree(polygon, &tree);
    // The outline is expected as the last stored field. The byte offsets at the end of this test
    // rest on the same order, so a field stored after it would break both.
    const TypeTree& poly = tree.m_Children.back();
    EXPECT_STREQ(poly.m_Name.c_str(), "m_Poly");
    EXPECT_STREQ(poly.m_Type.c_str(), "Polygon2D");
    // m_Paths > Array > data (vector) > Array > data (Vector2f): only the points carry the flag.
    std::vector<std::string> chain;
    const TypeTree* node = &poly;
    while (!node->m_Children.empty() && std::string(node->m_Type.c_str()) != "Vector2f")
    {
        // An array node with several children keeps its element type as the last one, hence
        // back(); any other node is followed through its first child. The walk stops at Vector2f
        // and does not go down into the coordinates.
        node = (node->m_Children.size() == 1 || node->m_IsArray == 0) ? &node->m_Children.front() : &node->m_Children.back();
        chain.push_back(std::string(node->m_Name.c_str()) + ":" + node->m_Type.c_str());
        if (std::string(node->m_Type.c_str()) != "Vector2f")
        {
            EXPECT_EQ(node->m_MetaFlag & 0x200000, 0) << chain.back();
        }
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"m_Paths:vector", "Array:Array", "data:vector", "Array:Array", "data:Vector2f"}));
    EXPECT_EQ(node->m_MetaFlag & 0x200000, 0x200000);

    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(polygon, &bytes);
    // The copy starts with the one-path pentagon, so finding two paths shows that loading replaced
    // the outline and did not add to it.
    PolygonCollider2D& copy = AddPolygon(NewObject(Vector3f(0, 0, 0)));
    ReadObjectFromVector(&copy, bytes);
    ASSERT_EQ(copy.GetPoly().GetPathCount(), 2);
    EXPECT_EQ(copy.GetPoly().GetPath(1).size(), 3u);
    EXPECT_EQ(copy.GetPoly().GetPath(1)[2], Vector2f(5, 6));
    // Stored as path count, then each path's count and points.
    const uint8_t* tail = bytes.data() + bytes.size() - (4 + 4 + 4 * 8 + 4 + 3 * 8);
    int32_t pathCount = 0;
    std::memcpy(&pathCount, tail, 4);
    EXPECT_EQ(pathCount, 2);
}

TEST_F(PolygonCollider2DTest, SmartResetTakesTheSpriteOutlineThenTheBoundsThenTheDefault)
{
    // A sprite opaque in its left half: the outline is that half's rectangle.
    Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    texture.InitTexture(64, 64, kTexFormatRGBA32);
    // The pointer is used again further down to clear the image, so the texture must not be
    // initialised anew in between.
    ColorRGBA32* pixels = reinterpret_cast<ColorRGBA32*>(texture.GetRawImageData());
    for (int i = 0; i < 64 * 64; ++i)
        pixels[i] = (i % 64) < 32 ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 0, 0);
    Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // 64 pixels at 64 to the unit, with the pivot in the middle, span -0.5 to 0.5. The opaque half
    // therefore reaches from x = -0.5 to 0, and the limits below allow a little slack for the
    // tracing.
    sprite.Initialize(&texture, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F), 64, 0, kSpriteMeshTypeFullRect, Vector4f());
    sprite.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Quarn::GameObject& spriteObject = NewObject(Vector3f(0, 0, 0));
    SpriteRenderer& renderer = AddComponentOfClass<SpriteRenderer>(spriteObject, ClassID_SpriteRenderer);
    renderer.SetSprite(PPtr<Sprite>(&sprite));
    PolygonCollider2D& polygon = AddPolygon(spriteObject);
    const size_t fixturesBefore = polygon.GetFixtures().size();
    polygon.SmartReset();
    ASSERT_EQ(polygon.GetPoly().GetPathCount(), 1);
    for (const Vector2f& point : polygon.GetPoly().GetPath(0))
    {
        EXPECT_LE(point.x, 0.05F);
        EXPECT_GE(point.x, -0.51F);
    }
    EXPECT_EQ(polygon.GetFixtures().size(), fixturesBefore) << "no rebuild";
    // Handing the outline back through SetPoly builds fixtures from it, which the overlap queries
    // depend on. The point (0.3, 0) lies inside the default pentagon, so it would still hit if the
    // old fixture had stayed.
    polygon.SetPoly(polygon.GetPoly());
    EXPECT_TRUE(polygon.OverlapPoint(Vector2f(-0.25F, 0)));
    EXPECT_FALSE(polygon.OverlapPoint(Vector2f(0.3F, 0)));

    // Nothing opaque: a pentagon around the sprite's bounds (radius the larger half extent).
    for (int i = 0; i < 64 * 64; ++i)
        pixels[i] = ColorRGBA32(0, 0, 0, 0);
    // 64 by 32 pixels at 16 to the unit make 4 by 2 units, with the pivot at the lower left
    // corner. The centre is (2, 1) and the larger half extent 2, so the pentagon's top lies at (2,
    // 1 + 2) = (2, 3).
    sprite.Initialize(&texture, Rectf(0, 0, 64, 32), Vector2f(0, 0), 16, 0, kSpriteMeshTypeFullRect, Vector4f());
    polygon.SmartReset();
    ASSERT_EQ(polygon.GetPoly().GetPathCount(), 1);
    ASSERT_EQ(polygon.GetPoly().GetPath(0).size(), 5u);
    EXPECT_FLOAT_EQ(polygon.GetPoly().GetPath(0)[0].x, 2);
    EXPECT_FLOAT_EQ(polygon.GetPoly().GetPath(0)[0].y, 3);

    // No bounds at all: the default pentagon.
    PolygonCollider2D& bare = AddPolygon(NewObject(Vector3f(0, 0, 0)));
    // A square is set first so that the five points found afterwards can only come from
    // SmartReset, not from the collider's creation.
    bare.SetPoly(MakePolygon({Square(0, 0, 1, 1)}));
    bare.SmartReset();
    ASSERT_EQ(bare.GetPoly().GetPath(0).size(), 5u);
    EXPECT_FLOAT_EQ(bare.GetPoly().GetPath(0)[0].y, 1);
}
