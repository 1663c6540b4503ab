// Carving one tile: the hulls of box obstacles, the carved tile's table against its source, the
// height rule, a seeded property run, and the tile writer's limits and detail meshes.

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "Runtime/NavMesh/Carving/TileCarving.h"
#include "Runtime/NavMesh/Carving/TileConversion.h"
#include "Tests/Runtime/NavMesh/CarvingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace CarvingTest;

namespace
{
const float kRadius = 0.3F; // the tile builder's agent radius
const float kHeight = 2.0F; // and height

NavMeshTiles::Grid Floor(int cells = 10)
{
    NavMeshTiles::Grid grid;
    grid.cellsPerTile = cells;
    return grid;
}

NavMeshTiles::Grid FloorWithConnections()
{
    NavMeshTiles::Grid grid = Floor();
    NavMeshTiles::OffMeshConnection a;
    a.start = {1.5F, 0, 1.5F};
    a.end = {8.5F, 0, 8.5F};
    NavMeshTiles::OffMeshConnection b;
    b.start = {8.5F, 0, 1.5F};
    b.end = {1.5F, 0, 8.5F};
    b.bidirectional = false;
    grid.connections = {a, b};
    return grid;
}

// Splits the boxes into the parallel arrays the carver takes, where index i of each describes box
// i. slot picks the tile. The cases below read an unchanged data pointer afterwards as "the tile
// was left alone".
void Carve(dtNavMesh& mesh, const std::vector<Box>& boxes, int slot = 0)
{
    std::vector<Matrix4x4f> transforms;
    std::vector<Vector3f> sizes;
    std::vector<MinMaxAABB> bounds;
    for (const Box& box : boxes)
    {
        transforms.push_back(box.transform);
        sizes.push_back(box.size);
        bounds.push_back(box.bounds);
    }
    CarveNavMeshTile(mesh.getTile(slot), &mesh, int(boxes.size()), transforms.data(), sizes.data(), bounds.data());
}

const Vector3f kTileCentre(5, 0, 5);
} // namespace

