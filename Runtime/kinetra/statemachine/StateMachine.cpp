/*
 * Runs an animation state machine one step at a time: it plays the current state's blend trees,
 * chooses a transition, plays the next state while the two cross-fade, and hands over when the
 * blend is complete. EvaluateStateMachine drives the step, and EvaluateState advances one state's
 * clock and gathers its clips through DoBlendTreeEvaluation. The constant is only read, the memory
 * carries progress from step to step, and one workspace is reused for both states. Memory,
 * workspace and output have to be created from the same constant, which
 * ValidateStateMachineConstant should have accepted first, because evaluation indexes its arrays
 * unchecked.
 */
#include "Runtime/kinetra/statemachine/StateMachine.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/animation/BlendTree.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/Allocator.h"

namespace kinetra
{
namespace statemachine
{
using animation::BlendTreeConstant;
using animation::BlendTreeNodeConstant;

namespace
{
// Gives the tree that a state plays in one motion set. Null means there is nothing to play, either
// because the index is −1 or because the tree's own pointer is null, and callers skip the set in
// both cases.
const BlendTreeConstant* StateTree(const StateConstant* state, uint32_t motionSet)
{
    const int32_t index = state->m_BlendTreeConstantIndexArray[motionSet];
    return index == -1 ? nullptr : state->m_BlendTreeConstantArray[size_t(index)].Get();
}

const ValueConstant* FindValue(const ValueArrayConstant* constant, uint32_t id)
{
    const int32_t index = FindValueIndex(constant, id);
    return index == -1 ? nullptr : &constant->m_ValueArray[size_t(index)];
}

// The exit-time condition; an exit time above 1 fires once, at most 1 once per cycle.
bool ExitTimeHolds(float exitTime, float time, float previousTime, float& overshoot)
{
    // Above 1 the whole time is compared: with exit time 2.5, a step from 2.4 to 2.6 fires with an
    // overshoot of 0.1. The start of the step is excluded and its end included, so the step after
    // one that landed exactly on 2.5 does not fire again.
    if (exitTime > 1.0f)
    {
        if (previousTime < exitTime && time >= exitTime)
        {
            overshoot = time - exitTime;
            return true;
        }
        return false;
    }
    // Only the position within the cycle counts from here on. A step from 0.9 to 1.2 gives the
    // fractions 0.9 and 0.2, and a previous fraction above the present one shows that a cycle
    // ended in between.
    const float previousFraction = std::fmod(previousTime, 1.0f);
    const float fraction = std::fmod(time, 1.0f);
    const bool wrapped = previousFraction > fraction;
    // A wrapped step is laid out twice, once against each of the two cycles it touches: the
    // example becomes −0.1 to 0.2 and 0.9 to 1.2. Unwrapped, both are the same interval.
    const float a = wrapped ? previousFraction - 1.0f : previousFraction;
    const float b = wrapped ? fraction + 1.0f : fraction;
    // Catches an exit time after the wrap: 0.1 lies in −0.1 to 0.2, overshoot 0.1.
    if (a < exitTime && fraction >= exitTime)
    {
        overshoot = fraction - exitTime;
        return true;
    }
    // Catches one before the wrap: 0.95 lies in 0.9 to 1.2, overshoot 0.25. An exit time of
    // exactly 1 can only be met here, since a fraction stays below 1.
    if (previousFraction < exitTime && b >= exitTime)
    {
        overshoot = b - exitTime;
        return true;
    }
    return false;
}

// A slot outside its group (a parameter of another type read through the wrong group) never holds.
bool ConditionHolds(const ConditionConstant& condition, const TransitionInput& input, const TransitionMemory& memory, float& overshoot)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode == kConditionModeExitTime)
        return ExitTimeHolds(condition.m_ExitTime, input.m_NormalizedTime, input.m_PreviousNormalizedTime, overshoot);
    if (mode < kConditionModeIf || mode > kConditionModeNotEqual)
        return false;
    const ValueConstant* value = FindValue(memory.m_ValuesConstant, condition.m_EventID);
    if (!value)
        return false;
    const ValueArray& values = *input.m_Values;
    const uint32_t slot = value->m_Index;
    switch (mode)
    {
    // Triggers share the bool group with plain bools, so both are read here; If asks for true and
    // IfNot for false.
    case kConditionModeIf:
    case kConditionModeIfNot:
        if (slot >= values.m_BoolCount)
            return false;
        return values.m_BoolValues[slot] == (mode == kConditionModeIf);
    case kConditionModeGreater:
    case kConditionModeLess:
    {
        // An int parameter is compared as a float. Both comparisons are strict, so a value equal
        // to the threshold satisfies neither mode.
        float parameter;
        if (value->m_Type == kValueInt && slot < values.m_IntCount)
            parameter = float(values.m_IntValues[slot]);
        else if (value->m_Type == kValueFloat && slot < values.m_FloatCount)
            parameter = values.m_FloatValues[slot];
        else
            return false;
        return mode == kConditionModeGreater ? parameter > condition.m_EventThreshold : parameter < condition.m_EventThreshold;
    }
    default: // equal or not equal, on the int slot whatever the type
        if (slot >= values.m_IntCount)
            return false;
        // The outer comparison flips the result for NotEqual. The int is converted to a float
        // first, so above 2^24 neighbouring ints can compare equal.
        return (float(values.m_IntValues[slot]) == condition.m_EventThreshold) == (mode == kConditionModeEquals);
    }
}

// Resets the counts only; the arrays keep their old entries, which nothing here reads beyond
// m_Count. Lists have to be cleared before leaves are added, as DoBlendTreeEvaluation appends.
void ClearLeafLists(StateResult& result, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        result.m_LeafLists[i].m_Count = 0;
}
} // namespace

