#pragma once
// The humanoid description of an avatar: which node of the human's skeleton plays each of the 24
// human bones, their relative masses, the two hands, and the settings retargeting and inverse
// kinematics read. Lives read-only in the avatar's data; ValidateHuman checks every index it holds
// where the avatar is read, so the humanoid operations trust them.
//
// Also the fixed tables that give bones and goals their meaning: the body muscle on each axis of a
// bone (Bone2DoF) and the limb of each goal (s_HumanGoalInfo).
#include <cstdint>

#include "Runtime/kinetra/human/Hand.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/math/Xform.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
struct ValidationError;
namespace skeleton { struct Skeleton; struct SkeletonPose; }
} // namespace kinetra

namespace math
{
struct Collider
{
    xform m_X;
    uint32_t m_Type = 0;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;
};
} // namespace math

namespace kinetra
{
namespace human
{
enum Bones : uint32_t
{
    kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot, kSpine, kChest, kNeck, kHead,
    kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand,
    kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw, kLastBone
};

// Per bone the body muscle driving its x (twist), y and z (swing) axes; −1 where the axis is not
// driven (its value is 0). The hips have none: their placement is the pose's root transform.
constexpr int32_t Bone2DoF[kLastBone][3] = {
    {-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23}, {-1, 32, 31}, {2, 1, 0},
    {5, 4, 3}, {8, 7, 6}, {11, 10, 9}, {-1, 35, 34}, {-1, 44, 43}, {38, 37, 36}, {47, 46, 45}, {40, -1, 39},
    {49, -1, 48}, {-1, 42, 41}, {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33}, {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16},
};

// Per goal its bone, then the top, middle and end bone of its limb (the end bone is the goal's).
struct HumanGoalInfo
{
    uint32_t m_Index;
    uint32_t m_TopIndex;
    uint32_t m_MidIndex;
    uint32_t m_EndIndex;
};
constexpr HumanGoalInfo s_HumanGoalInfo[kGoalCount] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand},
};

// The bones every human maps; the others (chest, neck, shoulders, toes, eyes, jaw) may be −1.
constexpr uint32_t kAlwaysMappedBoneCount = 15;
constexpr uint32_t kAlwaysMappedBones[kAlwaysMappedBoneCount] = {
    kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot, kSpine,
    kHead, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand,
};

struct Handle
{
    math::xform m_X;
    uint32_t m_ParentHumanIndex = 0;
    uint32_t m_ID = 0;
};

struct Human
{
    math::xform m_RootX;
    OffsetPtr<skeleton::Skeleton> m_Skeleton;
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose; // the reference local pose of m_Skeleton
    OffsetPtr<hand::Hand> m_LeftHand;
    OffsetPtr<hand::Hand> m_RightHand;
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<math::Collider> m_ColliderArray;

    int32_t m_HumanBoneIndex[kLastBone]; // skeleton node per bone, −1 when missing
    float m_HumanBoneMass[kLastBone];    // default: the standard masses, normalised to a sum of 1
    int32_t m_ColliderIndex[kLastBone];  // −1 for none

    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false; // a hand's record counts only with its flag
    bool m_HasRightHand = false;

    Human();
};

// True when the human's skeleton is sound (ValidateSkeleton), its reference pose has a transform per
// node, every bone, finger and collider index is −1 or inside its array, the fifteen always-mapped
// bones are mapped, a flagged hand has its record and handles name human bones; otherwise error
// (when given) says what is wrong.
bool ValidateHuman(const Human* human, ValidationError* error = nullptr);

// normalised(q · postQ), postQ the bone frame of skeleton node `node` of the human, which has axes.
math::float4 AddAxis(const Human* human, int32_t node, const math::float4& q);
// normalised(q · conj(postQ)): undoes AddAxis.
math::float4 RemoveAxis(const Human* human, int32_t node, const math::float4& q);
} // namespace human
} // namespace kinetra
