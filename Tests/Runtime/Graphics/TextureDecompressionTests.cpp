#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{

// A 64-bit block built field by field.
struct BlockBits
{
    uint64_t value = 0;

    BlockBits& Set(int high, int low, uint64_t field)
    {
        uint64_t mask = ((uint64_t(1) << (high - low + 1)) - 1) << low;
        value = (value & ~mask) | ((field << low) & mask);
        return *this;
    }
    // The 2-bit colour index of pixel (x, y).
    BlockBits& Index(int x, int y, int index)
    {
        int i = x * 4 + y;
        return Set(i + 16, i + 16, uint64_t(index >> 1)).Set(i, i, uint64_t(index & 1));
    }
    void StoreBigEndian(uint8_t* out) const
    {
        for (int i = 0; i < 8; ++i)
            out[i] = uint8_t(value >> (56 - 8 * i));
    }
};

struct RGB
{
    int r, g, b;
};

void ExpectPixel(const uint8_t* rgb, int x, int y, RGB expected)
{
    const uint8_t* p = rgb + (y * 4 + x) * 3;
    EXPECT_EQ(p[0], expected.r) << "pixel " << x << "," << y;
    EXPECT_EQ(p[1], expected.g) << "pixel " << x << "," << y;
    EXPECT_EQ(p[2], expected.b) << "pixel " << x << "," << y;
}

int Extend4(int v) { return v * 17; }
int Extend5(int v) { return (v << 3) | (v >> 2); }

} // namespace

// One hand-built block per colour mode, with colours worked out from the format's definition.
TEST(ETC2Decompression, EveryColourMode)
{
    uint8_t rgb[48];
    {
        SCOPED_TRACE("individual");
        BlockBits b;
        b.Set(63, 60, 0x8).Set(59, 56, 0xF).Set(55, 52, 0x4).Set(51, 48, 0x0).Set(47, 44, 0x2).Set(43, 40, 0x7);
        b.Set(39, 37, 0).Set(36, 34, 7).Set(33, 33, 0).Set(32, 32, 0);
        b.Index(0, 0, 0).Index(1, 0, 3).Index(2, 0, 1).Index(3, 3, 2);
        DecompressETC2Block(b.value, rgb, nullptr, false);
        ExpectPixel(rgb, 0, 0, {0x88 + 2, 0x44 + 2, 0x22 + 2});
        ExpectPixel(rgb, 1, 0, {0x88 - 8, 0x44 - 8, 0x22 - 8});
        ExpectPixel(rgb, 2, 0, {255, 183, 0x77 + 183 > 255 ? 255 : 0x77 + 183});
        ExpectPixel(rgb, 3, 3, {255 - 47, 0, 0x77 - 47});
    }
    {
        SCOPED_TRACE("differential, flipped");
        BlockBits b;
        b.Set(63, 59, 16).Set(58, 56, 0b101).Set(55, 51, 0).Set(50, 48, 0b011).Set(47, 43, 31).Set(42, 40, 0);
        b.Set(39, 37, 1).Set(36, 34, 2).Set(33, 33, 1).Set(32, 32, 1);
        b.Index(3, 1, 1).Index(0, 2, 2);
        DecompressETC2Block(b.value, rgb, nullptr, false);
        ExpectPixel(rgb, 3, 1, {Extend5(16) + 17, 17, 255});
        ExpectPixel(rgb, 0, 2, {Extend5(13) - 9, Extend5(3) - 9, 255 - 9});
        ExpectPixel(rgb, 0, 0, {Extend5(16) + 5, 5, 255}); // index 0 of the first table
    }
    {
        SCOPED_TRACE("T mode");
        BlockBits b;
        // Red 30 + 3 overflows: R1 = 0b1011 from bits 60..59 and 57..56.
        b.Set(63, 61, 0b111).Set(60, 59, 0b10).Set(58, 58, 0).Set(57, 56, 0b11).Set(55, 52, 0x2).Set(51, 48, 0x3);
        b.Set(47, 44, 0x8).Set(43, 40, 0x8).Set(39, 36, 0x8).Set(35, 34, 0b10).Set(33, 33, 1).Set(32, 32, 1);
        b.Index(0, 0, 0).Index(1, 0, 1).Index(2, 0, 2).Index(3, 0, 3);
        DecompressETC2Block(b.value, rgb, nullptr, false);
        ExpectPixel(rgb, 0, 0, {0xBB, 0x22, 0x33});
        ExpectPixel(rgb, 1, 0, {0x88 + 32, 0x88 + 32, 0x88 + 32}); // distance index 0b101: 32
        ExpectPixel(rgb, 2, 0, {0x88, 0x88, 0x88});
        ExpectPixel(rgb, 3, 0, {0x88 - 32, 0x88 - 32, 0x88 - 32});
    }
    {
        SCOPED_TRACE("H mode");
        BlockBits b;
        // Green 30 + 2 overflows. C1 = (8, 7, 5), C2 = (2, 3, 4); C1 >= C2 sets the low distance bit.
        b.Set(63, 63, 0).Set(62, 59, 0x8).Set(58, 56, 0b011).Set(55, 53, 0b111).Set(52, 52, 1).Set(51, 51, 0);
        b.Set(50, 50, 0).Set(49, 47, 0b101).Set(46, 43, 0x2).Set(42, 39, 0x3).Set(38, 35, 0x4).Set(34, 34, 1);
        b.Set(33, 33, 1).Set(32, 32, 0);
        b.Index(0, 1, 0).Index(1, 1, 1).Index(2, 1, 2).Index(3, 1, 3);
        DecompressETC2Block(b.value, rgb, nullptr, false);
        ExpectPixel(rgb, 0, 1, {0x88 + 32, 0x77 + 32, 0x55 + 32});
        ExpectPixel(rgb, 1, 1, {0x88 - 32, 0x77 - 32, 0x55 - 32});
        ExpectPixel(rgb, 2, 1, {0x22 + 32, 0x33 + 32, 0x44 + 32});
        ExpectPixel(rgb, 3, 1, {0x22 - 32, 0x33 - 32, 0x44 - 32});
    }
    {
        SCOPED_TRACE("planar");
        BlockBits b;
        // Blue 31 + 1 overflows. O = (32, 96, 58), H = (63, 0, 0), V = (0, 127, 63).
        b.Set(62, 57, 32).Set(56, 56, 1).Set(54, 49, 32).Set(48, 48, 1).Set(47, 45, 0b111).Set(44, 43, 0b11);
        b.Set(42, 42, 0).Set(41, 39, 0b010).Set(38, 34, 0b11111).Set(33, 33, 1).Set(32, 32, 1);
        b.Set(31, 25, 0).Set(24, 19, 0).Set(18, 13, 0).Set(12, 6, 127).Set(5, 0, 63);
        DecompressETC2Block(b.value, rgb, nullptr, false);
        ExpectPixel(rgb, 0, 0, {130, 193, 235});
        ExpectPixel(rgb, 3, 0, {224, 48, 59});
        ExpectPixel(rgb, 0, 3, {33, 240, 250});
        ExpectPixel(rgb, 3, 3, {126, 95, 74});
    }
}

