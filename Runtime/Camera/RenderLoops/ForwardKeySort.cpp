#include "Runtime/Camera/RenderLoops/ForwardKeySort.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/RenderLoops/ForwardKeyPacking.h"
#include "Runtime/Camera/RenderLoops/ForwardSortKeys.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace ForwardKeys
{
namespace
{
enum { kKeyDigits = 5 * 8 };

// Byte `digit` of the key, counting from the least significant byte of the last word.
unsigned KeyDigit(const ForwardSortKey& key, int digit)
{
    return unsigned(key.words[4 - digit / 8] >> (8 * (digit % 8))) & 0xFFu;
}
} // namespace

void VaryingBits(const ForwardSortKey* keys, size_t count, uint64_t differs[5])
{
    // In locals: or-ing into an array keeps every word in memory, one dependent store per key.
    const ForwardSortKey& first = keys[0];
    uint64_t d0 = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ForwardSortKey& key = keys[i];
        d0 |= key.words[0] ^ first.words[0];
        d1 |= key.words[1] ^ first.words[1];
        d2 |= key.words[2] ^ first.words[2];
        d3 |= key.words[3] ^ first.words[3];
        d4 |= key.words[4] ^ first.words[4];
    }
    differs[0] = d0;
    differs[1] = d1;
    differs[2] = d2;
    differs[3] = d3;
    differs[4] = d4;
}

// Least-significant-digit radix sort of the entry order, one byte at a time; bytes every key shares
// are skipped. The counts get 256 counters and the columns one byte per key for each byte that
// varies.
void SortByteDigits(const ForwardSortKey* keys, size_t n, const uint64_t differs[5], KeySortScratch& scratch)
{
    int digits[kKeyDigits];
    int digitCount = 0;
    for (int digit = 0; digit < kKeyDigits; ++digit)
        if (((differs[4 - digit / 8] >> (8 * (digit % 8))) & 0xFFu) != 0)
            digits[digitCount++] = digit;

    scratch.counts.resize_uninitialized(size_t(digitCount) * 256);
    scratch.columns.resize_uninitialized(size_t(digitCount) * n);
    uint32_t* const countData = scratch.counts.data();
    uint8_t* const columnData = scratch.columns.data();
    for (int d = 0; d < digitCount; ++d)
    {
        uint32_t* digitCounts = countData + size_t(d) * 256;
        uint8_t* column = columnData + size_t(d) * n;
        // Runs of equal bytes are common: four interleaved counters keep their increments apart.
        uint32_t partial[4][256] = {};
        for (size_t i = 0; i < n; ++i)
        {
            const unsigned value = KeyDigit(keys[i], digits[d]);
            column[i] = uint8_t(value);
            ++partial[i & 3][value];
        }
        for (int v = 0; v < 256; ++v)
            digitCounts[v] = partial[0][v] + partial[1][v] + partial[2][v] + partial[3][v];
    }
    scratch.order.resize_uninitialized(n);
    scratch.orderOther.resize_uninitialized(n);
    uint32_t* source = scratch.order.data();
    uint32_t* target = scratch.orderOther.data();
    for (size_t i = 0; i < n; ++i)
        source[i] = uint32_t(i);
    for (int d = 0; d < digitCount; ++d)
    {
        uint32_t* digitCounts = countData + size_t(d) * 256;
        uint32_t start = 0;
        for (int v = 0; v < 256; ++v)
        {
            const uint32_t count = digitCounts[v];
            digitCounts[v] = start;
            start += count;
        }
        const uint8_t* column = columnData + size_t(d) * n;
        for (size_t i = 0; i < n; ++i)
        {
            const uint32_t entry = source[i];
            target[digitCounts[column[entry]]++] = entry;
        }
        std::swap(source, target);
    }
    // An odd number of passes leaves the result in the other array.
    if (source != scratch.order.data())
        scratch.order.swap(scratch.orderOther);
}

