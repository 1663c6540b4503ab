#pragma once

// What tests that take render textures without a device set up: capabilities that allow any of them,
// and a render buffer manager that is ended only by whoever started it (some fixtures' engines keep one).

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// Render to texture of every format, non-power-of-two sizes and up to 2048 pixels a side.
inline void AllowEveryRenderTexture()
{
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.npotRenderTextureLevel = 2;
    gGraphicsCaps.maxRenderTextureSize = 2048;
    for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
        supported = true;
}

// Start() starts the manager when none runs; End() ends it only if Start() did. Not ended on destruction:
// a fixture's member outlives the engine its TearDown shuts down.
class OwnedRenderBufferManager
{
public:
    OwnedRenderBufferManager() = default;
    OwnedRenderBufferManager(const OwnedRenderBufferManager&) = delete;
    OwnedRenderBufferManager& operator=(const OwnedRenderBufferManager&) = delete;

    void Start()
    {
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            RenderBufferManager::InitRenderBufferManager();
            m_Owned = true;
        }
    }
    void End()
    {
        if (m_Owned)
            RenderBufferManager::CleanupRenderBufferManager();
        m_Owned = false;
    }

private:
    bool m_Owned = false;
};
