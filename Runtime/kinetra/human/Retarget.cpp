/*
 * Puts a muscle-space pose onto a concrete skeleton and redistributes rotation between the bones
 * of a limb. RetargetTo fills the local pose; the other pose functions then edit single nodes of
 * it, so they need local to be filled already. The twist functions share one scheme: measure the
 * end bone's rotation relative to the middle bone's parent, change the middle bone, then recompute
 * the end bone so that the measured rotation is unchanged. Their scratch pose is overwritten along
 * the way and carries nothing between calls. The look-at function stands apart and works on plain
 * vectors.
 */
#include "Runtime/kinetra/human/Retarget.h"

#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanBody.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/math/Axes.h"
#include "Runtime/kinetra/math/Vector.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Runtime/kinetra/skeleton/SkeletonDoF.h"

namespace kinetra
{
namespace human
{
using math::float1;
using math::float4;
using math::xform;
using skeleton::SkeletonPose;

namespace
{
// The bone length of a foot's node; a foot without axes has none, so its goal is not moved.
float FootLength(const Human* human, uint32_t bone)
{
    const skeleton::Skeleton& skeleton = *human->m_Skeleton;
    const int32_t axes = skeleton.m_Node[human->m_HumanBoneIndex[bone]].m_AxesId;
    return axes < 0 ? 0.0f : skeleton.m_AxesArray[axes].m_Length;
}

// What SkeletonSetDoF builds from zero values (every mapping gives D = identity for them), without
// the tangents.
float4 RestRotation(const skeleton::Skeleton* skeleton, int32_t node)
{
    const int32_t axes = skeleton->m_Node[node].m_AxesId;
    if (axes < 0)
        return math::quatIdentity();
    const math::Axes& frame = skeleton->m_AxesArray[axes];
    return math::quatNormalize(math::quatMul(frame.m_PreQ, math::quatConj(frame.m_PostQ)));
}

xform Scaled(const xform& x, float scale)
{
    // Only the position is scaled; rotation and scale pass through.
    return xform(x.t * float1(scale), x.q, x.s);
}

// Rotation of node end relative to the parent of node mid (its scratch rotation set to identity),
// through the chain from end up to mid.
float4 RelativeRotation(const skeleton::Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* scratch, int32_t mid, int32_t end)
{
    // With the parent at identity, the global rotations computed below it are relative to it. A
    // middle node without a parent needs no such start. The end node must lie below mid, since the
    // chain is walked from end up to mid.
    const int32_t parent = skeleton->m_Node[mid].m_ParentId;
    if (parent >= 0)
        scratch->m_X[parent].q = math::quatIdentity();
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, scratch, end, mid);
    return scratch->m_X[end].q;
}

// mid takes rotation (turned to keep the direction mid had), then end gets back its rotation g
// relative to mid's parent.
void StoreMiddleKeepEnd(const skeleton::Skeleton* skeleton, SkeletonPose* local, SkeletonPose* scratch, int32_t mid, int32_t end,
                        const float4& midBefore, float4 rotation, const float4& g)
{
    // Relies on mid's parent still being identity in scratch, which RelativeRotation has set just
    // before in both callers. The chain is recomputed only after mid is stored, because the end's
    // local rotation is derived from g and its parent's new rotation.
    skeleton::SkeletonAlign(skeleton, midBefore, rotation, mid);
    local->m_X[mid].q = rotation;
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, scratch, end, mid);
    scratch->m_X[end].q = g;
    skeleton::SkeletonPoseComputeLocalQ(skeleton, scratch, local, end, end);
}
} // namespace

void RetargetTo(const Human* human, const HumanPose* pose, const HumanPose* goalPose, const xform& rootX, HumanPose* output, SkeletonPose* local,
                SkeletonPose* global)
{
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    // This overwrites output's transforms and muscles before the goals are read, so goalPose must
    // not be the same record as output.
    HumanPoseCopy(*output, *pose);
    output->m_RootX = math::xformMulNorm(rootX, Scaled(pose->m_RootX, human->m_Scale));

    const HumanPose* goals = goalPose ? goalPose : pose;
    for (uint32_t i = 0; i < kGoalCount; ++i)
    {
        xform x = math::xformMulNorm(rootX, Scaled(goals->m_GoalArray[i].m_X, human->m_Scale));
        if (i == kLeftFootGoal || i == kRightFootGoal)
        {
            // The length comes from the avatar's own skeleton and is therefore not multiplied by
            // m_Scale. With length 0.1, no rotation and scale 1, the goal moves by −0.1 in x.
            const float length = FootLength(human, s_HumanGoalInfo[i].m_Index);
            x.t = x.t + math::quatMulVec(x.q, x.s * float4(-length, 0.0f, 0.0f, 0.0f));
        }
        output->m_GoalArray[i].m_X = x;
    }

    // Starting from the human's stored pose gives nodes that the muscles do not drive a defined
    // value instead of what local held before.
    skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), local);
    HumanPoseAdjustForMissingBones(human, output);
    Human2SkeletonPose(human, output, local);
    skeleton::SkeletonPoseComputeGlobal(skeleton, local, global);

    const xform body(HumanComputeMassCenter(human, global), HumanComputeOrientation(human, global), float4(1.0f, 1.0f, 1.0f, 1.0f));
    const int32_t hips = human->m_HumanBoneIndex[kHips];
    // Stores the hips relative to the body's frame, so that the root written to node 0 at the end
    // becomes that frame. For an unturned body with its centre at height 1 and hips at 0.95, hips
    // directly below node 0 get −0.05; a root at 1.1 then puts them at 1.05.
    local->m_X[hips] = math::xformInvMulNorm(body, global->m_X[hips]);

    if (goalPose)
    {
        // The body stays where the first pose's muscles put it; the goal pose's muscles bend it.
        HumanPoseCopy(*output, *goalPose, true);
        // Only muscles were copied, so output keeps its placed root and goals, but the adjustment
        // has to be repeated for the new values. global is not recomputed and still describes the
        // first pose.
        HumanPoseAdjustForMissingBones(human, output);
        Human2SkeletonPose(human, output, local);
    }
    local->m_X[0] = output->m_RootX;
}

