/*
 * Allocates and frees the records that evaluation works in, with sizes taken from the controller,
 * avatar and animation set. A create function constructs its record, links further allocations
 * into it, and on a refusal hands the half-built record to the matching destroy function. This
 * works because element counts are stored only after the arrays they describe are known to exist,
 * so destroy loops do not walk a missing array. Controller memory and controller workspace share
 * the blending-state helpers and derive the same motion and human-pose parts from the avatar. A
 * record must be destroyed with the allocator that created it.
 */
#include "Runtime/kinetra/animation/EvaluationRecords.h"

#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

namespace kinetra
{
namespace animation
{
namespace
{
// A missing skeleton counts as zero nodes, so callers can size arrays without a null check. They
// also use the zero to skip building an index array and to accept a null allocation for it.
uint32_t SkeletonNodeCount(const skeleton::Skeleton* skeleton)
{
    return skeleton ? skeleton->m_Count : 0;
}

// Gives null in three cases alike: no avatar, no human on it, or a human without a linked
// skeleton.
const skeleton::Skeleton* HumanSkeleton(const AvatarConstant* avatar)
{
    return avatar && !avatar->m_Human.IsNull() ? avatar->m_Human->m_Skeleton.Get() : nullptr;
}

// What a blended result holds beside its values: motion for a human or a root-motion bone, a human
// pose for a human only.
struct BlendingKinds
{
    // Also true for a human without a root-motion bone, so human never holds without motion.
    bool motion;
    bool human;
};

// A null avatar gives {false, false}, an avatar with only a root-motion bone {true, false}, and a
// human {true, true}. Controller memory and controller workspace both ask here, which keeps the
// parts of their blending states matched.
BlendingKinds KindsOf(const AvatarConstant* avatar)
{
    const bool human = avatar && IsHuman(avatar);
    return {human || (avatar && HasRootMotionBone(avatar)), human};
}

// Fills a memory-blob blending state; false when the allocator refused (what was taken stays linked,
// for the owner's destroy).
bool FillBlendingState(BlendingState<false>& state, const ValueArrayConstant* values, bool mask, const BlendingKinds& kinds,
                       memory::Allocator& allocator)
{
    state.m_DynamicValuesBlending = CreateValueArray(values, allocator);
    if (state.m_DynamicValuesBlending.IsNull())
        return false;
    // With mask false the assignment is not reached: the mask pointer stays null and this step
    // cannot fail.
    if (mask && (state.m_DynamicValuesBlendingMask = CreateValueArrayMask(values, allocator)).IsNull())
        return false;
    // After a successful fill, a null motion or human pose means the avatar has no such part, so
    // code using the state must go by the same kinds or test the pointer.
    if (kinds.motion && (state.m_MotionBlending = allocator.Construct<MotionOutput>()).IsNull())
        return false;
    if (kinds.human && (state.m_HumanPoseBlending = allocator.Construct<human::HumanPose>()).IsNull())
        return false;
    return true;
}

// Accepts a full, partly filled or untouched state, because parts that were not created are still
// null. The state's own storage is not freed: it is an element of the controller memory's layer
// array or a member of the controller workspace.
void ReleaseBlendingState(BlendingState<false>& state, memory::Allocator& allocator)
{
    DestroyValueArray(state.m_DynamicValuesBlending.Get(), allocator);
    DestroyValueArrayMask(state.m_DynamicValuesBlendingMask.Get(), allocator);
    allocator.Deallocate(state.m_MotionBlending.Get());
    allocator.Deallocate(state.m_HumanPoseBlending.Get());
    // The state can outlive this call inside its owner, so the links are cleared to leave no
    // pointer to freed memory.
    state.m_DynamicValuesBlending.Reset();
    state.m_DynamicValuesBlendingMask.Reset();
    state.m_MotionBlending.Reset();
    state.m_HumanPoseBlending.Reset();
}

// Sizes an array that has to fit any one state machine, not all of them together: motion-set
// counts of 2, 5 and 3 give 5, not 10. A controller without state machines gives 0.
uint32_t LargestMotionSetCount(const ControllerConstant* controller)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < controller->m_StateMachineCount; ++i)
    {
        const uint32_t count = controller->m_StateMachineArray[i]->m_MotionSetCount;
        largest = count > largest ? count : largest;
    }
    return largest;
}

// Triggers count along with bools, since the result sizes the consumed-trigger flags, which have
// an entry for both kinds.
uint32_t BoolParameterCount(const ControllerConstant* controller)
{
    const ValueArrayConstant* values = controller->m_Values.Get();
    uint32_t count = 0;
    // The null test sits in the loop condition, so a controller without values yields 0. Each
    // comparison adds 0 or 1: a float, a bool and a trigger give 0 + 1 + 1 = 2.
    for (uint32_t i = 0; values && i < values->m_Count; ++i)
        count += values->m_ValueArray[i].m_Type == kValueBool || values->m_ValueArray[i].m_Type == kValueTrigger;
    return count;
}
} // namespace

