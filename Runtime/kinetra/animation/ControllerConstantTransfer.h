/*
 * Defines, for each record of the controller graph, the one function that passes its fields to a
 * transfer by name and in stored order. ControllerConstant's transfer leads down through layers
 * and state machines to states, transitions, conditions and blend trees, each array going through
 * TransferOffsetPtrArray with its count. The order of calls, the name strings and the Align calls
 * together form the stored layout, so changing any of them changes what existing assets mean.
 * Nothing here judges the values; ValidateControllerConstant does that after reading.
 */
#pragma once
// The stored form of the controller constant, its state machines and blend trees (the asset's stream
// passes set the pass's allocator to the controller's arena before they reach it). A state stores its
// per-motion-set tree indices and leaf records as two arrays; each keeps its own count, and the
// constant's check refuses a state where they differ.
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/kinetra/animation/BlendTree.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/generic/ValueArrayTransfer.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

namespace kinetra
{
template<class TransferFunction>
void skeleton::SkeletonMaskElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PathHash, "m_PathHash");
    transfer.Transfer(m_Weight, "m_Weight");
}

template<class TransferFunction>
void skeleton::SkeletonMask::Transfer(TransferFunction& transfer)
{
    // The count and the array travel in one call, so the count is not transferred as a field of
    // its own; the other arrays in this header follow the same pattern.
    TransferOffsetPtrArray(transfer, m_Count, m_Data, "m_Count", "m_Data");
}

template<class TransferFunction>
void human::HumanPoseMask::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(word0, "word0");
    transfer.Transfer(word1, "word1");
}

namespace statemachine
{
template<class TransferFunction>
void ConditionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(m_EventID, "m_EventID");
    transfer.Transfer(m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
}

template<class TransferFunction>
void TransitionConstant::Transfer(TransferFunction& transfer)
{
    // The conditions lie ahead of the transition's own fields, so their number shifts where those
    // fields are stored.
    TransferOffsetPtrArray(transfer, m_ConditionConstantCount, m_ConditionConstantArray, "m_ConditionConstantCount",
                           "m_ConditionConstantArray");
    transfer.Transfer(m_DestinationState, "m_DestinationState");
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_UserID, "m_UserID");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_Atomic, "m_Atomic");
    transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
    // The flags before this can end the record off the alignment boundary; the padding puts
    // whatever follows back on it.
    transfer.Align();
}

template<class TransferFunction>
void LeafInfoConstant::Transfer(TransferFunction& transfer)
{
    TransferOffsetPtrArray(transfer, m_IDCount, m_IDArray, "m_IDCount", "m_IDArray");
    // This offset and the id count are what ValidateControllerClips adds up to find the end of the
    // state's run of clips.
    transfer.Transfer(m_IndexOffset, "m_IndexOffset");
}

template<class TransferFunction>
void StateConstant::Transfer(TransferFunction& transfer)
{
    // The four arrays come first and the plain fields after them, with the flags last so that a
    // single Align covers all three. The transitions in turn bring their conditions, and the blend
    // trees their nodes.
    TransferOffsetPtrArray(transfer, m_TransitionConstantCount, m_TransitionConstantArray, "m_TransitionConstantCount",
                           "m_TransitionConstantArray");
    TransferOffsetPtrArray(transfer, m_BlendTreeConstantIndexCount, m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexCount",
                           "m_BlendTreeConstantIndexArray");
    TransferOffsetPtrArray(transfer, m_LeafInfoCount, m_LeafInfoArray, "m_LeafInfoCount", "m_LeafInfoArray");
    TransferOffsetPtrArray(transfer, m_BlendTreeCount, m_BlendTreeConstantArray, "m_BlendTreeCount", "m_BlendTreeConstantArray");
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_PathID, "m_PathID");
    transfer.Transfer(m_TagID, "m_TagID");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
}

template<class TransferFunction>
void StateMachineConstant::Transfer(TransferFunction& transfer)
{
    TransferOffsetPtrArray(transfer, m_StateConstantCount, m_StateConstantArray, "m_StateConstantCount", "m_StateConstantArray");
    TransferOffsetPtrArray(transfer, m_AnyStateTransitionConstantCount, m_AnyStateTransitionConstantArray,
                           "m_AnyStateTransitionConstantCount", "m_AnyStateTransitionConstantArray");
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    // A bare number with no array beside it, so reading cannot confirm it.
    // ValidateControllerConstant bounds it by the number of layers that play the machine.
    transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
}
} // namespace statemachine

