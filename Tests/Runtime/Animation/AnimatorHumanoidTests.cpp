// The animator over a human avatar (the test humanoid of AvatarTestSupport, human scale 1.5) and its
// transforms: "OnAnimatorIK" once per IK layer between the write steps, and the human's own root
// motion, which "OnAnimatorMove" takes over; one clip on humanoids of two proportions; target
// matching's correction of a step's root motion.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/human/HumanNames.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/skeleton/SkeletonDoF.h"
#include "Tests/Runtime/Animation/AnimatorTestSupport.h"
#include "Tests/Runtime/Animation/AvatarTestSupport.h"
#include "Tests/Runtime/Animation/HumanoidAvatar.h"
#include "Tests/Runtime/Animation/RaiseBinding.h"
#include "Tests/Support/AnimationEventSeam.h"
#include "Tests/Support/CurveScenarios.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

namespace
{
const char kCape[] = "Hips/Spine/Cape";

// Each "OnAnimatorIK": the layer it named, where the cape (raised by the clip) stood then, and
// whether immediate destruction was refused during the call.
struct IKCall
{
    int layer;
    float capeY;
    bool destructionRefused;
};
std::vector<IKCall>& IKCalls()
{
    static std::vector<IKCall> calls;
    return calls;
}

void OnAnimatorIKProbe(Object* receiver, int messageID, MessageData& data)
{
    ProbeMessageCallback(receiver, messageID, data);
    Transform& root = static_cast<Quarn::Component*>(receiver)->GetTransform();
    IKCalls().push_back(
        {data.GetInt(), FindRelativeTransformWithPath(root, kCape)->GetLocalPosition().y, GetDisableImmediateDestruction()});
}

// Whether immediate destruction was refused during each "OnAnimatorMove".
std::vector<bool>& MoveCallsRefusingDestruction()
{
    static std::vector<bool> calls;
    return calls;
}

void OnAnimatorMoveProbe(Object* receiver, int messageID, MessageData& data)
{
    ProbeMessageCallback(receiver, messageID, data);
    MoveCallsRefusingDestruction().push_back(GetDisableImmediateDestruction());
}

void RegisterHumanoidProbe()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kAnimatorIK, &OnAnimatorIKProbe, ClassID_int);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kAnimatorMove, &OnAnimatorMoveProbe, 0);
}

// Held for `length` seconds; a length of 0 is one key.
ClipBuilder::Curve Constant(float value, int32_t slot, float length = 1.0f)
{
    AnimationCurve curve;
    curve.AddKey(KeyframeTpl<float>(0.0f, value));
    if (length > 0.0f)
        curve.AddKey(KeyframeTpl<float>(length, value));
    return {curve, slot};
}

// A humanoid clip holding one pose: the body standing (identity motion and root), both feet's goals
// placed, and the given body muscles (the others 0).
struct MuscleValue
{
    uint32_t muscle;
    float value;
};
const math::float4 kFootGoals[2] = {math::float4(-0.1f, 0.05f, 0.1f, 0.0f), math::float4(0.12f, 0.0f, -0.05f, 0.0f)};
std::vector<ClipBuilder::Binding> PoseBindings(const std::vector<MuscleValue>& muscles, float length = 1.0f)
{
    using kinetra::animation::kGoalSlot;
    using kinetra::animation::kMuscleSlot;
    using kinetra::animation::kTransformSlotCount;
    std::vector<float> values(kMuscleSlot + kinetra::human::kBodyDoFCount, 0.0f);
    // Each transform slot group: position xyz, rotation xyzw, the rotation the identity.
    for (uint32_t group = 0; group < kMuscleSlot / kTransformSlotCount; ++group)
        values[group * kTransformSlotCount + 6] = 1.0f;
    for (uint32_t goal = 0; goal < 2; ++goal)
        for (int axis = 0; axis < 3; ++axis)
            values[kGoalSlot + goal * kTransformSlotCount + uint32_t(axis)] = kFootGoals[goal].v[axis];
    for (const MuscleValue& m : muscles)
        values[kMuscleSlot + m.muscle] = m.value;
    std::vector<ClipBuilder::Binding> bindings;
    for (size_t slot = 0; slot < values.size(); ++slot)
    {
        ClipBuilder::Binding binding;
        binding.binding.classID = kMuscleBindingClassID;
        binding.binding.customType = kMuscleBindingCustomType;
        binding.binding.attribute = uint32_t(slot);
        binding.curves = {Constant(values[slot], int32_t(slot), length)};
        bindings.push_back(binding);
    }
    return bindings;
}

