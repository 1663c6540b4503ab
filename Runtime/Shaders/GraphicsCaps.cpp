#include "Runtime/Shaders/GraphicsCaps.h"

#include "Runtime/Utilities/SystemInfo.h"

GraphicsCaps gGraphicsCaps;
GraphicsCapsGLES* g_GraphicsCapsGLES = nullptr;

namespace
{
// Formats every GPU samples: codes 0 to 14. Render targets: Default (7) and DefaultHDR (9).
const int kAlwaysSupportedTextureFormats = 15;
const int kRTFormatDefault = 7;
const int kRTFormatDefaultHDR = 9;
const int kRTFormatDepth = 1;

// Below this the deferred light pre-pass does not fit next to the game.
const int kMinMemoryMBForDeferredLighting = 450;
} // namespace

GraphicsCaps::GraphicsCaps()
{
    for (int i = 0; i < kGraphicsCapsTextureFormatCount; ++i)
        supportsTextureFormat[i] = i < kAlwaysSupportedTextureFormats;
    for (int i = 0; i < kGraphicsCapsRenderTextureFormatCount; ++i)
        supportsRenderTextureFormat[i] = i == kRTFormatDefault || i == kRTFormatDefaultHDR;
}

GraphicsCaps::~GraphicsCaps() = default;

std::string GraphicsCaps::CheckGPUSupported() const
{
    return std::string();
}

void GraphicsCaps::SharedCapsPostInitialize()
{
    const int memoryMB = systeminfo::GetPhysicalMemoryMB();
    const bool enoughMemory = memoryMB == 0 || memoryMB >= kMinMemoryMBForDeferredLighting;
    hasDeferredLighting = shaderLevel >= 30 && hasRenderToTexture && supportsRenderTextureFormat[kRTFormatDepth] &&
                          hasDepthStencilAsStencil && hasTwoSidedStencil && enoughMemory;
}
