// Local queries: surface moves, both ray casts, neighbourhoods and wall segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Tests/External/Recast/NavMeshFixture.h"
#include "Tests/Support/NavMeshTileBuilder.h"

namespace
{
// A small mesh from tiles built here, loaded as a tile set (tile i in slot i).
struct SmallMesh
{
    explicit SmallMesh(const std::vector<NavMeshTiles::TileInput>& tiles)
    {
        dtNavMeshParams params;
        params.orig[0] = params.orig[1] = params.orig[2] = 0;
        params.tileWidth = params.tileHeight = 10;
        params.maxTiles = 4;
        params.maxPolys = 16;
        std::vector<NavMeshTiles::SavedTile> saved;
        for (size_t i = 0; i < tiles.size(); ++i)
            saved.push_back({NavMeshTiles::EncodeTileRef(params, 1, static_cast<unsigned int>(i)), NavMeshTiles::BuildTile(tiles[i])});
        dtStatus status;
        mesh = LoadTileSet(NavMeshTiles::BuildTileSet(params, saved), &status);
        EXPECT_EQ(DT_SUCCESS, status);
        query.reset(dtAllocNavMeshQuery(mesh.get(), 64));
    }
    dtPolyRef Ref(int slot, int poly) const
    {
        return mesh->encodePolyId(1, static_cast<unsigned int>(slot), static_cast<unsigned int>(poly));
    }
    NavMeshPtr mesh;
    NavMeshQueryPtr query;
};

NavMeshTiles::Polygon Quad(float x0, float z0, float x1, float z1, unsigned char area = 0)
{
    NavMeshTiles::Polygon quad;
    quad.verts = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
    quad.area = area;
    return quad;
}

NavMeshTiles::TileInput Tile(int x, int y, std::vector<NavMeshTiles::Polygon> polygons)
{
    NavMeshTiles::TileInput tile;
    tile.x = x;
    tile.y = y;
    tile.bmin = {static_cast<float>(x * 10), -1, static_cast<float>(y * 10)};
    tile.bmax = {static_cast<float>(x * 10 + 10), 2, static_cast<float>(y * 10 + 10)};
    tile.polygons = std::move(polygons);
    return tile;
}

class DetourLocal : public ::testing::Test
{
protected:
    DetourLocal() : nav(NavMeshTiles::PathScenario()) {}
    LoadedGrid nav;
};

TEST_F(DetourLocal, MoveAlongSurfaceSlidesAlongTheWall)
{
    const float start[3] = {18.5f, 0, 12.5f};
    const float end[3] = {20.5f, 0, 13.5f};
    float result[3];
    dtPolyRef visited[8];
    int count = 0;
    EXPECT_EQ(DT_SUCCESS, nav.query->moveAlongSurface(nav.Cell(18, 12), start, end, &nav.filter, result, visited, &count, 8));
    EXPECT_EQ(19, result[0]);
    EXPECT_EQ(0, result[1]);
    EXPECT_EQ(13.5f, result[2]);
    EXPECT_EQ((std::vector<dtPolyRef>{nav.Cell(18, 12), nav.Cell(18, 13)}), std::vector<dtPolyRef>(visited, visited + count));

    // A goal inside the start polygon is reached as it is.
    const float inside[3] = {18.9f, 0, 12.1f};
    EXPECT_EQ(DT_SUCCESS, nav.query->moveAlongSurface(nav.Cell(18, 12), start, inside, &nav.filter, result, visited, &count, 8));
    EXPECT_EQ(0, std::memcmp(inside, result, sizeof(result)));
    EXPECT_EQ(1, count);

    // Across open cells, with too small a visited buffer.
    const float far[3] = {14.5f, 0, 12.5f};
    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL,
        nav.query->moveAlongSurface(nav.Cell(18, 12), start, far, &nav.filter, result, visited, &count, 2));
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, std::memcmp(far, result, sizeof(result)));

    dtQueryFilter none;
    none.setIncludeFlags(0);
    EXPECT_EQ(DT_FAILURE, nav.query->moveAlongSurface(nav.Cell(18, 12), start, end, &none, result, visited, &count, 8));
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, nav.query->moveAlongSurface(0, start, end, &nav.filter, result, visited, &count, 8));
}

