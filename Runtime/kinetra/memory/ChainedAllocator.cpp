/*
 * Carves records from the newest block by advancing m_NextFree, and opens another block when the
 * request does not fit. CreateBlock obtains and lays out a block, and Append makes it current;
 * Init, Allocate and Reserve all grow the chain through this pair. m_CurrentBlock and m_NextFree
 * move together, so the free room is the distance from m_NextFree to the current block's end.
 */
#include "Runtime/kinetra/memory/ChainedAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace kinetra
{
namespace memory
{
namespace
{
// The header and the spare bytes that let m_Data move up to a 16-byte boundary.
constexpr size_t kBlockOverhead = sizeof(ChainedAllocator::Block) + 15;
} // namespace

ChainedAllocator::ChainedAllocator(size_t blockSize) : m_BlockSize(blockSize)
{
}

ChainedAllocator::Block* ChainedAllocator::CreateBlock(size_t capacity)
{
    // Without this check the sum below could wrap, giving a tiny allocation that claims a huge
    // capacity.
    if (capacity > SIZE_MAX - kBlockOverhead)
        return nullptr;
    void* memory = malloc_internal(capacity + kBlockOverhead, 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
    if (!memory)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    const uintptr_t headerEnd = reinterpret_cast<uintptr_t>(block + 1);
    block->m_Next = nullptr;
    // The negated address modulo 16 is the distance to the next boundary: a header ending at 0x18
    // gives 8, so data starts at 0x20.
    block->m_Data = reinterpret_cast<uint8_t*>(block + 1) + (size_t(-headerEnd) & 15);
    block->m_Capacity = capacity;
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_CurrentBlock)
        m_CurrentBlock->m_Next = block;
    else
        m_FirstBlock = block;
    m_CurrentBlock = block;
    m_NextFree = block->m_Data;
}

void ChainedAllocator::Init()
{
    if (m_FirstBlock)
        return;
    if (Block* block = CreateBlock(m_BlockSize))
        Append(block);
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (!IsPowerOfTwo(alignment) || alignment > kMaxAlignment)
    {
        AssertMsg(false, "ChainedAllocator::Allocate: alignment %zu is not a power of two up to %zu", alignment, kMaxAlignment);
        return nullptr;
    }
    // On an empty chain this opens a block of m_BlockSize even if the request is larger and then
    // needs a second one.
    Init();
    if (!m_CurrentBlock)
        return nullptr;

    // Room for the largest alignment gap is always demanded, even when m_NextFree is aligned.
    const size_t room = size_t(m_CurrentBlock->m_Data + m_CurrentBlock->m_Capacity - m_NextFree);
    // Testing size first keeps room - size from wrapping. With 40 bytes left, 32 bytes at
    // alignment 16 open a new block, since 15 exceeds 8.
    if (size > room || alignment - 1 > room - size)
    {
        Block* block = CreateBlock(size > m_BlockSize ? size : m_BlockSize);
        if (!block)
            return nullptr;
        Append(block);
    }
    uint8_t* result = m_NextFree + (size_t(-reinterpret_cast<uintptr_t>(m_NextFree)) & (alignment - 1));
    m_NextFree = result + size;
    return result;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    const size_t capacity = m_FirstBlock == nullptr || size > m_BlockSize ? size : m_BlockSize;
    if (Block* block = CreateBlock(capacity))
        Append(block);
}

void ChainedAllocator::Reset()
{
    Block* block = m_FirstBlock;
    while (block)
    {
        // The link lives inside the block, so it is read before the block is freed.
        Block* next = block->m_Next;
        free_alloc_internal(block, kMemAnimation);
        block = next;
    }
    m_FirstBlock = nullptr;
    m_CurrentBlock = nullptr;
    m_NextFree = nullptr;
}
} // namespace memory
} // namespace kinetra