// Six planes come from the box faces, and each world axis that no face lines up with adds two.
// Turned 45 degrees about y, x and z are unaligned: 6 + 4 = 10. Tilted as well, y joins them and
// the count is 12. Nine degrees still counts as aligned.
TEST(TileCarvingTest, HullsHaveTheFacePlanesAndASlabPerUnalignedWorldAxis)
{
    struct Case
    {
        const char* name;
        float yaw, tilt;
        Vector3f scale;
        int planes; // -1: no hull
    };
    const Case cases[] = {
        {"aligned", 0, 0, {1, 1, 1}, 6},
        {"within 10 degrees", 9, 0, {1, 1, 1}, 6},
        {"turned 45 about y", 45, 0, {1, 1, 1}, 10},
        {"turned and tilted", 45, 45, {1, 1, 1}, 12},
        {"a zero axis", 0, 0, {1, 0, 1}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Box box = MakeBox(Vector3f(5, 0.5F, 5), Vector3f(0.5F, 0.5F, 0.5F), c.yaw, c.tilt);
        // Scales the three axis columns and leaves the translation alone; the 0 in the last case
        // flattens the box along y.
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                box.transform.Get(row, col) *= c.scale[col];
        CarveHull hull;
        const bool made = CalculateCarveHull(hull, box.transform, box.size, box.bounds, kTileCentre, kRadius, kHeight);
        EXPECT_EQ(made, c.planes != -1);
        if (made)
        {
            EXPECT_EQ(hull.count, c.planes);
        }
    }
    // A box flattened to nothing carves nothing.
    MeshPtr mesh = LoadSet(NavMeshTiles::GridTileSet(Floor()));
    const unsigned char* baked = mesh->getTile(0)->data;
    Box flat = MakeBox(Vector3f(5, 0.5F, 5), Vector3f(0.5F, 0.5F, 0.5F));
    flat.transform.Get(0, 0) = 0;
    Carve(*mesh, {flat});
    EXPECT_EQ(mesh->getTile(0)->data, baked);

    // The aligned box's faces, pushed out by R sideways and H down, relative to the tile centre.
    const Box box = MakeBox(Vector3f(6, 0.5F, 5), Vector3f(0.5F, 0.5F, 0.5F));
    CarveHull hull;
    ASSERT_TRUE(CalculateCarveHull(hull, box.transform, box.size, box.bounds, kTileCentre, kRadius, kHeight));
    // A plane holds the points where normal . p + distance is 0, and the inside is negative. The
    // box centre is at x = 1 from the tile centre, so its -x face moves from 0.5 to 0.2 and gives
    // (-1, 0, 0) with 0.2. The top stays at 1 while the bottom sinks from 0 to -2.
    const float expected[6][4] = {{-1, 0, 0, 1 - 0.5F - kRadius}, {1, 0, 0, -(1 + 0.5F + kRadius)}, {0, -1, 0, 0.5F - 0.5F - kHeight},
        {0, 1, 0, -(0.5F + 0.5F)}, {0, 0, -1, -0.5F - kRadius}, {0, 0, 1, -(0.5F + kRadius)}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(hull.planes[i].normal, Vector3f(expected[i][0], expected[i][1], expected[i][2])) << i;
        EXPECT_FLOAT_EQ(hull.planes[i].distance, expected[i][3]) << i;
    }
}

TEST(TileCarvingTest, ACarvedTileLosesTheGrownBoxAndKeepsEverythingElse)
{
    MeshPtr mesh = LoadSet(NavMeshTiles::GridTileSet(FloorWithConnections()));
    const dtMeshTile& before = *mesh->getTile(0);
    // Copied before the carve, because before and after name the same tile slot and the header
    // behind it gets replaced.
    const dtMeshHeader source = *before.header;
    const std::vector<dtOffMeshConnection> cons = Connections(before);
    const dtTileRef ref = mesh->getTileRef(&before);
    ASSERT_EQ(source.offMeshConCount, 2);

    Carve(*mesh, {MakeBox(Vector3f(5, 0.5F, 5), Vector3f(0.5F, 0.5F, 0.5F))});
    const dtMeshTile& after = *mesh->getTile(0);
    ASSERT_NE(after.header, nullptr);
    EXPECT_NE(after.data, nullptr);
    EXPECT_EQ(mesh->getTileRef(&after), ref);
    // The hole is the box's 1 plus 0.3 on both sides, 1.6 wide, which leaves 100 - 2.56 = 97.44.
    const float side = 1 + 2 * kRadius;
    EXPECT_NEAR(GroundArea(after), 100.0 - side * side, 0.01);
    // The hole from 4.2 to 5.8 bites into four cells and leaves each an L, which takes at least
    // two convex pieces: 96 + 8 = 104 ground polygons or more.
    EXPECT_GT(after.header->offMeshBase, 100);
    ExpectTileInvariants(*mesh, after, source, cons);
    // The connections still link both ways through the carved tile.
    const dtPolyRef base = mesh->getPolyRefBase(&after);
    for (int k = 0; k < 2; ++k)
    {
        int links = 0;
        for (unsigned l = after.polys[after.header->offMeshBase + k].firstLink; l != DT_NULL_LINK; l = after.links[l].next)
            ++links;
        // A connection's polygon links to the ground at its start and at its end, one-way or not;
        // the direction shows in the links from the ground back to it.
        EXPECT_EQ(links, 2) << k;
    }
    EXPECT_NE(base, 0U);
}

TEST(TileCarvingTest, OnlyPolygonsLessThanTheAgentHeightBelowTheBoxAreCut)
{
    struct Case
    {
        float bottom;
        bool cut;
    };
    // The floor is at 0 and the hull reaches from bottom - 2 up to the box's top at bottom + 1. A
    // bottom of 2.1 keeps it 0.1 above the floor and 1.9 takes it 0.1 below; a bottom of -1.1 puts
    // the top at -0.1, under the floor.
    for (Case c : {Case{kHeight + 0.1F, false}, Case{kHeight - 0.1F, true}, Case{0.0F, true}, Case{-0.9F, true}, Case{-1.1F, false}})
    {
        SCOPED_TRACE(c.bottom);
        MeshPtr mesh = LoadSet(NavMeshTiles::GridTileSet(Floor()));
        const unsigned char* baked = mesh->getTile(0)->data;
        Carve(*mesh, {MakeBox(Vector3f(5, c.bottom + 0.5F, 5), Vector3f(0.5F, 0.5F, 0.5F))});
        EXPECT_EQ(mesh->getTile(0)->data != baked, c.cut);
        const float side = 1 + 2 * kRadius;
        EXPECT_NEAR(GroundArea(*mesh->getTile(0)), c.cut ? 100.0 - side * side : 100.0, 0.01);
    }
}

TEST(TileCarvingTest, SeededRandomBoxesKeepTheInvariantsAndConserveArea)
{
    const std::vector<unsigned char> set = NavMeshTiles::GridTileSet(FloorWithConnections());
    // The fixed seed repeats the same boxes on each run of one build; the distributions may give
    // other numbers with another standard library.
    std::mt19937 rng(1337);
    // Centres run one unit past the tile on each side, so boxes can overhang the border or miss
    // the tile. The half sizes start at 0.05, so no box is flat and a hull is expected in each
    // run.
    std::uniform_real_distribution<float> position(-1.0F, 11.0F), half(0.05F, 1.5F), angle(0.0F, 360.0F), height(-1.5F, 2.5F);
    int cut = 0;
    for (int run = 0; run < 200; ++run)
    {
        SCOPED_TRACE(run);
        const Vector3f centre(position(rng), height(rng), position(rng));
        const Vector3f extents(half(rng), half(rng), half(rng));
        const float yaw = angle(rng);
        const float tilt = run % 3 == 0 ? angle(rng) : 0.0F;
        const Box box = MakeBox(centre, extents, yaw, tilt);
        CarveHull hull;
        ASSERT_TRUE(CalculateCarveHull(hull, box.transform, box.size, box.bounds, kTileCentre, kRadius, kHeight));

        MeshPtr mesh = LoadSet(set);
        const dtMeshHeader source = *mesh->getTile(0)->header;
        const std::vector<dtOffMeshConnection> cons = Connections(*mesh->getTile(0));
        const unsigned char* baked = mesh->getTile(0)->data;
        Carve(*mesh, {box});
        const dtMeshTile& tile = *mesh->getTile(0);
        ASSERT_NE(tile.header, nullptr);
        if (tile.data == baked)
            continue;
        ++cut;
        ExpectTileInvariants(*mesh, tile, source, cons);
        // The expected hole is computed from the hull's planes on the floor square at y = 0, apart
        // from the carver's own cutting.
        EXPECT_NEAR(GroundArea(tile), 100.0 - SquareInsideHull(0, 10, 0, 10, 0, hull, kTileCentre), 0.02)
            << "box at " << centre.x << " " << centre.y << " " << centre.z << " turned " << yaw << " " << tilt;
        if (HasFailure())
            break;
    }
    EXPECT_GT(cut, 100);
}

TEST(TileCarvingTest, TheWriterTakes4096PolygonsAndRefusesMore)
{
    MeshPtr mesh = LoadSet(NavMeshTiles::GridTileSet(Floor()));
    const dtMeshTile* tile = mesh->getTile(0);
    for (int count : {4096, 4097})
    {
        SCOPED_TRACE(count);
        DynamicMesh dynamicMesh(1.0F / 1024.0F);
        for (int i = 0; i < count; ++i)
        {
            // Legs of 0.1 on a pitch of 0.125 leave gaps, so no two triangles touch.
            const float x = float(i % 64) / 8.0F, z = float(i / 64) / 8.0F;
            const Vector3f points[3] = {{x, 0, z}, {x, 0, z + 0.1F}, {x + 0.1F, 0, z}};
            dynamicMesh.AddPolygon(points, 3, i % 100, 0);
        }
        ASSERT_TRUE(dynamicMesh.FindNeighbors());
        LogCapture log;
        int size = -1;
        unsigned char* data = DynamicMeshToTile(size, dynamicMesh, tile, kTileCentre);
        if (count == 4096)
        {
            ASSERT_NE(data, nullptr);
            const dtMeshHeader& h = *reinterpret_cast<const dtMeshHeader*>(data);
            EXPECT_EQ(h.polyCount, 4096);
            EXPECT_EQ(h.bvNodeCount, 0);
            EXPECT_EQ(log.EntryCount(), 0U);
            EXPECT_GT(size, 0);
            // The caller owns the buffer and has to release it with Detour's own dtFree.
            dtFree(data);
        }
        else
        {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0);
            EXPECT_TRUE(log.HasEntry("NavMesh carving failed. Too many polygons created (4097 where maximum is 4096)", kError));
        }
    }

    // A carve of a 4096-polygon tile that gains polygons leaves the tile as it was.
    MeshPtr big = LoadSet(NavMeshTiles::GridTileSet(Floor(64)));
    const unsigned char* baked = big->getTile(0)->data;
    LogCapture log;
    // The hole from 30.7 to 32.3 touches nine cells. One vanishes, four keep a strip and four keep
    // an L of at least two pieces: 4096 - 9 + 4 + 8 = 4099, over the limit.
    Carve(*big, {MakeBox(Vector3f(31.5F, 0.5F, 31.5F), Vector3f(0.5F, 0.5F, 0.5F))});
    EXPECT_EQ(big->getTile(0)->data, baked);
    EXPECT_EQ(big->getTile(0)->header->polyCount, 4096);
    ASSERT_EQ(log.EntryCount(), 1U);
    EXPECT_EQ(log.Messages()[0].rfind("NavMesh carving failed. Too many polygons created (", 0), 0U) << log.Messages()[0];
}

