#pragma once
// Full-body inverse kinematics: bends an avatar's skeleton pose toward a human pose's look-at target
// and limb goals, in fixed stages on what the previous stage left: the look target clamped to a cone
// (m_LookAtWeight.x), the body (y), the head (z) and the eyes (w) turned toward it, then each limb
// stretched and bent toward its position goal (m_WeightT) and its end bone turned to its rotation
// goal (m_WeightR). Weights are clamped to 0..1; a stage whose weight is not above 0 does nothing.
#include "Runtime/kinetra/math/Float4.h"

namespace kinetra
{
namespace skeleton { struct SkeletonPose; }

namespace human
{
struct Human;
struct HumanPose;

// On entry global matches local; on return local holds the result (rotations, and the translations
// the limb stretch changed). global and scratch are work space.
void FullBodySolve(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global,
                   skeleton::SkeletonPose* scratch);
} // namespace human
} // namespace kinetra