TEST(ETC2Decompression, PunchThroughAlpha)
{
    BlockBits b;
    b.Set(63, 59, 16).Set(58, 56, 0).Set(55, 51, 8).Set(50, 48, 0).Set(47, 43, 4).Set(42, 40, 0);
    b.Set(39, 37, 1).Set(36, 34, 1).Set(33, 33, 0).Set(32, 32, 0);
    b.Index(0, 0, 0).Index(1, 0, 1).Index(2, 0, 2).Index(3, 0, 3);
    uint8_t rgb[48], alpha[16];
    DecompressETC2Block(b.value, rgb, alpha, true);
    const RGB base = {Extend5(16), Extend5(8), Extend5(4)};
    ExpectPixel(rgb, 0, 0, base); // index 0 keeps the base colour
    ExpectPixel(rgb, 1, 0, {base.r + 17, base.g + 17, base.b + 17});
    ExpectPixel(rgb, 2, 0, {0, 0, 0});
    ExpectPixel(rgb, 3, 0, {base.r - 17, base.g - 17, base.b - 17});
    EXPECT_EQ(alpha[0], 255);
    EXPECT_EQ(alpha[1], 255);
    EXPECT_EQ(alpha[2], 0);
    EXPECT_EQ(alpha[3], 255);

    // Opaque: the usual modifiers and no transparent pixel.
    b.Set(33, 33, 1);
    DecompressETC2Block(b.value, rgb, alpha, true);
    ExpectPixel(rgb, 0, 0, {base.r + 5, base.g + 5, base.b + 5});
    ExpectPixel(rgb, 2, 0, {base.r - 5, base.g - 5, base.b - 5});
    EXPECT_EQ(alpha[2], 255);

    // Through the level decoder the transparent pixel is (0, 0, 0, 0).
    b.Set(33, 33, 0);
    uint8_t data[8];
    b.StoreBigEndian(data);
    uint32_t out[16];
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA1, 4, 4, reinterpret_cast<const uint32_t*>(data), 4, 4, out));
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&out[2]);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&out[1])[3], 255);
}

