#pragma once
// Texture format codes and their size rules: bytes per pixel, block sizes, the size of one image,
// of a mip chain and the offset of a mip level. Sizes are computed in 64 bits; callers that keep
// them in 32-bit fields refuse what does not fit. Pure functions, safe on any thread.

#include <cstdint>

typedef uint32_t TextureFormat;

enum
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6, // no name in the script enumeration: four floats A R G B
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,     // no name: B G R
    kTexFormatAlphaLum16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRGBAHalf = 17, // no name: four halves R G B A
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatATF_RGB_DXT1 = 38,
    kTexFormatATF_RGBA_JPG = 39,
    kTexFormatATF_RGB_JPG = 40,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatTotalCount = 60,

    kTexFormatPVRTC_2BPP_RGB = kTexFormatPVRTC_RGB2,
    kTexFormatPVRTC_2BPP_RGBA = kTexFormatPVRTC_RGBA2,
    kTexFormatPVRTC_4BPP_RGB = kTexFormatPVRTC_RGB4,
    kTexFormatPVRTC_4BPP_RGBA = kTexFormatPVRTC_RGBA4,
};

// Render-target colour format code (its names belong to render textures).
typedef int32_t RenderTextureFormat;

extern const uint8_t kTextureByteTable[kTexFormatTotalCount];

int GetBytesFromTextureFormat(TextureFormat format);
int GetMaxBytesPerPixel(TextureFormat format);
int64_t GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
bool IsValidTextureFormat(TextureFormat format);
bool IsCompressedTextureFormat(TextureFormat format);
int GetTextureSizeAllowedMultiple(TextureFormat format);
int GetMinimumTextureMipSizeForFormat(TextureFormat format);

int64_t CalculateImageSize(int width, int height, TextureFormat format);
int64_t CalculateImageSizeForTypicalGPU(int width, int height, TextureFormat format);
int CalculateMipMapCount3D(int width, int height, int depth);
int64_t CalculateMipMapOffset(int width, int height, TextureFormat format, int level);
int64_t CalculateImageMipMapSize(int width, int height, TextureFormat format);

// The highest set bit of value; -1 for 0.
int HighestBit(uint32_t value);

bool IsDepthRTFormat(RenderTextureFormat format);
bool IsHalfRTFormat(RenderTextureFormat format);
