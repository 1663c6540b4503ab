// The avatar steps around the layer evaluation: root accumulation, retargeting with foot IK set-up,
// full-body IK and the avatar skeleton's final local pose.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/AvatarEvaluation.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Runtime/kinetra/KinetraHumanoidFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

namespace kinetra::animation
{
namespace
{
using math::float4;
using math::xform;
using humanoidtest::About;

// An avatar whose skeleton holds the test humanoid under two nodes of its own (the root and a
// rotated, offset "armature"), with the animator's records for it. kind: 0 neither human nor
// root-motion bone, 1 a root-motion bone, 2 human.
struct AvatarRecords
{
    CountingAllocator allocator;
    humanoidtest::Humanoid humanoid{allocator};
    memory::ChainedAllocator skeletons{1 << 16};
    skeleton::Skeleton* avatarSkeleton = nullptr;
    skeleton::SkeletonPose* avatarPose = nullptr;
    AvatarConstant* avatar = nullptr;
    AvatarInput* input = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;
    ControllerConstant controller;
    static constexpr int32_t kHumanRootNode = 2;

    explicit AvatarRecords(int kind, uint32_t layerCount = 1)
    {
        const skeleton::Skeleton& humanSkeleton = *humanoid.skeleton;
        avatarSkeleton = skeleton::CreateSkeleton(humanSkeleton.m_Count + kHumanRootNode, 0, skeletons);
        avatarPose = skeleton::CreateSkeletonPose(avatarSkeleton, skeletons);
        avatarSkeleton->m_ID[0] = 1;
        avatarSkeleton->m_ID[1] = 2;
        avatarSkeleton->m_Node[1].m_ParentId = 0;
        avatarPose->m_X[1] = xform(float4(0.0f, 0.0f, 0.5f, 0.0f), About(0.5f, 0.0f, 1.0f, 0.0f), float4(1.0f, 1.0f, 1.0f, 1.0f));
        for (uint32_t i = 0; i < humanSkeleton.m_Count; ++i)
        {
            const int32_t parent = humanSkeleton.m_Node[i].m_ParentId;
            avatarSkeleton->m_Node[i + kHumanRootNode].m_ParentId = parent < 0 ? 1 : parent + kHumanRootNode;
            avatarSkeleton->m_ID[i + kHumanRootNode] = humanSkeleton.m_ID[i];
            avatarPose->m_X[i + kHumanRootNode] = humanoid.reference->m_X[i];
        }
        avatarPose->m_X[kHumanRootNode].t = float4(0.0f, 0.1f, 0.0f, 0.0f);
        avatar = CreateAvatarConstant(avatarSkeleton, avatarPose, avatarPose, kind == 2 ? &humanoid.human : nullptr, avatarSkeleton,
                                      kind == 1 ? 1 : -1, xform(), allocator);
        input = CreateAvatarInput(avatar, allocator);
        memory = CreateAvatarMemory(avatar, allocator);
        workspace = CreateAvatarWorkspace(avatar, allocator);
        output = CreateAvatarOutput(avatar, true, allocator);
        controller.m_LayerCount = layerCount;
        if (kind == 2)
            skeleton::SkeletonPoseCopy(humanoid.reference, workspace->m_HumanLocalPose);
    }
    ~AvatarRecords()
    {
        DestroyAvatarOutput(output, allocator);
        DestroyAvatarWorkspace(workspace, allocator);
        DestroyAvatarMemory(memory, allocator);
        DestroyAvatarInput(input, allocator);
        DestroyAvatarConstant(avatar, allocator);
    }