TEST(ETC2Decompression, EACAlpha)
{
    // Base 255, multiplier 15: positive modifiers clamp at 255. Indices run down the columns.
    uint8_t data[16];
    BlockBits alphaBlock;
    alphaBlock.Set(63, 56, 255).Set(55, 52, 15).Set(51, 48, 0);
    for (int i = 0; i < 16; ++i)
        alphaBlock.Set(47 - 3 * i, 45 - 3 * i, 7);           // +14
    alphaBlock.Set(47 - 3 * 4, 45 - 3 * 4, 0);               // pixel (1, 0): -3
    alphaBlock.Set(47 - 3 * 1, 45 - 3 * 1, 3);               // pixel (0, 1): -15
    alphaBlock.StoreBigEndian(data);
    BlockBits colour;
    colour.Set(33, 33, 1);
    colour.StoreBigEndian(data + 8);
    uint8_t out[64];
    DecompressETC2_RGBA8(out, data, 4, 4, 4, 4);
    EXPECT_EQ(out[0 * 4 + 3], 255);
    EXPECT_EQ(out[1 * 4 + 3], 255 - 45);
    EXPECT_EQ(out[4 * 4 + 3], 255 - 225);
    EXPECT_EQ(out[15 * 4 + 3], 255);

    // Negative results clamp at 0.
    alphaBlock.Set(63, 56, 10);
    alphaBlock.StoreBigEndian(data);
    DecompressETC2_RGBA8(out, data, 4, 4, 4, 4);
    EXPECT_EQ(out[4 * 4 + 3], 0);
    EXPECT_EQ(out[0 * 4 + 3], 10 + 14 * 15);
}

// A 6x6 level reads 2x2 blocks; of the last block only its top-left 2x2 pixels are written.
TEST(ETC2Decompression, EdgeBlocksAreClipped)
{
    std::vector<uint8_t> data(4 * 8);
    for (int k = 0; k < 4; ++k)
    {
        BlockBits b;
        b.Set(63, 60, uint64_t(k + 1)).Set(59, 56, uint64_t(k + 1)); // individual mode, uniform colour
        b.StoreBigEndian(&data[size_t(k * 8)]);
    }
    std::vector<uint32_t> out(6 * 6 + 4, 0xDEADBEEF);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 6, 6, reinterpret_cast<const uint32_t*>(data.data()), 6, 6, out.data()));
    auto red = [&](int x, int y) { return reinterpret_cast<const uint8_t*>(&out[size_t(y * 6 + x)])[0]; };
    // Index 0 of table 0 adds 2.
    EXPECT_EQ(red(0, 0), Extend4(1) + 2);
    EXPECT_EQ(red(5, 0), Extend4(2) + 2);
    EXPECT_EQ(red(0, 5), Extend4(3) + 2);
    EXPECT_EQ(red(4, 4), Extend4(4) + 2);
    EXPECT_EQ(red(5, 5), Extend4(4) + 2);
    for (size_t i = 36; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xDEADBEEFu);
}

TEST(TextureDecompression, UnsupportedFormatsWriteNothing)
{
    std::vector<uint8_t> data(256, 0x5A);
    const unsigned formats[] = {kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5, kTexFormatETC_RGB4, kTexFormatATC_RGB4,
                                kTexFormatEAC_R, kTexFormatEAC_RG, kTexFormatASTC_RGB_4x4, kTexFormatASTC_RGBA_12x12,
                                kTexFormatRGBA32, 0u, 1000u};
    for (unsigned format : formats)
    {
        std::vector<uint32_t> out(16, 0x12345678);
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, reinterpret_cast<const uint32_t*>(data.data()), 4, 4, out.data()))
            << format;
        EXPECT_FALSE(DecompressNativeTextureFormatWithMipLevel(format, 4, 4, 2, reinterpret_cast<const uint32_t*>(data.data()),
                                                               4, 4, out.data()));
        EXPECT_EQ(out, std::vector<uint32_t>(16, 0x12345678)) << format;
    }
}

