/*
 * Converts muscle values into local node rotations, and reads mass centre and orientation back
 * from a global pose. For a human with missing bones, HumanPoseAdjustForMissingBones has to run
 * before Human2SkeletonPose, which skips such bones and would lose their muscles' share. The two
 * tables Bone2DoF and Phalange2DoF decide which muscle feeds which axis, and SkeletonSetDoF turns
 * the resulting values into a rotation. The mass and orientation functions only read, and expect
 * the global pose to be up to date.
 */
#include "Runtime/kinetra/human/HumanBody.h"

#include "Runtime/kinetra/human/Hand.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/math/Vector.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Runtime/kinetra/skeleton/SkeletonDoF.h"

namespace kinetra
{
namespace human
{
using math::float1;
using math::float4;

namespace
{
struct Body
{
    const Human* human;
    const math::xform* global;

    bool Has(uint32_t bone) const { return human->m_HumanBoneIndex[bone] >= 0; }
    // A missing bone would index with −1, so optional bones are tested with Has first.
    const float4& Position(uint32_t bone) const { return global[human->m_HumanBoneIndex[bone]].t; }
};

const float1 kHalf(0.5f);
const float1 kThird(0.33333334f);

// Indexed by Goal, so the rows follow that enum's order.
const float4 kGoalOrientationOffset[kGoalCount] = {
    float4(0.5f, -0.5f, 0.5f, 0.5f),
    float4(0.5f, -0.5f, 0.5f, 0.5f),
    float4(0.707107f, 0.0f, 0.707107f, 0.0f),
    float4(0.0f, 0.707107f, 0.0f, 0.707107f),
};
} // namespace

float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* global, int32_t bone)
{
    const Body body{human, global->m_X.Get()};
    auto mid = [&](uint32_t a, uint32_t b) { return (body.Position(a) + body.Position(b)) * kHalf; };
    switch (bone)
    {
    case kHips:
        return (body.Position(kLeftUpperLeg) + body.Position(kRightUpperLeg) + body.Position(kSpine)) * kThird;
    case kLeftUpperLeg:
    case kRightUpperLeg:
        // Left and right bones alternate in Bones, so one offset serves both sides: right upper
        // leg 2 + 2 = 4, the right lower leg. The other paired cases rely on the same layout.
        return mid(bone, bone + (kLeftLowerLeg - kLeftUpperLeg));
    case kLeftLowerLeg:
    case kRightLowerLeg:
        return mid(bone, bone + (kLeftFoot - kLeftLowerLeg));
    case kSpine:
        if (body.Has(kChest))
            return mid(kSpine, kChest);
        // Without a chest the spine stands for the whole trunk, so the centre leans to the
        // shoulders. The weights sum to 1: a spine at height 1 and arms at 1.5 give 0.1 + 1.35 =
        // 1.45.
        return body.Position(kSpine) * float1(0.1f) + (body.Position(kLeftUpperArm) + body.Position(kRightUpperArm)) * float1(0.45f);
    case kChest:
        // One missing neck or shoulder drops all three from the mean; the upper arms, always
        // mapped, take their place.
        if (body.Has(kNeck) && body.Has(kLeftShoulder) && body.Has(kRightShoulder))
            return (body.Position(kChest) + body.Position(kNeck) + body.Position(kLeftShoulder) + body.Position(kRightShoulder)) * float1(0.25f);
        return (body.Position(kLeftUpperArm) + body.Position(kRightUpperArm) + body.Position(kChest)) * kThird;
    case kNeck:
        return mid(kNeck, kHead);
    case kLeftShoulder:
    case kRightShoulder:
        return mid(bone, bone + (kLeftUpperArm - kLeftShoulder));
    case kLeftUpperArm:
    case kRightUpperArm:
        return mid(bone, bone + (kLeftLowerArm - kLeftUpperArm));
    case kLeftLowerArm:
    case kRightLowerArm:
        return mid(bone, bone + (kLeftHand - kLeftLowerArm));
    // Feet, head, hands, toes, eyes and jaw have no further joint to average with. The caller
    // makes sure the bone is present.
    default:
        return body.Position(uint32_t(bone));
    }
}

float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* global)
{
    float4 sum;
    float mass = 0.0f;
    for (uint32_t bone = 0; bone < kLastBone; ++bone)
        if (human->m_HumanBoneIndex[bone] >= 0)
        {
            sum += HumanComputeBoneMassCenter(human, global, int32_t(bone)) * float1(human->m_HumanBoneMass[bone]);
            mass += human->m_HumanBoneMass[bone];
        }
    // Masses that all are zero weigh nothing: the hips stand for the body.
    if (mass == 0.0f)
        return HumanComputeBoneMassCenter(human, global, kHips);
    // Divides by the mass actually counted, as missing bones are left out: without the chest the
    // default masses sum to only 58.5 / 82.5 ≈ 0.71.
    return sum * float1(math::rcp(mass));
}

