/*
 * Solves poses on a test humanoid and compares the joints with rotations and positions worked out
 * separately, first for the look-at and limb goals of FullBodySolve, then for inputs the solvers
 * cannot solve. The look-at and limb tests fill a HumanPose with goals and weights and pass it
 * through the Solve helper, which refreshes the global transforms before and after the solver.
 * Expected values that depend on the starting pose are read before that call, because solving
 * overwrites the poses in place. The degenerate cases sit in a table of lambdas, each run on a
 * fresh body and then scanned for non-finite numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/kinetra/human/FullBodyIK.h"
#include "Runtime/kinetra/human/HumanBody.h"
#include "Runtime/kinetra/human/Retarget.h"
#include "Runtime/kinetra/math/Vector.h"
#include "Runtime/kinetra/skeleton/SkeletonDoF.h"
#include "Tests/Runtime/kinetra/KinetraHumanoidFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra::human;
using humanoidtest::About;
using humanoidtest::Humanoid;
using humanoidtest::Options;
using humanoidtest::SameRotation;
using math::float1;
using math::float4;
using math::xform;
namespace skeleton = kinetra::skeleton;

namespace
{
::testing::AssertionResult Parallel(const float4& a, const float4& b, float tolerance)
{
    // Normalising drops the lengths, so only the direction counts and opposite vectors fail. A
    // zero vector stays zero and therefore matches only another zero one, not any direction.
    return Float4Near(math::normalizeOrZero(a), math::normalizeOrZero(b), tolerance);
}

// The global rotation that took node from `before` to its current global (after recomputing).
float4 Turn(Humanoid& body, int32_t node, const float4& before)
{
    body.Update();
    // The new rotation is turn · before, so multiplying by the conjugate of the unit quaternion
    // `before` on the right leaves the turn in global space. `before` has to be read ahead of the
    // solve.
    return math::quatMul(body.global->m_X[node].q, math::quatConj(before));
}

// The first Update brings the globals in line with locals a test has just edited, since the solver
// is handed both. The second rebuilds them from the solved locals, so that tests can read global
// positions and rotations straight away.
void Solve(Humanoid& body, const HumanPose& pose)
{
    body.Update();
    FullBodySolve(&body.human, &pose, body.local, body.global, body.scratch);
    body.Update();
}

// Compares bytes, not values: unused w lanes count too, and 0.0 differs from -0.0. The node count
// comes from `a`, so both bodies must be built with the same options.
bool SameLocalPose(const Humanoid& a, const Humanoid& b)
{
    return std::memcmp(a.local->m_X.Get(), b.local->m_X.Get(), sizeof(xform) * a.skeleton->m_Count) == 0;
}

// Between the eyes, in the reference pose.
const float4 kEyesPoint(0.0f, 1.73f, 0.08f, 0.0f);
} // namespace

// Look target and limb goals are all moved away from the pose while the weights keep their
// defaults. The result must match an unsolved body bit for bit, so even a harmless-looking
// renormalisation of a rotation would fail here.
TEST(FullBodySolve, NoWeightLeavesThePose)
{
    CountingAllocator allocator;
    Humanoid body(allocator), untouched(allocator);
    HumanPose pose;
    pose.m_LookAtPosition = float4(1.0f, 2.0f, 3.0f, 0.0f);
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform(float4(0.3f, 0.4f, 0.5f, 0.0f), About(1.0f, 0, 0, 1), float4(1, 1, 1, 1));
    Solve(body, pose);
    EXPECT_TRUE(SameLocalPose(untouched, body));
}

TEST(FullBodySolve, ClampKeepsTheLookTargetWithinItsCone)
{
    // 45° to the side of the head's look (+z), at distance L = 2√2 from between the eyes.
    const float4 target = kEyesPoint + float4(2.0f, 0.0f, 2.0f, 0.0f);
    const float root2 = std::sqrt(2.0f);
    // `looked` is the point the eyes should end up facing, which differs from the target only once
    // the clamp bites. In the last case the look stops at atan(2 / 2.828) ≈ 35.3° from +z instead
    // of the 45° asked for.
    const struct
    {
        float clamp;
        float4 looked;
    } cases[] = {
        {0.0f, target},
        {0.5f, target}, // the cone's cosine 0.707 is below the turn's 0.924: no clamp
        // c = 1: Q = (A.xyz·A.w, 1) = (0, sin 45°/2, 0, 1) turns f = (0, 0, L) to (L/√2, 0, L).
        {1.0f, kEyesPoint + float4(2.0f, 0.0f, 2.0f * root2, 0.0f)},
    };
    CountingAllocator allocator;
    for (const auto& c : cases)
    {
        Humanoid body(allocator);
        HumanPose pose;
        pose.m_LookAtPosition = target;
        // The lanes of the look weight are x for the clamp, y for the body, z for the head and w
        // for the eyes. With y and z at 0 the head stays put, so the eye positions are those of
        // the reference pose.
        pose.m_LookAtWeight = float4(c.clamp, 0.0f, 0.0f, 1.0f);
        Solve(body, pose);
        // The eyes turn in one pass about themselves: each looks (along its frame's x) at the target.
        for (uint32_t eye : {kLeftEye, kRightEye})
        {
            const int32_t node = body.Node(eye);
            // Each look is measured from that eye's own position, not from between the eyes, so
            // the two directions differ slightly and both must pass through the same point.
            const float4 look = math::quatXcos(AddAxis(&body.human, node, body.global->m_X[node].q));
            EXPECT_TRUE(Parallel(c.looked - body.global->m_X[node].t, look, 1e-5f)) << c.clamp << " eye " << eye;
        }
    }
}

// With a chest the spine takes half of the turn and the chest then turns at full weight from the
// pose the spine left. Without one the spine is the last bone and takes the full weight itself.
// The test checks the spine's share first and then where the last turn left the look.
TEST(FullBodySolve, BodyTurnsTheSpineHalfAndTheChestFully)
{
    const float4 target(1.5f, 2.0f, 1.0f, 0.0f);
    const float4 up(0.0f, 1.0f, 0.0f, 0.0f);
    CountingAllocator allocator;
    for (const bool chest : {true, false})
    {
        Options options;
        options.chest = chest;
        Humanoid body(allocator, options);
        const int32_t spine = body.Node(kSpine), head = body.Node(kHead);
        const float4 spineBefore = body.global->m_X[spine].q;
        const float4 headBefore = body.global->m_X[head].t;
        // The whole turn about the spine, taken from the pose before Solve changes it. The axis
        // handed over is +y of the head's frame, while the look runs the opposite way, which is
        // why the look point further down is found by subtracting along that axis.
        const float4 full = GetLookAtDeltaQ(body.global->m_X[spine].t, headBefore, AddAxis(&body.human, head, body.global->m_X[head].q), up, target,
                                            float1(1.0f));
        HumanPose pose;
        pose.m_LookAtPosition = target;
        pose.m_LookAtWeight = float4(0.0f, 1.0f, 0.0f, 0.0f);
        Solve(body, pose);
        const float spineWeight = chest ? 0.5f : 1.0f;
        const float4 spineTurn = Turn(body, spine, spineBefore);
        // Scaling x, y and z while keeping w, then normalising, scales the tangent of the half
        // angle and not the angle. A full turn of 90° at weight 0.5 becomes 2·atan(0.5) ≈ 53.1°,
        // not 45°.
        EXPECT_TRUE(Float4Near(Normalized(float4(full.x() * spineWeight, full.y() * spineWeight, full.z() * spineWeight, full.w())), spineTurn, 1e-5f))
            << (chest ? "with" : "without") << " chest";

        // The last turn had weight 1: the head's look point, as far as the target was from the head
        // before that turn, lies on the line from that bone's pivot to the target.
        const int32_t last = chest ? body.Node(kChest) : spine;
        // A turn about the spine leaves the spine's own position fixed, so the position read after
        // the solve is still the pivot of the first turn. That lets headMid be rebuilt as the
        // place where the head stood after the spine had turned and before the chest did.
        const float4 spinePosition = body.global->m_X[spine].t;
        const float4 headMid = chest ? spinePosition + math::quatMulVec(spineTurn, headBefore - spinePosition) : headBefore;
        const float distance = math::length(target - headMid);
        const float4 lookPoint = body.global->m_X[head].t - math::quatMulVec(AddAxis(&body.human, head, body.global->m_X[head].q), up * distance);
        EXPECT_TRUE(Parallel(target - body.global->m_X[last].t, lookPoint - body.global->m_X[last].t, 1e-5f)) << (chest ? "with" : "without") << " chest";
    }
}

// For a head weight of 0.7 the neck takes 0.7 · 0.5 = 0.35 of its turn, and each of the head's
// three passes takes 0.7² = 0.49 of what is left. The two blocks check these apart, the second on
// a body without a neck so that the head's passes do all the work.
TEST(FullBodySolve, HeadTurnsTheNeckByHalfAndTheHeadThreeTimesByTheSquare)
{
    const float4 up(0.0f, 1.0f, 0.0f, 0.0f);
    CountingAllocator allocator;
    {
        Humanoid body(allocator);
        const float4 target(-1.0f, 1.2f, 0.5f, 0.0f);
        const int32_t neck = body.Node(kNeck), head = body.Node(kHead);
        const float4 neckBefore = body.global->m_X[neck].q;
        const float4 full = GetLookAtDeltaQ(body.global->m_X[neck].t, kEyesPoint, AddAxis(&body.human, head, body.global->m_X[head].q), up, target,
                                            float1(1.0f));
        HumanPose pose;
        pose.m_LookAtPosition = target;
        pose.m_LookAtWeight = float4(0.0f, 0.0f, 0.7f, 0.0f);
        Solve(body, pose);
        // The head is below the neck in the hierarchy, so its later passes do not disturb the
        // neck's global rotation and the neck's share can be read from the finished pose.
        EXPECT_TRUE(Float4Near(Normalized(float4(full.x() * 0.35f, full.y() * 0.35f, full.z() * 0.35f, full.w())), Turn(body, neck, neckBefore), 1e-5f));
    }
    {
        // Without a neck and eyes the head turns about the point it looks from: each pass takes
        // 2·atan(0.49·tan(θ/2)) of the θ still left.
        Options options;
        options.neck = options.eyes = false;
        Humanoid body(allocator, options);
        const int32_t head = body.Node(kHead);
        const double angle = 1.0;
        // The target is two units away, level with the head and 1 rad from +z towards +x. The turn
        // is then purely about y, and a single angle describes what is left after each pass.
        const float4 target = body.global->m_X[head].t + float4(2.0f * float(std::sin(angle)), 0.0f, 2.0f * float(std::cos(angle)), 0.0f);
        double left = angle;
        // Starting from 1 rad, about 0.477, 0.240 and 0.122 rad remain after the three passes, so
        // the head should have turned by roughly 0.878 rad. It never quite reaches the target at
        // this weight.
        for (int pass = 0; pass < 3; ++pass)
            left -= 2.0 * std::atan(0.49 * std::tan(left * 0.5));
        HumanPose pose;
        pose.m_LookAtPosition = target;
        pose.m_LookAtWeight = float4(0.0f, 0.0f, 0.7f, 0.0f);
        Solve(body, pose);
        EXPECT_TRUE(SameRotation(About(float(angle - left), 0, 1, 0), body.global->m_X[head].q, 1e-5f));
    }
}

// Each block uses its own bodies and sets only the goal weights it is about; the other goals keep
// their default weights and must not act, as the untouched right foot in the first block confirms.
TEST(FullBodySolve, LimbGoalsStretchBendAndTurn)
{
    CountingAllocator allocator;
    {
        // Half weight on a goal just below the straight left leg: the stretch aims halfway, at 0.91
        // from the hip (ratio 1.0111), with 0.025 of stretch: s = 0.7222, f = 1 + 0.025 s².
        Humanoid body(allocator);
        HumanPose pose;
        pose.m_GoalArray[kLeftFootGoal].m_X.t = float4(-0.1f, 0.08f, 0.0f, 0.0f);
        pose.m_GoalArray[kLeftFootGoal].m_WeightT = 0.5f;
        Solve(body, pose);
        // The 0.975 is 1 − 0.025 and the 0.05 is 2 · 0.025, so s runs from 0 to 1 as the ratio
        // goes from 0.975 to 1.025. Here f ≈ 1.0130, which lengthens each 0.45 segment to about
        // 0.4559.
        const float s = (0.91f / 0.9f - 0.975f) / 0.05f;
        const float f = 1.0f + 0.025f * s * s;
        EXPECT_NEAR(-0.45f * f, body.local->m_X[body.Node(kLeftLowerLeg)].t.y(), 1e-6f);
        EXPECT_NEAR(-0.45f * f, body.local->m_X[body.Node(kLeftFoot)].t.y(), 1e-6f);
        EXPECT_TRUE(Float4Near(float4(0.0f, -0.45f, 0.0f, 0.0f), body.local->m_X[body.Node(kRightFoot)].t, 0.0f));

        // With a bent knee the bend shows what the two-bone solver got: the goal itself and weight 0.5.
        Humanoid bent(allocator), expected(allocator);
        for (Humanoid* b : {&bent, &expected})
        {
            // Both bodies need the identical knee bend, because the final comparison is exact.
            // Update must follow, since `expected` reads its foot position from the globals before
            // anything is solved.
            skeleton::SkeletonSetDoF(b->skeleton, b->local, float4(0.0f, 0.0f, 0.6f, 0.0f), b->Node(kLeftLowerLeg));
            b->Update();
        }
        pose.m_GoalArray[kLeftFootGoal].m_X.t = float4(0.1f, 0.3f, 0.3f, 0.0f);
        Solve(bent, pose);
        const int32_t top = expected.Node(kLeftUpperLeg), mid = expected.Node(kLeftLowerLeg), end = expected.Node(kLeftFoot);
        const float4 foot = expected.global->m_X[end].t, goal = pose.m_GoalArray[kLeftFootGoal].m_X.t;
        // Repeats the solver's own steps in order. The length is adjusted towards the point
        // halfway to the goal, the globals of the limb are rebuilt because adjusting changed the
        // locals, and only then does the two-bone solver run with the full goal and weight 0.5.
        // Passing it the halfway point as well would apply the weight twice.
        skeleton::Skeleton2BoneAdjustLength(expected.skeleton, top, mid, end, foot + (goal - foot) * 0.5f, float1(0.025f), expected.local, expected.global);
        skeleton::SkeletonPoseComputeGlobal(expected.skeleton, expected.local, expected.global, end, top);
        skeleton::Skeleton2BoneIK(expected.skeleton, top, mid, end, goal, 0.5f, expected.local, expected.global);
        EXPECT_TRUE(SameLocalPose(expected, bent));
    }
    {
        // Full weight on a goal within reach of a bent leg: the foot lands on it.
        Humanoid body(allocator);
        skeleton::SkeletonSetDoF(body.skeleton, body.local, float4(0.0f, 0.0f, 0.5f, 0.0f), body.Node(kRightLowerLeg));
        HumanPose pose;
        // The goal is about 0.70 from the hip joint at (0.1, 1, 0), well inside the leg's 0.9, and
        // the knee starts bent because a straight limb is aimed but not bent.
        const float4 goal(0.15f, 0.35f, 0.25f, 0.0f);
        pose.m_GoalArray[kRightFootGoal].m_X.t = goal;
        pose.m_GoalArray[kRightFootGoal].m_WeightT = 1.0f;
        Solve(body, pose);
        EXPECT_TRUE(Float4Near(goal, body.Position(kRightFoot), 1e-4f));
    }
    {
        // A hand weight above 1 is 1.
        Humanoid over(allocator), one(allocator);
        HumanPose pose;
        pose.m_GoalArray[kLeftHandGoal].m_X.t = float4(-0.9f, 1.2f, 0.4f, 0.0f);
        // The pose is solved once with 1.3 and once with exactly 1. The results must be identical
        // to the bit, so the weight has to be limited before any arithmetic uses it.
        pose.m_GoalArray[kLeftHandGoal].m_WeightT = 1.3f;
        Solve(over, pose);
        pose.m_GoalArray[kLeftHandGoal].m_WeightT = 1.0f;
        Solve(one, pose);
        EXPECT_TRUE(SameLocalPose(one, over));
        EXPECT_TRUE(Parallel(float4(-0.9f, 1.2f, 0.4f, 0.0f) - one.Position(kLeftUpperArm), one.Position(kLeftHand) - one.Position(kLeftUpperArm), 1e-5f))
            << "out of reach, the arm points at the goal";
    }
    {
        // Full rotation weight: the hand's frame takes the goal rotation, its twist goes to the lower arm.
        Humanoid body(allocator);
        HumanPose pose;
        const float4 goal = Normalized(float4(0.2f, -0.4f, 0.3f, 0.8f));
        pose.m_GoalArray[kRightHandGoal].m_X.q = goal;
        pose.m_GoalArray[kRightHandGoal].m_WeightR = 1.0f;
        Solve(body, pose);
        const int32_t hand = body.Node(kRightHand);
        // The goal rotation is compared with the hand's frame after AddAxis, not with the raw node
        // rotation; the two differ by the node's axes.
        EXPECT_TRUE(SameRotation(goal, AddAxis(&body.human, hand, body.global->m_X[hand].q), 1e-5f));
        EXPECT_NEAR(0.0f, skeleton::SkeletonGetDoF(body.skeleton, body.local, hand).x(), 1e-5f);
        // Lane x of the degrees of freedom is the twist. A zero twist on the hand alone could also
        // mean that it was lost, so the lower arm must show a clear one.
        EXPECT_GT(std::fabs(skeleton::SkeletonGetDoF(body.skeleton, body.local, body.Node(kRightLowerArm)).x()), 0.05f);
    }
    {
        // A goal rotation on the far hemisphere blends the short way: −g is g.
        Humanoid near(allocator), far(allocator);
        HumanPose pose;
        const float4 goal = Normalized(float4(0.1f, 0.5f, -0.3f, 0.6f));
        pose.m_GoalArray[kLeftFootGoal].m_X.q = goal;
        pose.m_GoalArray[kLeftFootGoal].m_WeightR = 0.5f;
        Solve(near, pose);
        pose.m_GoalArray[kLeftFootGoal].m_X.q = -goal;
        Solve(far, pose);
        for (uint32_t i = 0; i < near.skeleton->m_Count; ++i)
            EXPECT_TRUE(XformNear(near.local->m_X[i], far.local->m_X[i], 1e-6f)) << i;
        // Guards the comparison above: if the goal had no effect at all, both bodies would agree
        // without proving anything.
        EXPECT_FALSE(SameLocalPose(near, Humanoid(allocator)));
    }
}

// The cases the solvers cannot solve: each gives a finite pose, and the choice made is checked.
TEST(HumanoidSolvers, DegenerateInputsStayFinite)
{
    // Each lambda gets a fresh body, may break it at will, makes its own specific checks and
    // returns the values that have to be finite. The poses are scanned afterwards by the common
    // loop.
    const struct
    {
        const char* name;
        std::function<std::vector<float4>(Humanoid&)> run;
    } cases[] = {
        {"hips and shoulders each at one point: orientation from up alone, here the identity",
         [](Humanoid& b) {
             // The globals are overwritten directly and Update is not called, because it would
             // rebuild them from the locals and undo the collapse.
             for (uint32_t bone : {kLeftUpperLeg, kRightUpperLeg})
                 b.global->m_X[b.Node(bone)].t = float4(0.0f, 1.0f, 0.0f, 0.0f);
             for (uint32_t bone : {kLeftUpperArm, kRightUpperArm})
                 b.global->m_X[b.Node(bone)].t = float4(0.0f, 1.5f, 0.0f, 0.0f);
             const float4 q = HumanComputeOrientation(&b.human, b.global);
             EXPECT_TRUE(Float4Near(math::quatIdentity(), q, 1e-6f));
             return std::vector<float4>{q};
         }},
        {"the whole body at one point: the identity",
         [](Humanoid& b) {
             for (uint32_t i = 0; i < b.skeleton->m_Count; ++i)
                 b.global->m_X[i].t = float4(0.5f, 0.5f, 0.5f, 0.0f);
             const float4 q = HumanComputeOrientation(&b.human, b.global);
             EXPECT_TRUE(Float4Near(math::quatIdentity(), q, 1e-6f));
             return std::vector<float4>{q, HumanComputeMassCenter(&b.human, b.global)};
         }},
        {"all masses zero: the hips' mass centre",
         [](Humanoid& b) {
             for (float& mass : b.human.m_HumanBoneMass)
                 mass = 0.0f;
             const float4 centre = HumanComputeMassCenter(&b.human, b.global);
             EXPECT_TRUE(Float4Near(float4(0.0f, 3.1f / 3.0f, 0.0f, 0.0f), centre, 1e-6f));
             HumanPose pose, out;
             // Retargeting is run as well, since it is given the same massless body and must still
             // place the hips at a finite position.
             RetargetTo(&b.human, &pose, nullptr, xform(), &out, b.local, b.global);
             return std::vector<float4>{centre, b.local->m_X[b.Node(kHips)].t};
         }},
        {"a bone of zero length: the limb stays",
         [](Humanoid& b) {
             const int32_t top = b.Node(kLeftUpperArm), mid = b.Node(kLeftLowerArm), end = b.Node(kLeftHand);
             // The local translation of the middle joint is the upper bone's offset, so clearing
             // it puts the elbow on the shoulder joint. The elbow is still given a rotation, so
             // that an unwanted change to it would show.
             b.local->m_X[mid].t = float4();
             skeleton::SkeletonSetDoF(b.skeleton, b.local, float4(0.2f, 0.0f, 0.5f, 0.0f), mid);
             b.Update();
             const xform a = b.local->m_X[top], m = b.local->m_X[mid];
             skeleton::Skeleton2BoneIK(b.skeleton, top, mid, end, float4(-0.5f, 1.2f, 0.3f, 0.0f), 1.0f, b.local, b.global);
             EXPECT_TRUE(XformNear(a, b.local->m_X[top], 0.0f));
             EXPECT_TRUE(XformNear(m, b.local->m_X[mid], 0.0f));
             // The stretch of a limb without length scales nothing.
             b.local->m_X[end].t = float4();
             b.Update();
             skeleton::Skeleton2BoneAdjustLength(b.skeleton, top, mid, end, float4(-3.0f, 1.5f, 0.0f, 0.0f), float1(0.05f), b.local, b.global);
             return std::vector<float4>{b.local->m_X[mid].t, b.local->m_X[end].t};
         }},
        {"the goal on the top joint: folded, not aimed",
         [](Humanoid& b) {
             const int32_t top = b.Node(kLeftUpperArm), mid = b.Node(kLeftLowerArm), end = b.Node(kLeftHand);
             skeleton::SkeletonSetDoF(b.skeleton, b.local, float4(0.0f, 0.0f, 0.5f, 0.0f), mid);
             b.Update();
             skeleton::Skeleton2BoneIK(b.skeleton, top, mid, end, b.global->m_X[top].t, 1.0f, b.local, b.global);
             b.Update();
             return std::vector<float4>{b.local->m_X[top].q, b.local->m_X[mid].q, b.Position(kLeftHand)};
         }},
        {"a straight limb: aimed, not bent",
         [](Humanoid& b) {
             const int32_t top = b.Node(kLeftUpperArm), mid = b.Node(kLeftLowerArm), end = b.Node(kLeftHand);
             const float4 goal(-0.3f, 1.2f, 0.2f, 0.0f);
             skeleton::Skeleton2BoneIK(b.skeleton, top, mid, end, goal, 1.0f, b.local, b.global);
             b.Update();
             // Only the direction can match: the goal is about 0.37 from the upper arm, and the
             // arm, which stays straight, carries the hand past it.
             EXPECT_TRUE(Parallel(goal - b.Position(kLeftUpperArm), b.Position(kLeftHand) - b.Position(kLeftUpperArm), 1e-5f));
             EXPECT_TRUE(Float4Near(math::quatIdentity(), b.local->m_X[mid].q, 1e-6f));
             return std::vector<float4>{b.local->m_X[top].q, b.Position(kLeftHand)};
         }},
        {"look point or target on the pivot: the identity",
         [](Humanoid&) {
             // The look runs against `axis`, so these eyes look along +z. In the second call the
             // target is 1 unit from them, which puts the look point at (0, 1, −1) + (0, 0, 1) =
             // the pivot. In either call one of the two directions from the pivot has no length,
             // and no turn can be derived.
             const float4 pivot(0.0f, 1.0f, 0.0f, 0.0f), eyes(0.0f, 1.0f, -1.0f, 0.0f), axis(0.0f, 0.0f, -1.0f, 0.0f);
             const float4 onTarget = GetLookAtDeltaQ(pivot, eyes, math::quatIdentity(), axis, pivot, float1(1.0f));
             // The eyes one unit behind the pivot, looking at it, with the target one unit from them.
             const float4 onLook = GetLookAtDeltaQ(pivot, eyes, math::quatIdentity(), axis, float4(1.0f, 1.0f, -1.0f, 0.0f), float1(1.0f));
             EXPECT_TRUE(Float4Same(math::quatIdentity(), onLook));
             EXPECT_TRUE(Float4Same(math::quatIdentity(), onTarget));
             return std::vector<float4>{onTarget, onLook};
         }},
        {"the eyes on the target, every weight 1",
         [](Humanoid& b) {
             HumanPose pose;
             pose.m_LookAtPosition = kEyesPoint;
             pose.m_LookAtWeight = float4(1.0f, 1.0f, 1.0f, 1.0f);
             FullBodySolve(&b.human, &pose, b.local, b.global, b.scratch);
             b.Update();
             std::vector<float4> out;
             for (uint32_t i = 0; i < b.skeleton->m_Count; ++i)
                 out.push_back(b.local->m_X[i].q);
             return out;
         }},
        {"a foot without axes: its goal is not moved back",
         [](Humanoid& b) {
             b.skeleton->m_Node[b.Node(kLeftFoot)].m_AxesId = -1;
             HumanPose pose, out;
             pose.m_GoalArray[kLeftFootGoal].m_X.t = float4(-0.1f, 0.1f, 0.2f, 0.0f);
             RetargetTo(&b.human, &pose, nullptr, xform(), &out, b.local, b.global);
             EXPECT_TRUE(Float4Near(float4(-0.1f, 0.1f, 0.2f, 0.0f), out.m_GoalArray[kLeftFootGoal].m_X.t, 1e-6f));
             return std::vector<float4>{out.m_GoalArray[kLeftFootGoal].m_X.t, out.m_GoalArray[kRightFootGoal].m_X.t};
         }},
    };
    CountingAllocator allocator;
    for (const auto& c : cases)
    {
        Humanoid body(allocator);
        for (const float4& value : c.run(body))
            EXPECT_TRUE(std::isfinite(value.x()) && std::isfinite(value.y()) && std::isfinite(value.z()) && std::isfinite(value.w()))
                << c.name << ": " << Lanes(value);
        // Also covers nodes the lambda did not return. A NaN or infinity in one lane survives the
        // sum of squares, because squares cannot cancel each other, so one test per vector is
        // enough.
        for (uint32_t i = 0; i < body.skeleton->m_Count; ++i)
            for (const float4& lanes : {body.local->m_X[i].t, body.local->m_X[i].q, body.local->m_X[i].s})
                EXPECT_TRUE(std::isfinite(float(math::dot(lanes, lanes)))) << c.name << ", node " << i;
    }
}
