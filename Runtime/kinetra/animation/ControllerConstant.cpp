/*
 * Checks a controller constant read from an asset, so that evaluation can follow its links and
 * indices without testing them again. ValidateControllerConstant goes from the outer arrays to the
 * parameters, the state machines, the blend trees and last the layers; later steps dereference
 * what earlier ones accepted, so the order matters. It stops at the first fault and writes a text
 * for it. ValidateControllerClips is a second pass, for a constant that already passed the first,
 * because the clip count comes from outside the constant.
 */
#include "Runtime/kinetra/animation/ControllerConstant.h"

#include <cstdio>
#include <vector>

#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/animation/BlendTree.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

namespace kinetra
{
namespace animation
{
namespace
{
// An empty group may have a null array; a group with a count above 0 must have one. Only the links
// are tested here, and ValidateParameters compares the counts with the parameters.
bool ValidateValueGroupLinks(const ValueArray& values, ValidationError& out)
{
    const bool linked = (values.m_BoolCount == 0 || !values.m_BoolValues.IsNull()) && (values.m_IntCount == 0 || !values.m_IntValues.IsNull()) &&
                        (values.m_FloatCount == 0 || !values.m_FloatValues.IsNull()) &&
                        (values.m_PositionCount == 0 || !values.m_PositionValues.IsNull()) &&
                        (values.m_QuaternionCount == 0 || !values.m_QuaternionValues.IsNull()) &&
                        (values.m_ScaleCount == 0 || !values.m_ScaleValues.IsNull());
    if (!linked)
        out.Set("default values without their arrays");
    return linked;
}

// The group a parameter type's values live in: 0 bools (and triggers), 1 ints, 2 floats, 3 positions,
// 4 rotations, 5 scales; -1 for a type no group holds.
int GroupOf(uint32_t type)
{
    switch (type)
    {
        case kValueBool:
        case kValueTrigger: return 0;
        case kValueInt: return 1;
        case kValueFloat: return 2;
        case kValuePosition: return 3;
        case kValueQuaternion: return 4;
        case kValueScale: return 5;
        default: return -1;
    }
}

// Each parameter's slot lies inside its type's group, both of the defaults and of the value arrays
// the animator makes from the parameters (one slot per parameter of the group's types).
bool ValidateParameters(const ValueArrayConstant& values, const ValueArray& defaults, ValidationError& out)
{
    if (values.m_Count > 0 && values.m_ValueArray.IsNull())
    {
        out.Set("%u parameters without an array", values.m_Count);
        return false;
    }
    // The slot limits depend on how many parameters each group has in total, so one pass counts
    // them and a second tests the slots. The first pass also refuses types without a group, which
    // keeps the index into the six counters from being −1 in either pass.
    uint32_t made[6] = {};
    for (uint32_t i = 0; i < values.m_Count; ++i)
    {
        const int group = GroupOf(uint32_t(values.m_ValueArray[i].m_Type));
        if (group < 0)
        {
            out.Set("parameter %u: type %u", i, uint32_t(values.m_ValueArray[i].m_Type));
            return false;
        }
        ++made[group];
    }
    const uint32_t stored[6] = {defaults.m_BoolCount,     defaults.m_IntCount,        defaults.m_FloatCount,
                                defaults.m_PositionCount, defaults.m_QuaternionCount, defaults.m_ScaleCount};
    for (uint32_t i = 0; i < values.m_Count; ++i)
    {
        const ValueConstant& value = values.m_ValueArray[i];
        const int group = GroupOf(uint32_t(value.m_Type));
        // The slot has to exist in both arrays, so the smaller count is the limit. With three
        // float parameters but two stored float defaults the limit is 2, and a float parameter at
        // slot 2 is refused.
        const uint32_t slots = stored[group] < made[group] ? stored[group] : made[group];
        if (value.m_Index >= slots)
        {
            out.Set("parameter %u: slot %u of %u", i, value.m_Index, slots);
            return false;
        }
    }
    return true;
}
// A blend tree's parameter that the evaluation reads is read as a float: it must name a float
// parameter (the evaluation reads its slot in the float values whatever its type).
bool ValidateBlendParameter(const ValueArrayConstant& values, int32_t index, const char* field, const char* where, uint32_t node,
                            ValidationError& out)
{
    // The index must come from a successful lookup, as it is used on the parameter array without a
    // range test.
    if (values.m_ValueArray[size_t(index)].m_Type == kValueFloat)
        return true;
    out.Set("%s, node %u: %s names parameter %d, of type %u, not a float", where, node, field, index,
            uint32_t(values.m_ValueArray[size_t(index)].m_Type));
    return false;
}

// The evaluation reads a node's parameters only when it finds every one its type needs (a 1D node
// its X, any other node X and Y); otherwise the children share the weight and none is read, so a
// name no parameter has, and the other parameter beside it, may be anything.
bool ValidateNodeParameters(const ValueArrayConstant& values, const BlendTreeNodeConstant& node, const char* where, uint32_t n,
                            ValidationError& out)
{
    const int32_t x = FindValueIndex(&values, node.m_BlendEventID);
    // A 1D node has no second parameter, so 0 stands in for a found index and keeps the test below
    // from treating it as missing. That 0 is never used as a parameter, since the final expression
    // stops at the 1D test.
    const int32_t y = node.m_BlendType != kBlend1D ? FindValueIndex(&values, node.m_BlendEventYID) : 0;
    if (x < 0 || y < 0)
        return true;
    return ValidateBlendParameter(values, x, "m_BlendEventID", where, n, out) &&
           (node.m_BlendType == kBlend1D || ValidateBlendParameter(values, y, "m_BlendEventYID", where, n, out));
}

// Visits each blend tree node of each state. Machines and states are dereferenced without a null
// test, so this has to run after the state machine checks; a missing tree is simply skipped.
bool ValidateBlendParameters(const ControllerConstant& constant, ValidationError& out)
{
    const ValueArrayConstant& values = *constant.m_Values;
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        const statemachine::StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const statemachine::StateConstant& state = *machine.m_StateConstantArray[s];
            for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
            {
                const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
                for (uint32_t n = 0; tree && n < tree->m_NodeCount; ++n)
                {
                    const BlendTreeNodeConstant& node = tree->m_NodeArray[n];
                    // Nodes that carry a clip, and nodes without children, have nothing to blend,
                    // so their parameter names are not examined.
                    if (node.m_ClipID != kInteriorNodeClipID || node.m_ChildCount == 0)
                        continue;
                    // The longest text, with three ten-digit numbers, takes 65 characters and its
                    // terminator, so it fits without being cut.
                    char where[96];
                    std::snprintf(where, sizeof(where), "state machine %u, state %u, blend tree %u", m, s, t);
                    if (!ValidateNodeParameters(values, node, where, n, out))
                        return false;
                }
            }
        }
    }
    return true;
}
} // namespace

