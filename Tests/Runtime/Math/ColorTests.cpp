/*
 * Checks colour and number conversions against tables of known values: the gamma and linear
 * transfer curves, floats to 16-bit halves, and float colours to packed bytes. The half converter
 * builds its lookup tables on first use, so its tests look at results, at the tables themselves
 * and at several threads making that first use together. The active colour space is global state
 * read through a registered function, which its test removes again at the end.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/FloatToHalf.h"

// Builds floats by bit pattern, which is how the table gets NaNs with chosen mantissa bits. The
// copy avoids reading an integer through a float pointer, which the language does not allow.
static float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

TEST(ColorSpaceConversion, TransferCurves)
{
    struct Case
    {
        float in;
        float expected;
    };
    // Negative input stays on the linear segment here and keeps its sign, while the opposite
    // direction cuts it to 0.
    const Case gammaToLinear[] = {
        { 0.5f, 0.2140411f },
        // The linear segment includes its bound.
        { 0.04045f, 0.0031308f },
        { 0.0f, 0.0f },
        { 1.0f, 1.0f },
        { 2.0f, 5.2780316f },
        { -0.5f, -0.5f / 12.92f },
    };
    // The tolerance is relative, so an expected 0 must be met exactly.
    for (const Case& c : gammaToLinear)
        EXPECT_NEAR(c.expected, ConvertGammaToLinear(c.in), 2e-6f * std::fabs(c.expected)) << c.in;
    // Exact equality shows that the bound takes the division and not the power branch, which would
    // give a slightly different number.
    EXPECT_EQ(0.04045f / 12.92f, ConvertGammaToLinear(0.04045f));

    const Case linearToGamma[] = {
        // The shortened exponent 0.41666 keeps the round trip from being exact.
        { 0.2140411f, 0.500006f },
        { -0.1f, 0.0f },
        { 0.0f, 0.0f },
        // No offset above 1.
        { 2.0f, 1.3348337f },
        { 0.0031308f, 0.0031308f * 12.92f },
        { 1.0f, 1.0f },
    };
    for (const Case& c : linearToGamma)
        EXPECT_NEAR(c.expected, ConvertLinearToGamma(c.in), 1e-6f) << c.in;
    EXPECT_NE(0.5f, ConvertLinearToGamma(ConvertGammaToLinear(0.5f)));

    // Colours convert red, green and blue; alpha stays.
    ColorRGBAf linear = GammaToLinearSpace(ColorRGBAf(0.5f, 0.04045f, 1.0f, 0.5f));
    // Red and alpha both start at 0.5, so an alpha converted by mistake would read about 0.214.
    EXPECT_EQ(ColorRGBAf(ConvertGammaToLinear(0.5f), ConvertGammaToLinear(0.04045f), 1.0f, 0.5f), linear);
    EXPECT_EQ(0.5f, LinearToGammaSpace(linear).a);
}

// The registered function takes no arguments, so the test passes it the value to return through
// this variable.
static int s_ColorSpace = kGammaColorSpace;
static int TestColorSpace()
{
    return s_ColorSpace;
}

TEST(ColorSpaceConversion, ActiveColorSpaceFollowsThePlayerSettings)
{
    EXPECT_EQ(-1, GetActiveColorSpace());
    SetValidatedColorSpaceSource(&TestColorSpace);
    EXPECT_EQ(0, GetActiveColorSpace());
    s_ColorSpace = kLinearColorSpace;
    // The variable changed without a new registration, so the source is asked again on each call
    // and its answer is not kept.
    EXPECT_EQ(1, GetActiveColorSpace());
    // The source is global. Left registered, it would break the check for -1 at the top when the
    // test runs again in the same process.
    SetValidatedColorSpaceSource(nullptr);
    EXPECT_EQ(-1, GetActiveColorSpace());
}

TEST(FloatToHalfConverter, ConversionTable)
{
    struct Case
    {
        float in;
        unsigned short expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // For 1.0 the exponent field 127 becomes 15, and 15 << 10 is 0x3C00. One and a half units
    // above 1 gives 0x3C01, where rounding to nearest even would give 0x3C02.
    const Case cases[] = {
        { 1.0f, 0x3C00 },
        { -2.0f, 0xC000 },
        { 65504.0f, 0x7BFF },
        { 65536.0f, 0x7C00 },
        // Truncated, not rounded up to 0x3C01 (and not rounded to nearest even).
        { 1.0009765f, 0x3C00 },
        { 65519.0f, 0x7BFF },
        { 1.0f + 0.0009765625f * 1.5f, 0x3C01 },
        { 0.0f, 0x0000 },
        { -0.0f, 0x8000 },
        // Denormal halves from 2^−24 up to the smallest normal, signed zero below.
        { 5.9604645e-08f, 0x0001 },
        { 2.9e-08f, 0x0000 },
        { -5.9604645e-08f, 0x8001 },
        { 6.1035156e-05f, 0x0400 },
        { 6.0975552e-05f, 0x03FF },
        { 1e-30f, 0x0000 },
        { inf, 0x7C00 },
        { -inf, 0xFC00 },
        { 1e10f, 0x7C00 },
        { -1e10f, 0xFC00 },
        // NaNs keep the top ten mantissa bits, so a NaN without them becomes infinity.
        { FromBits(0x7FC00000), 0x7E00 },
        { FromBits(0x7F800001), 0x7C00 },
        { FromBits(0xFFFFFFFF), 0xFFFF },
    };

    // The braces zero the object, so tablesReady starts false and the first Convert has to build
    // the tables.
    FloatToHalfConverter converter {};
    EXPECT_FALSE(converter.tablesReady);
    for (const Case& c : cases)
    {
        // A value no case expects, so a call that writes nothing is noticed.
        unsigned short out = 0xABCD;
        converter.Convert(c.in, out);
        EXPECT_EQ(c.expected, out) << std::hex << "input bits 0x" << [&] {
            uint32_t b;
            std::memcpy(&b, &c.in, 4);
            return b;
        }();
    }
    EXPECT_TRUE(converter.tablesReady);

    std::vector<float> inputs;
    for (const Case& c : cases)
        inputs.push_back(c.in);
    // The extra last element is a guard: the bulk call must leave it alone, and so must a call
    // with count 0 that points straight at it.
    std::vector<unsigned short> outputs(inputs.size() + 1, 0xABCD);
    g_FloatToHalf.Convert(inputs.size(), inputs.data(), outputs.data());
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(cases[i].expected, outputs[i]) << "index " << i;
    EXPECT_EQ(0xABCD, outputs.back());
    g_FloatToHalf.Convert(0, inputs.data(), outputs.data() + inputs.size());
    EXPECT_EQ(0xABCD, outputs.back());
}

TEST(FloatToHalfConverter, PrecomputedTables)
{
    FloatToHalfConverter converter {};
    converter.InitializePrecomputeTables();
    ASSERT_TRUE(converter.tablesReady);
    struct Row
    {
        int index;
        uint16_t base;
        uint8_t shift;
    };
    // The index is the float's exponent field. For positive input the half is the base plus the
    // mantissa shifted right, and a shift of 24 drops all 23 mantissa bits. Row 112 covers the
    // largest denormals: 0x0200 plus the top nine bits reaches 0x03FF. Row 255 shifts by 13, which
    // keeps the top ten bits of a NaN.
    const Row rows[] = {
        { 0, 0, 24 }, { 102, 0, 24 }, { 103, 0x0001, 23 }, { 112, 0x0200, 14 }, { 113, 0x0400, 13 },
        { 127, 0x3C00, 13 }, { 142, 0x7800, 13 }, { 143, 0x7C00, 24 }, { 254, 0x7C00, 24 }, { 255, 0x7C00, 13 },
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(r.base, converter.halfBase[r.index]) << r.index;
        EXPECT_EQ(r.shift, converter.mantissaShift[r.index]) << r.index;
    }
}

TEST(FloatToHalfConverter, ConcurrentFirstUseAgreesWithSingleThread)
{
    std::vector<float> inputs;
    // The values run from about -74500 to 74463, past the largest half of 65504, so both
    // infinities occur.
    for (int i = -2000; i < 2000; ++i)
        inputs.push_back(float(i) * 37.25f + float(i) * 1e-6f);
    FloatToHalfConverter reference {};
    std::vector<unsigned short> expected(inputs.size());
    reference.Convert(inputs.size(), inputs.data(), expected.data());

    for (int round = 0; round < 20; ++round)
    {
        // A new converter each round, so its tables are unbuilt when the four threads start. Each
        // thread writes to its own result vector, and the tables are all they share for writing.
        FloatToHalfConverter shared {};
        std::vector<std::vector<unsigned short>> results(4, std::vector<unsigned short>(inputs.size()));
        std::vector<std::thread> threads;
        for (auto& result : results)
            threads.emplace_back([&] { shared.Convert(inputs.size(), inputs.data(), result.data()); });
        // The joins come before any ASSERT, because an early return with a thread still joinable
        // would end the process.
        for (std::thread& t : threads)
            t.join();
        for (const auto& result : results)
            ASSERT_EQ(expected, result);
        ASSERT_TRUE(shared.tablesReady);
    }
}

TEST(ColorRGBA32, SetClampsAndRounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ColorRGBA32 c(ColorRGBAf(-0.5f, 0.5f, 2.0f, nan));
    // 0.5 * 255 is 127.5 and rounds up to 128; NaN becomes 0. Below, 0.998 * 255 is 254.49 and
    // gives 254.
    EXPECT_EQ(ColorRGBA32(0, 128, 255, 0), c);
    c.Set(ColorRGBAf(1.0f / 255.0f, 0.998f, 0.001f, 1.0f));
    EXPECT_EQ(ColorRGBA32(1, 254, 0, 255), c);

    // r sits in the low byte of the little-endian word.
    EXPECT_EQ(0x44332211u, ColorRGBA32(0x11, 0x22, 0x33, 0x44).GetUInt32());
    EXPECT_EQ(ColorRGBA32(0x11, 0x22, 0x33, 0x44), ColorRGBA32(0x44332211u));
}
