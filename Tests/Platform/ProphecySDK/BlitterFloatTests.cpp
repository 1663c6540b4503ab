/*
 * Checks how Surface::BlitImage converts and stretches pixels when float or half formats are
 * involved. The tests lay small surfaces over local buffers, blit between them and read the
 * results straight from those buffers, because a surface writes into the memory it is given. The
 * fixture redirects the log into g_Messages for the length of a test, so a supported blit can be
 * required to stay silent and a refused one to log one exact message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ProphecySDK/Half.h"
#include "Platform/ProphecySDK/ImagingLog.h"
#include "Platform/ProphecySDK/Surface.h"
#include "Tests/Platform/ProphecySDK/ImagingFormats.h"

using namespace ImagingTest;
using prcore::Surface;

namespace
{

const float kByte = 0.003921569f;
const char kOnlyRGBAFloat[] = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char kDifferentFormats[] = "Bilinear floating-point blitter is not supported for different pixel formats";

// Lives at namespace scope because the handler set in SetUp is a lambda without captures. SetUp
// empties it, so messages don't carry over between tests.
std::vector<std::string> g_Messages;

class BlitterFloat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Messages.clear();
        m_Previous = prcore::SetLogHandler([](const char* message) { g_Messages.push_back(message); });
    }
    void TearDown() override { prcore::SetLogHandler(m_Previous); }

    prcore::LogHandler m_Previous = nullptr;
};

// Matches kARGBFloat in memory: 16 bytes with alpha first, so the brace lists in these tests read
// a, r, g, b and not r, g, b, a.
struct ARGBf
{
    float a, r, g, b;
};

// The surface points into the vector, so the vector must outlive it and must not be resized while
// it is in use. Elements already there survive the resize; new ones are zero.
Surface FloatSurface(std::vector<ARGBf>& pixels, int width, int height)
{
    pixels.resize(size_t(width) * size_t(height));
    return Surface(width, height, width * 16, kARGBFloat, pixels.data());
}

} // namespace

TEST_F(BlitterFloat, IntegerAndFloatConversions)
{
    // RGB24 to four floats: absent alpha reads as 255.
    uint8_t rgb[3] = {200, 100, 0};
    std::vector<ARGBf> f;
    FloatSurface(f, 1, 1).BlitImage(Surface(1, 1, 3, kRGB24, rgb), Surface::kBlitCopy);
    // The expected values repeat the multiplication by kByte so that exact float equality holds;
    // the same ratio written another way could differ in the last bit.
    EXPECT_EQ(f[0].a, 1.0f * 255.0f * kByte);
    EXPECT_EQ(f[0].r, 200.0f * kByte);
    EXPECT_EQ(f[0].g, 100.0f * kByte);
    EXPECT_EQ(f[0].b, 0.0f);
    EXPECT_NEAR(f[0].r, 0.7843f, 1e-4f);

    // Back to ARGB32, clamped and rounded; NaN has no byte value and gives 0.
    f = {{1.5f, -0.2f, 0.5f, 1.0f}, {0.2f, 0.0f, std::nanf(""), 0.998f}};
    uint8_t argb[8] = {};
    Surface(2, 1, 8, kARGB32, argb).BlitImage(Surface(2, 1, 32, kARGBFloat, f.data()), Surface::kBlitCopy);
    // Each value is scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.2 gives 51, 0.998
    // gives 254.49 and so 254. The 1.5 and -0.2 are held to 255 and 0.
    const uint8_t expected[8] = {255, 0, 128, 255, 51, 0, 0, 254};
    EXPECT_EQ(0, std::memcmp(argb, expected, 8));

    // RGBA32 is not a direct layout: it goes through B G R A and lands in R G B A halves.
    uint8_t rgba[4] = {10, 20, 30, 255};
    uint16_t halves[4] = {};
    Surface(1, 1, 8, kRGBAHalf, halves).BlitImage(Surface(1, 1, 4, kRGBA32, rgba), Surface::kBlitCopy);
    EXPECT_EQ(halves[0], prcore::FloatToHalf(10 * kByte));
    EXPECT_EQ(halves[1], prcore::FloatToHalf(20 * kByte));
    EXPECT_EQ(halves[2], prcore::FloatToHalf(30 * kByte));
    EXPECT_EQ(halves[3], 0x3C00);

    // Halves to RGB565 through the intermediate layout.
    uint8_t rgb565[2] = {};
    const uint16_t red[4] = {0x3C00, 0, 0, 0x3C00};
    Surface(1, 1, 2, kRGB565, rgb565).BlitImage(Surface(1, 1, 8, kRGBAHalf, const_cast<uint16_t*>(red)), Surface::kBlitCopy);
    EXPECT_EQ(rgb565[1], 0xF8);
    EXPECT_EQ(rgb565[0], 0x00);
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(BlitterFloat, LayoutCopiesBetweenFloatAndHalf)
{
    // About 1/3, then -2, the smallest denormal (2^-24) and the largest finite half (65504).
    // Nothing may be clamped to the 0 to 1 range between float layouts.
    const uint16_t halves[4] = {0x3555, 0xC000, 0x0001, 0x7BFF}; // R G B A
    std::vector<ARGBf> f;
    FloatSurface(f, 1, 1).BlitImage(Surface(1, 1, 8, kRGBAHalf, const_cast<uint16_t*>(halves)), Surface::kBlitCopy);
    EXPECT_EQ(f[0].r, prcore::HalfToFloat(0x3555));
    EXPECT_EQ(f[0].g, -2.0f);
    EXPECT_EQ(f[0].b, 0x1p-24f);
    EXPECT_EQ(f[0].a, 65504.0f);

    f[0] = {1.0f, 1.0f / 3.0f, 0.5f, 2.0f};
    uint16_t back[4] = {};
    Surface(1, 1, 8, kRGBAHalf, back).BlitImage(Surface(1, 1, 16, kARGBFloat, f.data()), Surface::kBlitCopy);
    const uint16_t expected[4] = {0x3555, 0x3800, 0x4000, 0x3C00};
    EXPECT_EQ(0, std::memcmp(back, expected, 8));
}

TEST_F(BlitterFloat, BilinearStretchOfFourFloats)
{
    // 4x4 to 2x2 averages each 2x2 block.
    std::vector<ARGBf> big, small;
    Surface source = FloatSurface(big, 4, 4);
    for (int i = 0; i < 16; ++i)
        big[size_t(i)] = {float(i), float(i * 2), float(i % 3), 1.0f};
    Surface half = FloatSurface(small, 2, 2);
    half.BlitImage(source, Surface::kBlitBilinearScale);
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 2; ++x)
        {
            ARGBf sum = {0, 0, 0, 0};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                {
                    // For x = 1, y = 0 this visits source pixels 2, 3, 6 and 7, whose alphas sum
                    // to 18, so 4.5 is expected.
                    const ARGBf& p = big[size_t((2 * y + j) * 4 + 2 * x + i)];
                    sum = {sum.a + p.a, sum.r + p.r, sum.g + p.g, sum.b + p.b};
                }
            const ARGBf& got = small[size_t(y * 2 + x)];
            EXPECT_FLOAT_EQ(got.a, sum.a / 4);
            EXPECT_FLOAT_EQ(got.r, sum.r / 4);
            EXPECT_FLOAT_EQ(got.g, sum.g / 4);
            EXPECT_FLOAT_EQ(got.b, sum.b / 4);
        }
    }

    // 2x2 to 3x3: the corners land on the corners, the centre blends all four equally.
    std::vector<ARGBf> corners = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, grown;
    // The mode is kBlitScale, not the bilinear one, yet the centre must come out blended: plain
    // scaling interpolates float pixels too.
    FloatSurface(grown, 3, 3).BlitImage(Surface(2, 2, 32, kARGBFloat, corners.data()), Surface::kBlitScale);
    EXPECT_EQ(grown[0].a, 1.0f);
    EXPECT_EQ(grown[2].r, 1.0f);
    EXPECT_EQ(grown[6].g, 1.0f);
    EXPECT_EQ(grown[8].b, 1.0f);
    EXPECT_EQ(grown[4].a, 0.25f);
    EXPECT_EQ(grown[4].r, 0.25f);
    EXPECT_EQ(grown[4].g, 0.25f);
    EXPECT_EQ(grown[4].b, 0.25f);

    // Scaling an integer source converts at the source size first, then stretches.
    uint8_t rgba[16] = {0, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    std::vector<ARGBf> one;
    FloatSurface(one, 1, 1).BlitImage(Surface(2, 2, 8, kRGBA32, rgba), Surface::kBlitBilinearScale);
    EXPECT_FLOAT_EQ(one[0].r, 255 * kByte / 4);
    EXPECT_FLOAT_EQ(one[0].a, 255 * kByte);
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(BlitterFloat, StretchRefusalsLeaveTheDestinationAlone)
{
    struct Case
    {
        PixelFormat destination, source;
        const char* message;
    };
    // Matching formats are not enough: half to half is refused as well, since only the four-float
    // layout can be stretched. A half paired with an integer format gets that same message, while
    // a half paired with the four-float layout gets the one about different formats.
    const Case cases[] = {
        {kRGBAHalf, kRGBAHalf, kOnlyRGBAFloat},
        {kRGBA32, kRGBAHalf, kOnlyRGBAFloat},
        {kRGBAHalf, kRGBA32, kOnlyRGBAFloat},
        {kRGBAHalf, kARGBFloat, kDifferentFormats},
        {kARGBFloat, kRGBAHalf, kDifferentFormats},
    };
    for (const Case& c : cases)
    {
        g_Messages.clear();
        std::vector<uint8_t> source(4 * 4 * 16, 0x3C);
        // Sized for the widest format, 16 bytes a pixel, so the comparison also covers the bytes
        // past a narrower destination surface.
        std::vector<uint8_t> destination(2 * 2 * 16, 0xA5);
        Surface(2, 2, 2 * c.destination.GetBytes(), c.destination, destination.data())
            .BlitImage(Surface(4, 4, 4 * c.source.GetBytes(), c.source, source.data()), Surface::kBlitBilinearScale);
        EXPECT_EQ(destination, std::vector<uint8_t>(2 * 2 * 16, 0xA5));
        ASSERT_EQ(g_Messages.size(), 1u);
        EXPECT_EQ(g_Messages[0], c.message);
    }
}

// Float views clipped out of a wider image step by the pixel size, not by pitch / width.
TEST_F(BlitterFloat, ClippedFloatViewsConvertTheirOwnPixels)
{
    std::vector<ARGBf> wide;
    FloatSurface(wide, 4, 2);
    for (int i = 0; i < 8; ++i)
        wide[size_t(i)] = {1.0f, float(i) / 8.0f, 0.0f, 0.0f};
    // Starts at pixel 1 of a 4-wide image. The pitch is 64 bytes for 2 pixels, so pitch / width
    // would give 32 instead of the real pixel size of 16.
    Surface view(2, 2, 4 * 16, kARGBFloat, &wide[1]);
    uint8_t rgba[16] = {};
    Surface(2, 2, 8, kRGBA32, rgba).BlitImage(view, Surface::kBlitCopy);
    // Indices in the wide image of the view's pixels, row by row. Pixel 1 holds 0.125, which gives
    // 31.875 and rounds to 32.
    const int columns[4] = {1, 2, 5, 6};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(rgba[k * 4], uint8_t(std::floor(columns[k] / 8.0f * 255.0f + 0.5f))) << k;
}

// Only the overlap of a smaller float source reaches an integer destination that needs the
// intermediate layout; the rest keeps its bytes.
TEST_F(BlitterFloat, FloatToIndirectLayoutWritesOnlyTheOverlap)
{
    std::vector<ARGBf> one = {{1.0f, 1.0f, 1.0f, 1.0f}};
    std::vector<uint8_t> rgb565(2 * 2 * 2, 0x11);
    Surface(2, 2, 4, kRGB565, rgb565.data()).BlitImage(Surface(1, 1, 16, kARGBFloat, one.data()), Surface::kBlitCopy);
    const std::vector<uint8_t> expected = {0xFF, 0xFF, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
    EXPECT_EQ(rgb565, expected);
}
