#pragma once
// Offset pointers through the blob writer: a record tree laid out for the running player is the
// records' own memory layout, so one copy of the blob is a working deep copy. Included only where
// record trees are written, to keep the writer out of the records' headers.
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"

// The running player's offset pointer must be the one the writer lays out.
struct OffsetPtrLayoutCheck
{
    static_assert(sizeof(OffsetPtr<int>) == kOffsetPtrSize);
    static_assert(alignof(OffsetPtr<int>) == kOffsetPtrAlignment);
    static_assert(offsetof(OffsetPtr<int>, m_Offset) == 0 && sizeof(OffsetPtr<int>::m_Offset) == kOffsetPtrOffsetSize);
    static_assert(offsetof(OffsetPtr<int>, m_DebugPtr) == kOffsetPtrDebugPtrPosition);
};

// A single record behind an offset pointer: a block of its own behind the blocks already laid out.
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
        transfer.TransferOffsetPtrTo(data.Get(), 1, "data");
    }
};

namespace kinetra
{
// An array held by a record: its count, then the offset pointer to count elements in one block.
template<class TransferFunction, class T>
void TransferOffsetPtrArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* countName, const char* dataName)
{
    transfer.Transfer(count, countName);
    transfer.TransferOffsetPtrTo(data.Get(), data.IsNull() ? 0 : count, dataName);
}
} // namespace kinetra
