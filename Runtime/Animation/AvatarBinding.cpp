/*
 * Binds transforms under an animator's root to nodes of its avatar's skeleton and copies poses
 * into them. A Create function walks the hierarchy once into a list of path hashes and node
 * indices, keeps the entries it needs in arrays from the caller's allocator, then registers a
 * callback whose user data is the constant itself. The constant must therefore stay at its address
 * until DestroyAvatarBindingConstant has unregistered it. The write-back functions only read the
 * arrays, and skip entries which the callback has set to null.
 */
#include "Runtime/Animation/AvatarBinding.h"

#include "Runtime/Animation/AvatarRootMatching.h"
#include "Runtime/Animation/KinetraValueConversions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/math/Quaternion.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace QuarnEngine
{
namespace Animation
{
using kinetra::animation::AvatarConstant;

namespace
{
constexpr int32_t kPositionAndRotationChanged = 3;

const kinetra::skeleton::Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

int32_t NamePosition(const AvatarConstant* avatar, uint32_t hash)
{
    if (avatar == nullptr)
        return -1;
    for (uint32_t i = 0; i < avatar->m_SkeletonNameIDCount; ++i)
        if (avatar->m_SkeletonNameIDArray[i] == hash)
            return int32_t(i);
    return -1;
}

// The HasEvent test makes registration repeatable: a second RegisterAvatarBindingObjects on the
// same constant adds nothing, so the single RemoveEvent in Unwatch stays its counterpart.
void Watch(Transform* transform, AvatarBindingConstant* constant)
{
    if (transform != nullptr && !transform->HasEvent(&AvatarBindingCallback, constant))
        transform->AddEvent(&AvatarBindingCallback, constant);
}

void Unwatch(Transform* transform, AvatarBindingConstant* constant)
{
    if (transform != nullptr)
        transform->RemoveEvent(&AvatarBindingCallback, constant);
}

// The node a skinned mesh on the game object names as its root bone, or −1.
int32_t SkinnedRootBoneNode(Transform& transform, const AvatarConstant* avatar)
{
    SkinnedMeshRenderer* skin = static_cast<SkinnedMeshRenderer*>(transform.GetGameObject().QueryComponentImplementation(ClassID_SkinnedMeshRenderer));
    Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
    // A hash of 0 means that the mesh names no root bone. It has to be caught here, because 0 is
    // also the path hash of the skeleton's root and a lookup could find that node.
    if (mesh == nullptr || mesh->GetRootBoneNameHash() == 0 || AvatarSkeleton(avatar) == nullptr)
        return -1;
    return kinetra::skeleton::SkeletonFindNode(AvatarSkeleton(avatar), mesh->GetRootBoneNameHash());
}
} // namespace

// The state passed down is the CRC before finalising, so each child extends its parent's path by
// one name without hashing it again. Below the root, "Hips" gives the hash of "Hips" and its child
// "Spine" that of "Hips/Spine".
void GenerateTransformBindingMapRecursive(Transform& transform, const kinetra::crc32& state, dynamic_array<BoundTransform>& out,
                                          const AvatarConstant* avatar, bool useSkeleton)
{
    const uint32_t hash = state.Checksum();
    int32_t node = -1;
    if (useSkeleton)
        node = AvatarSkeleton(avatar) != nullptr ? kinetra::skeleton::SkeletonFindNode(AvatarSkeleton(avatar), hash) : -1;
    else
        node = NamePosition(avatar, hash);
    out.push_back(BoundTransform{hash, &transform, node});
    const int count = transform.GetChildrenCount();
    for (int i = 0; i < count; ++i)
    {
        Transform& child = transform.GetChild(i);
        GenerateTransformBindingMapRecursive(child, AppendPathToHash(state, child.GetName()), out, avatar, useSkeleton);
    }
}

// The caller owns the result and gives it back to DestroyAvatarBindingConstant together with the
// same allocator.
AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const AvatarConstant* avatar, kinetra::memory::Allocator& allocator)
{
    AvatarBindingConstant* constant = allocator.Construct<AvatarBindingConstant>();
    if (constant == nullptr)
        return nullptr;
    *constant = AvatarBindingConstant{};
    const kinetra::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->m_Count : 0;
    constant->skeletonTransformCount = nodeCount;
    // A null avatar also ends here, since it has no skeleton; the code below can use avatar and
    // skeleton without testing them. The zeroed constant is valid: each loop over it runs zero
    // times.
    if (nodeCount == 0)
        return constant;
    // Null stands for an unbound node. The binding loop below reads an entry before it writes it,
    // so it depends on the array starting out as nulls.
    constant->skeletonTransforms = allocator.ConstructArray<Transform*>(nodeCount);
    if (constant->skeletonTransforms == nullptr)
    {
        // The caller gets only null and could not free the constant itself.
        allocator.Deallocate(constant);
        return nullptr;
    }

    dynamic_array<BoundTransform> transforms(kMemTempAlloc);
    GenerateTransformBindingMapRecursive(root, kinetra::crc32(), transforms, avatar, true);

    // The nodes humanoid write-back needs: the human's nodes, and the chain above its root.
    dynamic_array<uint8_t> needed(nodeCount, kMemTempAlloc);
    const int32_t* humanIndex = avatar->m_HumanSkeletonIndexArray.Get();
    for (uint32_t i = 0; i < avatar->m_HumanSkeletonIndexCount; ++i)
        if (humanIndex[i] != -1)
            needed[size_t(humanIndex[i])] = 1;
    // Climbs from the human's first node through the parents until -1. With parents {-1, 0, 1} and
    // humanIndex[0] = 2, nodes 2, 1 and 0 are marked; if humanIndex[0] is -1, none are. The count
    // is tested first because an empty array has no element 0.
    if (avatar->m_HumanSkeletonIndexCount > 0)
        for (int32_t node = humanIndex[0]; node != -1; node = skeleton->m_Node[node].m_ParentId)
            needed[size_t(node)] = 1;

    for (const BoundTransform& entry : transforms)
    {
        // Siblings of the same name share a path hash and so a node. The last test lets the first
        // one in depth-first order keep it.
        if (entry.nodeIndex == -1 || !needed[size_t(entry.nodeIndex)] || constant->skeletonTransforms[entry.nodeIndex] != nullptr)
            continue;
        constant->skeletonTransforms[entry.nodeIndex] = entry.transform;
        constant->changedMask = kPositionAndRotationChanged;
    }
    // Registration watches what the arrays hold at this moment, so it has to follow the loop that
    // fills them.
    RegisterAvatarBindingObjects(constant);
    return constant;
}

// Here the node indices come from positions in the avatar's name array, yet they end up indexing a
// skeleton pose. This relies on the name array being in skeleton node order.
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root, const AvatarConstant* avatar, kinetra::memory::Allocator& allocator)
{
    AvatarBindingConstant* constant = allocator.Construct<AvatarBindingConstant>();
    if (constant == nullptr)
        return nullptr;
    *constant = AvatarBindingConstant{};
    dynamic_array<BoundTransform> transforms(kMemTempAlloc);
    GenerateTransformBindingMapRecursive(root, kinetra::crc32(), transforms, avatar, false);

    dynamic_array<FlattenedTransformBinding> kept(kMemTempAlloc);
    for (const BoundTransform& entry : transforms)
    {
        // The walk covers the whole hierarchy, but only direct children of root are kept. The root
        // itself drops out too, as it is not its own parent.
        if (entry.transform->GetParent() != &root)
            continue;
        FlattenedTransformBinding binding{entry.transform, entry.nodeIndex, entry.nodeIndex};
        const int32_t rootBone = SkinnedRootBoneNode(*entry.transform, avatar);
        // A skin's root bone takes precedence over the name match for the pose, while nameIndex
        // keeps the name match. A child whose name matches nothing but whose mesh has its root
        // bone at node 5 is kept with nameIndex -1 and poseNodeIndex 5; with neither it is
        // dropped.
        if (rootBone != -1)
            binding.poseNodeIndex = rootBone;
        if (binding.poseNodeIndex != -1)
            kept.push_back(binding);
    }
    if (!kept.empty())
    {
        constant->flattenedTransforms = allocator.ConstructArray<FlattenedTransformBinding>(kept.size());
        if (constant->flattenedTransforms == nullptr)
        {
            allocator.Deallocate(constant);
            return nullptr;
        }
        std::copy(kept.begin(), kept.end(), constant->flattenedTransforms);
        constant->flattenedCount = uint32_t(kept.size());
    }
    RegisterAvatarBindingObjects(constant);
    return constant;
}

