/*
 * Installs both context hooks before registering the GLES 2.0 and 3.0 devices, so a device created
 * afterwards finds them in place.
 */
#include "Runtime/Misc/PlayerGfxDevice.h"

#include "PlatformDependent/iPhonePlayer/ContextGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"

void RegisterPlayerGfxDeviceCreators()
{
    InstallContextHooksGLES20();
    InstallContextHooksGLES30();
    RegisterGLES20GfxDevice();
    RegisterGLES30GfxDevice();
}
