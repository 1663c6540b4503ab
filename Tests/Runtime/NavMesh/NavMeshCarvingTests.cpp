// The carving update over a bound mesh: which tiles it restores and carves as obstacles appear,
// move and leave, order independence, every tile slot, refused tiles, and an agent walking
// around a carved box.

#include "Tests/Runtime/NavMesh/NavMeshTestFixture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/NavMesh/Carving/NavMeshCarving.h"
#include "Tests/Runtime/NavMesh/CarvingTestSupport.h"

using namespace CarvingTest;

namespace
{
// Tiles whose agent radius is exact in binary, so that box edges can be made to touch.
const float kCarveRadius = 0.25F;

class NavMeshCarvingTest : public NavMeshFixture
{
protected:
    // A carving box with half-extents (r, h, r) standing on the floor at (x, z).
    static NavMeshObstacle& AddBox(float x, float z, float r = 0.5F, float h = 0.5F)
    {
        Quarn::GameObject& gameObject = NewGameObject("Box");
        gameObject.GetComponentTransform().SetPosition(Vector3f(x, h, z));
        NavMeshObstacle& obstacle = AddComponentOfClass<NavMeshObstacle>(gameObject, ClassID_NavMeshObstacle);
        obstacle.SetRadius(r);
        obstacle.SetHeight(h);
        obstacle.SetCarving(true);
        obstacle.AwakeFromLoad(kDefaultAwakeFromLoad);
        return obstacle;
    }
    static NavMeshCarving& Carving() { return *Manager().GetCarvingSystem(); }
    dtNavMesh& Mesh() const { return *m_Settings->GetInternalNavMesh(); }
    // A restore advances a slot's salt, so a touched tile gets a new reference (a freed blob's
    // address may come back).
    std::vector<dtTileRef> TileRefs() const
    {
        std::vector<dtTileRef> refs;
        for (int t = 0; t < Mesh().getMaxTiles(); ++t)
            refs.push_back(Mesh().getTileRef(Mesh().getTile(t)));
        return refs;
    }
    std::vector<unsigned char> Blob(int slot) const
    {
        const dtMeshTile& tile = *Mesh().getTile(slot);
        return std::vector<unsigned char>(tile.data, tile.data + tile.dataSize);
    }
    double Area(int slot) const { return GroundArea(*Mesh().getTile(slot)); }
    static NavMeshTiles::Grid OneTile()
    {
        NavMeshTiles::Grid grid;
        grid.cellsPerTile = 10;
        return grid;
    }
};

const double kCarvedBox = 100.0 - (1 + 2 * kCarveRadius) * (1 + 2 * kCarveRadius);
} // namespace

TEST_F(NavMeshCarvingTest, OnlyTilesThatObstaclesEnterOrLeaveAreRebuilt)
{
    Bind(GridSetWithRadius(OpenGrid(), kCarveRadius));
    EXPECT_FALSE(Carving().Carve());

    NavMeshObstacle& box = AddBox(5, 5);
    const std::vector<dtTileRef> baked = TileRefs();
    EXPECT_TRUE(Carving().Carve());
    std::vector<dtTileRef> now = TileRefs();
    EXPECT_NE(now[0], baked[0]);
    EXPECT_NEAR(Area(0), kCarvedBox, 0.01);
    EXPECT_EQ(std::vector<dtTileRef>(now.begin() + 1, now.end()), std::vector<dtTileRef>(baked.begin() + 1, baked.end()));

    // Nothing dirty: no tile is touched.
    EXPECT_FALSE(Carving().Carve());
    EXPECT_EQ(TileRefs(), now);

    // An obstacle that leaves before it ever carved vacates nothing.
    NavMeshObstacle& passing = AddBox(15, 15);
    passing.SetEnabled(false);
    EXPECT_FALSE(Carving().Carve());
    EXPECT_EQ(TileRefs(), now);

    // From tile 0 to tile 1: 0 is restored to its baked polygons, 1 is carved, 2 and 3 stay.
    TransformOf(box).SetPosition(Vector3f(15, 0.5F, 5));
    EXPECT_TRUE(Carving().Carve());
    const std::vector<dtTileRef> moved = TileRefs();
    EXPECT_NE(moved[0], now[0]);
    EXPECT_EQ(Mesh().getTile(0)->header->polyCount, 100);
    EXPECT_NEAR(Area(0), 100.0, 1e-9);
    EXPECT_NE(moved[1], now[1]);
    EXPECT_NEAR(Area(1), kCarvedBox, 0.01);
    EXPECT_EQ(moved[2], now[2]);
    EXPECT_EQ(moved[3], now[3]);

    // Disabling it restores tile 1 alone.
    box.SetEnabled(false);
    EXPECT_TRUE(Carving().Carve());
    EXPECT_EQ(Mesh().getTile(1)->header->polyCount, 100);
    EXPECT_EQ(TileRefs()[0], moved[0]);
    EXPECT_FALSE(Carving().Carve());
}

