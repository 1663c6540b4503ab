// The manager: its registries, mesh binding and clean-up, the per-frame step with paused time,
// the avoidance sets and the hook slot; the settings' pass-through to static links.

#include "Tests/Runtime/NavMesh/NavMeshTestFixture.h"

#include <gmock/gmock.h>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// The cases drive the live manager through components and settings, then read its registries and
// crowd back. This class adds a mesh cut in two for the static-link case.
class NavMeshManagerTest : public NavMeshFixture
{
protected:
    // Two islands split by the blocked column x = 5 of one 10 x 10 tile, with one static link
    // across it at z = 2.5.
    static NavMeshTiles::Grid Islands()
    {
        NavMeshTiles::Grid grid;
        grid.cellsPerTile = 10;
        // Cell 5 covers x from 5 to 6, so walking cannot join the halves. The connection's ends at
        // 4.5 and 6.5 are the middles of the cells on either side.
        grid.blocked = [](int gx, int) { return gx == 5; };
        NavMeshTiles::OffMeshConnection con;
        con.start = {4.5F, 0, 2.5F};
        con.end = {6.5F, 0, 2.5F};
        grid.connections.push_back(con);
        return grid;
    }
};
} // namespace

TEST_F(NavMeshManagerTest, TheNavigationClassesAreRegisteredUnderTheirIdsAndBases)
{
    const struct
    {
        int id;
        const char* name;
        const char* base;
    } classes[] = {
        {126, "NavMeshLayers", "GlobalGameManager"}, {191, "OffMeshLink", "Behaviour"},
        {194, "NavMesh", "NamedObject"},             {195, "NavMeshAgent", "Behaviour"},
        {196, "NavMeshSettings", "LevelGameManager"}, {208, "NavMeshObstacle", "Behaviour"},
    };
    for (const auto& c : classes)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.name, Object::ClassIDToString(c.id));
        // The base is looked up by class id and turned back into a name, so a row fails both when
        // the id belongs to another class and when the class hangs under the wrong parent.
        EXPECT_EQ(c.base, Object::ClassIDToString(Object::GetSuperClassID(c.id)));
    }
}

// A handle is the agent's index in the registry, and removal fills the gap with the last entry.
// Traced: from A B C D, losing A gives D B C, losing C gives D B, A coming back gives D B A, and
// losing D gives A B.
TEST_F(NavMeshManagerTest, UnregisteringMovesTheLastEntryAndKeepsEveryHandleRight)
{
    LogCapture log; // no mesh: each agent warns
    NavMeshAgent* agents[4] = {&AddAgent(Vector3f(0, 0, 0), "A"), &AddAgent(Vector3f(0, 0, 0), "B"), &AddAgent(Vector3f(0, 0, 0), "C"),
                               &AddAgent(Vector3f(0, 0, 0), "D")};
    ASSERT_EQ(Manager().GetAgentCount(), 4);
    // An agent that gets moved must have its handle rewritten, or its own later removal would take
    // out some other agent.
    auto check = [&] {
        for (int i = 0; i < Manager().GetAgentCount(); ++i)
            EXPECT_EQ(Manager().GetAgent(i)->GetManagerHandle(), i);
    };
    // The first leaves: D takes its index. Then the last (C) leaves: only the count drops.
    agents[0]->SetEnabled(false);
    EXPECT_EQ(agents[0]->GetManagerHandle(), -1);
    EXPECT_EQ(Manager().GetAgent(0), agents[3]);
    check();
    agents[2]->SetEnabled(false);
    EXPECT_EQ(Manager().GetAgentCount(), 2);
    EXPECT_EQ(Manager().GetAgent(1), agents[1]);
    check();
    agents[0]->SetEnabled(true);
    // Re-enabling appends; the old index 0 now belongs to D.
    EXPECT_EQ(agents[0]->GetManagerHandle(), 2);
    agents[3]->SetEnabled(false);
    check();
    EXPECT_EQ(Manager().GetAgentCount(), 2);
}

