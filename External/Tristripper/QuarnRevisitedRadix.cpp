/*
 * Sorts indices, not keys: after Sort, rank i is the index of the key in place i of ascending
 * order. It is a stable byte-wise radix sort that starts from the ranks of the previous call when
 * the count is the same, so calls can be chained to sort by several keys.
 */
#include "External/Tristripper/QuarnRevisitedRadix.h"

#include <cstring>

RadixSorter& RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool signedKeys)
{
    // Ranks left by a call with another count would name keys that do not exist: start afresh.
    if (count != m_CurrentCount || !m_RanksValid)
    {
        if (count > m_Ranks.size())
        {
            m_Ranks.resize(count);
            m_Ranks2.resize(count);
        }
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
        m_CurrentCount = count;
        m_RanksValid = true;
    }
    if (count == 0)
        return *this;

    uint32_t histogram[4][256];
    std::memset(histogram, 0, sizeof(histogram));
    bool sorted = true;
    uint32_t previous = keys[m_Ranks[0]];
    // One pass fills all four histograms, which do not depend on order, and tests whether the
    // current ranks already sort the keys.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = keys[m_Ranks[i]];
        if (signedKeys ? int32_t(key) < int32_t(previous) : key < previous)
            sorted = false;
        previous = key;
        const uint32_t unranked = keys[i];
        for (int b = 0; b < 4; ++b)
            ++histogram[b][(unranked >> (8 * b)) & 0xFF];
    }
    if (sorted)
        return *this;

    uint32_t offsets[256];
    for (int b = 0; b < 4; ++b)
    {
        const uint32_t* counts = histogram[b];
        // All keys share this byte: the pass would change nothing.
        if (counts[(keys[0] >> (8 * b)) & 0xFF] == count)
            continue;
        if (b == 3 && signedKeys)
        {
            // Top bytes 128 to 255 are negative and go first. For keys 5 and -1, byte 255 gets
            // offset 0 and byte 0 gets offset 1.
            uint32_t negatives = 0;
            for (int i = 128; i < 256; ++i)
                negatives += counts[i];
            offsets[128] = 0;
            for (int i = 129; i < 256; ++i)
                offsets[i] = offsets[i - 1] + counts[i - 1];
            offsets[0] = negatives;
            for (int i = 1; i < 128; ++i)
                offsets[i] = offsets[i - 1] + counts[i - 1];
        }
        else
        {
            offsets[0] = 0;
            for (int i = 1; i < 256; ++i)
                offsets[i] = offsets[i - 1] + counts[i - 1];
        }
        // Reading in current rank order keeps keys with equal bytes in order, which the later
        // passes rely on.
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t id = m_Ranks[i];
            m_Ranks2[offsets[(keys[id] >> (8 * b)) & 0xFF]++] = id;
        }
        m_Ranks.swap(m_Ranks2);
    }
    return *this;
}
