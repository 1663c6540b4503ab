/*
 * Tests Surface blits between integer pixel formats, covering conversion accuracy, nearest and
 * bilinear scaling, clipping, row flipping and empty surfaces. The tests build surfaces over
 * vectors or arrays, blit, then compare bytes with values worked out by hand or by a small
 * reference loop. Random input comes from fixed seeds, so a failure repeats on the next run.
 * Channels are numbered 0 to 3 as red, green, blue, alpha, which is also the byte order of
 * kRGBA32.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Platform/ProphecySDK/Surface.h"
#include "Tests/Platform/ProphecySDK/ImagingFormats.h"

using namespace ImagingTest;
using prcore::Surface;

namespace
{

struct NamedFormat
{
    const char* name;
    PixelFormat format;
};

// The order matters: HalfSizeBilinearAveragesEachBlock picks RGBA32, RGB565 and ARGB4444 by index
// (3, 5 and 1), so new formats belong at the end.
const NamedFormat kIntegerFormats[] = {
    {"Alpha8", kAlpha8},   {"ARGB4444", kARGB4444}, {"RGB24", kRGB24},         {"RGBA32", kRGBA32}, {"ARGB32", kARGB32},
    {"RGB565", kRGB565},   {"BGR24", kBGR24},       {"RGBA4444", kRGBA4444},   {"BGRA32", kBGRA32},
};

// A pitch of 0 means rows packed without padding. The vector only grows, and new bytes are zero;
// the surface points into it, so it must stay alive and keep its size while the surface is used.
Surface MakeSurface(std::vector<uint8_t>& pixels, int width, int height, const PixelFormat& format, int pitch = 0)
{
    if (pitch == 0)
        pitch = width * format.GetBytes();
    if (pixels.size() < size_t(pitch) * size_t(height))
        pixels.resize(size_t(pitch) * size_t(height), 0);
    return Surface(width, height, pitch, format, pixels.data());
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

} // namespace

// Every integer format keeps each of its channels within half a step of the channel's precision,
// channels it lacks come back as 255, and a second trip through the format changes nothing.
TEST(Surface, IntegerFormatsRoundTripRGBA32WithinTheirPrecision)
{
    const int width = 64, height = 4;
    std::vector<uint8_t> original = RandomBytes(width * height * 4, 1234);
    Surface source(width, height, width * 4, kRGBA32, original.data());
    for (const NamedFormat& f : kIntegerFormats)
    {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> narrow, back, narrowAgain;
        Surface middle = MakeSurface(narrow, width, height, f.format);
        Surface result = MakeSurface(back, width, height, kRGBA32);
        Surface middleAgain = MakeSurface(narrowAgain, width, height, f.format);
        // The order of these blits is the test: original to narrow, narrow to RGBA32, and back to
        // narrow. Precision may be lost only in the first step, so both narrow buffers must match
        // byte for byte.
        middle.BlitImage(source, Surface::kBlitCopy);
        result.BlitImage(middle, Surface::kBlitCopy);
        middleAgain.BlitImage(result, Surface::kBlitCopy);
        EXPECT_EQ(narrow, narrowAgain);
        for (int i = 0; i < width * height; ++i)
        {
            for (int c = 0; c < 4; ++c)
            {
                int bits = f.format.GetChannelBits(c);
                int got = back[i * 4 + c], want = original[i * 4 + c];
                if (bits == 0)
                {
                    ASSERT_EQ(got, 255) << "pixel " << i << " channel " << c;
                    continue;
                }
                // Half a step of the channel, plus one for rounding. With 5 bits a step is 255 /
                // 31 = 8, so a difference of 5 is allowed; 6 bits allow 3 and 4 bits allow 9.
                // Eight-bit channels must be exact.
                int tolerance = bits == 8 ? 0 : (255 / ((1 << bits) - 1)) / 2 + 1;
                ASSERT_LE(std::abs(got - want), tolerance) << "pixel " << i << " channel " << c;
            }
        }
    }
}

// Narrowing rounds to nearest; widening replicates the top bits.
TEST(Surface, ChannelNarrowingAndWidening)
{
    struct Case
    {
        PixelFormat format;
        uint8_t rgba[4];
        std::vector<uint8_t> narrowed;
        uint8_t widened[4];
    };
    // In the second row 128 becomes round(128 * 31 / 255) = 16 in five bits and 32 in six, packed
    // as 0x8410 and stored low byte first. Widening 16 (10000) appends its top three bits, giving
    // 10000100 = 132, and 32 gives 130. In the RGBA4444 row, 8 rounds down to 0 while 9 rounds up
    // to 1.
    const Case cases[] = {
        {kRGB565, {255, 0, 0, 7}, {0x00, 0xF8}, {255, 0, 0, 255}},
        {kRGB565, {128, 128, 128, 0}, {0x10, 0x84}, {132, 130, 132, 255}},
        {kARGB4444, {0xAA, 0x11, 0x00, 0xFF}, {0x10, 0xFA}, {0xAA, 0x11, 0x00, 0xFF}},
        {kRGBA4444, {8, 9, 247, 136}, {0xF8, 0x01}, {0x00, 0x11, 0xFF, 0x88}},
        {kAlpha8, {1, 2, 3, 77}, {77}, {255, 255, 255, 77}},
        {kBGR24, {1, 2, 3, 4}, {3, 2, 1}, {1, 2, 3, 255}},
    };
    for (const Case& c : cases)
    {
        uint8_t in[4];
        std::memcpy(in, c.rgba, 4);
        std::vector<uint8_t> middle(c.narrowed.size()), back(4);
        Surface(1, 1, int(middle.size()), c.format, middle.data()).BlitImage(Surface(1, 1, 4, kRGBA32, in), Surface::kBlitCopy);
        EXPECT_EQ(middle, c.narrowed);
        Surface(1, 1, 4, kRGBA32, back.data()).BlitImage(Surface(1, 1, int(middle.size()), c.format, middle.data()), Surface::kBlitCopy);
        EXPECT_EQ(back, std::vector<uint8_t>(c.widened, c.widened + 4));
    }
}

// Nearest sampling steps (source << 16) / destination from step / 2; converting formats while
// scaling samples the same pixels.
TEST(Surface, NearestScalePositionsFollowTheFixedPointRule)
{
    struct Case
    {
        int sourceWidth, destinationWidth;
        std::vector<int> columns;
    };
    // For 5 to 3 the step is 327680 / 3 = 109226, so samples fall at 54613, 163839 and 273065,
    // which are columns 0, 2 and 4. For 2 to 5 the third sample is 13107 + 2 * 26214 = 65535, one
    // short of column 1, so it still reads column 0.
    const Case cases[] = {
        {5, 3, {0, 2, 4}},
        {2, 5, {0, 0, 0, 1, 1}},
        {4, 2, {1, 3}},
        {3, 7, {0, 0, 1, 1, 1, 2, 2}},
    };
    for (const Case& c : cases)
    {
        for (int mode : {Surface::kBlitScale, Surface::kBlitBilinearScale})
        {
            std::vector<uint8_t> source(size_t(c.sourceWidth) * 4);
            // Red encodes its column as 10x + 1, which is never zero here, so an unwritten pixel
            // can't pass for column 0.
            for (int x = 0; x < c.sourceWidth; ++x)
                source[size_t(x) * 4] = uint8_t(x * 10 + 1);
            // A different destination format: bilinear then scales by nearest sample too.
            std::vector<uint8_t> destination(size_t(c.destinationWidth) * 4);
            Surface(c.destinationWidth, 1, c.destinationWidth * 4, kARGB32, destination.data())
                .BlitImage(Surface(c.sourceWidth, 1, c.sourceWidth * 4, kRGBA32, source.data()), Surface::BlitMode(mode));
            for (int x = 0; x < c.destinationWidth; ++x)
                EXPECT_EQ(destination[size_t(x) * 4 + 1], c.columns[size_t(x)] * 10 + 1)
                    << c.sourceWidth << "->" << c.destinationWidth << " column " << x << " mode " << mode;
        }
    }
}

TEST(Surface, HalfSizeBilinearAveragesEachBlock)
{
    for (const NamedFormat& f : {kIntegerFormats[3], kIntegerFormats[5], kIntegerFormats[1]})
    {
        SCOPED_TRACE(f.name);
        const int bytes = f.format.GetBytes();
        std::vector<uint8_t> source = RandomBytes(size_t(8 * 6 * bytes), 99);
        std::vector<uint8_t> destination(size_t(4 * 3 * bytes));
        Surface(4, 3, 4 * bytes, f.format, destination.data())
            .BlitImage(Surface(8, 6, 8 * bytes, f.format, source.data()), Surface::kBlitBilinearScale);
        // Loads a 2- or 4-byte pixel into the low end of a zeroed integer, which lines it up with
        // the format's masks on a little-endian machine.
        auto pixel = [&](const std::vector<uint8_t>& data, int width, int x, int y) {
            uint32_t v = 0;
            std::memcpy(&v, data.data() + (size_t(y) * width + x) * bytes, size_t(bytes));
            return v;
        };
        for (int y = 0; y < 3; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                uint32_t expected = 0;
                for (int c = 0; c < 4; ++c)
                {
                    uint32_t mask = f.format.GetMask(c);
                    if (mask == 0)
                        continue;
                    int shift = f.format.GetShift(c);
                    uint32_t sum = 0;
                    for (int j = 0; j < 2; ++j)
                        for (int i = 0; i < 2; ++i)
                            sum += (pixel(source, 8, 2 * x + i, 2 * y + j) & mask) >> shift;
                    // Averages at the channel's own width, with 2 added so that halves round up: a
                    // sum of 6 gives 2, a sum of 5 gives 1.
                    expected |= ((sum + 2) / 4) << shift;
                }
                EXPECT_EQ(pixel(destination, 4, x, y), expected) << x << "," << y;
            }
        }
    }
}

// Growing puts the source corners on the destination corners; 2 -> 3 blends the centre equally.
TEST(Surface, BilinearGrowKeepsCornersAndBlendsTheCentre)
{
    const uint8_t source[16] = {0, 10, 20, 255, 100, 30, 40, 255, 200, 50, 60, 0, 40, 70, 80, 0};
    uint8_t destination[36] = {};
    Surface(3, 3, 12, kRGBA32, destination)
        .BlitImage(Surface(2, 2, 8, kRGBA32, const_cast<uint8_t*>(source)), Surface::kBlitBilinearScale);
    const int corners[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0, std::memcmp(destination + (corners[k][1] * 3 + corners[k][0]) * 4, source + k * 4, 4)) << k;
    const uint8_t centre[4] = {(0 + 100 + 200 + 40 + 2) / 4, (10 + 30 + 50 + 70 + 2) / 4, (20 + 40 + 60 + 80 + 2) / 4,
                               (255 + 255 + 2) / 4};
    EXPECT_EQ(0, std::memcmp(destination + 16, centre, 4));
}

TEST(Surface, PositionedBlitWritesOnlyTheOverlap)
{
    std::vector<uint8_t> destination(4 * 4 * 4, 0xEE);
    std::vector<uint8_t> source(3 * 3 * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i);
    Surface to(4, 4, 16, kRGBA32, destination.data());
    // The 3x3 source covers x -1 to 1 and y 2 to 4, so only columns 0 and 1 of rows 2 and 3 are
    // hit. Its first column and last row are cut off; destination (0, 2) takes source pixel 1.
    to.BlitImage(-1, 2, Surface(3, 3, 12, kRGBA32, source.data()));
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t* got = destination.data() + (y * 4 + x) * 4;
            if (y >= 2 && x <= 1)
                EXPECT_EQ(0, std::memcmp(got, source.data() + ((y - 2) * 3 + x + 1) * 4, 4)) << x << "," << y;
            else
                EXPECT_EQ(got[0], 0xEE) << x << "," << y;
        }
    }
    std::vector<uint8_t> before = destination;
    // One blit starts just past the right edge and the other ends just before the top left corner;
    // edges that merely touch must count as no overlap.
    to.BlitImage(4, 0, Surface(3, 3, 12, kRGBA32, source.data()));
    to.BlitImage(-3, -3, Surface(3, 3, 12, kRGBA32, source.data()));
    EXPECT_EQ(destination, before);
}

TEST(Surface, FlipReversesRowsAndLeavesPaddingAlone)
{
    // Rows of 3 RGB24 pixels (9 bytes) in a pitch of 12.
    std::vector<uint8_t> pixels(12 * 3);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 12; ++i)
            pixels[size_t(y * 12 + i)] = uint8_t(i < 9 ? y * 16 + i : 0xAB);
    Surface(3, 3, 12, kRGB24, pixels.data()).FlipImageY();
    // Row 0 now holds 32 to 40 from the old row 2, the middle row stays where it was, and the
    // three bytes after each row must still read 0xAB.
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(pixels[size_t(y * 12 + i)], i < 9 ? (2 - y) * 16 + i : 0xAB) << y << "," << i;
}

TEST(Surface, EmptySurfacesAreLeftAlone)
{
    uint8_t source[16] = {1, 2, 3, 4};
    uint8_t destination[16] = {};
    const Surface empties[] = {
        Surface(0, 2, 8, kRGBA32, source),
        Surface(2, 2, 8, kRGBA32, nullptr),
        Surface(2, 2, 8, PixelFormat(), source),
    };
    // Each one is tried as source and then as destination. The destination array starts as zeros
    // and the source array with 1, so a first pixel copied either way would show in the checks
    // after the loop.
    for (const Surface& empty : empties)
    {
        Surface(2, 2, 8, kRGBA32, destination).BlitImage(empty, Surface::kBlitCopy);
        Surface target = empty;
        target.BlitImage(Surface(2, 2, 8, kRGBA32, destination), Surface::kBlitScale);
        target.FlipImageY();
    }
    EXPECT_EQ(destination[0], 0);
    EXPECT_EQ(source[0], 1);
    prcore::Bitmap none(0, 5, kRGBA32);
    EXPECT_TRUE(none.IsEmpty());
}