AnimationClip& NewAnimatorClip(const char* name, const std::vector<ClipBuilder::Binding>& bindings)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip->SetName(name);
    ClipBuilder::Settings settings;
    settings.loopTime = true;
    EXPECT_TRUE(ClipBuilder::BuildInto(*clip, bindings, settings));
    return *clip;
}

// One state per layer playing the clip; `ikLayers` marks the layers with an IK pass.
AnimatorController& NewHumanController(AnimationClip& clip, std::vector<bool> ikLayers, float speed = 1.0f)
{
    using namespace ControllerBuilder;
    Controller description;
    description.clips = {PPtr<AnimationClip>(&clip)};
    for (size_t i = 0; i < ikLayers.size(); ++i)
    {
        StateMachine machine;
        machine.name = i == 0 ? "Base Layer" : "Upper";
        State state;
        state.name = "Play";
        state.loop = true;
        state.speed = speed;
        Node leaf;
        leaf.clip = 0;
        state.motions = {{leaf}};
        machine.states = {state};
        description.stateMachines.push_back(machine);
        Layer layer;
        layer.stateMachine = uint32_t(i);
        layer.ikPass = ikLayers[i];
        description.layers.push_back(layer);
    }
    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
    controller->SetName("Human");
    EXPECT_TRUE(ControllerBuilder::BuildInto(*controller, description));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *controller;
}

class AnimatorHumanoidTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterHumanoidProbe);
        m_Engine = std::make_unique<ScopedEngine>([] {
            EngineBootstrapOptions options = ProbeEngineOptions({ClassID_Light});
            options.classIDs.push_back(ClassID_Avatar);
            return options;
        }());
        EnsureTestTimeManager();
        SetClock(0.0);
        SetIsWorldPlaying(true);
        FiredAnimationEvents().clear();
        IKCalls().clear();
        MoveCallsRefusingDestruction().clear();
        ProbeLog().clear();
    }

    // The test humanoid's transforms under "Character", which carries the animator; `receiver` adds
    // a probe answering the animator's messages.
    Animator& NewHuman(AnimatorController& controller, bool receiver)
    {
        Transform& root = BuildTestHierarchy();
        Quarn::GameObject& object = root.GetGameObject();
        Animator& animator = AddComponentOfClass<Animator>(object, ClassID_Animator);
        Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemBaseObject, kObjectCreateLocked));
        avatar->SetName("Hero");
        BuildTestAvatar(*avatar);
        animator.SetAvatar(avatar);
        animator.SetRuntimeAnimatorController(&controller);
        if (receiver)
        {
            ProbeComponentBase& probe = static_cast<ProbeComponentBase&>(AddComponentOfClass(object, ClassID_Light));
            probe.m_SupportedMask = Quarn::kSupportsAnimatorIK | Quarn::kSupportsAnimatorMove;
            object.SetSupportedMessagesDirty();
        }
        return animator;
    }

    // The realistic humanoid of these proportions, its transforms under "Character", which carries
    // the animator.
    Animator& NewProportionedHuman(AnimatorController& controller, const humanoidtest::Options& options, float& humanScale)
    {
        Quarn::GameObject& object = BuildHumanoidHierarchy(options).GetGameObject();
        Animator& animator = AddComponentOfClass<Animator>(object, ClassID_Animator);
        Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemBaseObject, kObjectCreateLocked));
        avatar->SetName("Proportioned");
        humanScale = BuildHumanoidAvatar(*avatar, options);
        animator.SetAvatar(avatar);
        animator.SetRuntimeAnimatorController(&controller);
        return animator;
    }

    void Frame(int frame)
    {
        SetClock(0.05 * frame);
        GetAnimatorManager().UpdateFKMove();
        GetAnimatorManager().UpdateRetargetIKWrite();
    }
};
} // namespace