TEST(TileCarvingTest, UncutPolygonsKeepTheirDetailAndCutOnesGetAFan)
{
    MeshPtr mesh = LoadSet(GridSetWithRadius(Floor(), kRadius, true));
    const dtMeshTile& source = *mesh->getTile(0);
    // Source polygons by their vertex lists, with their detail vertex.
    std::vector<std::pair<std::vector<Vector3f>, Vector3f>> baked;
    for (int p = 0; p < source.header->offMeshBase; ++p)
    {
        const float* d = &source.detailVerts[source.detailMeshes[p].vertBase * 3];
        baked.push_back({PolygonPoints(source, p), Vector3f(d[0], d[1], d[2])});
    }
    Carve(*mesh, {MakeBox(Vector3f(5, 0.5F, 5), Vector3f(0.5F, 0.5F, 0.5F))});
    const dtMeshTile& tile = *mesh->getTile(0);
    int uncut = 0, fans = 0;
    for (int p = 0; p < tile.header->offMeshBase; ++p)
    {
        const dtDetailMesh& d = tile.detailMeshes[p];
        const std::vector<Vector3f> points = PolygonPoints(tile, p);
        const int n = int(points.size());
        auto same = std::find_if(baked.begin(), baked.end(), [&](const auto& b) { return b.first == points; });
        if (same != baked.end())
        {
            ++uncut;
            ASSERT_EQ(d.vertCount, 1);
            ASSERT_EQ(d.triCount, n);
            const float* v = &tile.detailVerts[d.vertBase * 3];
            EXPECT_EQ(Vector3f(v[0], v[1], v[2]), same->second);
            // Index n, one past the polygon's own vertices, names its first detail vertex, so each
            // triangle runs to that point.
            for (int t = 0; t < n; ++t)
                EXPECT_EQ(tile.detailTris[(d.triBase + t) * 4 + 2], n);
            continue;
        }
        ++fans;
        EXPECT_EQ(d.vertCount, 0);
        ASSERT_EQ(d.triCount, n - 2);
        for (int j = 0; j < n - 2; ++j)
        {
            const unsigned short* tri = &tile.detailTris[(d.triBase + j) * 4];
            EXPECT_EQ(tri[0], 0);
            EXPECT_EQ(tri[1], j + 1);
            EXPECT_EQ(tri[2], j + 2);
            // Two flag bits per triangle edge mark the polygon's border. The middle edge is always
            // on it, the first edge only in the first triangle and the last edge only in the last:
            // a quad gives 0x5 and 0x14, a lone triangle 0x15.
            EXPECT_EQ(tri[3], 0x4 | (j == 0 ? 0x1 : 0) | (j == n - 3 ? 0x10 : 0));
        }
    }
    EXPECT_GE(uncut, 80);
    EXPECT_GE(fans, 4);
    EXPECT_EQ(tile.header->detailVertCount, uncut);
}

