#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Tests/Support/CurveScenarios.h"

namespace
{
using CurveScenarios::Key;

AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}

// A curve in the given mode whose max and min run linearly over [0, 1].
MinMaxCurve MakeMinMaxCurve(short mode, float scalar, float maxFrom, float maxTo, float minFrom, float minTo)
{
    MinMaxCurve c;
    c.m_Mode = mode;
    c.m_Scalar = scalar;
    c.m_Curves.max = MakeCurve({Key(0.0f, maxFrom, 0.0f, maxTo - maxFrom), Key(1.0f, maxTo, maxTo - maxFrom, 0.0f)});
    c.m_Curves.min = MakeCurve({Key(0.0f, minFrom, 0.0f, minTo - minFrom), Key(1.0f, minTo, minTo - minFrom, 0.0f)});
    return c;
}

// The recurrences written out independently, in 64-bit arithmetic reduced by hand.
struct ReferenceXorshift
{
    uint64_t s[4];
    explicit ReferenceXorshift(uint32_t seed)
    {
        s[0] = seed;
        for (int i = 1; i < 4; ++i)
            s[i] = (s[i - 1] * 1812433253ull + 1ull) & 0xFFFFFFFFull;
    }
    uint32_t Next()
    {
        const uint64_t t = (s[0] ^ (s[0] << 11)) & 0xFFFFFFFFull;
        const uint64_t w = s[3];
        const uint64_t next = (w ^ (w >> 19) ^ t ^ (t >> 8)) & 0xFFFFFFFFull;
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = next;
        return uint32_t(next);
    }
};

TEST(ParticleRand, SeedingAndDrawsFollowTheRecurrences)
{
    for (uint32_t seed : {0u, 1u, 0x591BC05Cu, 0xFFFFFFFFu})
    {
        Rand r(seed);
        ReferenceXorshift ref(seed);
        EXPECT_EQ(r.x, seed);
        EXPECT_EQ(r.w, uint32_t(ref.s[3]));
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(r.Get(), ref.Next()) << "seed " << seed << " draw " << i;
    }
    // Per-particle values depend on the seed and offset alone (wrapping add).
    EXPECT_EQ(GetParticleRandomFloat(0xFFFFFFFFu, 2u), Rand(1u).GetFloat());
}

TEST(ParticleRand, FloatSpansZeroToOneInclusive)
{
    // x = 0 makes t = 0; w ^ (w >> 19) = 0x7FFFFF for w = 0x7FFFF0.
    Rand r;
    r.x = 0;
    r.w = 0x7FFFF0u;
    EXPECT_EQ(r.GetFloat(), 1.0f);
    Rand zero;
    zero.x = zero.w = 0;
    EXPECT_EQ(zero.GetFloat(), 0.0f);
    EXPECT_EQ(Rand::GetByteFrom(0xFFFFFFFFu), 255u);
    EXPECT_EQ(Rand::GetByteFrom(1u << 15), 1u);
}