// ---- Animation set memory ----------------------------------------------------------------------------

AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool useBoundCounts, memory::Allocator& allocator)
{
    AnimationSetMemory* memory = allocator.Construct<AnimationSetMemory>();
    if (!memory)
        return nullptr;
    const uint32_t count = set->m_ClipRecordCount;
    memory->m_ClipMemories = allocator.ConstructArray<ClipMemory*>(count);
    // A null array is a refusal only when entries were asked for; an empty set carries on without
    // one.
    if (count != 0 && !memory->m_ClipMemories)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    // From here on the destroy function visits every entry, including those the loop below has not
    // reached, so they have to be null until assigned. Storing the count before the array was
    // checked would describe entries that do not exist.
    memory->m_ClipMemoryCount = count;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // A clip without a muscle constant keeps its slot, so index i means the same clip here as
        // in the set's clip records.
        const ClipMuscleConstant* constant = set->m_ClipRecords[i].m_MuscleConstant;
        if (!constant)
            continue;
        // The one count both sizes this clip's memory and enters the maximum, so the shared output
        // has room for whichever clip is sampled into it.
        const uint32_t curves = useBoundCounts ? set->m_ClipRecords[i].m_BoundCurveCount : GetClipCurveCount(*constant);
        if (!(memory->m_ClipMemories[i] = CreateClipMemory(constant->m_Clip.Get(), int32_t(curves), allocator)))
        {
            DestroyAnimationSetMemory(memory, allocator);
            return nullptr;
        }
        largest = curves > largest ? curves : largest;
    }
    // Clips with 12, 40 and 7 curves lead to one output for 40. If no clip has a muscle constant
    // the output is made for 0 curves, and a null result still fails the whole creation.
    if (!(memory->m_SharedClipOutput = CreateClipOutput(int32_t(largest), allocator)))
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    // The array test covers a record whose array was refused. Entries go before the array, since
    // their pointers are read from it.
    for (uint32_t i = 0; memory->m_ClipMemories && i < memory->m_ClipMemoryCount; ++i)
        DestroyClipMemory(memory->m_ClipMemories[i], allocator);
    allocator.Deallocate(memory->m_ClipMemories);
    DestroyClipOutput(memory->m_SharedClipOutput, allocator);
    allocator.Deallocate(memory);
}

// ---- Avatar records ------------------------------------------------------------------------------------

AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* avatarSkeleton, skeleton::SkeletonPose* avatarSkeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::Human* human, skeleton::Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const math::xform& rootMotionBoneX, memory::Allocator& allocator)
{
    AvatarConstant* avatar = allocator.Construct<AvatarConstant>(16);
    if (!avatar)
        return nullptr;
    // These links are stored without copying what they point to, so the given records must outlive
    // the avatar constant.
    avatar->m_AvatarSkeleton = avatarSkeleton;
    avatar->m_AvatarSkeletonPose = avatarSkeletonPose;
    avatar->m_DefaultPose = defaultPose;
    avatar->m_Human = human;
    avatar->m_RootMotionSkeleton = rootMotionSkeleton;
    avatar->m_RootMotionBoneIndex = rootMotionBoneIndex;
    avatar->m_RootMotionBoneX = rootMotionBoneX;

    const uint32_t avatarNodes = SkeletonNodeCount(avatarSkeleton);
    // A human takes precedence: when one is given, the root-motion chain gets no index array even
    // if a bone index was passed.
    if (human)
    {
        const skeleton::Skeleton* humanSkeleton = human->m_Skeleton.Get();
        const uint32_t humanNodes = SkeletonNodeCount(humanSkeleton);
        int32_t* index = allocator.ConstructArray<int32_t>(humanNodes);
        int32_t* reverse = allocator.ConstructArray<int32_t>(avatarNodes);
        // Both arrays are linked before either is tested. If only one was granted, the destroy
        // call below finds it through the record and frees it.
        avatar->m_HumanSkeletonIndexArray = index;
        avatar->m_HumanSkeletonReverseIndexArray = reverse;
        if ((humanNodes != 0 && !index) || (avatarNodes != 0 && !reverse))
        {
            DestroyAvatarConstant(avatar, allocator);
            return nullptr;
        }
        // Each array is as long as the skeleton it is indexed by: 25 human nodes and 60 avatar
        // nodes give 25 forward entries and 60 reverse ones.
        avatar->m_HumanSkeletonIndexCount = humanNodes;
        avatar->m_HumanSkeletonReverseIndexCount = avatarNodes;
        if (humanNodes != 0)
            skeleton::SkeletonBuildIndexArray(index, humanSkeleton, avatarSkeleton);
        // The reverse map takes the forward one as input, so the forward array has to be built
        // first.
        if (avatarNodes != 0)
            skeleton::SkeletonBuildReverseIndexArray(reverse, index, humanSkeleton, avatarSkeleton);
    }
    else if (rootMotionBoneIndex != -1)
    {
        // Only an avatar without a human gets here, and only with a bone index other than -1,
        // which stands for no root-motion bone.
        const uint32_t chainNodes = SkeletonNodeCount(rootMotionSkeleton);
        int32_t* index = allocator.ConstructArray<int32_t>(chainNodes);
        if (chainNodes != 0 && !index)
        {
            DestroyAvatarConstant(avatar, allocator);
            return nullptr;
        }
        avatar->m_RootMotionSkeletonIndexArray = index;
        avatar->m_RootMotionSkeletonIndexCount = chainNodes;
        if (chainNodes != 0)
            skeleton::SkeletonBuildIndexArray(index, rootMotionSkeleton, avatarSkeleton);
    }
    return avatar;
}

void DestroyAvatarConstant(AvatarConstant* avatar, memory::Allocator& allocator)
{
    if (!avatar)
        return;
    // An avatar has the two human arrays, the root-motion array, or none of them, so some of these
    // pointers are normally null.
    allocator.Deallocate(avatar->m_HumanSkeletonIndexArray.Get());
    allocator.Deallocate(avatar->m_HumanSkeletonReverseIndexArray.Get());
    allocator.Deallocate(avatar->m_RootMotionSkeletonIndexArray.Get());
    allocator.Deallocate(avatar);
}

// The record starts with no goto-state requests. Whoever attaches the array must take it from the
// allocator later passed to DestroyAvatarInput, which frees it.
AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& allocator)
{
    return allocator.Construct<AvatarInput>();
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (!input)
        return;
    allocator.Deallocate(input->m_GotoStateRequests);
    allocator.Deallocate(input);
}

