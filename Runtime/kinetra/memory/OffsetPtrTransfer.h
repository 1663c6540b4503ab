#pragma once
// Offset pointers in transfers. Through the blob writer a record tree laid out for the running
// player is the records' own memory layout, so one copy of the blob is a working deep copy. In the
// stream passes of assets a pointed-to record is stored inline and an array as a "vector" (count,
// then elements); storage for what is read comes from the pass's allocator (OffsetPtrArrayTransfer.h).
// Included only where record trees are transferred, to keep the writers out of the records' headers.
#include <type_traits>

#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"
#include "Runtime/kinetra/memory/OffsetPtrArrayTransfer.h"

// The running player's offset pointer must be the one the writer lays out.
struct OffsetPtrLayoutCheck
{
    static_assert(sizeof(OffsetPtr<int>) == kOffsetPtrSize);
    static_assert(alignof(OffsetPtr<int>) == kOffsetPtrAlignment);
    static_assert(offsetof(OffsetPtr<int>, m_Offset) == 0 && sizeof(OffsetPtr<int>::m_Offset) == kOffsetPtrOffsetSize);
    static_assert(offsetof(OffsetPtr<int>, m_DebugPtr) == kOffsetPtrDebugPtrPosition);
};

namespace kinetra
{
// A record behind an offset pointer in a stream pass. A missing one is made first in the pass's
// allocator, so that a write stores an empty record (and leaves the pointer at it) and a read has
// somewhere to go. The type tree is described from a default record; without storage (no allocator,
// or one that refuses) the record goes through a local one, which a read drops.
template<class TransferFunction, class T>
void TransferOffsetPtrRecord(TransferFunction& transfer, OffsetPtr<T>& data)
{
    if constexpr (!TransferFunction::kIsProxyTransfer)
    {
        if (data.IsNull())
        {
            memory::Allocator* allocator = GetTransferAllocator(transfer);
            T* record = allocator != nullptr ? allocator->Construct<T>() : nullptr;
            if (record == nullptr)
                ReportRefusedAnimationData(1, sizeof(T));
            data = record;
        }
        if (!data.IsNull())
        {
            transfer.Transfer(*data, "data");
            return;
        }
    }
    T local;
    transfer.Transfer(local, "data");
}
} // namespace kinetra

// A single record behind an offset pointer: in a blob, a block of its own behind the blocks already
// laid out; in a stream, the record inline.
template<class T>
struct SerializeTraits<OffsetPtr<T> >
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = 1;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(OffsetPtr<T>& data, TransferFunction& transfer)
    {
        if constexpr (kIsBlobTransfer<TransferFunction>)
            transfer.TransferOffsetPtrTo(data.Get(), 1, "data");
        else
            kinetra::TransferOffsetPtrRecord(transfer, data);
    }
};

namespace kinetra
{
// An array held by a record. In a blob its count, then the offset pointer to count elements in one
// block; in a stream a "vector" under the data's name.
template<class TransferFunction, class T>
void TransferOffsetPtrArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* countName, const char* dataName)
{
    if constexpr (kIsBlobTransfer<TransferFunction>)
    {
        transfer.Transfer(count, countName);
        transfer.TransferOffsetPtrTo(data.Get(), data.IsNull() ? 0 : count, dataName);
    }
    else
    {
        OffsetPtrArrayTransfer<T> array(count, data, GetTransferAllocator(transfer));
        transfer.Transfer(array, dataName);
    }
}
} // namespace kinetra
