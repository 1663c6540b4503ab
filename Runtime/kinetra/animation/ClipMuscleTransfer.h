/*
 * Hands the fields of a muscle clip and of its streamed, dense and constant curve parts to a
 * transfer object, one call per field. Each body is a template over the transfer type, so a single
 * field list serves whatever pass is run with it. ClipMuscleConstant passes its Clip, which passes
 * its three curve parts in turn. Arrays travel as a count together with an offset pointer. The
 * order of the calls and the name strings belong to the stored form, so changing either changes
 * what stored data must look like.
 */
#pragma once
// The stored form of the muscle clip and its curves (the asset's stream passes set the pass's
// allocator to the asset's arena before they reach it; see OffsetPtrArrayTransfer.h).
#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/generic/ValueArrayTransfer.h"
#include "Runtime/kinetra/human/HumanPoseTransfer.h"

namespace kinetra
{
namespace animation
{
template<class TransferFunction>
void StreamedClip::Transfer(TransferFunction& transfer)
{
    // dataSize counts 32-bit words, not bytes or keys: the sampling code multiplies it by four to
    // find the stream's end.
    TransferOffsetPtrArray(transfer, dataSize, data, "dataSize", "data");
    transfer.Transfer(curveCount, "curveCount");
}

template<class TransferFunction>
void DenseClip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FrameCount, "m_FrameCount");
    transfer.Transfer(m_CurveCount, "m_CurveCount");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_BeginTime, "m_BeginTime");
    // The array carries its own size beside the frame and curve counts. CheckClip requires it to
    // cover their product, so 3 frames of 4 curves need at least 12 samples.
    TransferOffsetPtrArray(transfer, m_SampleArraySize, m_SampleArray, "m_SampleArraySize", "m_SampleArray");
}

template<class TransferFunction>
void ConstantClip::Transfer(TransferFunction& transfer)
{
    TransferOffsetPtrArray(transfer, curveCount, data, "curveCount", "data");
}

template<class TransferFunction>
void Clip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StreamedClip, "m_StreamedClip");
    transfer.Transfer(m_DenseClip, "m_DenseClip");
    transfer.Transfer(m_ConstantClip, "m_ConstantClip");
    transfer.Transfer(m_Binding, "m_Binding");
}

template<class TransferFunction>
void ValueDelta::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Stop, "m_Stop");
}

template<class TransferFunction>
void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    // Set ahead of the first field, so the transfer knows the version before it handles any data.
    transfer.SetVersion(2);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(m_StartX, "m_StartX");
    transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(m_MotionStartX, "m_MotionStartX");
    transfer.Transfer(m_MotionStopX, "m_MotionStopX");
    transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
    transfer.Transfer(m_Clip, "m_Clip");
    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    transfer.Transfer(m_IndexArray, "m_IndexArray");
    TransferOffsetPtrArray(transfer, m_ValueArrayDeltaCount, m_ValueArrayDelta, "m_ValueArrayDeltaCount", "m_ValueArrayDelta");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    // Follows the run of flags, so that whatever is transferred next starts on the transfer's
    // alignment again.
    transfer.Align();
}
} // namespace animation
} // namespace kinetra