TEST_F(NavMeshCarvingTest, ABoxThatOnlyTouchesATilesWidenedBoxLeavesItAlone)
{
    Bind(GridSetWithRadius(OpenGrid(), kCarveRadius));
    const std::vector<dtTileRef> baked = TileRefs();
    // Tile 0 widened reaches x = 10.25; this box starts there.
    AddBox(10.75F, 5);
    EXPECT_TRUE(Carving().Carve());
    const std::vector<dtTileRef> now = TileRefs();
    EXPECT_EQ(now[0], baked[0]);
    EXPECT_NE(now[1], baked[1]);
    EXPECT_EQ(now[2], baked[2]);
    EXPECT_EQ(now[3], baked[3]);
    // A hair further in, it is carved.
    AddBox(10.74F, 7);
    EXPECT_TRUE(Carving().Carve());
    EXPECT_NE(TileRefs()[0], baked[0]);
}

TEST_F(NavMeshCarvingTest, TheOrderOfRegistrationDoesNotChangeTheCarvedTile)
{
    const std::vector<unsigned char> set = GridSetWithRadius(OpenGrid(), kCarveRadius);
    auto carved = [&](bool reversed) {
        Bind(set);
        const Vector3f at[2] = {{4, 0, 5}, {5.2F, 0, 5.6F}};
        NavMeshObstacle* boxes[2];
        for (int i = 0; i < 2; ++i)
        {
            const Vector3f& p = at[reversed ? 1 - i : i];
            boxes[i] = &AddBox(p.x, p.z, 0.5F + 0.1F * float(reversed ? 1 - i : i));
        }
        EXPECT_TRUE(Carving().Carve());
        std::vector<unsigned char> blob = Blob(0);
        for (NavMeshObstacle* box : boxes)
            box->SetEnabled(false);
        return blob;
    };
    const std::vector<unsigned char> forward = carved(false);
    const std::vector<unsigned char> backward = carved(true);
    EXPECT_GT(forward.size(), 0U);
    EXPECT_TRUE(forward == backward);
}

TEST_F(NavMeshCarvingTest, EveryTileSlotIsVisitedAndARefusedTileIsRestoredAtOnce)
{
    // Tile 0's record is empty: three tiles in use in slots 1 to 3.
    NavMeshTiles::Grid grid = OpenGrid();
    const dtNavMeshParams params = NavMeshTiles::GridParams(grid);
    std::vector<NavMeshTiles::TileInput> tiles = NavMeshTiles::GridTiles(grid);
    std::vector<NavMeshTiles::SavedTile> saved = {{0, {}}};
    for (size_t i = 1; i < tiles.size(); ++i)
        saved.push_back({NavMeshTiles::EncodeTileRef(params, 1, unsigned(i)), NavMeshTiles::BuildTile(tiles[i])});
    Bind(NavMeshTiles::BuildTileSet(params, saved));
    ASSERT_EQ(Mesh().getTileCount(), 3);
    AddBox(15, 15);
    EXPECT_TRUE(Carving().Carve());
    EXPECT_NEAR(Area(3), 100.0 - 1.6 * 1.6, 0.01);

    // 144 cells less 16 blocked: exactly the 128 polygons a reference can address, so any carve
    // that adds polygons is refused by the mesh.
    NavMeshTiles::Grid full;
    full.cellsPerTile = 12;
    full.blocked = [](int gx, int gz) { return gx >= 8 && gz >= 8; };
    dtNavMeshParams fullParams = NavMeshTiles::GridParams(full);
    fullParams.maxPolys = 128;
    const std::vector<NavMeshTiles::TileInput> fullTiles = NavMeshTiles::GridTiles(full);
    Bind(NavMeshTiles::BuildTileSet(fullParams, {{NavMeshTiles::EncodeTileRef(fullParams, 1, 0), NavMeshTiles::BuildTile(fullTiles[0])}}));
    ASSERT_EQ(Mesh().getTile(0)->header->polyCount, 128);
    AddBox(3.5F, 3.5F);
    EXPECT_TRUE(Carving().Carve());
    ASSERT_NE(Mesh().getTile(0)->header, nullptr);
    EXPECT_EQ(Mesh().getTile(0)->header->polyCount, 128);
}

