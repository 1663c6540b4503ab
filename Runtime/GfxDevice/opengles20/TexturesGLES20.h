#pragma once
// Texture upload and read-back of the OpenGL ES 2.0 device, and its format table.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>

class ImageReference;

struct TextureFormatInfoGLES20
{
    int linearFormat;
    int sRGBFormat;
    int type;
    int fallback; // the format uploaded instead; 0 means RGBA32
};
const TextureFormatInfoGLES20& GetTextureFormatInfoGLES20(TextureFormat format);

// The format to upload; sets whether it is compressed and whether the source must be decompressed.
TextureFormat GetUploadFormat(TextureFormat format, bool* uploadCompressed, bool* decompress);
// The GL index of the last level a 2-D upload sends: skipped and oversized levels are not sent.
int GetUploadMaxLevelGLES20(int width, int height, int mipCount, int skipMipLevels, int maxSize);
void GetCompressedTextureFormat(TextureFormat format, bool sRGB, int width, int height, int* glFormat,
                                int* imageSize);

void UploadTexture2DGLES2(TextureID texture, TextureDimension dim, const uint8_t* data, int width, int height,
                          TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                          int colorSpace);
void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, TextureFormat format, int colorSpace);
void UploadTextureCubeGLES2(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                            int mipCount, uint32_t uploadFlags, int colorSpace);
// Reads a rectangle of the active target into the image at (destX, destY), clipped to the image;
// false when nothing is left or the image format cannot be read into.
bool ReadbackTextureGLES2(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY);

namespace AdrenoTextureUploadWorkaround
{
void PrepareTextureUpload(TextureID texture);
}