// Lets stored states that name this field m_ID load into m_PathID, so it has to run before such
// data is read.
void StateConstant::InitializeClass()
{
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
}

// Accepts either the path id or the name id. The lowest index wins whichever of the two matched,
// so a state 1 matched by name is returned ahead of a state 4 matched by path.
int32_t GetStateIndex(const StateMachineConstant* constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant->m_StateConstantCount; ++i)
    {
        const StateConstant& state = *constant->m_StateConstantArray[i];
        if (state.m_PathID == id || state.m_NameID == id)
            return int32_t(i);
    }
    return -1;
}

// Undoes the numbering that EvaluateStateMachine gives to transitions: ids from 0 are places among
// the state's own, ids from kAnyStateTransitionBase are places among the any-state ones, and a
// go-to has no record, hence null. The place itself is not checked, so id has to come from the
// same state and constant.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant* constant, const StateConstant* state, uint32_t id)
{
    if (id < kAnyStateTransitionBase)
        return state->m_TransitionConstantArray[id].Get();
    if (id < kGotoStateTransitionId)
        return constant->m_AnyStateTransitionConstantArray[id - kAnyStateTransitionBase].Get();
    return nullptr;
}

// ---- Records --------------------------------------------------------------------------------------
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* constant, memory::Allocator& allocator)
{
    StateMachineMemory* memory = allocator.Construct<StateMachineMemory>(4);
    if (!memory)
        return nullptr;
    memory->m_CurrentStateIndex = constant->m_DefaultState;
    memory->m_MotionSetCount = constant->m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray = allocator.ConstructArray<float>(constant->m_MotionSetCount, 4);
    if (memory->m_MotionSetCount > 0 && memory->m_MotionSetAutoWeightArray.IsNull())
    {
        DestroyStateMachineMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

// Creates an input, an output and a scratch workspace for each motion set. maxNodeCount and
// maxBlendCount have to cover the largest tree of all states, as the same buffers serve whichever
// state is evaluated.
StateWorkspace* CreateStateWorkspace(uint32_t motionSetCount, uint32_t maxNodeCount, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    StateWorkspace* workspace = allocator.Construct<StateWorkspace>(alignof(StateWorkspace));
    if (!workspace || motionSetCount == 0)
        return workspace;
    workspace->m_MotionSetCount = motionSetCount;
    workspace->m_BlendTreeInputArray = allocator.ConstructArray<animation::BlendTreeInput*>(motionSetCount);
    workspace->m_BlendTreeOutputArray = allocator.ConstructArray<animation::BlendTreeOutput*>(motionSetCount);
    workspace->m_BlendTreeWorkspaceArray = allocator.ConstructArray<animation::BlendTreeWorkspace*>(motionSetCount);
    bool complete = workspace->m_BlendTreeInputArray && workspace->m_BlendTreeOutputArray && workspace->m_BlendTreeWorkspaceArray;
    // The loop ends at the first refusal, and the entries after it stay as ConstructArray made
    // them; DestroyStateWorkspace still visits those.
    for (uint32_t i = 0; complete && i < motionSetCount; ++i)
    {
        workspace->m_BlendTreeInputArray[i] = animation::CreateBlendTreeInput(allocator);
        workspace->m_BlendTreeOutputArray[i] = animation::CreateBlendTreeOutput(maxBlendCount, allocator);
        workspace->m_BlendTreeWorkspaceArray[i] = animation::CreateBlendTreeWorkspace(maxNodeCount, allocator);
        complete = workspace->m_BlendTreeInputArray[i] && workspace->m_BlendTreeOutputArray[i] && workspace->m_BlendTreeWorkspaceArray[i];
    }
    if (!complete)
    {
        DestroyStateWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    for (uint32_t i = 0; i < workspace->m_MotionSetCount; ++i)
    {
        if (workspace->m_BlendTreeInputArray)
            animation::DestroyBlendTreeInput(workspace->m_BlendTreeInputArray[i], allocator);
        if (workspace->m_BlendTreeOutputArray)
            animation::DestroyBlendTreeOutput(workspace->m_BlendTreeOutputArray[i], allocator);
        if (workspace->m_BlendTreeWorkspaceArray)
            animation::DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaceArray[i], allocator);
    }
    allocator.Deallocate(workspace->m_BlendTreeInputArray);
    allocator.Deallocate(workspace->m_BlendTreeOutputArray);
    allocator.Deallocate(workspace->m_BlendTreeWorkspaceArray);
    allocator.Deallocate(workspace);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* constant, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    // Finds the largest node count among the trees of all states, because the one state workspace
    // made below is used for every state. It stays 0 when no state has a tree.
    uint32_t maxNodeCount = 0;
    for (uint32_t s = 0; s < constant->m_StateConstantCount; ++s)
    {
        const StateConstant* state = constant->m_StateConstantArray[s].Get();
        for (uint32_t i = 0; i < state->m_BlendTreeConstantIndexCount; ++i)
            if (const BlendTreeConstant* tree = StateTree(state, i))
                maxNodeCount = tree->m_NodeCount > maxNodeCount ? tree->m_NodeCount : maxNodeCount;
    }
    StateMachineWorkspace* workspace = allocator.Construct<StateMachineWorkspace>(alignof(StateMachineWorkspace));
    if (!workspace)
        return nullptr;
    workspace->m_StateWorkspace = CreateStateWorkspace(constant->m_MotionSetCount, maxNodeCount, maxBlendCount, allocator);
    if (!workspace->m_StateWorkspace)
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    DestroyStateWorkspace(workspace->m_StateWorkspace, allocator);
    allocator.Deallocate(workspace);
}

namespace
{
void DestroyLeafLists(MotionSetLeafList* lists, uint32_t count, memory::Allocator& allocator)
{
    if (!lists)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        allocator.Deallocate(lists[i].m_WeightArray);
        allocator.Deallocate(lists[i].m_ClipIndexArray);
        allocator.Deallocate(lists[i].m_ReverseArray);
        allocator.Deallocate(lists[i].m_MirrorArray);
        allocator.Deallocate(lists[i].m_CycleOffsetArray);
    }
    allocator.Deallocate(lists);
}

// Gives each motion set five parallel arrays of maxBlendCount entries. DoBlendTreeEvaluation
// bounds its writes by the tree output's capacity and not by these arrays, so maxBlendCount must
// not be smaller here than for CreateStateMachineWorkspace.
MotionSetLeafList* CreateLeafLists(uint32_t count, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    MotionSetLeafList* lists = allocator.ConstructArray<MotionSetLeafList>(count, 4);
    if (!lists || maxBlendCount == 0)
        return lists;
    for (uint32_t i = 0; i < count; ++i)
    {
        MotionSetLeafList& list = lists[i];
        list.m_WeightArray = allocator.ConstructArray<float>(maxBlendCount, 4);
        list.m_ClipIndexArray = allocator.ConstructArray<uint32_t>(maxBlendCount, 4);
        list.m_ReverseArray = allocator.ConstructArray<bool>(maxBlendCount, 1);
        list.m_MirrorArray = allocator.ConstructArray<bool>(maxBlendCount, 1);
        list.m_CycleOffsetArray = allocator.ConstructArray<float>(maxBlendCount, 4);
        if (!list.m_WeightArray || !list.m_ClipIndexArray || !list.m_ReverseArray || !list.m_MirrorArray || !list.m_CycleOffsetArray)
        {
            DestroyLeafLists(lists, count, allocator);
            return nullptr;
        }
    }
    return lists;
}
} // namespace

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* constant, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    StateMachineOutput* output = allocator.Construct<StateMachineOutput>(4);
    if (!output)
        return nullptr;
    const uint32_t count = constant->m_MotionSetCount;
    output->m_MotionSetCount = count;
    output->m_CurrentState.m_LeafLists = CreateLeafLists(count, maxBlendCount, allocator);
    output->m_NextState.m_LeafLists = CreateLeafLists(count, maxBlendCount, allocator);
    // With no motion sets the lists may be null without anything having failed, so the count is
    // tested first.
    if (count > 0 && (!output->m_CurrentState.m_LeafLists || !output->m_NextState.m_LeafLists))
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    DestroyLeafLists(output->m_CurrentState.m_LeafLists, output->m_MotionSetCount, allocator);
    DestroyLeafLists(output->m_NextState.m_LeafLists, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

// ---- Evaluation -----------------------------------------------------------------------------------
float DoBlendTreeEvaluation(const StateConstant* state, StateOutput* output, StateWorkspace* workspace, const ValueArrayConstant* valuesConstant,
                            const StateMachineInput* input, float weight, const animation::AnimationSet& animationSet)
{
    // Plays each motion set's tree, appends its leaves to the result's lists and returns the
    // state's length in seconds at speed 1. The lists have to be empty on entry, as EvaluateState
    // sees to.
    const uint32_t count = state->m_BlendTreeConstantIndexCount;
    const bool reverse = state->m_Speed < 0.0f;
    float duration = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BlendTreeConstant* tree = StateTree(state, i);
        if (!tree)
            continue;
        animation::BlendTreeInput& treeInput = *workspace->m_BlendTreeInputArray[i];
        animation::BlendTreeOutput& treeOutput = *workspace->m_BlendTreeOutputArray[i];
        treeInput.m_ValuesConstant = valuesConstant;
        treeInput.m_Values = input->m_Values;
        const LeafInfoConstant& leafInfo = state->m_LeafInfoArray[i];
        animation::EvaluateBlendTree(*tree, treeInput, treeOutput, *workspace->m_BlendTreeWorkspaceArray[i], animationSet, leafInfo.m_IndexOffset);

        // Leaves come in the order of the clip ids, so each search goes on after the last match; a
        // leaf not found is overwritten by the next and ends the matching for this motion set.
        MotionSetLeafList& list = output->m_Result->m_LeafLists[i];
        const uint32_t* ids = leafInfo.m_IDArray.Get();
        uint32_t search = 0;
        for (uint32_t k = 0; k < treeOutput.m_BlendCapacity && treeOutput.m_Blends[k].m_ClipID != -1; ++k)
        {
            const animation::BlendEntry& leaf = treeOutput.m_Blends[k];
            const uint32_t position = list.m_Count;
            list.m_WeightArray[position] = leaf.m_Weight * weight;
            // Two reversals cancel: a reversed leaf in a state of negative speed plays forward.
            // Mirroring combines the same way.
            list.m_ReverseArray[position] = leaf.m_Reverse != reverse;
            list.m_MirrorArray[position] = leaf.m_Mirror != state->m_Mirror;
            list.m_CycleOffsetArray[position] = leaf.m_CycleOffset + state->m_CycleOffset;
            while (search < leafInfo.m_IDCount && ids[search] != uint32_t(leaf.m_ClipID))
                ++search;
            if (search < leafInfo.m_IDCount)
            {
                // Only a match makes the entry at position part of the list. The search then moves
                // past it, so a clip listed twice is matched to its second entry the next time.
                list.m_ClipIndexArray[position] = leafInfo.m_IndexOffset + search;
                ++list.m_Count;
                ++search;
            }
        }

        // Each set takes its timing weight of the length, and later sets that play take theirs
        // from what is left. For lengths of 2 and 4 seconds and weights 1 and 0.25, the result is
        // 2 · 0.75 + 4 · 0.25 = 2.5 seconds. A later set without a tree takes nothing away.
        float share = treeOutput.m_TotalDuration * input->m_MotionSetTimingWeights[i];
        for (uint32_t g = i + 1; g < count; ++g)
            if (StateTree(state, g))
                share *= 1.0f - input->m_MotionSetTimingWeights[g];
        duration += share;
    }
    return duration;
}

void EvaluateState(const ValueArrayConstant* valuesConstant, const StateConstant* state, const StateMachineInput* input,
                   StateMachineMemory* memory, StateOutput* output, StateWorkspace* workspace, bool isCurrent,
                   const animation::AnimationSet& animationSet)
{
    // Evaluates one state into its result, works out how far the step moves its normalised time
    // and stores that time for the role the state has, current or next.
    StateResult& result = *output->m_Result;
    ClearLeafLists(result, state->m_BlendTreeConstantIndexCount);
    result.m_IKOnFeet = state->m_IKOnFeet;

    const float seconds = DoBlendTreeEvaluation(state, output, workspace, valuesConstant, input, 1.0f, animationSet);
    // The sign of the speed has already gone into the leaves' reverse flags, so only its size
    // matters here; 3 seconds at speed −2 last 1.5.
    const float speed = std::fabs(state->m_Speed);
    // A state standing still lasts forever, also when it plays nothing (0/0 would put NaN in the memory).
    const float duration = speed == 0.0f ? std::numeric_limits<float>::infinity() : seconds / speed;
    output->m_StateDuration = duration;
    // A length of 0 would divide by zero, so the time of such a state advances as if it were one
    // second long. An infinite length makes the step 0.
    const float length = duration == 0.0f ? 1.0f : duration;
    const float step = input->m_DeltaTime / length;

    GotoStateRequest* request = input->m_GotoStateRequest;
    float previous;
    float time;
    // A pending request for state 0 places the state being evaluated instead of starting a
    // transition. It comes either from the caller, and then the current state takes it, or from a
    // transition that EvaluateStateMachine has just started, for the next state.
    if (memory->m_ActiveGotoState && request && request->m_StateID == 0)
    {
        // The time is set outright, without adding the step. m_TimeOffset is in seconds and is
        // converted with this state's own length: 0.2 seconds into a state of 4 seconds adds 0.05.
        time = request->m_NormalizedTime + request->m_TimeOffset / length;
        // Set one step back, so that exit times see an ordinary step and not a jump from the old
        // position.
        previous = time - step;
        memory->m_ActiveGotoState = false;
        request->m_TimeOffset = 0.0f;
    }
    else
    {
        previous = isCurrent ? memory->m_CurrentStatePreviousTime : memory->m_NextStatePreviousTime;
        time = previous + step;
    }
    result.m_NormalizedTime = time;
    result.m_PreviousNormalizedTime = previous;
    if (isCurrent)
    {
        memory->m_CurrentStatePreviousTime = time;
        memory->m_CurrentStateDuration = duration;
    }
    else
    {
        memory->m_NextStatePreviousTime = time;
        memory->m_NextStateDuration = duration;
    }
}

void EvaluateTransition(const TransitionConstant* transition, const TransitionInput* input, TransitionOutput* output,
                        const TransitionMemory* memory)
{
    // All conditions have to hold, and the first that fails ends the check. A transition without
    // conditions never fires.
    const uint32_t count = transition->m_ConditionConstantCount;
    output->m_DoTransition = count > 0;
    output->m_ExitTimeOvershoot = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        output->m_DoTransition = false;
        if (!ConditionHolds(*transition->m_ConditionConstantArray[i], *input, *memory, output->m_ExitTimeOvershoot))
            return;
        output->m_DoTransition = true;
    }
}

