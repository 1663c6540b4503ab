// The C heap with a size prefix, under every allocator's own storage.
#pragma once

#include "Runtime/Allocator/MemoryManager.h"

class LowLevelAllocator
{
public:
    static void* Malloc(size_t size) { return MemoryManager::LowLevelAllocate(size); }
    static void* Realloc(void* ptr, size_t size) { return MemoryManager::LowLevelReallocate(ptr, size); }
    static void Free(void* ptr) { MemoryManager::LowLevelFree(ptr); }
};
