/*
 * Answers size questions about texture formats from their numeric codes. Uncompressed formats get
 * their size from a table of bytes per pixel, while block formats have their own rules in
 * CalculateImageSize. Offsets and chain sizes are sums of that function over the levels, so a
 * change to one format's rule moves each later level of its textures.
 */
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>

const uint8_t kTextureByteTable[kTexFormatTotalCount] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2, // 0-9
    0, 0, 0, 2, 4, 0, 0, 8, 0, 0,  // 10-19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 50-59
};

// Gives 0 for block-compressed codes and for codes past the table, so a zero here does not mean an
// empty image.
int GetBytesFromTextureFormat(TextureFormat format)
{
    return format < kTexFormatTotalCount ? kTextureByteTable[format] : 0;
}

// 16 is the largest entry of the table, that of ARGBFloat with its four floats.
int GetMaxBytesPerPixel(TextureFormat)
{
    return 16;
}

int64_t GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return int64_t(width) * GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(TextureFormat format)
{
    return (format >= 1 && format <= 14) || format == 17 || (format >= 30 && format <= 36) ||
           (format >= 38 && format <= 59);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

static bool IsMultipleOfFourFormat(TextureFormat format)
{
    return (format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47);
}

int GetTextureSizeAllowedMultiple(TextureFormat format)
{
    return IsMultipleOfFourFormat(format) ? 4 : 1;
}

// GetPixels32 uses this value twice: as the smallest side of a compressed level and as the
// multiple to which it pads before decoding.
int GetMinimumTextureMipSizeForFormat(TextureFormat format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    return IsMultipleOfFourFormat(format) ? 4 : 1;
}

// Counts partly filled blocks as whole ones: 5x5 pixels in 4x4 blocks of 8 bytes take 2 * 2 * 8 =
// 32 bytes.
static int64_t BlockImageSize(int width, int height, int block, int blockBytes)
{
    return ((int64_t(width) + block - 1) / block) * ((int64_t(height) + block - 1) / block) * blockBytes;
}

int64_t CalculateImageSize(int width, int height, TextureFormat format)
{
    const int64_t w = width, h = height;
    switch (format)
    {
    case 11: case 12: case 36:
        return BlockImageSize(width, height, 4, 16);
    case 10: case 35:
        return BlockImageSize(width, height, 4, 8);
    case 30: case 31:
        // Small levels are stored at a minimum of 16x8 pixels: a 4x4 level takes 16 * 2 * 8 / 8 =
        // 32 bytes.
        return (std::max<int64_t>(w, 16) * 2 * std::max<int64_t>(h, 8) + 7) / 8;
    case 32: case 33:
        return (std::max<int64_t>(w, 8) * 4 * std::max<int64_t>(h, 8) + 7) / 8;
    case 34: case 41: case 42: case 45: case 46:
        return (std::max<int64_t>(w, 4) * 4 * std::max<int64_t>(h, 4) + 7) / 8;
    case 43: case 44: case 47:
        return (std::max<int64_t>(w, 4) * 8 * std::max<int64_t>(h, 4) + 7) / 8;
    case 38: case 39: case 40:
        return 0;
    default:
        break;
    }
    if (format >= 48 && format <= 59)
    {
        static const int kBlock[6] = {4, 5, 6, 8, 10, 12};
        // Codes 48-53 and 54-59 repeat the same six block sizes, hence the modulo. Code 56 gives
        // index 2, a 6x6 block, so 7x7 pixels take 4 blocks or 64 bytes.
        return BlockImageSize(width, height, kBlock[(format - 48) % 6], 16);
    }
    return h * GetRowBytesFromWidthAndFormat(width, format);
}

int64_t CalculateImageSizeForTypicalGPU(int width, int height, TextureFormat format)
{
    // Three-byte pixels are counted as four: 10x10 RGB24 gives 400 bytes, not 300.
    if (format == kTexFormatRGB24 || format == kTexFormatBGR24)
        format = kTexFormatARGB32;
    return CalculateImageSize(width, height, format);
}

// Narrows the value to its top four bits, then looks those up. For 300 (0x12C) the shift by 8
// leaves 1, so the result is 8 + 0.
int HighestBit(uint32_t value)
{
    static const int8_t gHighestBitLut[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    int base = 0;
    if (value & 0xFFFF0000u)
    {
        base += 16;
        value >>= 16;
    }
    if (value & 0xFF00u)
    {
        base += 8;
        value >>= 8;
    }
    if (value & 0xF0u)
    {
        base += 4;
        value >>= 4;
    }
    return base + gHighestBitLut[value];
}

// The largest side sets the count: 300x20x1 has 1 + 8 = 9 levels. If no side is above zero the
// count is 0.
int CalculateMipMapCount3D(int width, int height, int depth)
{
    int largest = std::max(width, std::max(height, depth));
    return 1 + HighestBit(uint32_t(std::max(largest, 0)));
}

// For 4x4 DXT1, level 2 starts at 8 + 8 = 16, as the 2x2 level still fills a block. The shift is
// capped at 31 because shifting an int by 32 or more is undefined.
int64_t CalculateMipMapOffset(int width, int height, TextureFormat format, int level)
{
    if (width == 0 || height == 0 || level <= 0)
        return 0;
    int64_t offset = 0;
    for (int i = 0; i < level; ++i)
        offset += CalculateImageSize(std::max(width >> std::min(i, 31), 1), std::max(height >> std::min(i, 31), 1), format);
    return offset;
}

// The offset just past the last level equals the size of the whole chain.
int64_t CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

bool IsDepthRTFormat(RenderTextureFormat format)
{
    return format == 1 || format == 3;
}

bool IsHalfRTFormat(RenderTextureFormat format)
{
    return format == 2 || format == 13 || format == 15 || IsDepthRTFormat(format);
}
