#pragma once

// Shader property names as small integers: every name a shader or a material uses is registered
// once and referred to by its index. Part of the shader language; declared here with the operations
// the object model calls. Programs that use them link its implementation.

namespace Lumaform
{
struct FastPropertyName
{
    int index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(int i) : index(i) {}

    // Becomes the registered property whose name has the 28-bit hash (-1 when none has).
    void InitBy28BitHash(int hash);

    bool IsValid() const { return index >= 0; }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
};

// A 28-bit hash of the property name's text.
int GenerateFastPropertyName28BitHash(const char* name);
}