float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* global)
{
    const Body body{human, global->m_X.Get()};
    const float4& l = body.Position(kLeftUpperLeg);
    const float4& r = body.Position(kRightUpperLeg);
    const float4& la = body.Position(kLeftUpperArm);
    const float4& ra = body.Position(kRightUpperArm);
    // Directions without length stay zero, and so do the axes built from them.
    const float4 x = math::normalizeOrZero((r - l) + (ra - la));
    const float4 y = math::normalizeOrZero((la + ra) * kHalf - (l + r) * kHalf);
    // The right direction need not be square to up, so it is rebuilt from y and z; up is kept as
    // measured.
    const float4 z = math::cross(x, y);
    const float4 xp = math::cross(y, z);

    // The matrix of columns xp, y, z as a quaternion, by the branch the signs of its diagonal choose.
    const float m00 = xp.x(), m10 = xp.y(), m20 = xp.z();
    const float m01 = y.x(), m11 = y.y(), m21 = y.z();
    const float m02 = z.x(), m12 = z.y(), m22 = z.z();
    float4 q;
    // Each branch builds on a component that stays clear of zero. For a half turn about y the
    // diagonal is −1, 1, −1: the first form would give w = 0, while the third gives y = 1 + 1 + 1
    // + 1 = 4. With all axes zero the first form leaves (0, 0, 0, 1).
    if (m00 >= 0.0f)
    {
        if (m11 + m22 >= 0.0f)
            q = float4(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22);
        else
            q = float4(1.0f + m00 - m11 - m22, m10 + m01, m02 + m20, m21 - m12);
    }
    else
    {
        if (m11 - m22 >= 0.0f)
            q = float4(m10 + m01, 1.0f - m00 + m11 - m22, m21 + m12, m02 - m20);
        else
            q = float4(m02 + m20, m21 + m12, 1.0f - m00 - m11 + m22, m10 - m01);
    }
    q = math::quatNormalize(q);
    // Takes the human's root rotation out, so a body turned exactly like m_RootX gives the
    // identity.
    return math::quatNormalize(math::quatMul(q, math::quatConj(human->m_RootX.q)));
}

float4 HumanGetGoalOrientationOffset(Goal goal)
{
    return kGoalOrientationOffset[goal];
}

void HumanPoseAdjustForMissingBones(const Human* human, HumanPose* pose)
{
    float* dof = pose->m_DoFArray;
    // A missing bone's muscles move onto the bone that now does its turning.
    auto fold = [dof](uint32_t to, uint32_t from, float weight) {
        // Adds to what the target already holds, without a clamp: neck 0.3 and head 0.2 make head
        // 0.5. Clearing the source means a second call adds nothing.
        dof[to] += weight * dof[from];
        dof[from] = 0.0f;
    };
    const int32_t* index = human->m_HumanBoneIndex;
    if (index[kNeck] < 0)
        for (uint32_t axis = 0; axis < 3; ++axis)
            fold(9 + axis, 6 + axis, 1.0f);
    if (index[kChest] < 0)
        for (uint32_t axis = 0; axis < 3; ++axis)
            fold(axis, 3 + axis, 1.0f);
    // A shoulder's z and y muscles go to the same axes of the upper arm, but only in part: a value
    // of 1 on muscle 34 adds 0.15 to muscle 36.
    if (index[kLeftShoulder] < 0)
    {
        fold(36, 34, 0.15f);
        fold(37, 35, 0.28125f);
    }
    if (index[kRightShoulder] < 0)
    {
        fold(45, 43, 0.15f);
        fold(46, 44, 0.28125f);
    }
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local, int32_t bone)
{
    const int32_t node = human->m_HumanBoneIndex[bone];
    if (node < 0)
        return;
    float values[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // The table is ordered x, y, z while muscle numbers run the other way: the left upper leg
        // reads muscles 20, 19, 18. An axis without a muscle gets 0.
        const int32_t muscle = Bone2DoF[bone][axis];
        values[axis] = muscle >= 0 ? pose->m_DoFArray[muscle] : 0.0f;
    }
    skeleton::SkeletonSetDoF(human->m_Skeleton.Get(), local, float4(values[0], values[1], values[2], 0.0f), node);
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local)
{
    // Starts after the hips, which have no muscles; including them would write zero values over
    // the rotation the caller gave that node.
    for (int32_t bone = 1; bone < int32_t(kLastBone); ++bone)
        Human2SkeletonPose(human, pose, local, bone);
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    if (human->m_HasLeftHand)
        hand::Hand2SkeletonPose(human->m_LeftHand.Get(), skeleton, &pose->m_LeftHandPose, local);
    if (human->m_HasRightHand)
        hand::Hand2SkeletonPose(human->m_RightHand.Get(), skeleton, &pose->m_RightHandPose, local);
}
} // namespace human

namespace hand
{
void Hand2SkeletonPose(const Hand* hand, const skeleton::Skeleton* skeleton, const HandPose* pose, skeleton::SkeletonPose* local)
{
    for (uint32_t finger = 0; finger < kLastFinger; ++finger)
        for (uint32_t phalange = 0; phalange < kLastPhalange; ++phalange)
        {
            const int32_t node = hand->m_HandBoneIndex[HandBoneIndex(finger, phalange)];
            if (node < 0)
                continue;
            // Each phalange has a bend muscle, so only the spread needs a test. The index finger's
            // proximal phalange is bone 3 and reads muscles 4 and 5; its intermediate one is bone
            // 4 and reads muscle 6.
            const int32_t bend = Phalange2DoF[phalange][0], spread = Phalange2DoF[phalange][1];
            const float z = pose->m_DoFArray[HandDoFIndex(finger, uint32_t(bend))];
            const float y = spread >= 0 ? pose->m_DoFArray[HandDoFIndex(finger, uint32_t(spread))] : 0.0f;
            skeleton::SkeletonSetDoF(skeleton, local, math::float4(0.0f, y, z, 0.0f), node);
        }
}
} // namespace hand
} // namespace kinetra
