/*
 * Assembles state machine records in memory and evaluates them one frame at a time.
 * MachineConstant keeps the records in its own containers and links them in Finish; Parameters
 * lays out named values; Instance connects both to the evaluator's memory, workspace and output.
 * Add transitions, call Finish, construct the Instance, then set parameters and call Step. An
 * Instance keeps references and pointers to the machine, the parameters and the allocator, so
 * those must outlive it. Only the Parameters values and the Instance records come from the passed
 * allocator.
 */
#pragma once
// State machines built in code: states playing one single-leaf tree each (or nothing), transitions
// on named parameters, and the per-instance records an animator would own, all through one
// allocator so tests can count what is live.
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/BlendTree.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

namespace statemachinetest
{
using namespace kinetra::statemachine;

// Hashes the name with the same CRC32 that Parameters uses for its ids, which is how a condition
// finds its value. A null name gives id 0, for conditions that read no parameter.
inline ConditionConstant Condition(uint32_t mode, const char* parameter, float threshold = 0.0f, float exitTime = 0.0f)
{
    ConditionConstant condition;
    condition.m_ConditionMode = mode;
    condition.m_EventID = parameter ? kinetra::CRC32(parameter) : 0;
    condition.m_EventThreshold = threshold;
    condition.m_ExitTime = exitTime;
    return condition;
}

// The constant records. Call Finish once every state and transition is added; states are named
// "S0", "S1", ... and state i plays clip i, which lasts the given seconds (no tree for 0).
class MachineConstant
{
public:
    explicit MachineConstant(std::vector<float> clipSeconds) : m_Seconds(std::move(clipSeconds)), m_States(m_Seconds.size())
    {
        // All states share this one leaf and tree; what tells their clips apart is the index
        // offset set in Finish.
        m_Leaf.m_ClipID = 0;
        m_Leaf.m_Duration = 1.0f;
        m_Tree.m_NodeCount = 1;
        m_Tree.m_NodeArray = &m_Leaf;
        m_ClipConstants.reset(new kinetra::animation::ClipMuscleConstant[m_Seconds.size()]);
        m_Clips.resize(m_Seconds.size());
        for (size_t i = 0; i < m_Seconds.size(); ++i)
        {
            m_ClipConstants[i].m_StartTime = 0.0f;
            m_ClipConstants[i].m_StopTime = m_Seconds[i];
            m_Clips[i].m_MuscleConstant = &m_ClipConstants[i];
        }
        // The set points into m_Clips, which must therefore not be resized after this.
        set.m_ClipRecordCount = uint32_t(m_Clips.size());
        set.m_ClipRecords = m_Clips.data();
    }

    // Use it to set fields Finish does not fill. Finish overwrites the name and path ids, the
    // transition lists, and the blend tree and leaf fields.
    StateConstant& State(uint32_t index) { return m_States[index]; }

    // From state `from`, or from any state when from is −1.
    TransitionConstant& AddTransition(int from, uint32_t destination, std::vector<ConditionConstant> conditions, float duration = 0.0f,
                                      float offset = 0.0f)
    {
        // Growing a deque at its end leaves references to its elements valid, so a returned
        // transition can still be edited after more are added. Transitions, conditions and owners
        // are parallel: entry t of each belongs to the same transition.
        m_Transitions.emplace_back();
        TransitionConstant& transition = m_Transitions.back();
        transition.m_DestinationState = destination;
        transition.m_TransitionDuration = duration;
        transition.m_TransitionOffset = offset;
        m_Conditions.emplace_back(std::move(conditions));
        // Must be -1 or an existing state index, since Finish collects transitions for those
        // owners only.
        m_Owners.push_back(from);
        return transition;
    }

