/*
 * Follows a sprite from pixels to triangles: opaque pixels become closed outlines, the outlines
 * are straightened, offset and simplified, and Decompose turns them into an indexed mesh. Small
 * pictures written as text keep the expected outlines readable, and a disc supplies a curved
 * shape. The generator tests run the whole chain through MakeShape, while the outline tests build
 * paths by hand to look at a single step. Where exact vertices would be too much to list, the
 * tests check properties instead, such as each opaque pixel being covered or no source point
 * falling outside the simplified outline.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Geometry/SpriteMeshGenerator.h"
#include "Runtime/Math/Color.h"

namespace
{
using Vertex = SpriteMeshGenerator::vertex;
using Path = SpriteMeshGenerator::path;

// Pixels from text, row 0 first: '#' opaque (alpha 255), '.' transparent, a digit d alpha 100 + d.
std::vector<ColorRGBA32> Pixels(const std::vector<std::string>& rows)
{
    // The rows need equal lengths, because Make takes the width from the first one. Only alpha
    // varies: a '5' becomes 105, which the tolerance cases rely on.
    std::vector<ColorRGBA32> pixels;
    for (const std::string& row : rows)
        for (char c : row)
            pixels.emplace_back(255, 255, 255, c == '#' ? 255 : (c == '.' ? 0 : uint8_t(100 + (c - '0'))));
    return pixels;
}

// A pixel is opaque when its centre lies within the radius of the picture's centre. Size 32 and
// radius 12 leave a clear border of 4 pixels, room enough for the growth and offset of 1 that the
// tests apply.
std::vector<ColorRGBA32> Disc(int size, float radius)
{
    std::vector<ColorRGBA32> pixels(size_t(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = x + 0.5F - size / 2.0F, dy = y + 0.5F - size / 2.0F;
            pixels[size_t(y * size + x)].a = dx * dx + dy * dy <= radius * radius ? 255 : 0;
        }
    return pixels;
}

// The inputs that vary between cases. The defaults ask for no simplification and no growth and
// keep holes, so a case names only what it changes; rows must hold at least one string, since Make
// reads rows[0].
struct Shape
{
    std::vector<std::string> rows;
    float detail = 0;
    uint8_t tolerance = 0;
    bool holes = true;
    uint32_t extrude = 0;
};

// The pixel buffer lives only for the duration of this call; the tests work with the finished
// outlines in the returned generator.
SpriteMeshGenerator Make(const Shape& s, float offset = 0)
{
    const std::vector<ColorRGBA32> pixels = Pixels(s.rows);
    SpriteMeshGenerator g;
    g.MakeShape(pixels.data(), int(s.rows[0].size()), int(s.rows.size()), s.detail, s.tolerance, s.holes, s.extrude,
                offset, 1);
    return g;
}

// Gives one character per outline in path order, so "+-" is an outer boundary followed by a hole
// and an empty string means no outline.
std::string Signs(const SpriteMeshGenerator& g)
{
    std::string signs;
    for (const Path& p : g.GetPaths())
        signs += char(p.sign);
    return signs;
}

// Only positions are set; the other vertex members keep their defaults.
std::vector<Vertex> Contour(const std::vector<Vector2f>& points)
{
    std::vector<Vertex> vertices(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        vertices[i].position = points[i];
    return vertices;
}

// Reduces vertices to their positions, so that a whole outline can be compared with a list in one
// step.
std::vector<Vector2f> Positions(const std::vector<Vertex>& vertices)
{
    std::vector<Vector2f> positions;
    for (const Vertex& v : vertices)
        positions.push_back(v.position);
    return positions;
}

// A 10 x 10 block with a 4 x 4 opening in the middle and a clear border one pixel wide.
const std::vector<std::string> kRing = {
    "............", ".##########.", ".##########.", ".##########.", ".###....###.", ".###....###.",
    ".###....###.", ".###....###.", ".##########.", ".##########.", ".##########.", "............",
};

TEST(SpriteMeshGenerator, WhichPixelsMakeWhichOutlines)
{
    const std::vector<std::string> pixel = {"...", ".#.", "..."};
    const std::vector<std::string> faint = {"......", ".5555.", ".5555.", ".5555.", ".5555.", "......"};
    // Blob A starts on a later row than blob B, though further left.
    const std::vector<std::string> blobs = {
        "..........", "......###.", "......###.", "......###.", "..........",
        "..........", ".###......", ".###......", ".###......", "..........",
    };
    struct Case
    {
        const char* name;
        Shape shape;
        std::string signs;
    };
    // Growing one pixel by 1 adds its four direct neighbours and makes the plus. The faint block
    // has alpha 105, so it vanishes at tolerance 105 and appears at 104. The empty picture is 4 x
    // 2, so 4 + 2 = 6 is exactly the extrusion that would wrongly reach every pixel if that
    // starting distance were taken for a real one.
    const Case cases[] = {
        {"one pixel, no extrusion: area 1 is dropped", {pixel}, ""},
        {"one pixel grown into a plus", {pixel, 0, 0, true, 1}, "+"},
        {"alpha equal to the tolerance is transparent", {faint, 0, 105}, ""},
        {"alpha one above the tolerance is opaque", {faint, 0, 104}, "+"},
        {"a ring has an outer boundary and a hole", {kRing}, "+-"},
        {"without hole detection only the boundary", {kRing, 0, 0, false}, "+"},
        {"automatic detail drops holes under a quarter of the region", {kRing, -1}, "+"},
        // Width + height is the distance every pixel has when none is opaque.
        {"nothing opaque grows nothing, by width + height", {{"....", "...."}, 0, 0, true, 6}, ""},
        {"nothing opaque grows nothing, however far", {{"....", "...."}, 0, 0, true, 32}, ""},
        {"two blobs", {blobs}, "++"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SpriteMeshGenerator g = Make(c.shape);
        EXPECT_EQ(Signs(g), c.signs);
        Rectf bounds;
        // Bounds exist exactly when there is at least one outline.
        EXPECT_EQ(g.FindBounds(bounds), !c.signs.empty());
    }
    // Blobs come in the order of their first grid point: rows first.
    const SpriteMeshGenerator g = Make({blobs});
    ASSERT_EQ(g.GetPaths().size(), 2u);
    // The upper right blob starts in row 1 at column 6, the lower left one in row 6 at column 1.
    // Sorting by column would swap them.
    EXPECT_EQ(g.GetPaths()[0].min_y, 1);
    EXPECT_EQ(g.GetPaths()[1].min_y, 6);
    EXPECT_EQ(g.GetPaths()[0].min_x, 6);
    // The hole winds the other way round.
    const SpriteMeshGenerator ring = Make({kRing});
    ASSERT_EQ(ring.GetPaths().size(), 2u);
    // 100 is the full 10 x 10 block; the hole is not subtracted from it. The hole's outline runs
    // through its free grid points, three on a side and therefore two steps long, which gives 2 *
    // 2 = 4.
    EXPECT_EQ(ring.GetPaths()[0].area, 100);
    EXPECT_EQ(ring.GetPaths()[1].area, 4); // the hole's free grid points: 3 x 3
}

TEST(SpriteMeshGenerator, NegativeSizesAreEmptyRegionsAndIndicesOutsideThePathsGiveEmptyPaths)
{
    const std::vector<ColorRGBA32> pixels = Pixels({"####", "####", "####", "####"});
    // With both sizes at -1 the product is +1, so a test of the pixel count alone would let this
    // case through.
    const int sizes[][2] = {{-4, 4}, {4, -4}, {-1, -1}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        SpriteMeshGenerator g;
        g.MakeShape(pixels.data(), size[0], size[1], 0, 0, true, 1, 1.0F, 1);
        EXPECT_TRUE(g.GetPaths().empty());
        Rectf bounds;
        EXPECT_FALSE(g.FindBounds(bounds));
    }
    SpriteMeshGenerator g;
    g.MakeShape(pixels.data(), 4, 4, 0, 0, true, 1, 1.0F, 1);
    ASSERT_EQ(g.GetPaths().size(), 1u);
    EXPECT_FALSE(g.GetOptimizedPath(0).vertices.empty());
    // -1 and 1 are the nearest indices on either side of the only valid one, 0.
    for (int index : {-1, 1})
    {
        SCOPED_TRACE(index);
        const Path outside = g.GetOptimizedPath(index);
        EXPECT_TRUE(outside.vertices.empty());
        EXPECT_TRUE(outside.source.empty());
        EXPECT_EQ(outside.area, 0);
    }
}

TEST(SpriteMeshGenerator, OutlinesAndTrianglesAreWholeAndCoverTheShape)
{
    const int size = 32;
    const std::vector<ColorRGBA32> disc = Disc(size, 12);
    // -1 asks for automatic detail; the others go from least to most simplification.
    for (float detail : {-1.0F, 0.0F, 0.5F, 1.0F})
    {
        SCOPED_TRACE(detail);
        SpriteMeshGenerator g;
        g.MakeShape(disc.data(), size, size, detail, 0, true, 1, 1.0F, 1);
        // The assertion also guarantees that path 0 exists before the loop reads it.
        ASSERT_EQ(Signs(g), "+");
        for (const Vertex& v : g.GetPaths()[0].vertices)
        {
            // A value equal to its own floor is a whole number, so the offset outline has to end
            // up back on the pixel grid.
            EXPECT_EQ(v.position.x, std::floor(v.position.x));
            EXPECT_EQ(v.position.y, std::floor(v.position.y));
            // Outer boundaries stay inside the region even after the outward offset.
            EXPECT_GE(v.position.x, 0);
            EXPECT_LE(v.position.x, size);
            EXPECT_GE(v.position.y, 0);
            EXPECT_LE(v.position.y, size);
        }
        std::vector<Vector2f> vertices;
        std::vector<int32_t> indices;
        g.Decompose(vertices, indices);
        ASSERT_FALSE(indices.empty());
        ASSERT_EQ(indices.size() % 3, 0u);
        for (const Vector2f& v : vertices)
        {
            EXPECT_EQ(v.x, std::floor(v.x));
            EXPECT_EQ(v.y, std::floor(v.y));
        }
        // Every opaque pixel's centre lies in a triangle.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Transparent pixels are not tested, since the grown and simplified outline may
                // well cover some of them.
                if (disc[size_t(y * size + x)].a == 0)
                    continue;
                const float px = x + 0.5F, py = y + 0.5F;
                bool inside = false;
                for (size_t t = 0; t < indices.size() && !inside; t += 3)
                {
                    float s[3];
                    for (int k = 0; k < 3; ++k)
                    {
                        const Vector2f a = vertices[size_t(indices[t + size_t(k)])];
                        const Vector2f b = vertices[size_t(indices[t + size_t((k + 1) % 3)])];
                        // The cross product tells by its sign on which side of the edge the pixel
                        // centre lies. For the triangle (0, 0), (2, 0), (0, 2) and the point (0.5,
                        // 0.5) the three values are 1, 2 and 1.
                        s[k] = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                    }
                    // Both sign patterns are accepted, so the winding of the triangles does not
                    // matter, and a zero counts as inside, so a centre on a shared edge is
                    // covered.
                    inside = (s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0);
                }
                EXPECT_TRUE(inside) << x << ", " << y;
            }
    }
    // Without outlines the outputs stay as they were.
    SpriteMeshGenerator empty;
    std::vector<Vector2f> vertices = {Vector2f(7, 7)};
    std::vector<int32_t> indices = {0, 0, 0};
    empty.Decompose(vertices, indices);
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 3u);
}

TEST(SpriteMeshGenerator, TwoOutlinesSharingAPointEmitItOnce)
{
    // The two blocks meet only at grid point (3, 3), a corner of both. Without growth or offset
    // the corners coincide exactly.
    const std::vector<std::string> touching = {"......", ".##...", ".##...", "...##.", "...##.", "......"};
    const SpriteMeshGenerator g = Make({touching});
    std::vector<Vector2f> vertices;
    std::vector<int32_t> indices;
    g.Decompose(vertices, indices);
    ASSERT_FALSE(indices.empty());
    // Each pair is compared once; a shared point emitted per outline would show up as two equal
    // vertices.
    for (size_t i = 0; i < vertices.size(); ++i)
        for (size_t j = i + 1; j < vertices.size(); ++j)
            EXPECT_NE(vertices[i], vertices[j]);
}

TEST(SpriteOutlinePath, StraighteningBreaksRunsAtSharpTurnsAndThirdDirections)
{
    // A staircase of steps (1, 0) and (1, 1) up to (4, 2), then straight edges back round.
    const std::vector<Vector2f> staircase = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {4, 3}, {4, 4},
                                             {3, 4}, {2, 4}, {1, 4}, {0, 4}, {0, 3}, {0, 2}, {0, 1}};
    Path p(Contour(staircase), 4, 4, '+', 12, 0);
    // The steps up to (4, 2) use only two directions and merge into one edge, and the points along
    // the straight sides go. The starting point (0, 0) comes last in the result, so vertex 0 is
    // the end of the first run.
    EXPECT_EQ(Positions(p.vertices), (std::vector<Vector2f>{{4, 2}, {4, 4}, {0, 4}, {0, 0}}));

    // A step (1, -1) after (1, 0) and (1, 1) starts a new run at (2, 1); (3, 0) lies within half a
    // step of the next run's chord and goes.
    const std::vector<Vector2f> dip = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 0}, {4, 4}, {0, 4}};
    // The chord from (2, 1) to (4, 0) has length sqrt(5), and (3, 0) lies 1 / sqrt(5), about
    // 0.447, from it.
    Path q(Contour(dip), 4, 4, '+', 12, 0);
    EXPECT_EQ(Positions(q.vertices), (std::vector<Vector2f>{{2, 1}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}));

    // The outward offset moves corners along their normals.
    Path square(Contour({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), 2, 2, '+', 4, 1.0F);
    ASSERT_EQ(square.vertices.size(), 4u);
    // At the corner (2, 0) the outward normal is (1, -1) / sqrt(2), so an offset of 1 moves it by
    // sqrt(0.5), about 0.707, on each axis, to (2.707, -0.707). It is vertex 0 because the
    // starting point comes last here too.
    const float d = std::sqrt(0.5F);
    EXPECT_NEAR(square.vertices[0].position.x, 2 + d, 1e-6);
    EXPECT_NEAR(square.vertices[0].position.y, -d, 1e-6);
}

TEST(SpriteOutlinePath, SelfIntersectionAndCollinearRemoval)
{
    Path square(Contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 10, 10, '+', 100, 0);
    struct Case
    {
        Vector2f a, b;
        bool crosses;
    };
    const Case cases[] = {
        {{-1, 5}, {5, 5}, true},     // through the left edge
        {{5, -5}, {5, 0}, true},     // ends on the bottom edge: touching counts
        {{0, 0}, {5, 5}, false},     // edges sharing an end with the segment are ignored
        {{2, 2}, {8, 8}, false},     // inside
        {{20, 20}, {30, 30}, false}, // far away
    };
    for (const Case& c : cases)
        EXPECT_EQ(square.self_intersect(c.a, c.b), c.crosses) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;

    std::vector<Vertex> line = Contour({{0, 0}, {1, 1}, {2, 2}});
    ProcessVertices(line);
    EXPECT_EQ(Positions(line), (std::vector<Vector2f>{{0, 0}, {2, 2}}));
    // Midpoints of edges go, also where the outline closes.
    std::vector<Vertex> square8 = Contour({{5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {0, 0}});
    // The list starts with a midpoint: (5, 0) lies between the last point (0, 0) and (10, 0), so
    // it can only be removed by looking back across the end of the list.
    ProcessVertices(square8);
    EXPECT_EQ(Positions(square8), (std::vector<Vector2f>{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    std::vector<Vertex> lastStraight = Contour({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}});
    // The opposite case: the last point (0, 5) lies between (0, 10) and the first point (0, 0).
    ProcessVertices(lastStraight);
    EXPECT_EQ(Positions(lastStraight), (std::vector<Vector2f>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

TEST(SpriteOutlinePath, SimplificationStopsOneBelowItsTarget)
{
    // A rectangle with two notches in its top edge: the reflex corners are the cheap ones.
    Path p;
    // simplify works from source, so only that is filled here; the vertices stay empty until the
    // call writes them. The notches are the points (7, 8) and (3, 8), and removing both leaves the
    // rectangle's four corners.
    p.source = Contour({{0, 0}, {10, 0}, {10, 10}, {7, 8}, {5, 10}, {3, 8}, {0, 10}});
    p.width = p.height = 10;
    p.sign = '-'; // holes are not clipped to their box
    struct Case
    {
        float detail;
        int mode;
        size_t count;
    };
    const Case cases[] = {
        {1.0F, 1, 4},  // target 0 raised to 5, one below it: the rectangle
        {0.0F, 1, 6},  // target 7: one removal still happens
        {-1.0F, 1, 6}, // a negative detail counts as 0
        {0.0F, 2, 7},  // farthest points keep everything at detail 0
        {1.0F, 2, 4},
    };
    for (const Case& c : cases)
    {
        // Each case simplifies its own copy, so no result carries over into the next.
        Path q = p;
        q.simplify(c.detail, c.mode);
        EXPECT_EQ(q.vertices.size(), c.count) << c.detail << " mode " << c.mode;
    }
    // An outer boundary is clipped to its box.
    Path outer = p;
    outer.sign = '+';
    outer.vertices = outer.source;
    outer.bbox();
    // The outline reaches y = 10, so lowering the limit to 9 makes the clip visible. It has to
    // happen after bbox(), which sets the box from the vertices.
    outer.max_y = 9;
    outer.simplify(1.0F, 1);
    for (const Vertex& v : outer.vertices)
        EXPECT_LE(v.position.y, 9);
}

TEST(SpriteOutlinePath, SimplificationOnlyGrowsTheOutline)
{
    const int size = 32;
    const std::vector<ColorRGBA32> disc = Disc(size, 12);
    SpriteMeshGenerator full;
    full.MakeShape(disc.data(), size, size, 0, 0, true, 1, 1.0F, 1);
    const Path& source = full.GetPaths()[0];
    // One above the source's count, so that the first pass may keep every point and still be below
    // it. After that each higher detail has to remove at least one more.
    size_t previous = source.source.size() + 1;
    for (float detail : {0.0F, 0.5F, 1.0F})
    {
        SCOPED_TRACE(detail);
        Path p = source;
        p.sign = '-'; // keep the box clip out
        p.simplify(detail, 1);
        EXPECT_LT(p.vertices.size(), previous);
        EXPECT_GE(p.vertices.size(), 4u);
        previous = p.vertices.size();
        // Every source point stays inside (or on) the simplified outline.
        for (const Vertex& s : source.source)
        {
            // The winding number counts how often the outline goes round the point; any value but
            // 0 means inside, whichever way the outline runs.
            int winding = 0;
            bool onEdge = false;
            for (size_t i = 0; i < p.vertices.size(); ++i)
            {
                const Vector2f a = p.vertices[i].position;
                const Vector2f b = p.vertices[(i + 1) % p.vertices.size()].position;
                const float cross = (b.x - a.x) * (s.position.y - a.y) - (s.position.x - a.x) * (b.y - a.y);
                // The cross product divided by the edge's length is the distance from its line, so
                // this allows 0.01. The two dot products keep the point between the edge's ends,
                // with a little slack.
                onEdge = onEdge || (std::fabs(cross) < 1e-2F * Magnitude(b - a) &&
                                    Dot(s.position - a, b - a) >= -1e-3F && Dot(s.position - b, a - b) >= -1e-3F);
                // The lower end counts and the upper one does not, so a vertex level with the
                // point is counted once and not twice. For the square from 0 to 10 and the point
                // (5, 5), the right edge going up gives cross = 50 and adds 1; the left edge going
                // down gives 50 too, which is not negative, so the result stays 1.
                if (a.y <= s.position.y && b.y > s.position.y && cross > 0)
                    ++winding;
                else if (a.y > s.position.y && b.y <= s.position.y && cross < 0)
                    --winding;
            }
            EXPECT_TRUE(onEdge || winding != 0) << s.position.x << ", " << s.position.y;
        }
    }
}

} // namespace
