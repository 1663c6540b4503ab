/*
 * Builds the shared name and hash tables of the muscle-clip slots, and provides the time mapping,
 * curve counting and validation that clip evaluation rests on. InitializeMuscleClipTables writes
 * the names first, hashes them into index and id pairs, then sorts those pairs by hash. The tables
 * are global and plainly overwritten, so they need building before other threads read them.
 * CheckClipMuscleConstant has to pass before a constant's curves are counted or its indices used.
 */
#include "Runtime/kinetra/animation/ClipMuscle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/human/HumanNames.h"

namespace kinetra
{
namespace animation
{
char s_ClipMuscleNameArray[kClipMuscleSlotCount][kClipMuscleNameSize];
MuscleIndexId ClipMuscleIndexIdArray[kClipMuscleSlotCount];

namespace
{
// The goals' bones: left foot, right foot, left hand, right hand.
constexpr uint32_t kGoalBones[human::kGoalCount] = {5, 6, 17, 18};
const char* const kTransformSuffixes[kTransformSlotCount] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};

// Bounded: a longer name is cut at 127 characters.
void SetSlotName(uint32_t slot, const char* first, const char* second = "", const char* third = "", const char* fourth = "")
{
    std::snprintf(s_ClipMuscleNameArray[slot], kClipMuscleNameSize, "%s%s%s%s", first, second, third, fourth);
    s_ClipMuscleNameArray[slot][kClipMuscleNameSize - 1] = 0;
}
} // namespace

ClipMuscleConstant::ClipMuscleConstant()
{
    // Zero is a valid curve index, so a fresh constant marks its slots with -1; otherwise they
    // would all appear bound to curve 0.
    for (int32_t& index : m_IndexArray)
        index = -1;
}

void InitializeMuscleClipTables()
{
    for (uint32_t i = 0; i < kTransformSlotCount; ++i)
    {
        SetSlotName(kMotionSlot + i, "Motion", kTransformSuffixes[i]);
        SetSlotName(kRootSlot + i, "Root", kTransformSuffixes[i]);
    }
    // Goal g takes seven slots from kGoalSlot + 7·g: for g = 2 and i = 3 the slot is 14 + 14 + 3 =
    // 31, the Q.x of bone 17.
    for (uint32_t g = 0; g < human::kGoalCount; ++g)
        for (uint32_t i = 0; i < kTransformSlotCount; ++i)
            SetSlotName(kGoalSlot + kTransformSlotCount * g + i, human::BoneName(kGoalBones[g]), kTransformSuffixes[i]);
    for (uint32_t m = 0; m < human::kBodyDoFCount; ++m)
        SetSlotName(kMuscleSlot + m, human::MuscleName(m));
    for (uint32_t f = 0; f < hand::kFingerCount; ++f)
        for (uint32_t d = 0; d < hand::kFingerDoFPerFinger; ++d)
        {
            const uint32_t k = hand::kFingerDoFPerFinger * f + d;
            SetSlotName(kLeftHandSlot + k, "LeftHand.", hand::FingerName(f), ".", hand::FingerDoFName(d));
            SetSlotName(kRightHandSlot + k, "RightHand.", hand::FingerName(f), ".", hand::FingerDoFName(d));
        }
    // Runs after the naming loops, as the hash is taken from the finished text; index keeps the
    // slot number through the sort below.
    for (uint32_t j = 0; j < kClipMuscleSlotCount; ++j)
        ClipMuscleIndexIdArray[j] = MuscleIndexId{int32_t(j), CRC32(s_ClipMuscleNameArray[j])};
    std::sort(ClipMuscleIndexIdArray, ClipMuscleIndexIdArray + kClipMuscleSlotCount, MuscleIndexIdSortFunction);
}

bool MuscleIndexIdSortFunction(MuscleIndexId a, MuscleIndexId b)
{
    return a.id < b.id;
}

float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedTimeOut, float& cycleCountOut)
{
    float cycles;
    // modf truncates towards zero: time 2.25 with offset 0.5 gives 2 cycles and fraction 0.75, so
    // a looped clip from 1 to 3 is sampled at 2.5, or at 1.5 when reversed.
    const float fraction = std::modf(normalizedTime + cycleOffset, &cycles);
    cycleCountOut = cycles;
    float n = loop ? fraction : std::min(std::max(normalizedTime, 0.0f), 1.0f);
    if (reverse)
        n = 1.0f - n;
    normalizedTimeOut = n;
    return startTime + (stopTime - startTime) * n;
}

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    for (uint32_t i = 0; i < kTransformSlotCount; ++i)
        if (constant.m_IndexArray[kMotionSlot + i] != -1)
            return true;
    return false;
}

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip& clip = *constant.m_Clip;
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.curveCount;
}

bool CheckClipMuscleConstant(const ClipMuscleConstant& constant, const char** reason)
{
    const Clip* clip = constant.m_Clip.Get();
    if (!clip)
        return *reason = "it has no curves record", false;
    if (!CheckClip(*clip, reason))
        return false;
    // Summed in 64 bits so that large counts can't wrap to a small total.
    const uint64_t curveCount =
        uint64_t(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.curveCount;
    if (constant.m_ValueArrayDeltaCount > 0 && constant.m_ValueArrayDelta.IsNull())
        return *reason = "the start and stop values are missing", false;
    for (int32_t index : constant.m_IndexArray)
    {
        if (index == -1)
            continue;
        if (index < 0 || uint64_t(index) >= curveCount)
            return *reason = "a muscle slot names a curve beyond the clip's curves", false;
        // A curve may exist in the clip and still have no start and stop entry; GetHumanPose
        // indexes that array without a check of its own.
        if (uint32_t(index) >= constant.m_ValueArrayDeltaCount)
            return *reason = "a muscle slot's curve has no start and stop value", false;
    }
    return true;
}
} // namespace animation
} // namespace kinetra