void DestroyAvatarBindingConstant(AvatarBindingConstant* constant, kinetra::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Must come before the arrays are freed, because it finds the transforms through them. A
    // callback left registered would later write into freed memory.
    UnregisterAvatarBindingObjects(constant);
    if (constant->skeletonTransforms != nullptr)
        allocator.Deallocate(constant->skeletonTransforms);
    if (constant->flattenedTransforms != nullptr)
        allocator.Deallocate(constant->flattenedTransforms);
    allocator.Deallocate(constant);
}

void RegisterAvatarBindingObjects(AvatarBindingConstant* constant)
{
    for (uint32_t i = 0; i < constant->skeletonTransformCount; ++i)
        Watch(constant->skeletonTransforms[i], constant);
    for (uint32_t i = 0; i < constant->flattenedCount; ++i)
        Watch(constant->flattenedTransforms[i].transform, constant);
}

void UnregisterAvatarBindingObjects(AvatarBindingConstant* constant)
{
    for (uint32_t i = 0; i < constant->skeletonTransformCount; ++i)
        Unwatch(constant->skeletonTransforms[i], constant);
    for (uint32_t i = 0; i < constant->flattenedCount; ++i)
        Unwatch(constant->flattenedTransforms[i].transform, constant);
}

// userData is the constant given to AddEvent in Watch, and sender is the object raising the event.
// Events other than destruction are ignored.
void AvatarBindingCallback(void* userData, void* sender, int eventCode)
{
    if (eventCode == kObjectEventWillDestroy)
        InvalidateAvatarBindingObject(static_cast<AvatarBindingConstant*>(userData), static_cast<Object*>(sender));
}

