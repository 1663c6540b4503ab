// The transfer function that lays a tree of records out as one blob: a contiguous, relocatable
// block in which records refer to each other through offset pointers (the signed distance from
// the pointer field to its target). Each record's Transfer calls the operations below for its
// fields; the targets of pointers are appended behind the blocks already laid out, depth first.
//
// A blob can be written for another target than the running player: offset pointers may be 64-bit
// and values may be byte-swapped. For the running player the blob reproduces the records' memory
// layout exactly (same widths, alignments and byte order), so that one memory copy of it is a
// working deep copy. Blocks are reserved at the records' sizes in memory, which is enough for every
// target (no target's pointers are wider than the running player's); a record written for another
// target may leave zero bytes at the end of its block. Offset pointers are placed at their own
// alignment like every other field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <type_traits>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

// Build targets as the build settings number them; -2 is the running player.
typedef int32_t BuildTargetPlatform;
enum : BuildTargetPlatform { kBuildNoTargetPlatform = -2 };

// The targets whose blobs hold 64-bit offset pointers.
bool IsBuildTarget64BitBlob(BuildTargetPlatform platform);

// The offset pointer of the running player as records hold it: a signed distance as wide as a
// pointer (a 32-bit distance cannot span the address space of a 64-bit process), then a plain copy
// of the address that is only there for inspection. Offset pointer types must match these numbers
// for blobs of the running player to resolve.
constexpr size_t kOffsetPtrOffsetSize = sizeof(void*);
constexpr size_t kOffsetPtrDebugPtrPosition = sizeof(void*);
constexpr size_t kOffsetPtrSize = 2 * sizeof(void*);
constexpr size_t kOffsetPtrAlignment = alignof(void*);

// Offset pointers in a blob for the target: 64-bit ones (also the running player's on a 64-bit
// host), and the bytes a field takes and its alignment (the running player's own offset pointer
// with its debug copy; 8 or 4 bytes for other targets).
bool BlobUses64BitOffsetPtr(BuildTargetPlatform platform);
size_t BlobOffsetPtrSize(BuildTargetPlatform platform);
size_t BlobOffsetPtrAlignment(BuildTargetPlatform platform);

// Where a pointer and its target went, so that a duplicate target can be merged afterwards. All
// three are kReduceCopyNone when the pointer is null.
struct ReduceCopyData
{
    size_t ptrLocation;      // offset in the output of the pointer field
    size_t targetOffset;     // offset of the pointed-to block
    size_t outputSizeBefore; // output size when the pointer was written
};
constexpr size_t kReduceCopyNone = 0xfffff;

