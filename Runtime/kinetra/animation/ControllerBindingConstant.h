#pragma once
// What ties one animator's controller, avatar and animation set to the values it animates: its copy
// of the value layout (cut to the values it writes) with their defaults, per avatar skeleton node the
// position, quaternion and scale slots that animate it, and per layer whether the layer moves the
// root-motion bone. Built when the animator binds to its hierarchy; evaluation only reads it.
//
// Also the whole-pose conversions between those slots and a skeleton pose.
#include <cstdint>

namespace kinetra
{
struct ValueArrayConstant;
struct ValueArray;
namespace memory { class Allocator; }
namespace skeleton { struct Skeleton; struct SkeletonPose; }

namespace animation
{
struct AvatarConstant;
struct ControllerConstant;
struct AnimationSet;

// −1 where the node has no binding of that kind.
struct SkeletonTQSMap
{
    int32_t m_TranslationSlot = -1;
    int32_t m_RotationSlot = -1;
    int32_t m_ScaleSlot = -1;
};

struct ControllerBindingConstant
{
    ValueArrayConstant* m_DynamicConstant = nullptr;
    ValueArray* m_DynamicDefaults = nullptr;
    SkeletonTQSMap* m_TransformSlots = nullptr; // one per avatar skeleton node; null without nodes
    bool* m_LayerMovesRootBone = nullptr;        // one per controller layer; null without layers
    const AvatarConstant* m_AvatarConstant = nullptr;
    const ControllerConstant* m_ControllerConstant = nullptr;
    const AnimationSet* m_AnimSet = nullptr;
};

// The first valueCount entries of values (at most its count) as the layout, defaults at their initial
// values, every slot of the map −1. Null, with nothing kept, when the allocator refuses.
ControllerBindingConstant* CreateControllerBindingConstant(const ControllerConstant* controller, const AnimationSet* animationSet,
                                                           const ValueArrayConstant* values, uint32_t valueCount,
                                                           const AvatarConstant* avatar, memory::Allocator& allocator);
// Null does nothing.
void DestroyControllerBindingConstant(ControllerBindingConstant* constant, memory::Allocator& allocator);

// For each node from 1 (skipRoot) or 0 that exclude does not mark (exclude null, or exclude[i] −1):
// its translation, rotation and scale from the values at the node's slots, or from defaults' node
// where a slot is −1. Marked nodes keep what out holds.
void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaults, const ValueArray& values,
                           const SkeletonTQSMap* map, skeleton::SkeletonPose& out, const int32_t* exclude, bool skipRoot);
// Each node's translation, rotation and scale into the values at its slots other than −1.
void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map,
                           ValueArray& values);
} // namespace animation
} // namespace kinetra
