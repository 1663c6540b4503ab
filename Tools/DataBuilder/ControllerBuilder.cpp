/*
 * Writes a Controller description out as a tree of ControllerConstant records, and gathers beside
 * it the id-to-name table and the clip list that the records refer to. Build sends one Writer over
 * the state machines, then the layers, then the parameters, with a counter between it and the
 * caller's allocator to total the bytes. The clip list grows while blend trees are written, and
 * its length at that moment becomes a leaf's index, so trees must be written in order. One refused
 * allocation makes the whole result empty, and BuildInto then leaves its target untouched.
 */
#include "Tools/DataBuilder/ControllerBuilder.h"

#include <cmath>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/BlendTree.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/math/Float4.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

namespace ControllerBuilder
{
namespace
{
using namespace kinetra;
using namespace kinetra::animation;
using namespace kinetra::statemachine;

// Forwards to the target and counts what the records take, alignment included.
class CountingAllocator : public memory::Allocator
{
public:
    explicit CountingAllocator(memory::Allocator& target) : m_Target(target) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // Rounds the running total up to the alignment before adding the request: after 10 bytes,
        // 16 bytes aligned to 8 start at 16 and bring the total to 32. The total is that of
        // records laid end to end from an aligned start, whatever the target does.
        m_Bytes = (m_Bytes + alignment - 1) / alignment * alignment + size;
        return m_Target.Allocate(size, alignment);
    }
    // The total is not reduced here, so it counts what was requested, not what is still held.
    void Deallocate(void* pointer) override { m_Target.Deallocate(pointer); }
    size_t Bytes() const { return m_Bytes; }

private:
    memory::Allocator& m_Target;
    size_t m_Bytes = 0;
};

// Fills records and notes names and clips in the BuiltController. Failure is sticky: a refused
// allocation sets m_Failed and nothing clears it, so several allocations can be made in a row and
// tested once, but that test must come before their pointers are used.
class Writer
{
public:
    Writer(memory::Allocator& allocator, BuiltController& built) : m_Allocator(allocator), m_Built(built) {}

    bool Failed() const { return m_Failed; }

    template<class T>
    T* Record()
    {
        T* record = m_Allocator.Construct<T>();
        m_Failed |= record == nullptr;
        return record;
    }

    // The count is raised only once the elements exist, so a loop bounded by it does nothing after
    // a refusal. A size of zero is no failure: the count is 0 and the data pointer is left as it
    // was.
    template<class T>
    void Array(uint32_t& count, OffsetPtr<T>& data, size_t size, size_t alignment = alignof(T))
    {
        count = 0;
        if (size == 0)
            return;
        T* elements = m_Allocator.ConstructArray<T>(size, alignment);
        m_Failed |= elements == nullptr;
        if (elements == nullptr)
            return;
        data = elements;
        count = uint32_t(size);
    }

    // If a single record is refused, its entry is null while the count stays at full size. Callers
    // therefore test the entry or Failed() before they use it.
    template<class T>
    void RecordArray(uint32_t& count, OffsetPtr<OffsetPtr<T> >& data, size_t size)
    {
        Array(count, data, size);
        for (uint32_t i = 0; i < count; ++i)
            data[i] = Record<T>();
    }

    uint32_t Id(const std::string& name)
    {
        const uint32_t id = CRC32(name.c_str());
        // emplace keeps the first name stored under an id, so a repeated name costs no second
        // entry, and a different name with the same CRC would not replace it.
        m_Built.tos.emplace(id, name);
        return id;
    }

