#pragma once
// A fixed set of N bits stored as 32-bit words, bit i in word i / 32 at position i mod 32.
#include <cstdint>

namespace kinetra
{
template<uint32_t N>
class bitset
{
public:
    static constexpr uint32_t kWordCount = (N + 31) / 32;

    constexpr bitset() : m_Words{} {}

    constexpr uint32_t size() const { return N; }
    constexpr bool test(uint32_t i) const { return (m_Words[i / 32] >> (i % 32)) & 1u; }
    constexpr bitset& set(uint32_t i, bool value = true)
    {
        if (value)
            m_Words[i / 32] |= 1u << (i % 32);
        else
            m_Words[i / 32] &= ~(1u << (i % 32));
        return *this;
    }
    constexpr bitset& reset(uint32_t i) { return set(i, false); }
    // Every one of the N bits.
    constexpr bitset& set()
    {
        for (uint32_t i = 0; i < N; ++i)
            set(i);
        return *this;
    }
    constexpr bitset& reset()
    {
        for (uint32_t& word : m_Words)
            word = 0;
        return *this;
    }

    constexpr uint32_t word(uint32_t i) const { return m_Words[i]; }

private:
    uint32_t m_Words[kWordCount];
};
} // namespace kinetra
