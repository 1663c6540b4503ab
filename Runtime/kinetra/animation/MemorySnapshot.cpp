/*
 * Copies a live evaluation state into one contiguous block by running the records' blob transfers
 * twice, first over a measuring sink and then over a writing one. The Transfer bodies lead from
 * the avatar memory into the controller memory, and from there into the state machines, the
 * per-layer blending states and the values. Both passes use the same bodies and the same root
 * size, so the measured and the written size have to agree. The caller's allocator is asked once,
 * after the blob is complete, so a refusal leaves no half-filled copy behind.
 */
#include "Runtime/kinetra/animation/MemorySnapshot.h"

#include <cstring>

#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/generic/ValueArrayTransfer.h"
#include "Runtime/kinetra/human/HumanPoseTransfer.h"
#include "Runtime/kinetra/math/SerializeMath.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/memory/OffsetPtrTransfer.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

// Records that start with a transform or a vector start their blocks at 16 bytes, the others at 4;
// the writer takes both from the types, so the types must say so.
static_assert(alignof(kinetra::animation::AvatarMemory) == 16 && sizeof(kinetra::animation::AvatarMemory) % 16 == 0);
static_assert(alignof(kinetra::animation::MotionOutput) == 16);
static_assert(alignof(kinetra::human::HumanPose) == 16);

