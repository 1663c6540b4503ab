/*
 * Checks the arithmetic on whole human poses: clearing, copying, adding, subtracting, weighting,
 * mirroring, blending and layering. The tests build inputs from a seed, run an operation, and
 * compare transforms and muscles with values worked out from the math helpers or with another
 * pose. Destinations often start from a different seed, so a value left unwritten shows up as a
 * mismatch. Many tests also compare the destination with a snapshot taken beforehand, because
 * look-at, goal weights and hand settings must survive these operations.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/kinetra/LinearScaleBlend.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra::human;
using math::float1;
using math::float4;
using math::xform;

namespace
{
const float4 kOne(1.0f, 1.0f, 1.0f, 1.0f);

// A pose where every field read or carried holds its own value, derived from seed.
HumanPose MakePose(float seed)
{
    HumanPose pose;
    // For the k used here (1 to 9) the w term is at least 1.1, so the quaternion never has zero
    // length when it is normalized. It also puts the root rotations of the poses blended below in
    // one hemisphere.
    auto transform = [&](float k) {
        return xform(float4(seed + k, -0.5f * k, 0.25f * seed - k, 0.0f), Normalized(float4(0.1f * k, -0.2f * seed, 0.3f, 1.0f + 0.1f * k)),
                     float4(1.0f + 0.1f * k, 1.0f + 0.05f * seed, 0.8f, 1.0f));
    };
    pose.m_RootX = transform(1.0f);
    pose.m_LookAtPosition = float4(seed, 2.0f, 3.0f, 0.0f);
    pose.m_LookAtWeight = float4(0.5f, 0.25f, 0.125f, seed);
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X = transform(2.0f + g);
        pose.m_GoalArray[g].m_WeightT = 0.1f * g + seed;
        pose.m_GoalArray[g].m_WeightR = 0.2f * g - seed;
    }
    // Muscle 21 of seed 0.1 is 0.21 - 0.3 + 0.01 = -0.08. Neighbours differ by 0.01, far above the
    // tolerances used, so an index off by one fails.
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        pose.m_DoFArray[m] = 0.01f * m - 0.3f + 0.1f * seed;
    // The left hand rises by 0.02 per muscle and the right falls by 0.03, so the hands agree at
    // muscle 0 alone.
    for (uint32_t d = 0; d < kinetra::hand::kFingerDoFCount; ++d)
    {
        pose.m_LeftHandPose.m_DoFArray[d] = 0.02f * d + seed;
        pose.m_RightHandPose.m_DoFArray[d] = -0.03f * d + seed;
    }
    for (kinetra::hand::HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
    {
        hand->m_GrabX = transform(9.0f);
        hand->m_Override = seed;
        hand->m_CloseOpen = 2.0f * seed;
        hand->m_InOut = 3.0f * seed;
        hand->m_Grab = 4.0f * seed;
    }
    return pose;
}

std::vector<const xform*> Transforms(const HumanPose& pose)
{
    // Root first, then the goals, so index 3 in a failure message is goal 2. The pointers refer
    // into pose, which must outlive the vector.
    return {&pose.m_RootX, &pose.m_GoalArray[0].m_X, &pose.m_GoalArray[1].m_X, &pose.m_GoalArray[2].m_X, &pose.m_GoalArray[3].m_X};
}

std::vector<const float*> Muscles(const HumanPose& pose)
{
    std::vector<const float*> muscles;
    for (const float& m : pose.m_DoFArray)
        muscles.push_back(&m);
    for (const float& m : pose.m_LeftHandPose.m_DoFArray)
        muscles.push_back(&m);
    for (const float& m : pose.m_RightHandPose.m_DoFArray)
        muscles.push_back(&m);
    return muscles;
}

// The fields no operation touches: look-at, goal weights, the hands' grab transform and settings.
::testing::AssertionResult SameCarriedFields(const HumanPose& expected, const HumanPose& actual)
{
    // This covers the look-at weight only while that field lies directly behind the position; a
    // field put between them would need a check of its own.
    bool same = std::memcmp(&expected.m_LookAtPosition, &actual.m_LookAtPosition, 2 * sizeof(float4)) == 0;
    for (uint32_t g = 0; g < kGoalCount; ++g)
        same = same && expected.m_GoalArray[g].m_WeightT == actual.m_GoalArray[g].m_WeightT &&
               expected.m_GoalArray[g].m_WeightR == actual.m_GoalArray[g].m_WeightR;
    // Grab transforms are compared byte for byte: a carried field has to be left alone, not
    // recomputed to nearly the same value.
    for (const auto& [e, a] : {std::pair(&expected.m_LeftHandPose, &actual.m_LeftHandPose), std::pair(&expected.m_RightHandPose, &actual.m_RightHandPose)})
        same = same && std::memcmp(&e->m_GrabX, &a->m_GrabX, sizeof(xform)) == 0 && e->m_Override == a->m_Override &&
               e->m_CloseOpen == a->m_CloseOpen && e->m_InOut == a->m_InOut && e->m_Grab == a->m_Grab;
    return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "a carried field changed";
}

// Transforms within tolerance, muscles within tolerance.
::testing::AssertionResult PosesNear(const HumanPose& expected, const HumanPose& actual, float tolerance)
{
    const auto e = Transforms(expected), a = Transforms(actual);
    for (size_t i = 0; i < e.size(); ++i)
        if (::testing::AssertionResult r = XformNear(*e[i], *a[i], tolerance); !r)
            return r << " in transform " << i;
    const auto em = Muscles(expected), am = Muscles(actual);
    // The negated <= makes a NaN difference fail, since every ordered comparison with NaN is
    // false; > tolerance would let it pass.
    for (size_t i = 0; i < em.size(); ++i)
        if (!(std::fabs(*em[i] - *am[i]) <= tolerance))
            return ::testing::AssertionFailure() << "muscle " << i << ": expected " << *em[i] << ", got " << *am[i];
    return ::testing::AssertionSuccess();
}

BodyMask FullMask()
{
    BodyMask mask;
    return mask.set();
}
} // namespace

TEST(HumanPose, ClearAndCopies)
{
    const HumanPose src = MakePose(0.7f);
    HumanPose pose = MakePose(0.2f);
    const HumanPose before = pose;
    HumanPoseClear(pose);
    EXPECT_TRUE(PosesNear(HumanPose(), pose, 0.0f));
    EXPECT_TRUE(SameCarriedFields(before, pose));

    // The flag form: everything, or the muscles alone.
    pose = before;
    HumanPoseCopy(pose, src);
    EXPECT_TRUE(PosesNear(src, pose, 0.0f));
    EXPECT_TRUE(SameCarriedFields(before, pose));
    pose = before;
    // Transforms stay those of seed 0.2 while muscles take those of seed 0.7. Indices 51 and 19
    // are the last of the body and of a hand, so a copy that stops early is caught.
    HumanPoseCopy(pose, src, true);
    EXPECT_TRUE(XformNear(before.m_RootX, pose.m_RootX, 0.0f));
    EXPECT_TRUE(XformNear(before.m_GoalArray[2].m_X, pose.m_GoalArray[2].m_X, 0.0f));
    EXPECT_EQ(src.m_DoFArray[51], pose.m_DoFArray[51]);
    EXPECT_EQ(src.m_RightHandPose.m_DoFArray[19], pose.m_RightHandPose.m_DoFArray[19]);

    // The full mask is the flag form; a cleared bit gives identity or zero in its place.
    pose = before;
    HumanPoseCopy(pose, src, FullMask());
    EXPECT_TRUE(PosesNear(src, pose, 0.0f));
    // Bit 0 is the root, bit 1 + m is body muscle m, bits 53 to 56 are the goals, and 57 and 58
    // the left and right hand. The cleared bits drop the root, muscles 0 and 51, goal 1 and the
    // right hand's muscles.
    BodyMask mask = FullMask();
    for (uint32_t bit : {0u, 1u, 52u, 54u, 58u})
        mask.reset(bit);
    pose = before;
    HumanPoseCopy(pose, src, mask);
    // Masked-out parts are overwritten, not kept: muscle 0 becomes 0 although the destination held
    // -0.28. An override layer treats a clear bit the other way and keeps the destination's value.
    HumanPose expected = src;
    expected.m_RootX = xform();
    expected.m_DoFArray[0] = expected.m_DoFArray[51] = 0.0f;
    expected.m_GoalArray[1].m_X = xform();
    for (float& d : expected.m_RightHandPose.m_DoFArray)
        d = 0.0f;
    EXPECT_TRUE(PosesNear(expected, pose, 0.0f));
    EXPECT_TRUE(SameCarriedFields(before, pose));
}

TEST(HumanPose, AddSubtractAndWeight)
{
    const HumanPose a = MakePose(0.3f), b = MakePose(-0.6f);
    HumanPose sum = MakePose(5.0f);
    const HumanPose before = sum;
    HumanPoseAdd(sum, a, b);
    EXPECT_TRUE(XformNear(math::xformMulNorm(a.m_RootX, b.m_RootX), sum.m_RootX, 0.0f));
    EXPECT_TRUE(XformNear(math::xformMulNorm(a.m_GoalArray[3].m_X, b.m_GoalArray[3].m_X), sum.m_GoalArray[3].m_X, 0.0f));
    EXPECT_EQ(a.m_DoFArray[7] + b.m_DoFArray[7], sum.m_DoFArray[7]);
    EXPECT_EQ(a.m_LeftHandPose.m_DoFArray[4] + b.m_LeftHandPose.m_DoFArray[4], sum.m_LeftHandPose.m_DoFArray[4]);
    EXPECT_TRUE(SameCarriedFields(before, sum));
    // The destination may be the first input, as the clip evaluation calls it.
    HumanPose accumulated = a;
    // Each element must be read before it is overwritten for this to match the sum made into a
    // separate pose.
    HumanPoseAdd(accumulated, accumulated, b);
    EXPECT_TRUE(PosesNear(sum, accumulated, 0.0f));

    // A pose minus itself: identity transforms with unit scale, zero muscles.
    HumanPose difference = a;
    HumanPoseSub(difference, a, a);
    EXPECT_TRUE(PosesNear(HumanPose(), difference, 1e-6f));
    // The scale-free difference: b's rotation undone from a's offset, scales dropped.
    HumanPoseSub(difference, a, b);
    // b's rotation has unit length, so its conjugate is its inverse. Applying it to both the
    // offset and a's rotation expresses a in b's frame.
    const float4 inverse = math::quatConj(b.m_GoalArray[0].m_X.q);
    EXPECT_TRUE(XformNear(xform(math::quatMulVec(inverse, a.m_GoalArray[0].m_X.t - b.m_GoalArray[0].m_X.t),
                                Normalized(math::quatMul(inverse, a.m_GoalArray[0].m_X.q)), kOne),
                          difference.m_GoalArray[0].m_X, 1e-6f));
    EXPECT_EQ(a.m_DoFArray[30] - b.m_DoFArray[30], difference.m_DoFArray[30]);

    HumanPose weighted = before;
    // Muscles are scaled directly: the right hand's muscle 2 is -0.06 + 0.3 = 0.24 and becomes
    // 0.06.
    HumanPoseWeight(weighted, a, 0.25f);
    EXPECT_TRUE(XformNear(kinetra::lsb::xformWeight(a.m_RootX, float1(0.25f)), weighted.m_RootX, 0.0f));
    EXPECT_EQ(a.m_RightHandPose.m_DoFArray[2] * 0.25f, weighted.m_RightHandPose.m_DoFArray[2]);
    EXPECT_TRUE(SameCarriedFields(before, weighted));
}

TEST(HumanPose, MirrorSwapsSidesAndReflects)
{
    HumanPose pose = MakePose(0.4f);
    // Left arm muscles 34 to 42 get 0.1 to 0.9 and right arm muscles 43 to 51 get zero. The mirror
    // below works in place, so a one-way copy, or a side overwritten before it was read, is
    // caught.
    for (uint32_t m = 0; m < 9; ++m)
    {
        pose.m_DoFArray[34 + m] = 0.1f * (m + 1);
        pose.m_DoFArray[43 + m] = 0.0f;
    }
    const HumanPose original = pose;
    HumanPoseMirror(pose, pose);

    // Arms and legs swap as groups, without a sign change.
    for (uint32_t m = 0; m < 9; ++m)
    {
        EXPECT_EQ(0.1f * (m + 1), pose.m_DoFArray[43 + m]) << m;
        EXPECT_EQ(0.0f, pose.m_DoFArray[34 + m]) << m;
    }
    for (uint32_t m = 0; m < 8; ++m)
        EXPECT_EQ(original.m_DoFArray[18 + m], pose.m_DoFArray[26 + m]) << m;
    // Sideways and twisting muscles of the middle change sign; the eyes do not swap.
    const float signs[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    // The first twelve signs are four bones of three muscles, then come pairs for the two eyes and
    // the jaw. In each group the first muscle keeps its sign and the rest flip: 12 stays, 13 is
    // negated.
    for (uint32_t m = 0; m < 18; ++m)
        EXPECT_EQ(signs[m] * original.m_DoFArray[m], pose.m_DoFArray[m]) << m;
    EXPECT_EQ(original.m_LeftHandPose.m_DoFArray[5], pose.m_RightHandPose.m_DoFArray[5]);
    EXPECT_EQ(original.m_RightHandPose.m_DoFArray[5], pose.m_LeftHandPose.m_DoFArray[5]);

    // The root reflects across YZ; a goal reflects into the other side's slot and turns half about
    // y (feet) or z (hands).
    const xform& root = original.m_RootX;
    EXPECT_TRUE(XformNear(xform(float4(-root.t.x(), root.t.y(), root.t.z(), 0.0f), float4(root.q.x(), -root.q.y(), -root.q.z(), root.q.w()), root.s),
                          pose.m_RootX, 0.0f));
    // Goals 0 and 1 are the feet, 2 and 3 the hands. A quaternion with w = 0 is a half turn, and
    // as the right factor it turns about the goal's own axis.
    for (const auto& [from, to, turn] : {std::tuple(1, 0, float4(0.0f, 1.0f, 0.0f, 0.0f)), std::tuple(2, 3, float4(0.0f, 0.0f, 1.0f, 0.0f))})
    {
        const xform& x = original.m_GoalArray[from].m_X;
        const xform expected(float4(-x.t.x(), x.t.y(), x.t.z(), 0.0f), Normalized(math::quatMul(float4(x.q.x(), -x.q.y(), -x.q.z(), x.q.w()), turn)), x.s);
        EXPECT_TRUE(XformNear(expected, pose.m_GoalArray[to].m_X, 1e-6f)) << from;
    }
    EXPECT_TRUE(SameCarriedFields(original, pose));

    // Twice is the identity.
    HumanPoseMirror(pose, pose);
    // The half turns cancel too: reflecting (0, 1, 0, 0) gives (0, -1, 0, 0), and that times (0,
    // 1, 0, 0) is the identity quaternion.
    EXPECT_TRUE(PosesNear(original, pose, 1e-6f));
    EXPECT_TRUE(SameCarriedFields(original, pose));

    // From another pose: the mirror of that pose, the destination's carried fields kept.
    HumanPose other = MakePose(-1.0f);
    const HumanPose otherBefore = other;
    HumanPose mirrored = original;
    HumanPoseMirror(mirrored, mirrored);
    HumanPoseMirror(other, original);
    EXPECT_TRUE(PosesNear(mirrored, other, 0.0f));
    EXPECT_TRUE(SameCarriedFields(otherBefore, other));
}

TEST(HumanPose, BlendJoinsHemispheresAndFillsMissingWeightWithTheIdentity)
{
    const HumanPose a = MakePose(0.3f);
    HumanPose flipped = a;
    // A quaternion and its negative are the same rotation, so flipped is the same pose as a,
    // written in the other hemisphere.
    for (uint32_t g = 0; g < kGoalCount; ++g)
        flipped.m_GoalArray[g].m_X.q = -flipped.m_GoalArray[g].m_X.q;
    flipped.m_RootX.q = -flipped.m_RootX.q;
    HumanPose out = MakePose(2.0f);
    const HumanPose before = out;

    // One pose at 1 reproduces it; q and −q at 0.5 each give q, not a zero rotation.
    const HumanPose* one[1] = {&a};
    const float full = 1.0f;
    HumanPoseBlend(out, one, &full, 1);
    EXPECT_TRUE(PosesNear(a, out, 1e-6f));
    EXPECT_TRUE(SameCarriedFields(before, out));
    const HumanPose* pair[2] = {&a, &flipped};
    const float halves[2] = {0.5f, 0.5f};
    // Summed as they stand, 0.5q and -0.5q give zero, which cannot be normalized. The second has
    // to be negated first, because its dot product with the sum is negative.
    HumanPoseBlend(out, pair, halves, 2);
    EXPECT_TRUE(PosesNear(a, out, 1e-6f));

    // One pose at 0.5: muscles, translations and scales halved; rotations halfway to the identity.
    const float half = 0.5f;
    // The missing 0.5 goes to the rotation alone. Scale shrinks towards 0, not 1: the root's x
    // scale of 1.1 becomes 0.55, and muscle 12 goes from -0.15 to -0.075.
    HumanPoseBlend(out, one, &half, 1);
    for (const auto& [x, blended] : {std::pair(&a.m_RootX, &out.m_RootX), std::pair(&a.m_GoalArray[2].m_X, &out.m_GoalArray[2].m_X)})
        EXPECT_TRUE(XformNear(xform(x->t * 0.5f, Normalized(x->q * 0.5f + float4(0.0f, 0.0f, 0.0f, 0.5f)), x->s * 0.5f), *blended, 1e-6f));
    EXPECT_EQ(0.5f * a.m_DoFArray[12], out.m_DoFArray[12]);
    EXPECT_EQ(0.5f * a.m_LeftHandPose.m_DoFArray[19], out.m_LeftHandPose.m_DoFArray[19]);

    // Four poses summing above 1: no identity added, plain weighted sums, each rotation joined to
    // the hemisphere of the sum so far (the third pose is flipped and joins it again).
    const HumanPose b = MakePose(-0.8f), c = MakePose(1.4f);
    const HumanPose* four[4] = {&a, &b, &flipped, &c};
    // The weights sum to 1.25 and nothing is divided by that sum: root x translations 1.3, 0.2,
    // 1.3 and 2.4 give 0.65 + 0.05 + 0.4875 + 0.3 = 1.4875. Rotations need no division, since
    // normalizing removes a common factor.
    const float weights[4] = {0.5f, 0.25f, 0.375f, 0.125f};
    HumanPoseBlend(out, four, weights, 4);
    const float4 q = Normalized(a.m_RootX.q * 0.5f + b.m_RootX.q * 0.25f + a.m_RootX.q * 0.375f + c.m_RootX.q * 0.125f);
    const float4 t = a.m_RootX.t * 0.5f + b.m_RootX.t * 0.25f + a.m_RootX.t * 0.375f + c.m_RootX.t * 0.125f;
    const float4 s = a.m_RootX.s * 0.5f + b.m_RootX.s * 0.25f + a.m_RootX.s * 0.375f + c.m_RootX.s * 0.125f;
    EXPECT_TRUE(XformNear(xform(t, q, s), out.m_RootX, 1e-6f));
    EXPECT_NEAR(0.5f * a.m_DoFArray[3] + 0.25f * b.m_DoFArray[3] + 0.375f * a.m_DoFArray[3] + 0.125f * c.m_DoFArray[3], out.m_DoFArray[3], 1e-6f);

    // No pose: identity rotations, zero translations and scales, zero muscles.
    HumanPoseBlend(out, nullptr, nullptr, 0);
    // Both arrays may be null when the count is 0. The scale is 0 here, unlike in a cleared pose,
    // where it is 1.
    for (const xform* x : Transforms(out))
        EXPECT_TRUE(XformNear(xform(float4(), math::quatIdentity(), float4()), *x, 0.0f));
    for (const float* m : Muscles(out))
        EXPECT_EQ(0.0f, *m);
}

TEST(HumanPose, OverrideAndAdditiveLayers)
{
    const HumanPose below = MakePose(0.1f), layer = MakePose(-0.9f);
    BodyMask mask = FullMask();

    // Nothing at a weight of 0 or less (or not a number), nor under a clear mask.
    for (float w : {0.0f, -0.5f, NAN})
    {
        // NaN fails every ordered comparison, so a guard written as w <= 0 would let it through;
        // the weight must be tested as not greater than 0.
        HumanPose pose = below;
        HumanPoseAddOverrideLayer(pose, layer, w, mask);
        HumanPoseAddAdditiveLayer(pose, layer, w, mask);
        EXPECT_EQ(0, std::memcmp(&below, &pose, sizeof(HumanPose))) << w;
    }
    // Here the mask alone has to stop both layers. The bytes must match, so even normalizing a
    // rotation again could count as a change.
    HumanPose pose = below;
    HumanPoseAddOverrideLayer(pose, layer, 0.5f, BodyMask());
    HumanPoseAddAdditiveLayer(pose, layer, 0.5f, BodyMask());
    EXPECT_EQ(0, std::memcmp(&below, &pose, sizeof(HumanPose)));

    // Override at 1 under the full mask is the plain copy, carried fields untouched in both.
    HumanPose overridden = below, copied = below;
    // Byte equality demands the layer's exact values at weight 1, with no rounding left over from
    // a blend.
    HumanPoseAddOverrideLayer(overridden, layer, 1.0f, mask);
    HumanPoseCopy(copied, layer);
    EXPECT_EQ(0, std::memcmp(&copied, &overridden, sizeof(HumanPose)));

    // Between, under a partial mask: blends where set, the destination's values where clear.
    mask.reset(0).reset(1 + 20).reset(kMaskGoalStartIndex + 2).reset(kMaskRightHand);
    // The mask now lacks the root, muscle 20, goal 2 and the right hand, while neighbours such as
    // muscle 21 and goal 3 stay set. The additive layer below uses the same split.
    overridden = below;
    HumanPoseAddOverrideLayer(overridden, layer, 0.3f, mask);
    EXPECT_TRUE(XformNear(below.m_RootX, overridden.m_RootX, 0.0f));
    EXPECT_TRUE(XformNear(below.m_GoalArray[2].m_X, overridden.m_GoalArray[2].m_X, 0.0f));
    EXPECT_TRUE(XformNear(kinetra::lsb::xformBlend(below.m_GoalArray[3].m_X, layer.m_GoalArray[3].m_X, float1(0.3f)), overridden.m_GoalArray[3].m_X, 0.0f));
    EXPECT_EQ(below.m_DoFArray[20], overridden.m_DoFArray[20]);
    // Muscle 21 goes from -0.08 towards -0.18: 0.7 * -0.08 + 0.3 * -0.18 = -0.11. The comparison
    // is exact, so a rearranged formula such as a + w * (b - a) could fail in the last bit.
    EXPECT_EQ((1.0f - 0.3f) * below.m_DoFArray[21] + 0.3f * layer.m_DoFArray[21], overridden.m_DoFArray[21]);
    EXPECT_EQ(below.m_RightHandPose.m_DoFArray[7], overridden.m_RightHandPose.m_DoFArray[7]);
    EXPECT_EQ((1.0f - 0.3f) * below.m_LeftHandPose.m_DoFArray[7] + 0.3f * layer.m_LeftHandPose.m_DoFArray[7],
              overridden.m_LeftHandPose.m_DoFArray[7]);

    HumanPose added = below;
    // A weight above 1 is not clamped: muscle 21 becomes -0.08 + 1.5 * -0.18 = -0.35. The weighted
    // layer is the right factor, so it applies in the frame of the pose below.
    HumanPoseAddAdditiveLayer(added, layer, 1.5f, mask);
    EXPECT_TRUE(XformNear(below.m_RootX, added.m_RootX, 0.0f));
    EXPECT_TRUE(XformNear(math::xformMulNorm(below.m_GoalArray[1].m_X, kinetra::lsb::xformWeight(layer.m_GoalArray[1].m_X, float1(1.5f))),
                          added.m_GoalArray[1].m_X, 0.0f));
    EXPECT_EQ(below.m_DoFArray[20], added.m_DoFArray[20]);
    EXPECT_EQ(below.m_DoFArray[21] + 1.5f * layer.m_DoFArray[21], added.m_DoFArray[21]);
    EXPECT_TRUE(SameCarriedFields(below, added));

    // An additive layer of identities and zero muscles changes nothing at any weight.
    HumanPose neutral = layer;
    HumanPoseClear(neutral);
    added = below;
    HumanPoseAddAdditiveLayer(added, neutral, 0.6f, FullMask());
    EXPECT_TRUE(PosesNear(below, added, 1e-6f));
}

TEST(HumanPose, ArithmeticAllocatesNothing)
{
    const HumanPose a = MakePose(0.3f), b = MakePose(-0.6f);
    const HumanPose* poses[2] = {&a, &b};
    const float weights[2] = {0.4f, 0.6f};
    HumanPose out;
    // The input poses exist before the counter is read, so only the five operations and the masks
    // passed to them fall between the two readings.
    const uint64_t heap = GetThreadHeapAllocationCount();
    HumanPoseBlend(out, poses, weights, 2);
    HumanPoseAddOverrideLayer(out, a, 0.5f, FullMask());
    HumanPoseAddAdditiveLayer(out, b, 0.5f, FullMask());
    HumanPoseMirror(out, out);
    HumanPoseSub(out, out, a);
    EXPECT_EQ(heap, GetThreadHeapAllocationCount());
}
