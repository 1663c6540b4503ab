#include "Runtime/Allocator/BaseAllocator.h"

// Constant-initialised: allocators are made during static initialisation.
std::atomic<int> g_IncrementIdentifier(16);

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(++g_IncrementIdentifier)
    , m_TotalRequestedBytes(0)
    , m_TotalReservedMemory(0)
    , m_BookKeepingMemoryUsage(0)
    , m_PeakRequestedBytes(0)
    , m_NumAllocations(0)
{
}

void* BaseAllocator::Reallocate(void*, size_t, int) { return nullptr; }
bool BaseAllocator::ValidatePointer(void*) { return true; }
void BaseAllocator::GetFreeBlockCount(int*, int) {}
void BaseAllocator::GetUsedBlockCount(int*, int) {}
size_t BaseAllocator::GetPtrSize(const void*) const { return 0; }
void* BaseAllocator::GetProfilerHeader(const void*) const { return nullptr; }
void BaseAllocator::ThreadInitialize(BaseAllocator*) {}
void BaseAllocator::FrameMaintenance(bool) {}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}
