/*
 * Assembles one animator from clips, state machines, a controller and an avatar, then runs it
 * frame by frame. The constructor fills the constant records first, because the memory, workspace
 * and output blocks are created from them. Step advances the state machines and then evaluates the
 * layers; the short accessors read what the last step left in the output, the controller memory
 * and the controller workspace. Many records point at sibling members, so a copied or moved struct
 * would still refer to the old object.
 */
#pragma once
// An animator's records over a small controller, built by hand: the forward-pass tests step it and
// the snapshot tests copy its memory.
#include <gtest/gtest.h>

#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/LayerEvaluation.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Runtime/kinetra/KinetraClipFixture.h"
#include "Tests/Runtime/kinetra/KinetraStateMachineFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

namespace kinetra::animation
{
// An animator over an avatar without root motion (kind 0), with a root-motion bone (1) or human (2).
// Animated values: floats F (default 10) and G (default 20), position P (default (1, 1, 1)). Clip A
// holds F = 1, P = (2, 3, 4) and moves the left foot goal along x at one unit per second (0 → 1);
// clip B holds F = 5, G = 7 and the first body muscle at 5 (start value 4); their
// start values (for additive layers and loop blending) are F 4, G 0 and their stop values F 2.
// Layer 0 runs machine 0 (S0 plays A, S1 plays B, S0 → S1 on "Go" over half a state); an optional
// layer 1 runs machine 1, whose state plays B (or nothing). The parameter "Speed" follows G.
struct GenericAnimator
{
    // Comes before parameters, which takes it in its initializer: members are constructed in
    // declaration order and destroyed in reverse, so the allocator also outlives them.
    CountingAllocator allocator;
    MuscleClipFixture clipA, clipB;
    // Each entry is the clip curve that feeds one animated value, or -1 if the clip leaves that
    // value alone. In clip A curve 0 is the foot goal, so F reads curve 1 and P starts at curve 2,
    // taking curves 2, 3 and 4.
    int16_t floatCurvesA[2] = {1, -1}, positionCurvesA[1] = {2}, floatCurvesB[2] = {0, 1}, positionCurvesB[1] = {-1};
    AnimationSetClip records[2];
    statemachinetest::MachineConstant machine0;
    statemachinetest::MachineConstant machine1;
    statemachinetest::Parameters parameters{{{"Go", kValueTrigger}, {"Back", kValueTrigger}, {"Speed", kValueFloat}}, allocator};
    ControllerConstant controller;
    LayerConstant layers[2];
    OffsetPtr<LayerConstant> layerPointers[2];
    OffsetPtr<statemachine::StateMachineConstant> machinePointers[2];
    AnimationSet set;
    // Indexed by the order of parameters: "Go" and "Back" have no animated counterpart, while
    // "Speed", at index 2, maps to animated value 1, which is G. Adding or reordering a parameter
    // means changing this table and m_ControllerValueCount too.
    int32_t controllerToDynamic[3] = {-1, -1, 1};
    ValueArrayConstant* animated = nullptr;
    ValueArray* defaults = nullptr;
    bool layerMovesRootBone[2] = {false, false};
    ControllerBindingConstant binding;
    AvatarConstant* avatar = nullptr;
    ControllerMemory* memory = nullptr;
    ControllerWorkspace* controllerWorkspace = nullptr;
    AnimationSetMemory* setMemory = nullptr;
    // Holds the skeleton and its pose, which the destructor does not free one by one; they last as
    // long as this member.
    memory::ChainedAllocator skeletons{4096};
    skeleton::Skeleton* avatarSkeleton = nullptr;
    human::Human human{};
    SkeletonTQSMap transformSlots[2];
    AvatarInput input;
    AvatarMemory avatarMemory;
    AvatarMemory* live = &avatarMemory; // the memory the steps evaluate
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;
    statemachine::GotoStateRequest requests[2];

