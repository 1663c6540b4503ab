#include "Tests/Support/RecordingGfxDevice.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
GfxDevice* CreateRecordingGfxDevice()
{
    return new RecordingGfxDevice();
}
} // namespace

void RegisterRecordingGfxDevice()
{
    RegisterGfxDeviceCreator(kGfxRendererNull, &CreateRecordingGfxDevice);
}
