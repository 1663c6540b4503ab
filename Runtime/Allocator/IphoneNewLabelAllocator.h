// The plain C-heap allocator behind the process-wide operator new ("IOS new_delete").
//
// The C heap cannot safely be asked about a pointer it did not hand out, so the allocator keeps the
// start addresses of its live blocks in a page table of its own and answers Contains from that.
// It keeps no counters.
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/AllocationPageTable.h"
#include "Runtime/Allocator/Internal/AllocatorLock.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    IphoneNewLabelAllocator();
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;

private:
    bool Register(void* ptr);
    void Unregister(void* ptr);

    AllocationPageTable m_OwnedBlocks;
    AllocatorLock m_Lock;
};
