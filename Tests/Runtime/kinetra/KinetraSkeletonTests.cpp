/*
 * Checks creating, converting, copying, searching and validating skeletons against one small
 * five-node tree. The fixture rebuilds that tree for each test, with a local pose holding a
 * distinct transform per node and an identity global pose, all through a counting allocator. Tests
 * typically turn the local pose into a global one, then convert it back or compare it with
 * PathGlobal, which composes the expected result by recursion. The chain tests first fill the
 * target with kUnset, so a node written by mistake shows up. Whatever a test takes from the
 * allocator it must give back, because TearDown requires a live count of zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra::skeleton;
using math::float4;
using math::xform;

namespace
{
const float4 kOne(1.0f, 1.0f, 1.0f, 1.0f);

// root(0) ─ a(1) ─ b(2) ─ c(3), and d(4) beside a under the root.
const int32_t kParents[5] = {-1, 0, 1, 2, 0};

// Varies translation, rotation and scale with i, so mixing up two nodes changes the result. Node 2
// gets translation (2.5, -0.5, 0), the normalized rotation (0.2, 0.2, -0.2, 0.9) and scale (1.5,
// 1, 1.25). For nodes 0 to 4 no scale component reaches zero, which the global-to-local tests need
// in order to undo it.
xform Local(uint32_t i)
{
    const float f = float(i);
    return xform(float4(0.5f + f, -0.25f * f, 1.0f - 0.5f * f, 0.0f), Normalized(float4(0.1f * f, 0.3f - 0.05f * f, -0.2f, 0.9f)),
                 float4(1.0f + 0.25f * f, 1.0f, 1.5f - 0.125f * f, 1.0f));
}

struct SkeletonTest : ::testing::Test
{
    CountingAllocator allocator;
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;

    void SetUp() override
    {
        skeleton = CreateSkeleton(5, 0, allocator);
        ASSERT_NE(nullptr, skeleton);
        for (uint32_t i = 0; i < 5; ++i)
        {
            // Parents have smaller indices than their children, the order ValidateSkeleton
            // demands. The ids run from 100 to 104, so an id is never equal to its node index.
            skeleton->m_Node[i].m_ParentId = kParents[i];
            skeleton->m_ID[i] = 100 + i;
        }
        local = CreateSkeletonPose(skeleton, allocator);
        global = CreateSkeletonPose(skeleton, allocator);
        ASSERT_NE(nullptr, global);
        for (uint32_t i = 0; i < 5; ++i)
            local->m_X[i] = Local(i);
    }
    void TearDown() override
    {
        // Runs even when an assertion in SetUp fails, so these pointers may still be null; the
        // destroy functions accept that.
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
        DestroySkeleton(skeleton, allocator);
        EXPECT_EQ(0u, allocator.LiveCount());
    }

    // The global of node i composed along its path from the root, the root's local as it is.
    xform PathGlobal(int32_t i) const
    {
        // Recurses up to the root and multiplies on the way back, so node 3 gives ((root * a) * b)
        // * c. It reads the local pose at the time of the call, so expected values follow later
        // edits to it.
        return kParents[i] == -1 ? local->m_X[i] : math::xformMulNorm(PathGlobal(kParents[i]), local->m_X[i]);
    }
};

// A transform no conversion produces.
const xform kUnset(float4(99.0f, 99.0f, 99.0f, 99.0f), float4(0.5f, 0.5f, 0.5f, 0.5f), float4(7.0f, 7.0f, 7.0f, 7.0f));
} // namespace

TEST_F(SkeletonTest, CreateGivesIdentityPosesAndDestroyGivesEverythingBack)
{
    ASSERT_EQ(5u, global->m_Count);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(XformNear(xform(), global->m_X[i], 0.0f));
    // The transform array has to start on a 16-byte boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(global->m_X.Get()) % 16);

    // No nodes: a pose without an array.
    Skeleton* empty = CreateSkeleton(0, 0, allocator);
    SkeletonPose* none = CreateSkeletonPose(empty, allocator);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0u, none->m_Count);
    EXPECT_TRUE(none->m_X.IsNull());
    // With a count of zero the conversion must return without touching the null array, even when
    // source and target are the same pose.
    SkeletonPoseComputeGlobal(empty, none, none);
    DestroySkeletonPose(none, allocator);
    DestroySkeleton(empty, allocator);
    DestroySkeletonPose(nullptr, allocator);
    DestroySkeleton(nullptr, allocator);

    // A refused request at any step leaves nothing behind.
    const size_t live = allocator.LiveCount();
    // Expecting null for positions 0 to 3 means that creating a skeleton with nodes and axes makes
    // at least four requests. When a later one is refused, the blocks already obtained must be
    // released, or the live count would rise.
    for (size_t refused = 0; refused < 4; ++refused)
    {
        allocator.RefuseRequest(refused);
        EXPECT_EQ(nullptr, CreateSkeleton(3, 2, allocator)) << refused;
        EXPECT_EQ(live, allocator.LiveCount()) << refused;
    }
    for (size_t refused = 0; refused < 2; ++refused)
    {
        allocator.RefuseRequest(refused);
        EXPECT_EQ(nullptr, CreateSkeletonPose(skeleton, allocator)) << refused;
        EXPECT_EQ(live, allocator.LiveCount()) << refused;
    }
    // Moves the refusal to a position no request reaches, so the creations that follow succeed.
    allocator.RefuseRequest(SIZE_MAX);

    // New axes hold the placeholders avatar data replaces.
    Skeleton* withAxes = CreateSkeleton(1, 1, allocator);
    const math::Axes& axes = withAxes->m_AxesArray[0];
    EXPECT_TRUE(Float4Same(math::quatIdentity(), axes.m_PreQ));
    EXPECT_TRUE(Float4Same(kOne, axes.m_Sgn));
    EXPECT_TRUE(Float4Same(kOne, axes.m_Limit.m_Min));
    // The new limit is inverted, with its minimum at 1 and its maximum at -1.
    EXPECT_TRUE(Float4Same(-kOne, axes.m_Limit.m_Max));
    EXPECT_EQ(1.0f, axes.m_Length);
    EXPECT_EQ(3u, axes.m_Type);
    // A node starts without axes even though the skeleton owns a record; -1 is the value for
    // "none" that validation accepts.
    EXPECT_EQ(-1, withAxes->m_Node[0].m_AxesId);
    DestroySkeleton(withAxes, allocator);
}

TEST_F(SkeletonTest, WholePoseComposesEachNodeOntoItsParent)
{
    SkeletonPoseComputeGlobal(skeleton, local, global);
    // The root has no parent to multiply by, so its global must equal its local with no tolerance.
    EXPECT_TRUE(XformNear(local->m_X[0], global->m_X[0], 0.0f));
    for (int32_t i = 1; i < 5; ++i)
        EXPECT_TRUE(XformNear(PathGlobal(i), global->m_X[i], 1e-6f)) << i;

    // A root scale of 2 (and nothing else) doubles every global translation below it.
    for (uint32_t i = 0; i < 5; ++i)
        local->m_X[i] = xform(float4(1.0f + i, 2.0f * i, -1.0f, 0.0f), math::quatIdentity(), kOne);
    local->m_X[0] = xform(float4(), math::quatIdentity(), float4(2.0f, 2.0f, 2.0f, 1.0f));
    SkeletonPoseComputeGlobal(skeleton, local, global);
    // a and b at (2, 2, −1) and (3, 4, −1) from their parents; d at (5, 8, −1) from the root.
    EXPECT_TRUE(Float4Same(float4(4.0f, 4.0f, -2.0f, 0.0f), global->m_X[1].t));
    // Node 2's offset (3, 4, -1) is doubled to (6, 8, -2) by the root scale that node 1 passes on,
    // then added to node 1's (4, 4, -2).
    EXPECT_TRUE(Float4Same(float4(10.0f, 12.0f, -4.0f, 0.0f), global->m_X[2].t));
    EXPECT_TRUE(Float4Same(float4(10.0f, 16.0f, -2.0f, 0.0f), global->m_X[4].t));
    // Scales multiply down the chain: 2 * 1 * 1 * 1 leaves 2 at node 3, and w stays 1.
    EXPECT_TRUE(Float4Same(float4(2.0f, 2.0f, 2.0f, 1.0f), global->m_X[3].s));
}

TEST_F(SkeletonTest, GlobalToLocalUndoesLocalToGlobalScaleIncluded)
{
    SkeletonPoseComputeGlobal(skeleton, local, global);
    SkeletonPose* back = CreateSkeletonPose(skeleton, allocator);
    // Each leaf's whole path, once with stop −1 and once with a stop that is not on the path.
    SkeletonPoseComputeLocal(skeleton, global, back, 3, -1);
    // The path from 4 is 4, 0, so stop 2 is never met and the walk ends at the root. The first
    // call covers 3, 2, 1 and 0; together they fill all five nodes.
    SkeletonPoseComputeLocal(skeleton, global, back, 4, 2);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(XformNear(local->m_X[i], back->m_X[i], 2e-6f)) << i;
    DestroySkeletonPose(back, allocator);
}

TEST_F(SkeletonTest, ChainsRecomputeFromStopOrFromTheRoot)
{
    SkeletonPoseComputeGlobal(skeleton, local, global);
    // Differs from the global node 1 would get from the root, so the result tells whether a chain
    // started from the stored parent or recomputed it.
    const xform parentOfB = xform(float4(3.0f, 0.0f, 0.0f, 0.0f), Normalized(float4(0.0f, 0.2f, 0.0f, 1.0f)), float4(2.0f, 1.0f, 1.0f, 1.0f));

    // Which nodes each call rewrites: from stop (onto stop's parent's current global) down to index.
    const struct
    {
        int32_t index, stop;
        bool rewritten[5];
    } cases[] = {
        {2, 2, {false, false, true, false, false}},
        {3, 2, {false, false, true, true, false}},
        {3, -1, {true, true, true, true, false}},
        {3, 4, {true, true, true, true, false}}, // stop not on the path: up to the root
        {0, 0, {true, false, false, false, false}},
    };
    for (const auto& c : cases)
    {
        // Each case runs in full and for rotations only, on a freshly reset pose. The cast below
        // picks the five-argument overload, since SkeletonPoseComputeGlobal also has a
        // three-argument form.
        for (const bool rotationOnly : {false, true})
        {
            for (uint32_t i = 0; i < 5; ++i)
                global->m_X[i] = kUnset;
            global->m_X[1] = parentOfB;
            (rotationOnly ? SkeletonPoseComputeGlobalQ : static_cast<void (*)(const Skeleton*, const SkeletonPose*, SkeletonPose*, int32_t, int32_t)>(
                                                              SkeletonPoseComputeGlobal))(skeleton, local, global, c.index, c.stop);
            // Nodes 2 and 3 build on the recomputed node 1 if the call rewrote it, and on
            // parentOfB otherwise. For index 3, stop 2 that gives (parentOfB * b) * c; for stop -1
            // it gives the plain path from the root. Entries for nodes a call leaves alone are not
            // compared.
            const xform expected[5] = {local->m_X[0], c.rewritten[0] ? PathGlobal(1) : parentOfB,
                                       math::xformMulNorm(c.rewritten[1] ? PathGlobal(1) : parentOfB, local->m_X[2]),
                                       math::xformMulNorm(math::xformMulNorm(c.rewritten[1] ? PathGlobal(1) : parentOfB, local->m_X[2]), local->m_X[3]),
                                       kUnset};
            for (uint32_t i = 0; i < 5; ++i)
            {
                const xform before = i == 1 ? parentOfB : kUnset;
                const xform& actual = global->m_X[i];
                if (!c.rewritten[i])
                    EXPECT_TRUE(XformNear(before, actual, 0.0f)) << c.index << " " << c.stop << " node " << i;
                else if (!rotationOnly)
                    EXPECT_TRUE(XformNear(expected[i], actual, 1e-6f)) << c.index << " " << c.stop << " node " << i;
                else
                {
                    // The rotation-only form must reach the same rotation as the full one while
                    // leaving translation and scale as they were.
                    EXPECT_TRUE(Float4Near(expected[i].q, actual.q, 1e-6f)) << c.index << " " << c.stop << " node " << i;
                    EXPECT_TRUE(Float4Same(before.t, actual.t));
                    EXPECT_TRUE(Float4Same(before.s, actual.s));
                }
            }
        }
    }
}

TEST_F(SkeletonTest, LocalChainsStopAtStopOrAtTheRoot)
{
    SkeletonPoseComputeGlobal(skeleton, local, global);
    SkeletonPose* back = CreateSkeletonPose(skeleton, allocator);
    const struct
    {
        // Stop is inclusive: index 3 with stop 1 rewrites 3, 2 and 1 but not the root. Node 1
        // still needs its parent's global, which is read from the source pose.
        int32_t index, stop;
        bool rewritten[5];
    } cases[] = {
        {3, 3, {false, false, false, true, false}},
        {3, 1, {false, true, true, true, false}},
        {3, -1, {true, true, true, true, false}},
        {0, -1, {true, false, false, false, false}},
    };
    for (const auto& c : cases)
        for (const bool rotationOnly : {false, true})
        {
            for (uint32_t i = 0; i < 5; ++i)
                back->m_X[i] = kUnset;
            (rotationOnly ? SkeletonPoseComputeLocalQ : SkeletonPoseComputeLocal)(skeleton, global, back, c.index, c.stop);
            for (uint32_t i = 0; i < 5; ++i)
            {
                const xform& actual = back->m_X[i];
                if (!c.rewritten[i])
                    EXPECT_TRUE(XformNear(kUnset, actual, 0.0f)) << c.index << " " << c.stop << " node " << i;
                else if (!rotationOnly)
                    EXPECT_TRUE(XformNear(local->m_X[i], actual, 2e-6f)) << c.index << " " << c.stop << " node " << i;
                else
                {
                    EXPECT_TRUE(Float4Near(local->m_X[i].q, actual.q, 1e-6f)) << c.index << " " << c.stop << " node " << i;
                    EXPECT_TRUE(Float4Same(kUnset.t, actual.t));
                    EXPECT_TRUE(Float4Same(kUnset.s, actual.s));
                }
            }
        }
    DestroySkeletonPose(back, allocator);
}

TEST_F(SkeletonTest, FindNodesCopyPosesAndMapSkeletons)
{
    skeleton->m_ID[3] = 101; // the same id as node 1
    // Nodes 1 and 3 now share an id, and the search must return the lower index; an absent id
    // gives -1.
    EXPECT_EQ(1, SkeletonFindNode(skeleton, 101));
    EXPECT_EQ(4, SkeletonFindNode(skeleton, 104));
    EXPECT_EQ(-1, SkeletonFindNode(skeleton, 7));

    // A three-node sub-skeleton with ids 104, 7 and 100.
    Skeleton* sub = CreateSkeleton(3, 0, allocator);
    sub->m_ID[0] = 104;
    sub->m_ID[1] = 7;
    sub->m_ID[2] = 100;
    int32_t index[3];
    // Entry i is the full skeleton's node with sub-node i's id: 104 is node 4, 7 is not there, 100
    // is node 0.
    SkeletonBuildIndexArray(index, sub, skeleton);
    EXPECT_EQ(std::vector<int32_t>({4, -1, 0}), std::vector<int32_t>(index, index + 3));
    int32_t reverse[5];
    // Turns the map round, with one entry per node of the full skeleton: sub-node 2 maps to node
    // 0, so reverse[0] is 2. Nodes nobody maps to get -1.
    SkeletonBuildReverseIndexArray(reverse, index, sub, skeleton);
    EXPECT_EQ(std::vector<int32_t>({2, -1, -1, -1, 0}), std::vector<int32_t>(reverse, reverse + 5));
    // Two sub-nodes onto one node: the later wins.
    const int32_t twice[3] = {1, 1, -1};
    // Sub-node 1 overwrites sub-node 0's entry, and the final -1 must be skipped, not used as an
    // index.
    SkeletonBuildReverseIndexArray(reverse, twice, sub, skeleton);
    EXPECT_EQ(std::vector<int32_t>({-1, 1, -1, -1, -1}), std::vector<int32_t>(reverse, reverse + 5));

    // Copies: the shorter count, or through a map.
    SkeletonPose* small = CreateSkeletonPose(sub, allocator);
    SkeletonPoseCopy(local, small);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(XformNear(local->m_X[i], small->m_X[i], 0.0f));
    for (uint32_t i = 0; i < 5; ++i)
        global->m_X[i] = kUnset;
    SkeletonPoseCopy(small, global);
    EXPECT_TRUE(XformNear(local->m_X[2], global->m_X[2], 0.0f));
    EXPECT_TRUE(XformNear(kUnset, global->m_X[3], 0.0f));
    // The map is indexed by source node and holds destination nodes: source 0 goes to 4 and source
    // 1 to 1.
    const int32_t map[2] = {4, 1};
    SkeletonPoseCopy(small, global, 2, map);
    EXPECT_TRUE(XformNear(local->m_X[0], global->m_X[4], 0.0f));
    EXPECT_TRUE(XformNear(local->m_X[1], global->m_X[1], 0.0f));
    EXPECT_TRUE(XformNear(local->m_X[0], small->m_X[0], 0.0f)) << "the source is read only";
    // A source node the destination lacks (−1, as an avatar's human index may hold) is skipped, not
    // written in front of the destination's transforms.
    math::xform guarded[4] = {kUnset, kUnset, kUnset, kUnset};
    SkeletonPose inner;
    inner.m_Count = 3;
    // The pose starts at the second element, so a write through index -1 would land in guarded[0]
    // and be seen. Source 1 goes to inner node 0, which is guarded[1], and source 2 to inner node
    // 2, which is guarded[3]; guarded[2] has no source and stays unset.
    inner.m_X = &guarded[1];
    const int32_t partial[3] = {-1, 0, 2};
    SkeletonPoseCopy(small, &inner, 3, partial);
    EXPECT_TRUE(XformNear(kUnset, guarded[0], 0.0f));
    EXPECT_TRUE(XformNear(local->m_X[1], guarded[1], 0.0f));
    EXPECT_TRUE(XformNear(kUnset, guarded[2], 0.0f));
    EXPECT_TRUE(XformNear(local->m_X[2], guarded[3], 0.0f));
    DestroySkeletonPose(small, allocator);
    DestroySkeleton(sub, allocator);
}

TEST_F(SkeletonTest, ValidationNamesTheFirstBadIndex)
{
    kinetra::ValidationError error;
    EXPECT_TRUE(ValidateSkeleton(skeleton, &error));
    EXPECT_FALSE(error.IsSet());

    Skeleton* withAxes = CreateSkeleton(3, 2, allocator);
    withAxes->m_Node[1].m_ParentId = 0;
    withAxes->m_Node[2].m_ParentId = 1;
    withAxes->m_Node[2].m_AxesId = 1;
    EXPECT_TRUE(ValidateSkeleton(withAxes, nullptr));
    // Each row breaks one node and gives the exact message. A parent must have a smaller index
    // than its child, so a pass in index order meets parents first; an axes index must be -1 or
    // below the axes count.
    const struct
    {
        uint32_t node;
        int32_t parent, axes;
        const char* text;
    } cases[] = {
        {0, 2, -1, "node 0 is not the root: its parent is 2"},
        {1, -1, -1, "node 1's parent -1 does not precede it"},
        {1, 1, -1, "node 1's parent 1 does not precede it"},
        {1, 2, -1, "node 1's parent 2 does not precede it"},
        {2, 0, 2, "node 2's axes index 2 is outside the 2 axes"},
        {2, 0, -2, "node 2's axes index -2 is outside the 2 axes"},
    };
    for (const auto& c : cases)
    {
        // Restored after the check, so each case sees a skeleton with a single bad node.
        const Node kept = withAxes->m_Node[c.node];
        withAxes->m_Node[c.node] = Node{c.parent, c.axes};
        kinetra::ValidationError found;
        EXPECT_FALSE(ValidateSkeleton(withAxes, &found)) << c.text;
        EXPECT_STREQ(c.text, found.m_Text);
        withAxes->m_Node[c.node] = kept;
    }

    Skeleton noArrays;
    noArrays.m_Count = 2;
    EXPECT_FALSE(ValidateSkeleton(&noArrays, &error));
    EXPECT_STREQ("the skeleton has 2 nodes but no node or id array", error.m_Text);
    kinetra::ValidationError other;
    Skeleton noAxes;
    noAxes.m_AxesCount = 3;
    EXPECT_FALSE(ValidateSkeleton(&noAxes, &other));
    EXPECT_STREQ("the skeleton has 3 axes but no axes array", other.m_Text);
    DestroySkeleton(withAxes, allocator);
}

TEST_F(SkeletonTest, ConversionsAllocateNothing)
{
    const size_t requests = allocator.RequestCount();
    // Counted next to the allocator's requests, so an allocation that bypasses the allocator is
    // noticed as well.
    const uint64_t heap = GetThreadHeapAllocationCount();
    SkeletonPoseComputeGlobal(skeleton, local, global);
    SkeletonPoseComputeGlobal(skeleton, local, global, 3, -1);
    SkeletonPoseComputeGlobalQ(skeleton, local, global, 3, 1);
    SkeletonPoseComputeLocal(skeleton, global, local, 4, -1);
    SkeletonPoseComputeLocalQ(skeleton, global, local, 3, 2);
    SkeletonPoseCopy(local, global);
    EXPECT_EQ(requests, allocator.RequestCount());
    EXPECT_EQ(heap, GetThreadHeapAllocationCount());
}

TEST_F(SkeletonTest, PosesFarFromTheirTransformsResolve)
{
    // Each pose record 8 GiB below its transforms: beyond any 32-bit offset.
    DistantPages pages;
    ASSERT_TRUE(pages.IsValid());
    uint8_t* low = pages.low;
    uint8_t* high = pages.high;

    // These records and transforms are placed in memory held by pages, not by the fixture's
    // allocator, so they do not go through DestroySkeletonPose.
    SkeletonPose* farLocal = new (low) SkeletonPose();
    SkeletonPose* farGlobal = new (low + 64) SkeletonPose();
    xform* localTransforms = new (high) xform[5];
    xform* globalTransforms = new (high + 5 * sizeof(xform)) xform[5];
    farLocal->m_Count = farGlobal->m_Count = 5;
    farLocal->m_X = localTransforms;
    farGlobal->m_X = globalTransforms;
    // The slack of 64 bytes allows for the position of m_X inside its record.
    EXPECT_GE(farLocal->m_X.GetOffset(), intptr_t(DistantPages::kDistance) - 64);
    SkeletonPoseCopy(local, farLocal);
    SkeletonPoseComputeGlobal(skeleton, farLocal, farGlobal);
    SkeletonPoseComputeGlobal(skeleton, local, global);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(XformNear(global->m_X[i], globalTransforms[i], 0.0f)) << i;
}

TEST_F(SkeletonTest, WorkersShareOneSkeletonAndOneLocalPose)
{
    SkeletonPoseComputeGlobal(skeleton, local, global);
    const int kWorkers = 8;
    std::vector<SkeletonPose*> outputs;
    for (int i = 0; i < kWorkers; ++i)
        outputs.push_back(CreateSkeletonPose(skeleton, allocator));
    std::vector<std::thread> workers;
    // Workers only read the skeleton and the local pose, and each writes its own output. The index
    // w is captured by value because the loop goes on changing it. Poses are created and destroyed
    // on the main thread, so the allocator is not used concurrently.
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int n = 0; n < 200; ++n)
            {
                SkeletonPoseComputeGlobal(skeleton, local, outputs[w]);
                // Rewrites nodes 0 to 3 with the values they already hold, so the final pose must
                // still match the single-threaded one exactly.
                SkeletonPoseComputeGlobal(skeleton, local, outputs[w], 3, -1);
            }
        });
    // Joining first makes the outputs complete before they are read, and keeps the variables
    // captured by reference alive while threads run.
    for (std::thread& worker : workers)
        worker.join();
    for (SkeletonPose* output : outputs)
    {
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_TRUE(XformNear(global->m_X[i], output->m_X[i], 0.0f));
        DestroySkeletonPose(output, allocator);
    }
}
