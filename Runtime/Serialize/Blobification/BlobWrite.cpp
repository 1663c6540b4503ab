/*
 * Builds a blob in a growing byte array, with a stack of open blocks that says where the next
 * field goes. Push appends a zeroed block and makes it the current one, WriteField and
 * TransferPtrImpl fill it, and Pop resumes the enclosing block at its old position. A pointer is
 * written before its target exists, so its distance is computed from where the next Push will
 * land. ReduceCopyImpl may afterwards redirect that pointer to equal bytes further forward and cut
 * the new block off.
 */
#include "Runtime/Serialize/Blobification/BlobWrite.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
size_t AlignUp(size_t value, size_t alignment)
{
    // Works for powers of two only: 10 aligned to 8 gives 17 & ~7, which is 16.
    return (value + alignment - 1) & ~(alignment - 1);
}

bool IsPowerOfTwo(size_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Swapping reverses the whole value, so bytes 01 02 03 04 are stored as 04 03 02 01; it must be
// called per value, not per record.
void StoreBytes(uint8_t* destination, const void* source, size_t size, bool swap)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    if (!swap)
        std::memcpy(destination, bytes, size);
    else
        for (size_t i = 0; i < size; ++i)
            destination[i] = bytes[size - 1 - i];
}
} // namespace

bool IsBuildTarget64BitBlob(BuildTargetPlatform platform)
{
    return platform == 19 || platform == 22 || platform == 24 || platform == 25;
}

bool BlobUses64BitOffsetPtr(BuildTargetPlatform platform)
{
    return IsBuildTarget64BitBlob(platform) || (platform == kBuildNoTargetPlatform && kOffsetPtrOffsetSize == 8);
}

// On a 64-bit host the running player's field takes 16 bytes, distance plus debug copy, while a
// 64-bit target's takes 8.
size_t BlobOffsetPtrSize(BuildTargetPlatform platform)
{
    if (platform == kBuildNoTargetPlatform)
        return kOffsetPtrSize;
    return BlobUses64BitOffsetPtr(platform) ? 8 : 4;
}

size_t BlobOffsetPtrAlignment(BuildTargetPlatform platform)
{
    if (platform == kBuildNoTargetPlatform)
        return kOffsetPtrAlignment;
    return BlobUses64BitOffsetPtr(platform) ? 8 : 4;
}

BlobWrite::BlobWrite(container& blob, int flags, BuildTargetPlatform targetPlatform)
    : m_Output(blob)
    , m_TargetPlatform(targetPlatform)
    , m_Use64BitOffsetPtr(BlobUses64BitOffsetPtr(targetPlatform))
    , m_SwapEndianess((flags & kSwapEndianness) != 0)
{
    SetFlags(flags);
}

size_t BlobWrite::GetOffsetPtrSize() const
{
    return BlobOffsetPtrSize(m_TargetPlatform);
}

size_t BlobWrite::GetOffsetPtrAlignment() const
{
    return BlobOffsetPtrAlignment(m_TargetPlatform);
}

BlobWrite::TypeContext& BlobWrite::Top()
{
    AssertMsg(!m_Context.empty(), "BlobWrite: a field was written with no open block; push the root record first");
    return m_Context.back();
}

void BlobWrite::Push(size_t size, const void* sourceData, size_t alignment)
{
    AssertMsg(IsPowerOfTwo(alignment), "BlobWrite::Push: alignment %zu is not a power of two", alignment);
    const size_t blockOffset = AlignUp(m_Output.size(), alignment);
    m_Context.push_back(TypeContext{blockOffset, 0, sourceData, size});
    const size_t newSize = blockOffset + size;
    // The output grows block by block; keep that amortised.
    if (newSize > m_Output.capacity())
        m_Output.reserve(std::max(newSize, m_Output.capacity() * 2));
    // Zeroing covers the alignment gap as well as the block, so padding is the same in equal
    // records and ReduceCopyImpl can compare raw bytes.
    m_Output.resize_initialized(newSize, 0);
    m_NextIsNewBlock = false;
}

void BlobWrite::Pop()
{
    AssertMsg(!m_Context.empty(), "BlobWrite::Pop without a matching Push");
    if (!m_Context.empty())
        m_Context.pop_back();
}