TEST(MinMaxCurve, EvaluationsByModeAndRandomFactor)
{
    struct Case
    {
        const char* what;
        MinMaxCurve curve;
        float t, r, generic, general;
    };
    const MinMaxCurve byDefault;
    MinMaxCurve defaultRandom;
    defaultRandom.m_Mode = kCurveModeRandomCurves;
    const MinMaxCurve random = MakeMinMaxCurve(kCurveModeRandomCurves, 2.0f, 1.0f, 3.0f, -1.0f, 0.0f);
    const MinMaxCurve randomScalars = MakeMinMaxCurve(kCurveModeRandomScalars, 2.0f, 5.0f, 7.0f, 1.0f, 1.0f);
    const Case cases[] = {
        {"default", byDefault, 0.3f, 0.5f, 1.0f, 1.0f},
        // A new curve's min is the constant 0 and its max the constant 1.
        {"default in mode 2, r 0.25", defaultRandom, 0.3f, 0.25f, 0.25f, 0.25f},
        // r = 1: the max curve times the scalar; in the general batch the same.
        {"mode 2, r 1", random, 0.5f, 1.0f, 4.0f, 4.0f},
        {"mode 2, r 0", random, 0.5f, 0.0f, -1.0f, -1.0f},
        // Mode 3 per call reads the first keys; in the general batch it is max(t) × scalar whatever r.
        {"mode 3, r 1", randomScalars, 0.5f, 1.0f, 10.0f, 12.0f},
        {"mode 3, r 0", randomScalars, 0.5f, 0.0f, 2.0f, 12.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(Evaluate(c.curve, c.t, c.r), c.generic) << c.what;
        EXPECT_FLOAT_EQ(EvaluateInMode<kCurveEvalGeneral>(c.curve, c.t, c.r), c.general) << c.what;
    }
    EXPECT_EQ(byDefault.m_Scalar, 1.0f);
    EXPECT_EQ(EvaluateInMode<kCurveEvalScalar>(byDefault, 0.7f, 0.0f), 1.0f);
    EXPECT_EQ(EvaluateInMode<kCurveEvalPolynomial>(byDefault, 0.7f, 0.0f), 1.0f);
}

// The numbers stored files and module templates carry for each mode.
TEST(MinMaxCurve, ModeNumbers)
{
    const std::pair<int, int> curveModes[] = {
        {kCurveModeScalar, 0}, {kCurveModeCurve, 1}, {kCurveModeRandomCurves, 2}, {kCurveModeRandomScalars, 3}};
    for (const auto& [mode, number] : curveModes)
        EXPECT_EQ(number, mode);
    const std::pair<int, int> evalModes[] = {
        {kCurveEvalScalar, 0}, {kCurveEvalPolynomial, 1}, {kCurveEvalPolynomialRandom, 2}, {kCurveEvalGeneral, 3}};
    for (const auto& [mode, number] : evalModes)
        EXPECT_EQ(number, mode);
    EXPECT_EQ(kCurveModeScalar, MinMaxCurve().m_Mode);
    EXPECT_FALSE(MinMaxCurve().m_UsePolynomial);
}

TEST(MinMaxCurve, BatchModeFollowsTheFourRules)
{
    MinMaxCurve scalar, poly, polyRandom, polyRandomScalars, general;
    poly.m_Mode = kCurveModeCurve;
    poly.m_UsePolynomial = true;
    polyRandom.m_Mode = kCurveModeRandomCurves;
    polyRandom.m_UsePolynomial = true;
    polyRandomScalars.m_Mode = kCurveModeRandomScalars;
    polyRandomScalars.m_UsePolynomial = true;
    general.m_Mode = kCurveModeCurve;
    struct Case
    {
        std::vector<const MinMaxCurve*> curves;
        ParticleSystemCurveEvalMode mode;
    } cases[] = {
        {{&scalar, &scalar}, kCurveEvalScalar},
        {{&polyRandom, &polyRandomScalars}, kCurveEvalPolynomialRandom},
        {{&polyRandom, &poly}, kCurveEvalPolynomial},
        {{&poly, &scalar}, kCurveEvalGeneral}, // a scalar curve without forms
        {{&poly, &general}, kCurveEvalGeneral},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(GetCurveEvalMode(cases[i].curves.data(), int(cases[i].curves.size())), cases[i].mode) << i;
}

TEST(MinMaxCurve, FindMinMaxIncludesOvershootAndKeepsANegativeScalarsOrder)
{
    // 8x³ − 12x² + 4x: extremes ±0.3849 at x = 0.2113 and 0.7887, both keys at 0.
    MinMaxCurve overshoot;
    overshoot.m_Mode = kCurveModeCurve;
    overshoot.m_Curves.max = MakeCurve({Key(0.0f, 0.0f, 0.0f, 4.0f), Key(1.0f, 0.0f, 4.0f, 0.0f)});
    Vector2f range = overshoot.FindMinMax();
    EXPECT_NEAR(range.x, -0.3849f, 1e-4f);
    EXPECT_NEAR(range.y, 0.3849f, 1e-4f);

    overshoot.m_Scalar = -2.0f;
    range = overshoot.FindMinMax();
    EXPECT_NEAR(range.x, 0.7698f, 2e-4f) << "not reordered";
    EXPECT_NEAR(range.y, -0.7698f, 2e-4f);

    // Flat ends: the derivative's second root lies exactly on the next key; the end value counts.
    MinMaxCurve ease;
    ease.m_Mode = kCurveModeRandomCurves;
    ease.m_Curves.max = MakeCurve({Key(0.0f, 0.0f, 0.0f, 0.0f), Key(1.0f, 1.0f, 0.0f, 0.0f)});
    ease.m_Curves.min = MakeCurve({Key(0.0f, -3.0f, 0.0f, 0.0f)});
    range = ease.FindMinMax();
    EXPECT_FLOAT_EQ(range.x, -3.0f) << "modes 2 and 3 widen by the min curve";
    EXPECT_FLOAT_EQ(range.y, 1.0f);
}

TEST(PolynomialCurve, TwoSegmentFormQualificationAndSplit)
{
    OptimizedPolynomialCurve form;
    ASSERT_TRUE(form.BuildOptimizedCurve(
        MakeCurve({Key(0.0f, 0.0f, 0.0f, 2.0f), Key(0.5f, 1.0f, 0.0f, 0.0f), Key(1.0f, 3.0f, 0.0f, 0.0f)}), 2.0f));
    EXPECT_EQ(form.splitTime, 0.5f);
    EXPECT_FLOAT_EQ(form.Evaluate(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(form.Evaluate(1.0f), 6.0f);

    ASSERT_TRUE(form.BuildOptimizedCurve(MakeCurve({Key(0.0f, 1.0f, 0.0f, 1.0f), Key(1.0f, 2.0f, 1.0f, 0.0f)}), 1.0f));
    EXPECT_EQ(form.splitTime, 1.0f);
    EXPECT_EQ(std::memcmp(&form.segments[0], &form.segments[1], sizeof(PolynomialSegment)), 0);

    const OptimizedPolynomialCurve before = form;
    const AnimationCurve refused[] = {
        MakeCurve({Key(0.0f, 0.0f, 0.0f, 0.0f), Key(0.3f, 0.0f, 0.0f, 0.0f), Key(0.6f, 0.0f, 0.0f, 0.0f),
                   Key(1.0f, 0.0f, 0.0f, 0.0f)}),
        MakeCurve({Key(0.001f, 0.0f, 0.0f, 0.0f), Key(1.0f, 1.0f, 0.0f, 0.0f)}),
    };
    for (const AnimationCurve& curve : refused)
    {
        EXPECT_FALSE(form.BuildOptimizedCurve(curve, 1.0f));
        EXPECT_EQ(std::memcmp(&form, &before, sizeof(form)), 0) << "left untouched";
    }
}

TEST(PolynomialCurve, GeneralFormPadsKeysInsideTheSpanWithConstants)
{
    PolynomialCurve form;
    ASSERT_TRUE(form.BuildCurve(MakeCurve({Key(0.2f, 1.0f, 0.0f, 0.0f), Key(0.8f, 3.0f, 0.0f, 0.0f)}), 1.0f));
    ASSERT_EQ(form.segmentCount, 3);
    EXPECT_FLOAT_EQ(form.segmentEndTimes[0], 0.2f);
    EXPECT_FLOAT_EQ(form.segmentEndTimes[1], 0.8f);
    EXPECT_FLOAT_EQ(form.segmentEndTimes[2], 1.01f);
    EXPECT_FLOAT_EQ(form.Evaluate(0.1f), 1.0f);
    EXPECT_FLOAT_EQ(form.Evaluate(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(form.Evaluate(0.9f), 3.0f);
    form.Integrate();
    EXPECT_EQ(form.EvaluateIntegrated(1.02f), 1.0f) << "beyond the last end time";
}

TEST(PolynomialCurve, GeneralFormRefusesCurvesNeedingMoreThanEightSegments)
{
    // Both ends padded: seven keys make eight segments, eight keys would make nine.
    auto inner = [](int keys) {
        AnimationCurve curve;
        for (int i = 0; i < keys; ++i)
            curve.AddKey(Key(0.1f + 0.1f * float(i), float(i), 0.0f, 0.0f));
        return curve;
    };
    PolynomialCurve form;
    EXPECT_TRUE(form.BuildCurve(inner(7), 1.0f));
    EXPECT_EQ(form.segmentCount, 8);
    EXPECT_FALSE(form.BuildCurve(inner(8), 1.0f));
    EXPECT_LE(form.segmentCount, int(PolynomialCurve::kMaxNumSegments));

    // A curve that needs it takes the measured path: no closed-form range is claimed.
    MinMaxCurve curve;
    curve.m_Mode = kCurveModeCurve;
    curve.m_Curves.max = inner(8);
    Vector2f range(123.0f, 456.0f);
    EXPECT_FALSE(curve.FindMinMaxIntegrated(range));
    EXPECT_FALSE(curve.FindMinMaxDoubleIntegrated(range));
    curve.m_Curves.max = inner(7);
    EXPECT_TRUE(curve.FindMinMaxIntegrated(range));
}

TEST(PolynomialCurve, IntegralsOfAConstantInBothForms)
{
    const AnimationCurve two = MakeCurve({Key(0.0f, 2.0f, 0.0f, 0.0f), Key(1.0f, 2.0f, 0.0f, 0.0f)});
    OptimizedPolynomialCurve single, twice;
    ASSERT_TRUE(single.BuildOptimizedCurve(two, 1.0f));
    twice = single;
    single.Integrate();
    twice.DoubleIntegrate();
    PolynomialCurve general, generalTwice;
    ASSERT_TRUE(general.BuildCurve(two, 1.0f));
    generalTwice = general;
    general.Integrate();
    generalTwice.DoubleIntegrate();
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        EXPECT_FLOAT_EQ(single.EvaluateIntegrated(t), 2.0f * t) << t;
        EXPECT_FLOAT_EQ(general.EvaluateIntegrated(t), 2.0f * t) << t;
        EXPECT_FLOAT_EQ(twice.EvaluateDoubleIntegrated(t), t * t) << t;
        EXPECT_FLOAT_EQ(generalTwice.EvaluateDoubleIntegrated(t), t * t) << t;
    }
    // A positive curve's integral runs from 0 to its value at the end of the form.
    const Vector2f a = single.FindMinMaxIntegrated();
    EXPECT_FLOAT_EQ(a.x, 0.0f);
    EXPECT_FLOAT_EQ(a.y, 2.0f);
    const Vector2f b = general.FindMinMaxIntegrated();
    EXPECT_FLOAT_EQ(b.y, 2.02f);
    EXPECT_NEAR(twice.FindMinMaxDoubleIntegrated().y, 1.0f, 1e-5f);
}

TEST(PolynomialCurve, CubicRoots)
{
    struct Case
    {
        double a, b, c, d;
        std::vector<float> roots;
    } cases[] = {
        {0, 0, 0, 5, {}},
        {0, 0, 2, -4, {2.0f}},
        {1, -6, 11, -6, {1.0f, 2.0f, 3.0f}},
        {1, -3, 3, -1, {1.0f, 1.0f, 1.0f}}, // a triple root
        {0, 1, 0, 1, {}},
    };
    for (const Case& c : cases)
    {
        float roots[3];
        const int n = CubicPolynomialRootsGeneric(roots, c.a, c.b, c.c, c.d);
        ASSERT_EQ(n, int(c.roots.size())) << c.a << " " << c.b << " " << c.c << " " << c.d;
        std::vector<float> found(roots, roots + n);
        std::sort(found.begin(), found.end());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(found[size_t(i)], c.roots[size_t(i)], 1e-3f);
    }
}

GradientNEW MakeGradient()
{
    // Colour keys at 0, 0.25, 1 and alpha keys at 0, 0.6: five distinct times.
    GradientNEW g;
    g.m_NumColorKeys = 3;
    g.m_NumAlphaKeys = 2;
    g.m_KeyColors[0] = ColorRGBA32(255, 0, 0, 255);
    g.m_KeyColors[1] = ColorRGBA32(0, 255, 0, 10);
    g.m_KeyColors[2] = ColorRGBA32(0, 0, 255, 0);
    g.m_ColorKeyTimes[0] = 0;
    g.m_ColorKeyTimes[1] = 16384;
    g.m_ColorKeyTimes[2] = 65535;
    g.m_AlphaKeyTimes[0] = 0;
    g.m_AlphaKeyTimes[1] = 39321;
    return g;
}

TEST(ParticleGradient, OptimizedAndDirectEvaluationsAgreeAtTheKeys)
{
    const GradientNEW g = MakeGradient();
    OptimizedGradient optimized;
    g.InitializeOptimized(optimized);
    for (uint32_t T : {0u, 16384u, 39321u, 65535u})
        EXPECT_EQ(EvaluateOptimizedGradient(optimized, T), EvaluateGradientDirect(g, T)) << T;
    EXPECT_EQ(EvaluateGradientDirect(g, 16384), ColorRGBA32(0, 255, 0, uint8_t(255 - (245 * 16384 * 256 / 39321) / 256)));

    GradientNEW single;
    single.m_NumColorKeys = 1;
    single.m_NumAlphaKeys = 1;
    single.m_KeyColors[0] = ColorRGBA32(10, 20, 30, 40);
    single.m_ColorKeyTimes[0] = single.m_AlphaKeyTimes[0] = 0;
    single.InitializeOptimized(optimized);
    const ColorRGBA32 white(255, 255, 255, 255);
    for (uint32_t T : {0u, 30000u, 65535u})
    {
        EXPECT_EQ(EvaluateOptimizedGradient(optimized, T), white);
        EXPECT_EQ(EvaluateGradientDirect(single, T), white);
    }
}

TEST(ParticleGradient, FixedPointArithmetic)
{
    const ColorRGBA32 c0(10, 200, 0, 255), c1(250, 0, 255, 0);
    EXPECT_EQ(LerpColor(c0, c1, 256), c1);
    EXPECT_EQ(LerpColor(c0, c1, 0), c0);
    EXPECT_EQ(LerpColor(c0, c1, 128), ColorRGBA32(130, 100, 127, 127)) << "floored, also downwards";
    EXPECT_EQ(MultiplyColors(c0, ColorRGBA32(255, 255, 255, 255)), c0);
    EXPECT_EQ(MultiplyColors(c0, ColorRGBA32(0, 0, 0, 0)), ColorRGBA32(0, 0, 0, 0));

    struct Case
    {
        float t;
        uint32_t T;
    } times[] = {{0.0f, 0u}, {1.0f, 65535u}, {1.0000001f, 65535u}, {5.0f, 65535u}, {-1.0f, 0u}, {0.5f, 32768u},
                 {std::nanf(""), 0u}};
    for (const Case& c : times)
        EXPECT_EQ(GradientTime16(c.t), c.T) << c.t;
}

TEST(ParticleGradient, GenericEvaluationByMode)
{
    MinMaxGradient g;
    g.m_MinColor = ColorRGBA32(0, 0, 0, 0);
    g.m_MaxColor = ColorRGBA32(200, 100, 50, 255);
    g.m_MaxGradient = MakeGradient();
    g.m_Mode = kGradientModeColor;
    EXPECT_EQ(g.Evaluate(0.3f, 0), g.m_MaxColor);
    g.m_Mode = kGradientModeRandomColors;
    EXPECT_EQ(g.Evaluate(0.3f, 128), ColorRGBA32(100, 50, 25, 127));
    g.m_Mode = kGradientModeGradient;
    EXPECT_EQ(g.Evaluate(1.0f, 0), ColorRGBA32(0, 0, 255, 10));
    g.m_Mode = kGradientModeRandomGradients;
    g.m_MinGradient = GradientNEW(); // white
    EXPECT_EQ(g.Evaluate(1.0f, 0), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.Evaluate(1.0f, 256), ColorRGBA32(0, 0, 255, 10));
}
} // namespace
