#include "Tests/Support/SettingsSeams.h"

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"

namespace
{
TextureLimitsSeam gTextureLimits;
LODGroupManagerSeam gLODGroupManager;
PlatformSeam gPlatform;
LODGroupManager gLODGroupManagerObject;
}

TextureLimitsSeam& GetTextureLimitsSeam() { return gTextureLimits; }
LODGroupManagerSeam& GetLODGroupManagerSeam() { return gLODGroupManager; }
PlatformSeam& GetPlatformSeam() { return gPlatform; }

void ResetSettingsSeams()
{
    gTextureLimits = TextureLimitsSeam();
    gLODGroupManager = LODGroupManagerSeam();
    gPlatform = PlatformSeam();
}

// ---- Textures: the sampling policy and the operations every texture class overrides ------------

void Texture::SetAnisoLimit(int mode)
{
    gTextureLimits.anisoLimits.push_back(mode);
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    gTextureLimits.masterTextureLimits.push_back(std::make_pair(limit, reloadTextures));
}

TextureDimension Texture::GetDimension() const { return kTexDim2D; }
bool Texture::ExtractImage(ImageReference*, int) const { return false; }
int Texture::GetDataWidth() const { return 0; }
int Texture::GetDataHeight() const { return 0; }
bool Texture::HasMipMap() const { return false; }
int Texture::CountMipmaps() const { return 1; }
void Texture::ApplySettings() {}
void Texture::UnloadFromGfxDevice(bool) {}
void Texture::UploadToGfxDevice() {}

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
