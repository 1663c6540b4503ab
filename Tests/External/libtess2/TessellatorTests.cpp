/*
 * Exercises the libtess2 C API and checks its output against known counts, areas and winding
 * numbers. Most tests go through Tessellate, which builds a new tessellator, adds the contours,
 * runs it and lets Read copy the output out before the tessellator is deleted; tests that need
 * reuse or the raw arrays hold a TessPtr themselves. The random test compares triangles and
 * outlines with a separate winding count taken from the input edges. The last test repeats one
 * tessellation, failing one allocation call at a time, and checks that every block is given back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "External/libtess2/libtess2/tesselator.h"

namespace
{
// Contours go to tessAddContour as raw floats with sizeof(Point) as the stride, so x and y must
// stay adjacent, in this order, at the start of the struct.
struct Point
{
    float x, y;
};
using Contour = std::vector<Point>;

struct TessDeleter
{
    void operator()(TESStesselator* t) const { tessDeleteTess(t); }
};
using TessPtr = std::unique_ptr<TESStesselator, TessDeleter>;

// Holds copies rather than pointers, so it stays valid after the tessellator is gone. The defaults
// also serve as the answer when no tessellator could be created.
struct Result
{
    int ok = 0;
    int elementCount = 0;
    int vertexCount = 0;
    std::vector<int32_t> elements;
    std::vector<float> vertices;
    // One entry per output vertex: the number of the input point it came from, or kTessUndef for a
    // vertex made at a crossing.
    std::vector<int32_t> inputIndices;
};

// The two size arguments must match the kind, polygon size and vertex size given to tessTesselate,
// because they set how far the copies read into the tessellator's arrays. A wrong value would
// misread the records or run past their end.
Result Read(const TESStesselator* tess, int ok, int intsPerElement, int coordsPerVertex)
{
    Result r;
    r.ok = ok;
    r.elementCount = tessGetElementCount(tess);
    r.vertexCount = tessGetVertexCount(tess);
    // With a zero count the array getters are not called at all, so a failed run yields empty
    // vectors.
    if (r.elementCount > 0)
        r.elements.assign(tessGetElements(tess), tessGetElements(tess) + r.elementCount * intsPerElement);
    if (r.vertexCount > 0)
    {
        r.vertices.assign(tessGetVertices(tess), tessGetVertices(tess) + r.vertexCount * coordsPerVertex);
        r.inputIndices.assign(tessGetVertexIndices(tess), tessGetVertexIndices(tess) + r.vertexCount);
    }
    return r;
}

// Input points have two coordinates whatever coordsPerVertex says; that argument sets only the
// output layout. A null alloc selects the library's default allocator.
Result Tessellate(const std::vector<Contour>& contours, int rule, int kind = kTessPolygons, int polygonSize = 3,
                  int coordsPerVertex = 2, const TESSalloc* alloc = nullptr, const float* normal = nullptr)
{
    TessPtr tess(tessNewTess(alloc));
    // Creation fails when the allocator refuses memory; the default Result then reports ok 0 and
    // no elements, like a failed run.
    if (!tess)
        return {};
    // Point numbers run on from one contour to the next: after a contour of three points, the next
    // one starts at 3.
    for (const Contour& c : contours)
        tessAddContour(tess.get(), 2, c.data(), sizeof(Point), int(c.size()));
    const int ok = tessTesselate(tess.get(), rule, kind, polygonSize, coordsPerVertex, normal);
    // Ints per element depend on the kind. A boundary contour is a pair, start and count. A
    // connected polygon has polygonSize vertices followed by polygonSize neighbours, so size 6
    // gives 12 ints; a plain polygon of size 6 gives 6.
    const int ints = kind == kTessBoundaryContours ? 2 : (kind == kTessConnectedPolygons ? 2 : 1) * polygonSize;
    return Read(tess.get(), ok, ints, coordsPerVertex);
}

// Assumes two coordinates per output vertex; three-coordinate output would be read at the wrong
// offsets.
Point Vertex(const Result& r, int index) { return {r.vertices[size_t(index) * 2], r.vertices[size_t(index) * 2 + 1]}; }

// Total area of the output triangles (2 coordinates per vertex).
double TriangleArea(const Result& r)
{
    double area = 0;
    for (int i = 0; i < r.elementCount; ++i)
    {
        const Point a = Vertex(r, r.elements[size_t(i) * 3]);
        const Point b = Vertex(r, r.elements[size_t(i) * 3 + 1]);
        const Point c = Vertex(r, r.elements[size_t(i) * 3 + 2]);
        // Half the absolute cross product, so the winding of a triangle does not matter and
        // overlapping triangles add up instead of cancelling. For (0,0), (10,0), (0,10) it is |10
        // * 10 - 0 * 0| / 2 = 50. Widening to double before subtracting keeps rounding small.
        area += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
    }
    return area;
}

// Corners run counter-clockwise with y pointing up; clockwise reverses them, which turns the
// winding from +1 to -1 inside.
Contour Square(float x0, float y0, float size, bool clockwise = false)
{
    Contour c = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (clockwise)
        c = {c[3], c[2], c[1], c[0]};
    return c;
}

TEST(Tessellator, TrianglesSquaresAndRepeatedContoursUnderEachRule)
{
    const Contour triangle = {{0, 0}, {10, 0}, {0, 10}};
    const Contour triangleCw = {{0, 0}, {0, 10}, {10, 0}};
    struct Case
    {
        const char* name;
        std::vector<Contour> contours;
        int rule;
        int triangles;
        double area;
    };
    // The hole cases give 100 - 16 = 84, and a ring with eight corners takes 8 triangles. When the
    // inner square is filled too, its edges still split the area, so its 2 triangles make 10. Two
    // equal contours wind twice inside: even, so the odd rule drops them, while non-zero and |n|
    // >= 2 keep them. Collinear points enclose no area.
    const Case cases[] = {
        {"triangle ccw", {triangle}, kTessWindingNonZero, 1, 50},
        {"triangle cw", {triangleCw}, kTessWindingNonZero, 1, 50},
        {"square with reversed hole, non-zero", {Square(0, 0, 10), Square(3, 3, 4, true)}, kTessWindingNonZero, 8, 84},
        {"square with reversed hole, odd", {Square(0, 0, 10), Square(3, 3, 4, true)}, kTessWindingOdd, 8, 84},
        {"square with same-way hole, odd", {Square(0, 0, 10), Square(3, 3, 4)}, kTessWindingOdd, 8, 84},
        {"square with same-way hole, non-zero fills it", {Square(0, 0, 10), Square(3, 3, 4)}, kTessWindingNonZero, 10, 100},
        {"two equal contours, odd", {Square(0, 0, 10), Square(0, 0, 10)}, kTessWindingOdd, 0, 0},
        {"two equal contours, non-zero", {Square(0, 0, 10), Square(0, 0, 10)}, kTessWindingNonZero, 2, 100},
        {"two equal contours, |n| >= 2", {Square(0, 0, 10), Square(0, 0, 10)}, kTessWindingAbsGeqTwo, 2, 100},
        {"one contour, |n| >= 2", {Square(0, 0, 10)}, kTessWindingAbsGeqTwo, 0, 0},
        {"ccw square, negative", {Square(0, 0, 10)}, kTessWindingNegative, 0, 0},
        {"ccw square, positive", {Square(0, 0, 10)}, kTessWindingPositive, 2, 100},
        {"collinear points", {{{0, 0}, {1, 1}, {2, 2}}}, kTessWindingNonZero, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Result r = Tessellate(c.contours, c.rule);
        EXPECT_EQ(r.elementCount, c.triangles);
        EXPECT_NEAR(TriangleArea(r), c.area, 1e-3);
        // Triangles need no padding, so an undefined index fails here as well as one past the
        // vertices.
        for (int32_t index : r.elements)
            EXPECT_TRUE(index >= 0 && index < r.vertexCount);
    }
}

// One tessellator is reused for all the steps, so each run also shows that the one before left
// nothing behind.
TEST(Tessellator, NothingToTessellateReportsNothing)
{
    TessPtr tess(tessNewTess(nullptr));
    EXPECT_EQ(tessTesselate(tess.get(), kTessWindingNonZero, kTessPolygons, 3, 2, nullptr), 0);
    EXPECT_EQ(tessGetElementCount(tess.get()), 0);
    // Empty contours add nothing.
    tessAddContour(tess.get(), 2, nullptr, 8, 0);
    const Point p{1, 2};
    // Only one point exists behind the pointer, so a count of -3 must be turned away before it is
    // used as a length.
    tessAddContour(tess.get(), 2, &p, 8, -3);
    EXPECT_EQ(tessTesselate(tess.get(), kTessWindingNonZero, kTessPolygons, 3, 2, nullptr), 0);
    // Coordinates the sweep cannot order make no result.
    const Contour bad = {{0, 0}, {NAN, 0}, {0, 10}};
    tessAddContour(tess.get(), 2, bad.data(), sizeof(Point), 3);
    EXPECT_EQ(tessTesselate(tess.get(), kTessWindingNonZero, kTessPolygons, 3, 2, nullptr), 0);
    EXPECT_EQ(tessGetElementCount(tess.get()), 0);
    // The tessellator stays usable.
    const Contour triangle = {{0, 0}, {10, 0}, {0, 10}};
    // Exactly one triangle comes out, so the contour with the NaN was dropped by the failed run
    // and did not join this one.
    tessAddContour(tess.get(), 2, triangle.data(), sizeof(Point), 3);
    EXPECT_EQ(tessTesselate(tess.get(), kTessWindingNonZero, kTessPolygons, 3, 2, nullptr), 1);
    EXPECT_EQ(tessGetElementCount(tess.get()), 1);
}

TEST(Tessellator, CrossingsGetNewVerticesAndOnlyExactlyEqualPointsMerge)
{
    // A figure eight crossing itself at (5, 5).
    const Result eight = Tessellate({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, kTessWindingNonZero);
    // The two lobes wind opposite ways, +1 and -1, and the non-zero rule accepts both. The
    // vertices are the four input points plus the crossing.
    EXPECT_EQ(eight.elementCount, 2);
    EXPECT_EQ(eight.vertexCount, 5);
    int created = 0;
    for (int i = 0; i < eight.vertexCount; ++i)
        if (eight.inputIndices[size_t(i)] == kTessUndef)
        {
            ++created;
            EXPECT_FLOAT_EQ(Vertex(eight, i).x, 5);
            EXPECT_FLOAT_EQ(Vertex(eight, i).y, 5);
        }
    EXPECT_EQ(created, 1);

    // Two triangles sharing the point (1, 0) exactly, then 1e-7 apart.
    const float nudged = 1.0F + 1e-7F;
    // Floats just above 1 are about 1.19e-7 apart, so adding 1e-7 rounds up to the next one. If it
    // rounded back to 1, the second case would silently repeat the first.
    ASSERT_NE(nudged, 1.0F);
    const Result merged = Tessellate({{{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {2, 0}, {2, 1}}}, kTessWindingNonZero);
    const Result apart = Tessellate({{{0, 0}, {1, 0}, {0, 1}}, {{nudged, 0}, {2, 0}, {2, 1}}}, kTessWindingNonZero);
    // Six input corners become five vertices when the shared point is equal in both triangles, and
    // stay six when it differs by a single float step.
    EXPECT_EQ(merged.vertexCount, 5);
    EXPECT_EQ(apart.vertexCount, 6);
    EXPECT_EQ(merged.elementCount, 2);
    EXPECT_EQ(apart.elementCount, 2);
    // Input numbers follow the order the points were added.
    std::set<int32_t> numbers(apart.inputIndices.begin(), apart.inputIndices.end());
    // The second triangle's points carry 3, 4 and 5, so the numbering does not restart with each
    // contour.
    EXPECT_EQ(numbers, (std::set<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(Tessellator, LargerPolygonsMergeConvexFacesAndPadWithUndef)
{
    Contour octagon;
    // Eight points 45 degrees apart on a circle of radius 10, already convex, so with room for
    // eight corners the triangles can merge into one polygon.
    for (int i = 0; i < 8; ++i)
        octagon.push_back({float(10 * std::cos(i * M_PI / 4)), float(10 * std::sin(i * M_PI / 4))});
    const Result one = Tessellate({octagon}, kTessWindingOdd, kTessPolygons, 8);
    ASSERT_EQ(one.elementCount, 1);
    // Compared as sets, because the polygon may start at any corner.
    EXPECT_EQ(std::set<int32_t>(one.elements.begin(), one.elements.end()), (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));

    // An L shape cannot be one convex polygon: two quads padded with -1.
    const Contour ell = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    const Result parts = Tessellate({ell}, kTessWindingOdd, kTessPolygons, 8);
    // Only a minimum is asked for; how the L is cut is left to the tessellator, and the loop below
    // checks each piece.
    ASSERT_GE(parts.elementCount, 2);
    for (int p = 0; p < parts.elementCount; ++p)
    {
        int used = 0;
        for (int k = 0; k < 8; ++k)
        {
            const int32_t index = parts.elements[size_t(p) * 8 + size_t(k)];
            if (index == kTessUndef)
            {
                // Padding may only come at the end: after the first undefined index, a real one
                // would break readers that stop there.
                for (int rest = k; rest < 8; ++rest)
                    EXPECT_EQ(parts.elements[size_t(p) * 8 + size_t(rest)], kTessUndef);
                break;
            }
            ++used;
        }
        // A piece needs at least three corners and can have no more than the six that the L has.
        EXPECT_GE(used, 3);
        EXPECT_LE(used, 6);
        // Every piece is convex.
        for (int k = 0; k < used; ++k)
        {
            // Wrapping by used rather than 8 takes the last corner back to the first without
            // reading the padding.
            const Point a = Vertex(parts, parts.elements[size_t(p) * 8 + size_t(k)]);
            const Point b = Vertex(parts, parts.elements[size_t(p) * 8 + size_t((k + 1) % used)]);
            const Point c = Vertex(parts, parts.elements[size_t(p) * 8 + size_t((k + 2) % used)]);
            // The turn at each corner must be to the left. Zero is accepted, so a straight corner
            // passes, but a piece wound clockwise would fail.
            EXPECT_GE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0);
        }
    }
}

// A contour folded back on itself along a line, over a self-crossing one, leaves an edge with the
// same face on both sides; merging across it used to split the face and loop for ever.
TEST(Tessellator, MergingStopsAtEdgesWithTheSameFaceOnBothSides)
{
    // All five points lie on the line y = x / 2, so the contour encloses nothing and its edges run
    // over each other.
    const Contour folded = {{-1.56053782F, -0.780268908F}, {-1.57686293F, -0.788431466F}, {0.0931494236F, 0.0465747118F},
                            {-1.21734524F, -0.608672619F}, {-0.883242607F, -0.441621304F}};
    const Contour crossing = {{-1, -2}, {-1, -1}, {-2, 0}, {0, -1}, {1, 0}, {0, 0}};
    const Result triangles = Tessellate({folded, crossing}, kTessWindingOdd);
    const Result polygons = Tessellate({folded, crossing}, kTessWindingOdd, kTessPolygons, 8);
    ASSERT_EQ(polygons.ok, 1);
    ASSERT_GT(polygons.elementCount, 0);
    // The merged pieces cover what the triangles cover.
    double area = 0;
    for (int p = 0; p < polygons.elementCount; ++p)
    {
        const int32_t* piece = &polygons.elements[size_t(p) * 8];
        // Splits each piece into a fan from its first corner, stopping at the padding or after
        // eight corners; a quad gives k = 2 and k = 3, two triangles. The areas keep their sign,
        // so a piece wound the wrong way would lower the sum.
        for (int k = 2; k < 8 && piece[k] != kTessUndef; ++k)
        {
            const Point a = Vertex(polygons, piece[0]), b = Vertex(polygons, piece[k - 1]), c = Vertex(polygons, piece[k]);
            area += ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
        }
    }
    EXPECT_NEAR(area, TriangleArea(triangles), 1e-5);
}

TEST(Tessellator, ConnectedPolygonsNameTheirNeighbours)
{
    const Result r = Tessellate({Square(0, 0, 10)}, kTessWindingNonZero, kTessConnectedPolygons, 3);
    ASSERT_EQ(r.elementCount, 2);
    for (int p = 0; p < 2; ++p)
    {
        int inner = 0, outer = 0;
        for (int k = 0; k < 3; ++k)
        {
            // Each record has six ints, three vertices and then three neighbours, hence the step
            // of 6 and the offset of 3.
            const int32_t n = r.elements[size_t(p) * 6 + 3 + size_t(k)];
            if (n == kTessUndef)
                ++outer;
            else
            {
                // With two triangles, the only possible neighbour of piece 0 is 1 and of piece 1
                // is 0. They share the square's diagonal; the other two sides of each lie on the
                // outline and have no neighbour.
                EXPECT_EQ(n, 1 - p);
                ++inner;
            }
        }
        EXPECT_EQ(inner, 1);
        EXPECT_EQ(outer, 2);
    }
}

TEST(Tessellator, BoundaryContoursAndThreeCoordinateOutput)
{
    TessPtr tess(tessNewTess(nullptr));
    const Contour outer = Square(0, 0, 10);
    // Wound against the outer square, so the winding inside is 1 - 1 = 0 and the non-zero rule
    // leaves it empty.
    const Contour hole = Square(3, 3, 4, true);
    // A triangle overlapping the square's corner merges into its outline.
    const Contour overlap = {{8, 8}, {14, 8}, {8, 14}};
    tessAddContour(tess.get(), 2, outer.data(), sizeof(Point), 4);
    tessAddContour(tess.get(), 2, hole.data(), sizeof(Point), 4);
    tessAddContour(tess.get(), 2, overlap.data(), sizeof(Point), 3);
    // Boundary output does not use the polygon size, so 0 will do. Asking for three coordinates
    // from two-coordinate input gives z = 0 for every vertex.
    ASSERT_EQ(tessTesselate(tess.get(), kTessWindingNonZero, kTessBoundaryContours, 0, 3, nullptr), 1);
    ASSERT_EQ(tessGetElementCount(tess.get()), 2);
    // These point into the tessellator's own arrays, so they are good only while tess lives and is
    // not run again.
    const int32_t* e = tessGetElements(tess.get());
    const float* v = tessGetVertices(tess.get());
    // A multiset, because the order of the two contours is not fixed. The outline has three
    // corners of the square, two tips of the triangle and the crossings (10, 8) and (8, 10), which
    // is 7. The corners (10, 10) and (8, 8) lie inside the union and vanish.
    std::multiset<int32_t> sizes = {e[1], e[3]};
    EXPECT_EQ(sizes, (std::multiset<int32_t>{4, 7})); // the hole, and the square with the triangle's tip
    EXPECT_EQ(e[0], 0);
    // The second contour's vertices start where the first one's end. Contours do not share
    // vertices, so the total is 4 + 7 = 11.
    EXPECT_EQ(e[2], e[1]);
    EXPECT_EQ(tessGetVertexCount(tess.get()), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(v[i * 3 + 2], 0.0F);
    // The signed areas: the outline and the hole wind opposite ways.
    double areas[2] = {0, 0};
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < e[c * 2 + 1]; ++k)
        {
            const float* a = v + (e[c * 2] + k) * 3;
            const float* b = v + (e[c * 2] + (k + 1) % e[c * 2 + 1]) * 3;
            // Shoelace sum over the closed contour; the modulo above adds the edge from the last
            // vertex back to the first.
            areas[c] += (double(a[0]) * b[1] - double(b[0]) * a[1]) / 2;
        }
    EXPECT_LT(areas[0] * areas[1], 0);
    // The triangle covers 18, of which 4 lies over the square, so the outline encloses 100 + 14
    // and the hole 16.
    EXPECT_NEAR(std::fabs(areas[0]) + std::fabs(areas[1]) , 100 + 14 + 16, 1e-3);
}

// ---- Random self-intersecting polygons against their winding numbers ----

int WindingNumber(const std::vector<Contour>& contours, double x, double y)
{
    // Counts the edges that a ray going right from the point crosses: up adds one, down takes one
    // off. Each edge includes its lower end but not its upper, so a vertex level with the point is
    // counted once and flat edges never. For Square(0, 0, 10) and the point (5, 5), only the right
    // edge counts, giving 1.
    int w = 0;
    for (const Contour& c : contours)
        for (size_t i = 0; i < c.size(); ++i)
        {
            const Point a = c[i];
            const Point b = c[(i + 1) % c.size()];
            const double cross = (double(b.x) - a.x) * (y - a.y) - (x - a.x) * (double(b.y) - a.y);
            if (a.y <= y && b.y > y && cross > 0)
                ++w;
            else if (a.y > y && b.y <= y && cross < 0)
                --w;
        }
    return w;
}

double DistanceToSegment(double x, double y, Point a, Point b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    // Two equal points, which the grid can produce, make a segment of length zero; t = 0 then
    // avoids dividing by zero and measures to the point itself.
    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
    // Beyond either end the nearest place is the end itself, not the line carried on past it.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double px = a.x + t * dx - x, py = a.y + t * dy - y;
    return std::sqrt(px * px + py * py);
}

// States each rule separately from the tessellator, so the two can be compared. The default case
// stands for kTessWindingAbsGeqTwo. The bit test also holds for negative counts: -1 & 1 is 1.
bool Fills(int rule, int n)
{
    switch (rule)
    {
    case kTessWindingOdd: return (n & 1) != 0;
    case kTessWindingNonZero: return n != 0;
    case kTessWindingPositive: return n > 0;
    case kTessWindingNegative: return n < 0;
    default: return std::abs(n) >= 2;
    }
}

// Accepts either winding by asking that all three side tests agree in sign. Zero counts as inside,
// so a point on an edge belongs to the triangles on both sides of it.
int TrianglesContaining(const Result& r, double x, double y)
{
    int count = 0;
    for (int i = 0; i < r.elementCount; ++i)
    {
        double s[3];
        for (int k = 0; k < 3; ++k)
        {
            const Point a = Vertex(r, r.elements[size_t(i) * 3 + size_t(k)]);
            const Point b = Vertex(r, r.elements[size_t(i) * 3 + size_t((k + 1) % 3)]);
            s[k] = (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
        }
        if ((s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0))
            ++count;
    }
    return count;
}

TEST(Tessellator, RandomPolygonsFillExactlyWhereTheRuleAccepts)
{
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        // The generator starts afresh from each seed, so the seed in a failure's trace is enough
        // to rebuild that case on the same standard library.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> coord(0, 100);
        std::uniform_int_distribution<int> contourCount(1, 3), pointCount(3, 9);
        // Odd seeds put the points on a coarse grid: shared points, overlapping and collinear edges.
        const bool grid = seed % 2 == 1;
        // On the grid, 37.4 becomes 30. With so few distinct coordinates, equal points and
        // overlapping edges turn up often.
        auto draw = [&] { return grid ? std::floor(coord(rng) / 10) * 10 : coord(rng); };
        std::vector<Contour> contours(size_t(contourCount(rng)));
        for (Contour& c : contours)
        {
            c.resize(size_t(pointCount(rng)));
            // Braced values are evaluated left to right, so x is drawn before y on every compiler
            // and the polygons do not depend on argument order.
            for (Point& p : c)
                p = {draw(), draw()};
        }
        // Sample points away from every input edge.
        std::vector<std::pair<double, double>> samples;
        // Reaches 5 past the polygons' range on each side, so some samples lie outside everything.
        std::uniform_real_distribution<double> sample(-5, 105);
        while (samples.size() < 150)
        {
            const double x = sample(rng), y = sample(rng);
            double nearest = 1e9;
            for (const Contour& c : contours)
                for (size_t i = 0; i < c.size(); ++i)
                    nearest = std::min(nearest, DistanceToSegment(x, y, c[i], c[(i + 1) % c.size()]));
            // Vertices are stored as floats, so a computed crossing may shift an edge slightly; a
            // sample right beside one could then land on either side.
            if (nearest > 0.05)
                samples.emplace_back(x, y);
        }
        // Counts through the enum's values, which relies on the five rules being consecutive from
        // odd to |n| >= 2.
        for (int rule = kTessWindingOdd; rule <= kTessWindingAbsGeqTwo; ++rule)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " rule " << rule);
            // The plane's normal fixes which way round counts positive.
            const float up[3] = {0, 0, 1};
            const Result triangles = Tessellate(contours, rule, kTessPolygons, 3, 2, nullptr, up);
            const Result outline = Tessellate(contours, rule, kTessBoundaryContours, 3, 2, nullptr, up);
            std::vector<Contour> boundary;
            for (int c = 0; c < outline.elementCount; ++c)
            {
                Contour b;
                // An outline element is a start and a count, so its vertices are read in sequence
                // from the start.
                for (int k = 0; k < outline.elements[size_t(c) * 2 + 1]; ++k)
                    b.push_back(Vertex(outline, outline.elements[size_t(c) * 2] + k));
                boundary.push_back(b);
            }
            for (const auto& [x, y] : samples)
            {
                const bool filled = Fills(rule, WindingNumber(contours, x, y));
                // Exactly one triangle must hold a filled sample: 0 would mean a gap and 2 an
                // overlap.
                ASSERT_EQ(TrianglesContaining(triangles, x, y), filled ? 1 : 0) << x << ", " << y;
                // Outlines and holes wind opposite ways, so the output's own winding number
                // cancels to 0 inside a hole and is non-zero where the area is filled.
                ASSERT_EQ(WindingNumber(boundary, x, y) != 0, filled) << x << ", " << y;
            }
        }
    }
}

// ---- Allocation failures ----

struct CountingAllocator
{
    int calls = 0;
    int failAt = 0; // 0: never
    // Blocks handed out and not yet released; it must be empty once the tessellator has been
    // deleted.
    std::set<void*> live;

    static void* Allocate(void* context, unsigned int size)
    {
        auto* self = static_cast<CountingAllocator*>(context);
        // The counter goes up before the comparison, so the first call is 1 and a failAt of 0
        // never matches. Only that one call fails; later ones succeed again, as clean-up code may
        // need.
        if (++self->calls == self->failAt)
            return nullptr;
        void* p = std::malloc(size);
        self->live.insert(p);
        return p;
    }
    static void* Reallocate(void* context, void* pointer, unsigned int size)
    {
        auto* self = static_cast<CountingAllocator*>(context);
        // Returns before touching live, because a failed reallocation leaves the old block valid
        // and its owner must still release it.
        if (++self->calls == self->failAt)
            return nullptr;
        // Erased before the new address goes in: realloc may return the same address, and erasing
        // afterwards would lose track of the block.
        self->live.erase(pointer);
        void* p = std::realloc(pointer, size);
        self->live.insert(p);
        return p;
    }
    static void Release(void* context, void* pointer)
    {
        auto* self = static_cast<CountingAllocator*>(context);
        // Erasing must remove exactly one entry, so a second release of the same block, or one of
        // an unknown address, fails the test.
        EXPECT_EQ(self->live.erase(pointer), 1u);
        std::free(pointer);
    }
};

TEST(Tessellator, AnAllocationFailingAtAnyCallReportsNothingAndLeaksNothing)
{
    // Crossing contours, small pools and a small queue so that every kind of allocation happens:
    // pool buckets, heap growth, dictionary, output.
    std::vector<Contour> contours;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(0, 100);
    for (int c = 0; c < 3; ++c)
    {
        Contour contour(12);
        for (Point& p : contour)
            p = {coord(rng), coord(rng)};
        contours.push_back(contour);
    }
    for (int kind : {kTessPolygons, kTessConnectedPolygons, kTessBoundaryContours})
    {
        CountingAllocator counter;
        TESSalloc alloc;
        alloc.allocate = &CountingAllocator::Allocate;
        alloc.reallocate = &CountingAllocator::Reallocate;
        alloc.release = &CountingAllocator::Release;
        alloc.context = &counter;
        // Small buckets fill up quickly, so pools have to grow during the run instead of living on
        // their first block.
        alloc.edgeBucketSize = alloc.vertexBucketSize = alloc.faceBucketSize = 16;
        alloc.dictBucketSize = alloc.regionBucketSize = 16;
        // A first run without failures gives the output to compare with and the number of calls to
        // fail in turn.
        const Result full = Tessellate(contours, kTessWindingOdd, kind, 6, 2, &alloc);
        ASSERT_EQ(full.ok, 1);
        ASSERT_GT(full.elementCount, 0);
        const int totalCalls = counter.calls;
        EXPECT_TRUE(counter.live.empty());
        ASSERT_GT(totalCalls, 20);
        // The last round, k = totalCalls + 1, lies beyond every call, so nothing fails and the
        // output must equal the first run's.
        for (int k = 1; k <= totalCalls + 1; ++k)
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " failing call " << k);
            // Assigned in place, because alloc.context keeps pointing at this same object.
            counter = CountingAllocator();
            counter.failAt = k;
            const Result r = Tessellate(contours, kTessWindingOdd, kind, 6, 2, &alloc);
            EXPECT_TRUE(counter.live.empty());
            if (k <= totalCalls)
            {
                // For k = 1 tessNewTess itself fails and Tessellate returns its default Result;
                // later failures come back through tessTesselate. Both must look the same to the
                // caller.
                EXPECT_EQ(r.ok, 0);
                EXPECT_EQ(r.elementCount, 0);
                EXPECT_EQ(r.vertexCount, 0);
            }
            else
            {
                EXPECT_EQ(r.elements, full.elements);
                EXPECT_EQ(r.vertices, full.vertices);
            }
        }
    }
}

} // namespace
