#pragma once

// Textures. Part of textures and images; declared here with the operations the object model calls.
// Programs that use them link its implementation.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture : public NamedObject
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Texture, NamedObject)

    Texture(MemLabelId label, ObjectCreationMode mode);

    TextureID GetTextureID() const;

protected:
    ~Texture() override;
};

void RegisterClass_Texture();
