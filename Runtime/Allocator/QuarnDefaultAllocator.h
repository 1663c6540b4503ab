// The engine's general allocator. Small blocks come from size-class slabs each thread keeps for
// itself; larger or more strictly aligned blocks come from the C heap with a header, their starts
// recorded in a page table. Either way it can tell exactly whether a pointer is one of its blocks.
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/AllocationPageTable.h"
#include "Runtime/Allocator/Internal/AllocatorLock.h"
#include "Runtime/Allocator/Internal/SlabHeap.h"

template<class LLAllocator>
class QuarnDefaultAllocator final : public BaseAllocator
{
public:
    explicit QuarnDefaultAllocator(const char* name);
    ~QuarnDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void* GetProfilerHeader(const void* ptr) const override { return const_cast<void*>(ptr); }

    // Sums over the threads' counters: exact whenever no allocation is in flight.
    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemoryUsage() const override;
    size_t GetNumberOfAllocations() const override;

    // Accounting and page table of the C-heap blocks, under the lock. RegisterAllocation fails only
    // when the page table cannot record the address.
    bool RegisterAllocation(const void* ptr);
    void RegisterDeallocation(const void* ptr);

    template<PageRequest Request>
    bool AllocationPage(const void* ptr) { return m_PageTable.Request<Request>(ptr); }

    // Bookkeeping bytes each live block is counted with: the C heap's size prefix and the header slack.
    static size_t GetBlockBookkeeping();

    // The memory manager serves small blocks of the allocator's labels from here directly.
    SlabHeap& GetSlabHeap() { return m_Slabs; }

private:
    __attribute__((noinline)) void* AllocateFromCHeap(size_t size, int align);
    __attribute__((noinline)) bool TryDeallocateFromCHeap(void* ptr);
    bool RegisterDeallocationLocked(const void* ptr);

    SlabHeap m_Slabs;
    AllocationPageTable m_PageTable;
    // Guards the page table; never held across a call into the C heap's malloc/free.
    mutable AllocatorLock m_AllocLock;
};

class LowLevelAllocator;
extern template class QuarnDefaultAllocator<LowLevelAllocator>;
