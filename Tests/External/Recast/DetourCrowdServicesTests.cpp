// The crowd's services: the proximity grid, the path queue with its query records, the occupied
// links, and obstacle avoidance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNode.h"
#include "External/Recast/DetourCrowd/Source/DetourObstacleAvoidance.h"
#include "External/Recast/DetourCrowd/Source/DetourPathQueue.h"
#include "External/Recast/DetourCrowd/Source/DetourProximityGrid.h"
#include "Tests/External/Recast/NavMeshFixture.h"

namespace
{
// Returns the ids in the order the grid wrote them, so the tests can compare order as well as
// content. The buffer holds maxIds entries and is then trimmed to the returned count.
std::vector<uint16_t> Query(const dtProximityGrid& grid, float minx, float minz, float maxx, float maxz, unsigned char dir = 0,
    int maxIds = 32)
{
    std::vector<uint16_t> ids(static_cast<size_t>(maxIds));
    ids.resize(static_cast<size_t>(grid.queryItems(minx, minz, maxx, maxz, ids.data(), maxIds, dir)));
    return ids;
}

TEST(DetourProximityGrid, SizesPoolAndBucketsFromTheRequest)
{
    struct Case
    {
        // The pool takes the request up to 65535 and the bucket count is the next power of two:
        // 1000 gives 1024, while 70000 is first cut to 65535 and then gives 65536.
        int request, pool, buckets;
    } cases[] = {{1000, 1000, 1024}, {1024, 1024, 1024}, {70000, 65535, 65536}, {1, 1, 1}};
    for (const Case& c : cases)
    {
        dtProximityGrid grid;
        ASSERT_TRUE(grid.init(c.request));
        EXPECT_EQ(c.pool, grid.getPoolSize()) << c.request;
        EXPECT_EQ(c.buckets, grid.getBucketCount()) << c.request;
        EXPECT_EQ(0, grid.getPoolHead());
    }
}

TEST(DetourProximityGrid, QueriesReturnEachItemOnceInTheAskedDirection)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(64));
    grid.resetCellSize(2, 2);
    // With cells of 2, the far edge 3.5 / 2 = 1.75 falls in cell 1. The item therefore takes one
    // pool entry in each of 2 x 2 cells, the four that the pool head shows.
    grid.addItem(7, 0.5f, 0.5f, 3.5f, 3.5f); // cells (0..1, 0..1)
    EXPECT_EQ(4, grid.getPoolHead());
    grid.addItem(3, 4.5f, 0.5f, 5.0f, 1.0f); // cell (2, 0)
    grid.addItem(5, 0.5f, 4.5f, 1.0f, 5.0f); // cell (0, 2)

    // The box covers all four cells of item 7, yet its id comes back once.
    EXPECT_EQ(std::vector<uint16_t>({7}), Query(grid, 0, 0, 3.9f, 3.9f));
    // 5.9 / 2 = 2.95, so the box reaches cell 2 on both axes. Direction 0 goes through the rows
    // from low z and each row from low x: 7 at (0, 0), 3 at (2, 0), then 5 at (0, 2).
    EXPECT_EQ(std::vector<uint16_t>({7, 3, 5}), Query(grid, 0, 0, 5.9f, 5.9f, 0));
    EXPECT_EQ(std::vector<uint16_t>({3, 7, 5}), Query(grid, 0, 0, 5.9f, 5.9f, 1)); // columns from +x down
    EXPECT_EQ(std::vector<uint16_t>({5, 7, 3}), Query(grid, 0, 0, 5.9f, 5.9f, 2)); // rows from +z down
    // Room for two ids ends the query early, so the direction decides which items a full buffer
    // keeps.
    EXPECT_EQ(std::vector<uint16_t>({7, 3}), Query(grid, 0, 0, 5.9f, 5.9f, 0, 2));
    EXPECT_EQ(std::vector<uint16_t>({3}), Query(grid, 4.1f, 0.1f, 4.2f, 0.2f)); // one cell
    EXPECT_TRUE(Query(grid, 20, 20, 30, 30).empty());
    EXPECT_TRUE(Query(grid, -9, -9, -5, -5).empty());

    // Changing the cell size also empties the grid, since stored cell coordinates mean nothing at
    // another size. Items have to be added again afterwards.
    grid.resetCellSize(1, 1);
    EXPECT_EQ(0, grid.getPoolHead());
    EXPECT_TRUE(Query(grid, 0, 0, 5.9f, 5.9f).empty());
}