    void Transitions(uint32_t& count, OffsetPtr<OffsetPtr<TransitionConstant> >& data, const std::vector<Transition>& transitions,
                     const std::string& from)
    {
        RecordArray(count, data, transitions.size());
        for (uint32_t t = 0; t < count; ++t)
        {
            TransitionConstant* record = data[t].Get();
            if (record == nullptr)
                continue;
            const Transition& source = transitions[t];
            record->m_DestinationState = source.destination;
            // The number runs on through all machines of the controller, so no two transitions
            // share it. The user id below comes from text such as "Base Layer.Idle -> 2", so two
            // transitions from one state to the same destination do share that.
            record->m_ID = m_NextTransitionId++;
            record->m_UserID = Id(from + " -> " + std::to_string(source.destination));
            record->m_TransitionDuration = source.duration;
            record->m_TransitionOffset = source.offset;
            record->m_Atomic = source.atomic;
            record->m_CanTransitionToSelf = source.canTransitionToSelf;
            RecordArray(record->m_ConditionConstantCount, record->m_ConditionConstantArray, source.conditions.size());
            for (uint32_t c = 0; c < record->m_ConditionConstantCount; ++c)
                if (ConditionConstant* condition = record->m_ConditionConstantArray[c].Get())
                {
                    const Condition& sourceCondition = source.conditions[c];
                    condition->m_ConditionMode = sourceCondition.mode;
                    // A condition without a parameter gets id 0, whereas a blend tree node without
                    // one gets 0xFFFFFFFF.
                    condition->m_EventID = sourceCondition.parameter.empty() ? 0 : Id(sourceCondition.parameter);
                    condition->m_EventThreshold = sourceCondition.threshold;
                    condition->m_ExitTime = sourceCondition.exitTime;
                }
        }
    }

    // Fills the tables for a node's child positions. A node without positions gets five empty
    // arrays and neither loop runs, so this can be called for every node, leaves and 1D nodes
    // included.
    void Blend2d(Blend2dDataConstant& data, const Node& node)
    {
        const uint32_t n = uint32_t(node.positions.size());
        Array(data.m_ChildPositionCount, data.m_ChildPositionArray, n);
        Array(data.m_ChildMagnitudeCount, data.m_ChildMagnitudeArray, n);
        // The pair tables are square and include each child paired with itself: three children
        // take nine entries.
        Array(data.m_ChildPairVectorCount, data.m_ChildPairVectorArray, size_t(n) * n);
        Array(data.m_ChildPairAvgMagInvCount, data.m_ChildPairAvgMagInvArray, size_t(n) * n);
        Array(data.m_ChildNeighborListCount, data.m_ChildNeighborListArray, n);
        if (m_Failed)
            return;
        // The magnitudes of all children must be ready before the next loop, because PairData
        // reads those of both i and j.
        for (uint32_t i = 0; i < n; ++i)
        {
            data.m_ChildPositionArray[i] = node.positions[i];
            data.m_ChildMagnitudeArray[i] = std::sqrt(node.positions[i].x * node.positions[i].x + node.positions[i].y * node.positions[i].y);
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            // Every other child bounds a child's weight: exact, if not the shortest list.
            MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
            Array(neighbours.m_Count, neighbours.m_NeighborArray, n - 1);
            // For three children, child 1 gets the list 0, 2. The count test keeps a refused list
            // from being written; with a single child the list is empty and j == i skips the only
            // candidate.
            for (uint32_t j = 0, k = 0; j < n && neighbours.m_Count == n - 1; ++j)
                if (j != i)
                    neighbours.m_NeighborArray[k++] = j;
            for (uint32_t j = 0; j < n; ++j)
                PairData(data, node.blendType, i, j, n);
        }
    }

    // Cartesian: the vector from child i to j over its squared length. Directional: the signed
    // angle from i to j, and the magnitudes' difference over their average.
    static void PairData(Blend2dDataConstant& data, uint32_t type, uint32_t i, uint32_t j, uint32_t n)
    {
        const Vector2f pi = data.m_ChildPositionArray[i], pj = data.m_ChildPositionArray[j];
        Vector2f vector(0.0f, 0.0f);
        float scale = 0.0f;
        if (type == kBlendFreeformDirectional2D)
        {
            const float mi = data.m_ChildMagnitudeArray[i], mj = data.m_ChildMagnitudeArray[j];
            const float average = 0.5f * (mi + mj);
            // Two children at the origin have an average of 0 and get a scale of 0 instead of a
            // division by zero.
            scale = average > 0.0f ? 1.0f / average : 0.0f;
            float angle = 0.0f;
            // A child at the origin has no direction, so the angle to or from it stays 0.
            if (mi > 0.0f && mj > 0.0f)
            {
                float cosine = (pi.x * pj.x + pi.y * pj.y) / (mi * mj);
                // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
                cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
                angle = std::acos(cosine);
                // acos gives no sign, so the cross product supplies it: from (1, 0) to (0, 1) it
                // is 1 and the angle is +π/2, the other way round it is -1 and the angle is -π/2.
                if (pi.x * pj.y - pi.y * pj.x < 0.0f)
                    angle = -angle;
            }
            // Magnitudes 1 and 3 average 2, so the scale is 0.5 and the second component (3 - 1) *
            // 0.5 = 1.
            vector = Vector2f(angle, (mj - mi) * scale);
        }
        else
        {
            vector = Vector2f(pj.x - pi.x, pj.y - pi.y);
            const float lengthSquared = vector.x * vector.x + vector.y * vector.y;
            // From (0, 0) to (3, 4) the scale is 1/25 = 0.04. Children at the same place, and a
            // child paired with itself, get 0.
            scale = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
        }
        // i runs fastest: with three children, the pair i = 1, j = 2 is at 1 + 2 * 3 = 7. Swapping
        // the two would read the vector of the opposite direction.
        data.m_ChildPairVectorArray[i + j * n] = vector;
        data.m_ChildPairAvgMagInvArray[i + j * n] = scale;
    }

