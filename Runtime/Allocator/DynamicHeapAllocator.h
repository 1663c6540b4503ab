// Allocator that carves blocks out of pools, each a two-level segregated-fit heap, and keeps a list of
// the requests too large for a pool. A pool is given back as soon as its last block is freed.
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

template<class LLAllocator>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        void* tlsfPool;
        char* memory;
        size_t size;
        size_t allocationCount;
        size_t allocationSize;

        bool Contains(const void* ptr) const
        {
            const char* p = static_cast<const char*>(ptr);
            return p >= memory && p < memory + size;
        }
    };

    struct PoolList
    {
        PoolElement* first = nullptr;
        PoolElement* last = nullptr;
        size_t count = 0;
    };

    DynamicHeapAllocator(size_t poolIncrementSize, size_t splitLimit, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool CheckIntegrity() override;
    bool ValidatePointer(void*) override { return true; }
    void GetFreeBlockCount(int* histogram, int count) override;
    void GetUsedBlockCount(int* histogram, int count) override;
    size_t GetPtrSize(const void* ptr) const override;
    void* GetProfilerHeader(const void* ptr) const override { return const_cast<void*>(ptr); }

    PoolElement* FindPoolFromPtr(const void* ptr);

    // The size a request asks the pool heap for: size, alignment and header, rounded up to the heap's
    // second-level class boundary.
    static size_t RealSize(size_t size, int align);
    static size_t GetBlockBookkeeping();

    const PoolList& GetSmallPools() const { return m_SmallTLSFPools; }
    const PoolList& GetLargePools() const { return m_LargeTLSFPools; }
    size_t GetLargeAllocationCount() const;

private:
    struct LargeAllocations
    {
        LargeAllocations* next;
        char* allocation;
        void* returnedPtr;
        size_t size;
    };

    PoolElement* CreatePool(PoolList& list, size_t requestSize);
    void ReleasePool(PoolList& list, PoolElement* pool);
    void* AllocateLarge(size_t size, size_t realSize, int align);
    bool FreeLarge(void* raw);
    void PushFront(PoolList& list, PoolElement* pool);
    void Unlink(PoolList& list, PoolElement* pool);
    PoolList& ListFor(const PoolElement* pool);
    void WalkBlocks(int* histogram, int count, bool used);

    size_t m_SplitLimit;
    PoolList m_SmallTLSFPools;
    PoolList m_LargeTLSFPools;
    Mutex m_DHAMutex;
    bool m_UseLocking;
    size_t m_RequestedPoolSize;
    LargeAllocations* m_FirstLargeAllocation;
};

class LowLevelAllocator;
extern template class DynamicHeapAllocator<LowLevelAllocator>;
