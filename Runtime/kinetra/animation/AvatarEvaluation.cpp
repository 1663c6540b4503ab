#include "Runtime/kinetra/animation/AvatarEvaluation.h"

#include <cmath>
#include <optional>

#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/human/FullBodyIK.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/human/Retarget.h"
#include "Runtime/kinetra/math/Vector.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace kinetra
{
namespace animation
{
namespace
{
// Feet speeds below these count as standing still; above the second ones the foot catches up at
// twice the speed.
constexpr float kStillTranslationSpeed = 0.1f;
constexpr float kFastTranslationSpeed = 1.0f;
constexpr float kStillRotationSpeed = 0.1745329f;  // 10 degrees per second
constexpr float kFastRotationSpeed = 1.7453293f;   // 100 degrees per second

// Twice the arc tangent of each vector lane over the scalar: the rotation's angle about each axis.
// r and −r are the same rotation and give the same angles; a half turn (w 0) gives ±π, not a NaN.
math::float4 AngleVector(math::float4 r)
{
    if (r.w() < 0.0f)
        r = -r;
    return math::float4(2.0f * std::atan2(r.x(), r.w()), 2.0f * std::atan2(r.y(), r.w()), 2.0f * std::atan2(r.z(), r.w()), 0.0f);
}

// The rotation from a towards b by the fraction w, along the shorter arc.
math::float4 QuatSlerp(const math::float4& a, math::float4 b, float w)
{
    float cosine = float(math::dot(a, b));
    if (cosine < 0.0f)
    {
        b = -b;
        cosine = -cosine;
    }
    float wa = 1.0f - w, wb = w;
    if (cosine < 0.9999f)
    {
        const float angle = std::acos(cosine);
        const float inverseSine = 1.0f / std::sin(angle);
        wa = std::sin(wa * angle) * inverseSine;
        wb = std::sin(wb * angle) * inverseSine;
    }
    return math::quatNormalize(a * math::float1(wa) + b * math::float1(wb));
}

// The catch-up speed: none while still, doubled when fast.
float CatchUpSpeed(float speed, float still, float fast)
{
    if (!(speed > still))
        return 0.0f;
    return speed > fast ? 2.0f * speed : speed;
}
} // namespace

void EvaluateAvatarX(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory, AvatarWorkspace*)
{
    const bool human = IsHuman(avatar);
    if (!human && !HasRootMotionBone(avatar))
        return;
    math::xform delta = output->m_OutputMotion->m_DX;
    if (human)
        delta.t *= math::float4(math::float1(avatar->m_Human->m_Scale));
    memory->m_AvatarX = math::xformMulNorm(memory->m_AvatarX, delta);
}

void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                            AvatarWorkspace* workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !IsHuman(avatar))
        return;
    const math::xform avatarX = memory->m_AvatarX;
    // The other layers' bones come from the full pose; with one layer (or all moving the body) the
    // body pose is the whole pose.
    std::optional<human::HumanPose> fullCopy;
    if (input->m_AllLayersMoveBody)
        human::HumanPoseCopy(*output->m_BodyHumanPose, *output->m_FullHumanPose);
    else if (controller->m_LayerCount >= 2)
        fullCopy.emplace(*output->m_FullHumanPose);
    const human::HumanPose* otherBones = fullCopy ? &*fullCopy : nullptr;
    human::RetargetTo(avatar->m_Human.Get(), output->m_BodyHumanPose, otherBones, avatarX, output->m_FullHumanPose,
                      workspace->m_HumanLocalPose, workspace->m_HumanGlobalPose);
    if (workspace->m_IKOnFeet)
    {
        SetIKOnFeet(true, *avatar, *input, *memory, *workspace, *output);
        SetIKOnFeet(false, *avatar, *input, *memory, *workspace, *output);
    }
}

