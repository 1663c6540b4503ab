/*
 * Hands out memory by moving a pointer through the last block and adds a block when the request
 * does not fit. The unused tail of the earlier block is then left alone until purge.
 */
#include "Runtime/Terrain/ForwardLinearAllocator.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
char* AlignUp(char* p, size_t alignment)
{
    const uintptr_t a = uintptr_t(alignment == 0 ? 1 : alignment);
    // Rounds up by division, so the alignment need not be a power of two: address 37 with
    // alignment 12 gives 48 / 12 * 12 = 48.
    return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + a - 1) / a * a);
}
} // namespace

void ForwardLinearAllocator::add_block(size_t size)
{
    // A request larger than the usual block size gets a block of its own size.
    const size_t bytes = std::max(m_BlockSize, size);
    char* memory = static_cast<char*>(QUARN_MALLOC_ALIGNED(m_Label, bytes, 16));
    m_Blocks.push_back(Block{memory, memory, bytes});
}

void* ForwardLinearAllocator::allocate(size_t size, size_t alignment)
{
    if (m_Blocks.empty())
        add_block(size + alignment);
    Block* block = &m_Blocks.back();
    char* start = AlignUp(block->current, alignment);
    if (start + size > block->begin + block->size)
    {
        // Room for the alignment too: a block is only 16-aligned.
        add_block(size + alignment);
        block = &m_Blocks.back();
        start = AlignUp(block->begin, alignment);
    }
    block->current = start + size;
    return start;
}

void ForwardLinearAllocator::purge(bool releaseAll)
{
    const size_t keep = releaseAll ? 0 : std::min<size_t>(1, m_Blocks.size());
    for (size_t i = keep; i < m_Blocks.size(); ++i)
        QUARN_FREE(m_Label, m_Blocks[i].begin);
    m_Blocks.resize(keep);
    if (keep == 1)
        m_Blocks[0].current = m_Blocks[0].begin;
}
