/*
 * Keeps up to eight lazily made pools, one per block size, and heap fallbacks for other requests.
 * MemoryPool destroys the pools, so the clean-up here only clears the slots.
 */
#include "Runtime/Allocator/NodePoolAllocator.h"

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
enum
{
    kNodePoolCount = 8,
    kNodePoolBubbleSize = 32 * 1024
};
MemoryPool* gNodePools[kNodePoolCount] = {};

void ForgetNodePools()
{
    // The pools themselves are destroyed with the other static pools.
    for (MemoryPool*& pool : gNodePools)
        pool = nullptr;
}

RegisterRuntimeInitializeAndCleanup gNodePoolCleanup(nullptr, ForgetNodePools, 0);
} // namespace

MemoryPool* NodePools::PoolForSize(size_t size)
{
    for (MemoryPool*& pool : gNodePools)
    {
        // Slots fill from the front, so the first empty one ends the search: sizes 40, 56, 40 fill
        // slots 0 and 1, then find slot 0 again.
        if (pool == nullptr)
        {
            pool = QUARN_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", int(size), kNodePoolBubbleSize, kMemPoolAlloc);
            MemoryPool::RegisterStaticMemoryPool(pool);
        }
        if (size_t(pool->GetAllocSize()) == size)
            return pool;
    }
    // Slots keep their size until clean-up, so allocating and freeing a node reach the same
    // answer.
    return nullptr;
}

void* NodePools::AllocateFallback(size_t size, size_t alignment)
{
    return malloc_internal(size, int(alignment), kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__);
}

void NodePools::FreeFallback(void* pointer)
{
    free_alloc_internal(pointer, kMemPoolAlloc);
}