    // Links the records by address, which is why it comes after the last addition: a transition
    // added later would be in no list.
    void Finish()
    {
        const size_t stateCount = m_States.size();
        for (size_t t = 0; t < m_Transitions.size(); ++t)
        {
            std::vector<ConditionConstant>& conditions = m_Conditions[t];
            OffsetPtr<ConditionConstant>* pointers = Pointers<ConditionConstant>(conditions.size());
            for (size_t c = 0; c < conditions.size(); ++c)
                pointers[c] = &conditions[c];
            m_Transitions[t].m_ConditionConstantCount = uint32_t(conditions.size());
            m_Transitions[t].m_ConditionConstantArray = conditions.empty() ? nullptr : pointers;
        }
        // Starts at -1 for the any-state list, then visits the states. Transitions keep the order
        // they were added in: owners 0, -1, 0 give state 0 the transitions 0 and 2, and the
        // any-state list transition 1.
        for (int owner = -1; owner < int(stateCount); ++owner)
        {
            std::vector<TransitionConstant*> own;
            for (size_t t = 0; t < m_Transitions.size(); ++t)
                if (m_Owners[t] == owner)
                    own.push_back(&m_Transitions[t]);
            OffsetPtr<TransitionConstant>* pointers = Pointers<TransitionConstant>(own.size());
            for (size_t t = 0; t < own.size(); ++t)
                pointers[t] = own[t];
            uint32_t& count = owner == -1 ? constant.m_AnyStateTransitionConstantCount : m_States[size_t(owner)].m_TransitionConstantCount;
            OffsetPtr<OffsetPtr<TransitionConstant> >& array =
                owner == -1 ? constant.m_AnyStateTransitionConstantArray : m_States[size_t(owner)].m_TransitionConstantArray;
            count = uint32_t(own.size());
            array = own.empty() ? nullptr : pointers;
        }
        // Sized in full before the loop below takes addresses of its elements, which a later
        // reallocation would invalidate.
        m_TreeIndices.assign(stateCount, 0);
        m_LeafInfos.reset(new LeafInfoConstant[stateCount ? stateCount : 1]);
        OffsetPtr<StateConstant>* states = Pointers<StateConstant>(stateCount);
        for (size_t s = 0; s < stateCount; ++s)
        {
            StateConstant& state = m_States[s];
            // State 2 gets the hashes of "S2" as its name and "Base.S2" as its path.
            state.m_NameID = kinetra::CRC32(("S" + std::to_string(s)).c_str());
            state.m_PathID = kinetra::CRC32(("Base.S" + std::to_string(s)).c_str());
            // Index 0 selects the single entry of the tree table; -1 selects none, so a state of
            // zero seconds has a table but plays nothing.
            m_TreeIndices[s] = m_Seconds[s] > 0.0f ? 0 : -1;
            m_LeafInfos[s].m_IDCount = 1;
            m_LeafInfos[s].m_IDArray = &m_LeafID;
            // The leaf id is 0 for all states, so this offset alone leads state s to clip s.
            m_LeafInfos[s].m_IndexOffset = uint32_t(s);
            OffsetPtr<kinetra::animation::BlendTreeConstant>* trees = Pointers<kinetra::animation::BlendTreeConstant>(1);
            trees[0] = &m_Tree;
            state.m_BlendTreeCount = 1;
            state.m_BlendTreeConstantArray = trees;
            state.m_BlendTreeConstantIndexCount = 1;
            state.m_BlendTreeConstantIndexArray = &m_TreeIndices[s];
            state.m_LeafInfoCount = 1;
            state.m_LeafInfoArray = &m_LeafInfos[s];
            states[s] = &state;
        }
        constant.m_StateConstantCount = uint32_t(stateCount);
        constant.m_StateConstantArray = stateCount ? states : nullptr;
        constant.m_MotionSetCount = 1;
    }

    // Holds pointers to this object's members and is itself pointed to by instances, so keep the
    // machine at one address once it is finished.
    StateMachineConstant constant;
    kinetra::animation::AnimationSet set;

private:
    template<class T>
    OffsetPtr<T>* Pointers(size_t count)
    {
        // Allocates at least one element, so a count of zero still yields a valid array. Ownership
        // is kept as void with a deleter that casts back, letting one list hold arrays of
        // different types.
        auto* pointers = new OffsetPtr<T>[count ? count : 1];
        m_PointerArrays.emplace_back(pointers, [](void* p) { delete[] static_cast<OffsetPtr<T>*>(p); });
        return pointers;
    }

