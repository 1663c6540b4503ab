#include "Runtime/Misc/PlayerGfxDevice.h"

#include "PlatformDependent/iPhonePlayer/ContextGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
// The OpenGL ES selections make the device without a graphics API over the shell's context: a
// temporary stand-in until issues 36 and 37 bring the OpenGL ES 2.0 and 3.0 devices.
GfxDevice* CreateDeviceOverContext(int apiLevel)
{
    if (!ContextGLES::Create(apiLevel))
        return nullptr;
    return new NullGfxDevice();
}

GfxDevice* CreateGLES20Device()
{
    return CreateDeviceOverContext(2);
}

GfxDevice* CreateGLES30Device()
{
    return CreateDeviceOverContext(3);
}
} // namespace

void RegisterPlayerGfxDeviceCreators()
{
    RegisterGfxDeviceCreator(kGfxRendererOpenGLES20, &CreateGLES20Device);
    RegisterGfxDeviceCreator(kGfxRendererOpenGLES30, &CreateGLES30Device);
}
