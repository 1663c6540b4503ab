// The controller side of the forward pass: state machines stepped with per-motion-set timing weights
// and triggers reset after all of them, clip curves turned into values, per-clip results blended
// (a single full-weight clip of layer 0 stays in the output), and human layers laid over each other.
#include <gtest/gtest.h>

#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/kinetra/animation/ControllerConstantTransfer.h"

#include <memory>
#include <vector>

#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/LayerEvaluation.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Runtime/kinetra/KinetraAnimatorFixture.h"
#include "Tests/Runtime/kinetra/KinetraClipFixture.h"
#include "Tests/Runtime/kinetra/KinetraStateMachineFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

namespace kinetra::animation
{

namespace
{
// One state machine of two motion sets (S0 → S1 when "Jump" fires), owned by layer 0 and synced by
// layer 1 (weight 0.8), with the animator's records for it.
struct SyncedController
{
    CountingAllocator allocator;
    statemachinetest::MachineConstant machine{{1.0f, 1.0f}};
    statemachinetest::Parameters parameters{{{"Jump", kValueTrigger}, {"Other", kValueTrigger}}, allocator};
    std::vector<int32_t> treeIndices;
    std::unique_ptr<statemachine::LeafInfoConstant[]> leafInfos{new statemachine::LeafInfoConstant[4]};
    uint32_t leafId = 0;
    ControllerConstant controller;
    LayerConstant layers[2];
    OffsetPtr<LayerConstant> layerPointers[2];
    OffsetPtr<statemachine::StateMachineConstant> machinePointer;
    AnimationSet set;
    ValueArrayConstant* animated = nullptr;
    ControllerMemory* memory = nullptr;
    ControllerWorkspace* controllerWorkspace = nullptr;
    AvatarInput input;
    AvatarMemory avatarMemory;
    AvatarWorkspace workspace;
    statemachine::GotoStateRequest requests[2];

    explicit SyncedController(bool affectsTiming)
    {
        machine.AddTransition(0, 1, {statemachinetest::Condition(statemachine::kConditionModeIf, "Jump")}, 0.25f);
        machine.Finish();
        // Each state names its tree and leaves for both motion sets.
        treeIndices.assign(4, 0);
        for (uint32_t s = 0; s < 2; ++s)
        {
            statemachine::StateConstant& state = machine.State(s);
            for (uint32_t m = 0; m < 2; ++m)
            {
                leafInfos[s * 2 + m].m_IDCount = 1;
                leafInfos[s * 2 + m].m_IDArray = &leafId;
                leafInfos[s * 2 + m].m_IndexOffset = s;
            }
            state.m_BlendTreeConstantIndexCount = 2;
            state.m_BlendTreeConstantIndexArray = &treeIndices[s * 2];
            state.m_LeafInfoCount = 2;
            state.m_LeafInfoArray = &leafInfos[s * 2];
        }
        machine.constant.m_MotionSetCount = 2;
        layers[0].m_DefaultWeight = 1.0f;
        layers[1].m_StateMachineMotionSetIndex = 1;
        layers[1].m_DefaultWeight = 0.8f;
        layers[1].m_SyncedLayerAffectsTiming = affectsTiming;
        for (int i = 0; i < 2; ++i)
            layerPointers[i] = &layers[i];
        machinePointer = &machine.constant;
        controller.m_LayerCount = 2;
        controller.m_LayerArray = layerPointers;
        controller.m_StateMachineCount = 1;
        controller.m_StateMachineArray = &machinePointer;
        controller.m_Values = &parameters.constant;
        controller.m_DefaultValues = parameters.values;
        set = machine.set;
        set.m_BlendStateCapacity = 2;
        animated = CreateValueArrayConstant(kValueFloat, 1, allocator);
        memory = CreateControllerMemory(&controller, nullptr, &set, animated, allocator);
        controllerWorkspace = CreateControllerWorkspace(&controller, nullptr, &set, animated, allocator);
        avatarMemory.m_ControllerMemory = memory;
        workspace.m_ControllerWorkspace = controllerWorkspace;
        input.m_GotoStateRequests = requests;
    }
    ~SyncedController()
    {
        DestroyControllerWorkspace(controllerWorkspace, allocator);
        DestroyControllerMemory(memory, allocator);
        DestroyValueArrayConstant(animated, allocator);
    }

