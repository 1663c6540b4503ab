#pragma once
// The process-wide table from the engine's texture ids to the graphics API's native handles.
// Back ends enter a texture when they create or replace its native object, look it up when they
// bind it and erase it when they delete it. Main thread only, like the devices that use it.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class TextureIdMap
{
public:
    // Sets the table's reserved keys once per process; later calls keep keys and contents.
    static void Initialize();
    // Nothing: the table lives until the process ends.
    static void Uninitialize() {}

    // The native handle of an id, 0 when the id was never entered.
    static intptr_t QueryNativeTexture(TextureID texture);
    // Replaces the handle of an entered id, or enters the pair.
    static void UpdateTexture(TextureID texture, intptr_t nativeTexture);
    static void RemoveTexture(TextureID texture);
};