namespace
{

// An opaque PVRTC block whose modulation selects colour A everywhere (weights 0).
void StorePVRTCBlock(uint8_t* out, uint32_t modulation, uint32_t colour)
{
    for (int i = 0; i < 4; ++i)
    {
        out[i] = uint8_t(modulation >> (8 * i));
        out[4 + i] = uint8_t(colour >> (8 * i));
    }
}

uint32_t OpaqueColours(int r5, int g5, int b4, int rB, int gB, int bB)
{
    uint32_t a = 0x8000u | uint32_t(r5 << 10) | uint32_t(g5 << 5) | uint32_t(b4 << 1);
    uint32_t b = 0x8000u | uint32_t(rB << 10) | uint32_t(gB << 5) | uint32_t(bB);
    return a | (b << 16);
}

} // namespace

// Blocks are stored twiddled: a 16x8 level at 4 bpp has 4x2 blocks, and block (x, y) is number
// (y & 1) | (x & 1) << 1 | (x >> 1) << 2. At a block's centre the pixel is that block's colour.
TEST(PVRTCDecompression, TwiddledBlockOrder)
{
    std::vector<uint8_t> data(8 * 8);
    for (int k = 0; k < 8; ++k)
        StorePVRTCBlock(&data[size_t(k * 8)], 0, OpaqueColours(k * 4, 31 - k, k, 0, 0, 0));
    std::vector<uint32_t> out(16 * 8, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 16, 8, reinterpret_cast<const uint32_t*>(data.data()), 16, 8,
                                              out.data()));
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 4; ++bx)
        {
            int k = (by & 1) | ((bx & 1) << 1) | ((bx >> 1) << 2);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&out[size_t((by * 4 + 2) * 16 + bx * 4 + 2)]);
            int blue5 = (k << 1) | (k >> 3);
            EXPECT_EQ(p[0], Extend5(k * 4)) << bx << "," << by;
            EXPECT_EQ(p[1], Extend5(31 - k)) << bx << "," << by;
            EXPECT_EQ(p[2], Extend5(blue5)) << bx << "," << by;
            EXPECT_EQ(p[3], 255) << bx << "," << by;
        }
}

TEST(PVRTCDecompression, ModulationModes)
{
    const uint32_t colours = OpaqueColours(31, 0, 0, 0, 31, 0); // A red, B green
    struct Case
    {
        const char* name;
        unsigned format;
        uint32_t modulation;
        bool modeFlag;
        uint8_t expected[4];
    };
    const Case cases[] = {
        {"4 bpp, weight 0", kTexFormatPVRTC_RGB4, 0x00000000, false, {255, 0, 0, 255}},
        {"4 bpp, weight 8", kTexFormatPVRTC_RGB4, 0xFFFFFFFF, false, {0, 255, 0, 255}},
        {"4 bpp, weight 3", kTexFormatPVRTC_RGB4, 0x55555555, false, {159, 95, 0, 255}},
        {"4 bpp punch-through, weight 4", kTexFormatPVRTC_RGBA4, 0x55555555, true, {127, 127, 0, 255}},
        {"4 bpp punch-through, alpha 0", kTexFormatPVRTC_RGBA4, 0xAAAAAAAA, true, {127, 127, 0, 0}},
        {"2 bpp direct, all B", kTexFormatPVRTC_RGB2, 0xFFFFFFFF, false, {0, 255, 0, 255}},
        {"2 bpp direct, all A", kTexFormatPVRTC_RGBA2, 0x00000000, false, {255, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool twoBpp = c.format == kTexFormatPVRTC_RGB2 || c.format == kTexFormatPVRTC_RGBA2;
        std::vector<uint8_t> data(4 * 8);
        for (int k = 0; k < 4; ++k)
            StorePVRTCBlock(&data[size_t(k * 8)], c.modulation, colours | (c.modeFlag ? 1u : 0u));
        int width = twoBpp ? 16 : 8, height = 8;
        std::vector<uint32_t> out(size_t(width * height), 0);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, width, height, reinterpret_cast<const uint32_t*>(data.data()), width,
                                                  height, out.data()));
        for (int i = 0; i < width * height; ++i)
        {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&out[size_t(i)]);
            ASSERT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>(c.expected, c.expected + 4)) << "pixel " << i;
        }
    }
}