    int32_t AvatarNode(uint32_t bone) const { return humanoid.Node(bone) + kHumanRootNode; }
    human::HumanGoal& Goal(human::Goal goal) { return output->m_FullHumanPose->m_GoalArray[goal]; }
};

// The rotation angle of a unit quaternion.
float Angle(const float4& q)
{
    return 2.0f * std::atan2(std::sqrt(q.x() * q.x() + q.y() * q.y() + q.z() * q.z()), std::fabs(q.w()));
}
} // namespace

TEST(AvatarEvaluation, EvaluateAvatarXAccumulatesTheRootDelta)
{
    const xform start(float4(1.0f, 0.0f, 0.0f, 0.0f), About(1.5707964f, 0.0f, 1.0f, 0.0f), float4(1.0f, 1.0f, 1.0f, 1.0f));
    const xform delta(float4(1.0f, 0.0f, 0.0f, 0.0f), About(0.25f, 0.0f, 1.0f, 0.0f), float4(1.0f, 1.0f, 1.0f, 1.0f));
    struct Case
    {
        int kind;
        float humanScale;
        xform expected;
    };
    // A quarter turn about y takes the delta's +x to −z.
    const Case cases[] = {
        {0, 1.0f, start},
        {1, 2.0f, xform(float4(1.0f, 0.0f, -1.0f, 0.0f), About(1.8207964f, 0.0f, 1.0f, 0.0f), float4(1.0f, 1.0f, 1.0f, 1.0f))},
        {2, 2.0f, xform(float4(1.0f, 0.0f, -2.0f, 0.0f), About(1.8207964f, 0.0f, 1.0f, 0.0f), float4(1.0f, 1.0f, 1.0f, 1.0f))},
    };
    for (const Case& c : cases)
    {
        AvatarRecords r(c.kind);
        r.humanoid.human.m_Scale = c.humanScale;
        if (r.output->m_OutputMotion)
            r.output->m_OutputMotion->m_DX = delta;
        r.memory->m_AvatarX = start;
        EvaluateAvatarX(r.avatar, r.input, r.output, r.memory, r.workspace);
        EXPECT_TRUE(XformNear(c.expected, r.memory->m_AvatarX, 1e-6f)) << "kind " << c.kind;
    }
    // The plain case: scale 2 moves an identity root by twice the delta.
    AvatarRecords r(2);
    r.humanoid.human.m_Scale = 2.0f;
    r.output->m_OutputMotion->m_DX.t = float4(1.0f, 0.0f, 0.0f, 0.0f);
    EvaluateAvatarX(r.avatar, r.input, r.output, r.memory, r.workspace);
    EXPECT_TRUE(Float4Near(float4(2.0f, 0.0f, 0.0f, 0.0f), r.memory->m_AvatarX.t, 0.0f));
}

// Stabilisation and spacing of one foot; the previous foot is the identity unless a case moves it.
TEST(AvatarEvaluation, SetIKOnFeet)
{
    const float4 one(1.0f, 1.0f, 1.0f, 1.0f);
    struct Case
    {
        const char* name;
        bool left, stabilize, firstEval;
        float dt, footSpeedT, footSpeedQ, avatarMove;
        xform goal;
        float feetSpacing;
        xform expectedFoot; // the memory's foot after the step
        float4 expectedGoalT;
        float expectedTurn; // radians from the previous foot towards the goal; -1 not checked
    };
    const xform far(float4(1.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, 0.0f, 1.0f), one);
    const xform turned(float4(), About(1.0f, 0.0f, 0.0f, 1.0f), one);
    const xform slightlyTurned(float4(), About(0.3f, 0.0f, 0.0f, 1.0f), one);
    const Case cases[] = {
        // Without stabilisation only the weights and the spacing: ∓ scale · spacing along z.
        {"left spacing", true, false, false, 0.1f, 0.0f, 0.0f, 0.0f, far, 0.25f, xform(), float4(1.0f, 0.0f, -0.5f, 0.0f), -1.0f},
        {"right spacing", false, false, false, 0.1f, 0.0f, 0.0f, 0.0f, far, 0.25f, xform(), float4(1.0f, 0.0f, 0.5f, 0.0f), -1.0f},
        // Still avatar and feet: the goal stays at the previous foot.
        {"still", true, true, false, 0.1f, 0.1f, 0.1745f, 0.0f, far, 0.0f, xform(), float4(), -1.0f},
        {"first evaluation", true, true, true, 0.1f, 0.0f, 0.0f, 0.0f, far, 0.0f, xform(), float4(1.0f, 0.0f, 0.0f, 0.0f), -1.0f},
        {"0.5 per second", true, true, false, 0.1f, 0.5f, 0.0f, 0.0f, far, 0.0f, xform(float4(0.05f, 0.0f, 0.0f, 0.0f), float4(0, 0, 0, 1), one),
         float4(0.05f, 0.0f, 0.0f, 0.0f), -1.0f},
        {"1.25 per second doubles", false, true, false, 0.1f, 1.25f, 0.0f, 0.0f, far, 0.0f,
         xform(float4(0.25f, 0.0f, 0.0f, 0.0f), float4(0, 0, 0, 1), one), float4(0.25f, 0.0f, 0.0f, 0.0f), -1.0f},
        // The avatar's own speed adds to the foot's: it moved 0.05 in the frame.
        {"avatar speed", true, true, false, 0.1f, 0.0f, 0.0f, 0.05f, far, 0.0f, xform(float4(0.05f, 0.0f, 0.0f, 0.0f), float4(0, 0, 0, 1), one),
         float4(0.05f, 0.0f, 0.0f, 0.0f), -1.0f},
        {"1 radian per second", true, true, false, 0.1f, 0.0f, 1.0f, 0.0f, turned, 0.0f, xform(float4(), About(0.1f, 0, 0, 1), one), float4(), 0.1f},
        {"3 radians per second doubles", true, true, false, 0.1f, 0.0f, 3.0f, 0.0f, turned, 0.0f, xform(float4(), About(0.6f, 0, 0, 1), one),
         float4(), 0.6f},
        {"never past the goal", true, true, false, 0.1f, 0.0f, 3.0f, 0.0f, slightlyTurned, 0.0f, slightlyTurned, float4(), 0.3f},
        // No time step: no speed, the foot stays.
        {"delta 0", true, true, false, 0.0f, 5.0f, 5.0f, 0.0f, turned, 0.0f, xform(), float4(), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        human::Human human;
        human.m_Scale = 2.0f;
        human.m_FeetSpacing = c.feetSpacing;
        AvatarConstant avatar;
        avatar.m_Human = &human;
        AvatarInput input;
        input.m_DeltaTime = c.dt;
        input.m_StabilizeFeet = c.stabilize;
        AvatarMemory memory;
        memory.m_FirstEval = c.firstEval;
        memory.m_AvatarX.t = float4(0.0f, 0.0f, 0.0f, 0.0f);
        AvatarWorkspace workspace;
        workspace.m_FrameAvatarX.t = float4(c.avatarMove, 0.0f, 0.0f, 0.0f);
        (c.left ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT) = c.footSpeedT;
        (c.left ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ) = c.footSpeedQ;
        human::HumanPose pose;
        AvatarOutput output;
        output.m_FullHumanPose = &pose;
        human::HumanGoal& goal = pose.m_GoalArray[c.left ? human::kLeftFootGoal : human::kRightFootGoal];
        goal.m_X = c.goal;

        SetIKOnFeet(c.left, avatar, input, memory, workspace, output);
        EXPECT_EQ(1.0f, goal.m_WeightT);
        EXPECT_EQ(1.0f, goal.m_WeightR);
        const human::HumanGoal& other = pose.m_GoalArray[c.left ? human::kRightFootGoal : human::kLeftFootGoal];
        EXPECT_EQ(0.0f, other.m_WeightT);
        const xform& foot = c.left ? memory.m_LeftFootX : memory.m_RightFootX;
        EXPECT_TRUE(XformNear(c.expectedFoot, foot, 1e-5f));
        EXPECT_TRUE(Float4Near(c.expectedGoalT, goal.m_X.t, 1e-5f));
        const float4& expectedQ = c.stabilize && !c.firstEval ? foot.q : c.goal.q;
        EXPECT_TRUE(Float4Near(expectedQ, goal.m_X.q, 0.0f));
        if (c.expectedTurn >= 0.0f)
        {
            EXPECT_NEAR(c.expectedTurn, Angle(goal.m_X.q), 1e-5f);
        }
        for (const float lane : {goal.m_X.t.x(), goal.m_X.t.y(), goal.m_X.t.z(), goal.m_X.q.x(), goal.m_X.q.w()})
            EXPECT_FALSE(std::isnan(lane));
    }
}

TEST(AvatarEvaluation, SpacingFollowsTheFootsTurnWithoutHeight)
{
    human::Human human;
    human.m_FeetSpacing = 0.5f;
    AvatarConstant avatar;
    avatar.m_Human = &human;
    AvatarInput input;
    AvatarMemory memory;
    AvatarWorkspace workspace;
    human::HumanPose pose;
    AvatarOutput output;
    output.m_FullHumanPose = &pose;
    // A quarter turn about y, then tipped about x: the spacing's z lands partly in y, which is dropped.
    pose.m_GoalArray[human::kRightFootGoal].m_X.q = math::quatMul(About(1.5707964f, 0.0f, 1.0f, 0.0f), About(0.5f, 1.0f, 0.0f, 0.0f));
    SetIKOnFeet(false, avatar, input, memory, workspace, output);
    const float4 expected = math::quatMulVec(pose.m_GoalArray[human::kRightFootGoal].m_X.q, float4(0.0f, 0.0f, 0.5f, 0.0f));
    EXPECT_TRUE(Float4Near(float4(expected.x(), 0.0f, expected.z(), 0.0f), pose.m_GoalArray[human::kRightFootGoal].m_X.t, 1e-6f));
    EXPECT_GT(std::fabs(expected.y()), 0.1f);
}

// Which pose drives the retargeting: the body pose alone, unless a second layer bends the bones (the
// full pose then supplies goals and muscles); with all layers moving the body, the full pose is
// copied into the body pose first.
TEST(AvatarEvaluation, EvaluateAvatarRetargetChoosesThePoses)
{
    struct Case
    {
        uint32_t layers;
        bool allLayersMoveBody;
        bool ikOnFeet;
        float expectedGoalZ;
    };
    const Case cases[] = {{1, false, false, 0.0f}, {2, false, false, 0.5f}, {1, true, false, 0.5f}, {2, false, true, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.layers << " layers, all move body " << c.allLayersMoveBody);
        AvatarRecords r(2, c.layers);
        human::HumanPose& body = *r.output->m_BodyHumanPose;
        human::HumanPose& full = *r.output->m_FullHumanPose;
        human::HumanPoseClear(body);
        human::HumanPoseClear(full);
        full.m_GoalArray[human::kLeftHandGoal].m_X.t = float4(0.0f, 0.0f, 0.5f, 0.0f);
        full.m_DoFArray[0] = 0.25f;
        r.input->m_AllLayersMoveBody = c.allLayersMoveBody;
        r.workspace->m_IKOnFeet = c.ikOnFeet;
        const size_t requests = r.allocator.RequestCount();
        EvaluateAvatarRetarget(r.avatar, r.input, r.output, r.memory, r.workspace, &r.controller);
        EXPECT_EQ(requests, r.allocator.RequestCount()) << "retargeting allocated";
        EXPECT_NEAR(c.expectedGoalZ, full.m_GoalArray[human::kLeftHandGoal].m_X.t.z(), 1e-6f);
        EXPECT_FLOAT_EQ(c.expectedGoalZ == 0.0f ? 0.0f : 0.25f, full.m_DoFArray[0]);
        EXPECT_EQ(c.allLayersMoveBody ? 0.5f : 0.0f, body.m_GoalArray[human::kLeftHandGoal].m_X.t.z());
        EXPECT_EQ(c.ikOnFeet ? 1.0f : 0.0f, full.m_GoalArray[human::kLeftFootGoal].m_WeightT);
        EXPECT_EQ(c.ikOnFeet ? 1.0f : 0.0f, full.m_GoalArray[human::kRightFootGoal].m_WeightR);
        EXPECT_EQ(0.0f, full.m_GoalArray[human::kLeftHandGoal].m_WeightT);
    }
}

TEST(AvatarEvaluation, HumanStepsDoNothingWithoutControllerOrHuman)
{
    for (const int kind : {1, 2})
    {
        AvatarRecords r(kind);
        const bool human = kind == 2;
        if (human)
        {
            r.Goal(human::kLeftFootGoal).m_X.t = float4(0.0f, 0.0f, 3.0f, 0.0f);
            r.Goal(human::kLeftFootGoal).m_WeightT = 1.0f;
        }
        r.memory->m_LeftFootX.t = float4(9.0f, 0.0f, 0.0f, 0.0f);
        r.workspace->m_IKOnFeet = true;
        EvaluateAvatarRetarget(r.avatar, r.input, r.output, r.memory, r.workspace, human ? nullptr : &r.controller);
        EvaluateAvatarIK(r.avatar, r.input, r.output, r.memory, r.workspace, human ? nullptr : &r.controller);
        EXPECT_EQ(9.0f, r.memory->m_LeftFootX.t.x());
        if (human)
        {
            EXPECT_EQ(3.0f, r.Goal(human::kLeftFootGoal).m_X.t.z());
            EXPECT_EQ(1.0f, r.Goal(human::kLeftFootGoal).m_WeightT);
        }
        else
        {
            // A generic avatar has no output pose for the end step to write; it must not be touched.
            EvaluateAvatarEnd(r.avatar, r.input, r.output, r.memory, r.workspace, &r.controller);
        }
    }
}

// IK runs only when a weight asks for it; the feet are remembered and the requests cleared either way.
TEST(AvatarEvaluation, EvaluateAvatarIK)
{
    for (const bool ik : {false, true})
    {
        SCOPED_TRACE(ik ? "left foot goal weighted" : "no weights");
        AvatarRecords r(2);
        human::HumanPose& pose = *r.output->m_FullHumanPose;
        human::HumanPoseClear(pose);
        pose.m_RootX.t = float4(0.0f, 0.2f, 0.0f, 0.0f);
        const int32_t leftKnee = r.humanoid.Node(human::kLeftLowerLeg);
        const float4 footAtRest = r.humanoid.Position(human::kLeftFoot);
        pose.m_GoalArray[human::kLeftFootGoal].m_X.t = footAtRest + float4(0.0f, 0.2f, 0.15f, 0.0f);
        pose.m_GoalArray[human::kRightFootGoal].m_X.t = float4(0.5f, 0.0f, 0.0f, 0.0f);
        pose.m_GoalArray[human::kLeftFootGoal].m_WeightT = ik ? 1.0f : 0.0f;
        pose.m_LookAtWeight = float4(0.0f, 0.0f, 0.0f, ik ? 0.0f : -1.0f);
        const xform kneeBefore = r.workspace->m_HumanLocalPose->m_X[leftKnee];
        // The solver's work pose shows whether it ran at all.
        const float4 marker(99.0f, 0.0f, 0.0f, 0.0f);
        r.workspace->m_HumanGlobalPose->m_X[leftKnee].t = marker;
        const size_t requests = r.allocator.RequestCount();
        EvaluateAvatarIK(r.avatar, r.input, r.output, r.memory, r.workspace, &r.controller);
        EXPECT_EQ(requests, r.allocator.RequestCount()) << "IK allocated";

        EXPECT_TRUE(XformNear(pose.m_RootX, r.workspace->m_HumanLocalPose->m_X[0], 0.0f));
        const bool kneeMoved = !XformNear(kneeBefore, r.workspace->m_HumanLocalPose->m_X[leftKnee], 1e-4f);
        EXPECT_EQ(ik, kneeMoved);
        EXPECT_EQ(!ik, Float4Same(marker, r.workspace->m_HumanGlobalPose->m_X[leftKnee].t));
        EXPECT_TRUE(XformNear(pose.m_GoalArray[human::kLeftFootGoal].m_X, r.memory->m_LeftFootX, 0.0f));
        EXPECT_TRUE(XformNear(pose.m_GoalArray[human::kRightFootGoal].m_X, r.memory->m_RightFootX, 0.0f));
        EXPECT_TRUE(Float4Same(float4(0.0f, 0.0f, 0.0f, 0.0f), pose.m_LookAtWeight));
        for (const human::HumanGoal& goal : pose.m_GoalArray)
        {
            EXPECT_EQ(0.0f, goal.m_WeightT);
            EXPECT_EQ(0.0f, goal.m_WeightR);
        }
    }
}

// The final pose: the avatar's own nodes from its pose with the root at m_AvatarX, the human root's
// local transform kept, the hips re-expressed under it so that their global place is the one the
// human steps gave them, and the other human bones from the human's local pose.
TEST(AvatarEvaluation, EvaluateAvatarEndPlacesTheHumanUnderTheAvatarChain)
{
    AvatarRecords r(2);
    const xform avatarX(float4(3.0f, 0.0f, 1.0f, 0.0f), About(0.7f, 0.0f, 1.0f, 0.0f), float4(1.0f, 1.0f, 1.0f, 1.0f));
    r.memory->m_AvatarX = avatarX;
    skeleton::SkeletonPose& local = *r.workspace->m_HumanLocalPose;
    local.m_X[0] = xform(float4(3.0f, 0.05f, 1.2f, 0.0f), About(0.6f, 0.0f, 1.0f, 0.0f), float4(1.0f, 1.0f, 1.0f, 1.0f));
    const int32_t hips = r.humanoid.Node(human::kHips), spine = r.humanoid.Node(human::kSpine);
    local.m_X[hips].q = About(0.2f, 1.0f, 0.0f, 0.0f);
    local.m_X[spine].q = About(0.1f, 0.0f, 0.0f, 1.0f);
    const xform hipsPlace = math::xformMulNorm(local.m_X[0], local.m_X[hips]);
    const xform spineLocal = local.m_X[spine];

    const size_t requests = r.allocator.RequestCount();
    EvaluateAvatarEnd(r.avatar, r.input, r.output, r.memory, r.workspace, nullptr);
    EXPECT_EQ(requests, r.allocator.RequestCount()) << "the end step allocated";

    const skeleton::SkeletonPose& out = *r.output->m_OutputSkeletonPose;
    EXPECT_TRUE(XformNear(avatarX, out.m_X[0], 0.0f));
    EXPECT_TRUE(XformNear(r.avatarPose->m_X[1], out.m_X[1], 1e-6f));
    EXPECT_TRUE(XformNear(r.avatarPose->m_X[AvatarRecords::kHumanRootNode], out.m_X[AvatarRecords::kHumanRootNode], 1e-6f));
    EXPECT_TRUE(XformNear(spineLocal, out.m_X[r.AvatarNode(human::kSpine)], 1e-6f));

    skeleton::SkeletonPose* global = skeleton::CreateSkeletonPose(r.avatarSkeleton, r.allocator);
    skeleton::SkeletonPoseComputeGlobal(r.avatarSkeleton, &out, global);
    EXPECT_TRUE(XformNear(hipsPlace, global->m_X[r.AvatarNode(human::kHips)], 1e-5f));
    skeleton::DestroySkeletonPose(global, r.allocator);

    // A human root matched to no avatar node: the avatar's pose stays, the other human bones still
    // come from the human pose.
    r.avatar->m_HumanSkeletonIndexArray[0] = -1;
    EvaluateAvatarEnd(r.avatar, r.input, r.output, r.memory, r.workspace, nullptr);
    EXPECT_TRUE(XformNear(avatarX, out.m_X[0], 0.0f));
    EXPECT_TRUE(XformNear(r.avatarPose->m_X[AvatarRecords::kHumanRootNode], out.m_X[AvatarRecords::kHumanRootNode], 0.0f));
    EXPECT_TRUE(XformNear(spineLocal, out.m_X[r.AvatarNode(human::kSpine)], 1e-6f));
}
} // namespace kinetra::animation
