/*
 * Pins the arithmetic that sizes textures: bytes per image, mip chain totals and offsets, and how
 * numeric format codes are classed. No pixels are decoded; each check compares a returned number
 * with a literal or with a formula restated in the test. The first two tests use hand-picked
 * sizes, while the last two sweep ranges of raw codes, so renumbering a format breaks them even
 * where the named constants still compile. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Graphics/TextureFormat.h"

TEST(TextureFormat, ImageSizes)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        int64_t bytes;
    };
    // The size rules differ below and between block sizes. DXT1 at 5x5 rounds up to 2x2 blocks of
    // 8 bytes, giving 32, but ETC_RGB4 at 5x5 counts 25 pixels at 4 bits and rounds 12.5 up to 13.
    // PVRTC at 1x1 is raised to its minimum size, hence 32 bytes at either bit rate. Codes 15 and
    // 37 belong to no format and give 0.
    const Case cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {1, 1, kTexFormatDXT5, 16},
        {5, 5, kTexFormatDXT1, 32},
        {5, 5, kTexFormatETC_RGB4, 13},
        {1, 1, kTexFormatPVRTC_RGB2, 32},
        {1, 1, kTexFormatPVRTC_RGBA2, 32},
        {1, 1, kTexFormatPVRTC_RGB4, 32},
        {1, 1, kTexFormatPVRTC_RGBA4, 32},
        {32, 16, kTexFormatPVRTC_RGB2, 128},
        {3, 3, kTexFormatEAC_RG, 16},
        {8, 8, kTexFormatETC2_RGBA8, 64},
        {7, 7, kTexFormatATC_RGBA8, 64},
        {5, 5, kTexFormatASTC_RGB_5x5, 16},
        {6, 6, kTexFormatASTC_RGBA_5x5, 64},
        {13, 1, kTexFormatASTC_RGBA_12x12, 32},
        {1024, 1024, kTexFormatATF_RGB_DXT1, 0},
        {3, 3, kTexFormatATF_RGBA_JPG, 0},
        {3, 2, kTexFormatRGB24, 18},
        {3, 2, kTexFormatARGBFloat, 96},
        {3, 2, kTexFormatRGBAHalf, 48},
        {3, 2, 15, 0},
        {3, 2, 37, 0},
        // 64 bits: 16384 x 16384 x 16 wraps a signed 32-bit product.
        {16384, 16384, kTexFormatARGBFloat, int64_t(16384) * 16384 * 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes) << c.width << "x" << c.height << " format " << c.format;
    EXPECT_EQ(CalculateImageSizeForTypicalGPU(3, 2, kTexFormatRGB24), 24);
    EXPECT_EQ(CalculateImageSizeForTypicalGPU(3, 2, kTexFormatBGR24), 24);
    EXPECT_EQ(CalculateImageSizeForTypicalGPU(3, 2, kTexFormatDXT1), 8);
}

TEST(TextureFormat, MipChains)
{
    // Levels of 64, 16 and 4 bytes: the chain runs down to 1x1.
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32), 84);
    EXPECT_EQ(CalculateMipMapCount3D(256, 2, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 0);
    // The largest dimension, here the depth, sets the count: 17, 8, 4, 2, 1.
    EXPECT_EQ(CalculateMipMapCount3D(5, 3, 17), 5);
    // An offset is the sum of the levels before it. Height 2 halves to 1 at level 1.
    EXPECT_EQ(CalculateMipMapOffset(256, 2, kTexFormatRGBA32, 2), 256 * 2 * 4 + 128 * 1 * 4);
    EXPECT_EQ(CalculateMipMapOffset(256, 2, kTexFormatRGBA32, 0), 0);
    EXPECT_EQ(CalculateMipMapOffset(0, 2, kTexFormatRGBA32, 3), 0);
    // DXT levels below one block still take a whole block.
    EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
    // Each level is a quarter of the one above, down to 16 bytes at 1x1, so the sum is (4 * first
    // - last) / 3. The total needs 64 bits.
    EXPECT_EQ(CalculateImageMipMapSize(16384, 16384, kTexFormatARGBFloat),
              (int64_t(16384) * 16384 * 16 * 4 - 16) / 3);
    // __builtin_clz is undefined for 0, so the conditional must keep that input away from it.
    for (uint32_t v : {0u, 1u, 2u, 3u, 255u, 256u, 65535u, 65536u, 0x80000000u})
        EXPECT_EQ(HighestBit(v), v == 0 ? -1 : 31 - __builtin_clz(v)) << v;
}

TEST(TextureFormat, FormatClasses)
{
    for (TextureFormat f = 0; f < 64; ++f)
    {
        // The gaps matter as much as the ranges: 15, 16, 18 to 29, 37 and everything from 60 up
        // must be rejected.
        bool valid = (f >= 1 && f <= 14) || f == 17 || (f >= 30 && f <= 36) || (f >= 38 && f <= 59);
        EXPECT_EQ(IsValidTextureFormat(f), valid) << f;
        bool multipleOfFour = (f >= 10 && f <= 12) || (f >= 34 && f <= 36) || (f >= 41 && f <= 47);
        EXPECT_EQ(GetTextureSizeAllowedMultiple(f), multipleOfFour ? 4 : 1) << f;
        // PVRTC codes 30 to 33 have a minimum size yet an allowed multiple of 1, so neither value
        // can be derived from the other.
        int minimum = (f == 30 || f == 31) ? 16 : (f == 32 || f == 33) ? 8 : multipleOfFour ? 4 : 1;
        EXPECT_EQ(GetMinimumTextureMipSizeForFormat(f), minimum) << f;
        EXPECT_EQ(GetMaxBytesPerPixel(f), 16);
    }
    EXPECT_EQ(GetBytesFromTextureFormat(17), 8);
    EXPECT_EQ(GetBytesFromTextureFormat(6), 16);
    EXPECT_EQ(GetBytesFromTextureFormat(kTexFormatDXT5), 0);
    EXPECT_EQ(GetBytesFromTextureFormat(1000), 0);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(7, kTexFormatRGB565), 14);

    // Starts at -1 so that a negative code is covered too.
    for (RenderTextureFormat f = -1; f < 22; ++f)
    {
        EXPECT_EQ(IsDepthRTFormat(f), f == 1 || f == 3) << f;
        EXPECT_EQ(IsHalfRTFormat(f), f == 1 || f == 2 || f == 3 || f == 13 || f == 15) << f;
    }
}

// Every code's bytes per pixel and size rule, at a size below and a size above the block and
// minimum sizes.
TEST(TextureFormat, EveryCodesBytesAndSizeRule)
{
    enum Rule
    {
        kNone,
        kPlain,
        kBlock,
        kPVRTC2,
        kPVRTC4,
        kETC4,
        kEAC8
    };
    struct Code
    {
        int bytes;
        Rule rule;
        int64_t blockSize = 0, blockBytes = 0;
    };
    // Codes not assigned below keep kNone and so must report zero bytes and zero size.
    std::vector<Code> codes(60, Code{0, kNone});
    // Indexed by format code; entry 0 is padding, as the loop starts at 1.
    const int plainBytes[] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2};
    for (int f = 1; f <= 9; ++f)
        codes[size_t(f)] = {plainBytes[f], kPlain};
    codes[10] = {0, kBlock, 4, 8};
    codes[11] = codes[12] = {0, kBlock, 4, 16};
    codes[13] = {2, kPlain};
    codes[14] = {4, kPlain};
    codes[17] = {8, kPlain};
    codes[30] = codes[31] = {0, kPVRTC2};
    codes[32] = codes[33] = {0, kPVRTC4};
    codes[34] = codes[41] = codes[42] = codes[45] = codes[46] = {0, kETC4};
    codes[35] = {0, kBlock, 4, 8};
    codes[36] = {0, kBlock, 4, 16};
    codes[43] = codes[44] = codes[47] = {0, kEAC8};
    const int astcBlocks[] = {4, 5, 6, 8, 10, 12};
    // The codes form two runs of six with the same block sizes, and a block takes 16 bytes
    // whatever its dimensions.
    for (int k = 0; k < 6; ++k)
        codes[size_t(48 + k)] = codes[size_t(54 + k)] = {0, kBlock, astcBlocks[k], 16};

    for (int f = 0; f < 60; ++f)
    {
        const Code& c = codes[size_t(f)];
        EXPECT_EQ(GetBytesFromTextureFormat(TextureFormat(f)), c.bytes) << f;
        for (const auto& [w, h] : {std::pair<int64_t, int64_t>{13, 7}, std::pair<int64_t, int64_t>{3, 2}})
        {
            int64_t expected = 0;
            switch (c.rule)
            {
            case kNone: expected = 0; break;
            case kPlain: expected = w * h * c.bytes; break;
            // Division rounds up per axis: 13x7 in 5x5 blocks is 3 * 2 blocks, or 96 bytes.
            case kBlock: expected = ((w + c.blockSize - 1) / c.blockSize) * ((h + c.blockSize - 1) / c.blockSize) * c.blockBytes; break;
            case kPVRTC2: expected = (std::max<int64_t>(w, 16) * 2 * std::max<int64_t>(h, 8) + 7) / 8; break;
            case kPVRTC4: expected = (std::max<int64_t>(w, 8) * 4 * std::max<int64_t>(h, 8) + 7) / 8; break;
            // Adding 7 rounds bits up to whole bytes: 13x7 is 364 bits, or 46 bytes.
            case kETC4: expected = (std::max<int64_t>(w, 4) * 4 * std::max<int64_t>(h, 4) + 7) / 8; break;
            case kEAC8: expected = std::max<int64_t>(w, 4) * std::max<int64_t>(h, 4); break;
            }
            EXPECT_EQ(CalculateImageSize(int(w), int(h), TextureFormat(f)), expected) << "format " << f << ", " << w << "x" << h;
        }
    }
    // The typical GPU stores 24-bit texels in 32 bits.
    EXPECT_EQ(CalculateImageSizeForTypicalGPU(3, 2, 8), 24);
    EXPECT_EQ(CalculateImageSizeForTypicalGPU(3, 2, kTexFormatRGB565), 12);
}
