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
constexpr float HeadDoFMirror[12] = {1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};

// The pose transforms: the root, then the goals.
constexpr uint32_t kTransformCount = 1 + kGoalCount;
xform& Transform(HumanPose& pose, uint32_t i) { return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X; }
const xform& Transform(const HumanPose& pose, uint32_t i) { return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X; }
// The mask bit of pose transform i.
uint32_t TransformBit(uint32_t i) { return i == 0 ? kMaskRootIndex : kMaskGoalStartIndex + i - 1; }

// f(dst, src...) over each muscle array: the body's, then each hand's.
template<class F>
void ForEachDoFArray(HumanPose& dst, F&& f)
{
    f(dst.m_DoFArray, kBodyDoFCount, 0);
    f(dst.m_LeftHandPose.m_DoFArray, hand::kFingerDoFCount, 1);
    f(dst.m_RightHandPose.m_DoFArray, hand::kFingerDoFCount, 2);
}
const float* DoFArray(const HumanPose& pose, int which)
{
    return which == 0 ? pose.m_DoFArray : which == 1 ? pose.m_LeftHandPose.m_DoFArray : pose.m_RightHandPose.m_DoFArray;
}

// Muscle arrays in vector steps: every count is a multiple of 4 (the arrays need not be aligned).
typedef float v4fu __attribute__((vector_size(16), aligned(4)));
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

// A goal reflected across the YZ plane, then turned half about y (feet) or z (hands) in its own frame
// so that it faces as the other side's goal does.
xform MirrorGoal(const xform& x, const float4& halfTurn)
{
    return xform(float4(-x.t.x(), x.t.y(), x.t.z(), x.t.w()),
                 math::quatNormalize(math::quatMul(float4(x.q.x(), -x.q.y(), -x.q.z(), x.q.w()), halfTurn)), x.s);
}
} // namespace

void HumanPoseClear(HumanPose& pose)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
        Transform(pose, i) = xform();
    ForEachDoFArray(pose, [](float* values, uint32_t count, int) { Zero(values, count); });
}

void HumanPoseCopy(HumanPose& dst, const HumanPose& src, bool doFOnly)
{
    if (!doFOnly)
        for (uint32_t i = 0; i < kTransformCount; ++i)
            Transform(dst, i) = Transform(src, i);
    ForEachDoFArray(dst, [&](float* values, uint32_t count, int which) { Copy(values, DoFArray(src, which), count); });
}

void HumanPoseCopy(HumanPose& dst, const HumanPose& src, const BodyMask& mask)
{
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
    for (uint32_t i = 0; i < kTransformCount; ++i)
        Transform(dst, i) = math::xformMulNorm(Transform(a, i), Transform(b, i));
    ForEachDoFArray(dst, [&](float* values, uint32_t count, int which) {
        const float *x = DoFArray(a, which), *y = DoFArray(b, which);
        for (uint32_t m = 0; m < count; ++m)
            values[m] = x[m] + y[m];
    });
}

void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        const xform &x = Transform(a, i), &y = Transform(b, i);
        const float4 inverse = math::quatConj(y.q);
        Transform(dst, i) = xform(math::quatMulVec(inverse, x.t - y.t), math::quatNormalize(math::quatMul(inverse, x.q)), float4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    ForEachDoFArray(dst, [&](float* values, uint32_t count, int which) {
        const float *x = DoFArray(a, which), *y = DoFArray(b, which);
        for (uint32_t m = 0; m < count; ++m)
            values[m] = x[m] - y[m];
    });
}

void HumanPoseWeight(HumanPose& dst, const HumanPose& src, float weight)
{
    const float1 w(weight);
    for (uint32_t i = 0; i < kTransformCount; ++i)
        Transform(dst, i) = lsb::xformWeight(Transform(src, i), w);
    ForEachDoFArray(dst, [&](float* values, uint32_t count, int which) {
        const float* x = DoFArray(src, which);
        for (uint32_t m = 0; m < count; ++m)
            values[m] = x[m] * weight;
    });
}