// Entries are set to null rather than removed: a position in skeletonTransforms is a node index,
// so closing the gap would shift the later nodes.
void InvalidateAvatarBindingObject(AvatarBindingConstant* constant, Object* object)
{
    for (uint32_t i = 0; i < constant->skeletonTransformCount; ++i)
        if (constant->skeletonTransforms[i] == object)
            constant->skeletonTransforms[i] = nullptr;
    for (uint32_t i = 0; i < constant->flattenedCount; ++i)
        if (constant->flattenedTransforms[i].transform == object)
            constant->flattenedTransforms[i].transform = nullptr;
}

void SetHumanTransformPropertyValues(const AvatarBindingConstant& constant, const kinetra::skeleton::SkeletonPose& local)
{
    // The root node is never written; scale is never written.
    for (uint32_t i = 1; i < constant.skeletonTransformCount; ++i)
    {
        Transform* transform = constant.skeletonTransforms[i];
        if (transform == nullptr)
            continue;
        // Slot i means the same node in both arrays, so the pose must belong to the skeleton from
        // which the constant was built.
        const math::xform& x = local.m_X[i];
        transform->SetLocalPositionWithoutNotification(ToVector(x.t));
        transform->SetLocalRotationWithoutNotification(ToRotation(x.q));
    }
}

void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& constant, const kinetra::skeleton::SkeletonPose& global,
                                              const AvatarConstant*)
{
    for (uint32_t i = 0; i < constant.flattenedCount; ++i)
    {
        const FlattenedTransformBinding& binding = constant.flattenedTransforms[i];
        if (binding.transform == nullptr)
            continue;
        // A flattened transform hangs directly under the root and not under its parent bone, which
        // is why a global pose is read. The index cannot be -1, as CreateAvatarBindingConstantOpt
        // drops such entries.
        const math::xform& x = global.m_X[binding.poseNodeIndex];
        binding.transform->SetPositionAndRotationSafe(ToVector(x.t), ToRotation(x.q));
    }
}
} // namespace Animation
} // namespace QuarnEngine