    // The tree's leaves append their clips to the clip list; their ids go to the leaf record.
    BlendTreeConstant* Tree(const std::vector<Node>& nodes, LeafInfoConstant& leafInfo, const std::vector<PPtr<AnimationClip> >& clips)
    {
        // Taken before any leaf is appended: with four clips already listed, this tree's leaves
        // get the clip indices 4, 5 and so on.
        leafInfo.m_IndexOffset = uint32_t(m_Built.clipList.size());
        BlendTreeConstant* tree = Record<BlendTreeConstant>();
        if (tree == nullptr)
            return nullptr;
        Array(tree->m_NodeCount, tree->m_NodeArray, nodes.size());
        std::vector<uint32_t> leafIds;
        for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
        {
            const Node& source = nodes[n];
            BlendTreeNodeConstant& node = tree->m_NodeArray[n];
            node.m_BlendType = source.blendType;
            node.m_BlendEventID = source.parameter.empty() ? 0xFFFFFFFFu : Id(source.parameter);
            node.m_BlendEventYID = source.parameterY.empty() ? 0xFFFFFFFFu : Id(source.parameterY);
            Array(node.m_ChildCount, node.m_ChildIndices, source.children.size());
            for (uint32_t c = 0; c < node.m_ChildCount; ++c)
                node.m_ChildIndices[c] = source.children[c];
            // Every node gets both blend records, whatever its type; the arrays that its
            // description gives no values for stay empty.
            node.m_Blend1dData = Record<Blend1dDataConstant>();
            node.m_Blend2dData = Record<Blend2dDataConstant>();
            if (m_Failed)
                return nullptr;
            Array(node.m_Blend1dData->m_ChildThresholdCount, node.m_Blend1dData->m_ChildThresholdArray, source.thresholds.size());
            for (uint32_t c = 0; c < node.m_Blend1dData->m_ChildThresholdCount; ++c)
                node.m_Blend1dData->m_ChildThresholdArray[c] = source.thresholds[c];
            Blend2d(*node.m_Blend2dData, source);
            node.m_Duration = source.duration;
            node.m_CycleOffset = source.cycleOffset;
            node.m_Mirror = source.mirror;
            // A node without children whose clip is negative appends nothing, so it takes no place
            // in the clip list or the leaf ids.
            if (source.children.empty() && source.clip >= 0)
            {
                node.m_ClipID = uint32_t(source.clip);
                // The clip id is the index in the description, the clip index the place in the
                // built list. Two leaves playing the same clip share the id but have an entry each
                // in the list.
                node.m_ClipIndex = uint32_t(m_Built.clipList.size());
                leafIds.push_back(node.m_ClipID);
                // An index past the description's clips adds an empty pointer, so that the list
                // still has one entry per leaf and later indices stay right.
                m_Built.clipList.push_back(size_t(source.clip) < clips.size() ? clips[source.clip] : PPtr<AnimationClip>());
            }
        }
        // The ids are gathered in a vector first because the number of leaves is known only after
        // all nodes have been visited.
        Array(leafInfo.m_IDCount, leafInfo.m_IDArray, leafIds.size());
        for (uint32_t k = 0; k < leafInfo.m_IDCount; ++k)
            leafInfo.m_IDArray[k] = leafIds[k];
        return tree;
    }

