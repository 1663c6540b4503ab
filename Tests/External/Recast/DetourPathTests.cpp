// Path searches and straight paths on the 3 x 3 tile scenario: a wall along x = 19 with a gap at
// z = 9, an L corridor, a sealed island and one off-mesh connection across the wall.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Tests/External/Recast/NavMeshFixture.h"
#include "Tests/Support/NavMeshTileBuilder.h"

namespace
{
// Checks sliced path searches and the corners pulled from them against exact expected results on a
// grid of one-unit cells. Tests name polygons by cell, turn the cells into references through the
// loaded mesh, and compare them with the corridor a search returns; that corridor then goes into
// the straight path call. Most tests run a search in one go, while the last two drive init, update
// and finalize by hand, in that order, to look at a search stopped halfway. The fixture is built
// anew for each test, so changed costs and removed tiles do not carry over.
struct Cell
{
    int x, z;
};

class DetourPath : public ::testing::Test
{
protected:
    DetourPath() : grid(NavMeshTiles::PathScenario()), nav(grid) {}

    // Turns a readable list of cells into the references a search returns. A negative x stands for
    // the off-mesh connection, which has no cell of its own. References are built from the mesh as
    // it is now, so call this while the tiles concerned are still loaded.
    std::vector<dtPolyRef> Refs(const std::vector<Cell>& cells) const
    {
        std::vector<dtPolyRef> refs;
        for (const Cell& c : cells)
            refs.push_back(c.x < 0 ? nav.Connection(18, 15, 0) : nav.Cell(c.x, c.z));
        return refs;
    }

