#pragma once
// Indirect radix sort of 32-bit keys that keeps its ranks between calls: sorting the same keys
// again by another field gives a stable multi-key order.

#include <cstdint>
#include <vector>

class RadixSorter
{
public:
    // Sorts starting from the previous call's order when the count is the same, else from 0, 1, 2, ….
    RadixSorter& Sort(const uint32_t* keys, uint32_t count, bool signedKeys);
    // Indices of the keys in sorted order.
    const uint32_t* GetRanks() const { return m_Ranks.data(); }

private:
    std::vector<uint32_t> m_Ranks;
    std::vector<uint32_t> m_Ranks2;
    uint32_t m_CurrentCount = 0;
    bool m_RanksValid = false;
};
