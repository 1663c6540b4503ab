#include "Tests/Support/SettingsSeams.h"

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"

namespace
{
PlatformSeam gPlatform;
}

PlatformSeam& GetPlatformSeam() { return gPlatform; }

void ResetSettingsSeams()
{
    Texture::ResetSamplingPolicy();
    // Tests that want the LOD group manager make it.
    CleanupLODGroupManager();
    gPlatform = PlatformSeam();
}

// ---- Graphics device and shell -----------------------------------------------------------------

ScreenManager* CreatePlatformScreenManager()
{
    return QUARN_NEW(RecordingScreenManager, kMemManager)();
}

RecordingScreenManager* GetRecordingScreenManager()
{
    return static_cast<RecordingScreenManager*>(GetScreenManagerPtr());
}

// Weak: a test program that links the shell gets the shell's own.
__attribute__((weak)) void NotifyAutoOrientationChange()
{
    ++gPlatform.orientationNotifications;
}
