#pragma once
// The avatar's description of a character: its full skeleton (nodes identified by path hashes) with
// a pose and a rest pose, per node the hash of its bare name, the humanoid description and how its
// skeleton maps onto the full one, and the chain that carries root motion. One record graph in the
// avatar's arena, linked by offset pointers; ValidateAvatarConstant checks every index it holds where
// it is read, so the evaluation and binding code trust them.
#include <cstdint>

#include "Runtime/kinetra/math/Xform.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
struct ValidationError;
namespace skeleton { struct Skeleton; struct SkeletonPose; }
namespace human { struct Human; }

namespace animation
{
struct AvatarConstant
{
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose; // local rest pose
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray; // per node the CRC-32 of its bare name
    OffsetPtr<human::Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray; // per human node the avatar node, −1 none
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray; // per avatar node the human node, −1 none
    int32_t m_RootMotionBoneIndex = -1;
    math::xform m_RootMotionBoneX;
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray; // per root-motion node the avatar node

    static const char* GetTypeString() { return "AvatarConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // Older avatars stored the skeleton and its pose as "m_Skeleton" and "m_SkeletonPose".
    static void InitializeClass();
};

// Nodes of the avatar's skeleton (0 without one).
uint32_t AvatarNodeCount(const AvatarConstant* avatar);
// The human's skeleton has nodes.
bool IsHuman(const AvatarConstant* avatar);
bool HasRootMotionBone(const AvatarConstant* avatar);

// True when every record the avatar links to is present and every index it holds lies inside the
// array it names: the skeletons are sound, poses have a transform per node, name hashes do not
// differ in number from the nodes, and a human's description and its index arrays agree with both skeletons.
// Otherwise error (when given) says what is wrong.
bool ValidateAvatarConstant(const AvatarConstant* avatar, ValidationError* error = nullptr);
} // namespace animation
} // namespace kinetra
