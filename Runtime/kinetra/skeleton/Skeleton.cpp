/*
 * Builds, frees and checks skeletons and poses, maps nodes between skeletons by id, and converts
 * poses between local and global transforms. The creators attach an array to its record together
 * with its count, so the destroy functions can also clear up a record that is only partly built.
 * ValidateSkeleton establishes that parents precede their children, which the conversions then
 * rely on without testing. An index array from SkeletonBuildIndexArray feeds the indexed
 * SkeletonPoseCopy and SkeletonBuildReverseIndexArray. The four chain functions are thin wrappers
 * over two templates that work on whole transforms or on rotations alone.
 */
#include "Runtime/kinetra/skeleton/Skeleton.h"

#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/memory/Allocator.h"

namespace kinetra
{
namespace skeleton
{
using math::xform;

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = allocator.Construct<Skeleton>();
    if (!skeleton)
        return nullptr;
    if (nodeCount > 0)
    {
        Node* nodes = allocator.ConstructArray<Node>(nodeCount);
        uint32_t* ids = nodes ? allocator.ConstructArray<uint32_t>(nodeCount) : nullptr;
        if (!ids)
        {
            // Nothing is attached yet, so this frees the bare record; the nodes are known only to
            // the local pointer and have to be freed on their own.
            DestroySkeleton(skeleton, allocator);
            if (nodes)
                allocator.Deallocate(nodes);
            return nullptr;
        }
        skeleton->m_Node = nodes;
        skeleton->m_ID = ids;
        skeleton->m_Count = nodeCount;
    }
    if (axesCount > 0)
    {
        math::Axes* axes = allocator.ConstructArray<math::Axes>(axesCount, alignof(math::Axes));
        if (!axes)
        {
            DestroySkeleton(skeleton, allocator);
            return nullptr;
        }
        skeleton->m_AxesArray = axes;
        skeleton->m_AxesCount = axesCount;
    }
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (!skeleton)
        return;
    if (!skeleton->m_AxesArray.IsNull())
        allocator.Deallocate(skeleton->m_AxesArray.Get());
    if (!skeleton->m_ID.IsNull())
        allocator.Deallocate(skeleton->m_ID.Get());
    if (!skeleton->m_Node.IsNull())
        allocator.Deallocate(skeleton->m_Node.Get());
    // The record goes last, because the offset pointers read above live inside it.
    allocator.Deallocate(skeleton);
}

bool ValidateSkeleton(const Skeleton* skeleton, ValidationError* error)
{
    ValidationError local;
    ValidationError& out = error ? *error : local;
    if (!skeleton)
    {
        out.Set("the skeleton is missing");
        return false;
    }
    if (skeleton->m_Count > 0 && (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull()))
    {
        out.Set("the skeleton has %u nodes but no node or id array", skeleton->m_Count);
        return false;
    }
    if (skeleton->m_AxesCount > 0 && skeleton->m_AxesArray.IsNull())
    {
        out.Set("the skeleton has %u axes but no axes array", skeleton->m_AxesCount);
        return false;
    }
    const Node* nodes = skeleton->m_Node.Get();
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        const int32_t parent = nodes[i].m_ParentId;
        if (i == 0 && parent != -1)
        {
            out.Set("node 0 is not the root: its parent is %d", parent);
            return false;
        }
        // The sign is tested before the cast. For node 3 the parents 0 to 2 pass, while −1, 3 and
        // 4 fail; with that, a single ascending pass finds each parent's global finished and every
        // walk toward the root ends.
        if (i > 0 && (parent < 0 || uint32_t(parent) >= i))
        {
            out.Set("node %u's parent %d does not precede it", i, parent);
            return false;
        }
        const int32_t axes = nodes[i].m_AxesId;
        if (axes < -1 || (axes >= 0 && uint32_t(axes) >= skeleton->m_AxesCount))
        {
            out.Set("node %u's axes index %d is outside the %u axes", i, axes, skeleton->m_AxesCount);
            return false;
        }
    }
    return true;
}

SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = allocator.Construct<SkeletonPose>();
    // An empty skeleton gets a pose with a null array, so a null m_X alone is no sign of failure;
    // only a null pose is.
    if (!pose || skeleton->m_Count == 0)
        return pose;
    xform* transforms = allocator.ConstructArray<xform>(skeleton->m_Count, 16);
    if (!transforms)
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    pose->m_X = transforms;
    pose->m_Count = skeleton->m_Count;
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (!pose)
        return;
    if (!pose->m_X.IsNull())
        allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

void SkeletonPoseCopy(const SkeletonPose* src, SkeletonPose* dst)
{
    const uint32_t count = src->m_Count < dst->m_Count ? src->m_Count : dst->m_Count;
    const xform* from = src->m_X.Get();
    xform* to = dst->m_X.Get();
    for (uint32_t i = 0; i < count; ++i)
        to[i] = from[i];
}