TEST_F(DetourLocal, RaycastStopsAtWallsAndPassesOpenGround)
{
    float t = 0, hit[3], normal[3];
    dtPolyRef path[8];
    int count = 0;
    const float start[3] = {17.5f, 0, 12.5f};
    const float wall[3] = {20.5f, 0, 12.5f};
    EXPECT_EQ(DT_SUCCESS, nav.query->raycast(nav.Cell(17, 12), start, wall, &nav.filter, &t, hit, normal, path, &count, 8));
    EXPECT_FLOAT_EQ(0.5f, t);
    EXPECT_EQ((std::vector<float>{-1, 0, 0}), std::vector<float>(normal, normal + 3));
    EXPECT_FLOAT_EQ(19, hit[0]);
    EXPECT_FLOAT_EQ(12.5f, hit[2]);
    EXPECT_EQ((std::vector<dtPolyRef>{nav.Cell(17, 12), nav.Cell(18, 12)}), std::vector<dtPolyRef>(path, path + count));

    // Ending on open ground: t is the largest float and the path holds every polygon crossed.
    const float open[3] = {13.5f, 0, 12.7f};
    EXPECT_EQ(DT_SUCCESS, nav.query->raycast(nav.Cell(17, 12), start, open, &nav.filter, &t, hit, normal, path, &count, 8));
    EXPECT_EQ(FLT_MAX, t);
    EXPECT_EQ((std::vector<dtPolyRef>{nav.Cell(17, 12), nav.Cell(16, 12), nav.Cell(15, 12), nav.Cell(14, 12), nav.Cell(13, 12)}),
        std::vector<dtPolyRef>(path, path + count));
    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL,
        nav.query->raycast(nav.Cell(17, 12), start, open, &nav.filter, &t, hit, normal, path, &count, 3));
    EXPECT_EQ(3, count);
    EXPECT_EQ(FLT_MAX, t);
}