TEST_F(NavMeshManagerTest, BindingNeedsAFirstTileWithAHeaderAndCleanupOnlyForTheBoundMesh)
{
    NavMesh& bound = Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    ASSERT_NE(Crowd(), nullptr);
    EXPECT_EQ(Manager().GetInternalNavMesh(), bound.GetInternalNavMesh());
    ASSERT_TRUE(agent.InCrowdSystem());

    NavMesh& other = NewAsset(NavMeshTiles::GridTileSet(OpenGrid()));
    // Create() is called directly and the settings do not name this asset, so the manager stays
    // with the first mesh.
    other.Create();
    Manager().CleanupMeshDependencies(other.GetInternalNavMesh());
    Manager().CleanupMeshDependencies(nullptr);
    EXPECT_NE(Crowd(), nullptr);
    EXPECT_TRUE(agent.InCrowdSystem());
    // Freeing the other asset's mesh leaves the bound one alone too.
    other.Cleanup();
    EXPECT_TRUE(agent.InCrowdSystem());

    // A set whose slot 0 is empty and whose only tile sits in slot 1.
    NavMeshTiles::Grid grid = OpenGrid();
    const dtNavMeshParams params = NavMeshTiles::GridParams(grid);
    const std::vector<NavMeshTiles::TileInput> tiles = NavMeshTiles::GridTiles(grid);
    const std::vector<unsigned char> set = NavMeshTiles::BuildTileSet(
        params, {NavMeshTiles::SavedTile{}, NavMeshTiles::SavedTile{NavMeshTiles::EncodeTileRef(params, 1, 1), NavMeshTiles::BuildTile(tiles[1])}});
    NavMesh& headless = Bind(set);
    // The mesh itself loads; it is the manager that turns it down, because slot 0 has no header.
    ASSERT_NE(headless.GetInternalNavMesh(), nullptr);
    EXPECT_EQ(headless.GetInternalNavMesh()->getTile(0)->header, nullptr);
    EXPECT_EQ(Crowd(), nullptr);
    EXPECT_FALSE(agent.InCrowdSystem());
    EXPECT_EQ(Manager().GetInternalNavMesh(), nullptr);
    EXPECT_EQ(Manager().GetInternalNavMeshQuery(), nullptr);
    // Registration and crowd membership are separate: losing the crowd ends just the second, which
    // is what lets a later bind find the agent again.
    EXPECT_EQ(agent.GetManagerHandle(), 0) << "the agent stays registered";

    // Binding the first mesh again brings the agent back.
    m_Settings->SetNavMesh(&bound);
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(agent.InCrowdSystem());
    // Freeing the bound mesh detaches everything.
    bound.Cleanup();
    EXPECT_EQ(Crowd(), nullptr);
    EXPECT_FALSE(agent.InCrowdSystem());
}

// Each set is copied, its three sampling counts are overwritten with those of set 0, and the whole
// struct is compared with set 0, so a difference in any other field shows without naming the
// fields.
TEST_F(NavMeshManagerTest, AvoidanceSetsDifferFromSetZeroOnlyInTheSamplingCounts)
{
    Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    const dtObstacleAvoidanceParams& base = *Crowd()->getObstacleAvoidanceParams(0);
    // Row set - 1 holds divs, rings and depth: set 3 reads row 2, which is 7, 2, 3.
    const unsigned char counts[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int set = 1; set <= 4; ++set)
    {
        dtObstacleAvoidanceParams params = *Crowd()->getObstacleAvoidanceParams(set);
        EXPECT_EQ(params.adaptiveDivs, counts[set - 1][0]) << set;
        EXPECT_EQ(params.adaptiveRings, counts[set - 1][1]) << set;
        EXPECT_EQ(params.adaptiveDepth, counts[set - 1][2]) << set;
        params.adaptiveDivs = base.adaptiveDivs;
        params.adaptiveRings = base.adaptiveRings;
        params.adaptiveDepth = base.adaptiveDepth;
        EXPECT_EQ(std::memcmp(&params, &base, sizeof(params)), 0) << set;
    }
}