void SetIKOnFeet(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory, AvatarWorkspace& workspace,
                 AvatarOutput& output)
{
    human::HumanGoal& goal = output.m_FullHumanPose->m_GoalArray[left ? human::kLeftFootGoal : human::kRightFootGoal];
    math::xform& foot = left ? memory.m_LeftFootX : memory.m_RightFootX;
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;

    if (input.m_StabilizeFeet && !memory.m_FirstEval)
    {
        const float dt = input.m_DeltaTime;
        math::xform stable = foot;
        // Without time passing (or backwards) no speed is defined: the foot stays where it was.
        if (dt > 0.0f)
        {
            const float avatarSpeedT = math::length(workspace.m_FrameAvatarX.t - memory.m_AvatarX.t) / dt;
            const float avatarSpeedQ =
                math::length(AngleVector(math::quatMul(math::quatConj(memory.m_AvatarX.q), workspace.m_FrameAvatarX.q))) / dt;

            const float speedT = CatchUpSpeed(avatarSpeedT + (left ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT),
                                              kStillTranslationSpeed, kFastTranslationSpeed);
            const float distanceSpeed = math::length(goal.m_X.t - foot.t) / dt;
            const float weightT = distanceSpeed > 0.0f ? std::fmin(speedT, distanceSpeed) / distanceSpeed : 0.0f;
            stable.t = foot.t + (goal.m_X.t - foot.t) * math::float4(math::float1(weightT));

            const float speedQ = CatchUpSpeed(avatarSpeedQ + (left ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ),
                                              kStillRotationSpeed, kFastRotationSpeed);
            const float angleSpeed = math::length(AngleVector(math::quatMul(math::quatConj(foot.q), goal.m_X.q))) / dt;
            const float weightQ = angleSpeed > 0.0f ? std::fmin(speedQ, angleSpeed) / angleSpeed : 0.0f;
            stable.q = QuatSlerp(foot.q, goal.m_X.q, weightQ);
        }
        foot = stable;
        goal.m_X = stable;
    }

    const float spacing = avatar.m_Human->m_Scale * avatar.m_Human->m_FeetSpacing;
    math::float4 offset = math::quatMulVec(goal.m_X.q, math::float4(0.0f, 0.0f, left ? -spacing : spacing, 0.0f));
    offset = offset * math::float4(1.0f, 0.0f, 1.0f, 1.0f);
    goal.m_X.t += offset;
}

void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                      AvatarWorkspace* workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !IsHuman(avatar))
        return;
    const human::Human* human = avatar->m_Human.Get();
    human::HumanPose& pose = *output->m_FullHumanPose;

    bool active = pose.m_LookAtWeight.x() > 0.0f || pose.m_LookAtWeight.y() > 0.0f || pose.m_LookAtWeight.z() > 0.0f ||
                  pose.m_LookAtWeight.w() > 0.0f;
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        active = active || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f;

    workspace->m_HumanLocalPose->m_X[0] = pose.m_RootX;
    if (active)
    {
        skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), workspace->m_HumanLocalPose, workspace->m_HumanGlobalPose);
        human::FullBodySolve(human, &pose, workspace->m_HumanLocalPose, workspace->m_HumanGlobalPose, workspace->m_HumanScratchPose);
    }

    memory->m_LeftFootX = pose.m_GoalArray[human::kLeftFootGoal].m_X;
    memory->m_RightFootX = pose.m_GoalArray[human::kRightFootGoal].m_X;

    // IK weights are requests for one frame.
    pose.m_LookAtWeight = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
    for (human::HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
    }
}

void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput*, AvatarOutput* output, AvatarMemory* memory,
                       AvatarWorkspace* workspace, const ControllerConstant*)
{
    if (!IsHuman(avatar))
        return;
    const human::Human* human = avatar->m_Human.Get();
    const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
    const skeleton::Skeleton* avatarSkeleton = avatar->m_AvatarSkeleton.Get();
    skeleton::SkeletonPose* out = output->m_OutputSkeletonPose;
    skeleton::SkeletonPose* pose = workspace->m_HumanGlobalPose;
    const int32_t* humanToAvatar = avatar->m_HumanSkeletonIndexArray.Get();

    skeleton::SkeletonPoseCopy(workspace->m_HumanLocalPose, pose);
    human::TwistSolve(human, pose, workspace->m_HumanScratchPose);

    skeleton::SkeletonPoseCopy(avatar->m_AvatarSkeletonPose.Get(), out);
    out->m_X[0] = memory->m_AvatarX;

    // Human node 1 keeps the place the human steps gave it while the human root moves to the avatar
    // node that holds it. A human root matched to no avatar node has no chain to go under.
    const int32_t rootNode = humanToAvatar[0];
    if (rootNode >= 0)
    {
        skeleton::SkeletonPoseComputeGlobal(avatarSkeleton, out, out, rootNode, 0);
        const bool hasNodeOne = humanSkeleton->m_Count > 1;
        if (hasNodeOne)
            skeleton::SkeletonPoseComputeGlobal(humanSkeleton, pose, pose, 1, 1);
        pose->m_X[0] = out->m_X[rootNode];
        skeleton::SkeletonPoseComputeLocal(avatarSkeleton, out, out, rootNode, 0);
        if (hasNodeOne)
            skeleton::SkeletonPoseComputeLocal(humanSkeleton, pose, pose, 1, 1);
        pose->m_X[0] = out->m_X[rootNode];
    }
    skeleton::SkeletonPoseCopy(pose, out, humanSkeleton->m_Count, humanToAvatar);
}
} // namespace animation
} // namespace kinetra