// Two layers, only the second with an IK pass: one call a frame, for layer 1, made after the write
// step has put this frame's pose on the transforms, with immediate destruction refused; without an
// IK pass on any layer, no call.
TEST_F(AnimatorHumanoidTest, OnAnimatorIKOncePerIKLayerBetweenTheWriteSteps)
{
    AnimationClip& raise = NewAnimatorClip("Raise", {RaiseY(kCape)});
    Animator& ik = NewHuman(NewHumanController(raise, {false, true}), true);
    ASSERT_TRUE(ik.IsHuman());
    for (int frame = 1; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame);
        IKCalls().clear();
        Frame(frame);
        ASSERT_EQ(IKCalls().size(), 1u);
        EXPECT_EQ(IKCalls()[0].layer, 1);
        const float capeY = FindRelativeTransformWithPath(ik.GetTransform(), kCape)->GetLocalPosition().y;
        EXPECT_GT(capeY, 0.0f);
        EXPECT_EQ(IKCalls()[0].capeY, capeY) << "this frame's pose, written before the call";
        EXPECT_TRUE(IKCalls()[0].destructionRefused);
        EXPECT_FALSE(GetDisableImmediateDestruction()) << "allowed again after the pass";
    }

    IKCalls().clear();
    NewHuman(NewHumanController(raise, {false, false}), true);
    Frame(4);
    ASSERT_EQ(IKCalls().size(), 1u) << "only the first animator's layer";
}

// The human's root motion moves the root by the step's delta (the clip's motion times the human
// scale, 1.5); with an "OnAnimatorMove" receiver the same motion is evaluated, the receiver is called
// instead (immediate destruction refused meanwhile), and the root stays.
TEST_F(AnimatorHumanoidTest, OnAnimatorMoveTakesOverTheHumansRootMotion)
{
    AnimationClip& walk = NewAnimatorClip("Walk", TestWalkBindings());
    AnimatorController& controller = NewHumanController(walk, {false});
    Animator& walking = NewHuman(controller, false);
    Animator& held = NewHuman(controller, true);
    for (int frame = 1; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame);
        ProbeLog().clear();
        const Vector3f before = walking.GetTransform().GetPosition();
        Frame(frame);
        const Vector3f step = walking.GetDeltaPosition();
        // About 0.05 s of the clip's motion times 1.5; the feet's pivot adjusts it a little.
        EXPECT_NEAR(step.x, 1.5f * 0.05f, 0.015f);
        EXPECT_NEAR(walking.GetTransform().GetPosition().x - before.x, step.x, 1e-6f) << "the root moved by the step";
        EXPECT_NEAR(held.GetDeltaPosition().x, step.x, 1e-5f) << "the same motion evaluated";
        EXPECT_EQ(held.GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f)) << "left to the receiver";
        EXPECT_EQ(ProbeEvents("message:OnAnimatorMove").size(), 1u);
    }
    EXPECT_EQ(MoveCallsRefusingDestruction(), std::vector<bool>(3, true)) << "immediate destruction refused in each call";
    EXPECT_FALSE(GetDisableImmediateDestruction());
}

