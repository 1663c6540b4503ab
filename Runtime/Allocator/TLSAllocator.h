// The thread temp allocator: forwards to the calling thread's own stack allocator and sums the
// statistics of all threads' stacks.
#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"

template<class UnderlyingAllocator>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreadTempAllocators = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    UnderlyingAllocator* GetCurrentAllocator();

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool IsAssigned() const override;
    bool CheckIntegrity() override { return true; }

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPtrSize(const void* ptr) const override;

    // Makes the given allocator the calling thread's stack; ThreadCleanup destroys it again.
    void ThreadInitialize(BaseAllocator* allocator) override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool) override {}

    static int GetNumberOfInstances() { return s_NumberOfInstances.load(); }

    // The calling thread's stack, read inline on the memory manager's TempAlloc path.
    static UnderlyingAllocator* GetThreadStack() { return m_UniqueThreadAllocator; }

private:
    size_t SumOverStacks(size_t (BaseAllocator::*statistic)() const) const;

    // Stacks of living threads, for statistics. Each thread claims and clears only its own entry.
    std::atomic<UnderlyingAllocator*> m_ThreadTempAllocators[kMaxThreadTempAllocators];

    // Constant-initialised, so reading it needs no initialisation check from any file.
    static constinit thread_local UnderlyingAllocator* m_UniqueThreadAllocator;
    static std::atomic<int> s_NumberOfInstances;
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
