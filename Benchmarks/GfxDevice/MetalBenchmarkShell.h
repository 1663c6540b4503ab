#pragma once
// The shell's side of a Metal benchmark: the stand-in device, bundle and queue behind the shell
// hooks, and the device made through them.

#include <cstdio>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace metalbench
{
inline MTLDevice* g_MetalDevice = nullptr;
inline MTLBundle* g_Bundle = nullptr;
inline MTLCommandQueue* g_Queue = nullptr;

// The device (null, with a message, when none could be made).
inline GfxDeviceMetal* StartShell()
{
    g_MetalDevice = new MTLDevice;
    g_Bundle = new MTLBundle;
    g_Queue = g_MetalDevice->NewCommandQueue();
    MetalShellHooks hooks;
    hooks.initMainScreenRendering = [](int* width, int* height) {
        *width = 320;
        *height = 480;
    };
    hooks.device = [] { return g_MetalDevice; };
    hooks.bundle = [] { return g_Bundle; };
    hooks.commandQueue = [] { return g_Queue; };
    SetMetalShellHooks(&hooks);
    GfxDeviceMetal* device = CreateMetalGfxDevice();
    if (device == nullptr)
        std::fprintf(stderr, "no Metal device\n");
    return device;
}

inline void StopShell(GfxDeviceMetal* device)
{
    delete device;
    SetMetalShellHooks(nullptr);
    MTLRelease(g_Queue);
    MTLRelease(g_Bundle);
    MTLRelease(g_MetalDevice);
}
} // namespace metalbench
