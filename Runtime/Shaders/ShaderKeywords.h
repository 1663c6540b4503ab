#pragma once
// Shader keywords: named switches that select which compiled variant of a program runs. Each
// distinct name gets a small index in a process-wide registry; sets of keywords are 64-bit masks.
// The light code swaps the light-type keyword by clearing indices 0 to 4 as one mask, so the
// built-in keywords keep fixed indices.

#include <bit>
#include <cstdint>

enum
{
    kMaxShaderKeywords = 64,
    // "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE".
    kLightKeywordMask = 0x1F,
};

// An index of 64 or more names no bit: enabling, disabling or testing it does nothing.
class ShaderKeywordSet
{
public:
    ShaderKeywordSet() : m_Bits{0, 0} {}

    void Enable(int keyword)
    {
        if (IsInRange(keyword))
            m_Bits[keyword >> 5] |= 1u << (keyword & 31);
    }
    void Disable(int keyword)
    {
        if (IsInRange(keyword))
            m_Bits[keyword >> 5] &= ~(1u << (keyword & 31));
    }
    bool IsEnabled(int keyword) const { return IsInRange(keyword) && (m_Bits[keyword >> 5] & (1u << (keyword & 31))) != 0; }
    // Clears every keyword whose bit is set in the mask (bit i = keyword i).
    void DisableMask(uint64_t mask)
    {
        m_Bits[0] &= ~uint32_t(mask);
        m_Bits[1] &= ~uint32_t(mask >> 32);
    }
    void Reset() { m_Bits[0] = m_Bits[1] = 0; }
    bool IsEmpty() const { return (m_Bits[0] | m_Bits[1]) == 0; }
    // Word 0 holds keywords 0 to 31, word 1 keywords 32 to 63.
    uint32_t GetWord(int word) const { return m_Bits[word]; }

    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other)
    {
        m_Bits[0] |= other.m_Bits[0];
        m_Bits[1] |= other.m_Bits[1];
        return *this;
    }
    // One 64-bit compare: drawing asks this of every program of every pass.
    bool operator==(const ShaderKeywordSet& other) const
    {
        return std::bit_cast<uint64_t>(m_Bits) == std::bit_cast<uint64_t>(other.m_Bits);
    }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }

private:
    static bool IsInRange(int keyword) { return keyword >= 0 && keyword < kMaxShaderKeywords; }

    uint32_t m_Bits[2];
};

inline ShaderKeywordSet operator|(ShaderKeywordSet a, const ShaderKeywordSet& b)
{
    a |= b;
    return a;
}

// The keywords currently on: lights, shadows and lightmaps switch them; a material adds its own
// for the duration of its pass set-up. Main thread.
extern ShaderKeywordSet g_ShaderKeywords;

namespace keywords
{
// The index of the name, registering it when new (any thread). With 64 keywords registered a new
// name is not registered and the result is the count, 64, which names no bit.
int Create(const char* name);
// Creates the registry with the built-in keywords; Create runs it when no registry exists.
void Initialize();
// Destroys the registry; a later Create builds a fresh one with the built-ins again.
void Cleanup();
}
