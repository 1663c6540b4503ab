// The per-animator evaluation records: which parts exist for an empty, a generic root-motion and a
// human avatar, what they start at, and that every create gives back all it took, also when the
// allocator refuses part way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Tests/Runtime/kinetra/KinetraClipFixture.h"
#include "Tests/Runtime/kinetra/KinetraStateMachineFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

namespace kinetra::animation
{

namespace
{
// Makes one node per id in list order, so an id's place in the list is its node index. The
// expected index arrays below rely on this.
skeleton::Skeleton* SkeletonWithIds(std::initializer_list<uint32_t> ids, memory::Allocator& allocator)
{
    skeleton::Skeleton* result = skeleton::CreateSkeleton(uint32_t(ids.size()), 0, allocator);
    uint32_t i = 0;
    for (uint32_t id : ids)
        result->m_ID[i++] = id;
    return result;
}

// Refuses request 0, 1, 2, ... until create succeeds: every refusal must give null and keep nothing.
// Returns the successful record's request count.
size_t ExpectRefusalsKeepNothing(CountingAllocator& allocator, const std::function<bool()>& createAndDestroy)
{
    // The loop ends only when the callback reports success, so the callback must be able to
    // succeed once no request of its own is refused.
    for (size_t refused = 0;; ++refused)
    {
        allocator.RefuseRequest(refused);
        // The callback destroys whatever it got before returning, including the null of a refused
        // create, so the destroy functions must accept null. The allocator must hold nothing on
        // entry, as the live count is compared with zero.
        const bool created = createAndDestroy();
        EXPECT_EQ(allocator.LiveCount(), 0u) << "refused request " << refused;
        if (created)
        {
            // Puts the refused number out of reach, so the caller can go on using the allocator.
            allocator.RefuseRequest(SIZE_MAX);
            // Requests count from 0, so the first number that is not reached equals the number
            // made: a create with four requests fails for 0 to 3 and returns 4 here.
            return refused;
        }
    }
}

// Avatars of the three kinds over one avatar skeleton (ids 5, 10, 30, 40): none, generic with the
// root-motion chain (ids 5, 30), human (human skeleton ids 10, 20, 30).
struct Avatars
{
    // Must stay the first member: the skeletons and the pose below are allocated from it in their
    // initializers, which run in declaration order.
    memory::ChainedAllocator records{4096};
    skeleton::Skeleton* avatarSkeleton = SkeletonWithIds({5, 10, 30, 40}, records);
    skeleton::SkeletonPose* avatarPose = skeleton::CreateSkeletonPose(avatarSkeleton, records);
    skeleton::Skeleton* chain = SkeletonWithIds({5, 30}, records);
    skeleton::Skeleton* humanSkeleton = SkeletonWithIds({10, 20, 30}, records);
    human::Human human{};

    Avatars() { human.m_Skeleton = humanSkeleton; }

    // Kind 0 has no parts, 1 is generic with a root-motion bone, and any other value is human.
    // Kind 1 passes bone index 2, the node with id 30, which also ends the chain. The tests index
    // or describe their rows by these numbers.
    AvatarConstant* Create(int kind, memory::Allocator& allocator)
    {
        switch (kind)
        {
        case 0:
            return CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), allocator);
        case 1:
            return CreateAvatarConstant(avatarSkeleton, avatarPose, avatarPose, nullptr, chain, 2, math::xform(), allocator);
        default:
            return CreateAvatarConstant(avatarSkeleton, avatarPose, avatarPose, &human, nullptr, -1, math::xform(), allocator);
        }
    }
};

// A null array becomes an empty vector, so the rows can write a part that does not exist as {}.
std::vector<int32_t> Indices(const OffsetPtr<int32_t>& array, uint32_t count)
{
    return array.IsNull() ? std::vector<int32_t>() : std::vector<int32_t>(array.Get(), array.Get() + count);
}
} // namespace

