#pragma once

// Two-dimensional textures. Part of textures and images; declared here with the operations the
// object model calls. Programs that use them link its implementation.

#include "Runtime/Graphics/Texture.h"

class Texture2D : public Texture
{
    REGISTER_DERIVED_CLASS(Texture2D, Texture)

    Texture2D(MemLabelId label, ObjectCreationMode mode);

    // Uploads the textures whose loading finished on the loading thread (main thread).
    static void IntegrateLoadedImmediately();

protected:
    ~Texture2D() override;
};

void RegisterClass_Texture2D();
