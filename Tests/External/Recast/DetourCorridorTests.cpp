// Path corridors (the three merges, corners, surface moves, links) and local boundaries.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/DetourCrowd/Source/DetourLocalBoundary.h"
#include "External/Recast/DetourCrowd/Source/DetourPathCorridor.h"
#include "Tests/External/Recast/NavMeshFixture.h"

namespace
{
using Refs = std::vector<dtPolyRef>;
using MergeFn = int (*)(dtPolyRef*, int, int, const dtPolyRef*, int);

// One row of the merge table. The merges rewrite the buffer in place and return the new length, so
// comparing expected as a whole vector checks both the order and the count.
struct MergeCase
{
    const char* name;
    MergeFn merge;
    Refs path;
    // Room in the buffer handed to the merge. It must be at least path.size(), since the loop
    // below resizes a copy of path to it and a smaller value would cut off polygons that the
    // passed count still promises.
    int capacity;
    Refs visited;
    Refs expected;
};

TEST(DetourCorridor, MergesSpliceVisitedPolygonsAsEachSideNeeds)
{
    // In the start row cut to capacity, the visited list {1, 9, 8} meets the path at 1. Reversed
    // it gives 8, 9, and with the path from 1 on that makes six entries, 8, 9, 1, 2, 3, 4, of
    // which four fit.
    const MergeCase cases[] = {
        // Start moved: back from the last visited to the match, then the path after the match.
        {"start moved forward", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 2, 3}, {3, 4}},
        {"start moved off the path", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 5, 6}, {6, 5, 1, 2, 3, 4}},
        {"start moved, cut to capacity", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 4, {1, 9, 8}, {8, 9, 1, 2}},
        {"start moved, no match", dtMergeCorridorStartMoved, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        // End moved: the path up to the first match, then the visited polygons after it.
        {"end moved on", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {3, 7, 8}, {1, 2, 3, 7, 8}},
        {"end moved back", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {2, 3, 9}, {1, 2, 3, 9}},
        {"end moved, cut to capacity", dtMergeCorridorEndMoved, {1, 2, 3}, 4, {3, 7, 8}, {1, 2, 3, 7}},
        {"end moved, no match", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        // Shortcut: the visited polygons before the match, then the path from the match on.
        {"shortcut", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, 8, {1, 9, 4}, {1, 9, 4, 5}},
        {"shortcut, match first visited", dtMergeCorridorStartShortcut, {1, 2, 3}, 8, {2, 7}, {1, 2, 3}},
        {"shortcut, no match", dtMergeCorridorStartShortcut, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"shortcut, cut to capacity", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, 4, {1, 9, 8, 4}, {1, 9, 8, 4}},
    };
    for (const MergeCase& c : cases)
    {
        Refs path = c.path;
        // Growing the copy gives the merge room to write up to capacity. The entries added here
        // are zeros and lie beyond the count passed below.
        path.resize(static_cast<size_t>(c.capacity));
        // The length passed is that of c.path, because path.size() is by now the capacity.
        const int n = c.merge(path.data(), static_cast<int>(c.path.size()), c.capacity, c.visited.data(), static_cast<int>(c.visited.size()));
        path.resize(static_cast<size_t>(n));
        EXPECT_EQ(c.expected, path) << c.name;
    }
}

// 3 x 3 open cells but the middle one.
NavMeshTiles::Grid Ring()
{
    // The blocked middle cell spans x 1 to 2 and z 1 to 2, so a path from one side to another has
    // to bend at one of its corners.
    NavMeshTiles::Grid grid;
    grid.cellsPerTile = 3;
    grid.blocked = [](int gx, int gz) { return gx == 1 && gz == 1; };
    return grid;
}

// Output arrays for findCorners. The 16 here must match the limit passed in the calls below, with
// three floats in verts for each corner.
struct CornerList
{
    float verts[16 * 3];
    unsigned char flags[16];
    dtPolyRef polys[16];
    int count = 0;
};

TEST(DetourCorridor, CornersOnTheAgentAreDroppedUnlessTheyStartALink)
{
    {
        // 0.005 from the blocked cell's corner (1, 2): the corner counts as reached.
        LoadedGrid g(Ring());
        // An offset of 0.0035 on both axes is a distance of 0.0035 * sqrt(2), about 0.005.
        const float pos[3] = {1 - 0.0035f, 0, 2 - 0.0035f};
        const float target[3] = {1.5f, 0, 2.2f};
        const Refs path = g.FindPath(pos, target);
        ASSERT_FALSE(path.empty());
        dtPathCorridor corridor;
        ASSERT_TRUE(corridor.init(g.mesh.get(), 32));
        corridor.reset(path[0], pos);
        corridor.setCorridor(target, g.query.get(), path.data(), static_cast<int>(path.size()), false);
        // The plain query still reports the corner. Without this check, a single entry from
        // findCorners could also mean that the path had no corner to drop.
        ASSERT_EQ(3u, StraightPath(*g.query, pos, target, path).size()); // start, the corner, the end
        CornerList c;
        EXPECT_EQ(DT_SUCCESS, corridor.findCorners(c.verts, c.flags, c.polys, &c.count, 16, g.query.get()));
        // With the start left out and the corner dropped, only the end remains, which is why the
        // first entry carries the end flag and the target's x of 1.5.
        ASSERT_EQ(1, c.count);
        EXPECT_EQ(DT_STRAIGHTPATH_END, c.flags[0] & DT_STRAIGHTPATH_END);
        EXPECT_FLOAT_EQ(1.5f, c.verts[0]);
    }
    {
        // The same distance from a link's start: it stays, and nothing after the link is listed.
        LoadedGrid g(NavMeshTiles::PathScenario());
        // The link starts at (18.5, 15.5), so only z differs, by 0.005. A plain corner this close
        // would be dropped, as in the block above.
        const float pos[3] = {18.5f, 0, 15.505f};
        const float target[3] = {21.5f, 0, 15.5f};
        const Refs path = g.FindPath(pos, target);
        dtPathCorridor corridor;
        ASSERT_TRUE(corridor.init(g.mesh.get(), 32));
        corridor.reset(path[0], pos);
        corridor.setCorridor(target, g.query.get(), path.data(), static_cast<int>(path.size()), false);
        CornerList c;
        corridor.findCorners(c.verts, c.flags, c.polys, &c.count, 16, g.query.get());
        ASSERT_EQ(1, c.count);
        EXPECT_TRUE(c.flags[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION);
        // The corner's polygon is the link itself, the reference that moveOverOffmeshConnection
        // takes in the next test.
        EXPECT_EQ(g.Connection(18, 15, 0), c.polys[0]);
    }
}

TEST(DetourCorridor, OffMeshLinkIsEnteredOnlyWithAPolygonBeyondIt)
{
    LoadedGrid g(NavMeshTiles::PathScenario());
    const float pos[3] = {17.5f, 0, 15.5f};
    const float target[3] = {21.5f, 0, 15.5f};
    const Refs path = g.FindPath(pos, target);
    const dtPolyRef link = g.Connection(18, 15, 0);
    size_t at = 0;
    // Finds the link's index in the path. The assertion after the loop demands at least one
    // polygon behind the link, since the second half of the test needs somewhere to land.
    while (at < path.size() && path[at] != link)
        ++at;
    ASSERT_LT(at + 1, path.size());

    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(g.mesh.get(), 32));
    float start[3], end[3];

    // The link as the corridor's last polygon: nowhere to go after it.
    corridor.reset(path[0], pos);
    // A count of at + 1 keeps the polygons up to and including the link.
    corridor.setCorridor(target, g.query.get(), path.data(), static_cast<int>(at + 1), false);
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(link, start, end, g.query.get()));
    // The refused call leaves the corridor at its full length, so the caller can go on using it.
    EXPECT_EQ(static_cast<int>(at + 1), corridor.getPathCount());