void ControllerConstant::InitializeClass()
{
    // The count and the array are renamed as a pair, because the transfer asks for both under
    // their present names.
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

bool ValidateControllerConstant(const ControllerConstant* constant, ValidationError* error)
{
    // Gives the checks somewhere to write when the caller passes no error, so none of them has to
    // test for null.
    ValidationError local;
    ValidationError& out = error ? *error : local;
    if (!constant)
    {
        out.Set("no controller constant");
        return false;
    }
    // An absent array is accepted when its count is 0, so a controller without layers or state
    // machines can pass.
    if ((constant->m_LayerCount > 0 && constant->m_LayerArray.IsNull()) ||
        (constant->m_StateMachineCount > 0 && constant->m_StateMachineArray.IsNull()))
    {
        out.Set("%u layers and %u state machines without their arrays", constant->m_LayerCount, constant->m_StateMachineCount);
        return false;
    }
    if (constant->m_Values.IsNull() || constant->m_DefaultValues.IsNull())
    {
        out.Set("no parameters or default values");
        return false;
    }
    // The blend tree check later indexes the parameter array, which is known to be present only
    // once this has passed.
    if (!ValidateValueGroupLinks(*constant->m_DefaultValues, out) || !ValidateParameters(*constant->m_Values, *constant->m_DefaultValues, out))
        return false;
    for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
    {
        // Each machine reports into its own error, so that its text can be put behind the
        // machine's index in the caller's error.
        ValidationError machineError;
        if (!statemachine::ValidateStateMachineConstant(constant->m_StateMachineArray[m].Get(), &machineError))
        {
            out.Set("state machine %u: %s", m, machineError.m_Text);
            return false;
        }
    }
    if (!ValidateBlendParameters(*constant, out))
        return false;
    // Counts the layers that play each state machine, for the motion set test after the loop.
    std::vector<uint32_t> players(constant->m_StateMachineCount, 0);
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
    {
        const LayerConstant* layer = constant->m_LayerArray[l].Get();
        if (!layer)
        {
            out.Set("layer %u is missing", l);
            return false;
        }
        // This comes before the index is used on the machine array and on the counters. With no
        // state machines any layer fails here, as no index is below 0.
        if (layer->m_StateMachineIndex >= constant->m_StateMachineCount)
        {
            out.Set("layer %u: state machine %u of %u", l, layer->m_StateMachineIndex, constant->m_StateMachineCount);
            return false;
        }
        const statemachine::StateMachineConstant* machine = constant->m_StateMachineArray[layer->m_StateMachineIndex].Get();
        if (layer->m_StateMachineMotionSetIndex >= machine->m_MotionSetCount)
        {
            out.Set("layer %u: motion set %u of %u", l, layer->m_StateMachineMotionSetIndex, machine->m_MotionSetCount);
            return false;
        }
        // A layer may have no mask, or an empty one without an array; elements that are counted
        // must be there, because MaskMovesNode reads them without a further test.
        const skeleton::SkeletonMask* mask = layer->m_SkeletonMask.Get();
        if (mask && mask->m_Count > 0 && mask->m_Data.IsNull())
        {
            out.Set("layer %u: %u skeleton mask elements without an array", l, mask->m_Count);
            return false;
        }
        ++players[layer->m_StateMachineIndex];
    }
    // Each motion set is played by a layer: a stored count beyond them would only size records.
    for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
    {
        // The comparison is between counts: a machine with 3 motion sets and 2 layers is refused,
        // and a machine that no layer plays passes only with 0 motion sets.
        const uint32_t motionSets = constant->m_StateMachineArray[m]->m_MotionSetCount;
        if (motionSets > players[m])
        {
            out.Set("state machine %u: %u motion sets, more than the layers that play it (%u)", m, motionSets, players[m]);
            return false;
        }
    }
    return true;
}

bool ValidateControllerClips(const ControllerConstant& constant, uint32_t clipCount, ValidationError* error)
{
    ValidationError local;
    ValidationError& out = error ? *error : local;
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
    {
        const statemachine::StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const statemachine::StateConstant& state = *machine.m_StateConstantArray[s];
            for (uint32_t set = 0; set < state.m_LeafInfoCount; ++set)
            {
                const statemachine::LeafInfoConstant& leaves = state.m_LeafInfoArray[set];
                // A leaf record covers a run of clips starting at its offset: offset 5 with 3 ids
                // needs at least 8 clips. The sum is taken in 64 bits, because in 32 bits offset
                // 4294967295 with 2 ids would wrap to 1 and pass. A record without ids is accepted
                // whatever its offset.
                if (leaves.m_IDCount > 0 && uint64_t(leaves.m_IndexOffset) + leaves.m_IDCount > clipCount)
                {
                    out.Set("state machine %u, state %u: leaves from clip %u beyond the %u clips", m, s, leaves.m_IndexOffset, clipCount);
                    return false;
                }
            }
        }
    }
    return true;
}
} // namespace animation
} // namespace kinetra
