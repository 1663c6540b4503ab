/*
 * Exercises the functions that read and write pixels in plain memory, using images of a few bytes
 * whose results can be worked out by hand. Coordinates pass through the wrap rule first, so that
 * is tested alone and then again through single reads, blended reads and writes; block access has
 * bounds checks in its place. The supported formats differ from one function to another, and each
 * table lists some that are refused. A refusal has to log its exact message and leave the
 * destination as it was, which the tests show by filling it beforehand with values that no
 * successful call would produce.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RuntimeFixture.h"

namespace
{

// Adds nothing to the base fixture; it gives the tests below their group name.
class ImagePixels : public RuntimeFixture
{
};

// Held as strings so that they compare directly with the list a LogCapture returns.
const std::string kGetMessage = kUnsupportedGetPixelOpFormatMessage;
const std::string kSetMessage = kUnsupportedSetPixelOpFormatMessage;

} // namespace

// Printed by the test framework when a comparison fails.
[[maybe_unused]] static std::ostream& operator<<(std::ostream& os, const ColorRGBA32& c)
{
    // The casts make the channels print as numbers; as bytes they would come out as characters.
    return os << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
}

TEST_F(ImagePixels, WrapRule)
{
    struct Case
    {
        int coordinate, size, wrap, expected;
    };
    // Repeat has to correct the negative remainder of C++: -5 % 4 is -1, and adding 4 gives 3.
    // INT_MIN % 3 is -2 and gives 1, a case that fails if the coordinate is negated first. A size
    // of 0 gives 0 instead of a division by zero, and a wrap value that is not known, 7, acts as
    // clamp.
    const Case cases[] = {
        {-1, 4, kTexWrapRepeat, 3}, {-4, 4, kTexWrapRepeat, 0}, {-5, 4, kTexWrapRepeat, 3}, {9, 4, kTexWrapRepeat, 1},
        {2, 4, kTexWrapRepeat, 2},  {5, 0, kTexWrapRepeat, 0},  {-1, 4, kTexWrapClamp, 0},  {9, 4, kTexWrapClamp, 3},
        {9, 4, 7, 3},               {3, 0, kTexWrapClamp, 0},   {INT_MIN, 3, kTexWrapRepeat, 1},
        {INT_MAX, 4, kTexWrapRepeat, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapPixelCoordinate(c.coordinate, c.size, c.wrap), c.expected)
            << c.coordinate << " in " << c.size << " wrap " << c.wrap;
}

// Single-pixel reads of every format, with the exact messages of the unsupported ones.
TEST_F(ImagePixels, GetImagePixel)
{
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> bytes;
        ColorRGBA32 expected;
        bool message;
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    // Packed formats are stored low byte first: {0x34, 0x12} is 0x1234, and each four-bit channel
    // is multiplied by 17 so that 15 becomes 255. {0x10, 0x84} is 0x8410 with channels 16, 32 and
    // 16. Widening repeats the top bits: 16 gives 128 + 4 = 132, while the six-bit 32 gives 128 +
    // 2 = 130. Formats that cannot be read return white along with the message.
    const Case cases[] = {
        {kTexFormatAlpha8, {77}, ColorRGBA32(255, 255, 255, 77), false},
        {kTexFormatARGB4444, {0xFF, 0xFF}, white, false},
        {kTexFormatARGB4444, {0x34, 0x12}, ColorRGBA32(2 * 17, 3 * 17, 4 * 17, 1 * 17), false},
        {kTexFormatRGBA4444, {0xFF, 0xFF}, white, false},
        {kTexFormatRGBA4444, {0x34, 0x12}, ColorRGBA32(1 * 17, 2 * 17, 3 * 17, 4 * 17), false},
        {kTexFormatRGB24, {1, 2, 3}, ColorRGBA32(1, 2, 3, 255), false},
        {kTexFormatRGBA32, {1, 2, 3, 4}, ColorRGBA32(1, 2, 3, 4), false},
        {kTexFormatARGB32, {1, 2, 3, 4}, ColorRGBA32(2, 3, 4, 1), false},
        {kTexFormatBGRA32, {1, 2, 3, 4}, ColorRGBA32(3, 2, 1, 4), false},
        {kTexFormatRGB565, {0x00, 0xF8}, ColorRGBA32(255, 0, 0, 255), false},
        {kTexFormatRGB565, {0xFF, 0xFF}, white, false},
        {kTexFormatRGB565, {0xE0, 0x07}, ColorRGBA32(0, 255, 0, 255), false},
        {kTexFormatRGB565, {0x10, 0x84}, ColorRGBA32(132, 130, 132, 255), false},
        {kTexFormatAlphaLum16, {1, 2}, white, true},
        {kTexFormatARGBFloat, std::vector<uint8_t>(16, 0), white, true},
        {kTexFormatPVRTC_RGB4, std::vector<uint8_t>(32, 0), white, true},
        {kTexFormatETC2_RGBA8, std::vector<uint8_t>(16, 0), white, true},
        {kTexFormatDXT1, std::vector<uint8_t>(8, 0), white, true},
        {kTexFormatDXT5, std::vector<uint8_t>(16, 0), white, true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(GetImagePixel(c.bytes.data(), 1, 1, c.format, kTexWrapRepeat, 0, 0), c.expected) << "format " << c.format;
        if (c.message)
        {
            EXPECT_EQ(log.Messages(), std::vector<std::string>{kGetMessage}) << "format " << c.format;
            // The list above compares only the text; this also checks that it was logged as an
            // error.
            EXPECT_TRUE(log.HasEntry(kGetMessage, kError));
        }
        else
        {
            EXPECT_EQ(log.EntryCount(), 0u) << "format " << c.format;
        }
    }

    // Reads follow the wrap rule: columns hold their index in red.
    const uint8_t row[4 * 3] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    // Each entry is the column, the wrap mode and the red expected. The call takes the wrap mode
    // before the coordinates, hence c[1] ahead of c[0].
    const int columns[][3] = {{-1, kTexWrapRepeat, 3}, {-5, kTexWrapRepeat, 3}, {9, kTexWrapRepeat, 1}, {9, kTexWrapClamp, 3}};
    for (const auto& c : columns)
        EXPECT_EQ(GetImagePixel(row, 4, 1, kTexFormatRGB24, c[1], c[0], 0).r, c[2]) << c[0];
}

TEST_F(ImagePixels, GetImagePixelBilinear)
{
    // Red is 0, 40, 80, 120 across; the row repeats below.
    const uint8_t rgba[32] = {0, 0, 0, 255, 40, 0, 0, 255, 80, 0, 0, 255, 120, 0, 0, 255,
                              0, 0, 0, 255, 40, 0, 0, 255, 80, 0, 0, 255, 120, 0, 0, 255};
    // A position is multiplied by the width with no half-pixel shift: 0.5 * 4 lands on column 2,
    // which holds 80, and 0.125 * 4 = 0.5 lies midway between 0 and 40. At 1.0 the column is 4,
    // which clamps to 3 or repeats to 0. Both rows are equal, so the vertical blend cannot affect
    // the result.
    LogCapture log;
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(rgba, 4, 2, kTexFormatRGBA32, kTexWrapClamp, 0.5f, 0.0f).r, 80 / 255.0f);
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(rgba, 4, 2, kTexFormatRGBA32, kTexWrapClamp, 1.0f, 0.0f).r, 120 / 255.0f);
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(rgba, 4, 2, kTexFormatRGBA32, kTexWrapRepeat, 1.0f, 0.0f).r, 0.0f);
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(rgba, 4, 2, kTexFormatRGBA32, kTexWrapClamp, 0.125f, 0.0f).r, 20 / 255.0f);
    // Negative positions floor towards minus infinity: -0.5 blends columns -1 (repeat: 3) and 0.
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(rgba, 4, 2, kTexFormatRGBA32, kTexWrapRepeat, -0.125f, 0.0f).r, 60 / 255.0f);
    EXPECT_EQ(log.EntryCount(), 0u);

    const ColorRGBAf white(1, 1, 1, 1);
    // Blended reads take fewer formats than single ones: GetImagePixel accepts the first three of
    // these.
    for (TextureFormat format : {kTexFormatRGB565, kTexFormatARGB4444, kTexFormatRGBA4444, kTexFormatDXT5, kTexFormatPVRTC_RGB4})
    {
        LogCapture failed;
        std::vector<uint8_t> data(64, 0);
        EXPECT_EQ(GetImagePixelBilinear(data.data(), 4, 4, format, kTexWrapClamp, 0.3f, 0.3f), white) << format;
        // A blend reads several pixels and may report more than once, so only the first message is
        // fixed. The assertion protects the index below.
        ASSERT_GE(failed.EntryCount(), 1u) << format;
        EXPECT_EQ(failed.Messages()[0], kGetMessage);
    }
}

TEST_F(ImagePixels, GetImagePixelBlock)
{
    // Low byte first, these are 0xF800, 0x07E0, 0x001F and 0xFFFF. Four different colours show
    // that the block is returned row by row.
    const uint8_t rgb565[8] = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF};
    ColorRGBAf colors[4];
    ASSERT_TRUE(GetImagePixelBlock(rgb565, 2, 2, kTexFormatRGB565, 0, 0, 2, 2, colors));
    EXPECT_EQ(colors[0], ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(colors[1], ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(colors[2], ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(colors[3], ColorRGBAf(1, 1, 1, 1));
    // Reading from column 1 must skip the 51: 102 / 255 is 0.4. The colour of an alpha-only pixel
    // is white.
    const uint8_t alpha[2] = {51, 102};
    ASSERT_TRUE(GetImagePixelBlock(alpha, 2, 1, kTexFormatAlpha8, 1, 0, 1, 1, colors));
    EXPECT_EQ(colors[0], ColorRGBAf(1, 1, 1, 0.4f));

    // Failures: the last broken bound's message only; nothing written to the colours.
    struct Case
    {
        TextureFormat format;
        int x, y, width, height;
        std::string message;
    };
    // A later check replaces the message of an earlier one. In the first case -1 is below 0, but
    // -1 + 6 = 5 also exceeds 4, and that is what gets reported. In the fourth, the vertical
    // overrun wins over the negative x.
    const Case cases[] = {
        {kTexFormatRGBA32, -1, 0, 6, 1, "Texture rectangle is out of bounds (-1 + 6 > 4)"},
        {kTexFormatRGBA32, 0, -2, 1, 1, "Texture rectangle is out of bounds (-2 < 0)"},
        {kTexFormatRGBA32, -3, 0, 1, 1, "Texture rectangle is out of bounds (-3 < 0)"},
        {kTexFormatRGBA32, -3, 1, 1, 4, "Texture rectangle is out of bounds (1 + 4 > 4)"},
        {kTexFormatRGBA32, 0, 0, 0, 1, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 1, -1, "Width and height must be positive"},
        {kTexFormatARGB4444, 0, 0, 1, 1, kGetMessage},
        {kTexFormatETC2_RGB, 0, 0, 1, 1, kGetMessage},
        {kTexFormatDXT1, 1, 1, 2, 2, kGetMessage},
        {kTexFormatDXT5, 0, 0, 4, 4, kGetMessage},
    };
    std::vector<uint8_t> data(4 * 4 * 4, 7);
    for (const Case& c : cases)
    {
        LogCapture log;
        ColorRGBAf untouched[16];
        // No pixel can read as -7, so one that was written to stands out.
        for (ColorRGBAf& u : untouched)
            u = ColorRGBAf(-7, -7, -7, -7);
        EXPECT_FALSE(GetImagePixelBlock(data.data(), 4, 4, c.format, c.x, c.y, c.width, c.height, untouched));
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(log.HasEntry(c.message, kError));
        for (const ColorRGBAf& u : untouched)
            EXPECT_EQ(u, ColorRGBAf(-7, -7, -7, -7));
    }

    // A DXT region too big for the stack scratch goes to the temporary allocator and fails alike.
    std::vector<uint8_t> big(64 * 64, 0);
    std::vector<ColorRGBAf> many(64 * 64);
    LogCapture log;
    EXPECT_FALSE(GetImagePixelBlock(big.data(), 64, 64, kTexFormatDXT1, 0, 0, 64, 64, many.data()));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{kGetMessage});
}

TEST_F(ImagePixels, SetImagePixel)
{
    struct Case
    {
        TextureFormat format;
        ColorRGBAf color;
        std::vector<uint8_t> bytes;
    };
    // Channels are clamped and then rounded to the nearest step: 1.2 gives 255, -0.3 gives 0, and
    // 0.5 * 255 = 127.5 gives 128. For RGB565, full red is 0xF800 and half green is 32 of 63,
    // which adds 0x0400; 0xFC00 is stored low byte first.
    const Case cases[] = {
        {kTexFormatRGBA32, ColorRGBAf(1.2f, -0.3f, 0.5f, 1.0f), {255, 0, 128, 255}},
        {kTexFormatARGB32, ColorRGBAf(1.2f, -0.3f, 0.5f, 0.2f), {51, 255, 0, 128}},
        {kTexFormatRGB24, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.0f), {26, 51, 77}},
        {kTexFormatAlpha8, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.6f), {153}},
        {kTexFormatRGB565, ColorRGBAf(1.0f, 0.5f, 0.0f, 0.0f), {0x00, 0xFC}},
    };
    for (const Case& c : cases)
    {
        // Four pixels of filler. Only the second may change, so a write to a wrong position or of
        // too many bytes shows up in the comparison.
        std::vector<uint8_t> pixels(4 * c.bytes.size(), 0xEE);
        ImageReference image(2, 2, int(2 * c.bytes.size()), c.format, pixels.data());
        // (-1, 2) wraps to (1, 0) when repeating.
        SetImagePixel(image, -1, 2, kTexWrapRepeat, c.color);
        std::vector<uint8_t> expected(4 * c.bytes.size(), 0xEE);
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + long(c.bytes.size()));
        EXPECT_EQ(pixels, expected) << "format " << c.format;
    }

    std::vector<uint8_t> bgra(16, 0xEE);
    // GetImagePixel can read BGRA32, but writing it is refused.
    ImageReference image(2, 2, 8, kTexFormatBGRA32, bgra.data());
    LogCapture log;
    SetImagePixel(image, 0, 0, kTexWrapClamp, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{kSetMessage});
    EXPECT_EQ(bgra, std::vector<uint8_t>(16, 0xEE));
    // A width of 0 leaves no pixel to write. The call returns without a message, so the count
    // stays at the one logged before.
    ImageReference empty(0, 2, 8, kTexFormatRGBA32, bgra.data());
    SetImagePixel(empty, 0, 0, kTexWrapClamp, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.EntryCount(), 1u);
}

TEST_F(ImagePixels, SetImagePixelBlock)
{
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(1, 0, 0, 1));
    struct Case
    {
        TextureFormat format;
        int x, y, width, height, count;
        std::string message;
    };
    // The first case breaks two rules and must report the format, not the size. A count of 15 is
    // one short of 4 * 4. At x = 1 a block 4 wide would end at column 5, outside the image.
    const Case cases[] = {
        {kTexFormatDXT1, 0, 0, 0, 0, 0, kSetMessage}, // the format is checked first
        {kTexFormatETC2_RGB, 0, 0, 4, 4, 16, kSetMessage},
        {kTexFormatRGBA32, 0, 0, 0, 4, 16, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 4, 4, 15, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 1, 0, 4, 4, 16, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, 0, -1, 1, 1, 16, "Texture rectangle is out of bounds"},
        {kTexFormatARGB4444, 0, 0, 1, 1, 16, kSetMessage},
        {kTexFormatBGRA32, 0, 0, 1, 1, 16, kSetMessage},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> pixels(4 * 4 * 4, 0xEE);
        LogCapture log;
        EXPECT_FALSE(SetImagePixelBlock(pixels.data(), 4, 4, c.format, c.x, c.y, c.width, c.height, c.count, colors.data()));
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(pixels, std::vector<uint8_t>(64, 0xEE));
    }

    // A 2x2 block at (1, 2) of a 4x4 RGB24 image, colours row by row.
    std::vector<uint8_t> pixels(4 * 4 * 3, 0);
    const ColorRGBAf block[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 1, 1)};
    ASSERT_TRUE(SetImagePixelBlock(pixels.data(), 4, 4, kTexFormatRGB24, 1, 2, 2, 2, 4, block));
    // Rows are 4 * 3 = 12 bytes long. The block starts at column 1, so its first colour begins at
    // byte 3 of row 2, and its second pair of colours goes to the same columns of row 3.
    const uint8_t* row2 = &pixels[2 * 12];
    const uint8_t* row3 = &pixels[3 * 12];
    EXPECT_EQ(std::vector<uint8_t>(row2, row2 + 12), (std::vector<uint8_t>{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(row3, row3 + 12), (std::vector<uint8_t>{0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0}));
}