namespace
{
// The first transition of [0, count) that fires and may go where it leads; −1 when none.
int32_t FirstFiring(const OffsetPtr<TransitionConstant>* transitions, uint32_t count, uint32_t currentState, const TransitionInput& input,
                    TransitionOutput& output, const TransitionMemory& memory)
{
    // Array order is priority. A transition back to the current state is passed over unless it
    // allows that, and the search goes on. On success output still holds the overshoot of the
    // transition returned.
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant* transition = transitions[i].Get();
        EvaluateTransition(transition, &input, &output, &memory);
        if (output.m_DoTransition && (transition->m_DestinationState != currentState || transition->m_CanTransitionToSelf))
            return int32_t(i);
    }
    return -1;
}

// Marks the triggers a transition has used up, which are those it required to be set; one tested
// with IfNot is left alone. The flags use the same slots as the bool values. Entries are only set
// here, so clearing them is up to the caller.
void FlagTriggers(const TransitionConstant* transition, const ValueArrayConstant* valuesConstant, bool* resetFlags)
{
    if (!transition || !resetFlags)
        return;
    for (uint32_t i = 0; i < transition->m_ConditionConstantCount; ++i)
    {
        const ConditionConstant& condition = *transition->m_ConditionConstantArray[i];
        if (condition.m_ConditionMode != kConditionModeIf)
            continue;
        const ValueConstant* value = FindValue(valuesConstant, condition.m_EventID);
        if (value && value->m_Type == kValueTrigger)
            resetFlags[value->m_Index] = true;
    }
}
} // namespace