void HumanPoseMirror(HumanPose& pose, const HumanPose& src)
{
    if (&pose != &src)
    {
        for (uint32_t i = 0; i < kTransformCount; ++i)
            Transform(pose, i) = Transform(src, i);
        ForEachDoFArray(pose, [&](float* values, uint32_t count, int which) { Copy(values, DoFArray(src, which), count); });
    }
    float* dof = pose.m_DoFArray;
    for (uint32_t m = 0; m < 6; ++m)
        dof[m] *= BodyDoFMirror[m];
    for (uint32_t m = 0; m < 12; ++m)
        dof[6 + m] *= HeadDoFMirror[m];
    SwapRange(dof, kFirstLeftLegDoF, kFirstRightLegDoF, kLegDoFCount);
    SwapRange(dof, kFirstLeftArmDoF, kFirstRightArmDoF, kArmDoFCount);
    for (uint32_t d = 0; d < hand::kFingerDoFCount; ++d)
    {
        const float kept = pose.m_LeftHandPose.m_DoFArray[d];
        pose.m_LeftHandPose.m_DoFArray[d] = pose.m_RightHandPose.m_DoFArray[d];
        pose.m_RightHandPose.m_DoFArray[d] = kept;
    }

    HumanGoal* goals = pose.m_GoalArray;
    const xform leftFoot = goals[kLeftFootGoal].m_X, leftHand = goals[kLeftHandGoal].m_X;
    const float4 aboutY(0.0f, 1.0f, 0.0f, 0.0f), aboutZ(0.0f, 0.0f, 1.0f, 0.0f);
    goals[kLeftFootGoal].m_X = MirrorGoal(goals[kRightFootGoal].m_X, aboutY);
    goals[kRightFootGoal].m_X = MirrorGoal(leftFoot, aboutY);
    goals[kLeftHandGoal].m_X = MirrorGoal(goals[kRightHandGoal].m_X, aboutZ);
    goals[kRightHandGoal].m_X = MirrorGoal(leftHand, aboutZ);

    xform& root = pose.m_RootX;
    root.t = float4(-root.t.x(), root.t.y(), root.t.z(), root.t.w());
    root.q = float4(root.q.x(), -root.q.y(), -root.q.z(), root.q.w());
}

void HumanPoseBlend(HumanPose& dst, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    ForEachDoFArray(dst, [](float* values, uint32_t n, int) { Zero(values, n); });
    for (uint32_t i = 0; i < kTransformCount; ++i)
        Transform(dst, i) = xform(float4(), float4(), lsb::scaleInit());

    float sum = 0.0f;
    for (uint32_t p = 0; p < count; ++p)
    {
        const HumanPose& pose = *poses[p];
        const float weight = weights[p];
        const float1 w(weight);
        AddWeighted(dst.m_DoFArray, pose.m_DoFArray, weight, kBodyDoFCount);
        AddWeighted(dst.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray, weight, hand::kFingerDoFCount);
        AddWeighted(dst.m_RightHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray, weight, hand::kFingerDoFCount);
        for (uint32_t i = 0; i < kTransformCount; ++i)
        {
            xform& out = Transform(dst, i);
            const xform& x = Transform(pose, i);
            out.t += x.t * w;
            // The sum's hemisphere: a strictly negative dot product adds the opposite rotation.
            const float4 q = x.q * w;
            out.q += math::select(math::dot(out.q, x.q).v < float4().v, -q, q);
            out.s = lsb::scaleAdd(out.s, x.s, w);
        }
        sum += weight;
    }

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
    if (!(weight > 0.0f))
        return;
    const bool full = weight >= 1.0f;
    const float keep = 1.0f - weight;
    auto mix = [&](float* to, const float* from, uint32_t count) {
        for (uint32_t m = 0; m < count; ++m)
            to[m] = full ? from[m] : keep * to[m] + weight * from[m];
    };
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        if (mask.test(kMaskDoFStartIndex + m))
            mix(dst.m_DoFArray + m, src.m_DoFArray + m, 1);
    if (mask.test(kMaskLeftHand))
        mix(dst.m_LeftHandPose.m_DoFArray, src.m_LeftHandPose.m_DoFArray, hand::kFingerDoFCount);
    if (mask.test(kMaskRightHand))
        mix(dst.m_RightHandPose.m_DoFArray, src.m_RightHandPose.m_DoFArray, hand::kFingerDoFCount);
    const float1 w(weight);
    for (uint32_t i = 0; i < kTransformCount; ++i)
        if (mask.test(TransformBit(i)))
            Transform(dst, i) = full ? Transform(src, i) : lsb::xformBlend(Transform(dst, i), Transform(src, i), w);
}

void HumanPoseAddAdditiveLayer(HumanPose& dst, const HumanPose& src, float weight, const BodyMask& mask)
{
    if (!(weight > 0.0f))
        return;
    auto add = [&](float* to, const float* from, uint32_t count) {
        for (uint32_t m = 0; m < count; ++m)
            to[m] += weight * from[m];
    };
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        if (mask.test(kMaskDoFStartIndex + m))
            add(dst.m_DoFArray + m, src.m_DoFArray + m, 1);
    if (mask.test(kMaskLeftHand))
        add(dst.m_LeftHandPose.m_DoFArray, src.m_LeftHandPose.m_DoFArray, hand::kFingerDoFCount);
    if (mask.test(kMaskRightHand))
        add(dst.m_RightHandPose.m_DoFArray, src.m_RightHandPose.m_DoFArray, hand::kFingerDoFCount);
    const float1 w(weight);
    for (uint32_t i = 0; i < kTransformCount; ++i)
        if (mask.test(TransformBit(i)))
            Transform(dst, i) = math::xformMulNorm(Transform(dst, i), lsb::xformWeight(Transform(src, i), w));
}
} // namespace human
} // namespace kinetra
