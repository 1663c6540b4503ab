#pragma once

// The forward path's sort keys (ForwardSortKey) and its entries as collection appends them: shared
// by the forward loop and by the render loop's collection, which appends them in the same visit as
// the render object where it can.

#include <cstdint>
#include <cstring>

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

namespace ForwardKeys
{
inline uint64_t Signed16(int16_t value)
{
    return uint64_t(uint16_t(value) ^ 0x8000u);
}

// Ascending with the float order; both zeros alike, as the comparison sees them.
inline uint64_t FloatKey(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Without branches: -0 as +0, then negatives inverted and positives given the sign bit.
    bits = (bits << 1) == 0 ? 0u : bits;
    return bits ^ (uint32_t(int32_t(bits) >> 31) | 0x80000000u);
}

inline uint64_t Signed32(int32_t value)
{
    return uint64_t(uint32_t(value) ^ 0x80000000u);
}

// The shader and material ids as the keys hold them.
inline uint64_t SortIDs(int shaderID, int materialID)
{
    return Signed32(shaderID) << 32 | Signed32(materialID);
}

// Lightmap, static batch (descending), material slot when unbatched.
inline uint64_t BatchWord(int16_t lightmapIndex, int32_t staticBatchIndex, uint16_t sourceMaterialIndex)
{
    const uint64_t slot = staticBatchIndex == 0 ? sourceMaterialIndex : 0u;
    // The static batch index inverted after its sign flip: all but the sign bit flip.
    return uint64_t(uint16_t(lightmapIndex)) << 48 | uint64_t(uint32_t(staticBatchIndex) ^ 0x7FFFFFFFu) << 16 | slot;
}

inline uint64_t BatchWord(const RenderObjectData& ro)
{
    return BatchWord(ro.lightmapIndex, ro.staticBatchIndex, ro.sourceMaterialIndex);
}

// The entry's keys in one record that compares as the opaque or transparent order: the object's
// part, made as for a later pass with index 0, then the pass's (SetSortKeyPass). `objectKey` is 0
// for entries in object order: the stable sort keeps that order among equal keys.
[[gnu::always_inline]] inline void MakeObjectSortKey(ForwardSortKey& key, uint32_t globalLayeringData,
                                                     int16_t queueIndex, uint64_t batchWord, float distance,
                                                     int16_t distanceSortPriority, bool opaque, uint64_t objectKey,
                                                     uint64_t ids)
{
    // Both halves of the layering word as signed 16-bit values, the low one above: flip their signs
    // and swap them in one rotation.
    const uint32_t flipped = globalLayeringData ^ 0x80008000u;
    const uint64_t layering = uint64_t(flipped << 16 | flipped >> 16) << 32 | Signed16(queueIndex) << 16;
    const uint64_t notFirst = 1u << 15;
    const uint64_t priority = uint16_t(distanceSortPriority);
    if (opaque)
    {
        key.words[0] = layering | notFirst;
        key.words[1] = batchWord;
        key.words[2] = ids;
        key.words[3] = uint64_t(~uint32_t(FloatKey(distance))) << 24 | (0xFFFFu - priority) << 8;
        key.words[4] = objectKey;
    }
    else
    {
        key.words[0] = layering;
        key.words[1] = FloatKey(distance) << 32 | priority << 16 | notFirst;
        key.words[2] = batchWord;
        key.words[3] = ids;
        key.words[4] = objectKey;
    }
}

[[gnu::always_inline]] inline void MakeObjectSortKey(ForwardSortKey& key, const RenderObjectData& ro, bool opaque,
                                                     uint64_t objectKey, uint64_t ids)
{
    MakeObjectSortKey(key, ro.globalLayeringData, ro.queueIndex, BatchWord(ro), ro.distance, ro.distanceSortPriority,
                      opaque, objectKey, ids);
}

inline void SetSortKeyPass(ForwardSortKey& key, uint32_t passData, bool opaque)
{
    const uint64_t firstClear = (passData & kFirstPassFlag) != 0 ? ~uint64_t(1u << 15) : ~uint64_t(0);
    const uint64_t passIndex = passData & kPassIndexMask;
    if (opaque)
    {
        key.words[0] &= firstClear;
        key.words[3] |= passIndex << 56;
    }
    else
    {
        key.words[1] &= firstClear;
        key.words[4] |= passIndex << 32;
    }
}

// Or-s into d0-d4 the bits of `key` that differ from the first key's, read where it lies: no copy
// to keep in registers. Without `setWords`, leaves out the word of the pass set's ids and the last
// word (a pass index or nothing, in object order): an earlier key of the same set had the same.
[[gnu::always_inline]] inline void TrackKeyDifference(const ForwardSortKey& key, const ForwardSortKey& firstKey,
                                                      bool opaque, bool setWords, uint64_t& d0, uint64_t& d1,
                                                      uint64_t& d2, uint64_t& d3, uint64_t& d4)
{
    d0 |= key.words[0] ^ firstKey.words[0];
    d1 |= key.words[1] ^ firstKey.words[1];
    if (setWords || !opaque)
        d2 |= key.words[2] ^ firstKey.words[2];
    if (setWords || opaque)
        d3 |= key.words[3] ^ firstKey.words[3];
    if (setWords)
        d4 |= key.words[4] ^ firstKey.words[4];
}

// Appends an object's entries, their object key made already, at `entryCount` and answers the new
// count; each key's bits that differ from the first key's are or-ed into d0-d4 (see
// TrackKeyDifference for `setWords`). Entries come in object order: the object index needs no key
// of its own.
template<bool setWords = true>
[[gnu::always_inline]] inline size_t AppendEntries(ForwardSortKey objectKey, size_t objectIndex, bool opaque,
                                                   const uint32_t* words, int passCount, RenderPassData* entries,
                                                   ForwardSortKey* keys, size_t entryCount, uint64_t& d0, uint64_t& d1,
                                                   uint64_t& d2, uint64_t& d3, uint64_t& d4)
{
    if (passCount == 1)
    {
        // The usual single pass, without the loop's set-up.
        RenderPassData& entry = entries[entryCount];
        entry.roIndex = int32_t(objectIndex);
        entry.data = words[0] | uint32_t(kFirstPassFlag);
        SetSortKeyPass(objectKey, entry.data, opaque);
        keys[entryCount] = objectKey;
        TrackKeyDifference(objectKey, keys[0], opaque, setWords, d0, d1, d2, d3, d4);
        return entryCount + 1;
    }
    for (int k = 0; k < passCount; ++k)
    {
        RenderPassData& entry = entries[entryCount];
        entry.roIndex = int32_t(objectIndex);
        entry.data = words[k] | (k == 0 ? uint32_t(kFirstPassFlag) : 0u);
        ForwardSortKey key = objectKey;
        SetSortKeyPass(key, entry.data, opaque);
        keys[entryCount++] = key;
        TrackKeyDifference(key, keys[0], opaque, setWords, d0, d1, d2, d3, d4);
    }
    return entryCount;
}

template<bool setWords = true>
[[gnu::always_inline]] inline size_t AppendObjectEntries(const RenderObjectData& ro, size_t objectIndex, bool opaque,
                                                         uint64_t ids, const uint32_t* words, int passCount,
                                                         RenderPassData* entries, ForwardSortKey* keys,
                                                         size_t entryCount, uint64_t& d0, uint64_t& d1, uint64_t& d2,
                                                         uint64_t& d3, uint64_t& d4)
{
    ForwardSortKey objectKey;
    MakeObjectSortKey(objectKey, ro, opaque, 0u, ids);
    return AppendEntries<setWords>(objectKey, objectIndex, opaque, words, passCount, entries, keys, entryCount, d0, d1,
                                   d2, d3, d4);
}
} // namespace ForwardKeys