// The link to the controller memory starts out null; that record is created separately and
// attached by the caller.
AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& allocator)
{
    return allocator.Construct<AvatarMemory>();
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    allocator.Deallocate(memory);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = allocator.Construct<AvatarWorkspace>();
    if (!workspace)
        return nullptr;
    bool complete = true;
    const skeleton::Skeleton* humanSkeleton = HumanSkeleton(avatar);
    // The two branches exclude each other, so a workspace holds human poses or root-motion poses
    // but not both. An avatar that fits neither gets a bare workspace, which counts as complete.
    if (IsHuman(avatar) && !avatar->m_AvatarSkeleton.IsNull())
    {
        // The chain stops at the first refusal. Pointers after that point keep their null
        // defaults, so the destroy function sees exactly what was granted.
        complete = (workspace->m_HumanLocalPose = skeleton::CreateSkeletonPose(humanSkeleton, allocator)) &&
                   (workspace->m_HumanGlobalPose = skeleton::CreateSkeletonPose(humanSkeleton, allocator)) &&
                   (workspace->m_HumanScratchPose = skeleton::CreateSkeletonPose(humanSkeleton, allocator)) &&
                   (workspace->m_ScratchHumanPose = allocator.Construct<human::HumanPose>());
    }
    else if (avatar && HasRootMotionBone(avatar) && !avatar->m_RootMotionSkeleton.IsNull())
    {
        const skeleton::Skeleton* chain = avatar->m_RootMotionSkeleton.Get();
        complete = (workspace->m_RootMotionLocalPose = skeleton::CreateSkeletonPose(chain, allocator)) &&
                   (workspace->m_RootMotionGlobalPose = skeleton::CreateSkeletonPose(chain, allocator));
    }
    if (!complete)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// The linked controller workspace is left alone and needs its own DestroyControllerWorkspace call.
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    skeleton::DestroySkeletonPose(workspace->m_HumanLocalPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_HumanGlobalPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_HumanScratchPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_RootMotionLocalPose, allocator);
    skeleton::DestroySkeletonPose(workspace->m_RootMotionGlobalPose, allocator);
    allocator.Deallocate(workspace->m_ScratchHumanPose);
    allocator.Deallocate(workspace);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy, memory::Allocator& allocator)
{
    AvatarOutput* output = allocator.Construct<AvatarOutput>();
    if (!output)
        return nullptr;
    const bool human = avatar && !avatar->m_Human.IsNull();
    bool complete = true;
    // With a transform hierarchy, a non-human avatar skips the pose and a human still gets one;
    // without a hierarchy both do. An avatar with no nodes never gets one, and that is not a
    // failure.
    if (AvatarNodeCount(avatar) != 0 && (!hasTransformHierarchy || human))
        complete = (output->m_OutputSkeletonPose = skeleton::CreateSkeletonPose(avatar->m_AvatarSkeleton.Get(), allocator)) != nullptr;
    // Testing complete first stops further allocation after a refusal, and keeps a later success
    // from overwriting the earlier false.
    if (complete && (human || (avatar && HasRootMotionBone(avatar))))
        complete = (output->m_OutputMotion = allocator.Construct<MotionOutput>()) != nullptr;
    if (complete && human)
        complete = (output->m_BodyHumanPose = allocator.Construct<human::HumanPose>()) &&
                   (output->m_FullHumanPose = allocator.Construct<human::HumanPose>());
    if (!complete)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    // The values are attached after creation but freed here, so they must come from this same
    // allocator.
    DestroyValueArray(output->m_OutputValues, allocator);
    skeleton::DestroySkeletonPose(output->m_OutputSkeletonPose, allocator);
    allocator.Deallocate(output->m_OutputMotion);
    allocator.Deallocate(output->m_BodyHumanPose);
    allocator.Deallocate(output->m_FullHumanPose);
    allocator.Deallocate(output);
}

// ---- Controller records ------------------------------------------------------------------------------

ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar, const AnimationSet*,
                                         const ValueArrayConstant* values, memory::Allocator& allocator)
{
    ControllerMemory* memory = allocator.Construct<ControllerMemory>();
    if (!memory)
        return nullptr;
    // Returns a null pointer constant, so each failing step can destroy the partial record and
    // leave the function in one statement.
    auto refuse = [&] {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    };
    const uint32_t machines = controller->m_StateMachineCount;
    const uint32_t layers = controller->m_LayerCount;
    memory->m_StateMachineMemory = allocator.ConstructArray<OffsetPtr<statemachine::StateMachineMemory> >(machines);
    memory->m_InteruptedTransitionsBlendingStateArray = allocator.ConstructArray<BlendingState<false> >(layers);
    memory->m_LayerWeights = allocator.ConstructArray<float>(layers);
    if ((machines != 0 && memory->m_StateMachineMemory.IsNull()) ||
        (layers != 0 && (memory->m_InteruptedTransitionsBlendingStateArray.IsNull() || memory->m_LayerWeights.IsNull())))
        return refuse();
    // Stored only once all three arrays are present. After this, a refusal in the loops below
    // releases every layer and state machine, whether filled or not.
    memory->m_StateMachineCount = machines;
    memory->m_LayerCount = layers;

    // Two layouts are in play: the controller's own values describe its parameters, stored here,
    // while the values argument describes the animated values held by the blending states.
    if ((memory->m_Values = CreateValueArray(controller->m_Values.Get(), allocator)).IsNull())
        return refuse();
    // Without defaults the parameters stay as CreateValueArray left them.
    if (!controller->m_DefaultValues.IsNull())
        ValueArrayCopy(controller->m_DefaultValues.Get(), memory->m_Values.Get());

    const BlendingKinds kinds = KindsOf(avatar);
    for (uint32_t i = 0; i < layers; ++i)
    {
        memory->m_LayerWeights[i] = controller->m_LayerArray[i]->m_DefaultWeight;
        // Each layer's state gets a mask as well, unlike the workspace's layer result.
        if (!FillBlendingState(memory->m_InteruptedTransitionsBlendingStateArray[i], values, true, kinds, allocator))
            return refuse();
    }
    for (uint32_t i = 0; i < machines; ++i)
        if ((memory->m_StateMachineMemory[i] = statemachine::CreateStateMachineMemory(controller->m_StateMachineArray[i].Get(), allocator))
                .IsNull())
            return refuse();
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    // The states are released while their array still exists, because freeing the array alone
    // would lose the links to their parts.
    for (uint32_t i = 0; !memory->m_InteruptedTransitionsBlendingStateArray.IsNull() && i < memory->m_LayerCount; ++i)
        ReleaseBlendingState(memory->m_InteruptedTransitionsBlendingStateArray[i], allocator);
    for (uint32_t i = 0; !memory->m_StateMachineMemory.IsNull() && i < memory->m_StateMachineCount; ++i)
        statemachine::DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.Get());
    allocator.Deallocate(memory->m_InteruptedTransitionsBlendingStateArray.Get());
    allocator.Deallocate(memory->m_StateMachineMemory.Get());
    allocator.Deallocate(memory);
}

