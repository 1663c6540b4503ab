/*
 * Gives textures their GL names on demand and trims read-back rectangles, edited in place, to the
 * target image.
 */
#include "Runtime/GfxDevice/opengles/TextureUtilsGLES.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/Graphics/Image.h"

#include <algorithm>

namespace gles
{
unsigned EnsureTextureName(TextureID texture)
{
    GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    if (name == 0)
    {
        GLES_CHK(glGenTextures(1, &name));
        TextureIdMap::UpdateTexture(texture, name);
    }
    return name;
}

bool ClipReadbackToImage(const ImageReference& image, int& x, int& y, int& width, int& height, int& destX,
                         int& destY)
{
    if (destX < 0)
    {
        // Cutting the left edge moves the source along with it: destX -3, x 10, width 8 become
        // destX 0, x 13, width 5. The right edge is trimmed afterwards, against the corrected
        // destX.
        x -= destX;
        width += destX;
        destX = 0;
    }
    if (destY < 0)
    {
        y -= destY;
        height += destY;
        destY = 0;
    }
    width = std::min(width, image.GetWidth() - destX);
    height = std::min(height, image.GetHeight() - destY);
    return width > 0 && height > 0 && image.GetImageData() != nullptr;
}
} // namespace gles