namespace kinetra
{
namespace
{
// Serves the root push, the size rounding and the final block alike. It must not drop below the 16
// bytes asserted above, or the copy could not be used as a live record.
constexpr size_t kRootAlignment = 16;

// Rounds up to a multiple of alignment, which must be a power of two for the mask to work. With
// 16, a value of 20 becomes 35 & ~15 = 32, and 32 stays 32.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

namespace statemachine
{
template<class TransferFunction>
void StateMachineMemory::Transfer(TransferFunction& transfer)
{
    // Any other kind of transfer stops the build here instead of picking up a layout meant for
    // memory copies.
    static_assert(kIsBlobTransfer<TransferFunction>);
    TransferOffsetPtrArray(transfer, m_MotionSetCount, m_MotionSetAutoWeightArray, "m_MotionSetCount", "m_MotionSetAutoWeightArray");
    transfer.Transfer(m_CurrentStateIndex, "m_CurrentStateIndex");
    transfer.Transfer(m_NextStateIndex, "m_NextStateIndex");
    transfer.Transfer(m_TransitionId, "m_TransitionId");
    transfer.Transfer(m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
    transfer.Transfer(m_NextStatePreviousTime, "m_NextStatePreviousTime");
    transfer.Transfer(m_CurrentStateDuration, "m_CurrentStateDuration");
    transfer.Transfer(m_NextStateDuration, "m_NextStateDuration");
    transfer.Transfer(m_ExitStateDuration, "m_ExitStateDuration");
    transfer.Transfer(m_TransitionTime, "m_TransitionTime");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_InInterruptedTransition, "m_InInterruptedTransition");
    transfer.Transfer(m_InTransition, "m_InTransition");
    transfer.Transfer(m_ActiveGotoState, "m_ActiveGotoState");
}
} // namespace statemachine

namespace animation
{
template<class TransferFunction>
void MotionOutput::Transfer(TransferFunction& transfer)
{
    static_assert(kIsBlobTransfer<TransferFunction>);
    transfer.Transfer(m_DX, "m_DX");
    transfer.Transfer(m_MotionX, "m_MotionX");
    transfer.Transfer(m_MotionStartX, "m_MotionStartX");
    transfer.Transfer(m_MotionStopX, "m_MotionStopX");
    transfer.Transfer(m_PrevRootX, "m_PrevRootX");
    transfer.Transfer(m_PrevLeftFootX, "m_PrevLeftFootX");
    transfer.Transfer(m_PrevRightFootX, "m_PrevRightFootX");
    transfer.Transfer(m_TargetX, "m_TargetX");
    transfer.Transfer(m_GravityWeight, "m_GravityWeight");
}

template<class TransferFunction>
void BlendingState<false>::Transfer(TransferFunction& transfer)
{
    static_assert(kIsBlobTransfer<TransferFunction>);
    transfer.Transfer(m_DynamicValuesBlending, "m_DynamicValuesBlending");
    transfer.Transfer(m_DynamicValuesBlendingMask, "m_DynamicValuesBlendingMask");
    transfer.Transfer(m_MotionBlending, "m_MotionBlending");
    transfer.Transfer(m_HumanPoseBlending, "m_HumanPoseBlending");
    transfer.Transfer(m_BlendFactor, "m_BlendFactor");
}

template<class TransferFunction>
void ControllerMemory::Transfer(TransferFunction& transfer)
{
    static_assert(kIsBlobTransfer<TransferFunction>);
    TransferOffsetPtrArray(transfer, m_StateMachineCount, m_StateMachineMemory, "m_StateMachineCount", "m_StateMachineMemory");
    // The blending states and the weights are one per layer, under one count.
    transfer.Transfer(m_LayerCount, "m_LayerCount");
    // m_LayerCount has already gone through as a plain field, so both arrays take it as a number
    // and do not transfer it again. Each must hold at least that many elements, or the copy reads
    // past its end.
    transfer.TransferOffsetPtrTo(m_InteruptedTransitionsBlendingStateArray.Get(), m_LayerCount, "m_InteruptedTransitionsBlendingStateArray");
    transfer.TransferOffsetPtrTo(m_LayerWeights.Get(), m_LayerCount, "m_LayerWeights");
    transfer.Transfer(m_Values, "m_Values");
}

template<class TransferFunction>
void AvatarMemory::Transfer(TransferFunction& transfer)
{
    static_assert(kIsBlobTransfer<TransferFunction>);
    transfer.Transfer(m_ControllerMemory, "m_ControllerMemory");
    transfer.Transfer(m_AvatarX, "m_AvatarX");
    transfer.Transfer(m_LeftFootX, "m_LeftFootX");
    transfer.Transfer(m_RightFootX, "m_RightFootX");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_PivotWeight, "m_PivotWeight");
    transfer.Transfer(m_FirstEval, "m_FirstEval");
    transfer.Transfer(m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
}

template<class T>
T* CopyBlob(const T& source, memory::Allocator& allocator, size_t& size)
{
    // The transfers take their records by reference to serve readers too; these two only read.
    T& root = const_cast<T&>(source);
    // Both Push calls below need this same size. For AvatarMemory the assert at the top makes the
    // rounding a no-op, so the root span covers exactly the record.
    const size_t rootSize = AlignUp(sizeof(T), kRootAlignment);

    BlobSize measure(0, kBuildNoTargetPlatform);
    measure.Push(rootSize, kRootAlignment);
    root.Transfer(measure);
    measure.Pop();

    BlobWrite::container blob(kMemDynamicArray);
    blob.reserve(measure.GetSize());
    BlobWrite writer(blob, 0, kBuildNoTargetPlatform);
    writer.Push(rootSize, &root, kRootAlignment);
    root.Transfer(writer);
    writer.Pop();
    AssertMsg(blob.size() == measure.GetSize(), "CopyBlob: the blob took %zu bytes where %zu were measured", blob.size(), measure.GetSize());

    // Has to stay ahead of the allocation: the null return below relies on size being filled
    // already.
    size = blob.size();
    void* block = allocator.Allocate(size, kRootAlignment);
    if (block == nullptr)
        return nullptr;
    // A plain byte copy is enough because the offset pointers hold distances within the block, not
    // addresses. They stay valid as long as the block moves as a whole.
    std::memcpy(block, blob.data(), size);
    return static_cast<T*>(block);
}

// The template body is visible in this file only, so a further root type needs its own
// instantiation here to match an extern declaration in the header.
template AvatarMemory* CopyBlob<AvatarMemory>(const AvatarMemory& source, memory::Allocator& allocator, size_t& size);
} // namespace animation
} // namespace kinetra
