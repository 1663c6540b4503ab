/*
 * Checks how a gradient's separate colour and alpha keys are merged into one sorted list with
 * precomputed colours and time scales. The tests fill a GradientNEW, mostly through MakeGradient,
 * run InitializeOptimized and look at the resulting OptimizedGradient. Times are 16-bit, with
 * 65535 as the end of the gradient. Besides ordinary input, the tests cover shared times, too few
 * keys, counts above the array size and keys in descending order.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Math/Gradient.h"

namespace
{
struct ColorKey
{
    uint16_t time;
    uint8_t r, g, b;
};
struct AlphaKey
{
    uint16_t time;
    uint8_t a;
};

// Colour key i and alpha key i are written to different channels of the same entry, so the two
// lists may differ in length. Entries a list does not reach keep their defaults: with a single
// colour key, entry 1 stays white. Each list may hold at most eight keys, the size of the arrays.
GradientNEW MakeGradient(const std::vector<ColorKey>& colors, const std::vector<AlphaKey>& alphas)
{
    GradientNEW gradient;
    for (size_t i = 0; i < colors.size(); ++i)
    {
        gradient.m_ColorKeyTimes[i] = colors[i].time;
        gradient.m_KeyColors[i].r = colors[i].r;
        gradient.m_KeyColors[i].g = colors[i].g;
        gradient.m_KeyColors[i].b = colors[i].b;
    }
    for (size_t i = 0; i < alphas.size(); ++i)
    {
        gradient.m_AlphaKeyTimes[i] = alphas[i].time;
        gradient.m_KeyColors[i].a = alphas[i].a;
    }
    gradient.m_NumColorKeys = uint8_t(colors.size());
    gradient.m_NumAlphaKeys = uint8_t(alphas.size());
    return gradient;
}

TEST(GradientNEW, DefaultIsTwoWhiteOpaqueKeys)
{
    const GradientNEW gradient;
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    // A used key is white and opaque, so all four bytes are equal and the check does not depend on
    // channel order. The six unused entries must be zero too.
    const uint32_t words[8] = {0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0};
    const uint16_t times[8] = {0, 65535, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(gradient.m_KeyColors[i].GetUInt32(), words[i]) << i;
        EXPECT_EQ(gradient.m_ColorKeyTimes[i], times[i]) << i;
        EXPECT_EQ(gradient.m_AlphaKeyTimes[i], times[i]) << i;
    }
}

TEST(GradientNEW, InitializeOptimizedMergesKeysAndPrecomputesColours)
{
    struct Case
    {
        const char* name;
        GradientNEW gradient;
        std::vector<uint32_t> times;
        std::vector<ColorRGBA32> colors;
        // One scale per segment, so the list is one shorter than the times.
        std::vector<uint32_t> scales; // from entry 1
    };
    // The expected scales all equal floor(2^24 / segment length) + 1: a length of 32768 gives 513,
    // 100 gives 167773 and 1 gives 16777217. The expected colours fit a fraction in 1/256 steps
    // with the result floored. In "white to black inside", time 49151 is step 191 of 256, and 255
    // - 255 · 191 / 256 = 64.75 gives alpha 64.
    const Case cases[] = {
        // (255 − 0) · 128 / 256 = 127.5 must floor to 127 in both directions; (t − t0) · 65536
        // reaches 2^31 here.
        {"red to blue, alpha down and up",
         MakeGradient({{0, 255, 0, 0}, {65535, 0, 0, 255}}, {{0, 255}, {32768, 0}, {65535, 128}}),
         {0, 32768, 65535},
         {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(127, 0, 127, 0), ColorRGBA32(0, 0, 255, 128)},
         {513, 513}},
        // Before the first and after the last colour key the end colours hold.
        {"white to black inside",
         MakeGradient({{16384, 255, 255, 255}, {49151, 0, 0, 0}}, {{0, 255}, {65535, 0}}),
         {0, 16384, 49151, 65535},
         {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 191), ColorRGBA32(0, 0, 0, 64), ColorRGBA32(0, 0, 0, 0)},
         {1025, 513, 1025}},
        {"default", GradientNEW(), {0, 65535}, {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)}, {257}},
        // Shared times appear once; a single-unit segment gets the largest scale.
        {"shared and adjacent times",
         MakeGradient({{0, 0, 0, 0}, {100, 200, 100, 50}, {101, 10, 20, 30}}, {{0, 0}, {100, 255}, {65535, 0}}),
         {0, 100, 101, 65535},
         {ColorRGBA32(0, 0, 0, 0), ColorRGBA32(200, 100, 50, 255), ColorRGBA32(10, 20, 30, 255), ColorRGBA32(10, 20, 30, 0)},
         {167773, 16777217, 257}},
        // Fewer than two colour keys: white.
        {"one colour key", MakeGradient({{500, 1, 2, 3}}, {{0, 0}, {65535, 255}}), {0, 500, 65535},
         {ColorRGBA32(255, 255, 255, 0), ColorRGBA32(255, 255, 255, 0), ColorRGBA32(255, 255, 255, 255)},
         {33555, 258}},
    };
    for (const Case& c : cases)
    {
        OptimizedGradient optimized;
        c.gradient.InitializeOptimized(optimized);
        // Has to stop the test on a mismatch, because the loop uses the expected length to index
        // the result.
        ASSERT_EQ(optimized.keyCount, c.times.size()) << c.name;
        for (size_t k = 0; k < c.times.size(); ++k)
        {
            EXPECT_EQ(optimized.keyTimes[k], c.times[k]) << c.name << " key " << k;
            const ColorRGBA32 got = optimized.keyColors[k], want = c.colors[k];
            EXPECT_EQ(got, want) << c.name << " key " << k << ": got (" << int(got.r) << ", " << int(got.g) << ", "
                                 << int(got.b) << ", " << int(got.a) << ")";
            // Entry 0 has no segment before it, so its scale is left unchecked.
            if (k > 0)
            {
                EXPECT_EQ(optimized.timeScales[k], c.scales[k - 1]) << c.name << " scale " << k;
            }
        }
    }
}

TEST(GradientNEW, EightKeysOfEachKindMakeSixteenMergedKeys)
{
    GradientNEW gradient;
    for (int i = 0; i < 8; ++i)
    {
        // Colour times run 0, 8000, ... 56000 and alpha times 4000, 12000, ... 60000. No time is
        // shared, so nothing is merged away and the keys end up 4000 apart.
        gradient.m_ColorKeyTimes[i] = uint16_t(i * 8000);
        gradient.m_AlphaKeyTimes[i] = uint16_t(i * 8000 + 4000);
        gradient.m_KeyColors[i] = ColorRGBA32(uint8_t(i * 30), 0, 0, uint8_t(255 - i * 30));
    }
    gradient.m_NumColorKeys = gradient.m_NumAlphaKeys = 8;
    OptimizedGradient optimized;
    gradient.InitializeOptimized(optimized);
    ASSERT_EQ(optimized.keyCount, 16u);
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_EQ(optimized.keyTimes[k], k * 4000);
}

// Counts come from data files; anything above eight must not read past the key arrays or
// write past the sixteen merged entries (run under ASan).
TEST(GradientNEW, CountsAboveEightNeverReadOutOfRange)
{
    // One past the limit, the capacity of the merged list, and the largest value the 8-bit count
    // can hold.
    for (int count : {9, 16, 255})
    {
        GradientNEW gradient = MakeGradient({{0, 10, 20, 30}, {65535, 40, 50, 60}}, {{0, 70}, {65535, 80}});
        gradient.m_NumColorKeys = uint8_t(count);
        gradient.m_NumAlphaKeys = uint8_t(count);
        OptimizedGradient optimized;
        gradient.InitializeOptimized(optimized);
        EXPECT_LE(optimized.keyCount, 16u);
        // The six unused keys all sit at time 0 with colour 0.
        ASSERT_EQ(optimized.keyCount, 2u) << count;
        EXPECT_EQ(optimized.keyTimes[1], 65535u);
    }
}

TEST(GradientNEW, KeysOutOfTimeOrderStayWithinTheirColours)
{
    // Only damaged data has descending times; the result must still be a colour of the keys' range.
    GradientNEW gradient = MakeGradient({{60000, 0, 0, 0}, {1000, 255, 255, 255}}, {{50000, 0}, {100, 200}});
    OptimizedGradient optimized;
    gradient.InitializeOptimized(optimized);
    // Alpha is the channel worth checking: the colour keys span 0 to 255, so any byte lies in
    // their range, while alpha may not exceed 200. An interpolation that wrapped round could show
    // up as a larger value.
    for (uint32_t k = 0; k < optimized.keyCount; ++k)
        EXPECT_LE(optimized.keyColors[k].a, 200) << k;
}

} // namespace
