#pragma once
// The humanoid pose records: a root transform, a look-at target, the four goals (left foot, right
// foot, left hand, right hand), the two hands' finger muscles and the 52 body muscles. Plain data,
// copied by value; the transfers are in HumanPoseTransfer.h.
//
// Humanoid animation is mixed in this muscle space: clips weight, add and mirror poses, blend trees
// subtract them, states blend them and layers lay them over each other under a body mask. The
// operations read and write the root, the goals' transforms, the body muscles and the finger muscles
// only; look-at, goal weights and the hands' other fields keep what the destination held. Each
// output element depends only on the same element of the inputs, so the destination may be an input.
#include <cstdint>

#include "Runtime/kinetra/human/BodyMask.h"
#include "Runtime/kinetra/math/Xform.h"

namespace kinetra
{
namespace hand
{
// Five fingers of four degrees of freedom each, finger-major.
constexpr uint32_t kFingerDoFCount = 20;

struct HandPose
{
    math::xform m_GrabX;
    float m_DoFArray[kFingerDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static const char* GetTypeString() { return "HandPose"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
} // namespace hand

namespace human
{
constexpr uint32_t kGoalCount = 4;
// The goals in their array's order.
enum Goal : uint32_t { kLeftFootGoal, kRightFootGoal, kLeftHandGoal, kRightHandGoal };
constexpr uint32_t kBodyDoFCount = 52;

struct HumanGoal
{
    math::xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;

    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct HumanPose
{
    math::xform m_RootX;
    math::float4 m_LookAtPosition;
    math::float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    hand::HandPose m_LeftHandPose;
    hand::HandPose m_RightHandPose;
    float m_DoFArray[kBodyDoFCount] = {};

    static const char* GetTypeString() { return "HumanPose"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Identity transforms, zero muscles.
void HumanPoseClear(HumanPose& pose);
// Transforms (unless doFOnly) and all muscles.
void HumanPoseCopy(HumanPose& dst, const HumanPose& src, bool doFOnly = false);
// What the mask selects is copied; what it leaves out becomes identity or zero.
void HumanPoseCopy(HumanPose& dst, const HumanPose& src, const BodyMask& mask);
// Transforms composed (a's, then b's), muscles summed.
void HumanPoseAdd(HumanPose& dst, const HumanPose& a, const HumanPose& b);
// a against b without scales: t = rotate(conj(b.q), a.t − b.t), q = normalised(conj(b.q)·a.q),
// s = 1; muscles a − b. Not the inverse of HumanPoseAdd.
void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b);
// Transforms weighted towards the identity (lsb::xformWeight), muscles times weight.
void HumanPoseWeight(HumanPose& dst, const HumanPose& src, float weight);
// src mirrored left to right into pose (the two may be one record): sideways muscles change sign,
// left and right limbs, hands and goals swap, goals and root reflect across the body's YZ plane.
void HumanPoseMirror(HumanPose& pose, const HumanPose& src);
// The weighted sum of count poses: rotations joined to the sum's hemisphere and normalised, with the
// identity filling a weight sum below 1; translations and scales are the plain weighted sums.
void HumanPoseBlend(HumanPose& dst, const HumanPose* const* poses, const float* weights, uint32_t count);
// Where the mask is set, dst moves towards src by weight (a copy from weight 1); nothing at 0 or less.
void HumanPoseAddOverrideLayer(HumanPose& dst, const HumanPose& src, float weight, const BodyMask& mask);
// Where the mask is set, src weighted by weight is added onto dst; nothing at 0 or less.
void HumanPoseAddAdditiveLayer(HumanPose& dst, const HumanPose& src, float weight, const BodyMask& mask);
} // namespace human
} // namespace kinetra
