#pragma once
// The three allocation calls every navigation structure goes through: 16-byte aligned blocks under
// the navigation memory label. The engine allocator stops the program when memory runs out, so
// none of them answers null for lack of memory.

#include <cstddef>

void* dtAlloc(size_t size);
void* dtRealloc(void* ptr, size_t size);
void dtFree(void* ptr); // null is accepted
