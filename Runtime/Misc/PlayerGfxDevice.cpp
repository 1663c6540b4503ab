#include "Runtime/Misc/PlayerGfxDevice.h"

#include "PlatformDependent/iPhonePlayer/ContextGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

// The OpenGL ES 3.0 device registers here with issue 37; until then the data builder's player
// settings keep the shell's choice at OpenGL ES 2.0.
void RegisterPlayerGfxDeviceCreators()
{
    InstallContextHooksGLES20();
    RegisterGLES20GfxDevice();
}
