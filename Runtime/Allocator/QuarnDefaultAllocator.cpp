/*
 * Serves a request from m_Slabs when size and alignment suit it, and otherwise, or when the slabs
 * refuse, from the C heap through LLAllocator. Pointers coming back are routed by
 * SlabHeap::IsSlabAddress, so callers need not say where a block came from. A C-heap block carries
 * its size in an AllocationHeader and is entered in m_PageTable under m_AllocLock; it is also
 * added to the counters in m_Slabs, which is why the totals are read there. The order matters:
 * write the header, then register; unregister, then free.
 */
#include "Runtime/Allocator/QuarnDefaultAllocator.h"

#include <cstring>

#include "Runtime/Allocator/Internal/AllocationHeader.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

template<class LLAllocator>
QuarnDefaultAllocator<LLAllocator>::QuarnDefaultAllocator(const char* name)
    : BaseAllocator(name)
    , m_Slabs(true)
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
    if (SlabHeap::Serves(size, align))
    {
        if (void* ptr = m_Slabs.Allocate(size))
            return ptr;
    }
    return AllocateFromCHeap(size, align);
}

template<class LLAllocator>
void* QuarnDefaultAllocator<LLAllocator>::AllocateFromCHeap(size_t size, int align)
{
    if (!AllocationHeader::Fits(size, align))
        return nullptr;
    void* raw = LLAllocator::Malloc(AllocationHeader::RawSize(size, align));
    if (!raw)
        return nullptr;
    void* ptr = AllocationHeader::Write(raw, size, AllocationHeader::Pad(raw, align));
    // The header must already be written, because RegisterAllocation reads the size from it.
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
    if (SlabHeap::IsSlabAddress(ptr))
    {
        m_Slabs.TryDeallocate(ptr);
        return;
    }
    // Unregister before freeing: once the C heap has the memory back, another thread may receive
    // the same address and register it, and a late unregister would erase that entry.
    RegisterDeallocation(ptr);
    LLAllocator::Free(AllocationHeader::GetRaw(ptr));
}

template<class LLAllocator>
bool QuarnDefaultAllocator<LLAllocator>::TryDeallocate(void* ptr)
{
    if (SlabHeap::IsSlabAddress(ptr))
        return m_Slabs.TryDeallocate(ptr);
    return TryDeallocateFromCHeap(ptr);
}

template<class LLAllocator>
bool QuarnDefaultAllocator<LLAllocator>::TryDeallocateFromCHeap(void* ptr)
{
    {
        AllocatorLock::AutoLock lock(m_AllocLock);
        // Finding and removing the entry is one step under the lock, so of two threads freeing the
        // same block only one goes on to Free.
        if (!RegisterDeallocationLocked(ptr))
            return false;
    }
    LLAllocator::Free(AllocationHeader::GetRaw(ptr));
    return true;
}

// Keeps the content up to the smaller of the two sizes. Slab blocks are resized in place if the
// slab allows it, moves into or out of a slab are copies, and blocks that stay in the C heap use
// its realloc.
template<class LLAllocator>
void* QuarnDefaultAllocator<LLAllocator>::Reallocate(void* ptr, size_t size, int align)
{
    if (!ptr)
        return Allocate(size, align);

    const bool fromSlab = SlabHeap::IsSlabAddress(ptr);
    if (fromSlab || SlabHeap::Serves(size, align))
    {
        // Between slab classes, or between a slab and the C heap: a new block and a copy.
        if (fromSlab && SlabHeap::Serves(size, align) && m_Slabs.Resize(ptr, size))
            return ptr;
        void* moved = Allocate(size, align);
        if (!moved)
            return nullptr;
        const size_t oldSize = GetPtrSize(ptr);
        std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
        Deallocate(ptr);
        return moved;
    }
    // Checked before the block is unregistered, so a refused request leaves it as it was.
    if (!AllocationHeader::Fits(size, align))
        return nullptr;

    // Size and pad are read, and the entry removed, before Realloc, which may release the old
    // block and let another thread get its address.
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
    // Realloc keeps the bytes at the same distance from raw, but a new raw may need another pad.
    // If the pad drops from 16 to 0, the content must slide down 16 bytes. The ranges can overlap,
    // hence memmove, and the move comes before Write, whose header may land on old content.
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
    if (SlabHeap::IsSlabAddress(ptr))
        return m_Slabs.Contains(ptr);
    AllocatorLock::AutoLock lock(m_AllocLock);
    return m_PageTable.Request<kPageTest>(ptr);
}

template<class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetPtrSize(const void* ptr) const
{
    if (SlabHeap::IsSlabAddress(ptr))
        return m_Slabs.GetSize(ptr);
    return AllocationHeader::GetSize(ptr);
}

// ---------------------------------------------------------------------------------------------
// Counters. Every block, from a slab or the C heap, counts its requested size, and the per-block
// bookkeeping in both the bookkeeping and the reserved bytes.

template<class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetAllocatedMemorySize() const
{
    return size_t(m_Slabs.Sum().requested);
}

template<class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetNumberOfAllocations() const
{
    return size_t(m_Slabs.Sum().count);
}

template<class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetReservedSizeTotal() const
{
    // One Sum serves both terms, so bytes and count come from the same reading. Three blocks of
    // 100 bytes with b bookkeeping bytes each give 300 + 3b.
    const SlabHeap::Totals totals = m_Slabs.Sum();
    return size_t(totals.requested) + size_t(totals.count) * GetBlockBookkeeping();
}

template<class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetBookKeepingMemoryUsage() const
{
    size_t tables;
    {
        AllocatorLock::AutoLock lock(m_AllocLock);
        tables = m_PageTable.GetBookkeepingBytes();
    }
    return size_t(m_Slabs.Sum().count) * GetBlockBookkeeping() + tables + m_Slabs.GetSlabBookkeeping();
}

template<class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetAllocatorSizeTotalUsed() const
{
    return GetAllocatedMemorySize() + GetBookKeepingMemoryUsage();
}

template<class LLAllocator>
size_t QuarnDefaultAllocator<LLAllocator>::GetPeakAllocatedMemorySize() const
{
    return m_Slabs.GetPeak();
}

template<class LLAllocator>
bool QuarnDefaultAllocator<LLAllocator>::RegisterAllocation(const void* ptr)
{
    {
        AllocatorLock::AutoLock lock(m_AllocLock);
        if (!m_PageTable.Request<kPageRegister>(ptr))
            return false;
    }
    // Counted only once the entry is recorded, so a failed registration leaves nothing to undo.
    m_Slabs.AddOther(int64_t(AllocationHeader::GetSize(ptr)), 1);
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
    if (!m_PageTable.Request<kPageUnregister>(ptr))
        return false;
    m_Slabs.AddOther(-int64_t(AllocationHeader::GetSize(ptr)), -1);
    return true;
}

// The member bodies are defined in this file, so an LLAllocator needs its instantiation here; the
// header's extern template relies on this one.
template class QuarnDefaultAllocator<LowLevelAllocator>;
