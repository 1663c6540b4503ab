/*
 * Computes with whole humanoid poses: clearing, copying, adding, subtracting, weighting,
 * mirroring, blending and layering. A pose is treated as two kinds of data, five rigid transforms
 * (root and goals) and three float arrays (body and both hands), and the operations walk them
 * through shared helpers, so a new muscle array has to be added to those helpers. Muscles are
 * combined by plain arithmetic, transforms by quaternion and scale-aware functions. Nothing is
 * allocated and no state is kept between calls; the caller owns the records.
 */
#include "Runtime/kinetra/human/HumanPose.h"

#include "Runtime/kinetra/LinearScaleBlend.h"

namespace kinetra
{
namespace human
{
namespace
{
using math::float1;
using math::float4;
using math::xform;

// Muscle ranges the mirror addresses; each side's limb groups share their internal order.
constexpr uint32_t kFirstLeftLegDoF = 18, kFirstRightLegDoF = 26, kLegDoFCount = 8;
constexpr uint32_t kFirstLeftArmDoF = 34, kFirstRightArmDoF = 43, kArmDoFCount = 9;

// Spine and chest, then neck, head, eyes and jaw: sideways and twisting values change sign.
constexpr float BodyDoFMirror[6] = {1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f};
// Applied to muscles 6 to 17, so entry 1 belongs to muscle 7, the neck's tilt: 0.3 to one side
// becomes −0.3.
constexpr float HeadDoFMirror[12] = {1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};

// The pose transforms: the root, then the goals.
constexpr uint32_t kTransformCount = 1 + kGoalCount;
// Gives root and goals one index so that loops treat them alike: 0 is the root and i is goal i −
// 1, so 3 is the left hand's goal. TransformBit must keep the same numbering, or masks would
// select the wrong transform.
xform& Transform(HumanPose& pose, uint32_t i) { return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X; }
const xform& Transform(const HumanPose& pose, uint32_t i) { return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X; }
// The mask bit of pose transform i.
uint32_t TransformBit(uint32_t i) { return i == 0 ? kMaskRootIndex : kMaskGoalStartIndex + i - 1; }

// f(to, from..., count) over each muscle array of dst beside the same array of each source: the
// body's, then each hand's.
template<class F, class... Sources>
void ForEachDoFArray(F&& f, HumanPose& dst, const Sources&... src)
{
    // The pack sets the callback's shape: no source gives f(to, count) as Zero needs, one gives
    // Copy's form and two give the form used for sums and differences.
    f(dst.m_DoFArray, src.m_DoFArray..., kBodyDoFCount);
    f(dst.m_LeftHandPose.m_DoFArray, src.m_LeftHandPose.m_DoFArray..., hand::kFingerDoFCount);
    f(dst.m_RightHandPose.m_DoFArray, src.m_RightHandPose.m_DoFArray..., hand::kFingerDoFCount);
}

// Muscle arrays in vector steps: every count is a multiple of 4 (the arrays need not be aligned).
typedef float v4fu __attribute__((vector_size(16), aligned(4)));
// AddWeighted has no loop for a remainder, so a count such as 54 would make its last step read and
// write two floats past the array. Today's counts give 13 steps for the body and 5 for a hand.
static_assert(kBodyDoFCount % 4 == 0 && hand::kFingerDoFCount % 4 == 0);

void AddWeighted(float* to, const float* from, float weight, uint32_t count)
{
    for (uint32_t m = 0; m < count; m += 4)
        *reinterpret_cast<v4fu*>(to + m) += weight * *reinterpret_cast<const v4fu*>(from + m);
}

void Zero(float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        values[i] = 0.0f;
}

void Copy(float* to, const float* from, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        to[i] = from[i];
}

void SwapRange(float* values, uint32_t first, uint32_t second, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const float kept = values[first + i];
        values[first + i] = values[second + i];
        values[second + i] = kept;
    }
}

// muscles(to, from, count) over each run of muscles whose mask bit is set (one body muscle, or a
// hand's twenty), transforms(to, from) over each pose transform whose bit is set.
template<class Muscles, class Transforms>
void ForEachMasked(HumanPose& dst, const HumanPose& src, const BodyMask& mask, Muscles&& muscles, Transforms&& transforms)
{
    // Body muscles are tested one by one, but a hand has a single bit, so its twenty finger values
    // are taken together or not at all. Elements that are not selected are never passed on and
    // keep their value in dst.
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        if (mask.test(kMaskDoFStartIndex + m))
            muscles(dst.m_DoFArray + m, src.m_DoFArray + m, 1);
    if (mask.test(kMaskLeftHand))
        muscles(dst.m_LeftHandPose.m_DoFArray, src.m_LeftHandPose.m_DoFArray, hand::kFingerDoFCount);
    if (mask.test(kMaskRightHand))
        muscles(dst.m_RightHandPose.m_DoFArray, src.m_RightHandPose.m_DoFArray, hand::kFingerDoFCount);
    for (uint32_t i = 0; i < kTransformCount; ++i)
        if (mask.test(TransformBit(i)))
            transforms(Transform(dst, i), Transform(src, i));
}

// A goal reflected across the YZ plane, then turned half about y (feet) or z (hands) in its own frame
// so that it faces as the other side's goal does.
xform MirrorGoal(const xform& x, const float4& halfTurn)
{
    // Mirroring x negates the position's x and the rotation's y and z parts: a 30° turn about y
    // becomes −30°, a turn about x stays. The half turn is multiplied on the right, which applies
    // it in the goal's own axes.
    return xform(float4(-x.t.x(), x.t.y(), x.t.z(), x.t.w()),
                 math::quatNormalize(math::quatMul(float4(x.q.x(), -x.q.y(), -x.q.z(), x.q.w()), halfTurn)), x.s);
}
} // namespace

void HumanPoseClear(HumanPose& pose)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
        Transform(pose, i) = xform();
    ForEachDoFArray(Zero, pose);
}