TEST(EvaluationRecords, AvatarConstantIndexArraysByKind)
{
    Avatars avatars;
    struct Row
    {
        const char* name;
        std::vector<int32_t> human, reverse, rootMotion;
    };
    // Human ids 10, 20, 30 looked up among avatar ids 5, 10, 30, 40 give 1, -1, 2, since 20 has no
    // avatar node. The reverse array has one entry per avatar node: 10 maps to 0, 30 to 2, and 5
    // and 40 to -1. The root-motion chain 5, 30 gives 0, 2.
    const Row rows[] = {
        {"nothing", {}, {}, {}},
        {"generic with a root-motion bone", {}, {}, {0, 2}},
        {"human", {1, -1, 2}, {-1, 0, 2, -1}, {}},
    };
    // The kind is also the row index, so the rows must keep the order of Avatars::Create.
    for (int kind = 0; kind < 3; ++kind)
    {
        CountingAllocator allocator;
        AvatarConstant* avatar = avatars.Create(kind, allocator);
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(Indices(avatar->m_HumanSkeletonIndexArray, avatar->m_HumanSkeletonIndexCount), rows[kind].human) << rows[kind].name;
        EXPECT_EQ(Indices(avatar->m_HumanSkeletonReverseIndexArray, avatar->m_HumanSkeletonReverseIndexCount), rows[kind].reverse)
            << rows[kind].name;
        EXPECT_EQ(Indices(avatar->m_RootMotionSkeletonIndexArray, avatar->m_RootMotionSkeletonIndexCount), rows[kind].rootMotion)
            << rows[kind].name;
        // No kind gets this pose at creation, not even the generic one that has a root-motion
        // chain.
        EXPECT_TRUE(avatar->m_RootMotionSkeletonPose.IsNull());
        DestroyAvatarConstant(avatar, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u);
        // Starts only after the first avatar is destroyed, because the helper expects a live count
        // of zero after each try.
        ExpectRefusalsKeepNothing(allocator, [&] {
            AvatarConstant* again = avatars.Create(kind, allocator);
            DestroyAvatarConstant(again, allocator);
            return again != nullptr;
        });
    }
}

