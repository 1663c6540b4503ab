// Least forms of render textures (until issue 43) and the LOD group manager (until issue 46) for the
// programs that link production code only: the player and the data builder. Neither finds a render
// texture or an LOD group in the data the builder writes.

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Graphics/RenderTexture.h"

RenderSurfaceHandle RenderTexture::GetColorSurfaceHandle() const { return RenderSurfaceHandle(); }
RenderSurfaceHandle RenderTexture::GetDepthSurfaceHandle() const { return RenderSurfaceHandle(); }

LODGroupManager* GetLODGroupManagerPtr() { return nullptr; }
void LODGroupManager::SetLODBias(float) {}
void LODGroupManager::SetMaximumLODLevel(int) {}
