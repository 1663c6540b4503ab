#pragma once
// Shader property names as one integer each. A name is interned once (mostly by static
// initialisers) and afterwards compared and looked up as its integer. The top two bits tell a
// built-in parameter from a user name without a look-up:
//   00 user name, its interning number     01 built-in vector i (0x40000000 | i)
//   10 built-in matrix i (0x80000000 | i)   11 built-in texture environment i (0xC0000000 | i)
// -1 is no name. Matrix and texture-environment ids are negative as int32: test the tag, never
// the sign. Numbers are valid for one run only; files store the name text.

#include <cstdint>

namespace Lumaform
{
struct FastPropertyName
{
    enum : uint32_t
    {
        kTagMask = 0xC0000000u,
        kIndexMask = 0x3FFFFFFFu,
        kTagUser = 0x00000000u,
        kTagBuiltinVector = 0x40000000u,
        kTagBuiltinMatrix = 0x80000000u,
        kTagBuiltinTexEnv = 0xC0000000u,
    };

    int index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(int i) : index(i) {}

    // Interns the name (any thread) and takes its number; null gives -1.
    void Init(const char* name);
    // The name text: built-ins spelled by the built-in tables, "<noninit>" for -1 and unknown ids.
    // The text lives until CleanupFastPropertyNames.
    const char* GetName() const;
    // Becomes the interned name whose 28-bit hash is `hash` (the later one in byte order when two
    // share it); -1 when no interned name has it.
    void InitBy28BitHash(unsigned int hash);

    bool IsValid() const { return index != -1; }
    uint32_t Tag() const { return uint32_t(index) & kTagMask; }
    bool IsBuiltin() const { return IsValid() && Tag() != kTagUser; }
    bool IsBuiltinVector() const { return IsValid() && Tag() == kTagBuiltinVector; }
    bool IsBuiltinMatrix() const { return IsValid() && Tag() == kTagBuiltinMatrix; }
    bool IsBuiltinTexEnv() const { return IsValid() && Tag() == kTagBuiltinTexEnv; }
    // The family's index of a built-in, or the interning number of a user name.
    int BuiltinIndex() const { return int(uint32_t(index) & kIndexMask); }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }
};

// CRC-32 of the name's bytes (zlib's) masked to 28 bits.
unsigned int GenerateFastPropertyName28BitHash(const char* name);

// Frees the interning table and the built-in name look-ups; a later Init starts a new table.
void CleanupFastPropertyNames();
}
