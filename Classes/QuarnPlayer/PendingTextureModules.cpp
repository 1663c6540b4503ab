// Least forms of render textures (until issue 43) for the programs that link production code only:
// the player and the data builder. Neither finds a render texture in the data the builder writes.

#include "Runtime/Graphics/RenderTexture.h"

RenderSurfaceHandle RenderTexture::GetColorSurfaceHandle() const { return RenderSurfaceHandle(); }
RenderSurfaceHandle RenderTexture::GetDepthSurfaceHandle() const { return RenderSurfaceHandle(); }
