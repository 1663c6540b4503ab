/*
 * Runs image views, owned images and the free functions for mip chains, border padding and
 * compressed blocks over small CPU buffers, and compares the results byte for byte. Blits are
 * called on the destination with the source as argument, and a view built over a test's own vector
 * makes its writes show up directly in that vector. Buffers are often pre-filled with a marker
 * such as 0xEE or 0xCC, or made longer than needed, so that a skipped write or an overrun changes
 * a comparison. The owned-image tests also compare data pointers, because when a buffer is kept
 * and when it is replaced is part of the tested behaviour.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RuntimeFixture.h"

namespace
{

class ImageTest : public RuntimeFixture
{
};

// Steps by 7 modulo 256. As 7 is odd, no value repeats within 256 bytes, so in the short buffers
// used here a byte copied from the wrong offset cannot match by chance. Pattern(16, 100) runs 100,
// 107, ... up to 205.
std::vector<uint8_t> Pattern(size_t count, uint8_t start = 1)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(start + i * 7);
    return bytes;
}

} // namespace

TEST_F(ImageTest, ViewsKeepPixelsOnlyForBlitterFormats)
{
    uint8_t memory[64] = {};
    struct Case
    {
        int width, height;
        TextureFormat format;
        void* pixels;
        bool valid;
    };
    // Only validity and the stored fields are checked for these views, so the stride of width * 4
    // need not fit the format: 8 bytes is too little for two RGBAHalf pixels, yet that view counts
    // as valid.
    const Case cases[] = {
        {2, 2, kTexFormatRGBA32, memory, true},
        {2, 2, kTexFormatRGBAHalf, memory, true},
        {2, 2, kTexFormatARGBFloat, memory, true},
        {2, 2, kTexFormatBGR24, memory, true},
        {2, 2, kTexFormatDXT5, memory, false},
        {2, 2, kTexFormatAlphaLum16, memory, false},
        {2, 2, kTexFormatETC2_RGB, memory, false},
        {0, 2, kTexFormatRGBA32, memory, false},
        {2, -1, kTexFormatRGBA32, memory, false},
        {2, 2, kTexFormatRGBA32, nullptr, false},
    };
    for (const Case& c : cases)
    {
        ImageReference view(c.width, c.height, c.width * 4, c.format, c.pixels);
        EXPECT_EQ(view.IsValidImage(), c.valid) << c.width << "x" << c.height << " format " << c.format;
        // A view rejected for its format, size or null pointer still reports the width and format
        // it was given. ClipImage behaves differently and reports width 0 for an empty result.
        EXPECT_EQ(view.GetWidth(), c.width);
        EXPECT_EQ(view.GetFormat(), c.format);
    }

    // Blits from and into empty views change nothing.
    std::vector<uint8_t> dxt = Pattern(16), rgba = Pattern(16, 100);
    const std::vector<uint8_t> dxtBefore = dxt, rgbaBefore = rgba;
    ImageReference dxtView(4, 4, 0, kTexFormatDXT5, dxt.data());
    ImageReference rgbaView(2, 2, 8, kTexFormatRGBA32, rgba.data());
    // Points at the live rgba buffer on purpose: a blit that overlooked the zero width would alter
    // rgba and fail the comparison below.
    ImageReference zeroWidth(0, 2, 0, kTexFormatRGBA32, rgba.data());
    rgbaView.BlitImage(dxtView, ImageReference::kBlitBilinearScale);
    dxtView.BlitImage(rgbaView, ImageReference::kBlitCopy);
    zeroWidth.BlitImage(rgbaView);
    rgbaView.BlitImage(0, 0, dxtView);
    dxtView.FlipImageY();
    EXPECT_EQ(dxt, dxtBefore);
    EXPECT_EQ(rgba, rgbaBefore);
}

// Random RGBA32 pixels blitted into each integer format read back, through the independent
// single-pixel decoding, within half a step of each channel's precision: the formats handed to
// the imaging core put every channel where the texture format keeps it.
TEST_F(ImageTest, IntegerFormatsHoldRGBA32WithinTheirPrecision)
{
    struct Case
    {
        TextureFormat format;
        int bits[4]; // R, G, B, A; 0 reads back as 255
    };
    const Case cases[] = {
        {kTexFormatAlpha8, {0, 0, 0, 8}},   {kTexFormatARGB4444, {4, 4, 4, 4}}, {kTexFormatRGB24, {8, 8, 8, 0}},
        {kTexFormatRGBA32, {8, 8, 8, 8}},   {kTexFormatARGB32, {8, 8, 8, 8}},   {kTexFormatRGB565, {5, 6, 5, 0}},
        {kTexFormatRGBA4444, {4, 4, 4, 4}}, {kTexFormatBGRA32, {8, 8, 8, 8}},
    };
    const int width = 32, height = 8;
    std::vector<uint8_t> original(width * height * 4);
    // The fixed seed gives the same pixels on each run, so a failing pixel and channel can be
    // reproduced.
    std::mt19937 random(5);
    for (uint8_t& b : original)
        b = uint8_t(random());
    ImageReference source(width, height, width * 4, kTexFormatRGBA32, original.data());
    for (const Case& c : cases)
    {
        // The stride is packed, width * bpp with no padding, because GetImagePixel is given only
        // the width and height to find a pixel.
        const int bpp = GetBytesFromTextureFormat(c.format);
        std::vector<uint8_t> converted(size_t(width * height * bpp));
        ImageReference(width, height, width * bpp, c.format, converted.data()).BlitImage(source);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                ColorRGBA32 got = GetImagePixel(converted.data(), width, height, c.format, kTexWrapClamp, x, y);
                const uint8_t gotBytes[4] = {got.r, got.g, got.b, got.a};
                for (int ch = 0; ch < 4; ++ch)
                {
                    // A channel the format does not store must read as 255, whatever the source
                    // held: the colours of Alpha8, and the alpha of RGB24 and RGB565.
                    int want = c.bits[ch] == 0 ? 255 : original[size_t((y * width + x) * 4 + ch)];
                    // Half a quantisation step plus one for rounding. With 4 bits the step is 255
                    // / 15 = 17, so the tolerance is 17 / 2 + 1 = 9; 5 bits give 8 / 2 + 1 = 5 and
                    // 6 bits give 4 / 2 + 1 = 3. Channels of 8 bits and absent channels must match
                    // exactly.
                    int tolerance = c.bits[ch] == 0 || c.bits[ch] == 8 ? 0 : (255 / ((1 << c.bits[ch]) - 1)) / 2 + 1;
                    ASSERT_LE(std::abs(gotBytes[ch] - want), tolerance)
                        << "format " << c.format << " pixel " << x << "," << y << " channel " << ch;
                }
            }
    }

    // The blue-first 24-bit layout has no single-pixel read: it comes back through RGBA32.
    std::vector<uint8_t> bgr(width * height * 3), back(width * height * 4);
    ImageReference(width, height, width * 3, kTexFormatBGR24, bgr.data()).BlitImage(source);
    // Checks the swapped order on the raw bytes first. The round trip alone would also pass if
    // both directions wrongly kept red first.
    EXPECT_EQ(bgr[0], original[2]);
    EXPECT_EQ(bgr[2], original[0]);
    ImageReference(width, height, width * 4, kTexFormatRGBA32, back.data())
        .BlitImage(ImageReference(width, height, width * 3, kTexFormatBGR24, bgr.data()));
    // Compares three bytes per pixel, since the 24-bit format has no room for the source alpha.
    for (int i = 0; i < width * height; ++i)
        ASSERT_EQ(0, std::memcmp(&back[size_t(i * 4)], &original[size_t(i * 4)], 3)) << i;
}

// The bytes each format keeps in memory for one converted pixel, in the channel order and bit
// positions of its masks; the float formats by the order of their elements.
TEST_F(ImageTest, EachFormatLaysOutItsChannelsAsItsMasksSay)
{
    struct Case
    {
        TextureFormat format;
        uint8_t source[4]; // R, G, B, A
        std::vector<uint8_t> bytes;
    };
    // The 16-bit formats are words stored low byte first. For ARGB4444 the nibbles A=4, R=1, G=2,
    // B=3 form 0x4123, kept as 0x23, 0x41. For RGB565, 0x84 >> 3 = 16, 0x82 >> 2 = 32 and 0x08 >>
    // 3 = 1 form 16 << 11 | 32 << 5 | 1 = 0x8401, kept as 0x01, 0x84.
    const Case cases[] = {
        {kTexFormatAlpha8, {0x11, 0x22, 0x33, 0x44}, {0x44}},
        {kTexFormatARGB4444, {0x11, 0x22, 0x33, 0x44}, {0x23, 0x41}},
        {kTexFormatRGB24, {0x11, 0x22, 0x33, 0x44}, {0x11, 0x22, 0x33}},
        {kTexFormatRGBA32, {0x11, 0x22, 0x33, 0x44}, {0x11, 0x22, 0x33, 0x44}},
        {kTexFormatARGB32, {0x11, 0x22, 0x33, 0x44}, {0x44, 0x11, 0x22, 0x33}},
        {kTexFormatRGB565, {0x84, 0x82, 0x08, 0xFF}, {0x01, 0x84}},
        {kTexFormatBGR24, {0x11, 0x22, 0x33, 0x44}, {0x33, 0x22, 0x11}},
        {kTexFormatRGBA4444, {0x11, 0x22, 0x33, 0x44}, {0x34, 0x12}},
        {kTexFormatBGRA32, {0x11, 0x22, 0x33, 0x44}, {0x33, 0x22, 0x11, 0x44}},
    };
    for (const Case& c : cases)
    {
        uint8_t source[4] = {c.source[0], c.source[1], c.source[2], c.source[3]};
        // No expected byte is 0xEE, so a byte the blit leaves unwritten makes the comparison fail.
        std::vector<uint8_t> out(c.bytes.size(), 0xEE);
        ImageReference(1, 1, int(out.size()), c.format, out.data())
            .BlitImage(ImageReference(1, 1, 4, kTexFormatRGBA32, source));
        EXPECT_EQ(out, c.bytes) << "format " << c.format;
    }

    // 128-bit floats hold A, R, G, B; 64-bit halves R, G, B, A (1.0 is 0x3C00).
    const uint8_t red[4] = {255, 0, 0, 0}, alpha[4] = {0, 0, 0, 255};
    for (const uint8_t* pixel : {red, alpha})
    {
        // Starts outside the 0 to 1 range that converted bytes can produce, so an element that was
        // not written stands out, zeros included.
        float floats[4] = {-1, -1, -1, -1};
        ImageReference(1, 1, 16, kTexFormatARGBFloat, floats)
            .BlitImage(ImageReference(1, 1, 4, kTexFormatRGBA32, const_cast<uint8_t*>(pixel)));
        const bool isRed = pixel == red;
        EXPECT_EQ(std::vector<float>(floats, floats + 4), (std::vector<float>{isRed ? 0.0f : 1.0f, isRed ? 1.0f : 0.0f, 0, 0}));
        uint16_t halves[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        ImageReference(1, 1, 8, kTexFormatRGBAHalf, halves)
            .BlitImage(ImageReference(1, 1, 4, kTexFormatRGBA32, const_cast<uint8_t*>(pixel)));
        EXPECT_EQ(std::vector<uint16_t>(halves, halves + 4),
                  (std::vector<uint16_t>{uint16_t(isRed ? 0x3C00 : 0), 0, 0, uint16_t(isRed ? 0 : 0x3C00)}));
    }
}

TEST_F(ImageTest, ClipImage)
{
    std::vector<uint8_t> pixels(8 * 8 * 4);
    ImageReference image(8, 8, 32, kTexFormatRGBA32, pixels.data());
    // The origin is clamped to 0 without shortening the rectangle: width 10 from x = -5 becomes
    // min(10, 8 - 0) = 8, not the 5 columns that a plain intersection would leave. The height is
    // min(10, 8 - 2) = 6.
    ImageReference clipped = image.ClipImage(-5, 2, 10, 10);
    EXPECT_EQ(clipped.GetWidth(), 8);
    EXPECT_EQ(clipped.GetHeight(), 6);
    EXPECT_EQ(clipped.GetRowBytes(), 32);
    EXPECT_EQ(clipped.GetImageData(), pixels.data() + 2 * 32);

    // Clipping copies no pixels: the result points into the parent's memory, here one row of 32
    // bytes plus three pixels of 4 bytes further on.
    ImageReference inner = image.ClipImage(3, 1, 2, 2);
    EXPECT_EQ(inner.GetImageData(), pixels.data() + 32 + 12);
    EXPECT_EQ(inner.GetWidth(), 2);

    ImageReference outside = image.ClipImage(9, 0, 4, 4);
    EXPECT_FALSE(outside.IsValidImage());
    EXPECT_EQ(outside.GetWidth(), 0);

    // A compressed format already makes the parent an empty view. Its clip keeps the format but
    // has zero width and zero row bytes.
    ImageReference fromEmpty = ImageReference(4, 4, 0, kTexFormatDXT1, pixels.data()).ClipImage(0, 0, 2, 2);
    EXPECT_FALSE(fromEmpty.IsValidImage());
    EXPECT_EQ(fromEmpty.GetFormat(), kTexFormatDXT1);
    EXPECT_EQ(fromEmpty.GetWidth(), 0);
    EXPECT_EQ(fromEmpty.GetRowBytes(), 0);
}

TEST_F(ImageTest, HalfSizeBilinearBlitAveragesBlocks)
{
    std::vector<uint8_t> source = Pattern(4 * 4 * 4), destination(2 * 2 * 4);
    ImageReference to(2, 2, 8, kTexFormatRGBA32, destination.data());
    // At exactly half size each destination pixel covers one 2x2 source block with equal weights,
    // so the result can be checked as a plain average.
    to.BlitImage(ImageReference(4, 4, 16, kTexFormatRGBA32, source.data()), ImageReference::kBlitBilinearScale);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        sum += source[size_t(((2 * y + j) * 4 + 2 * x + i) * 4 + c)];
                // Adding 2 before dividing by 4 rounds to nearest. The first byte averages source
                // bytes 0, 4, 16 and 20, which hold 1, 29, 113 and 141: the sum is 284, and 286 /
                // 4 = 71.
                EXPECT_EQ(destination[size_t((y * 2 + x) * 4 + c)], (sum + 2) / 4);
            }
}

TEST_F(ImageTest, FloatBlitterMessagesReachTheEngineLog)
{
    // Both buffers have constant contents, and the destination's 0x5A differs from the source's
    // 0x3C, so even a partial write would be seen by the last check.
    std::vector<uint8_t> source(4 * 4 * 8, 0x3C), destination(2 * 2 * 8, 0x5A);
    LogCapture log;
    ImageReference(2, 2, 16, kTexFormatRGBAHalf, destination.data())
        .BlitImage(ImageReference(4, 4, 32, kTexFormatRGBAHalf, source.data()), ImageReference::kBlitBilinearScale);
    EXPECT_TRUE(log.HasEntry("Bilinear floating-point blitter is only supported for RGBA float formats", kError));
    EXPECT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(destination, std::vector<uint8_t>(2 * 2 * 8, 0x5A));
}

// Follows one Image through several SetImage calls, where the last argument decides whether a
// larger buffer may stay in use. The closing checks reject bad formats and sizes at construction;
// a row of 2^28 pixels of 16 bytes would need 2^32 bytes, which wraps to 0 in 32 bits.
TEST_F(ImageTest, OwnedImages)
{
    Image image(64, 64, kTexFormatRGBA32);
    ASSERT_TRUE(image.IsValidImage());
    EXPECT_EQ(image.GetRowBytes(), 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
    uint8_t* first = image.GetImageData();
    // The slack after the last row is part of the buffer.
    std::memset(first, 0, 64 * 256 + 16);

    // 32x32 needs 4096 bytes and fits in the 16384 already held. With false as last argument the
    // buffer stays and only the size and stride change.
    image.SetImage(32, 32, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), first);
    EXPECT_EQ(image.GetRowBytes(), 128);
    image.SetImage(32, 32, kTexFormatRGBA32, true);
    EXPECT_EQ(image.GetImageData(), first); // same size
    // With true a smaller size no longer reuses the buffer, so pointers taken from GetImageData
    // earlier must be fetched again.
    image.SetImage(16, 16, kTexFormatRGBA32, true);
    EXPECT_NE(image.GetImageData(), first);
    image.SetImage(16, 16, kTexFormatDXT5, false);
    EXPECT_FALSE(image.IsValidImage()); // no format without pixel access keeps a buffer
    // An image that lost its pixels to an unsupported format can be used again after a SetImage
    // with a supported one.
    image.SetImage(4, 4, kTexFormatRGB24, false);
    EXPECT_TRUE(image.IsValidImage());

    EXPECT_FALSE(Image(4, 4, kTexFormatETC2_RGBA8).IsValidImage());
    EXPECT_FALSE(Image(0, 4, kTexFormatRGBA32).IsValidImage());
    // Row bytes beyond the 32-bit field are refused.
    EXPECT_FALSE(Image(1 << 28, 1, kTexFormatARGBFloat).IsValidImage());
}

TEST_F(ImageTest, ReformatImageFromItself)
{
    Image image(4, 4, kTexFormatRGBA32);
    // Red is the pixel index times 8, so the expected bytes below name the sampled pixels
    // directly.
    for (int i = 0; i < 16; ++i)
    {
        uint8_t* p = image.GetImageData() + i * 4;
        p[0] = uint8_t(i * 8);
        p[1] = 200;
        p[2] = 10;
        p[3] = 255;
    }
    // Source and destination are the same image, so the old pixels have to be read before their
    // buffer is given up. Columns and rows 1 and 3 of a 4-wide image are pixels 5, 7, 13 and 15.
    image.ReformatImage(2, 2, kTexFormatRGB24, ImageReference::kBlitScale);
    ASSERT_TRUE(image.IsValidImage());
    EXPECT_EQ(image.GetFormat(), kTexFormatRGB24);
    EXPECT_EQ(image.GetRowBytes(), 6);
    // Nearest samples at columns and rows 1 and 3.
    const uint8_t expected[12] = {5 * 8, 200, 10, 7 * 8, 200, 10, 13 * 8, 200, 10, 15 * 8, 200, 10};
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), expected, 12));
    uint8_t* kept = image.GetImageData();
    // Size and format already match, so the call must leave the buffer where it is.
    image.ReformatImage(2, 2, kTexFormatRGB24);
    EXPECT_EQ(image.GetImageData(), kept);
}

TEST_F(ImageTest, CreateMipMap)
{
    // 5x3x1: a 2x1 and a 1x1 level; pixel (x, y) has red 10x and green 10y.
    std::vector<uint8_t> chain(5 * 3 * 4 + 2 * 4 + 4 + 4, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            uint8_t* p = &chain[size_t((y * 5 + x) * 4)];
            p[0] = uint8_t(10 * x);
            p[1] = uint8_t(10 * y);
            p[2] = 0;
            p[3] = 255;
        }
    CreateMipMap(chain.data(), 5, 3, 1, kTexFormatRGBA32);
    // A plain 2x2 box would store red 5 and 25 and green 5; the values 8, 33 and 10 show that the
    // fifth column and third row count as well. The last level averages the pair before it: (8 +
    // 33) / 2 = 20.5 is stored as 21.
    const uint8_t levels[12] = {8, 10, 0, 255, 33, 10, 0, 255, 21, 10, 0, 255};
    // The first level takes 5 * 3 * 4 = 60 bytes and the two smaller ones 8 + 4, so the marker
    // checked next sits at byte 72.
    EXPECT_EQ(0, std::memcmp(&chain[60], levels, 12));
    EXPECT_EQ(chain[72], 0xEE);

    // 4x4x3: a 2x2x1 level from slices 0 and 1 (slice 2 unread), then 1x1x1.
    std::vector<uint8_t> volume(4 * 4 * 3 * 4 + 2 * 2 * 4 + 4 + 4, 0xEE);
    // The 250 of the last slice would pull the average far above 20 if that slice were read.
    const uint8_t sliceRed[3] = {10, 31, 250};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 16; ++i)
        {
            uint8_t* p = &volume[size_t((s * 16 + i) * 4)];
            p[0] = sliceRed[s];
            p[1] = uint8_t(i);
            p[2] = 0;
            p[3] = 255;
        }
    CreateMipMap(volume.data(), 4, 4, 3, kTexFormatRGBA32);
    for (int i = 0; i < 4; ++i)
    {
        // The average over two slices is truncated: 41 >> 1 = 20. The level starts after 4 * 4 * 3
        // * 4 = 192 bytes, the 1x1x1 level at 208 and the marker at 212.
        EXPECT_EQ(volume[size_t(192 + i * 4)], (10 + 31) >> 1) << i;
        EXPECT_EQ(volume[size_t(192 + i * 4 + 3)], 255) << i;
    }
    EXPECT_EQ(volume[208], 20);
    EXPECT_EQ(volume[212], 0xEE);

    // Compressed chains are left as they are.
    std::vector<uint8_t> dxt(32 + 8 + 8 + 8, 0x42);
    // The 56 bytes hold the whole DXT1 chain: four blocks for 8x8, then one 8-byte block each for
    // 4x4, 2x2 and 1x1.
    CreateMipMap(dxt.data(), 8, 8, 1, kTexFormatDXT1);
    EXPECT_EQ(dxt, std::vector<uint8_t>(56, 0x42));
}

TEST_F(ImageTest, PadImageBorder)
{
    // Used part 2x2 of a 4x3 RGBA32 image: row ends repeat, lower rows copy the last used row.
    std::vector<uint32_t> pixels = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0};
    ImageReference image(4, 3, 16, kTexFormatRGBA32, pixels.data());
    PadImageBorder(image, 2, 2);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4}));

    // Pixels of 16 bytes are repeated whole.
    struct Float4
    {
        float v[4];
    };
    std::vector<Float4> floats(3 * 2, Float4{{0, 0, 0, 0}});
    floats[0] = {{1, 2, 3, 4}};
    ImageReference wide(3, 2, 48, kTexFormatARGBFloat, floats.data());
    // With a used part of one pixel, padding right and then down has to fill all six pixels with
    // the first.
    PadImageBorder(wide, 1, 1);
    for (const Float4& f : floats)
        EXPECT_EQ(0, std::memcmp(f.v, floats[0].v, 16));
}

TEST_F(ImageTest, CompressedBlockCopies)
{
    // 8x8 DXT1 into 16x16: two block rows of 16 bytes copied, the rest of each row and the two
    // following rows zeroed.
    std::vector<uint8_t> source = Pattern(32);
    std::vector<uint8_t> dest(128, 0xCC);
    BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 8, 8, dest.data(), 16, 16, true);
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 32; ++i)
        {
            uint8_t expected = (row < 2 && i < 16) ? source[size_t(row * 16 + i)] : 0;
            EXPECT_EQ(dest[size_t(row * 32 + i)], expected) << row << "," << i;
        }
    // Without the clearing argument the same copy must leave the rest of each block row (byte 16)
    // and the rows below (byte 64) untouched, while the second source row still lands at the
    // destination stride of 32.
    std::fill(dest.begin(), dest.end(), 0xCC);
    BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 8, 8, dest.data(), 16, 16, false);
    EXPECT_EQ(dest[16], 0xCC);
    EXPECT_EQ(dest[64], 0xCC);
    EXPECT_EQ(dest[32], source[16]);

    // DXT5 blocks are 16 bytes.
    std::vector<uint8_t> dxt5 = Pattern(16), dxt5Dest(64, 0xCC);
    BlitCopyCompressedImage(kTexFormatDXT5, dxt5.data(), 4, 4, dxt5Dest.data(), 8, 8, true);
    EXPECT_EQ(0, std::memcmp(dxt5Dest.data(), dxt5.data(), 16));
    EXPECT_EQ(dxt5Dest[16], 0);

    // DXT1 to DXT5: an all-0xFF alpha block in front of each colour block.
    std::vector<uint8_t> dxt1 = Pattern(16), converted(3 * 16, 0xCC);
    // The source is two blocks wide and the destination row three, so the third block, from byte
    // 32 on, must keep its marker.
    BlitCopyCompressedDXT1ToDXT5(dxt1.data(), 8, 4, converted.data(), 12);
    for (int b = 0; b < 2; ++b)
    {
        EXPECT_EQ(std::vector<uint8_t>(converted.begin() + b * 16, converted.begin() + b * 16 + 8), std::vector<uint8_t>(8, 0xFF));
        EXPECT_EQ(0, std::memcmp(&converted[size_t(b * 16 + 8)], &dxt1[size_t(b * 8)], 8));
    }
    EXPECT_EQ(converted[32], 0xCC);
}

TEST_F(ImageTest, EveryBlockFormatCopiesBlocksOfItsOwnSize)
{
    // One 4x4 block into a two-block-wide row with the rest filled: the block, then one block of
    // zeros, and nothing written past the destination's row.
    const struct
    {
        TextureFormat format;
        size_t blockBytes;
    } cases[] = {{kTexFormatDXT1, 8},          {kTexFormatETC_RGB4, 8},  {kTexFormatATC_RGB4, 8},
                 {kTexFormatEAC_R, 8},         {kTexFormatEAC_R_SIGNED, 8}, {kTexFormatETC2_RGB, 8},
                 {kTexFormatETC2_RGBA1, 8},    {kTexFormatDXT5, 16},     {kTexFormatATC_RGBA8, 16},
                 {kTexFormatEAC_RG, 16},       {kTexFormatETC2_RGBA8, 16}, {kTexFormatASTC_RGB_4x4, 16}};
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> source = Pattern(16);
        std::vector<uint8_t> dest(32, 0xCC);
        BlitCopyCompressedImage(c.format, source.data(), 4, 4, dest.data(), 8, 4, true);
        for (size_t i = 0; i < dest.size(); ++i)
        {
            // An 8-byte format leaves bytes 16 to 31 as they were; for a 16-byte format the two
            // blocks fill all 32 bytes, so no marker remains to compare.
            const uint8_t expected = i < c.blockBytes ? source[i] : i < 2 * c.blockBytes ? 0 : 0xCC;
            EXPECT_EQ(dest[i], expected) << "format " << c.format << ", byte " << i;
        }
    }
}
