#include "Runtime/Allocator/MemoryMacros.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Straight to the C heap until the memory manager routes labels to allocators. Blocks with an
// alignment above the heap's own 16 come from posix_memalign.

namespace
{
size_t RoundAlignment(int align)
{
    return align <= kDefaultMemoryAlignment ? size_t(kDefaultMemoryAlignment) : size_t(align);
}

void* AllocateAligned(size_t size, size_t align)
{
    if (align <= kDefaultMemoryAlignment)
        return std::malloc(size == 0 ? 1 : size);
    void* p = nullptr;
    if (posix_memalign(&p, align, size == 0 ? 1 : size) != 0)
        return nullptr;
    return p;
}
}

void* malloc_internal(size_t size, int align, MemLabelId, int, const char*, int)
{
    return AllocateAligned(size, RoundAlignment(align));
}

void* realloc_internal(void* ptr, size_t size, int align, MemLabelId, int, const char*, int)
{
    size_t a = RoundAlignment(align);
    if (ptr == nullptr)
        return AllocateAligned(size, a);
    if (a <= kDefaultMemoryAlignment)
        return std::realloc(ptr, size == 0 ? 1 : size);
    // realloc does not keep larger alignments: move the block.
    void* moved = AllocateAligned(size, a);
    if (moved == nullptr)
        return nullptr;
    size_t old = malloc_usable_size(ptr);
    std::memcpy(moved, ptr, old < size ? old : size);
    std::free(ptr);
    return moved;
}

void free_alloc_internal(void* ptr, MemLabelId)
{
    std::free(ptr);
}

void MemoryManagerThreadInitialize(size_t)
{
}

void MemoryManagerThreadCleanup()
{
}

void* operator new(size_t size, MemLabelId label, bool, int align, const char* file, int line)
{
    void* p = malloc_internal(size, align, label, kAllocateOptionNone, file, line);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void operator delete(void* ptr, MemLabelId label, bool, int, const char*, int)
{
    free_alloc_internal(ptr, label);
}
