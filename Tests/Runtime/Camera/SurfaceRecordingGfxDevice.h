#pragma once

// The recording device with render surfaces, so that render textures can be created and made
// active: shared by the camera tests that take temporary textures.

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Tests/Support/RecordingGfxDevice.h"

class SurfaceRecordingGfxDevice : public RecordingGfxDevice
{
public:
    RenderSurfaceHandle CreateRenderColorSurface(TextureID id, int width, int height, int samples, int, TextureDimension,
                                                 int, uint32_t) override
    {
        return NewSurface(id, width, height, samples, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID id, int width, int height, int samples, TextureDimension, int,
                                                 uint32_t) override
    {
        return NewSurface(id, width, height, samples, false);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        delete surface.object;
        surface.Reset();
    }

private:
    static RenderSurfaceHandle NewSurface(TextureID id, int width, int height, int samples, bool color)
    {
        RenderSurfaceBase* surface = new RenderSurfaceBase();
        surface->textureID = id;
        surface->width = width;
        surface->height = height;
        surface->samples = samples;
        surface->colorSurface = color;
        return RenderSurfaceHandle(surface);
    }
};
