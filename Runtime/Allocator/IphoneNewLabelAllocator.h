// The plain allocator behind the process-wide operator new ("IOS new_delete").
//
// Small blocks come from size-class slabs each thread keeps for itself, which answer for their own
// blocks. The rest come from the C heap, which cannot safely be asked about a pointer it did not
// hand out, so the allocator keeps the start addresses of those blocks in a page table of its own.
// It keeps no counters.
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/AllocationPageTable.h"
#include "Runtime/Allocator/Internal/AllocatorLock.h"
#include "Runtime/Allocator/Internal/SlabHeap.h"

class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    IphoneNewLabelAllocator();
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    // The usable size: what the block's size class or the C heap gave, at least what was asked.
    size_t GetPtrSize(const void* ptr) const override;

    // The memory manager serves small blocks of label NewDelete from here directly.
    SlabHeap& GetSlabHeap() { return m_Slabs; }

private:
    // The C-heap blocks, out of line so that the slab paths stay short.
    __attribute__((noinline)) void* AllocateRegistered(size_t size, int align);
    __attribute__((noinline)) bool TryDeallocateRegistered(void* ptr);
    bool Register(void* ptr);
    void Unregister(void* ptr);

    SlabHeap m_Slabs;
    AllocationPageTable m_OwnedBlocks;
    AllocatorLock m_Lock;
};
