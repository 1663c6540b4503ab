/*
 * Turns a muscle clip's curves into a human pose, the root motion between two state times and a
 * target transform. State times pass through ComputeClipTime, and motion comes from the clip's own
 * motion curves or, without them, is derived from the root and feet. EvaluateClipMusclePrevTime
 * stores the previous root and feet in the MotionOutput that EvaluateClipMuscle then reads, so it
 * has to run first with the same input. EvaluateClipRootMotionDeltaX needs neither and works from
 * the motion curves alone. Clip links and curve indices are used unchecked, so the constant must
 * already have passed CheckClipMuscleConstant.
 */
#include "Runtime/kinetra/animation/ClipMuscleMotion.h"

#include <cfloat>

#include "Runtime/kinetra/LinearScaleBlend.h"
#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/math/Vector.h"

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
// Just under half pi, so the tangent in OrientationOffset stays finite and keeps its sign, at
// about a million.
constexpr float kHalfAngleLimit = 1.57079542f;

// Samples seven consecutive slots from firstSlot, one curve at a time. A slot without a curve
// keeps its default, zero or 1 for the quaternion's w, so a wholly unbound transform comes out as
// the identity. The quaternion's components are sampled separately and need not have unit length
// together, hence the normalisation.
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

// A yaw quaternion built from the tangent of the half angle: normalising (0, tan h, 0, 1) gives
// (0, sin h, 0, cos h). For 90 degrees h is 0.785, the tangent 1 and the result about (0, 0.707,
// 0, 0.707). From 180 degrees on, h stays at the limit, so larger offsets don't wrap but remain
// close to a half turn.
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
    // With height 1.2, level 0.1 and a start height of 1.0 the result is 1.3, or 0.3 when measured
    // from the start.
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
    // Whole components are replaced by those of the adjusted start, so a baked component is the
    // same at every sampled time and adds nothing to a delta between two times.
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
    // The translation is rotated into a's frame and only then divided by a's scale, which undoes
    // a's scale, rotation and translation in reverse order.
    const float4 conj = math::quatConj(a.q);
    const float4 t = math::quatMulVec(conj, b.t - a.t);
    if (!scale)
        return xform(t, math::quatMul(conj, b.q), float4(1.0f, 1.0f, 1.0f, 1.0f));
    return xform(t / a.s, math::quatMul(conj, b.q), b.s / a.s);
}

// value maps a curve index to a float, so one slot walk serves both sampled values and start
// values. Unbound slots fall back to zero, and to 1 for a quaternion's w, which keeps an unbound
// rotation the identity instead of a zero-length quaternion. Only the root's scale is written; the
// goals keep the scale the pose came with.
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
// ---- Muscle clip evaluation ------------------------------------------------------------------------

const float4 kUnitScale(1.0f, 1.0f, 1.0f, 1.0f);

xform Unscaled(const xform& x)
{
    return xform(x.t, x.q, kUnitScale);
}

// x⁻¹ with x·x⁻¹ the identity; a zero scale gives a huge finite factor (rcp), not infinity.
xform Inverse(const xform& x)
{
    const float4 s = math::rcp(x.s);
    const float4 q = math::quatConj(x.q);
    return xform(s * math::quatMulVec(q, -x.t), q, s);
}

// inverse(a₁)·b: b in the frame of a without its scale.
xform InFrame(const xform& a, const xform& b)
{
    return math::xformMul(Inverse(Unscaled(a)), b);
}

// Reflection across the plane x = 0: the x translation flips, and of the rotation y and z flip
// while x and w stay, so a turn to one side becomes an equal turn to the other.
xform Mirror(const xform& x)
{
    return xform(float4(-x.t.x(), x.t.y(), x.t.z(), x.t.w()), float4(x.q.x(), -x.q.y(), -x.q.z(), x.q.w()), x.s);
}

float Lowest(float a, float b)
{
    return a < b ? a : b;
}

