#pragma once
// Which transforms of an animator's hierarchy stand for which nodes of its avatar's skeleton, and the
// write-back of skeleton poses into them. For a hierarchy with its bones as transforms, the transforms
// humanoid write-back needs are bound to their nodes; for a flattened hierarchy, the root's children
// named like skeleton nodes (or skinned by one as their root bone) follow those nodes. Bound
// transforms are watched: a destroyed one is cleared before it goes.
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/kinetra/CRC32.h"

class Object;
class Transform;
namespace kinetra
{
namespace animation { struct AvatarConstant; }
namespace skeleton { struct SkeletonPose; }
namespace memory { class Allocator; }
} // namespace kinetra

namespace QuarnEngine
{
namespace Animation
{
// One transform of the hierarchy: its path hash below the root (0 for the root), and its skeleton node
// or name position (−1 when none).
struct BoundTransform
{
    uint32_t pathHash;
    Transform* transform;
    int32_t nodeIndex;
};

struct FlattenedTransformBinding
{
    Transform* transform; // null once destroyed
    int32_t nameIndex;
    int32_t poseNodeIndex;
};

struct AvatarBindingConstant
{
    uint32_t skeletonTransformCount;
    Transform** skeletonTransforms; // per skeleton node, null where none
    int32_t changedMask;            // transform-change bits the human write-back produces
    uint32_t flattenedCount;
    FlattenedTransformBinding* flattenedTransforms;
};

// Depth first, parent before children. With useSkeleton the node index is the skeleton node whose id
// is the path hash, else the first name position holding it.
void GenerateTransformBindingMapRecursive(Transform& transform, const kinetra::crc32& state, dynamic_array<BoundTransform>& out,
                                          const kinetra::animation::AvatarConstant* avatar, bool useSkeleton);

// Null when the allocator refuses.
AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const kinetra::animation::AvatarConstant* avatar,
                                                   kinetra::memory::Allocator& allocator);
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root, const kinetra::animation::AvatarConstant* avatar,
                                                      kinetra::memory::Allocator& allocator);
// Stops watching, frees; null does nothing.
void DestroyAvatarBindingConstant(AvatarBindingConstant* constant, kinetra::memory::Allocator& allocator);

void RegisterAvatarBindingObjects(AvatarBindingConstant* constant);
void UnregisterAvatarBindingObjects(AvatarBindingConstant* constant);
void AvatarBindingCallback(void* userData, void* sender, int eventCode);
void InvalidateAvatarBindingObject(AvatarBindingConstant* constant, Object* object);

// Every bound node from 1 on takes its local translation and normalised rotation, stored directly
// with pending change bits (no message): safe in write jobs on disjoint hierarchies.
void SetHumanTransformPropertyValues(const AvatarBindingConstant& constant, const kinetra::skeleton::SkeletonPose& local);
// Every flattened transform takes its node's world position and normalised rotation (notifying).
void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& constant, const kinetra::skeleton::SkeletonPose& global,
                                              const kinetra::animation::AvatarConstant* avatar);
} // namespace Animation
} // namespace QuarnEngine
