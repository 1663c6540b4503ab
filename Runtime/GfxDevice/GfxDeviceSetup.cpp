#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Shaders/GraphicsCaps.h"

int g_ForcedGfxThreadingMode = 0;

namespace
{
GfxDeviceCreator* g_Creators[kGfxRendererCount] = {};
int g_SelectedGLESVersion = 0;

// The client factory's direct path: flag 4 makes the real device without a client.
const unsigned kCreateRealDeviceDirectly = 4;

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, unsigned flags)
{
    if (flags & kCreateRealDeviceDirectly)
        return CreateRealGfxDevice(renderer, false);
    return nullptr;
}
} // namespace

void RegisterGfxDeviceCreator(GfxDeviceRenderer renderer, GfxDeviceCreator* creator)
{
    if (renderer >= 0 && renderer < kGfxRendererCount)
        g_Creators[renderer] = creator;
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool)
{
    if (renderer < 0 || renderer >= kGfxRendererCount || !g_Creators[renderer])
        return nullptr;
    return g_Creators[renderer]();
}

void SetSelectedGLESVersion(int version)
{
    g_SelectedGLESVersion = version;
}

GfxDeviceRenderer RendererForGLESVersion(int version)
{
    switch (version)
    {
    case 2: return kGfxRendererOpenGLES20;
    case 3: return kGfxRendererOpenGLES30;
    case 4: return kGfxRendererMetal;
    default: return kGfxRendererNull;
    }
}

bool InitializeGfxDevice()
{
    g_ForcedGfxThreadingMode = 0;
    // The threaded wish only adds flag 1; the direct flag always wins on this platform.
    const unsigned flags = kCreateRealDeviceDirectly;
    GfxDevice* device = CreateClientGfxDevice(RendererForGLESVersion(g_SelectedGLESVersion), flags);
    SetGfxDevice(device);
    if (device)
        SetRealGfxDevice(device);
    gGraphicsCaps.SharedCapsPostInitialize();
    return device != nullptr;
}
