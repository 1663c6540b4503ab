/*
 * Sends the navigation code's allocate, resize and free calls to the engine allocator, with one
 * alignment and one memory label for all three.
 */
#include "External/Recast/Detour/Source/DetourAlloc.h"

#include "Runtime/Allocator/MemoryMacros.h"

void* dtAlloc(size_t size)
{
    return malloc_internal(size, 16, kMemNavigation, kAllocateOptionNone, __FILE__, __LINE__);
}

void* dtRealloc(void* ptr, size_t size)
{
    return realloc_internal(ptr, size, 16, kMemNavigation, kAllocateOptionNone, __FILE__, __LINE__);
}

void dtFree(void* ptr)
{
    free_alloc_internal(ptr, kMemNavigation);
}
