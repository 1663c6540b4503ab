/*
 * Checks Stripify, Destripify and CountTrianglesInStrip, first on small hand-worked index lists
 * and then on random meshes. The random test turns a triangle list into a strip, expands it again
 * and compares both ends as sorted lists of canonical triangles, so neither triangle order nor
 * starting corner matters, but facing does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include "Runtime/Graphics/TriStripper.h"

namespace
{
typedef std::array<uint32_t, 3> Triangle;

// The same triangle with the same facing whatever vertex it is written from.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    // Only cyclic shifts are used, since swapping two corners would flip the facing: (2, 0, 1)
    // becomes (0, 1, 2), while (0, 2, 1) stays as it is.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<Triangle> Triangles(const std::vector<uint32_t>& list)
{
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    // Sorted but not deduplicated, so a triangle that a strip emits twice still makes the
    // comparison fail.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint32_t> Destripified(const std::vector<uint16_t>& strip)
{
    dynamic_array<uint32_t> out(kMemTempAlloc);
    out.push_back(99); // appended after what is there
    Destripify(strip.data(), int(strip.size()), out);
    return std::vector<uint32_t>(out.begin() + 1, out.end());
}

// A w × h grid of quads, each split along a random diagonal, with some triangles left out, the
// vertices renumbered, the triangles shuffled and each written from a random corner: every edge
// has one or two triangles, all facing the same way.
std::vector<uint32_t> RandomManifold(std::mt19937& random, int w, int h)
{
    std::vector<uint32_t> label((w + 1) * (h + 1));
    std::iota(label.begin(), label.end(), 0u);
    std::shuffle(label.begin(), label.end(), random);
    auto at = [&](int x, int y) { return label[size_t(y * (w + 1) + x)]; };
    std::vector<Triangle> triangles;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // a, b, c, d run around the quad, and both splits keep that order, so the two
            // triangles cross their shared diagonal in opposite directions.
            const uint32_t a = at(x, y), b = at(x + 1, y), c = at(x + 1, y + 1), d = at(x, y + 1);
            if (random() & 1)
                triangles.push_back({a, b, c}), triangles.push_back({a, c, d});
            else
                triangles.push_back({a, b, d}), triangles.push_back({b, c, d});
        }
    std::shuffle(triangles.begin(), triangles.end(), random);
    // Drops a fifth, rounded down; a 1 × 1 grid keeps both triangles, so the list is never empty,
    // which Stripify would refuse.
    triangles.resize(triangles.size() - triangles.size() / 5);
    std::vector<uint32_t> list;
    for (Triangle t : triangles)
    {
        std::rotate(t.begin(), t.begin() + random() % 3, t.end());
        list.insert(list.end(), t.begin(), t.end());
    }
    return list;
}
} // namespace

TEST(TriStripper, DestripifyKeepsFacingAndSkipsDegenerateWindows)
{
    EXPECT_EQ(Destripified({0, 1, 2, 3}), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_TRUE(Destripified({0, 1, 1, 2}).empty());
    EXPECT_TRUE(Destripified({0, 1}).empty());
    // The windows are 4 5 6, 5 6 6 and 6 6 7; only the first has three distinct indices.
    const uint16_t strip[5] = {4, 5, 6, 6, 7};
    EXPECT_EQ(CountTrianglesInStrip(strip, 5), 1);
    uint16_t narrow[3] = {};
    Destripify(strip, 5, narrow, 3);
    EXPECT_EQ((std::vector<uint16_t>(narrow, narrow + 3)), (std::vector<uint16_t>{4, 5, 6}));
}

TEST(TriStripper, StripifyRefusesNothingAndSharedEdges)
{
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    // A leftover element shows that the output is emptied even when Stripify returns false.
    strip.push_back(7);
    EXPECT_FALSE(Stripify(nullptr, 0, strip));
    EXPECT_TRUE(strip.empty());
    // All three triangles use the edge between 0 and 1, one more than a strip can pass through.
    const uint32_t fan[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(Stripify(fan, 9, strip));
    const uint32_t two[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(Stripify(two, 6, strip));
    // Window 3 2 1 is the second triangle; window 2 1 0 is odd, so it reads as 1 2 0, the first.
    EXPECT_EQ((std::vector<uint32_t>(strip.begin(), strip.end())), (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_EQ(strip.capacity(), 4u);
}

TEST(TriStripper, StripsOfRandomManifoldsHoldExactlyTheirTrianglesWithTheirFacing)
{
    std::mt19937 random(42);
    for (int round = 0; round < 40; ++round)
    {
        const std::vector<uint32_t> list = RandomManifold(random, 1 + int(random() % 9), 1 + int(random() % 7));
        dynamic_array<uint32_t> strip(kMemTempAlloc);
        ASSERT_TRUE(Stripify(list.data(), int(list.size()), strip)) << round;
        // Narrowing loses nothing: the largest grid, 9 × 7, has 80 vertices.
        const std::vector<uint16_t> narrow(strip.begin(), strip.end());
        EXPECT_EQ(Triangles(Destripified(narrow)), Triangles(list)) << round;
    }
}
