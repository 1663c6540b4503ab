#pragma once
// Between muscle space and node space: a human pose's muscle values as local rotations of a skeleton
// pose (body and fingers), the muscle values of optional bones an avatar lacks folded into their
// neighbours, and a global skeleton pose's mass centre and body orientation. Positions are the
// translations of the bones' nodes in a global pose, all four lanes taking part.
//
// The fifteen always-mapped bones are read without a test; the others count only when present.
// Degenerate bodies stay finite: with no mass at all the mass centre is the hips'; with the hips
// and the shoulders each at one point (no right direction) the orientation follows the up direction
// alone, and without an up direction it is the identity (against m_RootX).
#include <cstdint>

#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/math/Float4.h"

namespace kinetra
{
namespace skeleton { struct Skeleton; struct SkeletonPose; }

namespace hand
{
struct Hand;
// The fingers' muscles as the local rotations of the hand's phalanges (present ones only): the
// proximal phalange takes its bend and the spread, the others their bend.
void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* pose, skeleton::SkeletonPose* local);
} // namespace hand

namespace human
{
struct Human;

// The mass centre of one present bone: its own position, or the mean of the joints that bound it.
math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* global, int32_t bone);
// The mass-weighted mean of the present bones' centres.
math::float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* global);
// The body's rotation: right from the hips and shoulders, up from hips to shoulders, against the
// rotation of the human's m_RootX.
math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* global);
// The fixed rotation between a goal's bone and the goal.
math::float4 HumanGetGoalOrientationOffset(Goal goal);
// Moves the neck's, the chest's and the shoulders' muscles into the bones that stand in for them
// when those bones are missing.
void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose);
// The local rotation of one bone's node from its muscles; nothing for a missing bone.
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local, int32_t bone);
// Every bone but the hips, then each flagged hand's fingers. Translations, scales and other nodes
// keep what the caller put there.
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local);
} // namespace human
} // namespace kinetra
