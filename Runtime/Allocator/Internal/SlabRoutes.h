// The memory manager's common paths for small blocks, inline in its entry points (the engine's
// allocation calls, the labelled and the process-wide operator new and delete), so that a block from
// or to one of the calling thread's slabs costs no call into the manager. They touch neither the
// manager nor anything but the thread's own heap and slab: every other case takes the manager's full
// path, which tries the slabs again first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/Internal/SlabHeap.h"
#include "Runtime/Allocator/MemoryLabels.h"

// For each label whose allocator keeps size-class slabs, the way to them; empty for the others, and
// for every label while the main thread's allocators do not exist.
extern SlabRoute g_SlabRoutes[kMemLabelCount];
// Heap allocations of the calling thread (GetThreadHeapAllocationCount).
extern constinit thread_local uint64_t t_HeapAllocationCount;

// A block of the label's slabs, counted as a heap allocation; null (nothing changed) when the label
// has no slabs or the calling thread's current slab of the class cannot serve it without a call.
__attribute__((always_inline)) inline void* TryAllocateFromThreadSlab(size_t size, int align, MemLabelId label)
{
    if (__builtin_expect(label.label >= kMemLabelCount, 0))
        return nullptr;
    const SlabRoute& route = g_SlabRoutes[label.label];
    if (!route.heap || !SlabHeap::Serves(size, align))
        return nullptr;
    void* ptr = SlabHeap::TryAllocateQuick(route, size);
    if (ptr)
        ++t_HeapAllocationCount;
    return ptr;
}

// Frees a live block of one of the calling thread's slabs of the label's allocator that stays where
// it is; false (nothing changed) for anything else, blocks of other allocators included.
__attribute__((always_inline)) inline bool TryFreeIntoThreadSlab(void* ptr, MemLabelId label)
{
    if (__builtin_expect(label.label >= kMemLabelCount, 0))
        return false;
    const SlabRoute& route = g_SlabRoutes[label.label];
    return route.heap && SlabHeap::IsSlabAddress(ptr) && SlabHeap::TryDeallocateQuick(route, ptr);
}

// The same for a block of any allocator.
__attribute__((always_inline)) inline bool TryFreeIntoThreadSlab(void* ptr)
{
    return SlabHeap::IsSlabAddress(ptr) && SlabHeap::TryDeallocateQuick(ptr);
}
