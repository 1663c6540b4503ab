#pragma once
// Triangle strips: one strip from a triangle list (through the stripper), and strips back into
// triangle lists with their facing kept.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

// The single strip of the triangles; false (and an empty strip) when there are no indices, the
// triangles share an edge three ways or more, or the stripper cannot make one strip.
bool Stripify(const uint32_t* indices, int indexCount, dynamic_array<uint32_t>& strip);

// The triangles of the strip that do not repeat an index, odd ones with their first two swapped.
int CountTrianglesInStrip(const uint16_t* strip, int count);
// Writes CountTrianglesInStrip × 3 indices; dstCount is the room in dst.
template<class T, class U> void Destripify(const T* strip, int count, U* dst, int dstCount);
// Appends the strip's triangles to triangles.
void Destripify(const uint16_t* strip, int count, dynamic_array<uint32_t>& triangles);
