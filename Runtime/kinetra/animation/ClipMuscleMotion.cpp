#include "Runtime/kinetra/animation/ClipMuscleMotion.h"

#include <cfloat>

#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/human/HumanPose.h"

namespace kinetra
{
namespace animation
{
namespace
{
using math::float4;
using math::xform;

constexpr float kDegreesToRadians = 0.0174532924f;
constexpr float kHalfPi = 1.57079637f;
constexpr float kHalfAngleLimit = 1.57079542f;

xform EvaluateTransform(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, uint32_t firstSlot)
{
    const Clip* clip = constant.m_Clip.Get();
    ClipInput input;
    input.m_Time = clipTime;
    float v[kTransformSlotCount] = {0, 0, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < kTransformSlotCount; ++i)
    {
        const int32_t index = constant.m_IndexArray[firstSlot + i];
        if (index != -1)
            v[i] = EvaluateClipAtIndex(clip, &input, &memory, uint32_t(index));
    }
    return xform(float4(v[0], v[1], v[2], 0.0f), math::quatNormalize(float4(v[3], v[4], v[5], v[6])), float4(1.0f, 1.0f, 1.0f, 1.0f));
}

// The turn about the vertical axis. A rotation with neither (y nor w) has no heading: the identity,
// which the normalisation gives for a zero length.
float4 Heading(const float4& q)
{
    return math::quatNormalize(float4(0.0f, q.y(), 0.0f, q.w()));
}

float4 OrientationOffset(float degrees)
{
    const float alpha = degrees * kDegreesToRadians;
    const float magnitude = alpha < 0.0f ? -alpha : alpha;
    const float sign = alpha > 0.0f ? 1.0f : (alpha < 0.0f ? -1.0f : 0.0f);
    float h = sign * ((magnitude * 0.5f + kHalfPi) - kHalfPi);
    h = h < -kHalfAngleLimit ? -kHalfAngleLimit : (h > kHalfAngleLimit ? kHalfAngleLimit : h);
    return math::quatNormalize(float4(0.0f, __builtin_tanf(h), 0.0f, 1.0f));
}

// Options 1 to 5 of the root motion: heading only, measured from the start's heading, turned by the
// offset, raised by the level (from the start's height), ground position from the start's.
xform AdjustUnbaked(const ClipMuscleConstant& c, const xform& x, const xform& start, const float4& offset)
{
    float4 q = Heading(x.q);
    if (c.m_KeepOriginalOrientation)
        q = math::quatMul(math::quatConj(Heading(start.q)), q);
    q = math::quatMul(offset, q);
    float ty = x.t.y() + c.m_Level;
    if (c.m_KeepOriginalPositionY)
        ty = ty - start.t.y();
    float tx = x.t.x();
    float tz = x.t.z();
    if (c.m_KeepOriginalPositionXZ)
    {
        tx = tx - start.t.x();
        tz = tz - start.t.z();
    }
    return xform(float4(tx, ty, tz, x.t.w()), q, x.s);
}

// Option 6: what the clip bakes into the pose comes from the adjusted start.
xform Adjust(const ClipMuscleConstant& c, const xform& x, const xform& start, const xform& adjustedStart, const float4& offset)
{
    xform result = AdjustUnbaked(c, x, start, offset);
    if (c.m_LoopBlendOrientation)
        result.q = adjustedStart.q;
    if (c.m_LoopBlendPositionY)
        result.t.v[1] = adjustedStart.t.y();
    if (c.m_LoopBlendPositionXZ)
    {
        result.t.v[0] = adjustedStart.t.x();
        result.t.v[2] = adjustedStart.t.z();
    }
    return result;
}

// inv(a)·b, with or without a's scale.
xform InverseMul(const xform& a, const xform& b, bool scale)
{
    const float4 conj = math::quatConj(a.q);
    const float4 t = math::quatMulVec(conj, b.t - a.t);
    if (!scale)
        return xform(t, math::quatMul(conj, b.q), float4(1.0f, 1.0f, 1.0f, 1.0f));
    return xform(t / a.s, math::quatMul(conj, b.q), b.s / a.s);
}

template<class Value>
void FillHumanPose(const ClipMuscleConstant& c, const Value& value, human::HumanPose& pose)
{
    auto v = [&](uint32_t slot, float fallback) {
        const int32_t index = c.m_IndexArray[slot];
        return index != -1 ? value(uint32_t(index)) : fallback;
    };
    auto transform = [&](uint32_t first, xform& x) {
        x.t = float4(v(first, 0), v(first + 1, 0), v(first + 2, 0), 0.0f);
        x.q = math::quatNormalize(float4(v(first + 3, 0), v(first + 4, 0), v(first + 5, 0), v(first + 6, 1)));
    };
    transform(kRootSlot, pose.m_RootX);
    pose.m_RootX.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    for (uint32_t g = 0; g < human::kGoalCount; ++g)
        transform(kGoalSlot + kTransformSlotCount * g, pose.m_GoalArray[g].m_X);
    for (uint32_t m = 0; m < human::kBodyDoFCount; ++m)
        pose.m_DoFArray[m] = v(kMuscleSlot + m, 0.0f);
    for (uint32_t k = 0; k < hand::kFingerDoFCount; ++k)
    {
        pose.m_LeftHandPose.m_DoFArray[k] = v(kLeftHandSlot + k, 0.0f);
        pose.m_RightHandPose.m_DoFArray[k] = v(kRightHandSlot + k, 0.0f);
    }
}
} // namespace

float ComputeClipTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, float normalizedTime, float& normalizedTimeOut)
{
    float cycles;
    return ComputeClipTime(normalizedTime, constant.m_StartTime, constant.m_StopTime, constant.m_CycleOffset + input.m_CycleOffset,
                           constant.m_LoopTime, input.m_Reverse, normalizedTimeOut, cycles);
}

xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime)
{
    return EvaluateTransform(constant, memory, clipTime, kMotionSlot);
}

xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime)
{
    return EvaluateTransform(constant, memory, clipTime, kRootSlot);
}

xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int32_t goal)
{
    return EvaluateTransform(constant, memory, clipTime, kGoalSlot + kTransformSlotCount * uint32_t(goal));
}

void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose)
{
    FillHumanPose(constant, [values](uint32_t index) { return values[index]; }, pose);
}

void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* deltas, human::HumanPose& pose)
{
    FillHumanPose(constant, [deltas](uint32_t index) { return deltas[index].m_Start; }, pose);
}

void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& output, ClipMemory& memory)
{
    float normalized;
    const float previous = ComputeClipTime(constant, input, input.m_PreviousTime, normalized);
    output.m_PrevRootX = EvaluateRoot(constant, memory, previous);
    output.m_PrevLeftFootX = EvaluateGoal(constant, memory, previous, 0);
    output.m_PrevRightFootX = EvaluateGoal(constant, memory, previous, 1);
}

void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& c, const ClipMuscleInput& input, MotionOutput& output, ClipMemory& memory)
{
    output.m_DX = math::xformIdentity();
    output.m_MotionX = math::xformIdentity();
    if (c.m_IndexArray[kMotionSlot] == -1)
        return;

    float a;
    float b;
    const float previousTime = ComputeClipTime(c, input, input.m_PreviousTime, a);
    const float currentTime = ComputeClipTime(c, input, input.m_Time, b);
    const xform previous = EvaluateMotion(c, memory, previousTime);
    const xform current = EvaluateMotion(c, memory, currentTime);
    const xform& start = c.m_MotionStartX;
    const xform& stop = c.m_MotionStopX;

    const float4 offset = OrientationOffset(c.m_OrientationOffsetY);
    const xform adjustedStart0 = AdjustUnbaked(c, start, start, offset);
    const xform previousA = Adjust(c, previous, start, adjustedStart0, offset);
    const xform currentA = Adjust(c, current, start, adjustedStart0, offset);
    const xform startA = Adjust(c, start, start, adjustedStart0, offset);
    const xform stopA = Adjust(c, stop, start, adjustedStart0, offset);
    output.m_MotionX = currentA;
    output.m_MotionStartX = startA;
    output.m_MotionStopX = stopA;

    xform delta;
    if (c.m_LoopTime)
    {
        if (a != b)
        {
            const float span = b - a;
            const bool wrapped = (span < 0.0f ? -span : span) > 0.5f;
            if (wrapped && b < a)
                delta = math::xformMul(InverseMul(previousA, stopA, true), InverseMul(startA, currentA, false));
            else if (wrapped && b > a)
                delta = math::xformMul(InverseMul(previousA, startA, true), InverseMul(stopA, currentA, false));
            else
                delta = InverseMul(previousA, currentA, true);
        }
    }
    else if (input.m_PreviousTime != input.m_Time)
        delta = InverseMul(previousA, currentA, true);

    delta.s = float4(1.0f, 1.0f, 1.0f, 1.0f);
    const float w = delta.q.w() == 0.0f ? 1e-6f : delta.q.w();
    float reciprocal = 1.0f / w;
    reciprocal = reciprocal > FLT_MAX ? FLT_MAX : (reciprocal < -FLT_MAX ? -FLT_MAX : reciprocal);
    float tangentY = delta.q.y() * reciprocal;
    if (c.m_LoopBlendPositionY)
        delta.t.v[1] = 0.0f;
    if (c.m_LoopBlendPositionXZ)
    {
        delta.t.v[0] = 0.0f;
        delta.t.v[2] = 0.0f;
    }
    if (c.m_LoopBlendOrientation)
        tangentY = 0.0f;
    delta.q = math::quatNormalize(float4(0.0f, tangentY, 0.0f, 1.0f));
    output.m_DX = delta;
}
} // namespace animation
} // namespace kinetra