TEST(PVRTCDecompression, GridSizes)
{
    // A 4x4 level at 4 bpp decodes from the minimum 2x2 grid; only 4x4 pixels are written, one row
    // every destination width.
    std::vector<uint8_t> data(4 * 8);
    for (int k = 0; k < 4; ++k)
        StorePVRTCBlock(&data[size_t(k * 8)], 0, OpaqueColours(31, 31, 15, 0, 0, 0));
    std::vector<uint32_t> out(6 * 5, 0x01020304);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 4, 4, reinterpret_cast<const uint32_t*>(data.data()), 6, 4,
                                              out.data()));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out[size_t(y * 6 + x)], (x < 4 && y < 4) ? 0xFFFFFFFFu : 0x01020304u) << x << "," << y;
    // Every block of that grid reaches the pixels: a black last block darkens the level.
    std::vector<uint8_t> darker = data;
    StorePVRTCBlock(&darker[3 * 8], 0, OpaqueColours(0, 0, 0, 0, 0, 0));
    std::vector<uint32_t> darkened(16, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 4, 4, reinterpret_cast<const uint32_t*>(darker.data()), 4, 4,
                                              darkened.data()));
    EXPECT_NE(darkened, std::vector<uint32_t>(16, 0xFFFFFFFFu));

    // 12x12 at 4 bpp would need 3x3 blocks, which the block order cannot index: refused.
    std::vector<uint8_t> nine(9 * 8, 0);
    std::vector<uint32_t> untouched(144, 0x77);
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, 12, 12, reinterpret_cast<const uint32_t*>(nine.data()), 12, 12,
                                               untouched.data()));
    EXPECT_EQ(untouched, std::vector<uint32_t>(144, 0x77));

    // 1024x512 at 2 bpp: 128x128 blocks.
    std::vector<uint8_t> large(size_t(CalculateImageSize(1024, 512, kTexFormatPVRTC_RGB2)), 0);
    ASSERT_EQ(large.size(), 128u * 128u * 8u);
    for (size_t k = 0; k < 128 * 128; ++k)
        StorePVRTCBlock(&large[k * 8], 0xFFFFFFFF, OpaqueColours(0, 0, 0, 0, 31, 0));
    std::vector<uint32_t> pixels(1024 * 512, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB2, 1024, 512, reinterpret_cast<const uint32_t*>(large.data()), 1024,
                                              512, pixels.data()));
    EXPECT_EQ(pixels.front(), 0xFF00FF00u);
    EXPECT_EQ(pixels.back(), 0xFF00FF00u);
}

// 2 bpp with interpolated modulation: stored values on a checkerboard (here weight 0 on even rows,
// 8 on odd rows), the others from their horizontal, vertical or four neighbours as the flags in
// modulation bits 0 and 20 choose.
TEST(PVRTCDecompression, InterpolatedModulationAtTwoBitsPerPixel)
{
    const uint32_t colours = OpaqueColours(31, 0, 0, 0, 31, 0) | 1u; // A red, B green, interpolated mode
    const uint32_t rows = 0xFF00FF00u;
    struct Case
    {
        const char* name;
        uint32_t modulation;
    };
    const Case cases[] = {{"four neighbours", rows}, {"horizontal", rows | 1u}, {"vertical", rows | 1u | (1u << 20)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data(4 * 8);
        for (int k = 0; k < 4; ++k)
            StorePVRTCBlock(&data[size_t(k * 8)], c.modulation, colours);
        std::vector<uint32_t> out(16 * 8, 0);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB2, 16, 8, reinterpret_cast<const uint32_t*>(data.data()), 16, 8,
                                                  out.data()));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                bool stored = ((x ^ y) & 1) == 0;
                int weight;
                if (c.modulation == rows)
                    weight = stored ? (y & 1) * 8 : 4;
                else if (c.modulation == (rows | 1u))
                    weight = (y & 1) * 8;
                else
                    weight = (x & 1) * 8;
                const uint8_t* p = reinterpret_cast<const uint8_t*>(&out[size_t(y * 16 + x)]);
                EXPECT_EQ(p[0], 255 * (8 - weight) / 8) << x << "," << y;
                EXPECT_EQ(p[1], 255 * weight / 8) << x << "," << y;
            }
    }
}

namespace
{

struct DXTCase
{
    const char* what;
    unsigned format;
    std::vector<uint8_t> block;
    // Pixels (x, y) = (0, 0), (1, 0), (2, 0), (3, 0), (0, 1) as RGBA.
    std::vector<std::array<int, 4>> expected;
};

} // namespace