void ReachGoalRotation(const Human* human, const float4& goal, uint32_t goalIndex, SkeletonPose* local, SkeletonPose* global, SkeletonPose* scratch)
{
    const HumanGoalInfo& info = s_HumanGoalInfo[goalIndex];
    const int32_t node = human->m_HumanBoneIndex[info.m_Index];
    const int32_t parent = human->m_Skeleton->m_Node[node].m_ParentId;
    // global must be up to date for the parent; it is only read here and does not receive the new
    // rotation.
    const float4 parentRotation = parent >= 0 ? global->m_X[parent].q : math::quatIdentity();
    local->m_X[node].q = math::quatNormalize(math::quatMul(math::quatConj(parentRotation), goal));
    HumanFixEndDoF(human, local, scratch, int32_t(info.m_MidIndex), int32_t(info.m_EndIndex));
}

void HumanFixEndDoF(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int32_t midBone, int32_t endBone)
{
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t mid = human->m_HumanBoneIndex[midBone], end = human->m_HumanBoneIndex[endBone];
    // Both this and midBefore must be taken before the two nodes are set to rest below, which
    // overwrites them in local.
    const float4 g = RelativeRotation(skeleton, local, scratch, mid, end);
    const float4 midBefore = local->m_X[mid].q;

    // Both at rest: what the nodes between them add.
    const float4 midRest = RestRotation(skeleton, mid);
    local->m_X[mid].q = midRest;
    local->m_X[end].q = RestRotation(skeleton, end);
    const float4 r = RelativeRotation(skeleton, local, scratch, mid, end);

    // The rotation of mid alone that yields g with end at rest.
    const float4 rotation = math::quatNormalize(math::quatMul(math::quatMul(g, math::quatConj(r)), midRest));
    StoreMiddleKeepEnd(skeleton, local, scratch, mid, end, midBefore, rotation, g);
}

void HumanFixTwist(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int32_t midBone, int32_t endBone, const float1& weight)
{
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t mid = human->m_HumanBoneIndex[midBone], end = human->m_HumanBoneIndex[endBone];
    const float4 g = RelativeRotation(skeleton, local, scratch, mid, end);
    const float4 midBefore = local->m_X[mid].q;

    const float4 dof = skeleton::SkeletonGetDoF(skeleton, local, mid);
    // x is the twist: 0.6 with weight 0.5 leaves 0.3 in the middle bone, and the end bone's
    // recomputed rotation makes up the difference.
    skeleton::SkeletonSetDoF(skeleton, local, float4(dof.x() * float(weight), dof.y(), dof.z(), dof.w()), mid);
    StoreMiddleKeepEnd(skeleton, local, scratch, mid, end, midBefore, local->m_X[mid].q, g);
}

void TwistSolve(const Human* human, SkeletonPose* local, SkeletonPose* scratch)
{
    // The lower bone of a limb comes first. In the other order the twist passed down from the
    // upper bone would be counted as the lower bone's own and split again towards the hand or
    // foot.
    const struct
    {
        uint32_t mid, end;
        float Human::*weight;
    } steps[] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},   {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},       {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},     {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    for (const auto& step : steps)
        HumanFixTwist(human, local, scratch, int32_t(step.mid), int32_t(step.end), float1(human->*step.weight));
}

float4 GetLookAtDeltaQ(const float4& pivot, const float4& eyesPosition, const float4& eyesRotation, const float4& axis, const float4& target,
                       const float1& weight)
{
    const float distance = math::length(target - eyesPosition);
    const float4 lookPoint = eyesPosition - math::quatMulVec(eyesRotation, axis * float1(distance));
    // A zero vector on either side gives the zero quaternion, which normalises to the identity.
    const float4 arc = math::quatArcRotate(lookPoint - pivot, target - pivot);
    // Scaling only the vector part and normalising gives 0 and 1 exactly, but the angle is not
    // linear between them: half weight on a 90° arc turns by 2 · atan(0.5), about 53°.
    const float w = float(weight);
    return math::quatNormalize(float4(arc.x() * w, arc.y() * w, arc.z() * w, arc.w()));
}
} // namespace human
} // namespace kinetra