TEST_F(NavMeshCarvingTest, AnAgentWalksAroundACarvedBoxAndStraightOnceItMoves)
{
    const std::vector<unsigned char> set = NavMeshTiles::GridTileSet(OneTile());
    Bind(set);
    const float radius = Mesh().getTile(0)->header->walkableRadius;
    const float grown = 0.5F + radius;
    NavMeshAgent& agent = AddAgent(Vector3f(1, 0, 5));
    NavMeshObstacle& box = AddBox(5, 5);
    box.SetMoveThreshold(0.5F);
    const Vector3f destination(9, 0, 5);
    ASSERT_TRUE(agent.SetDestination(destination));
    RunFrame(0.02);

    auto corners = [&] {
        const dtCrowdAgent& a = *Crowd()->getAgent(agent.GetAgentHandle());
        std::vector<Vector3f> out;
        for (int i = 0; i < a.ncorners; ++i)
            out.push_back(Vector3f(a.cornerVerts[i * 3], a.cornerVerts[i * 3 + 1], a.cornerVerts[i * 3 + 2]));
        return out;
    };
    const std::vector<Vector3f> around = corners();
    ASSERT_GE(around.size(), 2U);
    // The first corner is a corner of the grown box.
    EXPECT_NEAR(std::fabs(around[0].x - 5), grown, 0.01);
    EXPECT_NEAR(std::fabs(around[0].z - 5), grown, 0.01);

    bool arrived = false;
    for (int frame = 0; frame < 1000 && !arrived; ++frame)
    {
        RunFrame(0.02);
        const Vector3f p = CrowdPosition(agent);
        ASSERT_FALSE(std::fabs(p.x - 5) < grown - 0.01F && std::fabs(p.z - 5) < grown - 0.01F) << "frame " << frame << " at " << p.x << " " << p.z;
        arrived = std::fabs(p.x - destination.x) < 0.05F && std::fabs(p.z - destination.z) < 0.05F;
    }
    EXPECT_TRUE(arrived);

    // Aside by more than its threshold: the way back is straight the frame after.
    TransformOf(box).SetPosition(Vector3f(5, 0.5F, 8.5F));
    ASSERT_TRUE(agent.SetDestination(Vector3f(1, 0, 5)));
    RunFrame(0.02);
    const std::vector<Vector3f> straight = corners();
    ASSERT_EQ(straight.size(), 1U);
    EXPECT_NEAR(straight[0].x, 1.0F, 1e-4);
    EXPECT_NEAR(straight[0].z, 5.0F, 1e-4);

    // Disabled, the baked tile is back.
    box.SetEnabled(false);
    RunFrame(0.02);
    MeshPtr bakedMesh = LoadSet(set);
    const dtMeshTile& baked = *bakedMesh->getTile(0);
    const dtMeshTile& tile = *Mesh().getTile(0);
    ASSERT_EQ(tile.header->polyCount, baked.header->polyCount);
    ASSERT_EQ(tile.header->vertCount, baked.header->vertCount);
    EXPECT_TRUE(std::equal(tile.verts, tile.verts + 3 * tile.header->vertCount, baked.verts));
    for (int p = 0; p < tile.header->polyCount; ++p)
    {
        EXPECT_TRUE(std::equal(tile.polys[p].verts, tile.polys[p].verts + 6, baked.polys[p].verts)) << p;
        EXPECT_TRUE(std::equal(tile.polys[p].neis, tile.polys[p].neis + 6, baked.polys[p].neis)) << p;
    }
}