    // firstStateSeconds is the length of S0, while S1 lasts one second; both states of machine 1
    // last secondLayerSeconds. Any kind other than 0 or 1 builds the human avatar.
    GenericAnimator(float firstStateSeconds, bool secondLayer, float secondLayerSeconds = 1.0f, int32_t secondLayerMode = 0, int kind = 0)
        : machine0({firstStateSeconds, 1.0f}), machine1({secondLayerSeconds, secondLayerSeconds})
    {
        // One sampled curve with the values 0 and 1, followed by four constant curves 1, 2, 3 and
        // 4, which makes the five bound curves recorded below.
        clipA.curves.Set(0, {}, 1, 2, 1.0f, 0.0f, {0.0f, 1.0f}, {1.0f, 2.0f, 3.0f, 4.0f});
        clipA.SetDeltas();
        // Deltas are indexed by curve, so entry 1 belongs to F: start 4, stop 2.
        clipA.deltas[1] = {4.0f, 2.0f};
        clipA.constant.m_IndexArray[kGoalSlot] = 0;
        clipB.curves.Set(0, {}, 0, 0, 0.0f, 0.0f, {}, {5.0f, 7.0f});
        clipB.SetDeltas();
        clipB.deltas[0] = {4.0f, 2.0f};
        // The muscle shares curve 0 with F, so both read 5 and both start from 4.
        clipB.constant.m_IndexArray[kMuscleSlot] = 0;
        records[0].m_MuscleConstant = &clipA.constant;
        records[0].m_ControllerClipIndex = 0;
        records[0].m_BoundCurveCount = 5;
        records[0].m_Bindings.m_FloatCurves = floatCurvesA;
        records[0].m_Bindings.m_PositionCurves = positionCurvesA;
        records[1].m_MuscleConstant = &clipB.constant;
        records[1].m_ControllerClipIndex = 1;
        records[1].m_BoundCurveCount = 2;
        records[1].m_Bindings.m_FloatCurves = floatCurvesB;
        records[1].m_Bindings.m_PositionCurves = positionCurvesB;

        // "Back" is checked first, so it may interrupt the transition "Go" starts, which is not atomic.
        machine0.AddTransition(0, 1, {statemachinetest::Condition(statemachine::kConditionModeIf, "Back")}, 0.5f);
        machine0.AddTransition(0, 1, {statemachinetest::Condition(statemachine::kConditionModeIf, "Go")}, 0.5f).m_Atomic = false;
        machine0.Finish();
        machine1.Finish();
        // Layer 1 begins in its second state rather than its first.
        machine1.constant.m_DefaultState = 1;
        layers[0].m_DefaultWeight = 1.0f;
        layers[1].m_StateMachineIndex = 1;
        layers[1].m_DefaultWeight = 0.5f;
        layers[1].m_LayerBlendingMode = secondLayerMode;
        for (int i = 0; i < 2; ++i)
        {
            // Both layers get the same mask, with 32 + 27 = 59 bits set, so the mask never
            // accounts for a difference between them.
            layers[i].m_BodyMask.word0 = 0xffffffffu;
            layers[i].m_BodyMask.word1 = 0x07ffffffu;
            layerPointers[i] = &layers[i];
        }
        machinePointers[0] = &machine0.constant;
        machinePointers[1] = &machine1.constant;
        // The second layer's records are filled in either way; these counts alone decide whether
        // the controller has it.
        controller.m_LayerCount = secondLayer ? 2 : 1;
        controller.m_LayerArray = layerPointers;
        controller.m_StateMachineCount = secondLayer ? 2 : 1;
        controller.m_StateMachineArray = machinePointers;
        controller.m_Values = &parameters.constant;
        controller.m_DefaultValues = parameters.values;

        animated = CreateValueArrayConstant(kValueFloat, 3, allocator);
        // The constant was created as three floats. The third becomes position 0, since indices
        // count within a type, and this has to happen before any value array is created from the
        // constant.
        animated->m_ValueArray[2].m_Type = kValuePosition;
        animated->m_ValueArray[2].m_Index = 0;
        defaults = CreateValueArray(animated, allocator);
        defaults->m_FloatValues[0] = 10.0f;
        defaults->m_FloatValues[1] = 20.0f;
        defaults->m_PositionValues[0] = math::float4(1, 1, 1, 0);
        set.m_BlendStateCapacity = 4;
        // Copied from the controller, so the layer count must already be set.
        set.m_ControllerLayerCount = controller.m_LayerCount;
        set.m_ClipRecordCount = 2;
        set.m_ClipRecords = records;
        set.m_ControllerValueCount = 3;
        set.m_ControllerToDynamicIndex = controllerToDynamic;
        set.m_DynamicValueConstant = animated;
        set.m_IntegerRemapByteStride = 4;
        binding.m_DynamicConstant = animated;
        binding.m_DynamicDefaults = defaults;
        // Stores only the address; the flags themselves are set further down, once the avatar
        // exists.
        binding.m_LayerMovesRootBone = layerMovesRootBone;
        binding.m_ControllerConstant = &controller;
        binding.m_AnimSet = &set;
        // Avatar skeleton: a root and the root-motion bone under it; the human uses the same nodes.
        avatarSkeleton = skeleton::CreateSkeleton(2, 0, skeletons);
        avatarSkeleton->m_Node[1].m_ParentId = 0;
        avatarSkeleton->m_ID[1] = 1;
        skeleton::SkeletonPose* avatarPose = skeleton::CreateSkeletonPose(avatarSkeleton, skeletons);
        human.m_Skeleton = avatarSkeleton;
        // Kind 0 passes no skeleton at all, kind 1 names node 1 as the root-motion bone, and kind
        // 2 passes the human with -1 for that bone.
        if (kind == 0)
            avatar = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), allocator);
        else if (kind == 1)
            avatar = CreateAvatarConstant(avatarSkeleton, avatarPose, avatarPose, nullptr, avatarSkeleton, 1, math::xform(), allocator);
        else
            avatar = CreateAvatarConstant(avatarSkeleton, avatarPose, avatarPose, &human, nullptr, -1, math::xform(), allocator);
        binding.m_AvatarConstant = avatar;
        binding.m_TransformSlots = transformSlots;
        layerMovesRootBone[0] = layerMovesRootBone[1] = kind == 1;
        workspace = CreateAvatarWorkspace(avatar, allocator);