// When the bits that vary between keys and the entry index below them fit one word, each key
// shrinks to those bits (in order of significance, so the order is kept) and the words are sorted
// by digits of up to 11 bits, every digit counted while packing; the last pass places the entries
// themselves.
bool SortPacked(const ForwardSortKey* keys, size_t n, const uint64_t differs[5], const RenderPassData* entries,
                RenderPassData* sorted, KeySortScratch& scratch)
{
    int indexBits = 0;
    while ((size_t(1) << indexBits) < n)
        ++indexBits;
    int keyBits = 0;
    for (int w = 0; w < 5; ++w)
        keyBits += __builtin_popcountll(differs[w]);
    if (keyBits + indexBits > 64)
        return false;
    if (keyBits == 0)
    {
        // Every key alike: the stable order is the entries' own.
        std::copy(entries, entries + n, sorted);
        return true;
    }

    // The varying bits as runs of adjacent bits, most significant first.
    KeyBitRun runs[5 * 32];
    int runCount = 0;
    for (int w = 0; w < 5; ++w)
        for (uint64_t rest = differs[w]; rest != 0;)
        {
            const int top = 63 - __builtin_clzll(rest);
            int low = top;
            while (low > 0 && ((rest >> (low - 1)) & 1u) != 0)
                --low;
            const int width = top - low + 1;
            const uint64_t mask = width == 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
            runs[runCount++] = KeyBitRun{w, low, width, mask};
            rest &= ~(mask << low);
        }

    // Digits of equal width but the last, which takes what remains; each pass counts only the
    // buckets its digit can reach.
    const int passes = (keyBits + 10) / 11;
    const int width = (keyBits + passes - 1) / passes;
    const size_t buckets = size_t(1) << width;
    const uint64_t digitMask = buckets - 1;
    scratch.counts.resize_uninitialized(size_t(passes) * buckets);
    uint32_t* const countData = scratch.counts.data();
    const auto passBuckets = [&](int p) {
        return p < passes - 1 ? buckets : size_t(1) << (keyBits - (passes - 1) * width);
    };
    for (int p = 0; p < passes; ++p)
        std::memset(countData + size_t(p) * buckets, 0, passBuckets(p) * sizeof(uint32_t));

    scratch.packed.resize_uninitialized(n);
    scratch.packedOther.resize_uninitialized(n);
    uint64_t* source = scratch.packed.data();
    PackAndCountKeys(keys, n, runs, runCount, indexBits, width, passes, source, countData);

    uint64_t* target = scratch.packedOther.data();
    const uint64_t indexMask = (uint64_t(1) << indexBits) - 1;
    for (int p = 0; p < passes; ++p)
    {
        uint32_t* digitCounts = countData + size_t(p) * buckets;
        uint32_t start = 0;
        const size_t used = passBuckets(p);
        for (size_t v = 0; v < used; ++v)
        {
            const uint32_t count = digitCounts[v];
            digitCounts[v] = start;
            start += count;
        }
        const int shift = indexBits + p * width;
        if (p == passes - 1)
        {
            for (size_t i = 0; i < n; ++i)
            {
                const uint64_t value = source[i];
                sorted[digitCounts[(value >> shift) & digitMask]++] = entries[value & indexMask];
            }
            break;
        }
        for (size_t i = 0; i < n; ++i)
        {
            const uint64_t value = source[i];
            target[digitCounts[(value >> shift) & digitMask]++] = value;
        }
        std::swap(source, target);
    }
    return true;
}

void SortEntriesByKeys(const ForwardSortKey* keys, size_t count, const uint64_t differs[5],
                       const RenderPassData* entries, RenderPassData* sorted, KeySortScratch& scratch)
{
    if (SortPacked(keys, count, differs, entries, sorted, scratch))
        return;
    SortByteDigits(keys, count, differs, scratch);
    for (size_t i = 0; i < count; ++i)
        sorted[i] = entries[scratch.order[i]];
}
} // namespace ForwardKeys

using namespace ForwardKeys;

