/*
 * Gives each thread its own underlying allocator through a thread_local pointer, so allocation
 * calls touch only the calling thread's stack and take no lock here. ThreadInitialize must run on
 * a thread first; until then Allocate returns null and Contains answers false. ThreadCleanup
 * undoes it on the same thread. A shared table of atomic pointers lets the statistics reach other
 * threads' stacks and plays no part in allocation.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

// One pointer per thread for each UnderlyingAllocator, not per object: two instances would share
// it.
template<class UnderlyingAllocator>
constinit thread_local UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::m_UniqueThreadAllocator = nullptr;

template<class UnderlyingAllocator>
std::atomic<int> TLSAllocator<UnderlyingAllocator>::s_NumberOfInstances(0);

template<class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    if (s_NumberOfInstances.load() != 0)
        DebugStringToFile("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "", 18, kError);
    ++s_NumberOfInstances;
    for (auto& entry : m_ThreadTempAllocators)
        entry.store(nullptr, std::memory_order_relaxed);
}

template<class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    --s_NumberOfInstances;
}

template<class UnderlyingAllocator>
UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::GetCurrentAllocator()
{
    return m_UniqueThreadAllocator;
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::IsAssigned() const
{
    return m_UniqueThreadAllocator != nullptr;
}

template<class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Allocate(size_t size, int align)
{
    UnderlyingAllocator* stack = m_UniqueThreadAllocator;
    return stack ? stack->Allocate(size, align) : nullptr;
}

template<class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* ptr, size_t size, int align)
{
    UnderlyingAllocator* stack = m_UniqueThreadAllocator;
    // Null covers both a thread without a stack and a block from elsewhere; ptr is left untouched
    // in either case.
    if (!stack || !stack->Contains(ptr))
        return nullptr;
    return stack->Reallocate(ptr, size, align);
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::Deallocate(void* ptr)
{
    // Precondition: the thread has a stack and ptr came from it. TryDeallocate is the call that
    // checks both.
    m_UniqueThreadAllocator->Deallocate(ptr);
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::TryDeallocate(void* ptr)
{
    UnderlyingAllocator* stack = m_UniqueThreadAllocator;
    if (!stack || !stack->Contains(ptr))
        return false;
    stack->Deallocate(ptr);
    return true;
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::Contains(const void* ptr)
{
    UnderlyingAllocator* stack = m_UniqueThreadAllocator;
    return stack && stack->Contains(ptr);
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetPtrSize(const void* ptr) const
{
    UnderlyingAllocator* stack = m_UniqueThreadAllocator;
    return stack ? stack->GetPtrSize(ptr) : 0;
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::SumOverStacks(size_t (BaseAllocator::*statistic)() const) const
{
    size_t total = 0;
    for (const auto& entry : m_ThreadTempAllocators)
    {
        // Acquire pairs with the exchange in ThreadInitialize, so a stack seen here is seen fully
        // built. With two stacks reporting 100 and 40 bytes and the other entries null, the total
        // is 140.
        if (UnderlyingAllocator* stack = entry.load(std::memory_order_acquire))
            total += (stack->*statistic)();
    }
    return total;
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetAllocatedMemorySize() const
{
    return SumOverStacks(&BaseAllocator::GetAllocatedMemorySize);
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetAllocatorSizeTotalUsed() const
{
    return SumOverStacks(&BaseAllocator::GetAllocatorSizeTotalUsed);
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetReservedSizeTotal() const
{
    return SumOverStacks(&BaseAllocator::GetReservedSizeTotal);
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::ThreadInitialize(BaseAllocator* allocator)
{
    UnderlyingAllocator* stack = static_cast<UnderlyingAllocator*>(allocator);
    m_UniqueThreadAllocator = stack;
    // A stack that finds no free entry still serves its thread; it is only left out of the statistics.
    for (auto& entry : m_ThreadTempAllocators)
    {
        // Reset on each pass, because a failed exchange overwrites expected with the pointer it
        // found.
        UnderlyingAllocator* expected = nullptr;
        if (entry.compare_exchange_strong(expected, stack, std::memory_order_acq_rel))
            break;
    }
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    UnderlyingAllocator* stack = m_UniqueThreadAllocator;
    if (!stack)
        return;
    // The thread pointer and the table entry are cleared before the stack is destroyed, so later
    // calls and later sums no longer reach it. A stack that never got an entry matches none and
    // the loop just ends.
    m_UniqueThreadAllocator = nullptr;
    for (auto& entry : m_ThreadTempAllocators)
    {
        UnderlyingAllocator* expected = stack;
        if (entry.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
            break;
    }
    // Destruction and release are separate steps, so the allocator given to ThreadInitialize must
    // have been built in a block from the memory manager under kMemManager.
    stack->~UnderlyingAllocator();
    GetMemoryManager().Deallocate(stack, kMemManager);
}

// The member definitions live in this file, so another underlying allocator needs its own
// instantiation here.
template class TLSAllocator<StackAllocator>;