// Which avatar records exist per avatar kind, and their starting values.
TEST(EvaluationRecords, AvatarRecordsByKind)
{
    Avatars avatars;
    struct Row
    {
        int kind;
        bool hierarchy;
        bool skeletonPose, motion, human, rootMotionPoses;
    };
    // The output skeleton pose needs an avatar skeleton and no hierarchy. Motion exists for kinds
    // 1 and 2, the human poses only for 2, and the root-motion poses only for 1. The hierarchy
    // flag changes nothing but the skeleton pose.
    const Row rows[] = {
        {0, true, false, false, false, false},  {0, false, false, false, false, false}, {1, true, false, true, false, true},
        {1, false, true, true, false, true},    {2, true, true, true, true, false},      {2, false, true, true, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << ", hierarchy " << row.hierarchy);
        CountingAllocator allocator;
        AvatarConstant* avatar = avatars.Create(row.kind, allocator);

        AvatarOutput* output = CreateAvatarOutput(avatar, row.hierarchy, allocator);
        ASSERT_NE(output, nullptr);
        // Starts without values even when everything else exists. They are attached further down,
        // as a later step would do it.
        EXPECT_EQ(output->m_OutputValues, nullptr);
        EXPECT_EQ(output->m_OutputSkeletonPose != nullptr, row.skeletonPose);
        if (output->m_OutputSkeletonPose)
        {
            // Sized by the avatar skeleton's 4 nodes.
            EXPECT_EQ(output->m_OutputSkeletonPose->m_Count, 4u);
        }
        EXPECT_EQ(output->m_OutputMotion != nullptr, row.motion);
        EXPECT_EQ(output->m_BodyHumanPose != nullptr, row.human);
        EXPECT_EQ(output->m_FullHumanPose != nullptr, row.human);

        AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, allocator);
        ASSERT_NE(workspace, nullptr);
        EXPECT_EQ(workspace->m_HumanLocalPose != nullptr, row.human);
        EXPECT_EQ(workspace->m_HumanGlobalPose != nullptr, row.human);
        EXPECT_EQ(workspace->m_HumanScratchPose != nullptr, row.human);
        EXPECT_EQ(workspace->m_ScratchHumanPose != nullptr, row.human);
        if (row.human)
        {
            // Sized by the human skeleton's 3 nodes, not the avatar skeleton's 4.
            EXPECT_EQ(workspace->m_HumanLocalPose->m_Count, 3u);
        }
        EXPECT_EQ(workspace->m_RootMotionLocalPose != nullptr, row.rootMotionPoses);
        EXPECT_EQ(workspace->m_RootMotionGlobalPose != nullptr, row.rootMotionPoses);
        EXPECT_EQ(workspace->m_LeftFootSpeedT, 0.0f);
        EXPECT_FALSE(workspace->m_IKOnFeet);

        AvatarMemory* memory = CreateAvatarMemory(avatar, allocator);
        ASSERT_NE(memory, nullptr);
        // The controller's memory is a separate record and is not made along with the avatar's.
        EXPECT_TRUE(memory->m_ControllerMemory.IsNull());
        EXPECT_EQ(memory->m_PivotWeight, 0.5f);
        EXPECT_TRUE(memory->m_FirstEval);
        EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
        // The avatar transform starts with w = 1 in its rotation, as an identity quaternion has,
        // not with all lanes zero.
        EXPECT_EQ(memory->m_AvatarX.q.w(), 1.0f);

        AvatarInput* input = CreateAvatarInput(avatar, allocator);
        ASSERT_NE(input, nullptr);
        // The target index starts at -1, not 0, because 0 would be a usable index.
        EXPECT_EQ(input->m_TargetIndex, -1);
        EXPECT_EQ(input->m_TargetTime, 1.0f);
        EXPECT_EQ(input->m_FeetPivotWeight, 1.0f);
        // What the animator adds later is the destroy's to give back.
        input->m_GotoStateRequests = allocator.ConstructArray<statemachine::GotoStateRequest>(2);
        // The layout is needed only to size the value array. It is given back at once, while the
        // array stays with the output until DestroyAvatarOutput.
        ValueArrayConstant* values = CreateValueArrayConstant(kValueFloat, 2, allocator);
        output->m_OutputValues = CreateValueArray(values, allocator);
        DestroyValueArrayConstant(values, allocator);

        // The avatar constant goes last, after the records that were created from it. The count
        // then also proves that the requests and output values added above were released with
        // their owners.
        DestroyAvatarInput(input, allocator);
        DestroyAvatarMemory(memory, allocator);
        DestroyAvatarWorkspace(workspace, allocator);
        DestroyAvatarOutput(output, allocator);
        DestroyAvatarConstant(avatar, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u);

        // The avatar shared by all the tries lives in the other allocator. In this one it would
        // keep the live count above zero and fail every check of the helper.
        CountingAllocator refusing;
        AvatarConstant* shared = avatars.Create(row.kind, allocator);
        ExpectRefusalsKeepNothing(refusing, [&] {
            AvatarWorkspace* w = CreateAvatarWorkspace(shared, refusing);
            DestroyAvatarWorkspace(w, refusing);
            return w != nullptr;
        });
        // Runs on the same allocator as the workspace tries, which left it empty and with no
        // refusal pending.
        ExpectRefusalsKeepNothing(refusing, [&] {
            AvatarOutput* o = CreateAvatarOutput(shared, row.hierarchy, refusing);
            DestroyAvatarOutput(o, refusing);
            return o != nullptr;
        });
        DestroyAvatarConstant(shared, allocator);
    }
}

namespace
{
// A controller of two layers (default weights 1 and 0.5) on one state machine of one state, with a
// float, a bool, a trigger and an int parameter, and room for six clips per layer.
struct Controller
{
    // The allocators come before the members that allocate from them, as members are built in
    // declaration order. The controller points into this object's own arrays, so an instance must
    // stay where it was built.
    memory::ChainedAllocator records{4096};
    CountingAllocator fixtureAllocator;
    statemachinetest::MachineConstant machine{{1.0f}};
    statemachinetest::Parameters parameters{
        {{"Speed", kValueFloat}, {"Grounded", kValueBool}, {"Jump", kValueTrigger}, {"Mode", kValueInt}}, fixtureAllocator};
    ControllerConstant controller;
    OffsetPtr<LayerConstant> layerPointers[2];
    LayerConstant layers[2];
    OffsetPtr<statemachine::StateMachineConstant> machinePointer;
    AnimationSet set;
    ValueArrayConstant* animated = nullptr;