TEST(DetourProximityGrid, FullPoolDropsTheRestAndFarCellsDoNotAlias)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(3));
    grid.addItem(1, 0, 0, 1.5f, 0.5f); // 2 cells
    grid.addItem(2, 2, 0, 3.5f, 0.5f); // room for one of its 2 cells
    grid.addItem(3, 5, 0, 5.5f, 0.5f); // none
    EXPECT_EQ(std::vector<uint16_t>({1, 2}), Query(grid, 0, 0, 9, 0.5f));
    // Item 2 covers cells 2 and 3 but got an entry only for cell 2, so a query confined to cell 3
    // misses it.
    EXPECT_TRUE(Query(grid, 3.1f, 0, 3.2f, 0.5f).empty());

    // Cells 65,536 apart share a bucket; the full coordinate keeps them apart.
    ASSERT_TRUE(grid.init(16));
    // 70000 - 65536 = 4464, so the two cells differ by exactly 65,536 in x and match in their low
    // 16 bits.
    grid.addItem(1, 70000.5f, 0.5f, 70000.5f, 0.5f);
    grid.addItem(2, 4464.5f, 0.5f, 4464.5f, 0.5f);
    EXPECT_EQ(std::vector<uint16_t>({1}), Query(grid, 70000.2f, 0.2f, 70000.8f, 0.8f));
    EXPECT_EQ(std::vector<uint16_t>({2}), Query(grid, 4464.2f, 0.2f, 4464.8f, 0.8f));
}

TEST(DetourProximityGrid, NaNAndInfiniteCoordinatesLandOnTheGridsEdges)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(16));
    grid.addItem(1, 0.5f, 0.5f, 0.5f, 0.5f);
    grid.addItem(2, nan, nan, nan, nan); // the low corner cell
    grid.addItem(3, inf, 0.5f, inf, 0.5f); // the high end of row 0
    // One entry per item: even a box of NaN or infinite corners collapses to a single cell and
    // does not fill the pool.
    EXPECT_EQ(3, grid.getPoolHead());
    EXPECT_EQ(std::vector<uint16_t>({1}), Query(grid, 0.2f, 0.2f, 0.8f, 0.8f));
    EXPECT_EQ(std::vector<uint16_t>({2}), Query(grid, nan, nan, nan, nan));
    // Minus infinity and NaN both end up in the lowest cell on each axis, so this query finds the
    // item that was added with NaN.
    EXPECT_EQ(std::vector<uint16_t>({2}), Query(grid, -inf, -inf, -inf, -inf));
    EXPECT_EQ(std::vector<uint16_t>({3}), Query(grid, inf, 0.2f, inf, 0.8f));
    // Item 2 is in the lowest column too, but in the lowest row and not in row 0, so this cell is
    // empty.
    EXPECT_TRUE(Query(grid, -inf, 0.2f, -inf, 0.8f).empty()) << "the two infinities are opposite ends";

    // An infinite cell size makes every finite box the cell at the origin.
    grid.resetCellSize(inf, inf);
    grid.addItem(4, -3, -3, 5, 5);
    grid.addItem(5, 1e30f, 1e30f, 1e30f, 1e30f);
    // Any finite number divided by infinity is zero, so the box from -3 to 5 and the point at 1e30
    // each take one entry, both in cell (0, 0).
    EXPECT_EQ(2, grid.getPoolHead());
    EXPECT_EQ(std::vector<uint16_t>({5, 4}), Query(grid, 0, 0, 0, 0)); // the chain, newest first
}

// A 10-wide snake over 25 rows: every cell lies on the one way from (0, 0) to the far end.
NavMeshTiles::Grid Snake()
{
    NavMeshTiles::Grid grid;
    grid.tilesX = 1;
    grid.tilesZ = 3;
    grid.cellsPerTile = 10;
    // Three tiles of 10 give 30 rows. Blocking the last five leaves 25 rows of 10 cells, 250 in
    // all.
    grid.blocked = [](int, int gz) { return gz >= 25; };
    grid.separated = [](int gx, int gz, int gx2, int gz2) {
        if (gz2 == gz)
            return false;
        (void)gx2;
        // Taking gz as the lower of the two rows, row 0 opens into row 1 only at x = 9 and row 1
        // into row 2 only at x = 0. Any further opening would shorten the path and upset the
        // iteration counts used below.
        return gz % 2 == 0 ? gx != 9 : gx != 0;
    };
    return grid;
}