void HumanPoseCopy(HumanPose& dst, const HumanPose& src, bool doFOnly)
{
    if (!doFOnly)
        for (uint32_t i = 0; i < kTransformCount; ++i)
            Transform(dst, i) = Transform(src, i);
    ForEachDoFArray(Copy, dst, src);
}

void HumanPoseCopy(HumanPose& dst, const HumanPose& src, const BodyMask& mask)
{
    // A full mask needs no bit tests. Otherwise every muscle and transform of dst is still
    // written, so nothing of its earlier motion survives, unlike in the layer functions, which
    // leave unmasked elements alone.
    if (MaskIsFull(mask))
    {
        HumanPoseCopy(dst, src, false);
        return;
    }
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        dst.m_DoFArray[m] = mask.test(kMaskDoFStartIndex + m) ? src.m_DoFArray[m] : 0.0f;
    if (mask.test(kMaskLeftHand))
        Copy(dst.m_LeftHandPose.m_DoFArray, src.m_LeftHandPose.m_DoFArray, hand::kFingerDoFCount);
    else
        Zero(dst.m_LeftHandPose.m_DoFArray, hand::kFingerDoFCount);
    if (mask.test(kMaskRightHand))
        Copy(dst.m_RightHandPose.m_DoFArray, src.m_RightHandPose.m_DoFArray, hand::kFingerDoFCount);
    else
        Zero(dst.m_RightHandPose.m_DoFArray, hand::kFingerDoFCount);
    for (uint32_t i = 0; i < kTransformCount; ++i)
        Transform(dst, i) = mask.test(TransformBit(i)) ? Transform(src, i) : xform();
}