    Controller()
    {
        machine.Finish();
        // These become the parameter defaults that a new controller memory has to start from.
        // Grounded and Jump are left as the fixture made them.
        parameters.SetFloat("Speed", 0.75f);
        parameters.SetInt("Mode", 3);
        layers[0].m_DefaultWeight = 1.0f;
        layers[1].m_DefaultWeight = 0.5f;
        // The controller reaches its layers through an array of pointers, so each layer has to be
        // linked here before the array is handed over.
        for (int i = 0; i < 2; ++i)
            layerPointers[i] = &layers[i];
        machinePointer = &machine.constant;
        controller.m_LayerCount = 2;
        controller.m_LayerArray = layerPointers;
        controller.m_StateMachineCount = 1;
        controller.m_StateMachineArray = &machinePointer;
        controller.m_Values = &parameters.constant;
        controller.m_DefaultValues = parameters.values;
        // The capacity counts per layer: 6 clips on 2 layers make the 12 clip records that the
        // workspace test walks.
        set.m_BlendStateCapacity = 6;
        set.m_ControllerLayerCount = 2;
        // Animated values: two floats and a position.
        animated = CreateValueArrayConstant(kValueFloat, 3, records);
        // The third value becomes the first position, so its index is 0 again. Records sized by
        // this layout hold 2 floats and 1 position.
        animated->m_ValueArray[2].m_Type = kValuePosition;
        animated->m_ValueArray[2].m_Index = 0;
    }
};
} // namespace