// A queue over the snake mesh. g is declared before queue because members are built in that order
// and destroyed in reverse: the mesh exists when the queue is initialised and outlives it.
struct QueueFixture
{
    QueueFixture() : g(Snake())
    {
        // A path limit of 256 holds the longest route here, 250 polygons. The check is an EXPECT
        // because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(queue.init(256, 4096, g.mesh.get()));
    }
    dtPathQueueRef Request(int fromX, int fromZ, int toX, int toZ, bool info = false)
    {
        // Adding 0.5 turns a cell index into the cell's centre, so each end point lies inside the
        // polygon that is passed with it.
        const float a[3] = {fromX + 0.5f, 0, fromZ + 0.5f};
        const float b[3] = {toX + 0.5f, 0, toZ + 0.5f};
        return queue.request(g.Cell(fromX, fromZ), g.Cell(toX, toZ), a, b, &g.filter, info);
    }
    LoadedGrid g;
    dtPathQueue queue;
};

TEST(DetourPathQueue, LongSearchSpansUpdatesAndHoldsTheHead)
{
    QueueFixture f;
    {
        // The search's length on its own: the whole snake.
        const float a[3] = {0.5f, 0, 0.5f}, b[3] = {9.5f, 0, 24.5f};
        // This runs on the grid's own query and not through the queue, so it measures the search
        // without using up a request.
        f.g.query->initSlicedFindPath(f.g.Cell(0, 0), f.g.Cell(9, 24), a, b, &f.g.filter);
        int iters = 0;
        f.g.query->updateSlicedFindPath(100000, &iters);
        // The bounds fix the rest of the test: above 200 the search cannot finish in two updates
        // of 100, and at 300 or less it does finish in the third.
        ASSERT_GT(iters, 200);
        ASSERT_LE(iters, 300);
    }
    const dtPathQueueRef longRef = f.Request(0, 0, 9, 24);
    ASSERT_NE(DT_PATHQ_INVALID, longRef);
    f.queue.update(100);
    EXPECT_TRUE(dtStatusInProgress(f.queue.getRequestStatus(longRef)));
    const dtPathQueueRef shortRef = f.Request(0, 0, 3, 0);
    f.queue.update(100);
    EXPECT_TRUE(dtStatusInProgress(f.queue.getRequestStatus(longRef)));
    EXPECT_EQ(0u, f.queue.getRequestStatus(shortRef)); // not started while the head is busy
    // The third update completes the long search and spends what is left of its 100 iterations on
    // the short request, so both are done after the same call.
    f.queue.update(100);
    EXPECT_TRUE(dtStatusSucceed(f.queue.getRequestStatus(longRef)));
    EXPECT_TRUE(dtStatusSucceed(f.queue.getRequestStatus(shortRef)));

    std::vector<dtPolyRef> path(256);
    int n = 0;
    // A start value that the checks below would reject, so a stamp that was not written is
    // noticed.
    unsigned int stamp = 99;
    EXPECT_TRUE(dtStatusSucceed(f.queue.getPathResult(longRef, path.data(), &n, &stamp, nullptr, 256)));
    // All 250 cells, 25 rows of 10, since the snake offers no shortcut.
    EXPECT_EQ(250, n);
    EXPECT_EQ(f.g.Cell(9, 24), path[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(f.g.mesh->getChangeCounter(), stamp);
    EXPECT_TRUE(dtStatusFailed(f.queue.getPathResult(longRef, path.data(), &n, &stamp, nullptr, 256))); // fetched once
    EXPECT_TRUE(dtStatusFailed(f.queue.getRequestStatus(longRef)));
}

TEST(DetourPathQueue, RequestTableResultLifetimeAndStaleStamps)
{
    QueueFixture f;
    std::vector<dtPathQueueRef> refs;
    for (int i = 0; i < 8; ++i)
        refs.push_back(f.Request(0, 0, i + 1, 0));
    // The table holds eight requests. One more is refused with DT_PATHQ_INVALID, and none of the
    // waiting ones is displaced.
    EXPECT_EQ(DT_PATHQ_INVALID, f.Request(0, 0, 2, 2)); // the ninth
    for (size_t i = 1; i < refs.size(); ++i)
        EXPECT_EQ(refs[i - 1] + 1, refs[i]);

    // An unfetched result survives two more updates after the one that found it.
    f.queue.update(100000);
    f.queue.update(100000);
    EXPECT_TRUE(dtStatusSucceed(f.queue.getRequestStatus(refs[0])));
    // Results that nobody fetches must not hold their slots for good. After this call the old
    // reference fails, and the table that refused a ninth request accepts a new one.
    f.queue.update(100000);
    EXPECT_TRUE(dtStatusFailed(f.queue.getRequestStatus(refs[0])));
    EXPECT_NE(DT_PATHQ_INVALID, f.Request(0, 0, 2, 2));

    // Stale while running: the fetched stamp is 0. Once finished, marking changes nothing.
    QueueFixture s;
    const dtPathQueueRef running = s.Request(0, 0, 9, 24);
    // Ten iterations are far too few for the snake, so the request is still running when it is
    // marked stale.
    s.queue.update(10);
    s.queue.setStaleInProgress(running);
    const dtPathQueueRef done = s.Request(0, 0, 1, 0);
    // One large budget finishes the marked search as well as the new one. Being stale does not
    // cancel a request; its path is still delivered, only with stamp 0.
    s.queue.update(100000);
    s.queue.setStaleInProgress(done);
    dtPolyRef path[256];
    int n = 0;
    unsigned int stamp = 99;
    ASSERT_TRUE(dtStatusSucceed(s.queue.getPathResult(running, path, &n, &stamp, nullptr, 256)));
    EXPECT_EQ(0u, stamp);
    // The path from (0, 0) to (1, 0) has two polygons, but the caller offers room for one. The
    // call still succeeds and reports the count it wrote.
    ASSERT_TRUE(dtStatusSucceed(s.queue.getPathResult(done, path, &n, &stamp, nullptr, 1)));
    EXPECT_EQ(s.g.mesh->getChangeCounter(), stamp);
    EXPECT_EQ(1, n); // cut to the caller's room
}

TEST(DetourPathQueue, CollectedQueryInfoListsTheSearchTree)
{
    QueueFixture f;
    const dtPathQueueRef ref = f.Request(0, 0, 5, 1, true);
    f.queue.update(100000);
    dtPathQueryInfo info;
    dtPolyRef path[256];
    int n = 0;
    ASSERT_TRUE(dtStatusSucceed(f.queue.getPathResult(ref, path, &n, nullptr, &info, 256)));
    const dtPathQueryInfo::Record* r = info.get();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(f.g.Cell(0, 0), r->startRef);
    EXPECT_EQ(f.g.Cell(5, 1), r->endRef);
    // The record can be compared with the queue's node pool because no later search has reused the
    // pool yet.
    EXPECT_EQ(f.queue.getNavQuery()->getNodePool()->getNodeCount(), r->nodeCount);
    // The tree holds the nodes of the path and whatever else the search touched. The path itself
    // has 15: ten cells of row 0, then x = 9 back to 5 in row 1.
    ASSERT_GE(r->nodeCount, n);
    int roots = 0;
    for (int i = 0; i < r->nodeCount; ++i)
    {
        // Parents are indices into the same record, with -1 for none, so each must lie between -1
        // and nodeCount - 1.
        ASSERT_GE(r->parents[i], -1);
        ASSERT_LT(r->parents[i], r->nodeCount);
        roots += r->parents[i] == -1;
    }
    EXPECT_EQ(1, roots); // only the start has no parent

    dtPathQueryInfo copy;
    copy.copyFrom(info);
    ASSERT_NE(nullptr, copy.get());
    EXPECT_EQ(0, copy.get()->agentIdx);
    EXPECT_TRUE(std::equal(r->parents, r->parents + r->nodeCount, copy.get()->parents));

    // Without the flag no record is made.
    const dtPathQueueRef plain = f.Request(0, 0, 5, 1);
    f.queue.update(100000);
    // info still holds the first record here and is null after the call. The pointer r was taken
    // from it, so it must not be read from this point on.
    ASSERT_TRUE(dtStatusSucceed(f.queue.getPathResult(plain, path, &n, nullptr, &info, 256)));
    EXPECT_EQ(nullptr, info.get());
}

TEST(DetourOccupiedLinks, SetKeepsOneEntryPerLinkWithinItsCapacity)
{
    dtOccupiedOffMeshLinks links;
    // Before the first reset there is no storage, so the insert is dropped without an error.
    links.insert(5); // no array yet
    EXPECT_FALSE(links.contains(5));
    links.reset(2);
    links.insert(5);
    links.insert(5);
    EXPECT_EQ(1, links.count());
    links.insert(6);
    // 5 and 6 fill the capacity of 2. The insert returns nothing here, so only contains shows that
    // 7 was left out.
    links.insert(7); // full
    EXPECT_FALSE(links.contains(7));
    links.remove(5);
    EXPECT_FALSE(links.contains(5));
    // Removing an entry must not lose the others, whichever place they had.
    EXPECT_TRUE(links.contains(6));
    links.reset(8);
    EXPECT_EQ(0, links.count());
    EXPECT_EQ(8, links.capacity());
    links.reset(4); // never shrinks
    EXPECT_EQ(8, links.capacity());
}

// Default weights with only the sampling pattern replaced, so that a case differs from the others
// in these three numbers alone.
dtObstacleAvoidanceParams Params(unsigned char divs, unsigned char rings, unsigned char depth)
{
    dtObstacleAvoidanceParams p = dtDefaultObstacleAvoidanceParams();
    p.adaptiveDivs = divs;
    p.adaptiveRings = rings;
    p.adaptiveDepth = depth;
    return p;
}

TEST(DetourObstacleAvoidance, AdaptiveSamplingCountsAndLoneAgents)
{
    const float pos[3] = {0, 0, 0};
    const float zero[3] = {0, 0, 0};
    const float far[3] = {50, 0, 0};
    struct Case
    {
        unsigned char divs, rings, depth;
        // Each pass scores the centre and divs * rings points, so 7 and 3 give 1 + 21 = 22, and
        // depth 3 makes 66. Out-of-range values are clamped: 0 and 0 act as 1 and 1, giving 2,
        // while 200 and 9 act as 32 and 4, giving 129.
        int scored;
    } cases[] = {{7, 3, 3, 66}, {7, 3, 1, 22}, {5, 2, 1, 11}, {5, 2, 2, 22}, {7, 2, 3, 45}, {0, 0, 1, 2}, {200, 9, 1, 1 + 4 * 32}};
    for (const Case& c : cases)
    {
        // A zero desired velocity keeps every candidate within the speed limit.
        dtObstacleAvoidanceQuery query;
        // The circle is 50 away and stands still, but it has to be there: without any obstacle the
        // query returns at once and scores nothing.
        query.addCircle(far, 0.5f, 1.0f, zero, zero);
        float nvel[3];
        const dtObstacleAvoidanceParams p = Params(c.divs, c.rings, c.depth);
        EXPECT_EQ(c.scored, query.sampleVelocityAdaptive(pos, 0.5f, 2.0f, zero, zero, nvel, &p))
            << int(c.divs) << " " << int(c.rings) << " " << int(c.depth);
    }

    const dtObstacleAvoidanceParams p = dtDefaultObstacleAvoidanceParams();
    const float dvel[3] = {1.234567f, 0.25f, -0.7654321f};
    dtObstacleAvoidanceQuery lone;
    float nvel[3] = {9, 9, 9};
    // With no obstacles the desired velocity is passed through without sampling. The exact
    // comparisons, y included, make sure that it is copied and not rebuilt from a rounded sample.
    EXPECT_EQ(0, lone.sampleVelocityAdaptive(pos, 0.5f, 2.0f, zero, dvel, nvel, &p));
    EXPECT_EQ(dvel[0], nvel[0]);
    EXPECT_EQ(dvel[1], nvel[1]);
    EXPECT_EQ(dvel[2], nvel[2]);

    // With anything near, no speed to spend means standing still.
    dtObstacleAvoidanceQuery near;
    near.addCircle(far, 0.5f, 1.0f, zero, zero);
    // nvel still holds dvel from the call above, so the zeros below show that the output really is
    // written on this early return.
    EXPECT_EQ(0, near.sampleVelocityAdaptive(pos, 0.5f, 1e-6f, zero, dvel, nvel, &p));
    EXPECT_EQ(0.0f, nvel[0]);
    EXPECT_EQ(0.0f, nvel[2]);
}

TEST(DetourObstacleAvoidance, ImpactTimeJudgesTheRightRelativeVelocity)
{
    dtObstacleAvoidanceParams p = dtDefaultObstacleAvoidanceParams();
    // With the other weights at zero, the penalty is weightToi / (0.1 + tmin / horizTime) and can
    // be worked out by hand.
    p.weightDesVel = p.weightCurVel = p.weightSide = 0;
    p.weightToi = 2.0f;
    p.horizTime = 4.0f;
    const float pos[3] = {0, 0, 0};
    const float vel[3] = {1, 0, 0};
    const float other[3] = {3, 0, 0};
    const float otherVel[3] = {-1, 0, 0};
    struct Case
    {
        float weight;
        // The two radii of 0.5 add up to 1, so the gap to a centre 3 ahead is 2. At a relative
        // speed of 1 it closes in 2 seconds, at 2 in 1 second. Without an impact the time counts
        // as the horizon, 4.
        float tmin; // sweep of radius 1 against the centre 3 ahead
    } cases[] = {
        {0.0f, 4.0f}, // vab = vcand - vel = 0: no impact within the horizon
        {0.5f, 2.0f}, // vab = vcand - (vel + other) / 2 = (1, 0, 0)
        {1.0f, 1.0f}, // vab = vcand - other = (2, 0, 0)
    };
    for (const Case& c : cases)
    {
        dtObstacleAvoidanceQuery query;
        query.addCircle(other, 0.5f, c.weight, otherVel, otherVel);
        // prepare has to come after the obstacles are added and before a sample is scored:
        // processSample is not given the parameters, so it relies on what was set up here.
        query.prepare(pos, vel, 2.0f, &p);
        const float penalty = query.processSample(vel, 0, pos, 0.5f, vel, vel);
        EXPECT_FLOAT_EQ(2.0f / (0.1f + c.tmin / 4.0f), penalty) << c.weight;
    }

    // Touching a wall: moving into it is an impact now, moving away none.
    dtObstacleAvoidanceQuery wall;
    const float p0[3] = {-1, 0, 0}, q0[3] = {1, 0, 0};
    wall.addSegment(p0, q0);
    wall.prepare(pos, vel, 2.0f, &p);
    const float into[3] = {0, 0, 1};
    const float away[3] = {0, 0, -1};
    // An impact at time 0 gives the highest penalty, 2 / 0.1 = 20. Moving away counts as the full
    // horizon, 2 / 1.1, or about 1.82, which lets an agent leave a wall it touches.
    EXPECT_FLOAT_EQ(2.0f / 0.1f, wall.processSample(into, 0, pos, 0.5f, vel, vel));
    EXPECT_FLOAT_EQ(2.0f / (0.1f + 1.0f), wall.processSample(away, 0, pos, 0.5f, vel, vel));

    // A wall 1 ahead: its time counts double.
    dtObstacleAvoidanceQuery ahead;
    const float p1[3] = {-1, 0, 1}, q1[3] = {1, 0, 1};
    ahead.addSegment(p1, q1);
    ahead.prepare(pos, vel, 2.0f, &p);
    // At speed 1 the wall is reached after 1 second, which counts as 2, so the penalty is 2 / 0.6,
    // about 3.33.
    EXPECT_FLOAT_EQ(2.0f / (0.1f + 2.0f / 4.0f), ahead.processSample(into, 0, pos, 0.5f, vel, vel));
}

TEST(DetourObstacleAvoidance, SteersAroundAnAgentInTheWay)
{
    const dtObstacleAvoidanceParams p = dtDefaultObstacleAvoidanceParams();
    const float pos[3] = {0, 0, 0};
    const float dvel[3] = {2, 0, 0};
    const float other[3] = {1.5f, 0, 0};
    const float otherVel[3] = {-2, 0, 0};
    dtObstacleAvoidanceQuery query;
    query.addCircle(other, 0.5f, 0.5f, otherVel, otherVel);
    float nvel[3];
    EXPECT_GT(query.sampleVelocityAdaptive(pos, 0.5f, 2.0f, dvel, dvel, nvel, &p), 0);
    // The sign is left open, since passing on either side is a valid answer to a head-on meeting.
    EXPECT_GT(std::fabs(nvel[2]), 0.1f); // sideways
    // The chosen speed must stay within the limit of 2, with 0.001 allowed for rounding.
    EXPECT_LE(nvel[0] * nvel[0] + nvel[2] * nvel[2], (2.001f) * (2.001f));
}
} // namespace