TEST_F(NavMeshManagerTest, APausedFrameRunsTheLinkStepsAndLeavesTheAgentsAlone)
{
    NavMeshTiles::Grid grid = OpenGrid();
    Bind(NavMeshTiles::GridTileSet(grid));
    NavMeshAgent& agent = AddAgent(Vector3f(2.5F, 0, 2.5F));
    ASSERT_TRUE(agent.SetDestination(Vector3f(15.5F, 0, 15.5F)));
    // The path arrives, then the agent walks.
    for (int i = 0; i < 5; ++i)
        RunFrame(0.02);
    // Without this the pause checks would also pass for an agent that had not started to walk.
    ASSERT_GT(CrowdPosition(agent).x, 2.5F);
    Quarn::GameObject& ends = NewGameObject("Ends");
    Quarn::GameObject& start = NewGameObject("Start", &ends.GetComponentTransform());
    Quarn::GameObject& end = NewGameObject("End", &ends.GetComponentTransform());
    start.GetComponentTransform().SetPosition(Vector3f(4.5F, 0, 12.5F));
    end.GetComponentTransform().SetPosition(Vector3f(6.5F, 0, 12.5F));
    OffMeshLink& link = AddComponentOfClass<OffMeshLink>(ends, ClassID_OffMeshLink);
    link.SetAutoUpdatePositions(true);
    link.SetStart(&start.GetComponentTransform());
    link.SetEnd(&end.GetComponentTransform());
    link.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The link has to be pending before the paused frame, since the cleared flag is read below as
    // proof that the frame handled it.
    ASSERT_TRUE(link.GetNeedsUpdate());

    const Vector3f position = TransformOf(agent).GetPosition();
    const Vector3f crowd = CrowdPosition(agent);
    GetTimeManager().SetTimeScale(0.0F);
    RunFrame(0.02);
    ASSERT_EQ(GetTimeManager().GetDeltaTime(), 0.0F);
    EXPECT_NE(link.GetDynamicLinkRef(), 0u) << "the link steps ran";
    EXPECT_FALSE(link.GetNeedsUpdate());
    EXPECT_EQ(TransformOf(agent).GetPosition(), position);
    EXPECT_EQ(CrowdPosition(agent), crowd);

    GetTimeManager().SetTimeScale(1.0F);
    RunFrame(0.02);
    EXPECT_NE(CrowdPosition(agent), crowd);
}

TEST_F(NavMeshManagerTest, SettingsPassStaticLinkAccessCostAndOwnerThrough)
{
    NavMeshTiles::Grid grid = Islands();
    // Without a mesh the setters report false instead of following a null pointer.
    EXPECT_FALSE(m_Settings->SetOffMeshPolyAccess(1, true)) << "no mesh bound";
    EXPECT_FALSE(m_Settings->SetOffMeshPolyInstanceID(1, 5));
    EXPECT_EQ(m_Settings->GetInternalNavMesh(), nullptr);

    NavMesh& asset = Bind(NavMeshTiles::GridTileSet(grid));
    dtNavMesh* mesh = asset.GetInternalNavMesh();
    ASSERT_EQ(m_Settings->GetInternalNavMesh(), mesh);
    const dtMeshTile* tile = mesh->getTile(0);
    // Off-mesh polygons follow the ground polygons in a tile, so the base reference with
    // offMeshBase in its polygon bits names the first connection, here the only one.
    const dtPolyRef link = mesh->getPolyRefBase(tile) | dtPolyRef(tile->header->offMeshBase);
    EXPECT_TRUE(m_Settings->SetOffMeshPolyInstanceID(link, 1234));
    EXPECT_TRUE(m_Settings->SetOffMeshPolyCostOverride(link, 6.5F));
    EXPECT_TRUE(m_Settings->SetOffMeshPolyAccess(link, false));
    const dtOffMeshConnection* con = nullptr;
    const dtPoly* poly = nullptr;
    // Both pointers lead into the mesh, so the later flag checks see each access change without
    // another lookup.
    ASSERT_TRUE(mesh->getOffMeshConnectionAndPoly(link, &con, &poly));
    EXPECT_EQ(con->instanceID, 1234u);
    EXPECT_EQ(con->costOverride, 6.5F);
    // Access is stored in the polygon's flags: 0 closes the link, since a Detour filter passes
    // only polygons that share a flag with its include mask, and 1 opens it.
    EXPECT_EQ(poly->flags, 0u);
    EXPECT_TRUE(m_Settings->SetOffMeshPolyAccess(link, true));
    EXPECT_EQ(poly->flags, 1u);
    // A ground polygon is no link.
    EXPECT_FALSE(m_Settings->SetOffMeshPolyAccess(mesh->getPolyRefBase(tile), true));
}

TEST_F(NavMeshManagerTest, CleanupEmptiesTheHookSlotSoNoLoopCallsADestroyedManager)
{
    Bind(NavMeshTiles::GridTileSet(OpenGrid()));
    ASSERT_NE(gPlayerLoopCallbacks[kNavMeshUpdate], nullptr);
    CleanupNavMeshManager();
    EXPECT_EQ(GetNavMeshManager(), nullptr);
    EXPECT_EQ(gPlayerLoopCallbacks[kNavMeshUpdate], nullptr);
    // A frame with the slot empty has to skip the navigation step and carry on.
    RunFrame(0.02);
    InitializeNavMeshManager();
    EXPECT_NE(gPlayerLoopCallbacks[kNavMeshUpdate], nullptr);
}
