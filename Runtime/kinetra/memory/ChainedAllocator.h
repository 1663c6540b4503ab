#pragma once
// A bump allocator over a chain of blocks taken from the memory manager under kMemAnimation. Frees
// of single records do nothing; Reset returns every block at once, after which the allocator can be
// used again. Every block's data starts on a 16-byte boundary, so float4 arrays get aligned loads.
// One allocator must not be used by two threads at the same time.
#include "Runtime/kinetra/memory/Allocator.h"

namespace kinetra
{
namespace memory
{
class ChainedAllocator : public Allocator
{
public:
    // The header at the start of each block.
    struct Block
    {
        Block* m_Next;
        uint8_t* m_Data;   // first 16-byte boundary behind the header
        size_t m_Capacity; // usable bytes from m_Data
    };

    // The largest alignment a request may ask for: a block opened for a large request has exactly
    // its size behind a 16-byte boundary.
    static constexpr size_t kMaxAlignment = 16;

    // Nothing is allocated until the first Init, Allocate or Reserve.
    explicit ChainedAllocator(size_t blockSize);
    ~ChainedAllocator() { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Creates the first block (of the block size) when the chain is empty.
    void Init();
    // A request that does not fit the current block with alignment − 1 spare bytes opens a block of
    // the larger of the block size and the request; the rest of the previous block is abandoned.
    // Null, with nothing changed, when the memory manager refuses, when the size cannot be
    // represented, or (asserted) for an alignment above kMaxAlignment.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // Readies one block for size bytes: on an empty chain a first block of exactly size, else a
    // further block of the larger of the block size and size. 0, or a refusal, changes nothing.
    void Reserve(size_t size);
    // Frees every block; the block size stays.
    void Reset();

    size_t GetBlockSize() const { return m_BlockSize; }
    const Block* GetFirstBlock() const { return m_FirstBlock; }
    const Block* GetCurrentBlock() const { return m_CurrentBlock; }

private:
    // A block with capacity usable bytes, not linked yet; null when refused.
    static Block* CreateBlock(size_t capacity);
    // Links block behind the current one (or as the first) and allocates from it.
    void Append(Block* block);

    Block* m_FirstBlock = nullptr;
    Block* m_CurrentBlock = nullptr;
    uint8_t* m_NextFree = nullptr;
    size_t m_BlockSize;
};
} // namespace memory
} // namespace kinetra