TEST(TileCarvingTest, ACarvedTileHasLinksForItsBordersAndIncomingConnections)
{
    // The middle tile of 3 x 3, with 30 two-way connections landing in it from its left neighbour.
    NavMeshTiles::Grid grid = Floor();
    grid.tilesX = grid.tilesZ = 3;
    for (int k = 0; k < 30; ++k)
    {
        NavMeshTiles::OffMeshConnection con;
        // Starts lie in the left tile at x = 5.5. Landings form rows at z = 10.5, 13.5 and 16.5,
        // ten to a row, and miss the hole from 14.2 to 15.8, so the carve must not lose one.
        con.start = {5.5F, 0, 10.5F + 0.3F * float(k)};
        con.end = {10.5F + float(k % 10), 0, 10.5F + 3.0F * float(k / 10)};
        grid.connections.push_back(con);
    }
    MeshPtr mesh = LoadSet(NavMeshTiles::GridTileSet(grid));
    const dtMeshTile& left = *mesh->getTile(3);
    ASSERT_EQ(left.header->offMeshConCount, 30);
    auto landings = [&] {
        const dtMeshTile& middle = *mesh->getTile(4);
        int count = 0, across = 0;
        for (int p = 0; p < middle.header->polyCount; ++p)
        {
            for (unsigned l = middle.polys[p].firstLink; l != DT_NULL_LINK; l = middle.links[l].next)
            {
                const dtPolyRef ref = middle.links[l].ref;
                count += mesh->decodePolyIdTile(ref) == 3 && int(mesh->decodePolyIdPoly(ref)) >= left.header->offMeshBase ? 1 : 0;
                // A link from a neighbour's connection can carry a side as well, but its edge is
                // 0xff, so both tests are needed to count just the links across tile borders.
                across += middle.links[l].side != 0xff && middle.links[l].edge != 0xff ? 1 : 0;
            }
        }
        return std::make_pair(count, across);
    };
    const std::pair<int, int> baked = landings();
    EXPECT_EQ(baked.first, 30);
    // Four borders with ten cells each.
    EXPECT_EQ(baked.second, 40);

    Carve(*mesh, {MakeBox(Vector3f(15, 0.5F, 15), Vector3f(0.5F, 0.5F, 0.5F))}, 4);
    // Without this the comparison could pass on a tile that had not been carved.
    ASSERT_GT(mesh->getTile(4)->header->offMeshBase, 100);
    EXPECT_EQ(landings(), baked);
}