    corridor.reset(path[0], pos);
    corridor.setCorridor(target, g.query.get(), path.data(), static_cast<int>(path.size()), false);
    ASSERT_TRUE(corridor.moveOverOffmeshConnection(link, start, end, g.query.get()));
    EXPECT_FLOAT_EQ(18.5f, start[0]);
    EXPECT_FLOAT_EQ(20.5f, end[0]);
    // A successful entry puts the agent at the link's far end at once and drops every polygon up
    // to and including the link. That is at + 1 polygons, which leaves path.size() - at - 1.
    EXPECT_FLOAT_EQ(20.5f, corridor.getPos()[0]);
    EXPECT_EQ(path[at + 1], corridor.getFirstPoly());
    EXPECT_EQ(static_cast<int>(path.size() - at - 1), corridor.getPathCount());
    // Cell (0, 0) is not on the corridor, so there is no entry to advance to and the call is
    // refused.
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(g.Cell(0, 0), start, end, g.query.get()));
}

// The steps build on one another: each expected count starts from the corridor that the move
// before it left behind.
TEST(DetourCorridor, MovesKeepTheCorridorBetweenPositionAndTarget)
{
    NavMeshTiles::Grid open;
    open.cellsPerTile = 10;
    LoadedGrid g(open);
    const float pos[3] = {0.5f, 0, 0.5f};
    const float target[3] = {6.5f, 0, 0.5f};
    const Refs path = g.FindPath(pos, target);
    // Cells 0 to 6 of row 0, one polygon each. The counts below are derived from these seven.
    ASSERT_EQ(7u, path.size());
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(g.mesh.get(), 32));
    EXPECT_FALSE(corridor.isPathStale());
    corridor.reset(path[0], pos);
    corridor.setCorridor(target, g.query.get(), path.data(), static_cast<int>(path.size()), false);

    // The same 2D point at another height is no move at all.
    const float lifted[3] = {0.5f, 3, 0.5f};
    corridor.movePosition(lifted, g.query.get(), &g.filter);
    // The stored height stays at 0 and does not take the 3 from the request.
    EXPECT_EQ(0.0f, corridor.getPos()[1]);
    EXPECT_EQ(7, corridor.getPathCount());

    const float ahead[3] = {3.25f, 0, 0.5f};
    corridor.movePosition(ahead, g.query.get(), &g.filter);
    EXPECT_FLOAT_EQ(3.25f, corridor.getPos()[0]);
    EXPECT_EQ(g.Cell(3, 0), corridor.getFirstPoly());
    // The walk leaves cells 0, 1 and 2 behind, so cells 3, 4, 5 and 6 remain.
    EXPECT_EQ(4, corridor.getPathCount());

    const float further[3] = {6.5f, 0, 2.5f};
    corridor.moveTargetPosition(further, g.query.get(), &g.filter);
    EXPECT_EQ(g.Cell(6, 2), corridor.getLastPoly());
    // The target went from cell (6, 0) through (6, 1) to (6, 2), which adds two polygons to the
    // four that were left.
    EXPECT_EQ(6, corridor.getPathCount());
    EXPECT_FLOAT_EQ(2.5f, corridor.getTarget()[2]);
    EXPECT_TRUE(corridor.isPathValid());

    // A start polygon the mesh no longer has: the move fails and the corridor is invalid.
    dtPathCorridor broken;
    ASSERT_TRUE(broken.init(g.mesh.get(), 8));
    // The reference is built with salt 7, tile 0 and polygon 0. A salt that differs from the
    // tile's own marks a reference as outdated even though its indices are in range.
    broken.reset(g.mesh->encodePolyId(7, 0, 0), pos);
    broken.movePosition(ahead, g.query.get(), &g.filter);
    EXPECT_FALSE(broken.isPathValid());
    // A failed move leaves the position where reset put it and does not go on to the requested
    // point.
    EXPECT_FLOAT_EQ(0.5f, broken.getPos()[0]);

    corridor.SetPathStale(true);
    EXPECT_TRUE(corridor.isPathStale());
    corridor.SetPathStale(false);
    EXPECT_FALSE(corridor.isPathStale());
}

