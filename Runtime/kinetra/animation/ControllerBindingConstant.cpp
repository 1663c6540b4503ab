/*
 * Builds and frees the record that ties one animator's inputs to its value layout, and copies
 * whole poses between value slots and skeleton nodes. Creation allocates in stages under one
 * refusal flag, and the destroy function also serves as its cleanup. The slot map leaves creation
 * with −1 everywhere, so until slots are set SkeletonPoseFromValue yields the default pose and
 * ValueFromSkeletonPose writes nothing.
 */
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"

#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace kinetra
{
namespace animation
{
namespace
{
// The layer's skeleton mask gives the node id a weight above 0 in its first entry for that id.
bool MaskMovesNode(const LayerConstant& layer, uint32_t id)
{
    const skeleton::SkeletonMask* mask = layer.m_SkeletonMask.Get();
    // A layer without a mask moves no node here; it does not count as an unrestricted layer.
    if (mask == nullptr)
        return false;
    for (uint32_t i = 0; i < mask->m_Count; ++i)
        if (mask->m_Data[i].m_PathHash == id)
            return mask->m_Data[i].m_Weight > 0.0f;
    return false;
}
} // namespace

ControllerBindingConstant* CreateControllerBindingConstant(const ControllerConstant* controller, const AnimationSet* animationSet,
                                                           const ValueArrayConstant* values, uint32_t valueCount,
                                                           const AvatarConstant* avatar, memory::Allocator& allocator)
{
    // The pointers in the new record start null, so the cleanup below can tell which stages were
    // reached.
    ControllerBindingConstant* constant = allocator.Construct<ControllerBindingConstant>();
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarConstant = avatar;
    constant->m_ControllerConstant = controller;
    constant->m_AnimSet = animationSet;
    bool refused = false;

    const uint32_t nodeCount = AvatarNodeCount(avatar);
    if (nodeCount > 0)
    {
        constant->m_TransformSlots = allocator.ConstructArray<SkeletonTQSMap>(nodeCount);
        refused |= constant->m_TransformSlots == nullptr;
    }

    // The smaller of the two counts wins: asking for 10 values of a layout of 7 copies 7, asking
    // for 4 copies the first 4.
    const uint32_t count = values == nullptr ? 0 : (valueCount < values->m_Count ? valueCount : values->m_Count);
    if (!refused)
    {
        // Without values an empty layout is still created, so a successful record has a layout and
        // defaults in either case.
        constant->m_DynamicConstant = values != nullptr ? CreateValueArrayConstantCopy(values, count, allocator)
                                                        : CreateValueArrayConstant(kValueNone, 0, allocator);
        // A refused layout leaves the defaults null as well, so the one test that follows covers
        // both allocations.
        constant->m_DynamicDefaults = constant->m_DynamicConstant != nullptr ? CreateValueArray(constant->m_DynamicConstant, allocator) : nullptr;
        refused |= constant->m_DynamicDefaults == nullptr;
    }

    const uint32_t layerCount = controller != nullptr ? controller->m_LayerCount : 0;
    if (!refused && layerCount > 0)
    {
        constant->m_LayerMovesRootBone = allocator.ConstructArray<bool>(layerCount, 1);
        refused |= constant->m_LayerMovesRootBone == nullptr;
        if (!refused)
        {
            // The bone is an index into the avatar skeleton while masks are keyed by id, hence the
            // lookup through m_ID. Without an avatar or a bone the masks are searched for id 0.
            const int32_t bone = avatar != nullptr ? avatar->m_RootMotionBoneIndex : -1;
            const uint32_t id = bone != -1 ? avatar->m_AvatarSkeleton->m_ID[uint32_t(bone)] : 0;
            for (uint32_t layer = 0; layer < layerCount; ++layer)
                constant->m_LayerMovesRootBone[layer] = MaskMovesNode(*controller->m_LayerArray[layer], id);
        }
    }

    if (refused)
    {
        // Releases whatever the earlier stages obtained, so a refusal at any stage leaves nothing
        // allocated.
        DestroyControllerBindingConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

void DestroyControllerBindingConstant(ControllerBindingConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The avatar, controller and animation set are not freed: the record only points at them, and
    // they must outlive it.
    DestroyValueArray(constant->m_DynamicDefaults, allocator);
    DestroyValueArrayConstant(constant->m_DynamicConstant, allocator);
    if (constant->m_TransformSlots != nullptr)
        allocator.Deallocate(constant->m_TransformSlots);
    if (constant->m_LayerMovesRootBone != nullptr)
        allocator.Deallocate(constant->m_LayerMovesRootBone);
    allocator.Deallocate(constant);
}

void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaults, const ValueArray& values,
                           const SkeletonTQSMap* map, skeleton::SkeletonPose& out, const int32_t* exclude, bool skipRoot)
{
    const math::float4* positions = values.m_PositionValues.Get();
    const math::float4* rotations = values.m_QuaternionValues.Get();
    const math::float4* scales = values.m_ScaleValues.Get();
    // Translation, rotation and scale fall back separately. A node with slots 4, −1, −1 takes its
    // translation from positions[4] and its rotation and scale from the default pose. The map
    // needs an entry for each skeleton node, and slots other than −1 must lie inside their value
    // group, as neither is tested here.
    for (uint32_t i = skipRoot ? 1 : 0; i < skeleton.m_Count; ++i)
    {
        if (exclude != nullptr && exclude[i] != -1)
            continue;
        const SkeletonTQSMap& slots = map[i];
        const math::xform& fallback = defaults.m_X[i];
        math::xform& x = out.m_X[i];
        x.t = slots.m_TranslationSlot != -1 ? positions[slots.m_TranslationSlot] : fallback.t;
        x.q = slots.m_RotationSlot != -1 ? rotations[slots.m_RotationSlot] : fallback.q;
        x.s = slots.m_ScaleSlot != -1 ? scales[slots.m_ScaleSlot] : fallback.s;
    }
}

void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map,
                           ValueArray& values)
{
    // Unlike the opposite conversion this has no exclusion and starts at the root. Values that no
    // node's slot names stay as they were, and if two nodes share a slot the later node's value
    // remains.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const SkeletonTQSMap& slots = map[i];
        const math::xform& x = pose.m_X[i];
        if (slots.m_TranslationSlot != -1)
            values.m_PositionValues[uint32_t(slots.m_TranslationSlot)] = x.t;
        if (slots.m_RotationSlot != -1)
            values.m_QuaternionValues[uint32_t(slots.m_RotationSlot)] = x.q;
        if (slots.m_ScaleSlot != -1)
            values.m_ScaleValues[uint32_t(slots.m_ScaleSlot)] = x.s;
    }
}
} // namespace animation
} // namespace kinetra
