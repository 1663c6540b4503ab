#pragma once

// Textures. Part of textures and images; declared here with the operations the object model calls.
// Programs that use them link its implementation.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"

// The graphics device's id of a texture; 0 means none.
struct TextureID
{
    uint32_t m_ID = 0;

    TextureID() = default;
    explicit TextureID(uint32_t id) : m_ID(id) {}
    bool operator==(const TextureID& other) const { return m_ID == other.m_ID; }
    bool operator!=(const TextureID& other) const { return m_ID != other.m_ID; }
};

class Texture : public NamedObject
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Texture, NamedObject)

    Texture(MemLabelId label, ObjectCreationMode mode);

    TextureID GetTextureID() const;

protected:
    ~Texture() override;
};

void RegisterClass_Texture();
