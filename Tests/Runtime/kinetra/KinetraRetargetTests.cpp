/*
 * Checks how a human pose is put onto an avatar and how twist is shared out along its limbs. A
 * test sets muscles or local rotations on a Humanoid, runs one of the retarget functions, and
 * measures the result as muscle values through DoF or as rotations in the global pose. The global
 * pose is computed from the local one, so Update has to run after a change before global is read.
 * RelativeRotation and BoneAxis do that themselves, while DoF reads the local pose and does not
 * need it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/kinetra/human/HumanBody.h"
#include "Runtime/kinetra/human/Retarget.h"
#include "Runtime/kinetra/math/Vector.h"
#include "Runtime/kinetra/skeleton/SkeletonDoF.h"
#include "Tests/Runtime/kinetra/KinetraHumanoidFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra::human;
using humanoidtest::About;
using humanoidtest::Humanoid;
using humanoidtest::SameRotation;
using math::float1;
using math::float4;
using math::xform;
namespace skeleton = kinetra::skeleton;

namespace
{
// Takes a human bone index, not a node index; Node translates it. In the result x is the twist
// about the bone, and y and z are the swing.
float4 DoF(const Humanoid& body, uint32_t bone)
{
    return skeleton::SkeletonGetDoF(body.skeleton, body.local, body.Node(bone));
}

// The rotation of bone `end` relative to the parent of bone `mid`, from the local pose.
float4 RelativeRotation(Humanoid& body, uint32_t mid, uint32_t end)
{
    body.Update();
    // Measured from the parent of mid, the result contains the local rotations of both mid and
    // end. Twist that moves from one to the other cancels out, so the tests expect the same value
    // before and after. The parent index is used unchecked, so mid must not be the root.
    const int32_t parent = body.skeleton->m_Node[body.Node(mid)].m_ParentId;
    return math::quatMul(math::quatConj(body.global->m_X[parent].q), body.global->m_X[body.Node(end)].q);
}

// The direction of the bone in global space: the x axis of its rotation after m_PostQ. Twist turns
// about this axis and leaves it in place, so a change here means that the bone has swung. The
// bone's node must have axes.
float4 BoneAxis(Humanoid& body, uint32_t bone)
{
    body.Update();
    const int32_t node = body.Node(bone);
    return math::quatXcos(math::quatMul(body.global->m_X[node].q, body.AxesOf(node).m_PostQ));
}

// Builds a whole pose from one number. Body muscles stay within 0.6 of zero and finger muscles
// within 0.5, and both hands get the same fingers.
HumanPose Posed(float seed)
{
    HumanPose pose;
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        pose.m_DoFArray[m] = 0.6f * std::sin(seed + 1.3f * float(m));
    for (uint32_t d = 0; d < kinetra::hand::kFingerDoFCount; ++d)
        pose.m_LeftHandPose.m_DoFArray[d] = pose.m_RightHandPose.m_DoFArray[d] = 0.5f * std::cos(seed + float(d));
    pose.m_RootX = xform(float4(0.1f, 0.95f, 0.2f, 0.0f), About(0.4f + seed, 0, 1, 0), float4(1.0f, 1.0f, 1.0f, 1.0f));
    // The goals differ by index so that a mix-up shows: for goals 0 to 3, x runs -0.45, -0.15,
    // 0.15, 0.45 and the x scale 1, 1.5, 2, 2.5. The seed changes their height alone; rotation and
    // scale are the same for all seeds.
    for (uint32_t i = 0; i < kGoalCount; ++i)
        pose.m_GoalArray[i].m_X = xform(float4(0.3f * float(i) - 0.45f, 0.2f + seed, 0.1f * float(i), 0.0f), Normalized(float4(0.1f * float(i), 0.3f, -0.2f, 0.9f)),
                                        float4(1.0f + 0.5f * float(i), 1.0f, 1.0f, 1.0f));
    return pose;
}
} // namespace

TEST(Retarget, ATPoseAtItsOwnMassCentreComesBackAsTheReferencePose)
{
    CountingAllocator allocator;
    Humanoid body(allocator);
    // Has to be read before RetargetTo, which is handed the same global pose.
    const float4 centre = HumanComputeMassCenter(&body.human, body.global);
    HumanPose pose, out;
    pose.m_RootX.t = centre;
    RetargetTo(&body.human, &pose, nullptr, xform(), &out, body.local, body.global);
    body.Update();
    // A second, untouched body supplies the rotations and positions to compare with.
    Humanoid reference(allocator);
    // Every node but the avatar's root, which now stands at the mass centre.
    for (uint32_t i = 1; i < body.skeleton->m_Count; ++i)
        EXPECT_TRUE(XformNear(reference.global->m_X[i], body.global->m_X[i], 1e-5f)) << "node " << i;
    EXPECT_TRUE(Float4Near(centre, body.global->m_X[0].t, 1e-6f));
}

TEST(Retarget, PlacesTheBodyOnTheScaledRootAndTheGoalsInTheAvatarsSpace)
{
    CountingAllocator allocator;
    Humanoid body(allocator);
    // A scale other than 1 shows which translations it applies to.
    body.human.m_Scale = 1.7f;
    // Spine, chest and shoulders straight keep the upper arms parallel to the hips: then the
    // orientation, which does not force its right and up directions perpendicular, turns exactly
    // with the body.
    HumanPose pose = Posed(0.0f);
    for (uint32_t m : {0, 1, 2, 3, 4, 5, 34, 35, 43, 44})
        pose.m_DoFArray[m] = 0.0f;
    const xform rootX(float4(1.0f, 0.0f, -2.0f, 0.0f), About(-0.3f, 0, 1, 0), float4(1.0f, 1.0f, 1.0f, 1.0f));
    HumanPose out;
    // Planted before the call to see that RetargetTo, which fills the rest of out, leaves these
    // weights alone.
    out.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, 0.4f);
    out.m_GoalArray[2].m_WeightT = 0.75f;
    RetargetTo(&body.human, &pose, nullptr, rootX, &out, body.local, body.global);

    // The scale applies to the translations of the pose and its goals, not to rootX. The pose's
    // root height of 0.95 becomes 1.615 before rootX places it.
    const float4 scale(1.7f, 1.7f, 1.7f, 1.7f);
    EXPECT_TRUE(XformNear(math::xformMulNorm(rootX, xform(pose.m_RootX.t * scale, pose.m_RootX.q, pose.m_RootX.s)), out.m_RootX, 1e-6f));
    for (uint32_t i = 0; i < kGoalCount; ++i)
    {
        const xform& goal = pose.m_GoalArray[i].m_X;
        const xform placed = math::xformMulNorm(rootX, xform(goal.t * scale, goal.q, goal.s));
        // Feet: the foot's bone length (times the goal's x scale) behind the goal along its x axis.
        const float length = i < 2 ? body.AxesOf(body.Node(s_HumanGoalInfo[i].m_Index)).m_Length * goal.s.x() : 0.0f;
        // Goal 1 has an x scale of 1.5, so its result lies one and a half foot lengths behind the
        // placed goal. Goals from 2 on have length 0 and stay at placed.t.
        EXPECT_TRUE(Float4Near(placed.t - math::quatXcos(placed.q) * length, out.m_GoalArray[i].m_X.t, 1e-5f)) << "goal " << i;
        EXPECT_TRUE(Float4Near(placed.q, out.m_GoalArray[i].m_X.q, 1e-6f)) << "goal " << i;
    }
    // With a foot length near zero, the offset tested above would vanish in the tolerance.
    EXPECT_GT(body.AxesOf(body.Node(kLeftFoot)).m_Length, 0.1f);
    EXPECT_TRUE(Float4Same(float4(0.1f, 0.2f, 0.3f, 0.4f), out.m_LookAtWeight)) << "look-at and goal weights are the caller's";
    EXPECT_EQ(0.75f, out.m_GoalArray[2].m_WeightT);
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        EXPECT_EQ(pose.m_DoFArray[m], out.m_DoFArray[m]);

    // The avatar's root is the output root, and the body's mass centre and orientation sit on it.
    EXPECT_TRUE(XformNear(out.m_RootX, body.local->m_X[0], 0.0f));
    // The mass centre and the orientation are measured on the global pose, which must first follow
    // the local one.
    body.Update();
    EXPECT_TRUE(Float4Near(out.m_RootX.t, HumanComputeMassCenter(&body.human, body.global), 1e-5f));
    EXPECT_TRUE(SameRotation(out.m_RootX.q, HumanComputeOrientation(&body.human, body.global), 1e-5f));
    // Below the hips, the muscles.
    for (uint32_t bone : {kLeftUpperArm, kRightLowerLeg, kHead, kLeftFoot})
        for (int axis = 0; axis < 3; ++axis)
            if (Bone2DoF[bone][axis] >= 0)
            {
                // Bone2DoF gives the muscle index for a bone's axis. A negative entry means the
                // axis has no muscle and must not be used as an index.
                EXPECT_NEAR(pose.m_DoFArray[Bone2DoF[bone][axis]], DoF(body, bone).v[axis], 1e-5f) << bone;
            }
}

TEST(Retarget, AGoalPoseBendsTheBodyTheFirstPosePlaced)
{
    CountingAllocator allocator;
    Humanoid placedOnly(allocator), both(allocator);
    const HumanPose pose = Posed(0.0f), goals = Posed(1.0f);
    HumanPose out;
    RetargetTo(&placedOnly.human, &pose, nullptr, xform(), &out, placedOnly.local, placedOnly.global);
    RetargetTo(&both.human, &pose, &goals, xform(), &out, both.local, both.global);

    // placedOnly is the baseline, run without a goal pose. The hips must match it exactly, which
    // shows that the goal pose has no say in where the body stands.
    const int32_t hips = both.Node(kHips);
    EXPECT_TRUE(XformNear(placedOnly.local->m_X[hips], both.local->m_X[hips], 0.0f));
    EXPECT_TRUE(XformNear(pose.m_RootX, out.m_RootX, 1e-6f)) << "the root is the first pose's";
    for (uint32_t i = 0; i < kGoalCount; ++i)
        EXPECT_TRUE(Float4Near(goals.m_GoalArray[i].m_X.q, out.m_GoalArray[i].m_X.q, 1e-6f)) << i;
    // Goal 3 is not a foot, so no bone length is taken off and its translation can be compared
    // directly.
    EXPECT_TRUE(Float4Near(goals.m_GoalArray[3].m_X.t, out.m_GoalArray[3].m_X.t, 1e-6f));
    for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        EXPECT_EQ(goals.m_DoFArray[m], out.m_DoFArray[m]);
    // Read from the skeleton and not from out, to show that the goal pose's muscles are the ones
    // that bend it.
    EXPECT_NEAR(goals.m_DoFArray[Bone2DoF[kRightUpperArm][2]], DoF(both, kRightUpperArm).z(), 1e-5f);
}

TEST(Retarget, FixEndDoFHandsTheEndsTwistToTheMiddleBone)
{
    CountingAllocator allocator;
    Humanoid body(allocator);
    const struct
    {
        const char* name;
        float4 hand;
    } cases[] = {
        {"twist only", float4(0.5f, 0.0f, 0.0f, 0.0f)},
        {"twist and swing", float4(0.5f, 0.3f, -0.2f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        body.Reset();
        // A bent elbow, then the hand twisted about its bone.
        skeleton::SkeletonSetDoF(body.skeleton, body.local, float4(0.0f, 0.0f, 0.4f, 0.0f), body.Node(kLeftLowerArm));
        skeleton::SkeletonSetDoF(body.skeleton, body.local, c.hand, body.Node(kLeftHand));
        // Both values must be taken before the fix. The rotation across the two joints has to
        // survive it whole, and the forearm must not tilt.
        const float4 relative = RelativeRotation(body, kLeftLowerArm, kLeftHand);
        const float4 forearm = BoneAxis(body, kLeftLowerArm);

        HumanFixEndDoF(&body.human, body.local, body.scratch, kLeftLowerArm, kLeftHand);
        EXPECT_TRUE(SameRotation(relative, RelativeRotation(body, kLeftLowerArm, kLeftHand), 1e-5f)) << c.name;
        EXPECT_TRUE(Float4Near(forearm, BoneAxis(body, kLeftLowerArm), 1e-5f)) << c.name;
        // The forearm had no twist and takes over the hand's 0.5, while its own bend of 0.4 stays
        // as it was.
        EXPECT_NEAR(0.5f, DoF(body, kLeftLowerArm).x(), 1e-5f) << c.name;
        EXPECT_NEAR(0.4f, DoF(body, kLeftLowerArm).z(), 1e-5f) << c.name;
        EXPECT_NEAR(0.0f, DoF(body, kLeftHand).x(), 1e-5f) << c.name;
        // Without swing nothing may remain on the hand. With swing, the test asks for its size
        // alone and leaves the exact y and z open.
        if (c.hand.y() == 0.0f)
            EXPECT_TRUE(Float4Near(float4(), DoF(body, kLeftHand), 1e-5f)) << c.name;
        else
            EXPECT_GT(std::fabs(DoF(body, kLeftHand).y()) + std::fabs(DoF(body, kLeftHand).z()), 0.2f) << "the swing stays on the hand";
    }
}

TEST(Retarget, FixTwistKeepsTheWeightedShareOnTheMiddleBone)
{
    CountingAllocator allocator;
    Humanoid body(allocator);
    const struct
    {
        // The weight is the share of the twist that the middle bone keeps. Of 0.4, a weight of
        // 0.25 keeps 0.1 and hands 0.3 to the end bone; 1 hands over nothing and 0 hands over all
        // of it.
        float weight, middle, end;
    } cases[] = {{0.25f, 0.1f, 0.3f}, {1.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 0.4f}};
    for (const auto& c : cases)
    {
        body.Reset();
        skeleton::SkeletonSetDoF(body.skeleton, body.local, float4(0.4f, 0.1f, -0.3f, 0.0f), body.Node(kRightUpperArm));
        const float4 relative = RelativeRotation(body, kRightUpperArm, kRightLowerArm);
        HumanFixTwist(&body.human, body.local, body.scratch, kRightUpperArm, kRightLowerArm, float1(c.weight));
        EXPECT_TRUE(Float4Near(float4(c.middle, 0.1f, -0.3f, 0.0f), DoF(body, kRightUpperArm), 1e-5f)) << c.weight;
        EXPECT_NEAR(c.end, DoF(body, kRightLowerArm).x(), 1e-5f) << c.weight;
        EXPECT_TRUE(SameRotation(relative, RelativeRotation(body, kRightUpperArm, kRightLowerArm), 1e-5f)) << c.weight;
    }
}

TEST(Retarget, TwistSolveWorksDownEachLimbFromTheEnd)
{
    CountingAllocator allocator;
    Humanoid body(allocator);
    // Four different weights, so that one applied to the wrong bone changes the numbers below.
    body.human.m_ForeArmTwist = 0.25f;
    body.human.m_ArmTwist = 0.75f;
    body.human.m_LegTwist = 0.5f;
    body.human.m_UpperLegTwist = 1.0f;
    for (uint32_t bone : {kLeftUpperArm, kLeftLowerArm, kRightUpperArm, kRightLowerArm, kLeftUpperLeg, kLeftLowerLeg, kRightUpperLeg, kRightLowerLeg})
        skeleton::SkeletonSetDoF(body.skeleton, body.local, float4(0.4f, 0.0f, 0.0f, 0.0f), body.Node(bone));
    body.Update();
    // Taken before the solve. Twist moves along the leg, but the foot at its end must keep its
    // global rotation.
    const float4 leftFoot = body.global->m_X[body.Node(kLeftFoot)].q;

    TwistSolve(&body.human, body.local, body.scratch);
    // Arms: the lower arm keeps 0.1 and gives the hand 0.3, then the upper arm keeps 0.3 and gives
    // the lower arm 0.1.
    for (const auto& [upper, lower, handBone] : {std::tuple(kLeftUpperArm, kLeftLowerArm, kLeftHand), std::tuple(kRightUpperArm, kRightLowerArm, kRightHand)})
    {
        EXPECT_NEAR(0.3f, DoF(body, upper).x(), 1e-5f);
        // 0.1 kept plus 0.1 received from the upper arm. The order matters: starting at the upper
        // arm would raise the lower arm to 0.5 first, and a quarter of that, 0.125, would remain.
        EXPECT_NEAR(0.2f, DoF(body, lower).x(), 1e-5f);
        EXPECT_NEAR(0.3f, DoF(body, handBone).x(), 1e-5f);
    }
    // Legs: the lower leg keeps half, the upper leg all of its own.
    for (uint32_t bone : {kLeftLowerLeg, kRightLowerLeg})
        EXPECT_NEAR(0.2f, DoF(body, bone).x(), 1e-5f);
    for (uint32_t bone : {kLeftUpperLeg, kRightUpperLeg})
        EXPECT_NEAR(0.4f, DoF(body, bone).x(), 1e-5f);
    body.Update();
    EXPECT_TRUE(SameRotation(leftFoot, body.global->m_X[body.Node(kLeftFoot)].q, 1e-5f)) << "the end bones keep their rotations";
}

TEST(Retarget, ReachGoalRotationTurnsTheEndBoneAndMovesItsTwist)
{
    CountingAllocator allocator;
    Humanoid body(allocator);
    // The hand's parent turned by q: the identity goal makes the hand's local rotation conj(q).
    const float4 q = About(0.6f, 0, 0, 1);
    body.local->m_X[body.Node(kLeftLowerArm)].q = q;
    // The global pose goes into the call, so it must match the rotation just written to the local
    // pose.
    body.Update();
    const float4 elbowAxis = BoneAxis(body, kLeftLowerArm);
    ReachGoalRotation(&body.human, math::quatIdentity(), kLeftHandGoal, body.local, body.global, body.scratch);
    body.Update();
    EXPECT_TRUE(SameRotation(math::quatIdentity(), body.global->m_X[body.Node(kLeftHand)].q, 1e-5f));
    // The lower arm may take on twist, but its direction has to stay.
    EXPECT_TRUE(Float4Near(elbowAxis, BoneAxis(body, kLeftLowerArm), 1e-5f));

    // Any goal: the bone ends on it, its twist on the middle bone.
    for (const float4& goal : {Normalized(float4(0.3f, -0.2f, 0.5f, 0.8f)), About(0.9f, -1, 0, 0)})
    {
        body.Reset();
        ReachGoalRotation(&body.human, goal, kRightHandGoal, body.local, body.global, body.scratch);
        body.Update();
        EXPECT_TRUE(SameRotation(goal, body.global->m_X[body.Node(kRightHand)].q, 1e-5f));
        EXPECT_NEAR(0.0f, DoF(body, kRightHand).x(), 1e-5f);
    }
    // The body is not reset after the loop, so this reads the second goal's result: the turn of
    // 0.9 about -x has gone to the lower arm in full.
    EXPECT_NEAR(-0.9f, DoF(body, kRightLowerArm).x(), 1e-5f) << "a turn about the arm is a twist";
}

TEST(Retarget, LookAtDeltaTurnsTheLookPointOntoTheTarget)
{
    // The target is one unit from the eyes, so the look point is one unit ahead of them. Both
    // points are √2 from the pivot, which is what lets a pure rotation carry one onto the other.
    const float4 pivot(0.0f, 0.0f, 0.0f, 0.0f), eyes(0.0f, 1.0f, 0.0f, 0.0f), back(0.0f, 0.0f, -1.0f, 0.0f), target(1.0f, 1.0f, 0.0f, 0.0f);
    // The eyes look along +z (minus the axis) as far as the target: at (0, 1, 1).
    const float4 full = GetLookAtDeltaQ(pivot, eyes, math::quatIdentity(), back, target, float1(1.0f));
    EXPECT_TRUE(Float4Near(target, math::quatMulVec(full, float4(0.0f, 1.0f, 1.0f, 0.0f)), 1e-6f));
    const float4 half = GetLookAtDeltaQ(pivot, eyes, math::quatIdentity(), back, target, float1(0.5f));
    // The weight scales x, y and z and leaves w, then the result is normalized. This is not the
    // same as scaling the angle: the full turn is 60 degrees, and a weight of 0.5 gives about 32.2
    // degrees, not 30.
    EXPECT_TRUE(Float4Near(Normalized(float4(full.x() * 0.5f, full.y() * 0.5f, full.z() * 0.5f, full.w())), half, 1e-6f)) << "the vector part scales";
    EXPECT_TRUE(Float4Near(math::quatIdentity(), GetLookAtDeltaQ(pivot, eyes, math::quatIdentity(), back, target, float1(0.0f)), 1e-7f));
    // The eyes' rotation turns the look: looking along +x already faces the target from the eyes.
    const float4 sideways = GetLookAtDeltaQ(eyes, eyes, About(1.5707964f, 0, 1, 0), back, target, float1(1.0f));
    EXPECT_TRUE(Float4Near(math::quatIdentity(), sideways, 1e-6f));
}