        // From here on the blocks are created from the controller, avatar, set and value constant,
        // so changes to their counts or types belong above this line.
        memory = CreateControllerMemory(&controller, avatar, &set, animated, allocator);
        controllerWorkspace = CreateControllerWorkspace(&controller, avatar, &set, animated, allocator);
        setMemory = CreateAnimationSetMemory(&set, true, allocator);
        output = CreateAvatarOutput(avatar, true, allocator);
        output->m_OutputValues = CreateValueArray(animated, allocator);
        // avatarMemory is a plain member, so its controller memory is attached by hand; Step needs
        // this link and the workspace's one below.
        avatarMemory.m_ControllerMemory = memory;
        workspace->m_ControllerWorkspace = controllerWorkspace;
        input.m_GotoStateRequests = requests;
    }
    ~GenericAnimator()
    {
        // The requests are an array inside this struct, not a block from the allocator, so the
        // input lets go of them first. After that, blocks go before the constants they were
        // created from, with animated last.
        input.m_GotoStateRequests = nullptr;
        DestroyAvatarWorkspace(workspace, allocator);
        DestroyAvatarOutput(output, allocator);
        DestroyAnimationSetMemory(setMemory, allocator);
        DestroyControllerWorkspace(controllerWorkspace, allocator);
        DestroyControllerMemory(memory, allocator);
        DestroyAvatarConstant(avatar, allocator);
        DestroyValueArray(defaults, allocator);
        DestroyValueArrayConstant(animated, allocator);
    }

    // The state machines run first because the layers blend the states and transitions they settle
    // on.
    void Step(float deltaTime)
    {
        input.m_DeltaTime = deltaTime;
        EvaluateAvatarSM(avatar, &input, output, live, workspace, &controller, set);
        // Counted after the state machines have run, so the no-allocation check covers the layer
        // evaluation alone.
        const size_t requestsBefore = allocator.RequestCount();
        EvaluateAvatarLayers(&binding, &input, output, live, workspace, setMemory);
        // Cleared only after both calls, so the whole first step sees the flag as it was.
        live->m_FirstEval = false;
        EXPECT_EQ(requestsBefore, allocator.RequestCount()) << "evaluation allocated";
    }
    float F() const { return output->m_OutputValues->m_FloatValues[0]; }
    float G() const { return output->m_OutputValues->m_FloatValues[1]; }
    math::float4 P() const { return output->m_OutputValues->m_PositionValues[0]; }
    // Reads the fixture's own controller memory, not the one behind live, so it does not follow a
    // test that points live at a different controller memory.
    float Speed() const { return memory->m_Values->m_FloatValues[parameters.Slot("Speed")]; }
    // Covers machine 0 only, and means something only after a Step.
    float Blend() const { return controllerWorkspace->m_StateMachineOutputs[0]->m_TransitionBlend; }
};
} // namespace kinetra::animation