// The motion a clip without motion curves derives from a root x and its feet (relative to x), under
// the clip's root-motion options, its level and its orientation offset; x's scale passes through.
xform MotionFromRoot(const ClipMuscleConstant& c, const xform& x, const xform& leftFoot, const xform& rightFoot, const float4& offset)
{
    const xform& start = c.m_StartX;
    // Keeping the original orientation takes out the start's heading. If the heading is baked as
    // well, the two cancel and only the offset remains.
    float4 h = Heading(c.m_LoopBlendOrientation ? start.q : x.q);
    if (c.m_KeepOriginalOrientation)
        h = math::quatMul(h, math::quatConj(Heading(start.q)));
    const float4 q = math::quatNormalize(math::quatMul(h, offset));

    float px = x.t.x(), py = x.t.y(), pz = x.t.z();
    float y0 = start.t.y();
    if (c.m_HeightFromFeet)
    {
        // Feet are relative to the root, so each is carried through it before heights are
        // compared. With the root at 1.0 and the feet at 0.1 and 0.2, py is 0.1; y0 is measured
        // the same way on the start pose so that the two can be subtracted.
        py = Lowest(Lowest(math::xformMul(x, leftFoot).t.y(), math::xformMul(x, rightFoot).t.y()), x.t.y());
        y0 = Lowest(Lowest(math::xformMul(start, c.m_LeftFootStartX).t.y(), math::xformMul(start, c.m_RightFootStartX).t.y()), start.t.y());
    }
    // The order matters: baking sets py to y0 before the start height is subtracted, so both
    // options together leave 0, and the level is added last and survives either.
    if (c.m_LoopBlendPositionY)
        py = y0;
    if (c.m_LoopBlendPositionXZ)
    {
        px = start.t.x();
        pz = start.t.z();
    }
    if (c.m_KeepOriginalPositionY)
        py = py - y0;
    if (c.m_KeepOriginalPositionXZ)
    {
        px = px - start.t.x();
        pz = pz - start.t.z();
    }
    py = py + c.m_Level;
    return xform(float4(px, py, pz, x.t.w()), q, x.s);
}

// Whole cycles of a state time plus the cycle offset, truncated towards zero.
float WholeCycles(float time)
{
    float whole;
    __builtin_modff(time, &whole);
    return whole;
}
} // namespace

// The clip's own offset and the input's add up before the time is split, so 0.75 and 0.5 act as an
// offset of 1.25. The cycle count is dropped here; EvaluateClipMuscle counts cycles itself for the
// target.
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

// The goal is not range-checked: 0 to 3 reach the slots from 14, 21, 28 and 35.
xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int32_t goal)
{
    return EvaluateTransform(constant, memory, clipTime, kGoalSlot + kTransformSlotCount * uint32_t(goal));
}

// values is indexed by clip curve, not by slot, and needs an entry for each curve that a slot
// names.
void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose)
{
    FillHumanPose(constant, [values](uint32_t index) { return values[index]; }, pose);
}

// Gives the pose at the clip's start, with no sampling, since it reads m_Start of each bound
// curve.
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

// Finds the movement between the previous and the current state time. The start and stop go
// through Adjust with the same adjusted start and offset as the two samples, because a wrapped
// delta is joined from all four and they must share one space.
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
            // In a loop, a jump of more than half a cycle is read as passing the seam. From 0.9 to
            // 0.1 the span is -0.8, so the delta runs from previous to stop and on from start to
            // current; from 0.1 to 0.9, playing backwards, it runs from previous to start and on
            // from stop to current. Joining the two samples directly would take back most of the
            // cycle's travel.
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
    // y divided by w is the tangent of half the yaw. A half turn about y has w = 0, where 1e-6 is
    // used and the tangent becomes about a million instead of a division by zero.
    const float w = delta.q.w() == 0.0f ? 1e-6f : delta.q.w();
    float reciprocal = 1.0f / w;
    // The reciprocal of a tiny w can overflow to infinity, so it is held to the finite float
    // range.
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
    // Rebuilding the rotation from the tangent alone drops pitch and roll and gives back a unit
    // quaternion.
    delta.q = math::quatNormalize(float4(0.0f, tangentY, 0.0f, 1.0f));
    output.m_DX = delta;
}

