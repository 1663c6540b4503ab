/*
 * Forwards the per-thread set-up calls and the labelled operator new and delete to the memory
 * manager, turning a refused allocation into std::bad_alloc.
 */
#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/Allocator/MemoryManager.h"

void MemoryManagerThreadInitialize(size_t stackSize)
{
    GetMemoryManager().ThreadInitialize(stackSize);
}

void MemoryManagerThreadCleanup()
{
    GetMemoryManager().ThreadCleanup();
}

void* operator new(size_t size, MemLabelId label, bool, int align, const char* file, int line)
{
    // Without kAllowNullResult the manager reports a refusal before null comes back.
    void* ptr = GetMemoryManager().Allocate(size, align, label, kAllocateOptionNone, file, line);
    // The out-of-memory report has been made; a new-expression must not see null.
    if (!ptr)
        throw std::bad_alloc();
    return ptr;
}

void operator delete(void* ptr, MemLabelId label, bool, int, const char*, int)
{
    GetMemoryManager().Deallocate(ptr, label);
}
