#pragma once

// A one-word string handle. Texts the ConstantStringManager interned ("" and "TextMesh") are shared
// without allocation; any other text is a reference-counted copy that handles copied from one
// another share. The word holds the characters' address, with the low bit set for an owned copy.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class ConstantString
{
public:
    // The shared empty string.
    ConstantString();
    ConstantString(const char* text, MemLabelId label);
    ConstantString(const ConstantString& other);
    ~ConstantString() { cleanup(); }

    ConstantString& operator=(const ConstantString& other)
    {
        assign(other);
        return *this;
    }

    // An interned text is shared whatever the label; any other text is copied under the label.
    void assign(const char* text, MemLabelId label);
    void assign(const ConstantString& other);
    void create_empty();
    // Releases the value (freeing an owned copy with its last handle) and holds nothing.
    void cleanup();

    const char* c_str() const { return reinterpret_cast<const char*>(m_Buffer & ~uintptr_t(1)); }
    bool empty() const { return c_str()[0] == '\0'; }
    bool owns_string() const { return (m_Buffer & 1) != 0; }

    // Same text (interned texts compare by address).
    bool operator==(const ConstantString& other) const;
    bool operator!=(const ConstantString& other) const { return !(*this == other); }

private:
    uintptr_t m_Buffer;
};

// The interned strings, fixed at run-time initialisation: entry 0 is "", entry 1 "TextMesh".
class ConstantStringManager
{
public:
    // The interned copy of an equal text, or null.
    const char* GetConstantString(const char* text) const;
    const char* GetEmptyString() const { return m_Strings[0]; }
    int GetStringCount() const { return kInternedCount; }

    static void StaticInitialize();
    static void StaticCleanup();

    ConstantStringManager();
    ~ConstantStringManager();

private:
    enum { kInternedCount = 2 };

    const char* m_Strings[kInternedCount];
};

// Null outside run-time initialisation.
ConstantStringManager* GetConstantStringManagerPtr();
ConstantStringManager& GetConstantStringManager();