namespace animation
{
template<class TransferFunction>
void Blend1dDataConstant::Transfer(TransferFunction& transfer)
{
    TransferOffsetPtrArray(transfer, m_ChildThresholdCount, m_ChildThresholdArray, "m_ChildThresholdCount", "m_ChildThresholdArray");
}

template<class TransferFunction>
void MotionNeighborList::Transfer(TransferFunction& transfer)
{
    TransferOffsetPtrArray(transfer, m_Count, m_NeighborArray, "m_Count", "m_NeighborArray");
}

template<class TransferFunction>
void Blend2dDataConstant::Transfer(TransferFunction& transfer)
{
    // Each of the five arrays stores its own count, and the transfer does not compare them with
    // one another or with the node's child count.
    TransferOffsetPtrArray(transfer, m_ChildPositionCount, m_ChildPositionArray, "m_ChildPositionCount", "m_ChildPositionArray");
    TransferOffsetPtrArray(transfer, m_ChildMagnitudeCount, m_ChildMagnitudeArray, "m_ChildMagnitudeCount", "m_ChildMagnitudeArray");
    TransferOffsetPtrArray(transfer, m_ChildPairVectorCount, m_ChildPairVectorArray, "m_ChildPairVectorCount", "m_ChildPairVectorArray");
    TransferOffsetPtrArray(transfer, m_ChildPairAvgMagInvCount, m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvCount",
                           "m_ChildPairAvgMagInvArray");
    TransferOffsetPtrArray(transfer, m_ChildNeighborListCount, m_ChildNeighborListArray, "m_ChildNeighborListCount",
                           "m_ChildNeighborListArray");
}

template<class TransferFunction>
void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
{
    // This is the one record in the header that states a version, and it does so ahead of its
    // first field.
    transfer.SetVersion(2);
    transfer.Transfer(m_BlendType, "m_BlendType");
    transfer.Transfer(m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
    TransferOffsetPtrArray(transfer, m_ChildCount, m_ChildIndices, "m_ChildCount", "m_ChildIndices");
    // The 1D and the 2D data are both transferred whatever the blend type is, so the stored fields
    // of a node do not depend on m_BlendType.
    transfer.Transfer(m_Blend1dData, "m_Blend1dData");
    transfer.Transfer(m_Blend2dData, "m_Blend2dData");
    // Besides naming a clip, this field separates leaves from blending nodes: the parameter check
    // treats kInteriorNodeClipID as a node that blends its children.
    transfer.Transfer(m_ClipID, "m_ClipID");
    transfer.Transfer(m_ClipIndex, "m_ClipIndex");
    transfer.Transfer(m_Duration, "m_Duration");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
}

// Type trees describe the nodes as offset pointers to records; they lie inline in memory, and a record
// behind an offset pointer is stored inline too, so the bytes are the same either way.
template<class TransferFunction>
void BlendTreeConstant::Transfer(TransferFunction& transfer)
{
    // The describing pass works on a local count of 0 and a null array, so it leaves this tree's
    // own nodes alone. Both branches must use the same two names, or the description would no
    // longer match the data.
    if constexpr (TransferFunction::kIsProxyTransfer)
    {
        uint32_t count = 0;
        OffsetPtr<OffsetPtr<BlendTreeNodeConstant> > described;
        TransferOffsetPtrArray(transfer, count, described, "m_NodeCount", "m_NodeArray");
    }
    else
        TransferOffsetPtrArray(transfer, m_NodeCount, m_NodeArray, "m_NodeCount", "m_NodeArray");
}

template<class TransferFunction>
void LayerConstant::Transfer(TransferFunction& transfer)
{
    // The mode is stored as a 32-bit integer, so a member of another width would shift every field
    // after it; the assertion stops that when compiling.
    static_assert(sizeof(m_LayerBlendingMode) == sizeof(int32_t));
    transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    transfer.Transfer(m_BodyMask, "m_BodyMask");
    transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
    transfer.Transfer(m_Binding, "m_Binding");
    // The cast is part of the stored field name, so the string has to stay exactly like this even
    // though no cast takes place here.
    transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(m_IKPass, "m_IKPass");
    transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    // The two one-byte flags follow four-byte fields and leave the record two bytes past a
    // boundary, which this pads.
    transfer.Align();
}

template<class TransferFunction>
void ControllerConstant::Transfer(TransferFunction& transfer)
{
    // Controllers with the older layer names reach these two fields through the conversions that
    // InitializeClass registers, so those must be in place before such an asset is read.
    TransferOffsetPtrArray(transfer, m_LayerCount, m_LayerArray, "m_LayerCount", "m_LayerArray");
    TransferOffsetPtrArray(transfer, m_StateMachineCount, m_StateMachineArray, "m_StateMachineCount", "m_StateMachineArray");
    // The parameters and their defaults are separate records behind single links. Either may come
    // out null, or with counts that disagree, which is why ValidateControllerConstant tests both
    // before looking at anything that uses a parameter.
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_DefaultValues, "m_DefaultValues");
}
} // namespace animation
} // namespace kinetra
