#include "Tests/Support/SettingsSeams.h"

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"

namespace
{
LODGroupManagerSeam gLODGroupManager;
PlatformSeam gPlatform;
LODGroupManager gLODGroupManagerObject;
}

LODGroupManagerSeam& GetLODGroupManagerSeam() { return gLODGroupManager; }
PlatformSeam& GetPlatformSeam() { return gPlatform; }

void ResetSettingsSeams()
{
    Texture::ResetSamplingPolicy();
    gLODGroupManager = LODGroupManagerSeam();
    gPlatform = PlatformSeam();
}

// ---- LOD group manager -------------------------------------------------------------------------

void LODGroupManager::SetLODBias(float bias)
{
    ++gLODGroupManager.lodBiasCalls;
    gLODGroupManager.lodBias = bias;
}

float LODGroupManager::GetLODBias() const { return gLODGroupManager.lodBias; }

void LODGroupManager::SetMaximumLODLevel(int level)
{
    ++gLODGroupManager.maximumLODLevelCalls;
    gLODGroupManager.maximumLODLevel = level;
}

int LODGroupManager::GetMaximumLODLevel() const { return gLODGroupManager.maximumLODLevel; }

LODGroupManager* GetLODGroupManagerPtr()
{
    return gLODGroupManager.exists ? &gLODGroupManagerObject : nullptr;
}

LODGroupManager& GetLODGroupManager()
{
    return gLODGroupManagerObject;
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
