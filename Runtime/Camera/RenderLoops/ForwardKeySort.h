#pragma once

// The forward loop's key order: its (object, pass) entries sorted by the keys collection made for
// them (ForwardSortKey), stably. Two radix sorts over the bits in which the keys differ: packed into
// one word with the entry index when they fit (the usual case), else byte by byte. Both answer what
// std::stable_sort with ForwardKeys::KeyLess answers; the comparators of RenderObjectSorter give the
// same order from the records.

#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

namespace ForwardKeys
{
// The words compared in order as unsigned numbers.
inline bool KeyLess(const ForwardSortKey& a, const ForwardSortKey& b)
{
    for (int w = 0; w < 5; ++w)
        if (a.words[w] != b.words[w])
            return a.words[w] < b.words[w];
    return false;
}

// The bits in which some key differs from the first, per word.
void VaryingBits(const ForwardSortKey* keys, size_t count, uint64_t differs[5]);

using KeySortScratch = ForwardKeySortScratch;

// `entries` in key order into `sorted` (room for `count`); `differs` as VaryingBits gives it.
void SortEntriesByKeys(const ForwardSortKey* keys, size_t count, const uint64_t differs[5],
                       const RenderPassData* entries, RenderPassData* sorted, KeySortScratch& scratch);

// The two sorts, apart for the tests that hold each to the reference order.
// Packed: false, sorting nothing, when the varying bits and the entry index exceed one word.
bool SortPacked(const ForwardSortKey* keys, size_t count, const uint64_t differs[5], const RenderPassData* entries,
                RenderPassData* sorted, KeySortScratch& scratch);
// Byte digits: any keys; scratch.order gets the entries' indices in key order.
void SortByteDigits(const ForwardSortKey* keys, size_t count, const uint64_t differs[5], KeySortScratch& scratch);
} // namespace ForwardKeys