// One humanoid clip on two avatars of other proportions (long legs and short arms against the
// standard build): both take the clip's muscles, each bone turns by the rotation those muscles give
// in its own axes (the same for both, since the bones point the same ways) while keeping its
// avatar's lengths, and the feet's goals are placed by each avatar's human scale.
TEST_F(AnimatorHumanoidTest, AvatarsOfOtherProportionsShareTheMusclesOfAClip)
{
    using namespace kinetra::human;
    // One axis per bone, so the limbs' twist sharing has nothing to move.
    struct Row
    {
        uint32_t bone;
        int axis;
        float value;
    };
    const Row rows[] = {
        {kSpine, 2, 0.3f},        {kHead, 2, -0.4f},        {kLeftUpperArm, 2, -0.5f}, {kLeftLowerArm, 2, 0.4f},
        {kRightUpperArm, 1, 0.35f}, {kRightUpperLeg, 2, 0.5f}, {kRightLowerLeg, 2, -0.6f}, {kLeftFoot, 2, 0.25f},
    };
    std::vector<MuscleValue> muscles;
    for (const Row& row : rows)
        muscles.push_back({uint32_t(Bone2DoF[row.bone][row.axis]), row.value});
    AnimationClip& pose = NewAnimatorClip("Pose", PoseBindings(muscles));
    AnimatorController& controller = NewHumanController(pose, {false});

    humanoidtest::Options standard, proportioned;
    proportioned.legs = 1.25f;
    proportioned.arms = 0.8f;
    struct Subject
    {
        humanoidtest::Options options;
        float scale = 0.0f;
        Animator* animator = nullptr;
    };
    Subject humans[] = {{standard}, {proportioned}};
    for (Subject& h : humans)
        h.animator = &NewProportionedHuman(controller, h.options, h.scale);
    EXPECT_FLOAT_EQ(humans[0].scale, 1.0f);
    EXPECT_FLOAT_EQ(humans[1].scale, 1.225f);
    Frame(1);
    Frame(2);

    for (const Subject& h : humans)
    {
        SCOPED_TRACE(testing::Message() << "human scale " << h.scale);
        ASSERT_TRUE(h.animator->IsHuman());
        const kinetra::animation::AvatarOutput& output = *h.animator->GetDataSet().m_AvatarOutput;
        for (uint32_t m = 0; m < kBodyDoFCount; ++m)
        {
            float expected = 0.0f;
            for (const MuscleValue& muscle : muscles)
                if (muscle.muscle == m)
                    expected = muscle.value;
            EXPECT_NEAR(output.m_FullHumanPose->m_DoFArray[m], expected, 1e-6f) << MuscleName(m);
        }

        // The table: each bone's rotation for its muscle, in this avatar's axes.
        CountingAllocator allocator;
        humanoidtest::Humanoid body(allocator, h.options);
        Transform& root = h.animator->GetTransform();
        for (const Row& row : rows)
        {
            const int32_t node = body.Node(row.bone);
            math::float4 dof(0.0f, 0.0f, 0.0f, 0.0f);
            dof.v[row.axis] = row.value;
            kinetra::skeleton::SkeletonSetDoF(body.skeleton, body.local, dof, node);
            const math::float4 expected = body.local->m_X[node].q;
            const Transform* bone = FindRelativeTransformWithPath(root, HumanoidNodePath(body, node).c_str());
            ASSERT_NE(bone, nullptr) << BoneName(row.bone);
            const Quaternionf q = bone->GetLocalRotation();
            EXPECT_TRUE(humanoidtest::SameRotation(expected, math::float4(q.x, q.y, q.z, q.w), 1e-4f)) << BoneName(row.bone);
            EXPECT_GT(std::fabs(expected.v[3]), 0.0f);
            EXPECT_LT(std::fabs(expected.v[3]), 0.9999f) << BoneName(row.bone) << " turns";
            const math::float4& t = body.reference->m_X[node].t;
            EXPECT_TRUE(CompareApproximately(bone->GetLocalPosition(), Vector3f(t.x(), t.y(), t.z()), 1e-10f))
                << BoneName(row.bone) << " keeps its avatar's length";
        }

        // The feet's goals: the clip's, times the human scale, less the foot's length along the goal's x
        // (the goals are not turned).
        for (uint32_t goal = 0; goal < 2; ++goal)
        {
            const float footLength = body.AxesOf(body.Node(s_HumanGoalInfo[goal].m_Index)).m_Length;
            const math::float4& placed = output.m_FullHumanPose->m_GoalArray[goal].m_X.t;
            const math::float4 expected = kFootGoals[goal] * math::float4(h.scale, h.scale, h.scale, 0.0f) -
                                          math::float4(footLength, 0.0f, 0.0f, 0.0f);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(placed.v[axis], expected.v[axis], 1e-5f) << "goal " << goal << " axis " << axis;
        }
    }
}

// Nothing in the engine starts a target match yet: the match state a request would leave.
struct AnimatorTargetMatchTestAccess
{
    struct Match
    {
        uint32_t state;
        float start;
        float due;
        Vector3f position;
        Quaternionf rotation;
        float rotationWeight;
    };
    static void Start(Animator& animator, const Match& match)
    {
        animator.m_MatchStateID = match.state;
        animator.m_MatchStartTime = match.start;
        animator.m_MatchPosition = match.position;
        animator.m_MatchRotation = match.rotation;
        animator.m_MatchPositionMask = Vector3f(1.0f, 1.0f, 1.0f);
        animator.m_MatchRotationWeight = match.rotationWeight;
        kinetra::animation::AvatarInput& input = *animator.GetDataSet().m_AvatarInput;
        input.m_TargetIndex = 0; // the root
        input.m_TargetTime = match.due;
    }
};