// Advances the machine by one step. The current state is evaluated first, since transitions test
// the times of this very step; then a go-to request is applied or a transition chosen; then the
// next state is evaluated, and a finished transition makes it the current one. The workspace's
// m_ValuesConstant has to be set beforehand, as CreateStateMachineWorkspace does not fill it in.
void EvaluateStateMachine(const StateMachineConstant* constant, const StateMachineInput* input, StateMachineOutput* output,
                          StateMachineMemory* memory, StateMachineWorkspace* workspace, const animation::AnimationSet& animationSet)
{
    const uint32_t motionSetCount = output->m_MotionSetCount;
    float* autoWeights = memory->m_MotionSetAutoWeightArray.Get();
    output->m_TransitionBlend = 0.0f;
    ClearLeafLists(output->m_CurrentState, motionSetCount);
    ClearLeafLists(output->m_NextState, motionSetCount);
    if (constant->m_StateConstantCount == 0)
    {
        for (uint32_t i = 0; i < memory->m_MotionSetCount; ++i)
            autoWeights[i] = 0.0f;
        return;
    }

    StateWorkspace* stateWorkspace = workspace->m_StateWorkspace;
    const ValueArrayConstant* valuesConstant = workspace->m_ValuesConstant;
    const StateConstant* current = constant->m_StateConstantArray[memory->m_CurrentStateIndex].Get();
    StateOutput currentOutput;
    currentOutput.m_Result = &output->m_CurrentState;
    EvaluateState(valuesConstant, current, input, memory, &currentOutput, stateWorkspace, true, animationSet);
    const float currentDuration = currentOutput.m_StateDuration;

    TransitionInput transitionInput;
    transitionInput.m_Values = input->m_Values;
    transitionInput.m_NormalizedTime = output->m_CurrentState.m_NormalizedTime;
    transitionInput.m_PreviousNormalizedTime = output->m_CurrentState.m_PreviousNormalizedTime;
    TransitionOutput transitionOutput;
    TransitionMemory transitionMemory;
    transitionMemory.m_ValuesConstant = valuesConstant;
    // Taken before a request or a new transition changes the memory, because the transition
    // already running limits which others may interrupt it.
    const bool wasInTransition = memory->m_InTransition;
    const TransitionConstant* inProgress = wasInTransition ? GetTransitionConstant(constant, current, memory->m_TransitionId) : nullptr;

    // A motion set weighs 1 when the current state plays something in it and 0 when not; the loop
    // after the next state's evaluation corrects this for a cross-fade.
    for (uint32_t i = 0; i < motionSetCount; ++i)
        autoWeights[i] = output->m_CurrentState.m_LeafLists[i].m_Count > 0 ? 1.0f : 0.0f;

    GotoStateRequest* request = input->m_GotoStateRequest;
    if (memory->m_ActiveGotoState && request)
    {
        // A request for state 0 has been consumed by EvaluateState by now, so this one names a
        // state to cross-fade to. An id that matches no state leaves the flag set, and the request
        // stays pending unless a transition takes it over below.
        const int32_t index = GetStateIndex(constant, request->m_StateID);
        if (index != -1)
        {
            memory->m_ActiveGotoState = false;
            memory->m_InTransition = true;
            memory->m_NextStateIndex = uint32_t(index);
            memory->m_TransitionId = kGotoStateTransitionId;
            memory->m_TransitionDuration = request->m_TransitionDuration;
            memory->m_TransitionOffset = request->m_NormalizedTime;
            memory->m_TransitionTime = request->m_TransitionTime;
            // The next state starts as far in as the cross-fade already is, plus the requested
            // time: 0.1 and 0.5 give 0.6. EvaluateState then adds this step, as the flag cleared
            // above keeps it from placing the state again.
            memory->m_NextStatePreviousTime = request->m_TransitionTime + request->m_NormalizedTime;
            memory->m_InInterruptedTransition = wasInTransition;
        }
    }

    bool started = false;
    // A go-to transition, also one applied just now, is never interrupted.
    if (memory->m_TransitionId != kGotoStateTransitionId && !(inProgress && inProgress->m_Atomic))
    {
        // Any-state transitions first, then the state's own; while a transition runs, only those
        // before it in its own pass, and for an any-state one none of the state's.
        uint32_t anyCount = constant->m_AnyStateTransitionConstantCount;
        uint32_t stateCount = current->m_TransitionConstantCount;
        if (wasInTransition)
        {
            const uint32_t id = memory->m_TransitionId;
            // With any-state transition 2 running, only 0 and 1 of that list are tried. With the
            // state's own transition 2 running, the whole any-state list and then its own 0 and 1
            // are tried.
            if (id >= kAnyStateTransitionBase)
            {
                anyCount = id - kAnyStateTransitionBase < anyCount ? id - kAnyStateTransitionBase : anyCount;
                stateCount = 0;
            }
            else
                stateCount = id < stateCount ? id : stateCount;
        }
        const uint32_t currentIndex = memory->m_CurrentStateIndex;
        const TransitionConstant* fired = nullptr;
        uint32_t firedId = 0;
        int32_t index = FirstFiring(constant->m_AnyStateTransitionConstantArray.Get(), anyCount, currentIndex, transitionInput, transitionOutput,
                                    transitionMemory);
        if (index != -1)
        {
            fired = constant->m_AnyStateTransitionConstantArray[size_t(index)].Get();
            firedId = kAnyStateTransitionBase + uint32_t(index);
        }
        else if ((index = FirstFiring(current->m_TransitionConstantArray.Get(), stateCount, currentIndex, transitionInput, transitionOutput,
                                      transitionMemory)) != -1)
        {
            fired = current->m_TransitionConstantArray[size_t(index)].Get();
            firedId = uint32_t(index);
        }
        if (fired)
        {
            started = true;
            memory->m_InTransition = true;
            memory->m_NextStateIndex = fired->m_DestinationState;
            memory->m_TransitionId = firedId;
            memory->m_TransitionDuration = fired->m_TransitionDuration;
            memory->m_TransitionOffset = fired->m_TransitionOffset;
            memory->m_TransitionTime = 0.0f;
            memory->m_InInterruptedTransition = wasInTransition;
            // Reuses the go-to mechanism to place the next state: with state id 0 pending, the
            // EvaluateState call below starts it at the transition's offset.
            memory->m_ActiveGotoState = true;
            if (request)
            {
                request->m_StateID = 0;
                request->m_NormalizedTime = fired->m_TransitionOffset;
                // Without overshoot no offset, also for a standing source (0 × ∞ is NaN).
                const float overshoot = transitionOutput.m_ExitTimeOvershoot;
                // The overshoot is a fraction of the source state and is turned into seconds, so
                // that the next state can apply its own length. Running 0.1 past the exit time of
                // a 2-second state gives 0.2 seconds.
                request->m_TimeOffset = overshoot == 0.0f ? 0.0f : overshoot * currentDuration;
            }
        }
    }

    if (!memory->m_InTransition)
        return;

    const float overshoot = transitionOutput.m_ExitTimeOvershoot;
    // Progress is measured in lengths of the current state. A transition that has just started has
    // moved on only by the overshoot; in a later step, 0.1 seconds in a state of 2 seconds count
    // for 0.05, which is 0.2 of a transition of duration 0.25.
    const float increment = started ? overshoot : input->m_DeltaTime / (currentDuration == 0.0f ? 1.0f : currentDuration) + overshoot;
    memory->m_TransitionTime += memory->m_TransitionDuration == 0.0f ? 1.0f : increment / memory->m_TransitionDuration;
    // A NaN duration (stored, or a script's cross-fade) would keep the transition running forever
    // with a NaN blend of the two states: it completes at once, as a duration of 0 does.
    if (memory->m_TransitionTime != memory->m_TransitionTime)
        memory->m_TransitionTime = 1.0f;
    const float blend = memory->m_TransitionTime;
    output->m_TransitionBlend = blend < 0.0f ? 0.0f : (blend > 1.0f ? 1.0f : blend);

    StateOutput nextOutput;
    nextOutput.m_Result = &output->m_NextState;
    // The buffers of stateWorkspace still hold the current state's trees, but its leaves are
    // already in the output, so they can be overwritten. A transition from a state to itself also
    // works, because the current and next roles have separate results and clocks.
    EvaluateState(valuesConstant, constant->m_StateConstantArray[memory->m_NextStateIndex].Get(), input, memory, &nextOutput, stateWorkspace,
                  false, animationSet);

    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        // Where both states play, the weight stays 1, and where neither does, 0. Otherwise the set
        // fades with the state that plays it: at a blend of 0.3, a set that only the current state
        // plays gets 0.7, and one that only the next state plays gets 0.3.
        const bool currentPlays = output->m_CurrentState.m_LeafLists[i].m_Count > 0;
        const bool nextPlays = output->m_NextState.m_LeafLists[i].m_Count > 0;
        if (currentPlays && !nextPlays)
            autoWeights[i] = 1.0f - output->m_TransitionBlend;
        else if (!currentPlays && nextPlays)
            autoWeights[i] = output->m_TransitionBlend;
    }

    if (memory->m_TransitionTime >= 1.0f)
    {
        // Looked up before the id is cleared, and in the state the transition started from. A
        // go-to yields null and flags nothing. Triggers are thus marked when the transition ends,
        // not when it starts.
        FlagTriggers(GetTransitionConstant(constant, current, memory->m_TransitionId), valuesConstant, workspace->m_TriggerResetFlags);
        memory->m_InTransition = false;
        memory->m_InInterruptedTransition = false;
        memory->m_TransitionTime = 0.0f;
        // Id 0 is also the state's first transition, so only m_InTransition tells whether one is
        // running.
        memory->m_TransitionId = 0;
        memory->m_TransitionDuration = 0.0f;
        memory->m_TransitionOffset = 0.0f;
        memory->m_CurrentStateIndex = memory->m_NextStateIndex;
        memory->m_CurrentStatePreviousTime = memory->m_NextStatePreviousTime;
        memory->m_CurrentStateDuration = memory->m_NextStateDuration;
        output->m_TransitionBlend = 1.0f;
    }
}

