// The process-wide operator new and delete, routed through the memory manager under label NewDelete.
//
// Nothing in the engine calls into this file, so a static library would leave it out of the link:
// the Allocator CMakeLists makes every program that links QuarnFoundation ask for the anchor below,
// which pulls the whole file in. The manager is created on first use in its static block, so these
// work from the first static constructor on. Sanitizer builds switch the replacement off.
#include "QuarnConfig.h"

extern "C" void QuarnGlobalNewDeleteAnchor();
extern "C" void QuarnGlobalNewDeleteAnchor() {}

#if QUARN_REPLACE_GLOBAL_NEW

#include <new>

#include "Runtime/Allocator/Internal/SlabRoutes.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
void* AllocateOrThrow(size_t size, int align, const char* file)
{
    if (void* ptr = TryAllocateFromThreadSlab(size, align, kMemNewDelete))
        return ptr;
    void* ptr = GetMemoryManager().Allocate(size, align, kMemNewDelete, kAllocateOptionNone, file, 0);
    // The out-of-memory report has been made; a throwing new must not return null.
    if (!ptr)
        throw std::bad_alloc();
    return ptr;
}

void* AllocateNoThrow(size_t size, int align, const char* file) noexcept
{
    if (void* ptr = TryAllocateFromThreadSlab(size, align, kMemNewDelete))
        return ptr;
    return GetMemoryManager().Allocate(size, align, kMemNewDelete, kAllocateOptionNone, file, 0);
}

void Free(void* ptr) noexcept
{
    // Most blocks are slab blocks of the calling thread, which the manager would free by their slab.
    if (!TryFreeIntoThreadSlab(ptr, kMemNewDelete))
        GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
}

void* operator new(size_t size) { return AllocateOrThrow(size ? size : 4, 16, "Overloaded New"); }
void* operator new[](size_t size) { return AllocateOrThrow(size ? size : 4, 16, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, 16, "Overloaded New"); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, 16, "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t align) { return AllocateOrThrow(size ? size : 4, int(align), "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t align) { return AllocateOrThrow(size ? size : 4, int(align), "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, int(align), "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, int(align), "Overloaded New[]"); }

void operator delete(void* ptr) noexcept { Free(ptr); }
void operator delete[](void* ptr) noexcept { Free(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { Free(ptr); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { Free(ptr); }
void operator delete(void* ptr, size_t) noexcept { Free(ptr); }
void operator delete[](void* ptr, size_t) noexcept { Free(ptr); }
void operator delete(void* ptr, std::align_val_t) noexcept { Free(ptr); }
void operator delete[](void* ptr, std::align_val_t) noexcept { Free(ptr); }
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { Free(ptr); }
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { Free(ptr); }
void operator delete(void* ptr, size_t, std::align_val_t) noexcept { Free(ptr); }
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept { Free(ptr); }

#endif