BlendingState<true>* CreateBlendingState(uint32_t slotCount, bool motion, bool human, memory::Allocator& allocator)
{
    BlendingState<true>* state = allocator.Construct<BlendingState<true> >();
    if (!state)
        return nullptr;
    // Only the rows are allocated here; the caller fills the slots.
    state->m_DynamicValuesBlending = allocator.ConstructArray<ValueArray*>(slotCount);
    state->m_BlendFactor = allocator.ConstructArray<float>(slotCount);
    // A human brings the motion row along even if motion is false: 8 slots with only human set
    // give motion and human-pose rows of 8 each.
    if (motion || human)
        state->m_MotionBlending = allocator.ConstructArray<MotionOutput*>(slotCount);
    if (human)
        state->m_HumanPoseBlending = allocator.ConstructArray<human::HumanPose*>(slotCount);
    // A row that was not asked for may be null, and with zero slots any row may be.
    if (slotCount != 0 && (!state->m_DynamicValuesBlending || !state->m_BlendFactor || ((motion || human) && !state->m_MotionBlending) ||
                           (human && !state->m_HumanPoseBlending)))
    {
        DestroyBlendingState(state, allocator);
        return nullptr;
    }
    // Set last, so the destroy call above runs with a count of 0 and does not index a row that was
    // refused.
    state->m_BlendingCount = slotCount;
    return state;
}

