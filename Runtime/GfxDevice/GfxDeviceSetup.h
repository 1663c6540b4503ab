#pragma once
// Start-up: the shell's selected OpenGL ES version picks a renderer id, and the creator table
// registered for that id makes the real device on the calling thread.

#include "Runtime/GfxDevice/GfxDevice.h"

typedef GfxDevice* GfxDeviceCreator();

// Back ends register themselves; ids without a creator make no device.
void RegisterGfxDeviceCreator(GfxDeviceRenderer renderer, GfxDeviceCreator* creator);
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool forceRef);

// The shell's selection: 2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal.
void SetSelectedGLESVersion(int version);
GfxDeviceRenderer RendererForGLESVersion(int version);

extern int g_ForcedGfxThreadingMode;

// Makes the device for the selection current (null when none) and finishes the capabilities.
bool InitializeGfxDevice();
