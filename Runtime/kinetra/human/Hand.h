#pragma once
// The hand of a humanoid: which skeleton node plays each of its 15 finger bones (five fingers of
// three phalanges, bone f·3 + p), and which of a finger's four muscles (muscle f·4 + d) drive a
// phalange. The hand's pose record is HandPose (HumanPose.h).
#include <cstdint>

namespace kinetra
{
namespace hand
{
enum Fingers : uint32_t { kThumb, kIndex, kMiddle, kRing, kLittle, kLastFinger };
enum Phalanges : uint32_t { kProximal, kIntermediate, kDistal, kLastPhalange };
// A finger's muscles: the proximal bend, the spread, then the intermediate and distal bends.
enum FingerDoF : int32_t { kProximalStretched, kProximalSpread, kIntermediateStretched, kDistalStretched, kLastFingerDoF };
constexpr uint32_t kHandBoneCount = uint32_t(kLastFinger) * uint32_t(kLastPhalange);

// Per phalange the finger muscle on its z axis, then on its y axis (−1: not driven). The x axis of
// a phalange is never driven.
constexpr int32_t Phalange2DoF[kLastPhalange][2] = {
    {kProximalStretched, kProximalSpread},
    {kIntermediateStretched, -1},
    {kDistalStretched, -1},
};

constexpr uint32_t HandBoneIndex(uint32_t finger, uint32_t phalange) { return finger * uint32_t(kLastPhalange) + phalange; }
constexpr uint32_t HandDoFIndex(uint32_t finger, uint32_t dof) { return finger * uint32_t(kLastFingerDoF) + dof; }

struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount]; // skeleton node per finger bone, −1 when missing

    Hand()
    {
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }
};
} // namespace hand
} // namespace kinetra