// ---- Validation -----------------------------------------------------------------------------------
namespace
{
bool ValidateBlendTree(const BlendTreeConstant& tree, uint32_t state, uint32_t treeIndex, ValidationError& error)
{
    const uint32_t nodeCount = tree.m_NodeCount;
    if (nodeCount > 0 && tree.m_NodeArray.IsNull())
    {
        error.Set("state %u, blend tree %u: %u nodes without a node array", state, treeIndex, nodeCount);
        return false;
    }
    // Every node is the child of one parent at most: the blend count walks the children of every node,
    // leaves included, and a node shared by two parents would be counted (and visited) once per path.
    std::vector<uint32_t> parents(nodeCount, UINT32_MAX);
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = tree.m_NodeArray[n];
        if (node.m_ChildCount == 0)
            continue;
        const uint32_t children = node.m_ChildCount;
        // A node can have at most all the other nodes as children, so a tree of 4 nodes allows 3.
        if (children >= nodeCount || node.m_ChildIndices.IsNull())
        {
            error.Set("state %u, blend tree %u, node %u: %u children in a tree of %u nodes", state, treeIndex, n, children, nodeCount);
            return false;
        }
        for (uint32_t c = 0; c < children; ++c)
        {
            const uint32_t child = node.m_ChildIndices[c];
            // Children come after their parent, which rules out cycles: node 2 of 5 may have only
            // nodes 3 and 4.
            if (child <= n || child >= nodeCount)
            {
                error.Set("state %u, blend tree %u, node %u: child %u is node %u, not after its parent among %u nodes", state, treeIndex, n, c,
                          child, nodeCount);
                return false;
            }
            if (parents[child] != UINT32_MAX)
            {
                error.Set("state %u, blend tree %u, node %u: child %u is node %u, a child of node %u already", state, treeIndex, n, c, child,
                          parents[child]);
                return false;
            }
            parents[child] = n;
        }
        if (node.m_ClipID != animation::kInteriorNodeClipID)
            continue;
        if (node.m_BlendType == animation::kBlend1D)
        {
            const animation::Blend1dDataConstant* data = node.m_Blend1dData.Get();
            if (!data || data->m_ChildThresholdCount != children || data->m_ChildThresholdArray.IsNull())
            {
                error.Set("state %u, blend tree %u, node %u: %u children need as many thresholds", state, treeIndex, n, children);
                return false;
            }
            continue;
        }
        if (node.m_BlendType > animation::kBlendFreeformCartesian2D)
            continue; // its children share the weight equally
        const animation::Blend2dDataConstant* data = node.m_Blend2dData.Get();
        bool sized = data && data->m_ChildPositionCount == children && !data->m_ChildPositionArray.IsNull();
        // The simple directional type gets by with positions; the other 2D types also need tables
        // with one entry for each pair of children, and a list of neighbours per child.
        if (sized && node.m_BlendType != animation::kBlendSimpleDirectional2D)
        {
            // Widened to 64 bits, since 65536 children would make a 32-bit product wrap to 0 and
            // match empty tables.
            const uint64_t pairs = uint64_t(children) * children;
            sized = data->m_ChildPairVectorCount == pairs && !data->m_ChildPairVectorArray.IsNull() && data->m_ChildPairAvgMagInvCount == pairs &&
                    !data->m_ChildPairAvgMagInvArray.IsNull() && data->m_ChildNeighborListCount == children &&
                    !data->m_ChildNeighborListArray.IsNull();
            if (sized && node.m_BlendType == animation::kBlendFreeformDirectional2D)
                sized = data->m_ChildMagnitudeCount == children && !data->m_ChildMagnitudeArray.IsNull();
            for (uint32_t c = 0; sized && c < children; ++c)
            {
                const animation::MotionNeighborList& list = data->m_ChildNeighborListArray[c];
                sized = list.m_Count == 0 || !list.m_NeighborArray.IsNull();
                for (uint32_t k = 0; sized && k < list.m_Count; ++k)
                    sized = list.m_NeighborArray[k] < children;
            }
        }
        if (!sized)
        {
            error.Set("state %u, blend tree %u, node %u: the 2D blend data does not match its %u children", state, treeIndex, n, children);
            return false;
        }
    }
    return true;
}