void SkeletonPoseCopy(const SkeletonPose* src, SkeletonPose* dst, uint32_t count, const int32_t* index)
{
    const xform* from = src->m_X.Get();
    xform* to = dst->m_X.Get();
    // Any negative index is skipped, but the upper end is not checked against the pose's count.
    // When two entries name the same target, the later one stays.
    for (uint32_t i = 0; i < count; ++i)
        if (index[i] >= 0)
            to[index[i]] = from[i];
}

int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton->m_ID.Get();
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        if (ids[i] == id)
            return int32_t(i);
    return -1;
}

// Makes one linear search of dst per node of src, so the work grows with the product of the two
// node counts.
void SkeletonBuildIndexArray(int32_t* out, const Skeleton* src, const Skeleton* dst)
{
    const uint32_t* ids = src->m_ID.Get();
    for (uint32_t i = 0; i < src->m_Count; ++i)
        out[i] = SkeletonFindNode(dst, ids[i]);
}

void SkeletonBuildReverseIndexArray(int32_t* out, const int32_t* index, const Skeleton* src, const Skeleton* dst)
{
    // Filled first, since the loop below touches only matched nodes. With index {1, −1, 0} and
    // three nodes in dst, out becomes {2, 0, −1}.
    for (uint32_t i = 0; i < dst->m_Count; ++i)
        out[i] = -1;
    for (uint32_t i = 0; i < src->m_Count; ++i)
        if (index[i] != -1)
            out[index[i]] = int32_t(i);
}

void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    const uint32_t count = skeleton->m_Count;
    // Without nodes the transform arrays may be null, so not even the root can be copied.
    if (count == 0)
        return;
    const Node* nodes = skeleton->m_Node.Get();
    const xform* l = local->m_X.Get();
    xform* g = global->m_X.Get();
    g[0] = l[0];
    for (uint32_t i = 1; i < count; ++i)
        g[i] = math::xformMulNorm(g[nodes[i].m_ParentId], l[i]);
}

namespace
{
// The chain's recursion: the parent's global first unless this node is stop, so that stop composes
// onto its parent's current global.
template<bool RotationOnly>
void ComputeGlobalChain(const Node* nodes, const xform* l, xform* g, int32_t index, int32_t stop)
{
    const int32_t parent = nodes[index].m_ParentId;
    if (parent == -1)
    {
        if constexpr (RotationOnly)
            g[index].q = l[index].q;
        else
            g[index] = l[index];
        return;
    }
    // With the path 5, 3, 1, 0 and stop 3, the recursion goes from 5 to 3 and ends; g[3] is then
    // built on g[1] as it stands, and g[5] on the new g[3].
    if (index != stop)
        ComputeGlobalChain<RotationOnly>(nodes, l, g, parent, stop);
    if constexpr (RotationOnly)
        g[index].q = math::quatNormalize(math::quatMul(g[parent].q, l[index].q));
    else
        g[index] = math::xformMulNorm(g[parent], l[index]);
}

template<bool RotationOnly>
void ComputeLocalChain(const Node* nodes, const xform* g, xform* l, int32_t index, int32_t stop)
{
    // Needs no recursion: each step reads globals only and writes one local, so the order of the
    // nodes does not matter and the walk simply climbs.
    for (int32_t i = index;; )
    {
        const int32_t parent = nodes[i].m_ParentId;
        if (parent == -1)
        {
            if constexpr (RotationOnly)
                l[i].q = g[i].q;
            else
                l[i] = g[i];
            return;
        }
        if constexpr (RotationOnly)
            l[i].q = math::quatNormalize(math::quatMul(math::quatConj(g[parent].q), g[i].q));
        else
            l[i] = math::xformInvMulNorm(g[parent], g[i]);
        // Tested after the write, so that stop itself is converted as well.
        if (i == stop)
            return;
        i = parent;
    }
}
} // namespace

// index has to be a real node, as its parent is read at once; a −1 from SkeletonFindNode must be
// sorted out by the caller.
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index, int32_t stop)
{
    ComputeGlobalChain<false>(skeleton->m_Node.Get(), local->m_X.Get(), global->m_X.Get(), index, stop);
}

void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index, int32_t stop)
{
    ComputeGlobalChain<true>(skeleton->m_Node.Get(), local->m_X.Get(), global->m_X.Get(), index, stop);
}

void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stop)
{
    ComputeLocalChain<false>(skeleton->m_Node.Get(), global->m_X.Get(), local->m_X.Get(), index, stop);
}

void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stop)
{
    ComputeLocalChain<true>(skeleton->m_Node.Get(), global->m_X.Get(), local->m_X.Get(), index, stop);
}
} // namespace skeleton
} // namespace kinetra