TEST(DetourCorridor, VisibilityShortcutSplicesTheRayIntoTheFront)
{
    NavMeshTiles::Grid open;
    open.cellsPerTile = 10;
    LoadedGrid g(open);
    const float pos[3] = {0.5f, 0, 0.5f};
    // A detour up and back down; the straight way along row 0 is open.
    const Refs path = {g.Cell(0, 0), g.Cell(0, 1), g.Cell(1, 1), g.Cell(2, 1), g.Cell(3, 1), g.Cell(3, 0)};
    const float target[3] = {3.5f, 0, 0.5f};
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(g.mesh.get(), 32));
    corridor.reset(path[0], pos);
    corridor.setCorridor(target, g.query.get(), path.data(), static_cast<int>(path.size()), false);
    corridor.optimizePathVisibilitySimple(target, g.query.get(), &g.filter);
    // The ray crosses cells 0 to 3 of row 0 and ends in (3, 0), which is also the last polygon of
    // the detour. The merge therefore replaces everything before that match, and six polygons
    // become four.
    const Refs expected = {g.Cell(0, 0), g.Cell(1, 0), g.Cell(2, 0), g.Cell(3, 0)};
    EXPECT_EQ(expected, Refs(corridor.getPath(), corridor.getPath() + corridor.getPathCount()));
}