    // Must stay declared before nav: members are initialised in declaration order, and nav is
    // built from grid.
    NavMeshTiles::Grid grid;
    LoadedGrid nav;
};

const Cell kConnection = {-1, -1};

TEST_F(DetourPath, PathsAndCornersMatchTheTable)
{
    struct Case
    {
        const char* what;
        float start[3], end[3];
        std::vector<Cell> cells;
        // The fourth number of a corner holds Detour's straight path flags: 1 for the start, 2 for
        // the end, 4 where an off-mesh connection begins and 0 for a plain turn.
        std::vector<Corner> corners;
    };
    // In the L corridor the portal from cell (12, 24) to (12, 25) spans x = 12 to 13 at z = 25, so
    // the path bends at its inner end, (12, 25). The connection gives two corners, the take-off at
    // 18.5 with flag 4 and the landing at 20.5 with flag 0.
    const std::vector<Case> cases = {
        {"along a row", {0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, {{0, 0}, {1, 0}, {2, 0}}, {{0.5f, 0, 0.5f, 1}, {2.5f, 0, 0.5f, 2}}},
        {"through the off-mesh connection", {17.5f, 0, 15.5f}, {21.5f, 0, 15.5f},
            {{17, 15}, {18, 15}, kConnection, {20, 15}, {21, 15}},
            {{17.5f, 0, 15.5f, 1}, {18.5f, 0, 15.5f, 4}, {20.5f, 0, 15.5f, 0}, {21.5f, 0, 15.5f, 2}}},
        {"round the L corridor", {1.5f, 0, 24.5f}, {12.5f, 0, 28.5f},
            {{1, 24}, {2, 24}, {3, 24}, {4, 24}, {5, 24}, {6, 24}, {7, 24}, {8, 24}, {9, 24}, {10, 24}, {11, 24}, {12, 24},
                {12, 25}, {12, 26}, {12, 27}, {12, 28}},
            {{1.5f, 0, 24.5f, 1}, {12, 0, 25, 0}, {12.5f, 0, 28.5f, 2}}},
    };
    for (const Case& c : cases)
    {
        dtStatus status;
        const std::vector<dtPolyRef> path = nav.FindPath(c.start, c.end, &status);
        EXPECT_EQ(DT_SUCCESS, status) << c.what;
        EXPECT_EQ(Refs(c.cells), path) << c.what;
        EXPECT_EQ(c.corners, StraightPath(*nav.query, c.start, c.end, path, &status)) << c.what;
        EXPECT_EQ(DT_SUCCESS, status) << c.what;
    }
}

TEST_F(DetourPath, TheWayRoundThroughTheGap)
{
    // Ties between equally long staircases are broken by the heap; the corners follow the
    // corridor the search chose: round the corner of column 18, then through the gap.
    const float start[3] = {17.5f, 0, 5.5f};
    const float end[3] = {21.5f, 0, 5.5f};
    dtStatus status;
    const std::vector<dtPolyRef> path = nav.FindPath(start, end, &status);
    EXPECT_EQ(DT_SUCCESS, status);
    EXPECT_EQ(Refs({{17, 5}, {18, 5}, {18, 6}, {18, 7}, {18, 8}, {18, 9}, {19, 9}, {20, 9}, {20, 8}, {20, 7}, {20, 6}, {21, 6},
                  {21, 5}}),
        path);
    // The corridor leaves column 17 through cell (18, 5), whose edge ends at z = 6. A direct line
    // to (19, 9) would cross x = 18 at z = 6.67, beyond that edge, hence the corner at (18, 6). On
    // the far side the line from (20, 9) to the end crosses x = 21 at z = 6.67, inside the edge
    // between (20, 6) and (21, 6), so no corner is needed there.
    const std::vector<Corner> expected = {
        {17.5f, 0, 5.5f, 1}, {18, 0, 6, 0}, {19, 0, 9, 0}, {20, 0, 9, 0}, {21.5f, 0, 5.5f, 2}};
    EXPECT_EQ(expected, StraightPath(*nav.query, start, end, path));
}

TEST_F(DetourPath, StartEqualsEndAndUnreachableGoals)
{
    const float a[3] = {0.5f, 0, 0.5f};
    const float b[3] = {0.7f, 0, 0.6f};
    dtStatus status;
    // With the same polygon at both ends the search is complete at once: init answers success
    // rather than in progress, and no update is needed.
    EXPECT_EQ(DT_SUCCESS, nav.query->initSlicedFindPath(nav.Cell(0, 0), nav.Cell(0, 0), a, b, &nav.filter));
    std::vector<dtPolyRef> path = nav.FindPath(a, b, &status);
    EXPECT_EQ(DT_SUCCESS, status);
    EXPECT_EQ(std::vector<dtPolyRef>{nav.Cell(0, 0)}, path);
    EXPECT_EQ((std::vector<Corner>{{0.5f, 0, 0.5f, 1}, {0.7f, 0, 0.6f, 2}}), StraightPath(*nav.query, a, b, path));
    EXPECT_EQ((std::vector<Corner>{{0.5f, 0, 0.5f, 2}}), StraightPath(*nav.query, a, a, path)) << "the end replaces the start";

    // The island is sealed off: the search ends at the polygon nearest the goal.
    const float island[3] = {4.5f, 0, 4.5f};
    path = nav.FindPath(a, island, &status);
    EXPECT_EQ(DT_SUCCESS | DT_PARTIAL_RESULT, status);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(nav.Cell(0, 0), path.front());
    // A partial result still gives a usable corridor from the start, so its last polygon has to be
    // checked to know where it stops.
    EXPECT_EQ(nav.Cell(7, 4), path.back());
}

TEST_F(DetourPath, BufferAndNodeLimits)
{
    const float start[3] = {0.5f, 0, 0.5f};
    const float end[3] = {4.5f, 0, 0.5f};
    dtStatus status;
    const std::vector<dtPolyRef> full = nav.FindPath(start, end, &status);
    ASSERT_EQ(5u, full.size());
    // Only the output is limited to 3 here, not the search: the result is the first three of the
    // five cells, counted from the start, and the status remains a success with a detail bit
    // added.
    const std::vector<dtPolyRef> cut = nav.FindPath(start, end, &status, 3);
    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL, status);
    EXPECT_EQ(std::vector<dtPolyRef>(full.begin(), full.begin() + 3), cut);

    // A 16-node pool cannot reach the far corner of the mesh.
    LoadedGrid small(grid, 16);
    const float far[3] = {28.5f, 0, 28.5f};
    small.FindPath(start, far, &status);
    EXPECT_EQ(DT_SUCCESS | DT_OUT_OF_NODES | DT_PARTIAL_RESULT, status);

    // A straight path into a buffer of two points.
    const std::vector<dtPolyRef> gap = nav.FindPath(start, far);
    std::vector<Corner> two = StraightPath(*nav.query, start, far, gap, &status, 2);
    EXPECT_EQ(2u, two.size());
    EXPECT_EQ(DT_SUCCESS | DT_BUFFER_TOO_SMALL, status);
}

TEST_F(DetourPath, CostOverrideOfTheConnection)
{
    const float start[3] = {17.5f, 0, 15.5f};
    const float end[3] = {21.5f, 0, 15.5f};
    const dtPolyRef con = nav.Connection(18, 15, 0);
    // Runs a new search on each call, so it sees the mesh's current override and access settings.
    auto usesConnection = [&] {
        const std::vector<dtPolyRef> path = nav.FindPath(start, end);
        return std::find(path.begin(), path.end(), con) != path.end();
    };
    ASSERT_TRUE(usesConnection());
    const unsigned int counter = nav.mesh->getChangeCounter();
    // The override is a cost per unit of length and takes the place of the area cost for this one
    // connection: 2 units at 10 make 20, against some 17 for walking round.
    EXPECT_EQ(DT_SUCCESS, nav.mesh->setOffMeshPolyCostOverride(con, 10.0f));
    EXPECT_NE(counter, nav.mesh->getChangeCounter());
    EXPECT_FALSE(usesConnection()) << "20 units through the connection cost more than the way round by the gap";
    // A negative cost takes the override away again, so the area cost decides as it did at first.
    EXPECT_EQ(DT_SUCCESS, nav.mesh->setOffMeshPolyCostOverride(con, -1.0f));
    EXPECT_TRUE(usesConnection());
    // Only a cost at or above 0 overrides: NaN and -infinity leave the area cost, +infinity closes the way.
    const float inf = std::numeric_limits<float>::infinity();
    // The order matters: zero follows infinity to show that a closed way opens again. It also
    // leaves the connection free of charge, so the access check below can only fail through the
    // access flag.
    const struct
    {
        float cost;
        bool used;
    } costs[] = {{std::numeric_limits<float>::quiet_NaN(), true}, {-inf, true}, {inf, false}, {0.0f, true}};
    for (const auto& c : costs)
    {
        EXPECT_EQ(DT_SUCCESS, nav.mesh->setOffMeshPolyCostOverride(con, c.cost));
        EXPECT_EQ(c.used, usesConnection()) << c.cost;
    }

    // A closed connection fails every filter.
    EXPECT_EQ(DT_SUCCESS, nav.mesh->setOffMeshPolyAccess(con, false));
    EXPECT_FALSE(usesConnection());
    EXPECT_EQ(DT_SUCCESS, nav.mesh->setOffMeshPolyAccess(con, true));
    EXPECT_TRUE(usesConnection());
}

TEST_F(DetourPath, EachStepCostsItsLengthTimesItsAreasCost)
{
    // The connection across the wall in an area of its own: 2 units, against some 17 round by the gap.
    NavMeshTiles::Grid scenario = NavMeshTiles::PathScenario();
    // The area goes into the tile data when LoadedGrid builds it, so it must be set before jump is
    // constructed.
    scenario.connections[0].area = 5;
    LoadedGrid jump(scenario);
    const float start[3] = {17.5f, 0, 15.5f};
    const float end[3] = {21.5f, 0, 15.5f};
    const dtPolyRef con = jump.Connection(18, 15, 0);
    auto usesConnection = [&] {
        const std::vector<dtPolyRef> path = jump.FindPath(start, end);
        return std::find(path.begin(), path.end(), con) != path.end();
    };
    ASSERT_TRUE(usesConnection());
    // The filter is handed to each new search, so a changed area cost takes effect without
    // reloading the mesh.
    jump.filter.setAreaCost(5, 10.0f);
    EXPECT_FALSE(usesConnection()) << "2 units at 10 cost more than the way round";
    jump.filter.setAreaCost(5, 4.0f);
    EXPECT_TRUE(usesConnection()) << "2 units at 4 cost less";
    // The cells dearer too: the short way is the cheaper again.
    jump.filter.setAreaCost(0, 10.0f);
    // Both ways now cost ten times their length: about 20 for the jump itself against some 170 for
    // the way round.
    jump.filter.setAreaCost(5, 10.0f);
    EXPECT_TRUE(usesConnection());
}

TEST_F(DetourPath, RemovingTheGoalTileMidSearchFailsTheNextUpdate)
{
    const float start[3] = {0.5f, 0, 0.5f};
    const float end[3] = {28.5f, 0, 28.5f};
    ASSERT_EQ(DT_IN_PROGRESS, nav.query->initSlicedFindPath(nav.Nearest(start), nav.Nearest(end), start, end, &nav.filter));
    int done = 0;
    // Five steps are too few to reach the far corner, so the search is still open when the goal's
    // tile goes.
    EXPECT_EQ(DT_IN_PROGRESS, nav.query->updateSlicedFindPath(5, &done));
    EXPECT_EQ(5, done);
    const dtMeshTile* goalTile = nav.TileOf(28, 28);
    ASSERT_EQ(DT_SUCCESS, nav.mesh->removeTile(nav.mesh->getTileRef(goalTile), nullptr, nullptr));
    // The goal reference names a polygon of the removed tile, so the search cannot go on and fails
    // for good.
    EXPECT_EQ(DT_FAILURE, nav.query->updateSlicedFindPath(5, &done));
    EXPECT_EQ(DT_FAILURE, nav.query->updateSlicedFindPath(5, &done)) << "a finished search answers its status";
    dtPolyRef path[8];
    // Starts at a value other than 0 so that the check below proves finalize wrote the count even
    // on failure.
    int count = 7;
    EXPECT_EQ(DT_FAILURE, nav.query->finalizeSlicedFindPath(path, &count, 8));
    EXPECT_EQ(0, count);
}

TEST_F(DetourPath, PartialFinalizeEndsAtTheLastVisitedPolygonOfAnOldPath)
{
    const float start[3] = {0.5f, 0, 0.5f};
    const float end[3] = {8.5f, 0, 0.5f};
    ASSERT_EQ(DT_IN_PROGRESS, nav.query->initSlicedFindPath(nav.Cell(0, 0), nav.Cell(8, 0), start, end, &nav.filter));
    nav.query->updateSlicedFindPath(3, nullptr);
    // The old path jumps from (3, 0) to (8, 0) on purpose. Three steps from (0, 0) get no further
    // than three cells, so the last entry is one the search has not reached and finalize must fall
    // back to an earlier one.
    const dtPolyRef existing[] = {nav.Cell(0, 0), nav.Cell(1, 0), nav.Cell(2, 0), nav.Cell(3, 0), nav.Cell(8, 0)};
    dtPolyRef path[8];
    int count = 0;
    const dtStatus status = nav.query->finalizeSlicedFindPathPartial(existing, 5, path, &count, 8);
    EXPECT_TRUE(dtStatusSucceed(status));
    ASSERT_GE(count, 2);
    EXPECT_EQ(nav.Cell(0, 0), path[0]);
    // The last entry of the old path the search reached.
    dtPolyRef last = 0;
    // A node in the pool means the search touched that polygon. Going forward and overwriting
    // leaves the latest such entry. The pool must be read before another search on this query
    // reuses it.
    for (dtPolyRef r : existing)
    {
        if (nav.query->getNodePool()->findNode(r))
            last = r;
    }
    EXPECT_EQ(last, path[count - 1]);
}
} // namespace
