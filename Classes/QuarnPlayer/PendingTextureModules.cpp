// Least forms of the texture base (until issue 40), render textures (until issue 43) and the LOD
// group manager (until issue 46) for
// the programs that link production code only: the player and the data builder. Neither finds a
// texture or an LOD group in the data the builder writes.

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Graphics/RenderTexture.h"

Texture::Texture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
Texture::~Texture() {}
TextureID Texture::GetTextureID() const { return TextureID(); }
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

RenderSurfaceHandle RenderTexture::GetColorSurfaceHandle() const { return RenderSurfaceHandle(); }
RenderSurfaceHandle RenderTexture::GetDepthSurfaceHandle() const { return RenderSurfaceHandle(); }

LODGroupManager* GetLODGroupManagerPtr() { return nullptr; }
void LODGroupManager::SetLODBias(float) {}
void LODGroupManager::SetMaximumLODLevel(int) {}