// Colour end points 0xF800 (red) and 0x001F (blue) expand to (255, 0, 0) and (0, 0, 255); row 0
// takes indices 0, 1, 2, 3 (byte 0xE4) and row 1 starts with index 3.
TEST(TextureDecompression, DXTBlocksDecodeTheirPalettesAndAlpha)
{
    const std::vector<uint8_t> redBlue = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x03, 0, 0};
    const std::vector<uint8_t> blueRed = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x03, 0, 0};
    auto withAlpha = [](std::vector<uint8_t> alpha, const std::vector<uint8_t>& colour) {
        alpha.insert(alpha.end(), colour.begin(), colour.end());
        return alpha;
    };
    const DXTCase cases[] = {
        {"DXT1 four colours", kTexFormatDXT1, redBlue,
         {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}, {85, 0, 170, 255}}},
        // First end point not above the second: the mid colour and black, opaque (DXT1 is RGB).
        {"DXT1 three colours", kTexFormatDXT1, blueRed,
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}},
        // The colour block of DXT3 and DXT5 always has four colours, whatever the end point order.
        {"DXT3 explicit alpha", kTexFormatDXT3, withAlpha({0x10, 0x32, 0, 0, 0, 0, 0, 0}, blueRed),
         {{0, 0, 255, 0}, {255, 0, 0, 17}, {85, 0, 170, 34}, {170, 0, 85, 51}, {170, 0, 85, 0}}},
        // Alpha 200 and 60, indices 0, 1, 2, 7, then 4: six steps between them.
        {"DXT5 eight alphas", kTexFormatDXT5, withAlpha({200, 60, 0x88, 0x4E, 0, 0, 0, 0}, redBlue),
         {{255, 0, 0, 200}, {0, 0, 255, 60}, {170, 0, 85, 180}, {85, 0, 170, 80}, {85, 0, 170, 140}}},
        // Alpha 60 and 200 (not descending): four steps, then 0 and 255; indices 0, 1, 6, 7, then 4.
        {"DXT5 six alphas", kTexFormatDXT5, withAlpha({60, 200, 0x88, 0x4F, 0, 0, 0, 0}, redBlue),
         {{255, 0, 0, 60}, {0, 0, 255, 200}, {170, 0, 85, 0}, {85, 0, 170, 255}, {85, 0, 170, 144}}},
    };
    for (const DXTCase& c : cases)
    {
        std::vector<uint8_t> out(4 * 4 * 4, 0xCD);
        ASSERT_TRUE(DecompressTextureForUpload(c.format, 4, 4, reinterpret_cast<const uint32_t*>(c.block.data()), 4, 4,
                                               reinterpret_cast<uint32_t*>(out.data())))
            << c.what;
        for (size_t p = 0; p < c.expected.size(); ++p)
        {
            const size_t at = p < 4 ? p * 4 : 16;
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(out[at + ch], c.expected[p][ch]) << c.what << " pixel " << p << " channel " << ch;
        }
    }
}

// A 6 x 6 DXT1 level is 2 x 2 blocks; a 6 x 6 destination keeps only the visible part of the
// edge blocks, and an ETC1 block decodes as the ETC2 decoder reads its individual mode.
TEST(TextureDecompression, UploadDecodingClipsEdgeBlocksAndReadsETC1)
{
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
    std::vector<uint32_t> out(6 * 6 + 4, 0xDEADBEEF);
    ASSERT_TRUE(DecompressTextureForUpload(kTexFormatDXT1, 6, 6, reinterpret_cast<const uint32_t*>(blocks.data()), 6, 6,
                                           out.data()));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(out.data());
    for (int p = 0; p < 36; ++p)
        EXPECT_EQ(bytes[p * 4], 255) << p;
    for (size_t i = 36; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xDEADBEEFu);

    const uint8_t etc1[8] = {0xFF, 0x88, 0x00, 0x00, 0, 0, 0, 0};
    uint8_t pixel[16 * 4] = {};
    ASSERT_TRUE(DecompressTextureForUpload(kTexFormatETC_RGB4, 4, 4, reinterpret_cast<const uint32_t*>(etc1), 4, 4,
                                           reinterpret_cast<uint32_t*>(pixel)));
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{255, 138, 2, 255}));
    // Formats neither decoder knows still fail and write nothing.
    std::vector<uint32_t> untouched(16, 0x12345678);
    EXPECT_FALSE(DecompressTextureForUpload(kTexFormatASTC_RGB_4x4, 4, 4, untouched.data(), 4, 4, untouched.data()));
    EXPECT_EQ(untouched, std::vector<uint32_t>(16, 0x12345678));
}
