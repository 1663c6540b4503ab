#include "Runtime/Allocator/QuarnDefaultAllocator.h"

#include <cstring>

#include "Runtime/Allocator/Internal/AllocationHeader.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

template<class LLAllocator>
QuarnDefaultAllocator<LLAllocator>::QuarnDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
}

template<class LLAllocator>
QuarnDefaultAllocator<LLAllocator>::~QuarnDefaultAllocator()
{
    AllocatorLock::AutoLock lock(m_AllocLock);
    m_PageTable.Clear();
}

template<class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetBlockBookkeeping()
{
    return MemoryManager::kLowLevelHeaderSize + AllocationHeader::kSlack;
}

template<class LLAllocator>
void* QuarnDefaultAllocator<LLAllocator>::Allocate(size_t size, int align)
{
    if (!AllocationHeader::Fits(size, align))
        return nullptr;
    void* raw = LLAllocator::Malloc(AllocationHeader::RawSize(size, align));
    if (!raw)
        return nullptr;
    void* ptr = AllocationHeader::Write(raw, size, AllocationHeader::Pad(raw, align));
    if (!RegisterAllocation(ptr))
    {
        LLAllocator::Free(raw);
        return nullptr;
    }
    return ptr;
}

template<class LLAllocator>
void QuarnDefaultAllocator<LLAllocator>::Deallocate(void* ptr)
{
    if (!ptr)
        return;
    RegisterDeallocation(ptr);
    LLAllocator::Free(AllocationHeader::GetRaw(ptr));
}

template<class LLAllocator>
bool QuarnDefaultAllocator<LLAllocator>::TryDeallocate(void* ptr)
{
    {
        AllocatorLock::AutoLock lock(m_AllocLock);
        if (!RegisterDeallocationLocked(ptr))
            return false;
    }
    LLAllocator::Free(AllocationHeader::GetRaw(ptr));
    return true;
}

template<class LLAllocator>
void* QuarnDefaultAllocator<LLAllocator>::Reallocate(void* ptr, size_t size, int align)
{
    if (!ptr)
        return Allocate(size, align);
    if (!AllocationHeader::Fits(size, align))
        return nullptr;

    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t oldPad = AllocationHeader::GetPad(ptr);
    RegisterDeallocation(ptr);

    char* raw = static_cast<char*>(LLAllocator::Realloc(AllocationHeader::GetRaw(ptr), AllocationHeader::RawSize(size, align)));
    if (!raw)
    {
        // The C heap kept the old block: keep it ours too, so that it can still be freed.
        RegisterAllocation(ptr);
        return nullptr;
    }

    const size_t pad = AllocationHeader::Pad(raw, align);
    if (pad != oldPad)
        std::memmove(raw + pad + AllocationHeader::kWordSize, raw + oldPad + AllocationHeader::kWordSize, oldSize < size ? oldSize : size);
    void* moved = AllocationHeader::Write(raw, size, pad);
    if (!RegisterAllocation(moved))
    {
        // Only when the page table itself cannot get memory: the process is out of memory.
        LLAllocator::Free(raw);
        return nullptr;
    }
    return moved;
}

template<class LLAllocator>
bool QuarnDefaultAllocator<LLAllocator>::Contains(const void* ptr)
{
    AllocatorLock::AutoLock lock(m_AllocLock);
    return m_PageTable.Request<kPageTest>(ptr);
}

template<class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

template<class LLAllocator>
bool QuarnDefaultAllocator<LLAllocator>::RegisterAllocation(const void* ptr)
{
    const size_t size = AllocationHeader::GetSize(ptr);
    AllocatorLock::AutoLock lock(m_AllocLock);
    const size_t tablesBefore = m_PageTable.GetBookkeepingBytes();
    if (!m_PageTable.Request<kPageRegister>(ptr))
        return false;
    RegisterAllocationData(size, GetBlockBookkeeping() + m_PageTable.GetBookkeepingBytes() - tablesBefore);
    m_TotalReservedMemory += size + GetBlockBookkeeping();
    return true;
}

template<class LLAllocator>
void QuarnDefaultAllocator<LLAllocator>::RegisterDeallocation(const void* ptr)
{
    AllocatorLock::AutoLock lock(m_AllocLock);
    RegisterDeallocationLocked(ptr);
}

// Answers false, and reads nothing of the block, when the pointer is not one of this allocator's.
template<class LLAllocator>
bool QuarnDefaultAllocator<LLAllocator>::RegisterDeallocationLocked(const void* ptr)
{
    const size_t tablesBefore = m_PageTable.GetBookkeepingBytes();
    if (!m_PageTable.Request<kPageUnregister>(ptr))
        return false;
    const size_t size = AllocationHeader::GetSize(ptr);
    RegisterDeallocationData(size, GetBlockBookkeeping() + tablesBefore - m_PageTable.GetBookkeepingBytes());
    m_TotalReservedMemory -= size + GetBlockBookkeeping();
    return true;
}

template class QuarnDefaultAllocator<LowLevelAllocator>;