    // Must stay declared before m_States, whose size the constructor takes from it.
    std::vector<float> m_Seconds;
    std::deque<StateConstant> m_States;
    std::deque<TransitionConstant> m_Transitions;
    std::deque<std::vector<ConditionConstant> > m_Conditions;
    std::vector<int> m_Owners;
    std::vector<int32_t> m_TreeIndices;
    std::unique_ptr<LeafInfoConstant[]> m_LeafInfos;
    uint32_t m_LeafID = 0;
    kinetra::animation::BlendTreeNodeConstant m_Leaf;
    kinetra::animation::BlendTreeConstant m_Tree;
    std::unique_ptr<kinetra::animation::ClipMuscleConstant[]> m_ClipConstants;
    std::vector<kinetra::animation::AnimationSetClip> m_Clips;
    std::vector<std::unique_ptr<void, void (*)(void*)> > m_PointerArrays;
};

// Named parameters of the given types, each group's slots in order of appearance.
class Parameters
{
public:
    Parameters(std::vector<std::pair<const char*, kinetra::ValueType> > entries, kinetra::memory::Allocator& allocator) : m_Allocator(allocator)
    {
        m_Entries.resize(entries.size());
        uint32_t slots[3] = {0, 0, 0}; // bool and trigger, int, float
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const kinetra::ValueType type = entries[i].second;
            m_Entries[i].m_ID = kinetra::CRC32(entries[i].first);
            m_Entries[i].m_Type = type;
            // Slots count separately per group: a bool, a float, a trigger and an int, in that
            // order, get slots 0, 0, 1 and 0.
            m_Entries[i].m_Index = slots[type == kinetra::kValueInt ? 1 : (type == kinetra::kValueFloat ? 2 : 0)]++;
        }
        constant.m_Count = uint32_t(m_Entries.size());
        constant.m_ValueArray = m_Entries.data();
        // Needs the finished constant, whose counts and types describe the values to create.
        values = kinetra::CreateValueArray(&constant, allocator);
    }
    ~Parameters() { kinetra::DestroyValueArray(values, m_Allocator); }

    // The name must be one given to the constructor, because the index found is used directly. The
    // slot is only meaningful within its own group, so call the setter that matches the type;
    // triggers use SetBool.
    uint32_t Slot(const char* name) const { return m_Entries[size_t(kinetra::FindValueIndex(&constant, kinetra::CRC32(name)))].m_Index; }
    void SetBool(const char* name, bool value) { values->m_BoolValues[Slot(name)] = value; }
    void SetInt(const char* name, int32_t value) { values->m_IntValues[Slot(name)] = value; }
    void SetFloat(const char* name, float value) { values->m_FloatValues[Slot(name)] = value; }

    kinetra::ValueArrayConstant constant;
    kinetra::ValueArray* values = nullptr;

private:
    std::vector<kinetra::ValueConstant> m_Entries;
    kinetra::memory::Allocator& m_Allocator;
};

// One animator's records for a machine, one motion set of timing weight 1.
class Instance
{
public:
    // Call Finish on the machine first, as the records are created from its constant.
    Instance(const MachineConstant& machine, const Parameters& parameters, kinetra::memory::Allocator& allocator, uint32_t maxBlendCount = 4)
        : m_Machine(machine), m_Allocator(allocator)
    {
        memory = CreateStateMachineMemory(&machine.constant, allocator);
        workspace = CreateStateMachineWorkspace(&machine.constant, maxBlendCount, allocator);
        output = CreateStateMachineOutput(&machine.constant, maxBlendCount, allocator);
        workspace->m_ValuesConstant = &parameters.constant;
        std::memset(resetFlags, 0, sizeof(resetFlags));
        workspace->m_TriggerResetFlags = resetFlags;
        // Shares the values instead of copying them, so a parameter set between two steps is seen
        // by the next one.
        input.m_Values = parameters.values;
        input.m_MotionSetTimingWeights = m_TimingWeights;
        // The evaluator reads the request through this pointer, so a test fills in the member
        // before calling Step.
        input.m_GotoStateRequest = &request;
    }
    ~Instance()
    {
        DestroyStateMachineOutput(output, m_Allocator);
        DestroyStateMachineWorkspace(workspace, m_Allocator);
        DestroyStateMachineMemory(memory, m_Allocator);
    }

    // One frame, the reset flags cleared before it as the animator does.
    void Step(float deltaTime)
    {
        // Flags found after a step therefore belong to that frame alone. Step itself does not
        // apply them to the parameter values.
        std::memset(resetFlags, 0, sizeof(resetFlags));
        input.m_DeltaTime = deltaTime;
        EvaluateStateMachine(&m_Machine.constant, &input, output, memory, workspace, m_Machine.set);
    }

    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    StateMachineInput input;
    GotoStateRequest request;
    bool resetFlags[16];

private:
    const MachineConstant& m_Machine;
    kinetra::memory::Allocator& m_Allocator;
    float m_TimingWeights[1] = {1.0f};
};
} // namespace statemachinetest