// Fills the pose, delta, target and previous feet for one step. The work is done in unmirrored
// space until the mirroring near the end; only the choice of goal looks at the mirror flag
// earlier. The previous feet in out are read and then overwritten in motion space, so a second
// call needs them sampled again.
void EvaluateClipMuscle(const ClipMuscleConstant& c, const ClipMuscleInput& input, const float* values, MotionOutput& out,
                        human::HumanPose& pose, ClipMemory& memory)
{
    // Times.
    float nP, nC, nT;
    const float tP = ComputeClipTime(c, input, input.m_PreviousTime, nP);
    const float tC = ComputeClipTime(c, input, input.m_Time, nC);
    // A target time of exactly 1 means the stop itself. Sent through ComputeClipTime without an
    // offset, a looping clip would get the fraction 0 and land on the start instead.
    const bool targetAtStop = input.m_TargetTime == 1.0f;
    float tT = c.m_StopTime;
    nT = 1.0f;
    if (!targetAtStop)
        tT = ComputeClipTime(c, input, input.m_TargetTime, nT);
    const float cycleOffset = c.m_CycleOffset + input.m_CycleOffset;
    const float currentCycles = WholeCycles(input.m_Time + cycleOffset);
    const float targetCycles = targetAtStop ? 0.0f : WholeCycles(input.m_TargetTime + cycleOffset);
    // Whole cycles from now to the target: without an offset, time 0.8 and target 2.3 give 2 - 0 =
    // 2.
    const int32_t k = int32_t(targetCycles - currentCycles);
    // Two mirrors cancel, so the result is mirrored only when exactly one of the flags is set.
    const bool mirror = c.m_Mirror != input.m_Mirror;
    const int32_t targetIndex = input.m_TargetIndex;
    // Target indices from 2 up name the goals from 0. Mirroring swaps sides, so the lowest bit is
    // flipped: index 2 picks the left foot, or when mirrored the right foot, which the reflection
    // turns into the left one.
    const int32_t goal = targetIndex >= 2 ? ((targetIndex - 2) ^ (mirror ? 1 : 0)) : 0;
    const bool motionCurves = HasMotionCurves(c);
    // m_DeltaPose is the step that takes the stop pose to the start pose, so the stop's root is
    // start·inverse(delta), and applying the delta to it gives the start back. The feet follow the
    // same rule.
    const xform rootStop = math::xformMul(c.m_StartX, Inverse(c.m_DeltaPose.m_RootX));
    const xform leftFootStop = math::xformMul(c.m_LeftFootStartX, Inverse(c.m_DeltaPose.m_GoalArray[0].m_X));
    const xform rightFootStop = math::xformMul(c.m_RightFootStartX, Inverse(c.m_DeltaPose.m_GoalArray[1].m_X));
    const float4 offset = OrientationOffset(c.m_OrientationOffsetY);

    // Pose.
    GetHumanPose(c, values, pose);
    // A copy taken before loop blending changes pose.m_RootX. The motion frame below applies its
    // own correction w to this unblended root and would otherwise count the blend twice.
    const xform root = pose.m_RootX;

    // Motion now, before, at the start and at the stop.
    xform mp, mc, ms, me;
    if (motionCurves)
    {
        mp = EvaluateMotion(c, memory, tP);
        mc = EvaluateMotion(c, memory, tC);
        ms = c.m_MotionStartX;
        me = c.m_MotionStopX;
    }
    else
    {
        mc = MotionFromRoot(c, root, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X, offset);
        mp = MotionFromRoot(c, out.m_PrevRootX, out.m_PrevLeftFootX, out.m_PrevRightFootX, offset);
        ms = MotionFromRoot(c, c.m_StartX, c.m_LeftFootStartX, c.m_RightFootStartX, offset);
        me = MotionFromRoot(c, rootStop, leftFootStop, rightFootStop, offset);
    }

    // Target.
    xform rt = rootStop, mt;
    if (!targetAtStop)
        rt = EvaluateRoot(c, memory, tT);
    if (motionCurves)
        mt = targetAtStop ? c.m_MotionStopX : EvaluateMotion(c, memory, tT);
    const xform gt = targetIndex >= 2 ? EvaluateGoal(c, memory, tT, goal) : xform();
    if (!motionCurves)
    {
        const bool feet = c.m_HeightFromFeet;
        mt = MotionFromRoot(c, rt, feet ? EvaluateGoal(c, memory, tT, 0) : xform(), feet ? EvaluateGoal(c, memory, tT, 1) : xform(), offset);
    }

    // Loop-pose blending.
    xform w, wp, wt, wl, wr, wg;
    // Blending spreads the mismatch between stop and start over the cycle, weighted by the
    // normalised time. When it is off, w, wp, wt, wl, wr and wg keep their default value and are
    // still multiplied in below, so that default has to act as the identity.
    if (c.m_LoopTime && c.m_LoopBlend)
    {
        human::HumanPose weighted;
        human::HumanPoseWeight(weighted, c.m_DeltaPose, nC);
        human::HumanPoseAdd(pose, pose, weighted);
        // a is the root relative to the motion at the start, b the same at the stop. delta
        // satisfies b·delta = a, so in full it brings the stop's root onto the start's.
        const xform a = math::xformMul(Inverse(Unscaled(ms)), Unscaled(c.m_StartX));
        const xform b = math::xformMul(Inverse(Unscaled(me)), Unscaled(rootStop));
        const xform delta = math::xformMul(Inverse(Unscaled(b)), a);
        w = lsb::xformWeight(delta, math::float1(nC));
        wp = lsb::xformWeight(delta, math::float1(nP));
        wt = lsb::xformWeight(delta, math::float1(nT));
        wl = lsb::xformWeight(c.m_DeltaPose.m_GoalArray[0].m_X, math::float1(nP));
        wr = lsb::xformWeight(c.m_DeltaPose.m_GoalArray[1].m_X, math::float1(nP));
        if (targetIndex >= 2)
            wg = lsb::xformWeight(c.m_DeltaPose.m_GoalArray[goal].m_X, math::float1(nT));
        if (k > 0)
        {
            // One cycle's travel is the stop's motion seen from the start's frame; it is appended
            // once for each whole cycle the target lies ahead.
            const xform step = Unscaled(InFrame(ms, me));
            xform carried = mt;
            for (int32_t i = 0; i < k; ++i)
                carried = math::xformMul(carried, step);
            // rt is moved by the same change as mt, which takes mt's old value, so mt may be
            // overwritten only afterwards.
            rt = math::xformMul(math::xformMul(Unscaled(carried), Inverse(Unscaled(mt))), Unscaled(rt));
            mt = carried;
        }
    }

    // Pose into the motion frame.
    const xform frame = math::xformMul(math::xformMul(Inverse(Unscaled(mc)), Unscaled(root)), w);
    // The goals are relative to the root, so multiplying each by the frame carries it into motion
    // space along with the root.
    pose.m_RootX = Unscaled(frame);
    for (uint32_t i = 0; i < human::kGoalCount; ++i)
        pose.m_GoalArray[i].m_X = math::xformMul(frame, pose.m_GoalArray[i].m_X);

    // Previous feet into the previous motion frame.
    const xform previousFrame = math::xformMul(math::xformMul(Inverse(Unscaled(mp)), Unscaled(out.m_PrevRootX)), wp);
    // The loop correction applies in the foot's own space, before the frame, and with the weight
    // of the previous time, not the current one.
    out.m_PrevLeftFootX = math::xformMul(previousFrame, math::xformMul(out.m_PrevLeftFootX, wl));
    out.m_PrevRightFootX = math::xformMul(previousFrame, math::xformMul(out.m_PrevRightFootX, wr));

    // Delta.
    out.m_MotionX = xform();
    xform dx;
    if (c.m_LoopTime)
    {
        const float span = nC - nP;
        // The same seam rule as in EvaluateClipRootMotionDeltaX: from 0.95 to 0.05 the span is
        // -0.9, so the delta joins previous to stop with start to current.
        const bool wrapped = (span < 0.0f ? -span : span) > 0.5f;
        if (!wrapped)
        {
            if (nC != nP)
                dx = InFrame(mp, mc);
        }
        else if (nC < nP)
            dx = math::xformMul(InFrame(mp, me), InFrame(ms, mc));
        else
            dx = math::xformMul(InFrame(mp, ms), InFrame(me, mc));
    }
    else if (input.m_PreviousTime != input.m_Time)
        dx = InFrame(mp, mc);

    // Finishing the delta: the rotation by its tangent, for clips without motion curves only the turn.
    dx.s = kUnitScale;
    const float qw = dx.q.w() == 0.0f ? 1e-6f : dx.q.w();
    const float reciprocal = math::rcp(qw);
    float tx = dx.q.x() * reciprocal, ty = dx.q.y() * reciprocal, tz = dx.q.z() * reciprocal;
    // With motion curves the rotation about all three axes is kept. Without them the motion was
    // built from headings, so x and z hold no real turn and are cleared, and baked components are
    // forced to exactly zero.
    if (!motionCurves)
    {
        tx = 0.0f;
        tz = 0.0f;
        if (c.m_LoopBlendPositionY)
            dx.t.v[1] = 0.0f;
        if (c.m_LoopBlendPositionXZ)
        {
            dx.t.v[0] = 0.0f;
            dx.t.v[2] = 0.0f;
        }
        if (c.m_LoopBlendOrientation)
            ty = 0.0f;
    }
    dx.q = math::quatNormalize(float4(tx, ty, tz, 1.0f));
    out.m_DX = dx;

    // Target.
    const xform targetFrame = Inverse(Unscaled(mc));
    // The target is expressed in the current motion's frame: index 0 or below gives the motion
    // itself, 1 the root, and anything higher a goal, which is relative to the root and is
    // therefore multiplied in after it.
    if (targetIndex <= 0)
        out.m_TargetX = math::xformMul(targetFrame, Unscaled(mt));
    else if (targetIndex == 1)
        out.m_TargetX = math::xformMul(math::xformMul(targetFrame, Unscaled(rt)), wt);
    else
        out.m_TargetX = math::xformMul(math::xformMul(math::xformMul(targetFrame, Unscaled(rt)), wt), math::xformMul(gt, wg));

    // Mirroring.
    if (mirror)
    {
        human::HumanPoseMirror(pose, pose);
        out.m_DX = Mirror(out.m_DX);
        const float4 halfTurnY(0.0f, 1.0f, 0.0f, 0.0f);
        // Mirroring swaps the sides too, so both reflected feet are computed before either is
        // stored; writing the left one first would lose the source of the right one.
        const xform left = Mirror(out.m_PrevRightFootX);
        const xform right = Mirror(out.m_PrevLeftFootX);
        out.m_PrevLeftFootX = xform(left.t, math::quatMul(left.q, halfTurnY), left.s);
        out.m_PrevRightFootX = xform(right.t, math::quatMul(right.q, halfTurnY), right.s);
        out.m_TargetX = Mirror(out.m_TargetX);
        if (targetIndex >= 2)
            out.m_TargetX.q = math::quatMul(out.m_TargetX.q, float4(0.0f, 0.0f, 1.0f, 0.0f));
    }

    // The motion, unmirrored.
    out.m_MotionX = mc;
}
} // namespace animation
} // namespace kinetra