// Checks one list of transitions, either a state's own or the any-state list; owner and state only
// name it in the message. Condition modes and parameter ids are not checked, because
// ConditionHolds treats unknown ones as not held.
bool ValidateTransitions(const OffsetPtr<TransitionConstant>* transitions, uint32_t count, uint32_t stateCount, const char* owner, uint32_t state,
                         ValidationError& error)
{
    for (uint32_t t = 0; t < count; ++t)
    {
        const TransitionConstant* transition = transitions[t].Get();
        if (!transition)
        {
            error.Set("%s %u: transition %u is missing", owner, state, t);
            return false;
        }
        if (transition->m_DestinationState >= stateCount)
        {
            error.Set("%s %u: transition %u leads to state %u of %u", owner, state, t, transition->m_DestinationState, stateCount);
            return false;
        }
        if (transition->m_ConditionConstantCount > 0 && transition->m_ConditionConstantArray.IsNull())
        {
            error.Set("%s %u: transition %u has %u conditions without an array", owner, state, t, transition->m_ConditionConstantCount);
            return false;
        }
        for (uint32_t c = 0; c < transition->m_ConditionConstantCount; ++c)
            if (transition->m_ConditionConstantArray[c].IsNull())
            {
                error.Set("%s %u: transition %u, condition %u is missing", owner, state, t, c);
                return false;
            }
    }
    return true;
}
} // namespace

