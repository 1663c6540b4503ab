#pragma once

// The process-wide FreeType library of the font module, whose allocations go to the memory manager
// under the label Font. Included only by the font module's sources and tests: it brings FreeType's
// headers.

#include <ft2build.h>
#include FT_FREETYPE_H

// Makes a library over a copy of the memory record (the library keeps the copy) with the default
// modules. 7 (unimplemented feature) when the copy cannot be allocated, else FreeType's error.
FT_Error Quarn_FT_Init_FreeType(FT_Library* library, const FT_MemoryRec_* memory);
// Destroys the library and then its memory record; 0, also for null.
FT_Error Quarn_FT_Done_FreeType(FT_Library library);

// FreeType's allocation callbacks. A refused allocation gives null, which FreeType reports as out
// of memory: sizes come from font files.
void* FTAlloc(FT_Memory memory, long size);
void FTFree(FT_Memory memory, void* pointer);
void* FTRealloc(FT_Memory memory, long currentSize, long newSize, void* pointer);

// The library made by Font::InitializeClass; null before, after Font::CleanupClass, or when making
// it failed.
FT_Library GetFreeTypeLibrary();
// Counts the libraries made: faces of an earlier library were freed with it.
int GetFreeTypeLibraryGeneration();
