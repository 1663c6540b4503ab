// S3TC (DXT1, DXT3, DXT5) decoding, and the decoding a device does before uploading a format its
// GPU cannot sample.

#include "Runtime/Graphics/TextureDecompression.h"

#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>

namespace
{
void Unpack565(unsigned c, uint8_t* rgb)
{
    const unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = uint8_t((r << 3) | (r >> 2));
    rgb[1] = uint8_t((g << 2) | (g >> 4));
    rgb[2] = uint8_t((b << 3) | (b >> 2));
}

// The colour half of a block into 16 RGBA pixels (row 0 first). DXT1 alone has the three-colour
// mode, with black when the first end point is not above the second; our DXT1 is the RGB variant
// (its GL format too), so that black stays opaque.
void DecodeColorBlock(const uint8_t* block, bool dxt1, uint8_t* out)
{
    const unsigned c0 = unsigned(block[0]) | (unsigned(block[1]) << 8);
    const unsigned c1 = unsigned(block[2]) | (unsigned(block[3]) << 8);
    uint8_t palette[4][4] = {};
    Unpack565(c0, palette[0]);
    Unpack565(c1, palette[1]);
    palette[0][3] = palette[1][3] = palette[2][3] = palette[3][3] = 255;
    const bool fourColors = c0 > c1 || !dxt1;
    for (int i = 0; i < 3; ++i)
    {
        const int a = palette[0][i], b = palette[1][i];
        if (fourColors)
        {
            palette[2][i] = uint8_t((2 * a + b) / 3);
            palette[3][i] = uint8_t((a + 2 * b) / 3);
        }
        else
        {
            palette[2][i] = uint8_t((a + b) / 2);
            palette[3][i] = 0;
        }
    }
    const uint32_t indices = uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) |
                             (uint32_t(block[7]) << 24);
    for (int p = 0; p < 16; ++p)
        std::copy(palette[(indices >> (2 * p)) & 3], palette[(indices >> (2 * p)) & 3] + 4, out + p * 4);
}

// Explicit 4-bit alphas, row 0 first, low nibble first.
void DecodeExplicitAlpha(const uint8_t* block, uint8_t* out)
{
    for (int p = 0; p < 16; ++p)
    {
        const unsigned nibble = (block[p / 2] >> (4 * (p & 1))) & 15;
        out[p * 4 + 3] = uint8_t(nibble * 17);
    }
}

// Two end points and 3-bit indices; six interpolated steps when the first is above the second,
// else four and the two extremes 0 and 255.
void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t* out)
{
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    if (a0 > a1)
    {
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    }
    else
    {
        for (int i = 1; i < 5; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int p = 0; p < 16; ++p)
        out[p * 4 + 3] = uint8_t(palette[(bits >> (3 * p)) & 7]);
}
} // namespace

bool DecompressDXT(unsigned format, const uint8_t* source, int width, int height, int destinationWidth,
                   int destinationHeight, uint8_t* destination)
{
    if (format != kTexFormatDXT1 && format != kTexFormatDXT3 && format != kTexFormatDXT5)
        return false;
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const int blocksAcross = (width + 3) / 4, blocksDown = (height + 3) / 4;
    uint8_t pixels[16 * 4];
    for (int by = 0; by < blocksDown; ++by)
    {
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            const uint8_t* block = source + size_t(by * blocksAcross + bx) * size_t(blockBytes);
            if (format == kTexFormatDXT1)
            {
                DecodeColorBlock(block, true, pixels);
            }
            else
            {
                DecodeColorBlock(block + 8, false, pixels);
                if (format == kTexFormatDXT3)
                    DecodeExplicitAlpha(block, pixels);
                else
                    DecodeInterpolatedAlpha(block, pixels);
            }
            const int columns = std::min(4, destinationWidth - 4 * bx), rows = std::min(4, destinationHeight - 4 * by);
            for (int r = 0; r < rows; ++r)
            {
                uint8_t* row = destination + (size_t(4 * by + r) * size_t(destinationWidth) + size_t(4 * bx)) * 4;
                std::copy(pixels + r * 16, pixels + r * 16 + std::max(columns, 0) * 4, row);
            }
        }
    }
    return true;
}

bool DecompressTextureForUpload(unsigned format, int width, int height, const uint32_t* source, int destinationWidth,
                                int destinationHeight, uint32_t* destination)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
        return DecompressDXT(format, in, width, height, destinationWidth, destinationHeight, out);
    case kTexFormatETC_RGB4:
        // ETC1 blocks are ETC2 blocks that use the individual and differential modes only.
        DecompressETC2_RGB8(out, in, width, height, destinationWidth, destinationHeight);
        return true;
    default:
        return DecompressNativeTextureFormat(format, width, height, source, destinationWidth, destinationHeight,
                                             destination);
    }
}
