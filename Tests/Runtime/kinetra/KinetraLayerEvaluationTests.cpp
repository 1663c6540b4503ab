// The controller side of the forward pass: state machines stepped with per-motion-set timing weights
// and triggers reset after all of them, clip curves turned into values, per-clip results blended
// (a single full-weight clip of layer 0 stays in the output), and human layers laid over each other.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/LayerEvaluation.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanPose.h"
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
} // namespace kinetra::animation
