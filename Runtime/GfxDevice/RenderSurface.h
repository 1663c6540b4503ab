#pragma once
// What every device's render surface starts with: the device hands out a pointer to it as the
// render-surface handle, so callers can read a surface's size without knowing the device.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct RenderSurfaceBase
{
    TextureID textureID;
    int width = 0;
    int height = 0;
    int samples = 1;
    uint32_t flags = 0; // 0x2 mips, 0x4 sRGB, 0x8 depth compare, 0x80 mips regenerated
    uint8_t reserved[2] = {};
    bool colorSurface = false;
    bool backBuffer = false;
    bool shouldDiscard = false;
    bool shouldClear = false;
};