TEST(DetourLocalHeights, RaycastHitHeightFollowsTheWallEdge)
{
    // One quad whose +x edge rises from y 0 at z 0 to y 1 at z 1.
    NavMeshTiles::Polygon slope;
    slope.verts = {{0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {1, 0, 0}};
    SmallMesh small({Tile(0, 0, {slope})});
    const dtQueryFilter filter;
    const float start[3] = {0.5f, 0, 0.25f};
    const float end[3] = {1.5f, 0, 0.25f};
    float t = 0, hit[3], normal[3];
    dtPolyRef path[4];
    int count = 0;
    EXPECT_EQ(DT_SUCCESS, small.query->raycast(small.Ref(0, 0), start, end, &filter, &t, hit, normal, path, &count, 4));
    EXPECT_FLOAT_EQ(0.5f, t);
    EXPECT_FLOAT_EQ(1, hit[0]);
    EXPECT_FLOAT_EQ(0.25f, hit[1]);
    EXPECT_FLOAT_EQ(0.25f, hit[2]);
    EXPECT_EQ((std::vector<float>{-1, 0, 0}), std::vector<float>(normal, normal + 3));
}

class FixedHeight : public dtHeightQuery
{
public:
    dtStatus getHeight(const dtMeshTile*, const dtPoly*, const float*, float* height) const override
    {
        *height = 7;
        return DT_SUCCESS;
    }
};

TEST(DetourLocalHeights, HeightsFromDetailMeshesConnectionsAndHeightMeshes)
{
    // A quad rising along x (y = x), its detail fan around a centre vertex, and a connection
    // lying on it from x 0.2 to x 0.8.
    NavMeshTiles::Polygon slope;
    slope.verts = {{0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, 0}};
    NavMeshTiles::TileInput tile = Tile(0, 0, {slope});
    tile.centreDetail = true;
    NavMeshTiles::OffMeshConnection con;
    con.start = {0.2f, 0.2f, 0.5f};
    con.end = {0.8f, 0.8f, 0.5f};
    con.radius = 0.1f;
    tile.connections.push_back(con);
    SmallMesh small({tile});
    const dtPolyRef ground = small.Ref(0, 0);
    const dtPolyRef connection = small.Ref(0, 1);

    float h = 0;
    const float p[3] = {0.25f, 3, 0.5f};
    EXPECT_EQ(DT_SUCCESS, small.query->getPolyHeight(ground, p, &h));
    EXPECT_FLOAT_EQ(0.25f, h);
    // On a connection the height follows the distances to its two ends.
    const float q[3] = {0.35f, 0.35f, 0.5f};
    EXPECT_EQ(DT_SUCCESS, small.query->getPolyHeight(connection, q, &h));
    EXPECT_FLOAT_EQ(0.35f, h);
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, small.query->getPolyHeight(0, p, &h));
    float closest[3];
    EXPECT_EQ(DT_SUCCESS, small.query->closestPointOnPoly(connection, q, closest));
    // The nearer end, as snapped onto the ground when the tile was added.
    EXPECT_NEAR(0.2f, closest[0], 1e-6f);
    EXPECT_NEAR(0.2f, closest[1], 1e-6f);
    EXPECT_NEAR(0.5f, closest[2], 1e-6f);

    // An installed height query answers for ground polygons.
    FixedHeight fixed;
    small.query->setHeightQuery(&fixed);
    EXPECT_EQ(DT_SUCCESS, small.query->getPolyHeight(ground, p, &h));
    EXPECT_EQ(7, h);
    small.query->setHeightQuery(nullptr);

    // With a height mesh in the detail arrays the mesh takes its heights from the polygon's own fan.
    std::vector<unsigned char> blob = NavMeshTiles::BuildTile(tile);
    const uint32_t heightMesh = DT_TILE_HAS_HEIGHT_MESH;
    std::memcpy(blob.data() + offsetof(dtMeshHeader, flags), &heightMesh, 4);
    dtNavMeshParams params = *small.mesh->getParams();
    NavMeshPtr mesh(dtAllocNavMesh());
    ASSERT_EQ(DT_SUCCESS, mesh->init(&params, 1));
    std::vector<uint32_t> words(blob.size() / 4);
    std::memcpy(words.data(), blob.data(), blob.size());
    dtTileRef ref = 0;
    ASSERT_EQ(DT_SUCCESS, mesh->addTile(reinterpret_cast<unsigned char*>(words.data()), static_cast<int>(blob.size()), 0, 0, &ref));
    NavMeshQueryPtr query(dtAllocNavMeshQuery(mesh.get(), 0));
    EXPECT_EQ(DT_FAILURE, query->getPolyHeight(ref, p, &h));
    EXPECT_EQ(DT_SUCCESS, query->closestPointOnPoly(ref, p, closest));
    EXPECT_FLOAT_EQ(0.25f, closest[1]);
}

TEST(DetourLocalHeights, SimpleRaycastCostsAndExcludedPolygons)
{
    // Area 0 from x 0 to 1, area 2 from x 1 to 2.
    SmallMesh small({Tile(0, 0, {Quad(0, 0, 1, 1), Quad(1, 0, 2, 1, 2)})});
    const float start[3] = {0.5f, 0, 0.5f};
    const float end[3] = {1.5f, 0, 0.5f};
    dtQueryFilter filter;
    filter.setAreaCost(2, 3);
    float t = 0, normal[3], cost = 0, height = 0;
    unsigned int flags = 0;
    EXPECT_EQ(DT_SUCCESS, small.query->simpleRaycast(small.Ref(0, 0), start, end, &filter, &t, normal, &flags, &cost, &height));
    EXPECT_EQ(1, t);
    EXPECT_FLOAT_EQ(0.5f * 1 + 0.5f * 3, cost);
    EXPECT_EQ(4u, flags);
    EXPECT_EQ((std::vector<float>{0, 0, 0}), std::vector<float>(normal, normal + 3));

    filter.setIncludeFlags(1);
    EXPECT_EQ(DT_SUCCESS, small.query->simpleRaycast(small.Ref(0, 0), start, end, &filter, &t, normal, &flags, &cost, &height));
    EXPECT_FLOAT_EQ(0.5f, t);
    EXPECT_EQ(3.4028235e38f, cost);
    EXPECT_EQ(4u, flags) << "the flags of the polygon the filter refused";
    EXPECT_EQ(0, height);

    // Out through a wall: t at the crossing, no flags, the wall's normal.
    const float out[3] = {0.5f, 0, 2.5f};
    EXPECT_EQ(DT_SUCCESS, small.query->simpleRaycast(small.Ref(0, 0), start, out, &filter, &t, normal, &flags, &cost, &height));
    EXPECT_FLOAT_EQ(0.25f, t);
    EXPECT_EQ(0u, flags);
    EXPECT_FLOAT_EQ(0, normal[0]);
    EXPECT_FLOAT_EQ(1, std::fabs(normal[2]));
}