class BlobWrite : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    static constexpr bool kIsRemapPPtrTransfer = false;
    static constexpr bool kIsProxyTransfer = false;

    typedef dynamic_array<uint8_t, 16> container;

    struct TypeContext
    {
        size_t blockOffset;   // where the block starts in the output
        size_t fieldPosition; // write position inside the block
        const void* sourceData;
        size_t size;          // the block's size
    };

    // flags: kSwapEndianness writes the blob in swapped byte order.
    BlobWrite(container& blob, int flags, BuildTargetPlatform targetPlatform);

    // ---- What record Transfer functions call ------------------------------------------------------
    // A value or structure: in a block of its own when an offset pointer was just written for it,
    // else at the next position of the block being filled, aligned to its alignment.
    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template<class T>
    void TransferBasicData(T& data);
    // A fixed-size array lies inline in its record, its elements one after another.
    template<class T, size_t N>
    void TransferSTLStyleArray(T (&data)[N])
    {
        for (T& element : data)
            Transfer(element, "data");
    }

    // An offset pointer field and, behind the blocks already laid out, the count records it points
    // to (one after another in one block). A null target or a count of 0 writes a null pointer.
    template<class T>
    void TransferOffsetPtrTo(T* target, size_t count, const char* name);

    // Fields are placed at their memory alignment, so stream alignment has nothing to do.
    void Align() {}
    // No layout check in this system.
    void ValidateSerializedLayout(const void*, const char*) {}

    // ---- Primitives ------------------------------------------------------------------------------
    // Opens a block of size bytes at the given alignment (a power of two) behind the output.
    void Push(size_t size, const void* sourceData, size_t alignment);
    void Pop();
    // Writes an offset pointer field at the next position of the top block; its target is the
    // next block to be pushed at that alignment.
    void TransferPtrImpl(bool hasTarget, ReduceCopyData* reduce, size_t alignment);
    // Stores a pointer value in the blob's width and byte order.
    void WritePtrValueAtLocation(size_t offset, int64_t value);
    // With reduce copy on: when the block just written after a pointer equals earlier bytes of the
    // output, points the pointer there (a negative or positive distance) and drops the block.
    void ReduceCopyImpl(const ReduceCopyData& reduce, size_t alignment);

    template<class T>
    void TransferPtr(bool hasTarget, ReduceCopyData* reduce) { TransferPtrImpl(hasTarget, reduce, BlockAlignment<T>()); }
    template<class T>
    void ReduceCopy(const ReduceCopyData& reduce) { ReduceCopyImpl(reduce, BlockAlignment<T>()); }

    // ---- State -----------------------------------------------------------------------------------
    bool HasOffsetPtrWithDebugPtr() const { return m_TargetPlatform == kBuildNoTargetPlatform; }
    bool IsWritingForRunningPlayer() const { return m_TargetPlatform == kBuildNoTargetPlatform; }
    bool IsWriting64BitPointers() const { return m_Use64BitOffsetPtr; }
    bool ConvertEndianess() const { return m_SwapEndianess; }
    BuildTargetPlatform GetTargetPlatform() const { return m_TargetPlatform; }
    // Merging of identical pointed-to blocks; off unless the owner asks for it.
    void SetReduceCopy(bool reduceCopy) { m_ReduceCopy = reduceCopy; }
    bool GetReduceCopy() const { return m_ReduceCopy; }
    // Bytes an offset pointer field takes in this blob, and its alignment.
    size_t GetOffsetPtrSize() const;
    size_t GetOffsetPtrAlignment() const;
    size_t GetContextDepth() const { return m_Context.size(); }

    // Blocks start at least at 4 bytes, or at the type's own alignment when that is larger.
    template<class T>
    static constexpr size_t BlockAlignment() { return alignof(T) < 4 ? 4 : alignof(T); }

private:
    TypeContext& Top();
    // Aligns the top block's field position so that the absolute position is a multiple of
    // alignment, and returns that absolute position.
    size_t AlignField(size_t alignment);
    // Stores size bytes at the next position of the top block (aligned to alignment), swapped when
    // the blob's byte order is swapped, and advances the field position.
    void WriteField(const void* data, size_t size, size_t alignment);

    container& m_Output;
    BuildTargetPlatform m_TargetPlatform;
    bool m_NextIsNewBlock = true;
    bool m_ReduceCopy = false;
    bool m_Use64BitOffsetPtr;
    bool m_SwapEndianess;
    std::deque<TypeContext> m_Context;
};

// The transfer functions that lay records out as blobs (the writer and its measuring twin, BlobSize.h)
// rather than streams.
template<class TransferFunction>
inline constexpr bool kIsBlobTransfer = false;
template<>
inline constexpr bool kIsBlobTransfer<BlobWrite> = true;

template<class T>
void BlobWrite::Transfer(T& data, const char*, TransferMetaFlags)
{
    const bool newBlock = m_NextIsNewBlock;
    if (newBlock)
        Push(sizeof(T), &data, BlockAlignment<T>());
    // Structures start at their memory alignment in blobs of the running player; for other targets
    // their fields align themselves.
    if constexpr (!std::is_arithmetic_v<T>)
        if (IsWritingForRunningPlayer())
            AlignField(alignof(T));
    SerializeTraits<T>::Transfer(data, *this);
    if (newBlock)
        Pop();
}

template<class T>
void BlobWrite::TransferBasicData(T& data)
{
    static_assert(std::is_arithmetic_v<T>, "only numbers and bool are written as plain values");
    WriteField(&data, sizeof(T), alignof(T));
}

template<class T>
void BlobWrite::TransferOffsetPtrTo(T* target, size_t count, const char*)
{
    const bool hasTarget = target != nullptr && count != 0;
    ReduceCopyData reduce;
    TransferPtrImpl(hasTarget, &reduce, BlockAlignment<T>());
    if (!hasTarget)
        return;
    Push(count * sizeof(T), target, BlockAlignment<T>());
    for (size_t i = 0; i < count; ++i)
        Transfer(target[i], "data");
    Pop();
    ReduceCopyImpl(reduce, BlockAlignment<T>());
}
