#pragma once
// Texture helpers both OpenGL ES devices share: a texture's GL name, made on first use, and the
// clipping of a read-back rectangle to the image it is read into.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ImageReference;

namespace gles
{
// The texture's GL name; one is generated and recorded when it has none.
unsigned EnsureTextureName(TextureID texture);
// Clips the rectangle read at (x, y) into the image at (destX, destY) to the image (scripts pass
// any values); false when nothing is left or the image has no pixels.
bool ClipReadbackToImage(const ImageReference& image, int& x, int& y, int& width, int& height, int& destX,
                         int& destY);
} // namespace gles