TEST(EvaluationRecords, ControllerRecordsStartAtTheDefaultsAndHoldMotionOnlyWhereTheAvatarHasIt)
{
    Controller c;
    Avatars avatars;
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(testing::Message() << "avatar kind " << kind);
        // A human avatar has motion too, so kind 2 sets both flags and kind 1 only the first.
        const bool motion = kind != 0, human = kind == 2;
        CountingAllocator allocator;
        // Allocated from the controller fixture's records and not from the counting allocator, so
        // the live count below covers just the controller records.
        AvatarConstant* avatar = avatars.Create(kind, c.records);

        ControllerMemory* memory = CreateControllerMemory(&c.controller, avatar, &c.set, c.animated, allocator);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->m_LayerCount, 2u);
        EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
        EXPECT_EQ(memory->m_LayerWeights[1], 0.5f);
        // Parameters are stored by type: Speed is float 0, and Mode is int 0 although it is the
        // fourth parameter.
        EXPECT_EQ(memory->m_Values->m_FloatValues[0], 0.75f);
        EXPECT_EQ(memory->m_Values->m_IntValues[0], 3);
        ASSERT_EQ(memory->m_StateMachineCount, 1u);
        EXPECT_FALSE(memory->m_StateMachineMemory[0].IsNull());
        // There is one such state per layer. Its size comes from the animated values (2 floats, 1
        // position) and not from the controller's four parameters.
        for (uint32_t l = 0; l < 2; ++l)
        {
            const BlendingState<false>& state = memory->m_InteruptedTransitionsBlendingStateArray[l];
            EXPECT_EQ(state.m_DynamicValuesBlending->m_FloatCount, 2u);
            EXPECT_EQ(state.m_DynamicValuesBlendingMask->m_PositionCount, 1u);
            EXPECT_EQ(!state.m_MotionBlending.IsNull(), motion);
            EXPECT_EQ(!state.m_HumanPoseBlending.IsNull(), human);
            EXPECT_EQ(state.m_BlendFactor, 0.0f);
        }

        ControllerWorkspace* workspace = CreateControllerWorkspace(&c.controller, avatar, &c.set, c.animated, allocator);
        ASSERT_NE(workspace, nullptr);
        ASSERT_EQ(workspace->m_StateMachineCount, 1u);
        EXPECT_NE(workspace->m_StateMachineOutputs[0], nullptr);
        EXPECT_NE(workspace->m_StateMachineWorkspaces[0], nullptr);
        EXPECT_EQ(workspace->m_MotionSetTimingWeights[0], 0.0f);
        // The true form keeps arrays with one entry per clip, where the false form checked above
        // keeps a single record of each part.
        const BlendingState<true>& clips = *workspace->m_ClipBlending;
        // Six entries are the capacity of one layer, not the 12 of both layers together.
        ASSERT_EQ(clips.m_BlendingCount, 6u);
        // Without motion or a human the array itself is null, not an array of null entries.
        EXPECT_EQ(clips.m_MotionBlending != nullptr, motion);
        EXPECT_EQ(clips.m_HumanPoseBlending != nullptr, human);
        for (uint32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(clips.m_DynamicValuesBlending[i]->m_PositionCount, 1u);
            EXPECT_EQ(clips.m_BlendFactor[i], 0.0f);
            // The left side guards the read: without motion there is no array to index, and ||
            // stops before reaching it. The next line does the same for the human poses.
            EXPECT_TRUE(!motion || clips.m_MotionBlending[i] != nullptr);
            EXPECT_TRUE(!human || clips.m_HumanPoseBlending[i] != nullptr);
        }
        EXPECT_FALSE(workspace->m_LayerBlending.m_DynamicValuesBlending.IsNull());
        // Layer blending has values but no mask of its own, unlike the per-layer states in the
        // memory.
        EXPECT_TRUE(workspace->m_LayerBlending.m_DynamicValuesBlendingMask.IsNull());
        EXPECT_EQ(!workspace->m_LayerBlending.m_MotionBlending.IsNull(), motion);
        EXPECT_EQ(!workspace->m_LayerBlending.m_HumanPoseBlending.IsNull(), human);
        // Covers 6 clips for each of the 2 layers. Both indices start at -1, so an unused record
        // cannot pass for clip 0 or layer 0.
        for (uint32_t i = 0; i < 12; ++i)
        {
            EXPECT_EQ(workspace->m_BlendingClips[i].m_ControllerClipIndex, -1);
            EXPECT_EQ(workspace->m_BlendingClips[i].m_LayerIndex, -1);
        }
        EXPECT_EQ(workspace->m_BlendingClipCount, 0u);
        EXPECT_NE(workspace->m_ConsumedTriggers, nullptr);
        // Shaped like the animated values, which hold 2 floats, while the parameters hold just
        // one.
        EXPECT_EQ(workspace->m_ClipReadMask->m_FloatCount, 2u);
        EXPECT_FALSE(workspace->m_IKStepPending);
        EXPECT_FALSE(workspace->m_WriteStepPending);

        DestroyControllerWorkspace(workspace, allocator);
        DestroyControllerMemory(memory, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u);

        // The memory and the workspace are tried separately, so a part that one of them leaves
        // behind is not mistaken for the other's.
        ExpectRefusalsKeepNothing(allocator, [&] {
            ControllerMemory* m = CreateControllerMemory(&c.controller, avatar, &c.set, c.animated, allocator);
            DestroyControllerMemory(m, allocator);
            return m != nullptr;
        });
        ExpectRefusalsKeepNothing(allocator, [&] {
            ControllerWorkspace* w = CreateControllerWorkspace(&c.controller, avatar, &c.set, c.animated, allocator);
            DestroyControllerWorkspace(w, allocator);
            return w != nullptr;
        });
    }
}

// Asking for human poses brings the motion array with it: the third row passes motion = false and
// still expects that array.
TEST(EvaluationRecords, BlendingStateRows)
{
    struct Row
    {
        bool motion, human;
    };
    for (const Row row : {Row{false, false}, Row{true, false}, Row{false, true}})
    {
        CountingAllocator allocator;
        BlendingState<true>* state = CreateBlendingState(3, row.motion, row.human, allocator);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->m_BlendingCount, 3u);
        EXPECT_EQ(state->m_MotionBlending != nullptr, row.motion || row.human);
        EXPECT_EQ(state->m_HumanPoseBlending != nullptr, row.human);
        // Only the arrays are made here, and their entries start null. DestroyBlendingState must
        // therefore cope with entries that were never filled.
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(state->m_DynamicValuesBlending[i], nullptr);
        DestroyBlendingState(state, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u);
    }
}