    void Machine(StateMachineConstant& machine, const StateMachine& source, const std::vector<PPtr<AnimationClip> >& clips)
    {
        machine.m_DefaultState = source.defaultState;
        machine.m_MotionSetCount = source.motionSetCount;
        Transitions(machine.m_AnyStateTransitionConstantCount, machine.m_AnyStateTransitionConstantArray, source.anyStateTransitions,
                    source.name + ".Any State");
        RecordArray(machine.m_StateConstantCount, machine.m_StateConstantArray, source.states.size());
        // The failure test guards the dereference below, since a refused state leaves a null entry
        // within the count.
        for (uint32_t s = 0; s < machine.m_StateConstantCount && !m_Failed; ++s)
        {
            StateConstant& state = *machine.m_StateConstantArray[s];
            const State& from = source.states[s];
            const std::string path = source.name + "." + from.name;
            state.m_NameID = Id(from.name);
            state.m_PathID = Id(path);
            state.m_TagID = from.tag.empty() ? 0 : Id(from.tag);
            state.m_Speed = from.speed;
            state.m_CycleOffset = from.cycleOffset;
            state.m_IKOnFeet = from.ikOnFeet;
            state.m_Loop = from.loop;
            state.m_Mirror = from.mirror;
            Transitions(state.m_TransitionConstantCount, state.m_TransitionConstantArray, from.transitions, path);
            // Both arrays have one entry per motion set of the machine, however many motions the
            // state lists. Motions beyond that number are ignored.
            Array(state.m_BlendTreeConstantIndexCount, state.m_BlendTreeConstantIndexArray, source.motionSetCount);
            Array(state.m_LeafInfoCount, state.m_LeafInfoArray, source.motionSetCount);
            size_t treeCount = 0;
            for (uint32_t m = 0; m < source.motionSetCount && m < from.motions.size(); ++m)
                treeCount += from.motions[m].empty() ? 0 : 1;
            // Only sets with a tree take a place here. With three motion sets and motions of one
            // tree and one empty tree, there is one tree and the indices are 0, -1, -1.
            Array(state.m_BlendTreeCount, state.m_BlendTreeConstantArray, treeCount);
            // The loop below runs on the motion set count and not on the arrays' own counts, so it
            // must not be reached after a refusal.
            if (m_Failed)
                return;
            uint32_t tree = 0;
            for (uint32_t m = 0; m < source.motionSetCount; ++m)
            {
                state.m_BlendTreeConstantIndexArray[m] = -1;
                // A set without a tree also gets an offset, the current end of the clip list, with
                // no leaf ids.
                state.m_LeafInfoArray[m].m_IndexOffset = uint32_t(m_Built.clipList.size());
                if (m >= from.motions.size() || from.motions[m].empty())
                    continue;
                state.m_BlendTreeConstantArray[tree] = Tree(from.motions[m], state.m_LeafInfoArray[m], clips);
                state.m_BlendTreeConstantIndexArray[m] = int32_t(tree++);
            }
        }
    }

    // Works in two passes: the first counts the parameters of each type to size the default
    // arrays, the second reuses the counters as the next free index of each type.
    void Parameters(ControllerConstant& constant, const std::vector<Parameter>& parameters)
    {
        constant.m_Values = Record<ValueArrayConstant>();
        constant.m_DefaultValues = Record<ValueArray>();
        if (m_Failed)
            return;
        ValueArrayConstant& values = *constant.m_Values;
        ValueArray& defaults = *constant.m_DefaultValues;
        Array(values.m_Count, values.m_ValueArray, parameters.size());
        uint32_t bools = 0, ints = 0, floats = 0;
        // Whatever is neither int nor float counts as a bool, triggers included. The second pass
        // must sort the types the same way, or it would write past an array.
        for (const Parameter& parameter : parameters)
            (parameter.type == kValueInt ? ints : (parameter.type == kValueFloat ? floats : bools))++;
        Array(defaults.m_BoolCount, defaults.m_BoolValues, bools);
        Array(defaults.m_IntCount, defaults.m_IntValues, ints);
        Array(defaults.m_FloatCount, defaults.m_FloatValues, floats);
        if (m_Failed)
            return;
        bools = ints = floats = 0;
        for (uint32_t i = 0; i < values.m_Count; ++i)
        {
            const Parameter& parameter = parameters[i];
            ValueConstant& value = values.m_ValueArray[i];
            // The index counts within the parameter's own type: float, bool, float, int get the
            // indices 0, 0, 1, 0.
            value.m_ID = Id(parameter.name);
            value.m_Type = parameter.type;
            if (parameter.type == kValueInt)
            {
                value.m_Index = ints;
                defaults.m_IntValues[ints++] = parameter.defaultInt;
            }
            else if (parameter.type == kValueFloat)
            {
                value.m_Index = floats;
                defaults.m_FloatValues[floats++] = parameter.defaultFloat;
            }
            else
            {
                value.m_Index = bools;
                defaults.m_BoolValues[bools++] = parameter.defaultBool;
            }
        }
    }

