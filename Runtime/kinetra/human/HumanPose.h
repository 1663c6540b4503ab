#pragma once
// The humanoid pose records: a root transform, a look-at target, the four goals (left foot, right
// foot, left hand, right hand), the two hands' finger muscles and the 52 body muscles. Plain data,
// copied by value; the transfers are in HumanPoseTransfer.h.
#include <cstdint>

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
} // namespace human
} // namespace kinetra