TEST(DetourLocalHeights, WallSegmentsOfAPartlySharedBorderEdge)
{
    // The left tile is one quad; the right tile covers only z 0..5 of their common border.
    SmallMesh small({Tile(0, 0, {Quad(0, 0, 10, 10)}), Tile(1, 0, {Quad(10, 0, 20, 5)})});
    const dtPolyRef left = small.Ref(0, 0);
    const dtPolyRef right = small.Ref(1, 0);
    float segs[16 * 6];
    dtPolyRef refs[16];
    int count = 0;
    const dtQueryFilter filter;
    ASSERT_EQ(DT_SUCCESS, small.query->getPolyWallSegments(left, &filter, segs, refs, &count, 16));
    const float cut = 10 - 10 * 127.0f / 255.0f; // where the shared part ends, to the byte
    struct Segment
    {
        float ax, az, bx, bz;
        dtPolyRef ref;
    };
    // Edges in order from the one ending at vertex 0; the +x edge runs from z 10 to z 0.
    const Segment expected[] = {
        {10, 0, 0, 0, 0},
        {0, 0, 0, 10, 0},
        {0, 10, 10, 10, 0},
        {10, cut, 10, 0, right},
        {10, 10, 10, cut, 0},
    };
    ASSERT_EQ(5, count);
    for (int i = 0; i < count; ++i)
    {
        const Segment& e = expected[i];
        EXPECT_NEAR(e.ax, segs[i * 6 + 0], 1e-5f) << i;
        EXPECT_NEAR(e.az, segs[i * 6 + 2], 1e-5f) << i;
        EXPECT_NEAR(e.bx, segs[i * 6 + 3], 1e-5f) << i;
        EXPECT_NEAR(e.bz, segs[i * 6 + 5], 1e-5f) << i;
        EXPECT_EQ(e.ref, refs[i]) << i;
    }

    // Without references only walls are reported; a short buffer says so.
    ASSERT_EQ(DT_SUCCESS, small.query->getPolyWallSegments(left, &filter, segs, nullptr, &count, 16));
    EXPECT_EQ(4, count);
    EXPECT_NEAR(cut, segs[3 * 6 + 5], 1e-5f);
    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL, small.query->getPolyWallSegments(left, &filter, segs, refs, &count, 3));
    EXPECT_EQ(3, count);
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, small.query->getPolyWallSegments(0, &filter, segs, refs, &count, 16));
}

TEST_F(DetourLocal, NeighbourhoodOfRadiusZeroKeepsPolygonsTouchingTheCentre)
{
    // The centre is the corner shared by four tiles.
    const float centre[3] = {10, 0, 10};
    dtPolyRef result[16], parent[16];
    int count = 0;
    EXPECT_EQ(DT_SUCCESS, nav.query->findLocalNeighbourhood(nav.Cell(9, 9), centre, 0, &nav.filter, result, parent, &count, 16));
    std::vector<dtPolyRef> found(result, result + count);
    EXPECT_EQ(nav.Cell(9, 9), found[0]);
    EXPECT_EQ(0u, parent[0]);
    std::sort(found.begin(), found.end());
    std::vector<dtPolyRef> expected = {nav.Cell(9, 9), nav.Cell(10, 9), nav.Cell(9, 10), nav.Cell(10, 10)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, found);

    // Away from any corner only the start is within radius 0.
    const float mid[3] = {9.5f, 0, 9.5f};
    EXPECT_EQ(DT_SUCCESS, nav.query->findLocalNeighbourhood(nav.Cell(9, 9), mid, 0, &nav.filter, result, parent, &count, 16));
    EXPECT_EQ(1, count);
    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL,
        nav.query->findLocalNeighbourhood(nav.Cell(9, 9), centre, 0, &nav.filter, result, parent, &count, 2));
    EXPECT_EQ(2, count);
}
} // namespace
