/*
 * Computes how large a blob will be by repeating the writer's placement steps without storing any
 * bytes. Push opens a block at the aligned end of the running size, fields and offset pointers
 * advance a position inside the innermost block, and Pop returns to the enclosing one. Placement
 * changes here and in BlobWrite have to go together, or the sizes drift apart.
 */
#include "Runtime/Serialize/Blobification/BlobSize.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

BlobSize::BlobSize(int flags, BuildTargetPlatform targetPlatform)
    : m_TargetPlatform(targetPlatform), m_Use64BitOffsetPtr(BlobUses64BitOffsetPtr(targetPlatform)), m_SwapEndianess((flags & kSwapEndianness) != 0)
{
    SetFlags(flags);
}

BlobSize::Block& BlobSize::Top()
{
    AssertMsg(!m_Context.empty(), "BlobSize: a field was measured with no open block; push the root record first");
    return m_Context.back();
}

// With 10 bytes measured, a 12-byte block aligned to 8 starts at 16 and the size becomes 28.
void BlobSize::Push(size_t size, size_t alignment)
{
    AssertMsg(alignment != 0 && (alignment & (alignment - 1)) == 0, "BlobSize::Push: alignment %zu is not a power of two", alignment);
    const size_t offset = AlignUp(m_Size, alignment);
    m_Context.push_back(Block{offset, 0, size});
    m_Size = offset + size;
    m_NextIsNewBlock = false;
}

void BlobSize::Pop()
{
    AssertMsg(!m_Context.empty(), "BlobSize::Pop without a matching Push");
    if (!m_Context.empty())
        m_Context.pop_back();
}

void BlobSize::AlignField(size_t alignment)
{
    Block& top = Top();
    // Alignment applies to the offset in the blob: in a block at 12, position 2 aligned to 8
    // becomes 4, since 12 + 4 is 16.
    top.position = AlignUp(top.offset + top.position, alignment) - top.offset;
}

void BlobSize::AddField(size_t size, size_t alignment)
{
    // Read before Push, which resets the flag; otherwise the matching Pop would be missed.
    const bool newBlock = m_NextIsNewBlock;
    if (newBlock)
        Push(size, alignment < 4 ? 4 : alignment);
    AlignField(alignment);
    Block& top = Top();
    AssertMsg(top.position + size <= top.size, "BlobSize: a field of %zu bytes at %zu overruns its %zu-byte block", size, top.position, top.size);
    top.position += size;
    if (newBlock)
        Pop();
}

void BlobSize::TransferPtrImpl(bool hasTarget, size_t)
{
    m_NextIsNewBlock = hasTarget;
    AlignField(GetOffsetPtrAlignment());
    Block& top = Top();
    AssertMsg(top.position + GetOffsetPtrSize() <= top.size, "BlobSize: an offset pointer at %zu overruns its %zu-byte block", top.position, top.size);
    top.position += GetOffsetPtrSize();
}
