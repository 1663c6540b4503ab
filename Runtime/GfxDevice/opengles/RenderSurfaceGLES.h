#pragma once
// The part of a render surface both OpenGL ES devices share: the device-independent surface record,
// which the shell's surfaces are made of too.

#include "Runtime/GfxDevice/RenderSurface.h"