TEST(DetourLocalBoundary, KeepsTheEightNearestSegmentsInOrder)
{
    dtLocalBoundary boundary;
    EXPECT_EQ(0, boundary.getSegmentCount());
    // Nine distances for eight places. The first eight fill the list, then 6 goes in before 7, 8
    // and 9 and pushes the 9 off the end.
    const float distances[] = {5, 1, 9, 3, 7, 2, 8, 4, 6};
    for (float d : distances)
    {
        // The x coordinate repeats the distance, so a segment that is shifted apart from its
        // distance shows up below.
        const float seg[6] = {d, 0, 0, d, 0, 1};
        boundary.addSegment(d, seg);
    }
    ASSERT_EQ(8, boundary.getSegmentCount());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(static_cast<float>(i + 1), boundary.getSegmentDistance(i));
        EXPECT_EQ(static_cast<float>(i + 1), boundary.getSegment(i)[0]); // the segment moved with its distance
    }
}

TEST(DetourLocalBoundary, CollectsNearbyWallsButNotPortals)
{
    // A corridor of 5 x 1 open cells; the cell at x = 3 carries flags the filter excludes.
    NavMeshTiles::Grid corridorGrid;
    corridorGrid.cellsPerTile = 5;
    corridorGrid.blocked = [](int, int gz) { return gz > 0; };
    LoadedGrid g(corridorGrid);
    dtQueryFilter filter;
    // The test writes to the mesh's own polygon, so this has to happen before the boundary is
    // collected.
    dtMeshTile* tile = const_cast<dtMeshTile*>(g.TileOf(3, 0));
    // 0x8000 shares no bit with the include mask 0x7fff, so this filter rejects the polygon while
    // the mesh still links it to its neighbours.
    tile->polys[NavMeshTiles::PolyIndex(corridorGrid, 3, 0)].flags = 0x8000;
    filter.setIncludeFlags(0x7fff);

    dtLocalBoundary boundary;
    const float pos[3] = {1.5f, 0, 0.5f};
    // Seen from x = 1.5, both the end wall at x = 0 and the excluded cell's edge at x = 3 are 1.5
    // away, well inside the range of 2.5.
    boundary.update(g.Cell(1, 0), pos, 2.5f, g.query.get(), &filter);
    ASSERT_GT(boundary.getSegmentCount(), 0);
    EXPECT_FLOAT_EQ(1.5f, boundary.getCenter()[0]);
    bool sawExcludedEdge = false;
    for (int i = 0; i < boundary.getSegmentCount(); ++i)
    {
        const float* s = boundary.getSegment(i);
        // Stored distances are squared, so the limit is 6.25 and not 2.5.
        EXPECT_LE(boundary.getSegmentDistance(i), 2.5f * 2.5f);
        if (i > 0)
        {
            EXPECT_LE(boundary.getSegmentDistance(i - 1), boundary.getSegmentDistance(i));
        }
        const bool crossEdge = s[0] == s[3]; // edges across the corridor run along z
        if (crossEdge)
        {
            // Between open cells 0|1 and 1|2 are portals; x = 3 borders the excluded cell.
            EXPECT_TRUE(s[0] == 0.0f || s[0] == 3.0f) << "a portal at x = " << s[0] << " was taken for a wall";
            sawExcludedEdge = sawExcludedEdge || s[0] == 3.0f;
        }
    }
    // The loop alone would also pass if only walls along the corridor were found. This makes sure
    // that the edge to the excluded cell was collected.
    EXPECT_TRUE(sawExcludedEdge);

    // Reference 0 names no polygon. The update then empties the list and sets the centre to
    // FLT_MAX, so no segments of the previous place are left over.
    boundary.update(0, pos, 2.5f, g.query.get(), &filter);
    EXPECT_EQ(0, boundary.getSegmentCount());
    EXPECT_EQ(FLT_MAX, boundary.getCenter()[0]);
}
} // namespace