size_t BlobWrite::AlignField(size_t alignment)
{
    TypeContext& top = Top();
    // Rounds the absolute offset, not the position in the block, because a block may start at a
    // smaller alignment than the field needs.
    top.fieldPosition = AlignUp(top.blockOffset + top.fieldPosition, alignment) - top.blockOffset;
    return top.blockOffset + top.fieldPosition;
}

void BlobWrite::WriteField(const void* data, size_t size, size_t alignment)
{
    // Push clears the flag, so it is kept here to decide on the Pop below.
    const bool newBlock = m_NextIsNewBlock;
    if (newBlock)
        Push(size, data, alignment < 4 ? 4 : alignment);
    const size_t position = AlignField(alignment);
    TypeContext& top = Top();
    AssertMsg(top.fieldPosition + size <= top.size, "BlobWrite: a field of %zu bytes at %zu overruns its %zu-byte block", size, top.fieldPosition, top.size);
    if (position + size <= m_Output.size())
        StoreBytes(m_Output.data() + position, data, size, m_SwapEndianess);
    top.fieldPosition += size;
    if (newBlock)
        Pop();
}

void BlobWrite::TransferPtrImpl(bool hasTarget, ReduceCopyData* reduce, size_t alignment)
{
    // After a null pointer the next field stays in the current block; after a real one it opens
    // its own.
    m_NextIsNewBlock = hasTarget;
    // This is the same rounding Push will do, so nothing may be appended in between and the
    // alignments must agree. With 40 bytes of output, alignment 16 and the pointer at 8, the
    // target is 48 and the stored distance 40.
    const size_t targetOffset = AlignUp(m_Output.size(), alignment);
    const size_t location = AlignField(GetOffsetPtrAlignment());
    const int64_t value = hasTarget ? int64_t(targetOffset) - int64_t(location) : 0;
    TypeContext& top = Top();
    AssertMsg(top.fieldPosition + GetOffsetPtrSize() <= top.size, "BlobWrite: an offset pointer at %zu overruns its %zu-byte block", top.fieldPosition, top.size);
    WritePtrValueAtLocation(location, value);
    if (reduce)
    {
        if (hasTarget)
            *reduce = ReduceCopyData{location, targetOffset, m_Output.size()};
        else
            *reduce = ReduceCopyData{kReduceCopyNone, kReduceCopyNone, kReduceCopyNone};
    }
    // Advances by the field's full size, which for the running player exceeds the width written;
    // the debug half keeps its zeros.
    top.fieldPosition += GetOffsetPtrSize();
}

void BlobWrite::WritePtrValueAtLocation(size_t offset, int64_t value)
{
    const size_t width = m_Use64BitOffsetPtr ? 8 : 4;
    if (offset + width > m_Output.size())
    {
        AssertMsg(false, "BlobWrite: pointer location %zu lies outside the %zu-byte output", offset, m_Output.size());
        return;
    }
    // Little-endian: low word first; swapped: the whole value byte-reversed, high word first.
    if (m_Use64BitOffsetPtr)
        StoreBytes(m_Output.data() + offset, &value, 8, m_SwapEndianess);
    else
    {
        // Negative distances survive the cut in two's complement as long as they fit in 32 bits.
        const int32_t low = int32_t(value);
        StoreBytes(m_Output.data() + offset, &low, 4, m_SwapEndianess);
    }
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& reduce, size_t alignment)
{
    // A target at offset 0 has no earlier bytes to match.
    if (!m_ReduceCopy || reduce.targetOffset == 0 || reduce.targetOffset == kReduceCopyNone)
        return;
    const size_t end = m_Output.size();
    if (reduce.targetOffset >= end)
        return;
    // Runs to the end of the output, so blocks appended by the target's own pointers are compared
    // and dropped with it.
    const size_t blockSize = end - reduce.targetOffset;
    const uint8_t* bytes = m_Output.data();
    // Candidates stay aligned and end before the target: for a 16-byte block at 64 and alignment
    // 8, the starts run from 0 to 48.
    for (size_t start = 0; start + blockSize <= reduce.targetOffset; start += alignment)
    {
        if (std::memcmp(bytes + start, bytes + reduce.targetOffset, blockSize) != 0)
            continue;
        WritePtrValueAtLocation(reduce.ptrLocation, int64_t(start) - int64_t(reduce.ptrLocation));
        // Goes back to the size before the target's alignment gap, so the padding disappears too.
        m_Output.resize_uninitialized(reduce.outputSizeBefore);
        return;
    }
}