void HumanPoseAdd(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    // The order matters: b's transform is applied in the frame of a's, so exchanging a and b
    // changes the transforms although the muscle sums stay the same.
    for (uint32_t i = 0; i < kTransformCount; ++i)
        Transform(dst, i) = math::xformMulNorm(Transform(a, i), Transform(b, i));
    ForEachDoFArray(
        [](float* values, const float* x, const float* y, uint32_t count) {
            for (uint32_t m = 0; m < count; ++m)
                values[m] = x[m] + y[m];
        },
        dst, a, b);
}

void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        const xform &x = Transform(a, i), &y = Transform(b, i);
        // The conjugate undoes y's rotation, which expresses x's offset and rotation in y's frame.
        // The new transform is built completely before it is assigned, so dst may be a or b.
        const float4 inverse = math::quatConj(y.q);
        Transform(dst, i) = xform(math::quatMulVec(inverse, x.t - y.t), math::quatNormalize(math::quatMul(inverse, x.q)), float4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    ForEachDoFArray(
        [](float* values, const float* x, const float* y, uint32_t count) {
            for (uint32_t m = 0; m < count; ++m)
                values[m] = x[m] - y[m];
        },
        dst, a, b);
}

void HumanPoseWeight(HumanPose& dst, const HumanPose& src, float weight)
{
    // The weight is not limited here: 0 zeroes the muscles and 2 doubles them.
    const float1 w(weight);
    for (uint32_t i = 0; i < kTransformCount; ++i)
        Transform(dst, i) = lsb::xformWeight(Transform(src, i), w);
    ForEachDoFArray(
        [weight](float* values, const float* x, uint32_t count) {
            for (uint32_t m = 0; m < count; ++m)
                values[m] = x[m] * weight;
        },
        dst, src);
}

void HumanPoseMirror(HumanPose& pose, const HumanPose& src)
{
    // The rest works in place on pose, so the source is copied first unless it is the same record.
    // The copy leaves look-at and goal weights out, so pose keeps its own.
    if (&pose != &src)
        HumanPoseCopy(pose, src);
    float* dof = pose.m_DoFArray;
    for (uint32_t m = 0; m < 6; ++m)
        dof[m] *= BodyDoFMirror[m];
    for (uint32_t m = 0; m < 12; ++m)
        dof[6 + m] *= HeadDoFMirror[m];
    // Limb muscles change sides without changing sign: muscle 18 trades with 26 and 25 with 33,
    // then 34 with 43 and 42 with 51.
    SwapRange(dof, kFirstLeftLegDoF, kFirstRightLegDoF, kLegDoFCount);
    SwapRange(dof, kFirstLeftArmDoF, kFirstRightArmDoF, kArmDoFCount);
    for (uint32_t d = 0; d < hand::kFingerDoFCount; ++d)
    {
        const float kept = pose.m_LeftHandPose.m_DoFArray[d];
        pose.m_LeftHandPose.m_DoFArray[d] = pose.m_RightHandPose.m_DoFArray[d];
        pose.m_RightHandPose.m_DoFArray[d] = kept;
    }

    HumanGoal* goals = pose.m_GoalArray;
    // Both left goals are saved by value because they are overwritten before the right ones are
    // computed from them.
    const xform leftFoot = goals[kLeftFootGoal].m_X, leftHand = goals[kLeftHandGoal].m_X;
    const float4 aboutY(0.0f, 1.0f, 0.0f, 0.0f), aboutZ(0.0f, 0.0f, 1.0f, 0.0f);
    goals[kLeftFootGoal].m_X = MirrorGoal(goals[kRightFootGoal].m_X, aboutY);
    goals[kRightFootGoal].m_X = MirrorGoal(leftFoot, aboutY);
    goals[kLeftHandGoal].m_X = MirrorGoal(goals[kRightHandGoal].m_X, aboutZ);
    goals[kRightHandGoal].m_X = MirrorGoal(leftHand, aboutZ);

    xform& root = pose.m_RootX;
    // The root has no counterpart to swap with, so it is only reflected and gets no half turn.
    // Flipping signs keeps the quaternion's length, so it needs no normalising.
    root.t = float4(-root.t.x(), root.t.y(), root.t.z(), root.t.w());
    root.q = float4(root.q.x(), -root.q.y(), -root.q.z(), root.q.w());
}