namespace
{
// The standard humanoid (human scale 1) standing still at the origin, one step of 0.1 that plays
// its one-second state at 0.5, with the match toward (1, 2, 3) at the root. Due at 1, the step takes a fifth
// of the way and the match stays on; due already, or interrupted by another state playing, the
// step takes all of it and the match ends; before its start, nothing. A state of length 0 cannot
// be divided into, even by a step of 0: the match completes in one step; one standing still makes
// no progress.
TEST_F(AnimatorHumanoidTest, TargetMatchingCorrectsTheRootMotionOfTheStep)
{
    AnimatorController& stand = NewHumanController(NewAnimatorClip("Stand", PoseBindings({})), {false});
    AnimatorController& instant = NewHumanController(NewAnimatorClip("Instant", PoseBindings({}, 0.0f)), {false});
    AnimatorController& still = NewHumanController(NewAnimatorClip("Stand", PoseBindings({})), {false}, 0.0f);
    const float endless = std::numeric_limits<float>::infinity();
    const float half = std::sqrt(0.5f);
    const Quaternionf quarter(0.0f, half, 0.0f, half); // a quarter turn about y
    const Quaternionf fifthOfTheWay = NormalizeSafe(Quaternionf(0.0f, 0.2f * half, 0.0f, 0.8f + 0.2f * half));
    const Quaternionf none(0.0f, 0.0f, 0.0f, 1.0f);
    const uint32_t play = kinetra::CRC32("Play");
    struct Case
    {
        const char* name;
        AnimatorController* controller;
        float length;
        AnimatorTargetMatchTestAccess::Match match;
        float step;
        Vector3f delta;
        Quaternionf turn;
        bool active;
    };
    const Vector3f target(1.0f, 2.0f, 3.0f);
    const Case cases[] = {
        {"due at 1", &stand, 1.0f, {play, 0.0f, 1.0f, target, quarter, 0.0f}, 0.1f, Vector3f(0.2f, 0.4f, 0.6f), none, true},
        {"turning", &stand, 1.0f, {play, 0.0f, 1.0f, target, quarter, 1.0f}, 0.1f, Vector3f(0.2f, 0.4f, 0.6f), fifthOfTheWay, true},
        {"due already", &stand, 1.0f, {play, 0.0f, 0.4f, target, quarter, 0.0f}, 0.1f, target, none, false},
        {"another state", &stand, 1.0f, {kinetra::CRC32("Elsewhere"), 0.0f, 1.0f, target, quarter, 0.0f}, 0.1f, target, none, false},
        {"not started", &stand, 1.0f, {play, 0.7f, 1.0f, target, quarter, 0.0f}, 0.1f, Vector3f(0.0f, 0.0f, 0.0f), none, true},
        {"length 0", &instant, 0.0f, {play, 0.0f, 1.0f, target, quarter, 0.0f}, 0.1f, target, none, false},
        {"length 0, no time", &instant, 0.0f, {play, 0.0f, 1.0f, target, quarter, 0.0f}, 0.0f, target, none, false},
        {"standing still", &still, endless, {play, 0.0f, 1.0f, target, quarter, 0.0f}, 0.1f, Vector3f(0.0f, 0.0f, 0.0f), none, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float scale = 0.0f;
        Animator& animator = NewProportionedHuman(*c.controller, humanoidtest::Options(), scale);
        ASSERT_EQ(scale, 1.0f);
        animator.Update(0.1f);
        ASSERT_EQ(animator.GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f)) << "standing still";
        animator.Play(0, 0, 0.5f);
        AnimatorTargetMatchTestAccess::Start(animator, c.match);
        ASSERT_TRUE(animator.IsMatchingTarget());
        animator.Update(c.step);
        const AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
        EXPECT_EQ(state.m_Length, c.length);
        if (c.controller != &instant)
        {
            EXPECT_EQ(state.m_NormalizedTime, 0.5f) << "the play puts the state there in this step";
        }
        const Vector3f delta = animator.GetDeltaPosition();
        const Quaternionf turn = animator.GetDeltaRotation();
        EXPECT_TRUE(CompareApproximately(delta, c.delta, 1e-5f)) << delta.x << " " << delta.y << " " << delta.z;
        EXPECT_TRUE(humanoidtest::SameRotation(math::float4(c.turn.x, c.turn.y, c.turn.z, c.turn.w),
                                               math::float4(turn.x, turn.y, turn.z, turn.w), 1e-5f));
        EXPECT_TRUE(CompareApproximately(animator.GetTransform().GetPosition(), c.delta, 1e-5f)) << "the root took the step";
        EXPECT_EQ(animator.IsMatchingTarget(), c.active);
    }
}
} // namespace
