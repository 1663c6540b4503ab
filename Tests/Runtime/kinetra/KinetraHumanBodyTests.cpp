/*
 * Checks the humanoid's mass centres, its body orientation and the conversion of muscle values
 * into bone rotations against numbers that follow from the fixture's joint positions. The mass and
 * orientation tests read global transforms, so Update has to follow each edit of the local pose.
 * The muscle tests fill a HumanPose with a different value per body muscle, so that a value
 * landing on the wrong bone or axis shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Runtime/kinetra/human/HumanBody.h"
#include "Runtime/kinetra/human/HumanNames.h"
#include "Runtime/kinetra/skeleton/SkeletonDoF.h"
#include "Tests/Runtime/kinetra/KinetraHumanoidFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra::human;
using humanoidtest::Humanoid;
using humanoidtest::Options;
using math::float4;
using math::xform;
namespace hand = kinetra::hand;
namespace skeleton = kinetra::skeleton;

namespace
{
// The flags say which bones are present, not which are left out: Without(false, true, true) drops
// only the chest.
Options Without(bool chest, bool neck, bool shoulders)
{
    Options options;
    options.chest = chest;
    options.neck = neck;
    options.shoulders = shoulders;
    return options;
}
} // namespace

TEST(HumanBody, BoneMassCentresFollowThePresentJoints)
{
    // The centres are weighted means of joint positions, and left and right cancel in x for the
    // bones on the axis. The hips give (1 + 1 + 1.1) / 3 = 3.1 / 3, the spine without a chest 0.1
    // · 1.1 + 0.9 · 1.5 = 1.46, and the chest without a neck or shoulders (1.5 + 1.5 + 1.3) / 3 =
    // 4.3 / 3.
    const struct
    {
        const char* name;
        Options options;
        uint32_t bone;
        float4 centre;
    } cases[] = {
        {"hips: both hip joints and the spine", {}, kHips, float4(0.0f, 3.1f / 3.0f, 0.0f, 0.0f)},
        {"upper leg to knee", {}, kLeftUpperLeg, float4(-0.1f, 0.775f, 0.0f, 0.0f)},
        {"lower leg to ankle", {}, kRightLowerLeg, float4(0.1f, 0.325f, 0.0f, 0.0f)},
        {"foot: its own position", {}, kLeftFoot, float4(-0.1f, 0.1f, 0.0f, 0.0f)},
        {"spine to chest", {}, kSpine, float4(0.0f, 1.2f, 0.0f, 0.0f)},
        {"spine without chest: 0.1 spine + 0.45 per upper arm", Without(false, true, true), kSpine, float4(0.0f, 1.46f, 0.0f, 0.0f)},
        {"chest with neck and shoulders", {}, kChest, float4(0.0f, 1.4525f, 0.0f, 0.0f)},
        {"chest without neck: upper arms and chest", Without(true, false, true), kChest, float4(0.0f, 4.3f / 3.0f, 0.0f, 0.0f)},
        {"chest without shoulders: upper arms and chest", Without(true, true, false), kChest, float4(0.0f, 4.3f / 3.0f, 0.0f, 0.0f)},
        {"neck to head", {}, kNeck, float4(0.0f, 1.6f, 0.0f, 0.0f)},
        {"head: its own position", {}, kHead, float4(0.0f, 1.65f, 0.0f, 0.0f)},
        {"shoulder to upper arm", {}, kLeftShoulder, float4(-0.125f, 1.49f, 0.0f, 0.0f)},
        {"upper arm to elbow", {}, kRightUpperArm, float4(0.34f, 1.5f, 0.0f, 0.0f)},
        {"lower arm to wrist", {}, kLeftLowerArm, float4(-0.605f, 1.5f, 0.0f, 0.0f)},
        {"eye: its own position", {}, kRightEye, float4(0.03f, 1.73f, 0.08f, 0.0f)},
    };
    CountingAllocator allocator;
    for (const auto& c : cases)
    {
        Humanoid body(allocator, c.options);
        EXPECT_TRUE(Float4Near(c.centre, HumanComputeBoneMassCenter(&body.human, body.global, int32_t(c.bone)), 1e-6f)) << c.name;
    }
    // The bodies are destroyed at the end of each pass, so by now each allocation they made must
    // have been returned.
    EXPECT_EQ(0u, allocator.LiveCount());
}

TEST(HumanBody, MassCentreWeighsThePresentBones)
{
    CountingAllocator allocator;
    Humanoid body(allocator);
    const float4 centre = HumanComputeMassCenter(&body.human, body.global);
    EXPECT_NEAR(0.0f, centre.x(), 1e-6f) << "a symmetric pose has its mass centre on the axis";
    EXPECT_GT(centre.y(), 1.0f);

    // The whole body moved: the mass centre moves with it.
    body.local->m_X[0].t = float4(2.0f, 0.0f, -1.0f, 0.0f);
    body.Update();
    EXPECT_TRUE(Float4Near(centre + float4(2.0f, 0.0f, -1.0f, 0.0f), HumanComputeMassCenter(&body.human, body.global), 1e-5f));
    // Goes back to the reference pose, because the following checks compare this body with `light`
    // and with the first `centre`, neither of which was moved.
    body.Reset();

    // A missing bone weighs nothing: the same as its mass set to 0.
    Humanoid light(allocator);
    // The same two bones are removed in two ways: `body` loses their node indices, `light` keeps
    // the nodes but gives them no mass. Toes on one side only make the pose lopsided, so the
    // centre has to shift, which the last check of this block confirms.
    for (uint32_t bone : {kLeftToes, kJaw})
    {
        body.human.m_HumanBoneIndex[bone] = -1;
        light.human.m_HumanBoneMass[bone] = 0.0f;
    }
    const float4 withoutToes = HumanComputeMassCenter(&body.human, body.global);
    EXPECT_TRUE(Float4Near(HumanComputeMassCenter(&light.human, light.global), withoutToes, 1e-6f));
    EXPECT_FALSE(Float4Near(centre, withoutToes, 1e-7f));

    // Only one bone with mass: its own centre.
    for (float& mass : light.human.m_HumanBoneMass)
        mass = 0.0f;
    // The sum is divided by the total mass present: 0.25 · c / 0.25 gives c itself, although the
    // masses no longer add up to 1.
    light.human.m_HumanBoneMass[kLeftUpperArm] = 0.25f;
    EXPECT_TRUE(Float4Near(float4(-0.34f, 1.5f, 0.0f, 0.0f), HumanComputeMassCenter(&light.human, light.global), 1e-6f));
}

TEST(HumanBody, OrientationTurnsWithTheBodyAgainstTheRoot)
{
    CountingAllocator allocator;
    Humanoid body(allocator);
    // Hip joints at (±0.1, 1, 0), upper arms at (±0.2, 1.5, 0): facing +z, up +y.
    EXPECT_TRUE(Float4Near(float4(0.0f, 0.0f, 0.0f, 1.0f), HumanComputeOrientation(&body.human, body.global), 1e-6f));

    // Node 0 carries the whole body, so turning it turns the hips and shoulders alike, and the
    // orientation must come out as exactly that turn. The axis is tilted so that all three
    // components are exercised.
    const float4 turn = Normalized(float4(0.1f, 0.7f, -0.2f, 0.6f));
    body.local->m_X[0].q = turn;
    body.Update();
    const float4 turned = HumanComputeOrientation(&body.human, body.global);
    EXPECT_TRUE(Float4Near(turn, turned, 1e-6f));

    // The orientation is relative to the human's root rotation: the result is turn · conj(root),
    // and the conjugate of 0.5 rad about y is −0.5 rad about y. The order of the factors matters
    // because `turn` is not about y.
    body.human.m_RootX.q = humanoidtest::About(0.5f, 0, 1, 0);
    EXPECT_TRUE(Float4Near(Normalized(math::quatMul(turn, humanoidtest::About(-0.5f, 0, 1, 0))), HumanComputeOrientation(&body.human, body.global), 1e-6f));
}

TEST(HumanBody, MissingBonesHandTheirMusclesOn)
{
    const struct
    {
        const char* name;
        Options options;
        // Lists only the muscles that should change; all others must keep 0.01 · (m + 1). Without
        // a neck, muscle 6 (0.07) is cleared and added to muscle 9 (0.10), giving 0.17. Without
        // shoulders only a fraction moves on: muscle 36 becomes 0.37 + 0.15 · 0.35 = 0.4225.
        std::map<uint32_t, float> changed;
    } cases[] = {
        {"all present", {}, {}},
        {"no neck: into the head", Without(true, false, true), {{6, 0.0f}, {7, 0.0f}, {8, 0.0f}, {9, 0.17f}, {10, 0.19f}, {11, 0.21f}}},
        {"no chest: into the spine", Without(false, true, true), {{3, 0.0f}, {4, 0.0f}, {5, 0.0f}, {0, 0.05f}, {1, 0.07f}, {2, 0.09f}}},
        {"no shoulders: part of each into the arm",
         Without(true, true, false),
         {{34, 0.0f}, {35, 0.0f}, {36, 0.37f + 0.15f * 0.35f}, {37, 0.38f + 0.28125f * 0.36f},
          {43, 0.0f}, {44, 0.0f}, {45, 0.46f + 0.15f * 0.44f}, {46, 0.47f + 0.28125f * 0.45f}}},
    };
    CountingAllocator allocator;
    for (const auto& c : cases)
    {
        Humanoid body(allocator, c.options);
        HumanPose pose;
        for (uint32_t m = 0; m < kBodyDoFCount; ++m)
            pose.m_DoFArray[m] = 0.01f * float(m + 1);
        pose.m_LeftHandPose.m_DoFArray[3] = 0.5f;
        HumanPoseAdjustForMissingBones(&body.human, &pose);
        for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        {
            const auto found = c.changed.find(m);
            EXPECT_NEAR(found == c.changed.end() ? 0.01f * float(m + 1) : found->second, pose.m_DoFArray[m], 1e-6f) << c.name << ", muscle " << m;
        }
        EXPECT_EQ(0.5f, pose.m_LeftHandPose.m_DoFArray[3]);
    }
}

// The conversion runs twice on one body, first with the hands switched off and then with them on.
// Afterwards each rotation is read back as degrees of freedom, and everything that is not a
// rotation must be as it was.
TEST(HumanBody, MusclesBecomeTheBonesLocalRotations)
{
    CountingAllocator allocator;
    Humanoid body(allocator);
    HumanPose pose;
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        pose.m_DoFArray[m] = 0.8f * std::sin(float(m) + 0.5f);
    for (uint32_t d = 0; d < hand::kFingerDoFCount; ++d)
    {
        pose.m_LeftHandPose.m_DoFArray[d] = 0.7f * std::cos(float(d));
        pose.m_RightHandPose.m_DoFArray[d] = -0.6f * std::cos(float(d) * 0.7f);
    }
    // Marks on what the conversion must keep: translations, scales and the hips' rotation.
    for (uint32_t i = 0; i < body.skeleton->m_Count; ++i)
        body.local->m_X[i].s = float4(1.0f, 1.0f, 1.0f, 1.0f + float(i));
    const xform hips(float4(0.0f, 0.9f, 0.1f, 0.0f), humanoidtest::About(0.3f, 0, 1, 0), float4(1.0f, 1.0f, 1.0f, 1.0f + float(body.Node(kHips))));
    body.local->m_X[body.Node(kHips)] = hips;

    // Hands off first: the finger nodes are not touched.
    body.human.m_HasLeftHand = body.human.m_HasRightHand = false;
    const xform fingerBefore = body.local->m_X[body.leftHand.m_HandBoneIndex[0]];
    Human2SkeletonPose(&body.human, &pose, body.local);
    EXPECT_TRUE(XformNear(fingerBefore, body.local->m_X[body.leftHand.m_HandBoneIndex[0]], 0.0f));
    for (uint32_t f = 0; f < hand::kHandBoneCount; ++f)
        EXPECT_TRUE(Float4Same(math::quatIdentity(), body.local->m_X[body.rightHand.m_HandBoneIndex[f]].q)) << f;

    body.human.m_HasLeftHand = body.human.m_HasRightHand = true;
    Human2SkeletonPose(&body.human, &pose, body.local);
    EXPECT_TRUE(XformNear(hips, body.local->m_X[body.Node(kHips)], 0.0f)) << "the hips are the root's business";
    // Starts at 1 to skip the hips, whose rotation was checked just above. A negative entry in
    // Bone2DoF means that the axis has no muscle, and the bone must then read 0 there.
    for (uint32_t bone = 1; bone < kLastBone; ++bone)
    {
        const int32_t node = body.Node(bone);
        float4 expected;
        for (int axis = 0; axis < 3; ++axis)
            expected.v[axis] = Bone2DoF[bone][axis] >= 0 ? pose.m_DoFArray[Bone2DoF[bone][axis]] : 0.0f;
        EXPECT_TRUE(Float4Near(expected, skeleton::SkeletonGetDoF(body.skeleton, body.local, node), 1e-5f)) << BoneName(bone);
    }
    for (const bool left : {true, false})
    {
        const hand::Hand& record = left ? body.leftHand : body.rightHand;
        const hand::HandPose& fingers = left ? pose.m_LeftHandPose : pose.m_RightHandPose;
        for (uint32_t f = 0; f < hand::kLastFinger; ++f)
        {
            // Each finger owns four consecutive muscles and three consecutive nodes: finger 2
            // reads muscles 8 to 11 and drives hand bones 6 to 8. Muscle 0 bends the first
            // phalange about z and muscle 1 spreads it about y.
            const float* dof = fingers.m_DoFArray + f * 4;
            // Spread on the proximal phalange only; each phalange bends by its own muscle.
            const float4 expected[3] = {float4(0.0f, dof[1], dof[0], 0.0f), float4(0.0f, 0.0f, dof[2], 0.0f), float4(0.0f, 0.0f, dof[3], 0.0f)};
            for (uint32_t p = 0; p < hand::kLastPhalange; ++p)
                EXPECT_TRUE(Float4Near(expected[p], skeleton::SkeletonGetDoF(body.skeleton, body.local, record.m_HandBoneIndex[f * 3 + p]), 1e-5f))
                    << (left ? "left" : "right") << " finger " << f << " phalange " << p;
        }
    }
    for (uint32_t i = 0; i < body.skeleton->m_Count; ++i)
    {
        EXPECT_TRUE(Float4Same(float4(1.0f, 1.0f, 1.0f, 1.0f + float(i)), body.local->m_X[i].s)) << i;
        // The hips were given a translation of their own above, so they are the one node that does
        // not match the reference here.
        if (int32_t(i) != body.Node(kHips))
        {
            EXPECT_TRUE(Float4Same(body.reference->m_X[i].t, body.local->m_X[i].t)) << i;
        }
    }
}
