// C-heap allocator that records the start of every live block in a page table, so that it can tell
// exactly whether a pointer is one of its blocks.
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/AllocationPageTable.h"
#include "Runtime/Allocator/Internal/AllocatorLock.h"

template<class LLAllocator>
class QuarnDefaultAllocator : public BaseAllocator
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

    // Accounting and page table, under the lock. RegisterAllocation fails only when the page table
    // cannot record the address.
    bool RegisterAllocation(const void* ptr);
    void RegisterDeallocation(const void* ptr);

    template<PageRequest Request>
    bool AllocationPage(const void* ptr) { return m_PageTable.Request<Request>(ptr); }

    // Bookkeeping bytes each live block is counted with: the C heap's size prefix and the header slack.
    static size_t GetBlockBookkeeping();

private:
    bool RegisterDeallocationLocked(const void* ptr);

    AllocationPageTable m_PageTable;
    // Guards the counters and the page table; never held across a call into the C heap's malloc/free.
    AllocatorLock m_AllocLock;
};

class LowLevelAllocator;
extern template class QuarnDefaultAllocator<LowLevelAllocator>;
