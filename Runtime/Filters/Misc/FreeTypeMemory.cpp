/*
 * Connects FreeType to the engine's allocator and manages the lifetime of the libraries built on
 * it. Each library runs on its own heap copy of the caller's memory record. LibraryMemories pairs
 * the two, so that Quarn_FT_Done_FreeType can find and free the copy that Quarn_FT_Init_FreeType
 * made.
 */
#include "Runtime/Filters/Misc/FreeTypeMemory.h"

#include FT_MODULE_H

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kFreeTypeAlignment = 16;
const FT_Error kCannotAllocateMemoryManager = 7;

// The memory record of each library made here (the library's own record is not public).
std::vector<std::pair<FT_Library, FT_Memory> >& LibraryMemories()
{
    static std::vector<std::pair<FT_Library, FT_Memory> > memories;
    return memories;
}
} // namespace

void* FTAlloc(FT_Memory, long size)
{
    // Tested before the cast to size_t, which would turn -1 into an enormous request.
    if (size <= 0)
        return nullptr;
    return malloc_internal(size_t(size), kFreeTypeAlignment, kMemFont, kAllowNullResult, __FILE__, __LINE__);
}

void FTFree(FT_Memory, void* pointer)
{
    if (pointer != nullptr)
        free_alloc_internal(pointer, kMemFont);
}

void* FTRealloc(FT_Memory, long, long newSize, void* pointer)
{
    // The old block is left untouched here and stays with the caller.
    if (newSize <= 0)
        return nullptr;
    return realloc_internal(pointer, size_t(newSize), kFreeTypeAlignment, kMemFont, kAllowNullResult, __FILE__, __LINE__);
}

FT_Error Quarn_FT_Init_FreeType(FT_Library* library, const FT_MemoryRec_* memory)
{
    FT_Memory copy = static_cast<FT_Memory>(
        malloc_internal(sizeof(FT_MemoryRec_), kFreeTypeAlignment, kMemFont, kAllowNullResult, __FILE__, __LINE__));
    if (copy == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return kCannotAllocateMemoryManager;
    }
    *copy = *memory;
    const FT_Error error = FT_New_Library(copy, library);
    if (error != 0)
    {
        // No library exists to own the copy after a failure, and nothing has been recorded yet.
        free_alloc_internal(copy, kMemFont);
        return error;
    }
    FT_Add_Default_Modules(*library);
    LibraryMemories().emplace_back(*library, copy);
    return 0;
}

FT_Error Quarn_FT_Done_FreeType(FT_Library library)
{
    if (library == nullptr)
        return 0;
    // Must come before the record is freed: the library releases its own memory through the
    // callbacks in that record.
    FT_Done_Library(library);
    std::vector<std::pair<FT_Library, FT_Memory> >& memories = LibraryMemories();
    auto it = std::find_if(memories.begin(), memories.end(),
                           [library](const std::pair<FT_Library, FT_Memory>& m) { return m.first == library; });
    if (it != memories.end())
    {
        free_alloc_internal(it->second, kMemFont);
        memories.erase(it);
    }
    return 0;
}
