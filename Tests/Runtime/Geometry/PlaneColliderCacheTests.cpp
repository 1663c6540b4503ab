/*
 * Tests a cache that stores one plane and two integers per grid cell and main direction of a
 * normal. A position is reduced to a cell, a normal to one of six codes, and the two are combined
 * into a 64-bit key; the first tests pin down that key and the later ones store and look up
 * through it. The same cell size has to be passed to Replace and Find, since it is part of how the
 * key is made. The last test compares the cache with a std::map after thousands of random stores.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <random>
#include "Runtime/Geometry/PlaneColliderCache.h"
#include "Runtime/Utilities/MurmurHash.h"

namespace
{
// Builds the key a second way, from cell numbers already worked out: it hashes the 12 bytes of the
// three integers and then XORs in the direction code. The code changes only the lowest three bits,
// so one cell's six directions always get different keys.
uint64_t ExpectedKey(int32_t x, int32_t y, int32_t z, int code)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, 12, 0xDEADBEEF186726FEull) ^ uint64_t(code);
}

TEST(PlaneColliderCache, CellsAreFourTimesTallerThanWide)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f position;
        float cellSize;
        int32_t x, y, z;
    };
    // A cell is cellSize wide in x and z and 4 * cellSize high, and coordinates round down, not
    // towards zero: -0.1 falls in cell -1. With size 0.25 the fifth case gives 1.25 / 0.25 = 5, 2
    // / 1 = 2 and -0.26 / 0.25 = -1.04, which rounds down to -2.
    const Case cases[] = {
        {Vector3f(0.5f, 3.9f, 0.5f), 1.0f, 0, 0, 0},
        {Vector3f(0.9f, 0.1f, 0.1f), 1.0f, 0, 0, 0},
        {Vector3f(0.5f, 4.0f, 0.5f), 1.0f, 0, 1, 0},
        {Vector3f(-0.1f, -0.1f, -1.0f), 1.0f, -1, -1, -1},
        {Vector3f(1.25f, 2.0f, -0.26f), 0.25f, 5, 2, -2},
        {Vector3f(1e20f, -1e20f, nan), 1.0f, INT32_MAX, INT32_MIN, 0}, // saturated; NaN gives 0
    };
    const Vector3f up(0, 1, 0);
    for (const Case& c : cases)
        EXPECT_EQ(PlaneColliderCache_dense_hashmap::ComputeKey(c.position, up, c.cellSize), ExpectedKey(c.x, c.y, c.z, 2))
            << c.position.x << ", " << c.position.y << ", " << c.position.z;
}

TEST(PlaneColliderCache, DirectionCodeTakesTheLargestComponentTiesToXThenY)
{
    struct Case
    {
        Vector3f normal;
        int code;
    };
    // The code is twice the axis number, plus 1 unless that component is above zero. The zero
    // vector ties on all axes, so x wins, and as 0 is not above zero its code is 1. (0, -1, 1)
    // ties between y and z, so y wins and gives 2 + 1 = 3.
    const Case cases[] = {
        {Vector3f(1, 1, 0), 0},   {Vector3f(0, -1, 1), 3},  {Vector3f(0, 0, 0), 1},   {Vector3f(-1, 0.5f, 0), 1},
        {Vector3f(0, 1, 0), 2},   {Vector3f(0.1f, 0.2f, 1), 4}, {Vector3f(0, 0, -1), 5}, {Vector3f(-1, 1, -1), 1},
        {Vector3f(0.2f, -0.9f, 0.9f), 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlaneColliderCache_dense_hashmap::DirectionCode(c.normal), c.code)
            << c.normal.x << ", " << c.normal.y << ", " << c.normal.z;
        // Cell size 2 gives 3 / 2, 5 / 8 and 7 / 2, rounded down to 1, 0 and 3.
        EXPECT_EQ(PlaneColliderCache_dense_hashmap::ComputeKey(Vector3f(3, 5, 7), c.normal, 2.0f), ExpectedKey(1, 0, 3, c.code));
    }
}

TEST(PlaneColliderCache, KeepsOnePlanePerCellAndDirection)
{
    PlaneColliderCache_dense_hashmap cache;
    // A failed lookup has to leave all three outputs as they were, which these unlikely values
    // show.
    Plane plane(Vector3f(9, 9, 9), 9);
    int first = -5, second = -6;
    EXPECT_FALSE(cache.Find(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0), plane, first, second, 1.0f));
    EXPECT_EQ(plane.distance, 9.0f);
    EXPECT_EQ(first, -5);
    EXPECT_EQ(second, -6);

    const Plane floor(Vector3f(0, 1, 0), 0.0f), wall(Vector3f(1, 0, 0), -2.0f), ceiling(Vector3f(0, -1, 0), 3.0f);
    EXPECT_TRUE(cache.Replace(Vector3f(0.5f, 3.9f, 0.5f), Vector3f(0, 1, 0), floor, 10, 11, 1.0f));
    EXPECT_TRUE(cache.Replace(Vector3f(0.5f, 3.9f, 0.5f), Vector3f(1, 0, 0), wall, 20, 21, 1.0f));
    EXPECT_EQ(cache.size(), 2u);

    // Another point of the same cell, same direction: the floor.
    ASSERT_TRUE(cache.Find(Vector3f(0.9f, 0.1f, 0.1f), Vector3f(0.1f, 0.8f, 0.3f), plane, first, second, 1.0f));
    // The query normal (0.1, 0.8, 0.3) is not the stored one, but y is its largest component too,
    // so it has the same code. In the next lookup x = 0.9 outweighs y = 0.8 and selects the wall.
    EXPECT_EQ(plane.normal, floor.normal);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 11);
    ASSERT_TRUE(cache.Find(Vector3f(0.9f, 0.1f, 0.1f), Vector3f(0.9f, 0.8f, 0.3f), plane, first, second, 1.0f));
    EXPECT_EQ(plane.distance, -2.0f);
    EXPECT_EQ(first, 20);
    // The next cell up has nothing.
    EXPECT_FALSE(cache.Find(Vector3f(0.5f, 4.0f, 0.5f), Vector3f(0, 1, 0), plane, first, second, 1.0f));

    // Storing again under the same key keeps the last.
    EXPECT_TRUE(cache.Replace(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, 2, 0), ceiling, 30, 31, 1.0f));
    // The normal (0, 2, 0) has the same code as (0, 1, 0), since its length does not matter, so
    // the entry is replaced and the size stays at 2.
    EXPECT_EQ(cache.size(), 2u);
    ASSERT_TRUE(cache.Find(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0), plane, first, second, 1.0f));
    EXPECT_EQ(plane.distance, 3.0f);
    EXPECT_EQ(first, 30);
    EXPECT_EQ(second, 31);
}

TEST(PlaneColliderCache, FindsEveryEntryAfterGrowing)
{
    PlaneColliderCache_dense_hashmap cache;
    std::mt19937 rng(115);
    std::uniform_int_distribution<int> cell(-500, 500), direction(0, 5);
    const Vector3f directions[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                    Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    // The last store of each cell and direction, as a plain map keeps it.
    std::map<std::tuple<int, int, int, int>, int> last;
    for (int i = 0; i < 5000; ++i)
    {
        const int x = cell(rng), y = cell(rng) % 40, z = cell(rng), d = direction(rng);
        // The stored point and the one looked up later, at offsets 0.9, 3.9 and 0.1, are different
        // points of the same cell, so a hit depends on the cell and not on the exact position.
        const Vector3f p(x + 0.5f, 4.0f * y + 0.5f, z + 0.5f);
        cache.Replace(p, directions[d], Plane(directions[d], float(i)), i, -i, 1.0f);
        last[{x, y, z, d}] = i;
    }
    // Repeated draws overwrite in both containers, so equal sizes mean that no entry was lost or
    // stored twice while the table grew.
    EXPECT_EQ(cache.size(), last.size());
    for (const auto& [where, i] : last)
    {
        const auto [x, y, z, d] = where;
        Plane plane;
        int first = 0, second = 0;
        ASSERT_TRUE(cache.Find(Vector3f(x + 0.9f, 4.0f * y + 3.9f, z + 0.1f), directions[d], plane, first, second, 1.0f));
        EXPECT_EQ(first, i);
        EXPECT_EQ(second, -i);
        EXPECT_EQ(plane.distance, float(i));
    }
}
} // namespace
