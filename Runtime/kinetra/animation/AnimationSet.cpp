/*
 * Allocates and frees the record that holds a controller's clip records, value indices and layer
 * masks. Creation sizes the arrays from the controller and the clip count, marks every value
 * unbound and derives the blend capacity from the largest blend tree. Destruction also serves as
 * the clean-up of a creation that failed halfway, so it accepts a record whose arrays are partly
 * missing. Both must be given the same allocator.
 */
#include "Runtime/kinetra/animation/AnimationSet.h"

#include "Runtime/kinetra/animation/BlendTree.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

namespace kinetra
{
namespace animation
{
namespace
{
// The most clips one state of the layer's machine blends at once, over all its trees.
uint32_t GetLayerMaxBlendCount(const ControllerConstant& controller, const LayerConstant& layer)
{
    // A layer whose index names no machine adds nothing to the capacity.
    if (layer.m_StateMachineIndex >= controller.m_StateMachineCount)
        return 0;
    const statemachine::StateMachineConstant* machine = controller.m_StateMachineArray[layer.m_StateMachineIndex].Get();
    uint32_t most = 0;
    for (uint32_t s = 0; machine != nullptr && s < machine->m_StateConstantCount; ++s)
    {
        // State entries must not be null, whereas an empty tree slot is skipped below.
        const statemachine::StateConstant& state = *machine->m_StateConstantArray[s];
        for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
            if (const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get())
            {
                const uint32_t count = GetMaxBlendCount(*tree);
                // Trees are compared, not added up: a state with trees of 3 and 5 clips counts as
                // 5.
                most = count > most ? count : most;
            }
    }
    return most;
}
} // namespace

AnimationSet* CreateAnimationSet(const ControllerConstant* controller, uint32_t clipCount, memory::Allocator& allocator)
{
    AnimationSet* set = allocator.Construct<AnimationSet>();
    if (set == nullptr)
        return nullptr;
    // The counts are stored along with the arrays because DestroyAnimationSet walks the masks and
    // clip records by them.
    set->m_ControllerLayerCount = controller->m_LayerCount;
    set->m_ClipRecordCount = clipCount;
    set->m_ClipRecords = allocator.ConstructArray<AnimationSetClip>(clipCount);
    set->m_ControllerValueCount = controller->m_Values.IsNull() ? 0 : controller->m_Values->m_Count;
    set->m_ControllerToDynamicIndex = allocator.ConstructArray<int32_t>(set->m_ControllerValueCount);
    // 0 is a valid index, so unbound has to be written as -1 explicitly.
    for (uint32_t i = 0; set->m_ControllerToDynamicIndex != nullptr && i < set->m_ControllerValueCount; ++i)
        set->m_ControllerToDynamicIndex[i] = -1;
    set->m_LayerValueMasks = allocator.ConstructArray<ValueArrayMask*>(controller->m_LayerCount);
    set->m_GravityValueIndex = -1;
    set->m_IntegerRemapByteStride = -1;
    // A null array means failure only when its count is not zero; a controller without layers or
    // values is still valid.
    if ((clipCount != 0 && set->m_ClipRecords == nullptr) || (set->m_ControllerValueCount != 0 && set->m_ControllerToDynamicIndex == nullptr) ||
        (controller->m_LayerCount != 0 && set->m_LayerValueMasks == nullptr))
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    uint32_t most = 0;
    for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
    {
        const uint32_t count = GetLayerMaxBlendCount(*controller, *controller->m_LayerArray[l]);
        most = count > most ? count : most;
    }
    // Twice the largest tree, but at least 2: a largest tree of 0 or 1 clips gives 2, and one of 5
    // gives 10.
    set->m_BlendStateCapacity = 2 * most < 2 ? 2 : 2 * most;
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t l = 0; set->m_LayerValueMasks != nullptr && l < set->m_ControllerLayerCount; ++l)
        DestroyValueArrayMask(set->m_LayerValueMasks[l], allocator);
    // The curve arrays are reachable only through the clip records, so they are freed before the
    // record array.
    for (uint32_t c = 0; set->m_ClipRecords != nullptr && c < set->m_ClipRecordCount; ++c)
    {
        ClipBindings& bindings = set->m_ClipRecords[c].m_Bindings;
        for (int16_t* curves : {bindings.m_PositionCurves, bindings.m_QuaternionCurves, bindings.m_ScaleCurves, bindings.m_FloatCurves, bindings.m_IntCurves})
            if (curves != nullptr)
                allocator.Deallocate(curves);
    }
    if (set->m_ClipRecords != nullptr)
        allocator.Deallocate(set->m_ClipRecords);
    if (set->m_ControllerToDynamicIndex != nullptr)
        allocator.Deallocate(set->m_ControllerToDynamicIndex);
    if (set->m_LayerValueMasks != nullptr)
        allocator.Deallocate(set->m_LayerValueMasks);
    DestroyValueArrayConstant(set->m_DynamicValueConstant, allocator);
    allocator.Deallocate(set);
}
} // namespace animation
} // namespace kinetra