// One clip memory per clip with a muscle constant, sized by its bound or its full curve count.
TEST(EvaluationRecords, AnimationSetMemorySizesClipMemories)
{
    // Supplies the muscle constant of the first clip. The second clip has none, but still takes a
    // slot in the memory array, which stays null.
    MuscleClipFixture withData;
    // 1 streamed, 2 dense and 5 constant curves.
    KeyStreamWriter stream;
    // The only streamed curve has one key, with a constant value of 1, and an empty closing frame
    // at infinity ends the stream.
    stream.Frame(0.0f, {{0, 0, 0, 0, 1}}).Frame(INFINITY, {});
    withData.curves.Set(1, stream.Words(), 2, 1, 1.0f, 0.0f, {0.0f, 0.0f}, {1, 2, 3, 4, 5});
    AnimationSetClip clips[2];
    clips[0].m_MuscleConstant = &withData.constant;
    // Bound curves count streamed first, then dense, then constant: 5 - 1 - 2 leaves 2 constants.
    // With the full count of 8 the same sum leaves 5.
    clips[0].m_BoundCurveCount = 5;
    AnimationSet set;
    set.m_ClipRecordCount = 2;
    set.m_ClipRecords = clips;

    for (const bool bound : {true, false})
    {
        CountingAllocator allocator;
        // The flag picks the bound count of each clip when true and its full curve count when
        // false.
        AnimationSetMemory* memory = CreateAnimationSetMemory(&set, bound, allocator);
        ASSERT_NE(memory, nullptr);
        ASSERT_EQ(memory->m_ClipMemoryCount, 2u);
        ASSERT_NE(memory->m_ClipMemories[0], nullptr);
        EXPECT_EQ(memory->m_ClipMemories[0]->m_ConstantClipValueCount, bound ? 2 : 5);
        EXPECT_EQ(memory->m_ClipMemories[1], nullptr);
        // One output serves all the clips of the set, so it is checked once and not per clip.
        ASSERT_NE(memory->m_SharedClipOutput, nullptr);
        EXPECT_NE(memory->m_SharedClipOutput->m_Values, nullptr);
        DestroyAnimationSetMemory(memory, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u);
        // The set and its clips belong to the test, so each try allocates and releases only the
        // memory record.
        ExpectRefusalsKeepNothing(allocator, [&] {
            AnimationSetMemory* m = CreateAnimationSetMemory(&set, bound, allocator);
            DestroyAnimationSetMemory(m, allocator);
            return m != nullptr;
        });
    }

    // No clips: no memories, an output without values.
    AnimationSet empty;
    CountingAllocator allocator;
    // An empty set still gives a record and a shared output, so callers need no special case for
    // null. Only the arrays inside are missing.
    AnimationSetMemory* memory = CreateAnimationSetMemory(&empty, true, allocator);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_ClipMemories, nullptr);
    EXPECT_EQ(memory->m_SharedClipOutput->m_Values, nullptr);
    DestroyAnimationSetMemory(memory, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

// Older stored constants name some fields differently; only those renames are allowed.
TEST(EvaluationRecords, OlderFieldNamesOfTheConstants)
{
    // The global table has to exist before the two InitializeClass calls, whose renames are looked
    // up in it below, and must last until the final lookup.
    InitializeGlobalNameConversion();
    AvatarConstant::InitializeClass();
    ControllerConstant::InitializeClass();
    // The refused rows mix parts of allowed ones: a known old name with another field's new name,
    // and a rename of AvatarConstant asked for on ControllerConstant. A rename thus holds only for
    // its exact type, old name and new name.
    const struct
    {
        const char* type;
        const char* oldName;
        const char* newName;
        bool allowed;
    } renames[] = {
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton", true},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose", true},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeletonPose", false},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount", true},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray", true},
        {"ControllerConstant", "m_Skeleton", "m_AvatarSkeleton", false},
    };
    for (const auto& r : renames)
        EXPECT_EQ(r.allowed, GetAllowNameConversions()->IsAllowed(r.type, r.oldName, r.newName)) << r.type << " " << r.oldName;
    // Removes the global table again, so the renames do not carry over into tests that run later
    // in the same process.
    CleanupGlobalNameConversion();
}
} // namespace kinetra::animation
