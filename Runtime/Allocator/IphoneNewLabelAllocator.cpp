/*
 * Routes each request either to the slab heap or to the C heap, and records C-heap start addresses
 * in a page table guarded by m_Lock. Because a slab-sized request can fall back to the C heap,
 * later calls choose the path by the pointer's address and not by its size. The lock is held only
 * around table access, never across a C-heap call. An address leaves the table before its memory
 * is released.
 */
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// The C heap's own alignment; larger alignments need posix_memalign.
const int kCHeapAlignment = alignof(std::max_align_t);

void* AllocateFromCHeap(size_t size, int align)
{
    if (align <= kCHeapAlignment)
        return std::malloc(size);
    void* ptr = nullptr;
    // posix_memalign reports failure through its return value, so ptr is used only when that is 0.
    // The alignment must be a power of two.
    return posix_memalign(&ptr, size_t(align), size) == 0 ? ptr : nullptr;
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator()
    : BaseAllocator("IOS new_delete")
    , m_Slabs(false)
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator()
{
    AllocatorLock::AutoLock lock(m_Lock);
    m_OwnedBlocks.Clear();
}

bool IphoneNewLabelAllocator::Register(void* ptr)
{
    AllocatorLock::AutoLock lock(m_Lock);
    return m_OwnedBlocks.Request<kPageRegister>(ptr);
}

void IphoneNewLabelAllocator::Unregister(void* ptr)
{
    AllocatorLock::AutoLock lock(m_Lock);
    m_OwnedBlocks.Request<kPageUnregister>(ptr);
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int align)
{
    if (SlabHeap::Serves(size, align))
    {
        if (void* ptr = m_Slabs.Allocate(size))
            return ptr;
    }
    return AllocateRegistered(size, align);
}

void* IphoneNewLabelAllocator::AllocateRegistered(size_t size, int align)
{
    void* ptr = AllocateFromCHeap(size, align);
    // A block that cannot be recorded would not be recognised later, so it is given back and the
    // allocation fails.
    if (ptr && !Register(ptr))
    {
        std::free(ptr);
        return nullptr;
    }
    return ptr;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (!ptr)
        return Allocate(size, align);

    if (SlabHeap::IsSlabAddress(ptr))
    {
        // Stays in place only if the new size and alignment still suit the slabs and Resize
        // agrees; otherwise the contents move, possibly to the C heap.
        if (SlabHeap::Serves(size, align) && m_Slabs.Resize(ptr, size))
            return ptr;
        void* moved = Allocate(size, align);
        // The old block stays valid when no new one can be had.
        if (!moved)
            return nullptr;
        const size_t oldSize = m_Slabs.GetUsableSize(ptr);
        std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
        m_Slabs.TryDeallocate(ptr);
        return moved;
    }

    if (align > kCHeapAlignment)
    {
        void* moved = AllocateFromCHeap(size, align);
        if (!moved)
            return nullptr;
        if (Contains(ptr))
        {
            const size_t oldSize = malloc_usable_size(ptr);
            std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
            Deallocate(ptr);
        }
        if (!Register(moved))
        {
            std::free(moved);
            return nullptr;
        }
        return moved;
    }

    // glibc's realloc frees the block and answers null for size 0; ask for one byte so that a
    // resize to 0 still gives a block, as on the original platform.
    Unregister(ptr);
    void* moved = std::realloc(ptr, size == 0 ? 1 : size);
    // A failed realloc leaves the old block alive, so its address goes back into the table while
    // the caller gets null.
    if (!Register(moved ? moved : ptr))
    {
        std::free(moved);
        return nullptr;
    }
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (!ptr)
        return;
    if (SlabHeap::IsSlabAddress(ptr))
    {
        m_Slabs.TryDeallocate(ptr);
        return;
    }
    // Removed before the free: afterwards another thread could receive and register the same
    // address, and this call would erase its entry.
    Unregister(ptr);
    std::free(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (SlabHeap::IsSlabAddress(ptr))
        return m_Slabs.TryDeallocate(ptr);
    return TryDeallocateRegistered(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocateRegistered(void* ptr)
{
    {
        AllocatorLock::AutoLock lock(m_Lock);
        // Lookup and removal are one step under the lock, so of two threads passing the same
        // pointer only one goes on to free it.
        if (!m_OwnedBlocks.Request<kPageUnregister>(ptr))
            return false;
    }
    std::free(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr)
{
    if (!ptr)
        return false;
    if (SlabHeap::IsSlabAddress(ptr))
        return m_Slabs.Contains(ptr);
    AllocatorLock::AutoLock lock(m_Lock);
    return m_OwnedBlocks.Request<kPageTest>(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    if (SlabHeap::IsSlabAddress(ptr))
        return m_Slabs.GetUsableSize(ptr);
    // Does no ownership check; a non-slab pointer must be a live C-heap block.
    return malloc_usable_size(const_cast<void*>(ptr));
}
