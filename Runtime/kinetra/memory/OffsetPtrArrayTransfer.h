#pragma once
// An offset-pointer array (a count and an offset pointer inside a record) as the stream passes see
// it: a "vector" of its elements. Storage comes from the pass's allocator, which the asset being
// read or written sets as the pass's user data (its arena). A read allocates exactly the stored
// count anew and default-constructs it before the elements are read into it; what the array held
// before stays where it was, to go with the arena's next reset. When there is no allocator or it
// refuses, the array is left empty (reported) and the reader reads past the stored elements.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
// The allocator of a stream pass (its user data); null when the caller set none.
template<class TransferFunction>
memory::Allocator* GetTransferAllocator(const TransferFunction& transfer)
{
    return static_cast<memory::Allocator*>(transfer.GetUserData());
}

// The reading pass's bytes still to read (0 past the end): what a size read from a file may reserve
// at most. Only for reading passes.
template<class TransferFunction>
size_t GetBytesLeftToRead(TransferFunction& transfer)
{
    const auto& reader = transfer.GetCachedReader();
    return reader.GetMaximumPosition() > reader.GetPosition() ? reader.GetMaximumPosition() - reader.GetPosition() : 0;
}

// Logs that count elements of elementSize bytes of stored animation data found no storage.
void ReportRefusedAnimationData(size_t count, size_t elementSize);
} // namespace kinetra

template<class T>
class OffsetPtrArrayTransfer
{
public:
    typedef T value_type;

    OffsetPtrArrayTransfer(uint32_t& count, OffsetPtr<T>& data, kinetra::memory::Allocator* allocator)
        : m_Count(count), m_Data(data), m_Allocator(allocator)
    {
    }
    OffsetPtrArrayTransfer(const OffsetPtrArrayTransfer&) = delete;
    OffsetPtrArrayTransfer& operator=(const OffsetPtrArrayTransfer&) = delete;

    // A count without elements (never made by resize) counts as empty.
    size_t size() const { return m_Data.IsNull() ? 0 : m_Count; }
    T* data() { return m_Data.Get(); }
    T* begin() { return m_Data.Get(); }
    T* end() { return m_Data.Get() + size(); }

    // Exactly count default-constructed elements from the allocator; 0 leaves the pointer null.
    void resize(size_t count)
    {
        m_Count = 0;
        m_Data.Reset();
        if (count == 0)
            return;
        T* elements = m_Allocator != nullptr && count <= UINT32_MAX ? m_Allocator->ConstructArray<T>(count) : nullptr;
        if (elements == nullptr)
        {
            kinetra::ReportRefusedAnimationData(count, sizeof(T));
            return;
        }
        m_Data = elements;
        m_Count = uint32_t(count);
    }
    void clear() { resize(0); }

private:
    uint32_t& m_Count;
    OffsetPtr<T>& m_Data;
    kinetra::memory::Allocator* m_Allocator;
};

template<class T>
struct SerializeTraits<OffsetPtrArrayTransfer<T> > : SerializeTraitsForArray<OffsetPtrArrayTransfer<T>, T> {};

// Bool arrays end at the next multiple of 4 bytes in streams.
template<>
struct SerializeTraits<OffsetPtrArrayTransfer<bool> > : SerializeTraitsForArray<OffsetPtrArrayTransfer<bool>, bool>
{
    template<class TransferFunction>
    static void Transfer(OffsetPtrArrayTransfer<bool>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        transfer.Align();
    }
};

// What the stream reader calls to size a container it reads into.
template<class T>
void resize_trimmed(OffsetPtrArrayTransfer<T>& array, unsigned int size)
{
    array.resize(size);
}
