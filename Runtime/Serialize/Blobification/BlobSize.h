// The blob writer's measuring twin: walks the same record Transfer functions and lays the blocks out
// by the same rules (blocks at the records' memory sizes behind each other at their alignment, fields
// at their alignment inside them, offset pointers as wide as the target's), keeping only the running
// size. What it reports is the size of the blob BlobWrite makes from the same records, for the same
// target, without reduce copy (which can only make the blob smaller).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"

class BlobSize : public TransferBase
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    static constexpr bool kIsRemapPPtrTransfer = false;
    static constexpr bool kIsProxyTransfer = false;

    BlobSize(int flags, BuildTargetPlatform targetPlatform);

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template<class T>
    void TransferBasicData(T&) { AddField(sizeof(T), alignof(T)); }
    template<class T, size_t N>
    void TransferSTLStyleArray(T (&data)[N])
    {
        for (T& element : data)
            Transfer(element, "data");
    }
    template<class T>
    void TransferOffsetPtrTo(T* target, size_t count, const char* name);

    void Align() {}
    void ValidateSerializedLayout(const void*, const char*) {}

    // Opens a block of size bytes at the given alignment (a power of two) behind what was measured.
    void Push(size_t size, size_t alignment);
    void Pop();
    void TransferPtrImpl(bool hasTarget, size_t alignment);

    bool HasOffsetPtrWithDebugPtr() const { return m_TargetPlatform == kBuildNoTargetPlatform; }
    bool IsWritingForRunningPlayer() const { return m_TargetPlatform == kBuildNoTargetPlatform; }
    bool IsWriting64BitPointers() const { return m_Use64BitOffsetPtr; }
    bool ConvertEndianess() const { return m_SwapEndianess; }
    BuildTargetPlatform GetTargetPlatform() const { return m_TargetPlatform; }
    size_t GetOffsetPtrSize() const { return BlobOffsetPtrSize(m_TargetPlatform); }
    size_t GetOffsetPtrAlignment() const { return BlobOffsetPtrAlignment(m_TargetPlatform); }
    size_t GetContextDepth() const { return m_Context.size(); }

    // The blob's size so far.
    size_t GetSize() const { return m_Size; }

private:
    struct Block
    {
        size_t offset;   // where the block starts
        size_t position; // next field inside it
        size_t size;
    };
    Block& Top();
    void AlignField(size_t alignment);
    void AddField(size_t size, size_t alignment);

    BuildTargetPlatform m_TargetPlatform;
    bool m_NextIsNewBlock = true;
    bool m_Use64BitOffsetPtr;
    bool m_SwapEndianess;
    size_t m_Size = 0;
    std::vector<Block> m_Context;
};

template<>
inline constexpr bool kIsBlobTransfer<BlobSize> = true;

template<class T>
void BlobSize::Transfer(T& data, const char*, TransferMetaFlags)
{
    const bool newBlock = m_NextIsNewBlock;
    if (newBlock)
        Push(sizeof(T), BlobWrite::BlockAlignment<T>());
    if constexpr (!std::is_arithmetic_v<T>)
        if (IsWritingForRunningPlayer())
            AlignField(alignof(T));
    SerializeTraits<T>::Transfer(data, *this);
    if (newBlock)
        Pop();
}

template<class T>
void BlobSize::TransferOffsetPtrTo(T* target, size_t count, const char*)
{
    const bool hasTarget = target != nullptr && count != 0;
    TransferPtrImpl(hasTarget, BlobWrite::BlockAlignment<T>());
    if (!hasTarget)
        return;
    Push(count * sizeof(T), BlobWrite::BlockAlignment<T>());
    for (size_t i = 0; i < count; ++i)
        Transfer(target[i], "data");
    Pop();
}
