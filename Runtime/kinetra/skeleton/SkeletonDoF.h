#pragma once
// A skeleton node's degrees of freedom and the two-bone limb tools of the humanoid solvers.
//
// A node's local rotation is m_PreQ · D · conj(m_PostQ) (math::Axes): D is described by three muscle
// values (x twist about the bone, y and z swing), each scaled by the axis's angle limits and sign
// and turned into a half-angle tangent; m_Type says how the three combine. SkeletonSetDoF builds the
// rotation from the values, SkeletonGetDoF measures them back. A node without axes maps its values
// to normalised(x, y, z, 1) directly.
//
// The limb tools work on a top node a, its child b and b's child c; their global pose must hold
// current transforms for a's parent and for a, b and c. Degenerate limbs get a finite result: a limb
// with a bone of zero length is left as it was, a straight limb is aimed but not bent, and a goal on
// the top joint folds the limb without aiming it.
#include <cstdint>

#include "Runtime/kinetra/math/Float4.h"

namespace kinetra
{
namespace skeleton
{
struct Skeleton;
struct SkeletonPose;

// Writes the local rotation of node from its values (x, y, z; w unused); t and s stay.
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* local, const math::float4& dof, int32_t node);
// The values (x, y, z, 0) of node's local rotation; for types 0 to 2 the inverse of SkeletonSetDoF.
math::float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* local, int32_t node);
// Turns q by the shortest arc so that node's bone under q points where it points under ref; q stays
// when the node has no axes, and when the two bones point in opposite directions (no unique arc).
void SkeletonAlign(const Skeleton* skeleton, const math::float4& ref, math::float4& q, int32_t node);
// Stretches the limb toward a goal farther than (1 − weight) of its length by at most 1 + weight:
// b's and c's local translations are scaled, the global pose is not updated. skeleton is not read.
void Skeleton2BoneAdjustLength(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const math::float4& goal, const math::float1& weight,
                               SkeletonPose* local, SkeletonPose* global);
// Bends b and aims a so that c reaches goal (or points at it, out of reach), blended from the
// limb's rotations by weight. Writes a's and b's local transforms; the caller recomputes the globals.
void Skeleton2BoneIK(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const math::float4& goal, float weight, SkeletonPose* local,
                     SkeletonPose* global);
} // namespace skeleton
} // namespace kinetra