    void Step(float deltaTime)
    {
        input.m_DeltaTime = deltaTime;
        EvaluateAvatarSM(nullptr, &input, nullptr, &avatarMemory, &workspace, &controller, set);
    }
    bool& Trigger(const char* name) { return memory->m_Values->m_BoolValues[parameters.Slot(name)]; }
};
} // namespace

TEST(LayerEvaluation, StateMachinesStepWithTimingWeightsAndTriggersResetAfter)
{
    for (const bool affectsTiming : {false, true})
    {
        SyncedController c(affectsTiming);
        c.Trigger("Jump") = true;
        c.Trigger("Other") = true;
        c.Step(0.1f);
        EXPECT_EQ(c.controllerWorkspace->m_MotionSetTimingWeights[0], 1.0f);
        EXPECT_EQ(c.controllerWorkspace->m_MotionSetTimingWeights[1], affectsTiming ? 0.8f : 0.0f);
        const statemachine::StateMachineMemory& machine = *c.memory->m_StateMachineMemory[0];
        EXPECT_TRUE(machine.m_InTransition);
        EXPECT_EQ(machine.m_NextStateIndex, 1u);
        // The trigger is consumed in the frame that completes the transition.
        for (int frame = 0; frame < 10 && machine.m_InTransition; ++frame)
        {
            EXPECT_TRUE(c.Trigger("Jump"));
            c.Step(0.1f);
        }
        EXPECT_FALSE(machine.m_InTransition);
        EXPECT_EQ(machine.m_CurrentStateIndex, 1u);
        EXPECT_FALSE(c.Trigger("Jump")) << "consumed by the transition";
        EXPECT_TRUE(c.Trigger("Other")) << "no transition consumed it";
        // Without a controller nothing moves.
        c.Trigger("Jump") = true;
        EvaluateAvatarSM(nullptr, &c.input, nullptr, &c.avatarMemory, &c.workspace, nullptr, c.set);
        EXPECT_TRUE(c.Trigger("Jump"));
    }
}

TEST(LayerEvaluation, ValuesFromClipTakeCurvesOrDefaults)
{
    CountingAllocator allocator;
    ValueArrayConstant* layout = CreateValueArrayConstant(kValueFloat, 7, allocator);
    const ValueType types[7] = {kValuePosition, kValueQuaternion, kValueScale, kValueFloat, kValueFloat, kValueInt, kValueInt};
    uint32_t floats = 0, ints = 0;
    for (uint32_t i = 0; i < 7; ++i)
    {
        layout->m_ValueArray[i].m_Type = types[i];
        layout->m_ValueArray[i].m_Index = types[i] == kValueFloat ? floats++ : (types[i] == kValueInt ? ints++ : 0);
    }
    ValueArray* defaults = CreateValueArray(layout, allocator);
    defaults->m_FloatValues[1] = 9.0f;
    defaults->m_IntValues[1] = 77;
    ValueArray* values = CreateValueArray(layout, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(layout, allocator);

    // Curves: position 0–2, quaternion 3–6, scale 7–9, float 10, integer 11 (remap entry 2).
    float samples[12] = {1, 2, 3, 0, 0.6f, 0, 0.8f, 4, 5, 6, 0.5f, 2.0f};
    ClipOutput clip;
    clip.m_Values = samples;
    int16_t position[1] = {0}, quaternion[1] = {3}, scale[1] = {7}, floatCurves[2] = {10, -1}, intCurves[2] = {11, -1};
    const int32_t remap[6] = {100, -1, 101, -1, 102, -1}; // stride 8: the first word of each pair
    ClipBindings bindings;
    bindings.m_PositionCurves = position;
    bindings.m_QuaternionCurves = quaternion;
    bindings.m_ScaleCurves = scale;
    bindings.m_FloatCurves = floatCurves;
    bindings.m_IntCurves = intCurves;
    bindings.m_IntegerRemapTable = remap;
    ClipMuscleConstant constant;
    ValuesFromClip(*defaults, constant, clip, bindings, 8, *values, *mask);

    EXPECT_TRUE(Float4Same(math::float4(1, 2, 3, 0), values->m_PositionValues[0]));
    EXPECT_TRUE(Float4Same(math::float4(0, 0.6f, 0, 0.8f), values->m_QuaternionValues[0]));
    EXPECT_TRUE(Float4Same(math::float4(4, 5, 6, 1), values->m_ScaleValues[0]));
    EXPECT_EQ(values->m_FloatValues[0], 0.5f);
    EXPECT_EQ(values->m_FloatValues[1], 9.0f);
    EXPECT_EQ(values->m_IntValues[0], 102);
    EXPECT_EQ(values->m_IntValues[1], 77);
    EXPECT_TRUE(mask->m_PositionValues[0] && mask->m_QuaternionValues[0] && mask->m_ScaleValues[0]);
    EXPECT_TRUE(mask->m_FloatValues[0]);
    EXPECT_FALSE(mask->m_FloatValues[1]);
    EXPECT_TRUE(mask->m_IntValues[0]);
    EXPECT_FALSE(mask->m_IntValues[1]);

    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(values, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(layout, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

// Blending per-clip values of one float (default 10): a single full-weight clip of layer 0 stays in
// the output and the snapshot takes the output's values; otherwise the weighted blend, the output's
// values standing in for the first clip.
TEST(LayerEvaluation, BlendDynamicStates)
{
    struct Row
    {
        const char* name;
        std::vector<float> clips, weights;
        bool toOutput;
        bool direct;
        float layer; // the layer value after the blend (−1: not written)
    };
    const Row rows[] = {
        {"no clip", {}, {}, false, false, -1.0f},
        {"one clip into the output", {4.0f}, {1.0f}, true, true, -1.0f},
        {"one clip, no output", {4.0f}, {1.0f}, false, false, 4.0f},
        {"0.75 and 0.25", {0.0f, 4.0f}, {0.75f, 0.25f}, false, false, 1.0f},
        {"first clip in the output", {0.0f, 4.0f}, {0.75f, 0.25f}, true, false, 1.0f + 0.75f * 8.0f},
        {"half weight fills from the default", {4.0f}, {0.5f}, false, false, 7.0f},
    };
    for (const Row& row : rows)
    {
        CountingAllocator allocator;
        ValueArrayConstant* layout = CreateValueArrayConstant(kValueFloat, 1, allocator);
        ValueArray* defaults = CreateValueArray(layout, allocator);
        defaults->m_FloatValues[0] = 10.0f;
        ValueArrayMask* mask = CreateValueArrayMask(layout, allocator);
        mask->m_FloatValues[0] = !row.clips.empty();
        std::vector<ValueArray*> clips;
        for (float value : row.clips)
        {
            clips.push_back(CreateValueArray(layout, allocator));
            clips.back()->m_FloatValues[0] = value;
        }
        ValueArray* layer = CreateValueArray(layout, allocator);
        layer->m_FloatValues[0] = -1.0f;
        ValueArray* snapshot = CreateValueArray(layout, allocator);
        ValueArrayMask* snapshotMask = CreateValueArrayMask(layout, allocator);
        AvatarOutput output;
        output.m_OutputValues = CreateValueArray(layout, allocator);
        output.m_OutputValues->m_FloatValues[0] = 8.0f; // the first clip, sampled into the output

        const bool direct = BlendDynamicStates(*defaults, *mask, clips.data(), row.weights.data(), int32_t(clips.size()), *layer, snapshot,
                                               snapshotMask, row.toOutput ? &output : nullptr, false);
        EXPECT_EQ(direct, row.direct) << row.name;
        EXPECT_FLOAT_EQ(layer->m_FloatValues[0], row.layer) << row.name;
        if (!row.clips.empty())
        {
            EXPECT_FLOAT_EQ(snapshot->m_FloatValues[0], direct ? 8.0f : row.layer) << row.name;
            EXPECT_TRUE(snapshotMask->m_FloatValues[0]) << row.name;
        }
        if (!clips.empty())
        {
            EXPECT_EQ(clips[0]->m_FloatValues[0], row.clips[0]) << row.name << ": the first slot is given back";
        }

        DestroyValueArray(output.m_OutputValues, allocator);
        DestroyValueArrayMask(snapshotMask, allocator);
        DestroyValueArray(snapshot, allocator);
        DestroyValueArray(layer, allocator);
        for (ValueArray* clip : clips)
            DestroyValueArray(clip, allocator);
        DestroyValueArrayMask(mask, allocator);
        DestroyValueArray(defaults, allocator);
        DestroyValueArrayConstant(layout, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u) << row.name;
    }
}

// A later layer drives a hand only when the human has it, and the body pose only when its mask holds
// the root; layer 0 is copied under its mask into both poses.
TEST(LayerEvaluation, HumanLayers)
{
    human::Human human{};
    human.m_HasLeftHand = false;
    human.m_HasRightHand = true;
    human::HumanPose layer;
    human::HumanPoseClear(layer);
    layer.m_DoFArray[0] = 1.0f;
    layer.m_LeftHandPose.m_DoFArray[0] = 1.0f;
    layer.m_RightHandPose.m_DoFArray[0] = 1.0f;

    struct Row
    {
        const char* name;
        int32_t index;
        float weight;
        bool root;
        float fullBody, leftHand, rightHand, body;
    };
    const Row rows[] = {
        {"layer 0", 0, 0.0f, true, 1.0f, 1.0f, 1.0f, 1.0f},
        {"override with the root", 1, 1.0f, true, 1.0f, 0.0f, 1.0f, 1.0f},
        {"override without the root", 1, 1.0f, false, 1.0f, 0.0f, 1.0f, 0.0f},
        {"additive at half weight", 1, 0.5f, true, 0.5f, 0.0f, 0.5f, 0.5f},
        {"weight 0", 1, 0.0f, true, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        human::HumanPoseMask stored;
        stored.word0 = row.root ? 0xffffffffu : 0xfffffffeu;
        stored.word1 = 0x07ffffffu;
        const human::BodyMask mask = BodyMaskFrom(stored);
        EXPECT_EQ(mask.test(human::kMaskRootIndex), row.root);
        EXPECT_TRUE(mask.test(human::kMaskRightHand));
        human::HumanPose full, body;
        human::HumanPoseClear(full);
        human::HumanPoseClear(body);
        const bool additive = row.weight == 0.5f;
        AddHumanLayer(human, layer, mask, row.index, row.weight, additive, full, body);
        EXPECT_FLOAT_EQ(full.m_DoFArray[0], row.fullBody) << row.name;
        EXPECT_FLOAT_EQ(full.m_LeftHandPose.m_DoFArray[0], row.leftHand) << row.name;
        EXPECT_FLOAT_EQ(full.m_RightHandPose.m_DoFArray[0], row.rightHand) << row.name;
        EXPECT_FLOAT_EQ(body.m_DoFArray[0], row.body) << row.name;
    }
}

// One clip straight into the output; the other values at their defaults.
TEST(LayerEvaluation, OneClipGoesStraightToTheOutput)
{
    GenericAnimator a(1.0f, false);
    a.Step(0.1f);
    EXPECT_EQ(a.F(), 1.0f);
    EXPECT_TRUE(Float4Same(math::float4(2, 3, 4, 0), a.P()));
    EXPECT_EQ(a.G(), 20.0f);
    EXPECT_EQ(a.Speed(), 20.0f) << "the parameter follows its animated value";
    EXPECT_TRUE(a.controllerWorkspace->m_UnwrittenMask->m_FloatValues[1]);
    EXPECT_FALSE(a.controllerWorkspace->m_UnwrittenMask->m_FloatValues[0]);
    ASSERT_EQ(a.controllerWorkspace->m_BlendingClipCount, 1u);
    EXPECT_EQ(a.controllerWorkspace->m_BlendingClips[0].m_ControllerClipIndex, 0);
    EXPECT_EQ(a.controllerWorkspace->m_BlendingClips[0].m_Weight, 1.0f);
}

// In the transition the two states' clips are weighted 1 − b and b; a current state without clips
// leaves the next state at weight 1.
TEST(LayerEvaluation, TransitionsWeighTheStates)
{
    for (const float firstSeconds : {1.0f, 0.0f})
    {
        GenericAnimator a(firstSeconds, false);
        a.memory->m_Values->m_BoolValues[a.parameters.Slot("Go")] = true;
        a.Step(0.1f);
        a.Step(0.125f);
        ASSERT_TRUE(a.memory->m_StateMachineMemory[0]->m_InTransition);
        const float b = a.Blend();
        EXPECT_GT(b, 0.0f);
        EXPECT_LT(b, 1.0f);
        if (firstSeconds == 0.0f)
        {
            EXPECT_FLOAT_EQ(a.F(), 5.0f);
            EXPECT_FLOAT_EQ(a.G(), 7.0f);
            EXPECT_TRUE(Float4Same(math::float4(1, 1, 1, 0), a.P())) << "no clip animates it: the default";
        }
        else
        {
            EXPECT_FLOAT_EQ(a.F(), (1.0f - b) * 1.0f + b * 5.0f);
            EXPECT_FLOAT_EQ(a.G(), (1.0f - b) * 20.0f + b * 7.0f);
            EXPECT_FLOAT_EQ(a.P().y(), (1.0f - b) * 3.0f + b * 1.0f);
            ASSERT_EQ(a.controllerWorkspace->m_BlendingClipCount, 2u);
            EXPECT_FLOAT_EQ(a.controllerWorkspace->m_BlendingClips[0].m_Weight, 1.0f - b);
            EXPECT_FLOAT_EQ(a.controllerWorkspace->m_BlendingClips[1].m_Weight, b);
        }
        EXPECT_FLOAT_EQ(a.Speed(), a.G());
    }
}

// A second layer at 0.5 over layer 0's clip A: override moves towards clip B, additive adds B less
// its start values.
TEST(LayerEvaluation, SecondLayerOverrideAndAdditive)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        float f, g;
    };
    const Row rows[] = {
        {"override", 0, 1.0f + (5.0f - 1.0f) * 0.5f, 20.0f + (7.0f - 20.0f) * 0.5f},
        {"additive", 1, 1.0f + (5.0f - 4.0f) * 0.5f, 20.0f + 7.0f * 0.5f},
    };
    for (const Row& row : rows)
    {
        GenericAnimator a(1.0f, true, 1.0f, row.mode);
        a.Step(0.1f);
        EXPECT_FLOAT_EQ(a.F(), row.f) << row.name;
        EXPECT_FLOAT_EQ(a.G(), row.g) << row.name;
        EXPECT_TRUE(Float4Same(math::float4(2, 3, 4, 0), a.P())) << row.name;
    }
}

// Loop correction needs both loop flags: values move by (start − stop) × the normalised time.
TEST(LayerEvaluation, LoopCorrectionOnlyWithLoopBlend)
{
    for (const bool loopBlend : {false, true})
    {
        GenericAnimator a(1.0f, false);
        a.clipA.constant.m_LoopTime = true;
        a.clipA.constant.m_LoopBlend = loopBlend;
        a.Step(0.25f);
        const float n = a.controllerWorkspace->m_StateMachineOutputs[0]->m_CurrentState.m_NormalizedTime;
        EXPECT_GT(n, 0.0f);
        EXPECT_FLOAT_EQ(a.F(), loopBlend ? 1.0f + (4.0f - 2.0f) * n : 1.0f);
    }
}

// Gravity weight of a root-motion clip without a gravity curve: 1 only when the clip loop-blends its
// height.
TEST(LayerEvaluation, GravityFromLoopBlendPositionY)
{
    for (const bool loopBlendY : {false, true})
    {
        GenericAnimator a(1.0f, false, 1.0f, 0, 1);
        a.clipA.constant.m_LoopBlendPositionY = loopBlendY;
        a.Step(0.1f);
        EXPECT_EQ(a.output->m_OutputMotion->m_GravityWeight, loopBlendY ? 1.0f : 0.0f);
        EXPECT_EQ(a.F(), 1.0f);
    }
}

// Human layers: an additive layer's clip gives its pose less the clip's start pose, identity goals
// and no motion; the feet pivot follows the foot that moves less; with no time step nothing is
// measured and the pivot weight is even.
TEST(LayerEvaluation, HumanLayersAdditivePoseAndFeetPivot)
{
    {
        GenericAnimator a(1.0f, true, 1.0f, 1, 2);
        a.Step(0.1f);
        const BlendingState<true>& clips = *a.controllerWorkspace->m_ClipBlending;
        // Slot 0 was last used by layer 1's clip B.
        const human::HumanPose& pose = *clips.m_HumanPoseBlending[0];
        EXPECT_FLOAT_EQ(pose.m_DoFArray[0], 5.0f - 4.0f);
        for (const human::HumanGoal& goal : pose.m_GoalArray)
            EXPECT_TRUE(XformNear(math::xform(), goal.m_X, 0.0f));
        EXPECT_TRUE(XformNear(math::xform(), clips.m_MotionBlending[0]->m_DX, 0.0f));
        EXPECT_FLOAT_EQ(a.output->m_FullHumanPose->m_DoFArray[0], 0.5f * (5.0f - 4.0f));
        // Clip A moves the left foot only.
        EXPECT_GT(a.workspace->m_LeftFootSpeedT, 0.5f);
        EXPECT_EQ(a.workspace->m_RightFootSpeedT, 0.0f);
        EXPECT_GT(a.avatarMemory.m_PivotWeight, 0.5f);
    }
    {
        GenericAnimator a(1.0f, false, 1.0f, 0, 2);
        a.Step(0.0f);
        EXPECT_EQ(a.workspace->m_LeftFootSpeedT, 0.0f);
        EXPECT_EQ(a.workspace->m_LeftFootSpeedQ, 0.0f);
        EXPECT_EQ(a.avatarMemory.m_PivotWeight, 0.5f);
    }
}

// A go-to request naming state 0 (what playing the current state at a time writes) restarts the
// current state at that time; a step of 0 holds it and a negative step lowers it.
TEST(LayerEvaluation, GotoStateZeroRestartsTheCurrentState)
{
    GenericAnimator a(1.0f, false);
    a.Step(0.1f);
    a.Step(0.1f);
    a.requests[0].m_StateID = 0;
    a.requests[0].m_NormalizedTime = 0.5f;
    a.memory->m_StateMachineMemory[0]->m_ActiveGotoState = true;
    const BlendingClip& played = a.controllerWorkspace->m_BlendingClips[0];
    struct Row
    {
        float deltaTime, clipTime;
    };
    for (const Row row : {Row{0.1f, 0.5f}, Row{0.0f, 0.5f}, Row{-0.1f, 0.4f}})
    {
        a.Step(row.deltaTime);
        ASSERT_EQ(a.controllerWorkspace->m_BlendingClipCount, 1u);
        EXPECT_FLOAT_EQ(played.m_ClipTime, row.clipTime) << row.deltaTime;
        EXPECT_FLOAT_EQ(played.m_LeafClipTime, row.clipTime) << row.deltaTime;
        EXPECT_EQ(a.F(), 1.0f);
    }
}

// An interrupted transition plays its frozen result as the first clip; the values that result holds
// (P, which only the first state's clip animates) stay in the layer's read mask.
TEST(LayerEvaluation, InterruptedTransitionPlaysTheFrozenResult)
{
    GenericAnimator a(1.0f, false);
    a.memory->m_Values->m_BoolValues[a.parameters.Slot("Go")] = true;
    a.Step(0.1f);
    a.Step(0.125f);
    ASSERT_TRUE(a.memory->m_StateMachineMemory[0]->m_InTransition);
    const float frozenF = a.F();
    const math::float4 frozenP = a.P();
    ASSERT_GT(frozenP.y(), 1.0f);

    a.memory->m_Values->m_BoolValues[a.parameters.Slot("Back")] = true;
    a.Step(0.125f);
    ASSERT_TRUE(a.memory->m_StateMachineMemory[0]->m_InInterruptedTransition);
    const float b = a.Blend();
    EXPECT_FLOAT_EQ(a.F(), (1.0f - b) * frozenF + b * 5.0f);
    EXPECT_FLOAT_EQ(a.P().y(), (1.0f - b) * frozenP.y() + b * 1.0f);
}

// A controller read from its stored form, through the records: state S0 plays a clip moving F from 0
// to 1, S1 one moving it from 10 to 11, and S0 leaves at exit time 0.75 over a quarter of the state.
// Stepped at a tenth of the clip, F follows the first clip until the step that crosses 0.75, then the
// two clips mixed by that step's transition blend, then the second alone from the completing step.
TEST(LayerEvaluation, StoredControllerStepsThroughATransition)
{
    CountingAllocator allocator;
    MuscleClipFixture clips[2];
    clips[0].curves.Set(0, {}, 1, 2, 1.0f, 0.0f, {0.0f, 1.0f}, {});
    clips[1].curves.Set(0, {}, 1, 2, 1.0f, 0.0f, {10.0f, 11.0f}, {});
    statemachinetest::MachineConstant machine({1.0f, 1.0f});
    machine.AddTransition(0, 1, {statemachinetest::Condition(statemachine::kConditionModeExitTime, nullptr, 0.0f, 0.75f)}, 0.25f);
    machine.Finish();
    statemachinetest::Parameters parameters({{"Unused", kValueFloat}}, allocator);
    LayerConstant layer;
    layer.m_DefaultWeight = 1.0f;
    OffsetPtr<LayerConstant> layerPointer;
    layerPointer = &layer;
    OffsetPtr<statemachine::StateMachineConstant> machinePointer;
    machinePointer = &machine.constant;
    ControllerConstant source;
    source.m_LayerCount = 1;
    source.m_LayerArray = &layerPointer;
    source.m_StateMachineCount = 1;
    source.m_StateMachineArray = &machinePointer;
    source.m_Values = &parameters.constant;
    source.m_DefaultValues = parameters.values;

    memory::ChainedAllocator arena(4096);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(0, BuildTargetSelection()).InitWrite(sink);
        writer.SetUserData(static_cast<memory::Allocator*>(&arena));
        writer.Transfer(source, "Base");
        ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    ControllerConstant controller;
    {
        MemoryCacheReader stream(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(stream, 0, bytes.size());
        reader.SetUserData(static_cast<memory::Allocator*>(&arena));
        reader.Transfer(controller, "Base");
        reader.GetCachedReader().End();
    }
    ASSERT_TRUE(ValidateControllerConstant(&controller));

    AnimationSet* set = CreateAnimationSet(&controller, 2, allocator);
    ASSERT_NE(set, nullptr);
    int16_t floatCurves[1] = {0};
    for (uint32_t i = 0; i < 2; ++i)
    {
        clips[i].SetDeltas();
        set->m_ClipRecords[i].m_MuscleConstant = &clips[i].constant;
        set->m_ClipRecords[i].m_ControllerClipIndex = int32_t(i);
        set->m_ClipRecords[i].m_BoundCurveCount = 1;
        set->m_ClipRecords[i].m_Bindings.m_FloatCurves = floatCurves;
    }
    ValueArrayConstant* animated = CreateValueArrayConstant(kValueFloat, 1, allocator);
    ValueArray* defaults = CreateValueArray(animated, allocator);
    bool movesRoot[1] = {false};
    ControllerBindingConstant binding;
    binding.m_DynamicConstant = animated;
    binding.m_DynamicDefaults = defaults;
    binding.m_LayerMovesRootBone = movesRoot;
    binding.m_ControllerConstant = &controller;
    binding.m_AnimSet = set;
    AvatarConstant* avatar = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), allocator);
    binding.m_AvatarConstant = avatar;
    ControllerMemory* memory = CreateControllerMemory(&controller, avatar, set, animated, allocator);
    ControllerWorkspace* controllerWorkspace = CreateControllerWorkspace(&controller, avatar, set, animated, allocator);
    AnimationSetMemory* setMemory = CreateAnimationSetMemory(set, true, allocator);
    AvatarOutput* output = CreateAvatarOutput(avatar, true, allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, allocator);
    AvatarInput* input = CreateAvatarInput(avatar, allocator);
    input->m_GotoStateRequests = allocator.ConstructArray<statemachine::GotoStateRequest>(1);
    output->m_OutputValues = CreateValueArray(animated, allocator);
    AvatarMemory* avatarMemory = CreateAvatarMemory(avatar, allocator);
    avatarMemory->m_ControllerMemory = memory;
    workspace->m_ControllerWorkspace = controllerWorkspace;

    enum Phase { kFirst, kMixed, kSecond };
    Phase phase = kFirst;
    int mixedSteps = 0;
    for (int step = 1; step <= 12; ++step)
    {
        input->m_DeltaTime = 0.1f;
        EvaluateAvatarSM(avatar, input, output, avatarMemory, workspace, &controller, *set);
        EvaluateAvatarLayers(&binding, input, output, avatarMemory, workspace, setMemory);
        const statemachine::StateMachineOutput& machineOutput = *controllerWorkspace->m_StateMachineOutputs[0];
        const statemachine::StateMachineMemory& machineMemory = *memory->m_StateMachineMemory[0];
        const float current = machineOutput.m_CurrentState.m_NormalizedTime;
        const float f = output->m_OutputValues->m_FloatValues[0];
        if (machineMemory.m_InTransition)
        {
            EXPECT_NE(phase, kSecond) << step;
            phase = kMixed;
            ++mixedSteps;
            const float b = machineOutput.m_TransitionBlend;
            const float next = machineOutput.m_NextState.m_NormalizedTime;
            EXPECT_GT(b, 0.0f) << step;
            EXPECT_NEAR(f, (1.0f - b) * current + b * (10.0f + next), 1e-5f) << step;
        }
        else if (machineMemory.m_CurrentStateIndex == 0)
        {
            EXPECT_EQ(phase, kFirst) << step;
            EXPECT_LT(step, 8) << "the step crossing 0.75 starts the transition";
            EXPECT_NEAR(f, 0.1f * float(step), 1e-5f) << step;
        }
        else
        {
            EXPECT_NE(phase, kFirst) << step;
            phase = kSecond;
            // Only the second clip counts (in the completing step the first is still listed, at weight 0).
            const uint32_t count = controllerWorkspace->m_BlendingClipCount;
            ASSERT_GE(count, 1u) << step;
            const BlendingClip& played = controllerWorkspace->m_BlendingClips[count - 1];
            EXPECT_EQ(played.m_ControllerClipIndex, 1) << step;
            EXPECT_FLOAT_EQ(played.m_Weight, 1.0f) << step;
            if (count == 2)
            {
                EXPECT_EQ(controllerWorkspace->m_BlendingClips[0].m_Weight, 0.0f) << step;
            }
            EXPECT_NEAR(f, 10.0f + played.m_ClipTime, 1e-5f) << step;
        }
    }
    EXPECT_EQ(phase, kSecond);
    EXPECT_GE(mixedSteps, 1);

    DestroyAvatarMemory(avatarMemory, allocator);
    DestroyAvatarInput(input, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarOutput(output, allocator);
    DestroyAnimationSetMemory(setMemory, allocator);
    DestroyControllerWorkspace(controllerWorkspace, allocator);
    DestroyControllerMemory(memory, allocator);
    DestroyAvatarConstant(avatar, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(animated, allocator);
    for (uint32_t i = 0; i < 2; ++i)
        set->m_ClipRecords[i].m_Bindings.m_FloatCurves = nullptr;
    DestroyAnimationSet(set, allocator);
}

// A later layer whose state played no clip (its only clip has no run-time data) adds nothing, also
// when additive: its layer result still holds layer 0's pose of this frame.
TEST(LayerEvaluation, LaterLayerWithoutClipsAddsNothing)
{
    GenericAnimator a(1.0f, true, 1.0f, 1, 2);
    a.clipA.constant.m_IndexArray[kMuscleSlot] = 1; // the first body muscle follows F's curve: 1
    a.records[1].m_MuscleConstant = nullptr;
    a.Step(0.1f);
    ASSERT_EQ(a.controllerWorkspace->m_BlendingClipCount, 1u);
    EXPECT_FLOAT_EQ(a.output->m_FullHumanPose->m_DoFArray[0], 1.0f);
    EXPECT_FLOAT_EQ(a.output->m_BodyHumanPose->m_DoFArray[0], 1.0f);
}
} // namespace kinetra::animation