void HumanPoseBlend(HumanPose& dst, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    // Sums start from zero, the rotations too: an identity as the start would pull each blend
    // towards the rest rotation.
    ForEachDoFArray(Zero, dst);
    for (uint32_t i = 0; i < kTransformCount; ++i)
        Transform(dst, i) = xform(float4(), float4(), lsb::scaleInit());

    float sum = 0.0f;
    for (uint32_t p = 0; p < count; ++p)
    {
        const HumanPose& pose = *poses[p];
        const float weight = weights[p];
        const float1 w(weight);
        ForEachDoFArray([weight](float* to, const float* from, uint32_t n) { AddWeighted(to, from, weight, n); }, dst, pose);
        for (uint32_t i = 0; i < kTransformCount; ++i)
        {
            xform& out = Transform(dst, i);
            const xform& x = Transform(pose, i);
            out.t += x.t * w;
            // The sum's hemisphere: a strictly negative dot product adds the opposite rotation.
            const float4 q = x.q * w;
            // q and −q are the same rotation but would cancel in a sum. The test uses the
            // unweighted x.q, and for the first pose the dot product is 0, so that pose enters
            // with its own sign.
            out.q += math::select(math::dot(out.q, x.q).v < float4().v, -q, q);
            out.s = lsb::scaleAdd(out.s, x.s, w);
        }
        sum += weight;
    }

    // Weights 0.25 and 0.25 leave 0.5 for the identity, a sum of 1.25 leaves nothing, and a
    // negative sum is capped at 1. With count 0 the rotation becomes the identity instead of
    // normalising a zero quaternion.
    const float missing = 1.0f - sum;
    const float4 identityPart(0.0f, 0.0f, 0.0f, missing > 1.0f ? 1.0f : missing > 0.0f ? missing : 0.0f);
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        xform& out = Transform(dst, i);
        out.q = math::quatNormalize(out.q + identityPart);
    }
}

void HumanPoseAddOverrideLayer(HumanPose& dst, const HumanPose& src, float weight, const BodyMask& mask)
{
    // Written as a negated comparison so that a NaN weight also returns here and never reaches the
    // pose.
    if (!(weight > 0.0f))
        return;
    // From weight 1 on, src is taken exactly, so a larger weight cannot overshoot. Below that, 0.2
    // moving towards 0.6 by 0.25 gives 0.75 · 0.2 + 0.25 · 0.6 = 0.3.
    const bool full = weight >= 1.0f;
    const float keep = 1.0f - weight;
    const float1 w(weight);
    ForEachMasked(
        dst, src, mask,
        [&](float* to, const float* from, uint32_t count) {
            for (uint32_t m = 0; m < count; ++m)
                to[m] = full ? from[m] : keep * to[m] + weight * from[m];
        },
        [&](xform& to, const xform& from) { to = full ? from : lsb::xformBlend(to, from, w); });
}

void HumanPoseAddAdditiveLayer(HumanPose& dst, const HumanPose& src, float weight, const BodyMask& mask)
{
    if (!(weight > 0.0f))
        return;
    const float1 w(weight);
    // Unlike the override layer this has no upper limit: 0.2 plus 0.6 at weight 0.5 gives 0.5, and
    // weight 2 adds src twice. Transforms are composed after dst's own, so the added motion acts
    // in dst's frame.
    ForEachMasked(
        dst, src, mask,
        [&](float* to, const float* from, uint32_t count) {
            for (uint32_t m = 0; m < count; ++m)
                to[m] += weight * from[m];
        },
        [&](xform& to, const xform& from) { to = math::xformMulNorm(to, lsb::xformWeight(from, w)); });
}
} // namespace human
} // namespace kinetra
