/*
 * Checks Detour's node pool, its priority queue and its free geometry functions with small inputs
 * whose answers can be worked out by hand. Points are x, y, z triples, and the polygon routines
 * look at x and z alone. The pool test fills, queries and clears one pool, so its steps depend on
 * their order; the queue tests pin down the order among equal totals too. The unit square of the
 * polygon tests is listed as (0, 0), (0, 1), (1, 1), (1, 0), and an edge takes the index of its
 * first vertex.
 */
#include <gtest/gtest.h>

#include <vector>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNode.h"
#include "External/Recast/Detour/Source/Internal/DetourInternal.h"

namespace
{
TEST(DetourNodePool, FullPoolStillFindsItsNodesAndClearForgetsThem)
{
    // Four nodes over two hash buckets, so at least two of the four ids share a bucket and lookups
    // must follow the chain.
    dtNodePool pool(4, 2);
    std::vector<dtNode*> nodes;
    for (dtPolyRef id = 10; id < 14; ++id)
        nodes.push_back(pool.getNode(id));
    for (dtNode* node : nodes)
        ASSERT_NE(nullptr, node);

    EXPECT_EQ(nullptr, pool.getNode(99)) << "a full pool has no node for a new id";
    EXPECT_EQ(nodes[2], pool.getNode(12)) << "but still hands out the existing ones";
    EXPECT_EQ(nodes[3], pool.findNode(13));
    // Node indices start at 1, because 0 stands for no node: the third node taken has index 3.
    EXPECT_EQ(3u, pool.getNodeIdx(nodes[2]));
    EXPECT_EQ(nodes[2], pool.getNodeAtIdx(3));
    EXPECT_EQ(nullptr, pool.getNodeAtIdx(0));

    pool.clear();
    for (dtPolyRef id = 10; id < 14; ++id)
        EXPECT_EQ(nullptr, pool.findNode(id));
    EXPECT_NE(nullptr, pool.getNode(99));
}

TEST(DetourNodeQueue, PopsByTotalAndKeepsTheFirstOfEqualTotals)
{
    dtNode nodes[6] = {};
    const float totals[6] = {5, 3, 3, 8, 1, 3};
    dtNodeQueue queue(6);
    for (int i = 0; i < 6; ++i)
    {
        nodes[i].total = totals[i];
        nodes[i].id = static_cast<dtPolyRef>(i);
        queue.push(&nodes[i]);
    }
    // Equal totals leave the earlier node above the later one while bubbling up.
    EXPECT_EQ(&nodes[4], queue.at(0));

    // The pushes leave the nodes in the heap as 4, 1, 2, 3, 0, 5; the pops below start from that
    // layout.
    std::vector<dtPolyRef> order;
    while (!queue.empty())
        order.push_back(queue.pop()->id);
    // Ties among the 3s: trickling down prefers the left child, so node 5 (moved up into the
    // left subtree) comes out before node 2 although it was pushed later.
    EXPECT_EQ((std::vector<dtPolyRef>{4, 1, 5, 2, 0, 3}), order);

    // A node whose total fell moves up; an absent node changes nothing.
    queue.clear();
    for (int i = 0; i < 4; ++i)
        queue.push(&nodes[i]);
    // The total has to change before modify, which moves the node by the total it finds: 8 to 0
    // lifts node 3 from the bottom to the top.
    nodes[3].total = 0;
    queue.modify(&nodes[3]);
    queue.modify(&nodes[5]);
    EXPECT_EQ(&nodes[3], queue.top());
    EXPECT_EQ(4, queue.size());
}

TEST(DetourNodeQueue, BubbleUpDoesNotPassAnEqualParent)
{
    dtNode a = {}, b = {};
    a.total = b.total = 2;
    dtNodeQueue queue(2);
    queue.push(&a);
    queue.push(&b);
    EXPECT_EQ(&a, queue.at(0));
    EXPECT_EQ(&b, queue.at(1));
}

TEST(DetourGeometry, PolygonTests)
{
    const float square[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    const float touching[] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
    const float overlapping[] = {0.5f, 0, 0, 0.5f, 0, 1, 1.5f, 0, 1, 1.5f, 0, 0};

    EXPECT_FALSE(dtOverlapPolyPoly2D(square, 4, touching, 4)) << "squares sharing an edge only touch";
    EXPECT_TRUE(dtOverlapPolyPoly2D(square, 4, overlapping, 4));

    // A point on the corner (1, 1) counts as inside, while 0.0001 past the +x edge is already
    // outside.
    const float vertex[] = {1, 0, 1};
    const float outside[] = {1.0001f, 0, 0.5f};
    const float inside[] = {0.5f, 0, 0.5f};
    EXPECT_TRUE(dtPointInPolygon(vertex, square, 4));
    EXPECT_TRUE(dtPointInPolygon(inside, square, 4));
    EXPECT_FALSE(dtPointInPolygon(outside, square, 4));

    float ed[4], et[4];
    EXPECT_TRUE(dtDistancePtPolyEdgesSqr(inside, square, 4, ed, et));
    EXPECT_FALSE(dtDistancePtPolyEdgesSqr(outside, square, 4, ed, et));
    // Edge 2 runs from (1, 1) to (1, 0); index j is the edge's first vertex.
    EXPECT_NEAR(1e-8f, ed[2], 1e-9f);
    EXPECT_FLOAT_EQ(0.5f, et[2]);
}

TEST(DetourGeometry, SegmentAndTriangleRoutines)
{
    const float p[] = {2, 5, 3};
    const float q[] = {2, 7, 3};
    const float pt[] = {5, 0, 7};
    float t = -1;
    // p and q differ only in y, so the segment has no length in x and z: 3 * 3 + 4 * 4 = 25, and
    // the parameter is written as 0.
    EXPECT_FLOAT_EQ(25.0f, dtDistancePtSegSqr2D(pt, p, q, t)) << "a degenerate segment is its first point";
    EXPECT_EQ(0.0f, t);

    // Heights: inside, 1e-5 outside (accepted), 1e-3 outside (refused).
    const float a[] = {0, 1, 0};
    const float b[] = {0, 3, 1};
    const float c[] = {1, 2, 0};
    struct Case
    {
        float x, z;
        bool found;
        float h;
    };
    // The height is 1 + x + 2 * z: at (0.25, 0.25) that gives 1 + 0.25 + 0.5 = 1.75.
    const Case cases[] = {{0.25f, 0.25f, true, 1.75f}, {-1e-5f, 0.5f, true, 2.0f}, {-1e-3f, 0.5f, false, 0}};
    for (const Case& k : cases)
    {
        const float probe[] = {k.x, 0, k.z};
        float h = 0;
        EXPECT_EQ(k.found, dtClosestHeightPointTriangle(probe, a, b, c, h)) << k.x;
        if (k.found)
        {
            EXPECT_NEAR(k.h, h, 1e-4f);
        }
    }

    // Closest points of a triangle: each vertex region, an edge, the face.
    const float ta[] = {0, 0, 0};
    const float tb[] = {2, 0, 0};
    const float tc[] = {0, 0, 2};
    struct Closest
    {
        float px, py, pz, cx, cy, cz;
    };
    // (2, 0, 2) falls on the slanted edge x + z = 2 at (1, 0, 1), and the last probe drops 4 units
    // straight onto the face.
    const Closest closest[] = {{-1, 0, -1, 0, 0, 0}, {3, 0, -1, 2, 0, 0}, {-1, 0, 3, 0, 0, 2}, {1, 0, -1, 1, 0, 0},
        {2, 0, 2, 1, 0, 1}, {0.5f, 4, 0.5f, 0.5f, 0, 0.5f}};
    for (const Closest& k : closest)
    {
        const float probe[] = {k.px, k.py, k.pz};
        float out[3];
        dtClosestPtPointTriangle(out, probe, ta, tb, tc);
        EXPECT_FLOAT_EQ(k.cx, out[0]);
        EXPECT_FLOAT_EQ(k.cy, out[1]);
        EXPECT_FLOAT_EQ(k.cz, out[2]);
    }
}

TEST(DetourGeometry, SegmentClippedAgainstAConvexPolygon)
{
    const float square[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    float tmin, tmax;
    int segMin, segMax;

    const float through0[] = {-1, 0, 0.5f};
    const float through1[] = {2, 0, 0.5f};
    ASSERT_TRUE(dtIntersectSegmentPoly2D(through0, through1, square, 4, tmin, tmax, segMin, segMax));
    // The segment is 3 long in x and meets the square at x 0 and x 1, hence 1/3 and 2/3.
    EXPECT_FLOAT_EQ(1.0f / 3, tmin);
    EXPECT_FLOAT_EQ(2.0f / 3, tmax);
    EXPECT_EQ(0, segMin) << "enters across the -x edge (vertex 0 to 1)";
    EXPECT_EQ(2, segMax) << "leaves across the +x edge (vertex 2 to 3)";

    const float inside0[] = {0.25f, 0, 0.5f};
    const float inside1[] = {0.75f, 0, 0.5f};
    ASSERT_TRUE(dtIntersectSegmentPoly2D(inside0, inside1, square, 4, tmin, tmax, segMin, segMax));
    EXPECT_EQ(-1, segMin);
    EXPECT_EQ(-1, segMax) << "no exit edge: the end lies inside";

    // Parallel to two of the edges and outside one of them: no crossing can be computed there, so
    // the side alone decides.
    const float miss0[] = {-1, 0, 2};
    const float miss1[] = {2, 0, 2};
    EXPECT_FALSE(dtIntersectSegmentPoly2D(miss0, miss1, square, 4, tmin, tmax, segMin, segMax));
}

TEST(DetourGeometry, ClassifyPointAgainstTileBounds)
{
    const float bmin[] = {0, 0, 0};
    const float bmax[] = {10, 0, 10};
    struct Case
    {
        float x, z;
        unsigned char side;
    };
    // Sides count in eighths of a turn from +x through +z, with 0xff meaning inside; each axis is
    // half open, so 10 is outside and 0 is not.
    const Case cases[] = {
        {10, 5, 0}, // on the maximum x: the next tile
        {0, 5, 0xff}, // on the minimum x: still inside
        {11, 11, 1},
        {5, 10, 2},
        {-1, 12, 3},
        {-0.5f, 5, 4},
        {-1, -1, 5},
        {5, -1, 6},
        {12, -3, 7},
        {5, 5, 0xff},
    };
    for (const Case& k : cases)
    {
        const float pt[] = {k.x, 0, k.z};
        EXPECT_EQ(k.side, classifyPoint(pt, bmin, bmax)) << k.x << ", " << k.z;
    }
}
} // namespace
