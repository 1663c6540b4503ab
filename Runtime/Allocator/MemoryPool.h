// Fixed-size blocks handed out from large chunks ("bubbles") through a free list. A pool belongs to
// one thread at a time; it does not lock.
#pragma once

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryPool
{
public:
    struct Bubble;

    // The thread-safety flag and the name are accepted for the callers' sake and not used.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int allocatorSize, MemLabelId label = kMemPoolAlloc);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate();
    void* Allocate(size_t amount);
    void Deallocate(void* ptr);
    // Frees every chunk; blocks still held by callers become invalid.
    void DeallocateAll();
    void AllocNewBubble();

    int GetAllocSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

    // Pools that live until run-time clean-up (label PoolAlloc); StaticDestroy destroys them.
    static void StaticInitialize();
    static void StaticDestroy();
    static void RegisterStaticMemoryPool(MemoryPool* pool);

    // A free block holds the free-list link in its first word.
    static constexpr int kMinBlockSize = int(sizeof(void*));

private:
    static void* NextOf(const void* block);
    static void SetNext(void* block, void* next);

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<Bubble*, 4> m_Bubbles;
    void* m_HeadOfFreeList;
    MemLabelId m_AllocLabel;
};
