#pragma once

// Render textures. Part of textures and images (issue 43); declared here with the operations the
// cameras call. Programs that use them link its implementation.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"

class RenderTexture : public Texture
{
    REGISTER_DERIVED_CLASS(RenderTexture, Texture)

    RenderTexture(MemLabelId label, ObjectCreationMode mode);

    RenderSurfaceHandle GetColorSurfaceHandle() const;
    RenderSurfaceHandle GetDepthSurfaceHandle() const;

protected:
    ~RenderTexture() override;
};

void RegisterClass_RenderTexture();
