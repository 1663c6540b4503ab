#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/SystemInfo.h"

int g_ForcedGfxThreadingMode = 0;

namespace
{
GfxDeviceCreator* g_Creators[kGfxRendererCount] = {};
int g_SelectedGLESVersion = 0;

const unsigned kCreateThreaded = 1;
} // namespace

unsigned ComputeGfxDeviceCreationFlags(int forcedThreadingMode)
{
    bool threaded = forcedThreadingMode == 1;
    if (!threaded)
        threaded = systeminfo::GetProcessorCount() > 1 && IsHumanControllingUs() && forcedThreadingMode != 2;
    return (threaded ? kCreateThreaded : 0u) | kCreateRealDeviceDirectly;
}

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
    const unsigned flags = ComputeGfxDeviceCreationFlags(g_ForcedGfxThreadingMode);
    // Flag 4 is always set, for which the threaded factory (CreateClientGfxDevice) would make no
    // client either: the real device on this thread.
    GfxDevice* device = (flags & kCreateRealDeviceDirectly)
                            ? CreateRealGfxDevice(RendererForGLESVersion(g_SelectedGLESVersion), false)
                            : nullptr;
    // No real device beside it: only a threaded client drives one.
    SetGfxDevice(device);
    gGraphicsCaps.SharedCapsPostInitialize();
    // Shaders loaded before there was a device wait unparsed: link them now.
    if (device)
        device->CommonReloadResources(2);
    return device != nullptr;
}
