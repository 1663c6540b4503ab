#pragma once
// Retargeting a human pose onto an avatar, and the bone fix-ups of the solvers and the animator's
// end step.
//
// RetargetTo scales and places the root and the goals in the avatar's space, writes the muscles into
// the avatar's local skeleton pose and puts the hips where the body's mass centre and orientation
// match the pose's root. ReachGoalRotation turns a limb's end bone to a goal rotation and hands its
// twist over to the limb's middle bone (HumanFixEndDoF); HumanFixTwist and TwistSolve share the twist
// of the arm and leg bones with their children by the human's twist settings. GetLookAtDeltaQ is
// one turn of the look-at solver.
//
// Poses are preallocated for the human's skeleton; nothing is allocated. Bones are human bone
// numbers, nodes follow from m_HumanBoneIndex.
#include <cstdint>

#include "Runtime/kinetra/math/Xform.h"

namespace kinetra
{
namespace skeleton { struct SkeletonPose; }

namespace human
{
struct Human;
struct HumanPose;

// pose (goals and, from step 7 on, muscles from goalPose when one is given) onto the avatar placed
// by rootX: output receives the scaled and placed root and goals and the muscles, local the avatar's
// local transforms; global is work space. The feet's goals move back along their x axis by the
// foot's bone length (none for a foot node without axes).
void RetargetTo(const Human* human, const HumanPose* pose, const HumanPose* goalPose, const math::xform& rootX, HumanPose* output,
                skeleton::SkeletonPose* local, skeleton::SkeletonPose* global);
// Turns goal goalIndex's bone to the global rotation goal (as long as its parent stays) and moves its
// twist to the limb's middle bone.
void ReachGoalRotation(const Human* human, const math::float4& goal, uint32_t goalIndex, skeleton::SkeletonPose* local,
                       skeleton::SkeletonPose* global, skeleton::SkeletonPose* scratch);
// Middle bone takes the end bone's twist: it keeps its direction, the end bone keeps its rotation
// relative to the middle bone's parent and rests in twist. Limits play no part.
void HumanFixEndDoF(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int32_t midBone, int32_t endBone);
// The middle bone keeps weight of its own twist, the end bone takes the rest; weight 1 changes nothing.
void HumanFixTwist(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int32_t midBone, int32_t endBone,
                   const math::float1& weight);
// HumanFixTwist down both arms and both legs, hands and feet first.
void TwistSolve(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch);
// The rotation about pivot that turns the point the eyes look at (along −axis in the eyes' rotation,
// as far as the target) toward the target, its vector part scaled by weight. A look point or target
// on the pivot gives the identity.
math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& eyesPosition, const math::float4& eyesRotation, const math::float4& axis,
                             const math::float4& target, const math::float1& weight);
} // namespace human
} // namespace kinetra
