#pragma once

// A bump allocator over blocks: allocations are never freed one by one, the blocks go at once.

#include <cstddef>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"

class ForwardLinearAllocator
{
public:
    struct Block
    {
        char* begin;
        char* current;
        size_t size;
    };

    ForwardLinearAllocator(size_t blockSize, MemLabelId label) : m_BlockSize(blockSize), m_Label(label) {}
    ~ForwardLinearAllocator() { purge(true); }
    ForwardLinearAllocator(const ForwardLinearAllocator&) = delete;
    ForwardLinearAllocator& operator=(const ForwardLinearAllocator&) = delete;

    void* allocate(size_t size, size_t alignment);
    // With releaseAll every block goes; otherwise the first stays, rewound.
    void purge(bool releaseAll);
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void add_block(size_t size);

    std::vector<Block> m_Blocks;
    size_t m_BlockSize;
    MemLabelId m_Label;
};