void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& allocator)
{
    if (!state)
        return;
    for (uint32_t i = 0; i < state->m_BlendingCount; ++i)
    {
        // A nonzero count guarantees the values row, so it is read untested. The motion and
        // human-pose rows are optional even then and need their checks.
        DestroyValueArray(state->m_DynamicValuesBlending[i], allocator);
        if (state->m_MotionBlending)
            allocator.Deallocate(state->m_MotionBlending[i]);
        if (state->m_HumanPoseBlending)
            allocator.Deallocate(state->m_HumanPoseBlending[i]);
    }
    allocator.Deallocate(state->m_DynamicValuesBlending);
    allocator.Deallocate(state->m_MotionBlending);
    allocator.Deallocate(state->m_HumanPoseBlending);
    allocator.Deallocate(state->m_BlendFactor);
    allocator.Deallocate(state);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar, const AnimationSet* set,
                                               const ValueArrayConstant* values, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = allocator.Construct<ControllerWorkspace>();
    if (!workspace)
        return nullptr;
    auto refuse = [&] {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    };
    const uint32_t machines = controller->m_StateMachineCount;
    const uint32_t capacity = set->m_BlendStateCapacity;
    // One weight array serves all the state machines, so it takes the largest motion-set count
    // rather than the sum.
    const uint32_t motionSets = LargestMotionSetCount(controller);
    workspace->m_StateMachineWorkspaces = allocator.ConstructArray<statemachine::StateMachineWorkspace*>(machines);
    workspace->m_StateMachineOutputs = allocator.ConstructArray<statemachine::StateMachineOutput*>(machines);
    workspace->m_MotionSetTimingWeights = allocator.ConstructArray<float>(motionSets);
    if ((machines != 0 && (!workspace->m_StateMachineWorkspaces || !workspace->m_StateMachineOutputs)) ||
        (motionSets != 0 && !workspace->m_MotionSetTimingWeights))
        return refuse();
    // The destroy loop reads both pointer arrays without testing them, so the count may be set
    // only after both are known to exist.
    workspace->m_StateMachineCount = machines;
    for (uint32_t i = 0; i < machines; ++i)
    {
        const statemachine::StateMachineConstant* machine = controller->m_StateMachineArray[i].Get();
        // Each result is linked as it is created; if the workspace is refused, the output made
        // just before it is still found and freed.
        if (!(workspace->m_StateMachineOutputs[i] = statemachine::CreateStateMachineOutput(machine, capacity, allocator)) ||
            !(workspace->m_StateMachineWorkspaces[i] = statemachine::CreateStateMachineWorkspace(machine, capacity, allocator)))
            return refuse();
    }

    const BlendingKinds kinds = KindsOf(avatar);
    if (!(workspace->m_ClipBlending = CreateBlendingState(capacity, kinds.motion, kinds.human, allocator)))
        return refuse();
    BlendingState<true>& clips = *workspace->m_ClipBlending;
    // Every slot is filled in advance for the set's full blend-state capacity. A refusal midway
    // leaves the later slots null, and DestroyBlendingState walks all of them.
    for (uint32_t i = 0; i < capacity; ++i)
    {
        if (!(clips.m_DynamicValuesBlending[i] = CreateValueArray(values, allocator)))
            return refuse();
        if (kinds.motion && !(clips.m_MotionBlending[i] = allocator.Construct<MotionOutput>()))
            return refuse();
        if (kinds.human && !(clips.m_HumanPoseBlending[i] = allocator.Construct<human::HumanPose>()))
            return refuse();
    }
    // No mask is requested for this state; the workspace keeps its masks as separate records,
    // created below.
    if (!FillBlendingState(workspace->m_LayerBlending, values, false, kinds, allocator))
        return refuse();

    // Leaves room for every layer to use the full capacity at once: a capacity of 6 with 3 layers
    // gives 18 clip records.
    const uint32_t clipRecords = capacity * controller->m_LayerCount;
    const uint32_t triggers = BoolParameterCount(controller);
    workspace->m_BlendingClips = allocator.ConstructArray<BlendingClip>(clipRecords);
    workspace->m_ConsumedTriggers = allocator.ConstructArray<bool>(triggers);
    // Evaluation stops at the first refusal, so the arrays and masks after it are not attempted
    // and remain null for the destroy function.
    if ((clipRecords != 0 && !workspace->m_BlendingClips) || (triggers != 0 && !workspace->m_ConsumedTriggers) ||
        !(workspace->m_ClipStartValues = CreateValueArray(values, allocator)) ||
        !(workspace->m_ClipStopValues = CreateValueArray(values, allocator)) ||
        !(workspace->m_ClipReadMask = CreateValueArrayMask(values, allocator)) ||
        !(workspace->m_LayerReadMask = CreateValueArrayMask(values, allocator)) ||
        !(workspace->m_UnwrittenMask = CreateValueArrayMask(values, allocator)))
        return refuse();
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    // A workspace refused before its arrays were confirmed still has a count of 0, so this loop
    // does not touch them.
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        statemachine::DestroyStateMachineOutput(workspace->m_StateMachineOutputs[i], allocator);
        statemachine::DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[i], allocator);
    }
    DestroyBlendingState(workspace->m_ClipBlending, allocator);
    // This state is embedded in the workspace rather than pointed to, so its parts must be
    // released before the workspace itself is freed.
    ReleaseBlendingState(workspace->m_LayerBlending, allocator);
    allocator.Deallocate(workspace->m_BlendingClips);
    allocator.Deallocate(workspace->m_MotionSetTimingWeights);
    allocator.Deallocate(workspace->m_StateMachineWorkspaces);
    allocator.Deallocate(workspace->m_StateMachineOutputs);
    DestroyValueArray(workspace->m_ClipStartValues, allocator);
    DestroyValueArray(workspace->m_ClipStopValues, allocator);
    DestroyValueArrayMask(workspace->m_ClipReadMask, allocator);
    DestroyValueArrayMask(workspace->m_LayerReadMask, allocator);
    DestroyValueArrayMask(workspace->m_UnwrittenMask, allocator);
    allocator.Deallocate(workspace->m_ConsumedTriggers);
    allocator.Deallocate(workspace);
}
} // namespace animation
} // namespace kinetra