namespace
{
// Compares on the first key that differs: 0 when all are equal, else whether a comes first (1) or not (-1).
#define QUARN_SORT_KEY(x, y)                                                                                          \
    if ((x) != (y))                                                                                                   \
        return (x) < (y) ? 1 : -1;

// The keys both orders share once queue (opaque) or distance (transparent) have been compared:
// first pass, lightmap, static batch, material slot, shader, material, pass.
int CompareDrawingKeys(const RenderPassData& ra, const RenderPassData& rb, const RenderObjectData& a,
                       const RenderObjectData& b)
{
    const bool firstA = (ra.data & kFirstPassFlag) != 0, firstB = (rb.data & kFirstPassFlag) != 0;
    QUARN_SORT_KEY(firstB, firstA)
    QUARN_SORT_KEY(uint16_t(a.lightmapIndex), uint16_t(b.lightmapIndex))
    QUARN_SORT_KEY(b.staticBatchIndex, a.staticBatchIndex)
    if (a.staticBatchIndex == 0 && b.staticBatchIndex == 0)
        QUARN_SORT_KEY(a.sourceMaterialIndex, b.sourceMaterialIndex)
    QUARN_SORT_KEY(InstanceID(a.shader), InstanceID(b.shader))
    QUARN_SORT_KEY(InstanceID(a.material), InstanceID(b.material))
    QUARN_SORT_KEY(ra.data & kPassIndexMask, rb.data & kPassIndexMask)
    return 0;
}
} // namespace

template<bool opaque>
bool ForwardShaderRenderLoop::RenderObjectSorter<opaque>::operator()(const RenderPassData& ra,
                                                                     const RenderPassData& rb) const
{
    const RenderObjectData& a = (*queue->m_Objects)[size_t(ra.roIndex)];
    const RenderObjectData& b = (*queue->m_Objects)[size_t(rb.roIndex)];
#define QUARN_SORT_BY(x, y)                                                                                           \
    if ((x) != (y))                                                                                                   \
        return (x) < (y);
    QUARN_SORT_BY(int16_t(a.globalLayeringData & 0xFFFF), int16_t(b.globalLayeringData & 0xFFFF))
    QUARN_SORT_BY(int16_t(a.globalLayeringData >> 16), int16_t(b.globalLayeringData >> 16))
    QUARN_SORT_BY(a.queueIndex, b.queueIndex)
    if (!opaque)
    {
        QUARN_SORT_BY(a.distance, b.distance)
        QUARN_SORT_BY(uint16_t(a.distanceSortPriority), uint16_t(b.distanceSortPriority))
    }
    if (const int order = CompareDrawingKeys(ra, rb, a, b))
        return order > 0;
    if (opaque)
    {
        QUARN_SORT_BY(b.distance, a.distance)
        QUARN_SORT_BY(uint16_t(b.distanceSortPriority), uint16_t(a.distanceSortPriority))
    }
#undef QUARN_SORT_BY
    return ra.roIndex < rb.roIndex;
}
#undef QUARN_SORT_KEY

template struct ForwardShaderRenderLoop::RenderObjectSorter<true>;
template struct ForwardShaderRenderLoop::RenderObjectSorter<false>;

void ForwardShaderRenderLoop::SortByKeys(bool opaque)
{
    const RenderObjectDataContainer& objects = *m_Objects;
    const size_t n = m_RenderPasses.size();
    uint64_t differs[5];
    if (m_KeysCollected && m_KeysOpaque == opaque && m_SortKeys.size() == n)
        std::memcpy(differs, m_KeyDiffers, sizeof(differs));
    else
    {
        m_SortKeys.resize_uninitialized(n);
        // Entries in object order need no digits for the object index.
        bool objectOrder = true;
        for (size_t i = 1; i < n && objectOrder; ++i)
            objectOrder = m_RenderPasses[i - 1].roIndex <= m_RenderPasses[i].roIndex;
        for (size_t i = 0; i < n; ++i)
        {
            const RenderPassData& pass = m_RenderPasses[i];
            const RenderObjectData& ro = objects[size_t(pass.roIndex)];
            MakeObjectSortKey(m_SortKeys[i], ro, opaque, objectOrder ? 0u : uint32_t(pass.roIndex),
                              SortIDs(InstanceID(ro.shader), InstanceID(ro.material)));
            SetSortKeyPass(m_SortKeys[i], pass.data, opaque);
        }
        ForwardKeys::VaryingBits(m_SortKeys.data(), n, differs);
    }
    m_KeysCollected = false;
    m_Sorted.resize_uninitialized(n);
    ForwardKeys::SortEntriesByKeys(m_SortKeys.data(), n, differs, m_RenderPasses.data(), m_Sorted.data(), m_SortScratch);
    m_RenderPasses.swap(m_Sorted);
}

void ForwardShaderRenderLoop::Sort(bool opaque)
{
    if (m_RenderPasses.empty())
        return;
    // The comparators' order, from keys made once per entry instead of at every comparison.
    SortByKeys(opaque);
}

