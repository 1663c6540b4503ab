#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <cstring>

#include "Runtime/Allocator/Internal/AllocationHeader.h"
#include "Runtime/Allocator/Internal/tlsf.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Holds the mutex for the scope when asked to; the allocator's mutex is recursive, so list changes
// inside a locked operation may lock again.
class ConditionalLock
{
public:
    ConditionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex)
            m_Mutex->Lock();
    }
    ~ConditionalLock()
    {
        if (m_Mutex)
            m_Mutex->Unlock();
    }
    ConditionalLock(const ConditionalLock&) = delete;
    ConditionalLock& operator=(const ConditionalLock&) = delete;

private:
    Mutex* m_Mutex;
};

int HighestBit(size_t value)
{
    return int(sizeof(size_t) * 8 - 1) - __builtin_clzll(value);
}

struct WalkState
{
    int* histogram;
    int count;
    bool used;
};

void CountBlock(void*, size_t size, int used, void* user)
{
    WalkState* state = static_cast<WalkState*>(user);
    if ((used != 0) != state->used || size == 0)
        return;
    int bucket = HighestBit(size);
    if (bucket > state->count - 1)
        bucket = state->count - 1;
    ++state->histogram[bucket];
}
}

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(size_t poolIncrementSize, size_t splitLimit, bool useLocking, const char* name)
    : BaseAllocator(name)
    , m_SplitLimit(splitLimit)
    , m_UseLocking(useLocking)
    , m_RequestedPoolSize(poolIncrementSize)
    , m_FirstLargeAllocation(nullptr)
{
}

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_DHAMutex);
    while (m_SmallTLSFPools.first)
        ReleasePool(m_SmallTLSFPools, m_SmallTLSFPools.first);
    while (m_LargeTLSFPools.first)
        ReleasePool(m_LargeTLSFPools, m_LargeTLSFPools.first);
    while (m_FirstLargeAllocation)
    {
        LargeAllocations* next = m_FirstLargeAllocation->next;
        LLAllocator::Free(m_FirstLargeAllocation->allocation);
        LLAllocator::Free(m_FirstLargeAllocation);
        m_FirstLargeAllocation = next;
    }
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::RealSize(size_t size, int align)
{
    size_t realSize = AllocationHeader::RawSize(size, align);
    if (realSize >= 33)
    {
        const size_t step = size_t(1) << (HighestBit(realSize) - 5);
        realSize = (realSize + step - 1) & ~(step - 1);
    }
    return realSize;
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetBlockBookkeeping()
{
    return MemoryManager::kLowLevelHeaderSize + AllocationHeader::kSlack;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::PushFront(PoolList& list, PoolElement* pool)
{
    Mutex::AutoLock lock(m_DHAMutex);
    pool->prev = nullptr;
    pool->next = list.first;
    if (list.first)
        list.first->prev = pool;
    else
        list.last = pool;
    list.first = pool;
    ++list.count;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Unlink(PoolList& list, PoolElement* pool)
{
    Mutex::AutoLock lock(m_DHAMutex);
    if (pool->prev)
        pool->prev->next = pool->next;
    else
        list.first = pool->next;
    if (pool->next)
        pool->next->prev = pool->prev;
    else
        list.last = pool->prev;
    pool->prev = pool->next = nullptr;
    --list.count;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolList& DynamicHeapAllocator<LLAllocator>::ListFor(const PoolElement* pool)
{
    for (PoolElement* p = m_SmallTLSFPools.first; p; p = p->next)
    {
        if (p == pool)
            return m_SmallTLSFPools;
    }
    return m_LargeTLSFPools;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement* DynamicHeapAllocator<LLAllocator>::CreatePool(PoolList& list, size_t requestSize)
{
    size_t poolSize = m_RequestedPoolSize;
    void* memory = LLAllocator::Malloc(poolSize);
    while (!memory)
    {
        poolSize /= 2;
        if (poolSize <= 2 * requestSize || poolSize < tlsf_pool_size_min())
            return nullptr;
        memory = LLAllocator::Malloc(poolSize);
    }

    PoolElement* pool = static_cast<PoolElement*>(LLAllocator::Malloc(sizeof(PoolElement)));
    void* tlsfPool = pool ? tlsf_create(memory, poolSize) : nullptr;
    if (!tlsfPool)
    {
        LLAllocator::Free(pool);
        LLAllocator::Free(memory);
        return nullptr;
    }

    pool->tlsfPool = tlsfPool;
    pool->memory = static_cast<char*>(memory);
    pool->size = poolSize;
    pool->allocationCount = 0;
    pool->allocationSize = 0;
    m_TotalReservedMemory += poolSize;
    PushFront(list, pool);
    return pool;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReleasePool(PoolList& list, PoolElement* pool)
{
    Unlink(list, pool);
    m_TotalReservedMemory -= pool->size;
    tlsf_destroy(pool->tlsfPool);
    LLAllocator::Free(pool->memory);
    LLAllocator::Free(pool);
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Allocate(size_t size, int align)
{
    if (!AllocationHeader::Fits(size, align))
        return nullptr;
    ConditionalLock lock(m_DHAMutex, m_UseLocking);
    const size_t realSize = RealSize(size, align);
    PoolList& list = realSize < m_SplitLimit ? m_SmallTLSFPools : m_LargeTLSFPools;

    PoolElement* pool = nullptr;
    void* raw = nullptr;
    if (list.first)
    {
        raw = tlsf_malloc(list.first->tlsfPool, realSize);
        if (raw)
            pool = list.first;
    }

    // The front pool is the most recently successful one; the others are tried oldest first.
    if (!raw && size < m_RequestedPoolSize / 4)
    {
        for (PoolElement* p = list.last; p && p != list.first; p = p->prev)
        {
            raw = tlsf_malloc(p->tlsfPool, realSize);
            if (raw)
            {
                pool = p;
                Unlink(list, p);
                PushFront(list, p);
                break;
            }
        }
    }

    if (!raw && 2 * size < m_RequestedPoolSize)
    {
        pool = CreatePool(list, realSize);
        if (pool)
            raw = tlsf_malloc(pool->tlsfPool, realSize);
    }

    if (!raw)
        return AllocateLarge(size, realSize, align);

    ++pool->allocationCount;
    pool->allocationSize += size;
    void* ptr = AllocationHeader::Write(raw, size, AllocationHeader::Pad(raw, align));
    RegisterAllocationData(size, GetBlockBookkeeping());
    return ptr;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateLarge(size_t size, size_t realSize, int align)
{
    LargeAllocations* record = static_cast<LargeAllocations*>(LLAllocator::Malloc(sizeof(LargeAllocations)));
    char* raw = record ? static_cast<char*>(LLAllocator::Malloc(realSize)) : nullptr;
    if (!raw)
    {
        LLAllocator::Free(record);
        printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
        return nullptr;
    }

    void* ptr = AllocationHeader::Write(raw, size, AllocationHeader::Pad(raw, align));
    record->allocation = raw;
    record->returnedPtr = ptr;
    record->size = size;
    {
        Mutex::AutoLock lock(m_DHAMutex);
        record->next = m_FirstLargeAllocation;
        m_FirstLargeAllocation = record;
        m_TotalReservedMemory += size;
    }
    RegisterAllocationData(size, GetBlockBookkeeping());
    return ptr;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::FreeLarge(void* raw)
{
    Mutex::AutoLock lock(m_DHAMutex);
    for (LargeAllocations** link = &m_FirstLargeAllocation; *link; link = &(*link)->next)
    {
        LargeAllocations* record = *link;
        if (record->allocation != raw)
            continue;
        *link = record->next;
        m_TotalReservedMemory -= record->size;
        LLAllocator::Free(record->allocation);
        LLAllocator::Free(record);
        return true;
    }
    return false;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Deallocate(void* ptr)
{
    if (!ptr)
        return;
    ConditionalLock lock(m_DHAMutex, m_UseLocking);
    const size_t size = AllocationHeader::GetSize(ptr);
    void* raw = AllocationHeader::GetRaw(ptr);

    if (PoolElement* pool = FindPoolFromPtr(raw))
    {
        RegisterDeallocationData(size, GetBlockBookkeeping());
        --pool->allocationCount;
        pool->allocationSize -= size;
        tlsf_free(pool->tlsfPool, raw);
        if (pool->allocationCount == 0)
            ReleasePool(ListFor(pool), pool);
        return;
    }

    if (FreeLarge(raw))
    {
        RegisterDeallocationData(size, GetBlockBookkeeping());
        return;
    }
    DebugStringToFile("Could not find reallocpointer in LargeAllocationlist", 0, "", 307, kError);
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* ptr, size_t size, int align)
{
    if (!ptr)
        return Allocate(size, align);
    if (!AllocationHeader::Fits(size, align))
        return nullptr;

    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t copyLength = oldSize < size ? oldSize : size;
    {
        ConditionalLock lock(m_DHAMutex, m_UseLocking);
        const size_t oldPad = AllocationHeader::GetPad(ptr);
        void* raw = AllocationHeader::GetRaw(ptr);
        if (PoolElement* pool = FindPoolFromPtr(raw))
        {
            RegisterDeallocationData(oldSize, GetBlockBookkeeping());
            pool->allocationSize -= oldSize;
            char* resized = static_cast<char*>(tlsf_realloc(pool->tlsfPool, raw, AllocationHeader::RawSize(size, align)));
            if (resized)
            {
                const size_t pad = AllocationHeader::Pad(resized, align);
                if (pad != oldPad)
                    std::memmove(resized + pad + AllocationHeader::kWordSize, resized + oldPad + AllocationHeader::kWordSize, copyLength);
                pool->allocationSize += size;
                RegisterAllocationData(size, GetBlockBookkeeping());
                return AllocationHeader::Write(resized, size, pad);
            }
            pool->allocationSize += oldSize;
            RegisterAllocationData(oldSize, GetBlockBookkeeping());
        }
    }

    void* moved = Allocate(size, align);
    if (!moved)
        return nullptr;
    std::memcpy(moved, ptr, copyLength);
    Deallocate(ptr);
    return moved;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement* DynamicHeapAllocator<LLAllocator>::FindPoolFromPtr(const void* ptr)
{
    for (PoolElement* p = m_SmallTLSFPools.first; p; p = p->next)
    {
        if (p->Contains(ptr))
            return p;
    }
    for (PoolElement* p = m_LargeTLSFPools.first; p; p = p->next)
    {
        if (p->Contains(ptr))
            return p;
    }
    return nullptr;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::Contains(const void* ptr)
{
    ConditionalLock lock(m_DHAMutex, m_UseLocking || !CurrentThreadIsMainThread());
    if (FindPoolFromPtr(ptr))
        return true;
    for (LargeAllocations* record = m_FirstLargeAllocation; record; record = record->next)
    {
        if (record->returnedPtr == ptr)
            return true;
    }
    return false;
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetLargeAllocationCount() const
{
    size_t count = 0;
    for (LargeAllocations* record = m_FirstLargeAllocation; record; record = record->next)
        ++count;
    return count;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    Mutex::AutoLock lock(m_DHAMutex);
    int failures = 0;
    for (const PoolList* list : {&m_SmallTLSFPools, &m_LargeTLSFPools})
    {
        for (PoolElement* p = list->first; p; p = p->next)
        {
            failures += tlsf_check_heap(p->tlsfPool);
            failures += tlsf_walk_heap(p->tlsfPool, nullptr, nullptr);
        }
    }
    return failures == 0;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::WalkBlocks(int* histogram, int count, bool used)
{
    WalkState state = {histogram, count, used};
    for (const PoolList* list : {&m_SmallTLSFPools, &m_LargeTLSFPools})
    {
        for (PoolElement* p = list->first; p; p = p->next)
            tlsf_walk_heap(p->tlsfPool, CountBlock, &state);
    }
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetFreeBlockCount(int* histogram, int count)
{
    Mutex::AutoLock lock(m_DHAMutex);
    for (int i = 0; i < count; ++i)
        histogram[i] = 0;
    WalkBlocks(histogram, count, false);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetUsedBlockCount(int* histogram, int count)
{
    Mutex::AutoLock lock(m_DHAMutex);
    WalkBlocks(histogram, count, true);
}

template class DynamicHeapAllocator<LowLevelAllocator>;
