/*
 * Hands out equal blocks by popping a singly linked free list whose links are stored inside the
 * free blocks themselves. When the list is empty, Allocate has AllocNewBubble fetch and thread one
 * more chunk; Deallocate pushes a block back, and chunks return to the heap only in DeallocateAll.
 * A separate list, s_MemoryPools, owns registered pools until StaticDestroy.
 */
#include "Runtime/Allocator/MemoryPool.h"

#include <cstring>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
typedef std::vector<MemoryPool*, stl_allocator<MemoryPool*, kMemPoolAllocId> > MemoryPoolList;
MemoryPoolList* s_MemoryPools = nullptr;

RegisterRuntimeInitializeAndCleanup s_MemoryPoolCallbacks(MemoryPool::StaticInitialize, MemoryPool::StaticDestroy, 0);
}

MemoryPool::MemoryPool(bool, const char*, int blockSize, int allocatorSize, MemLabelId label)
    : m_BlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize)
    , m_BubbleSize(allocatorSize)
    , m_BlocksPerBubble(allocatorSize / (blockSize < kMinBlockSize ? kMinBlockSize : blockSize))
    , m_Bubbles(label)
    , m_HeadOfFreeList(nullptr)
    , m_AllocLabel(label)
{
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
    m_Bubbles.clear();
}

// Blocks sit at multiples of the block size, which need not be a multiple of the pointer size:
// the link is read and written bytewise.
void* MemoryPool::NextOf(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void MemoryPool::SetNext(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}

void* MemoryPool::Allocate()
{
    return Allocate(size_t(m_BlockSize));
}

void* MemoryPool::Allocate(size_t amount)
{
    if (amount > size_t(m_BlockSize))
    {
        const std::string message = Format("requested larger amount than block size! requested: %d, blocksize: %d", int(amount), m_BlockSize);
        DebugStringToFile(message.c_str(), 0, "", 144, kError);
        return nullptr;
    }
    if (!m_HeadOfFreeList)
        AllocNewBubble();
    void* block = m_HeadOfFreeList;
    // Still null when the heap refused the chunk or a chunk is too small for one block; the caller
    // then gets null.
    if (block)
        m_HeadOfFreeList = NextOf(block);
    return block;
}

void MemoryPool::Deallocate(void* ptr)
{
    if (!ptr)
        return;
    // The link overwrites the block's first word. A block must come from this pool and be freed
    // once, since a second push would make the list loop.
    SetNext(ptr, m_HeadOfFreeList);
    m_HeadOfFreeList = ptr;
}

void MemoryPool::AllocNewBubble()
{
    char* chunk = static_cast<char*>(malloc_internal(size_t(m_BubbleSize), 16, m_AllocLabel, kAllocateOptionNone, __FILE__, __LINE__));
    if (!chunk)
    {
        DebugStringToFile("out of memory!", 0, "", 125, kError);
        return;
    }
    m_Bubbles.push_back(reinterpret_cast<Bubble*>(chunk));
    if (m_BlocksPerBubble == 0)
        return;

    // Blocks are handed out from the start of the newest chunk upwards.
    char* last = chunk + size_t(m_BlocksPerBubble - 1) * size_t(m_BlockSize);
    // With 24-byte blocks in a 100-byte chunk four fit: offsets 0, 24 and 48 link onward, 72 is
    // the last, and 4 bytes stay unused.
    for (char* block = chunk; block < last; block += m_BlockSize)
        SetNext(block, block + m_BlockSize);
    // The old head goes behind the new chunk, so a call made while blocks are still free loses
    // none.
    SetNext(last, m_HeadOfFreeList);
    m_HeadOfFreeList = chunk;
}

void MemoryPool::DeallocateAll()
{
    for (Bubble* bubble : m_Bubbles)
        free_alloc_internal(bubble, m_AllocLabel);
    m_Bubbles.resize_uninitialized(0);
    m_HeadOfFreeList = nullptr;
}

void MemoryPool::StaticInitialize()
{
    if (!s_MemoryPools)
        s_MemoryPools = QUARN_NEW(MemoryPoolList, kMemPoolAlloc)();
}

void MemoryPool::StaticDestroy()
{
    if (!s_MemoryPools)
        return;
    for (MemoryPool* pool : *s_MemoryPools)
        delete_internal(pool, kMemPoolAlloc);
    delete_internal(s_MemoryPools, kMemPoolAlloc);
    s_MemoryPools = nullptr;
}

// Takes ownership: StaticDestroy deletes the pool under kMemPoolAlloc, so it must be created with
// that label and registered once.
void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    StaticInitialize();
    s_MemoryPools->push_back(pool);
}
