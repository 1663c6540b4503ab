#pragma once
// Texture upload of the OpenGL ES 3.0 device: sized internal formats from the 3.0 format table,
// compressed formats native where the GPU samples them and decompressed where it does not,
// ARGB32 and format 8 converted on the CPU; 2-D, sub-rectangle, cube and 3-D uploads.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>

struct TextureFormatInfoGLES30
{
    enum Kind
    {
        kUnsupported = 0,
        kDirect = 1,
        kConvert = 2,
        kCompressed = 3,
    };
    int kind;
    unsigned linearFormat;
    unsigned sRGBFormat;
    unsigned format;
    unsigned type;
    int target; // the format converted to (kind 2)
};
// Formats outside the table answer an unsupported entry.
const TextureFormatInfoGLES30& GetTextureFormatInfoGLES30(int format);
// "PVRTC", "DXT", "ETC1", "ATC", "ETC2", "EAC" or "UNKNOWN".
const char* GetCompressedTextureFormatName(int format);

void UploadTexture2DGLES3(TextureID texture, TextureDimension dim, const uint8_t* data, int width, int height,
                          TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                          int colorSpace);
void UploadTextureSubData2DGLES3(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                 int height, TextureFormat format, int colorSpace);
void UploadTextureCubeGLES3(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                            int mipCount, uint32_t uploadFlags, int colorSpace);
void UploadTexture3DGLES3(TextureID texture, const uint8_t* data, int width, int height, int depth,
                          TextureFormat format, int mipCount, uint32_t uploadFlags);
