// Least forms of the modules the settings managers call that have no library yet. The data builder
// only makes and writes objects, so none of these runs while it works; each goes when its issue
// lands: the texture base with issue 40, the LOD group manager with issue 46, and the shell's
// orientation call and screen density with issue 29 (the main road), whose engine entry points
// let this program link the shell itself. The screen manager is the platform layer's own.

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"

Texture::Texture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
Texture::~Texture() {}
TextureDimension Texture::GetDimension() const { return kTexDim2D; }
bool Texture::ExtractImage(ImageReference*, int) const { return false; }
int Texture::GetDataWidth() const { return 0; }
int Texture::GetDataHeight() const { return 0; }
bool Texture::HasMipMap() const { return false; }
int Texture::CountMipmaps() const { return 1; }
void Texture::ApplySettings() {}
void Texture::UnloadFromGfxDevice(bool) {}
void Texture::UploadToGfxDevice() {}
void Texture::SetAnisoLimit(int) {}
void Texture::SetMasterTextureLimit(int, bool) {}

LODGroupManager* GetLODGroupManagerPtr() { return nullptr; }
void LODGroupManager::SetLODBias(float) {}
void LODGroupManager::SetMaximumLODLevel(int) {}

void NotifyAutoOrientationChange() {}
extern "C" float QuarnDeviceDPI();
extern "C" float QuarnDeviceDPI() { return 0.0f; }