// Stops at the first fault and describes it. Each count is compared with its array before the
// array is walked, so the order of the checks matters.
bool ValidateStateMachineConstant(const StateMachineConstant* constant, ValidationError* error)
{
    ValidationError local;
    ValidationError& out = error ? *error : local;
    if (!constant)
    {
        out.Set("no state machine");
        return false;
    }
    const uint32_t stateCount = constant->m_StateConstantCount;
    const uint32_t motionSets = constant->m_MotionSetCount;
    if (motionSets > kMaxMotionSetCount)
    {
        out.Set("%u motion sets, at most %u", motionSets, kMaxMotionSetCount);
        return false;
    }
    if (stateCount > 0 && constant->m_StateConstantArray.IsNull())
    {
        out.Set("%u states without a state array", stateCount);
        return false;
    }
    // A machine without states may carry any default, because EvaluateStateMachine returns before
    // using it.
    if (stateCount > 0 && constant->m_DefaultState >= stateCount)
    {
        out.Set("default state %u of %u", constant->m_DefaultState, stateCount);
        return false;
    }
    const uint32_t anyCount = constant->m_AnyStateTransitionConstantCount;
    if (anyCount > kMaxAnyStateTransitionCount || (anyCount > 0 && constant->m_AnyStateTransitionConstantArray.IsNull()))
    {
        out.Set("%u any-state transitions, at most %u in an array", anyCount, kMaxAnyStateTransitionCount);
        return false;
    }
    if (!ValidateTransitions(constant->m_AnyStateTransitionConstantArray.Get(), anyCount, stateCount, "any state", 0, out))
        return false;
    for (uint32_t s = 0; s < stateCount; ++s)
    {
        const StateConstant* state = constant->m_StateConstantArray[s].Get();
        if (!state)
        {
            out.Set("state %u is missing", s);
            return false;
        }
        const uint32_t transitionCount = state->m_TransitionConstantCount;
        if (transitionCount > kMaxStateTransitionCount || (transitionCount > 0 && state->m_TransitionConstantArray.IsNull()))
        {
            out.Set("state %u: %u transitions, at most %u in an array", s, transitionCount, kMaxStateTransitionCount);
            return false;
        }
        if (!ValidateTransitions(state->m_TransitionConstantArray.Get(), transitionCount, stateCount, "state", s, out))
            return false;
        // The motion set index is used directly in both arrays, so a state needs one entry per set
        // in each, even where it plays nothing.
        if (state->m_BlendTreeConstantIndexCount != motionSets || state->m_LeafInfoCount != motionSets ||
            (motionSets > 0 && (state->m_BlendTreeConstantIndexArray.IsNull() || state->m_LeafInfoArray.IsNull())))
        {
            out.Set("state %u: %u tree indices and %u leaf records for %u motion sets", s, state->m_BlendTreeConstantIndexCount,
                    state->m_LeafInfoCount, motionSets);
            return false;
        }
        if (state->m_BlendTreeCount > 0 && state->m_BlendTreeConstantArray.IsNull())
        {
            out.Set("state %u: %u blend trees without an array", s, state->m_BlendTreeCount);
            return false;
        }
        for (uint32_t i = 0; i < motionSets; ++i)
        {
            const int32_t index = state->m_BlendTreeConstantIndexArray[i];
            if (index != -1 && (index < 0 || uint32_t(index) >= state->m_BlendTreeCount))
            {
                out.Set("state %u, motion set %u: blend tree %d of %u", s, i, index, state->m_BlendTreeCount);
                return false;
            }
            const LeafInfoConstant& leafInfo = state->m_LeafInfoArray[i];
            if (leafInfo.m_IDCount > 0 && leafInfo.m_IDArray.IsNull())
            {
                out.Set("state %u, motion set %u: %u leaf ids without an array", s, i, leafInfo.m_IDCount);
                return false;
            }
        }
        // A null tree is allowed, since StateTree then reports the set as having nothing to play.
        for (uint32_t t = 0; t < state->m_BlendTreeCount; ++t)
            if (const BlendTreeConstant* tree = state->m_BlendTreeConstantArray[t].Get())
                if (!ValidateBlendTree(*tree, s, t, out))
                    return false;
    }
    return true;
}
} // namespace statemachine
} // namespace kinetra
