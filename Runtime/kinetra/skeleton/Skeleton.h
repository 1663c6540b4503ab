#pragma once
// The node hierarchy of an avatar and poses over it. A Skeleton lists per node its parent (−1 for
// the root) and its degree-of-freedom frame (an index into the axes array, −1 for none), and per
// node an id (the hash of the node's transform path). Node 0 is the root and every other node's
// parent precedes it; ValidateSkeleton checks this once where a skeleton is read, and the operations
// here trust it. A SkeletonPose holds one transform per node in node order, local (against the
// parent) or global (against the avatar root) depending on how it was made.
//
// Skeletons are read-only and may be shared by any number of threads; conversions write only into
// preallocated poses and allocate nothing. Source and destination poses are different records.
#include <cstdint>

#include "Runtime/kinetra/math/Axes.h"
#include "Runtime/kinetra/math/Xform.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
struct ValidationError;
namespace memory { class Allocator; }

namespace skeleton
{
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;
};

struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID; // m_Count entries
    uint32_t m_AxesCount = 0;
    OffsetPtr<math::Axes> m_AxesArray;
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<math::xform> m_X;
};

// A skeleton of nodeCount roots (parent −1, no axes, id 0) and axesCount default frames, for the
// caller to fill; null, with nothing kept, when the allocator refuses.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);

// True when every index of the skeleton is inside its array and node 0 is the only root, every
// other node's parent preceding it; otherwise error (when given) says what is wrong.
bool ValidateSkeleton(const Skeleton* skeleton, ValidationError* error = nullptr);

// One identity transform per node (no array for a skeleton without nodes); null, with nothing kept,
// when the allocator refuses.
SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator);
// Frees the transforms, then the record; null does nothing.
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);

// The first min(src count, dst count) transforms.
void SkeletonPoseCopy(const SkeletonPose* src, SkeletonPose* dst);
// dst[index[i]] = src[i] for i < count; an index[i] of −1 (a node the destination lacks) is skipped,
// every other names a transform of dst.
void SkeletonPoseCopy(const SkeletonPose* src, SkeletonPose* dst, uint32_t count, const int32_t* index);

// The lowest node whose id is id, or −1.
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id);
// out[i] (one per node of src) = the node of dst with src's id i, or −1.
void SkeletonBuildIndexArray(int32_t* out, const Skeleton* src, const Skeleton* dst);
// out (one per node of dst) = −1, then out[index[i]] = i for each src node i in order whose index[i]
// is not −1 (a later node wins).
void SkeletonBuildReverseIndexArray(int32_t* out, const int32_t* index, const Skeleton* src, const Skeleton* dst);

// The whole pose: global[0] = local[0], then each node's parent global times its local.
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
// The chain from node index up to node stop (or up to the root when stop is not on the path, as
// with −1), from the current global of stop's parent. The Q forms compose rotations only and leave
// translations and scales of the destination as they are.
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index, int32_t stop);
void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index, int32_t stop);
// Each node from index up to stop (or the root) expressed in its parent's global.
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stop);
void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stop);
} // namespace skeleton
} // namespace kinetra
