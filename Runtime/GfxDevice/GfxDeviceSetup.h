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

// The client factory's flags: 1 the threaded wish (forced mode 1, or more than one processor, a
// person at the controls and forced mode not 2), always with 4, which makes the real device
// directly on the calling thread, so the wish never starts a render thread here.
enum { kCreateRealDeviceDirectly = 4 };
unsigned ComputeGfxDeviceCreationFlags(int forcedThreadingMode);

// Makes the device for the selection current (null when none) and finishes the capabilities.
bool InitializeGfxDevice();