    uint32_t m_NextTransitionId = 0;

private:
    memory::Allocator& m_Allocator;
    BuiltController& m_Built;
    bool m_Failed = false;
};
} // namespace

BuiltController Build(const Controller& controller, memory::Allocator& allocator)
{
    BuiltController built;
    CountingAllocator counting(allocator);
    Writer writer(counting, built);
    ControllerConstant* constant = writer.Record<ControllerConstant>();
    if (constant == nullptr)
        return built;
    writer.RecordArray(constant->m_StateMachineCount, constant->m_StateMachineArray, controller.stateMachines.size());
    for (uint32_t m = 0; m < constant->m_StateMachineCount && !writer.Failed(); ++m)
        writer.Machine(*constant->m_StateMachineArray[m], controller.stateMachines[m], controller.clips);
    writer.RecordArray(constant->m_LayerCount, constant->m_LayerArray, controller.layers.size());
    for (uint32_t l = 0; l < constant->m_LayerCount && !writer.Failed(); ++l)
    {
        LayerConstant& layer = *constant->m_LayerArray[l];
        const Layer& source = controller.layers[l];
        layer.m_StateMachineIndex = source.stateMachine;
        layer.m_StateMachineMotionSetIndex = source.motionSet;
        layer.m_BodyMask.word0 = source.bodyMaskWord0;
        layer.m_BodyMask.word1 = source.bodyMaskWord1;
        // The binding is the layer's own index, so layers sharing a state machine still have
        // different ones.
        layer.m_Binding = l;
        layer.m_LayerBlendingMode = source.blendingMode;
        layer.m_DefaultWeight = source.defaultWeight;
        layer.m_IKPass = source.ikPass;
        layer.m_SyncedLayerAffectsTiming = source.syncedLayerAffectsTiming;
        layer.m_SkeletonMask = writer.Record<skeleton::SkeletonMask>();
        if (writer.Failed())
            break;
        writer.Array(layer.m_SkeletonMask->m_Count, layer.m_SkeletonMask->m_Data, source.skeletonMask.size());
        for (uint32_t e = 0; e < layer.m_SkeletonMask->m_Count; ++e)
        {
            // The transform paths go through Id as well, so they can be looked up in the string
            // table like the state names.
            layer.m_SkeletonMask->m_Data[e].m_PathHash = writer.Id(source.skeletonMask[e].first);
            layer.m_SkeletonMask->m_Data[e].m_Weight = source.skeletonMask[e].second;
        }
    }
    if (!writer.Failed())
        writer.Parameters(*constant, controller.parameters);
    // A fresh result drops the names and clips gathered so far, so a null constant never comes
    // with a partly filled list.
    if (writer.Failed())
        return BuiltController();
    built.constant = constant;
    // Read last, when every record has been requested; any allocation after this would be missing
    // from the size.
    built.size = uint32_t(counting.Bytes());
    return built;
}

Controller OneState(const std::string& stateName, PPtr<AnimationClip> clip, bool loop)
{
    Controller description;
    description.clips = {clip};
    StateMachine machine;
    machine.name = "Base Layer";
    State state;
    state.name = stateName;
    state.loop = loop;
    Node leaf;
    leaf.clip = 0;
    // The outer braces hold the motion sets and the inner ones the nodes of a tree: one set, whose
    // tree is a single leaf playing clip 0. The default Layer below refers to machine 0 and motion
    // set 0, which are the ones made here.
    state.motions = {{leaf}};
    machine.states = {state};
    description.stateMachines = {machine};
    description.layers = {Layer()};
    return description;
}

bool BuildInto(AnimatorController& target, const Controller& controller)
{
    BuiltController built = Build(controller, target.GetAllocator());
    // Tested before the target is changed, so after a refusal it keeps its controller, clip list
    // and string table. The three go in together because the records refer to clips by index and
    // to names by id.
    if (built.constant == nullptr)
        return false;
    target.SetController(built.constant, built.size);
    target.GetAnimationClipList() = built.clipList;
    target.GetTOS() = built.tos;
    return true;
}
} // namespace ControllerBuilder
