// The patch triangles of the 16 edge masks: coverage without gaps or overlaps, stitched edges on
// even vertices only, facing, and the cached strips.
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"

namespace
{
struct Point
{
    double i, j;
};

// Vertices are numbered 17 to a row, v = 17 * i + j, so vertex 40 is (2, 6).
Point At(uint32_t v)
{
    return Point{double(v / 17), double(v % 17)};
}

// Facing of a flat patch seen from +y: with x = i and z = j, (b - a) x (c - a) has y = dz1 dx2 - dx1 dz2.
double UpY(const Point& a, const Point& b, const Point& c)
{
    // Twice the signed area, positive when the triangle faces up: (0, 0), (0, 1), (1, 0) gives 1 *
    // 1 - 0 * 0 = 1.
    return (b.j - a.j) * (c.i - a.i) - (b.i - a.i) * (c.j - a.j);
}

// Equal signs against all three edges mean inside, whichever way the triangle winds. The
// comparisons are strict, so a point exactly on an edge counts for neither triangle sharing it.
bool Inside(const Point& p, const Point& a, const Point& b, const Point& c)
{
    const double d1 = (b.i - a.i) * (p.j - a.j) - (b.j - a.j) * (p.i - a.i);
    const double d2 = (c.i - b.i) * (p.j - b.j) - (c.j - b.j) * (p.i - b.i);
    const double d3 = (a.i - c.i) * (p.j - c.j) - (a.j - c.j) * (p.i - c.i);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

std::vector<uint32_t> TriangleList(int mask)
{
    unsigned count = 0;
    // The caller has to free this buffer, so the indices are copied out first.
    uint32_t* buffer = TerrainIndexGenerator::GetIndexBuffer(mask, count);
    std::vector<uint32_t> list(buffer, buffer + count);
    QUARN_FREE(kMemVertexData, buffer);
    return list;
}

// Triangles as sorted-rotation triples (winding kept), for comparing lists.
std::multiset<std::vector<uint32_t>> Canonical(const std::vector<uint32_t>& list)
{
    std::multiset<std::vector<uint32_t>> out;
    for (size_t t = 0; t + 2 < list.size(); t += 3)
    {
        uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
        // Rotate until the smallest index leads: (5, 2, 9) becomes (2, 9, 5). Its flipped twin
        // ends as (2, 5, 9) and still compares unequal.
        while (a > b || a > c)
        {
            const uint32_t first = a;
            a = b;
            b = c;
            c = first;
        }
        out.insert({a, b, c});
    }
    return out;
}
} // namespace

TEST(TerrainIndexStrips, EveryMaskCoversThePatchOnceFacingUpAndStitchesCoarseEdges)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(testing::Message() << "mask " << mask);
        const std::vector<uint32_t> list = TriangleList(mask);
        ASSERT_EQ(0u, list.size() % 3);
        ASSERT_LE(list.size(), size_t(TerrainIndexGenerator::kMaxIndices));
        if (mask == 15)
        {
            // Nothing stitched: 16 * 16 cells, two triangles each, three indices per triangle.
            EXPECT_EQ(1536u, list.size());
        }
        if (mask == 0)
        {
            // All four edges stitched: each loses its 8 odd vertices and one triangle with each,
            // leaving 512 - 4 * 8 = 480 triangles.
            EXPECT_EQ(1440u, list.size());
        }

        double area = 0;
        for (size_t t = 0; t < list.size(); t += 3)
        {
            const Point a = At(list[t]), b = At(list[t + 1]), c = At(list[t + 2]);
            const double up = UpY(a, b, c);
            EXPECT_GT(up, 0.0) << "triangle " << t / 3 << " is degenerate or faces down";
            area += up / 2;
            // A vertex on a stitched edge must be even along that edge.
            for (uint32_t v : {list[t], list[t + 1], list[t + 2]})
            {
                const int i = int(v / 17), j = int(v % 17);
                // Bits 0 to 3 stand for the edges i = 0, i = 16, j = 16 and j = 0; a clear bit
                // means stitched.
                if ((i == 0 && !(mask & 1)) || (i == 16 && !(mask & 2)))
                {
                    EXPECT_EQ(0, j % 2) << "vertex " << v;
                }
                if ((j == 16 && !(mask & 4)) || (j == 0 && !(mask & 8)))
                {
                    EXPECT_EQ(0, i % 2) << "vertex " << v;
                }
            }
        }
        // Exact equality works because each term is a multiple of one half. A gap balanced by an
        // equal overlap would pass here, hence the point test below.
        EXPECT_DOUBLE_EQ(256.0, area);

        // Points off every triangle edge (odd multiples of 1/8 plus a skew) lie in exactly one triangle.
        for (int pi = 0; pi < 64; ++pi)
            for (int pj = 0; pj < 64; ++pj)
            {
                // The first point is (0.135, 0.128). The two offsets differ, which keeps points
                // with pi == pj off the cell diagonals.
                const Point p{(pi + 0.5) / 4 + 0.01, (pj + 0.5) / 4 + 0.003};
                if (p.i >= 16 || p.j >= 16)
                    continue;
                int covered = 0;
                for (size_t t = 0; t < list.size(); t += 3)
                    covered += Inside(p, At(list[t]), At(list[t + 1]), At(list[t + 2])) ? 1 : 0;
                ASSERT_EQ(1, covered) << "point " << p.i << ", " << p.j;
            }
    }
}

TEST(TerrainIndexStrips, StripsExpandToTheSameTrianglesAndAreCachedPerMask)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(testing::Message() << "mask " << mask);
        unsigned count = 0;
        const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(mask, count);
        ASSERT_NE(nullptr, strip);
        ASSERT_GT(count, 0u);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        Destripify(strip, int(count), triangles);
        const std::vector<uint32_t> fromStrip(triangles.begin(), triangles.end());
        // Strip order and starting vertices may differ from the list's, but a missing, doubled or
        // flipped triangle still shows.
        EXPECT_EQ(Canonical(TriangleList(mask)), Canonical(fromStrip));

        unsigned again = 0;
        // An equal pointer means no second strip was built; the count must be filled in on this
        // path too.
        EXPECT_EQ(strip, TerrainIndexGenerator::GetOptimizedIndexStrip(mask, again));
        EXPECT_EQ(count, again);
    }
    unsigned count15 = 0, count31 = 0;
    // 31 is 15 plus a fifth bit, which must not select another strip.
    EXPECT_EQ(TerrainIndexGenerator::GetOptimizedIndexStrip(15, count15), TerrainIndexGenerator::GetOptimizedIndexStrip(31, count31));
    EXPECT_EQ(count15, count31);
}
