// The easing curves against an independent double evaluation of their formulas, their end points,
// the points worth naming, and the selection by ease type.

#include <cmath>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Vector3;
using vx::daRuzuv;

namespace
{
using EasingCurves = TweenScene;
using Curve = float (daRuzuv::*)(float, float, float);
using Reference = double (*)(double);

// Holds every easing curve in one table, each with its ease type, the daRuzuv method and a double
// formula for the share of the distance covered. The first test calls the methods directly over a
// grid and scales the share to a rising and a falling range, so one formula serves both. The
// second goes through GetEasingFunction() and checks that the ease type picks the same method.
// Neither starts a tween: the component is only there to call the methods on.
constexpr double kPi = 3.14159265358979323846;

double Bounce(double v)
{
    if (v < 1 / 2.75)
        return 7.5625 * v * v;
    if (v < 2 / 2.75)
        return 7.5625 * (v - 1.5 / 2.75) * (v - 1.5 / 2.75) + 0.75;
    if (v < 2.5 / 2.75)
        return 7.5625 * (v - 2.25 / 2.75) * (v - 2.25 / 2.75) + 0.9375;
    return 7.5625 * (v - 2.625 / 2.75) * (v - 2.625 / 2.75) + 0.984375;
}

double Elastic(double w) // the sine factor shared by the elastic curves
{
    // The wave has a period of 0.3 and is shifted by a quarter of it, 0.075, so it is -1 at w = 0.
    // That makes easeOutElastic begin at 1 + 1 * -1 = 0.
    return std::sin((w - 0.075) * 2 * kPi / 0.3);
}

double Clamp(double v)
{
    // A NaN fails both comparisons and comes back unchanged.
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Each curve as the share s of the distance covered at progress v: result = start + (end - start) * s.
struct CurveCase
{
    const char* name;
    daRuzuv::EaseType type;
    // A pointer to a member function, so it needs a tween to be called on.
    Curve curve;
    // A plain function pointer, which the lambdas in the table can turn into because they capture
    // nothing.
    Reference share;
};
// The position in the table matters: the selection test expects each curve at the index equal to
// its ease type's number, so a row can't be moved or inserted freely.
const CurveCase kCurves[] = {
    {"easeInQuad", daRuzuv::EaseType::easeInQuad, &daRuzuv::easeInQuad, [](double v) { return v * v; }},
    {"easeOutQuad", daRuzuv::EaseType::easeOutQuad, &daRuzuv::easeOutQuad, [](double v) { return -v * (v - 2); }},
    {"easeInOutQuad", daRuzuv::EaseType::easeInOutQuad, &daRuzuv::easeInOutQuad,
     [](double v) { const double u = 2 * v; return u < 1 ? u * u / 2 : -((u - 1) * (u - 3) - 1) / 2; }},
    {"easeInCubic", daRuzuv::EaseType::easeInCubic, &daRuzuv::easeInCubic, [](double v) { return v * v * v; }},
    {"easeOutCubic", daRuzuv::EaseType::easeOutCubic, &daRuzuv::easeOutCubic, [](double v) { return std::pow(v - 1, 3) + 1; }},
    {"easeInOutCubic", daRuzuv::EaseType::easeInOutCubic, &daRuzuv::easeInOutCubic,
     [](double v) { const double u = 2 * v; return u < 1 ? std::pow(u, 3) / 2 : (std::pow(u - 2, 3) + 2) / 2; }},
    {"easeInQuart", daRuzuv::EaseType::easeInQuart, &daRuzuv::easeInQuart, [](double v) { return std::pow(v, 4); }},
    {"easeOutQuart", daRuzuv::EaseType::easeOutQuart, &daRuzuv::easeOutQuart, [](double v) { return 1 - std::pow(v - 1, 4); }},
    {"easeInOutQuart", daRuzuv::EaseType::easeInOutQuart, &daRuzuv::easeInOutQuart,
     [](double v) { const double u = 2 * v; return u < 1 ? std::pow(u, 4) / 2 : -(std::pow(u - 2, 4) - 2) / 2; }},
    {"easeInQuint", daRuzuv::EaseType::easeInQuint, &daRuzuv::easeInQuint, [](double v) { return std::pow(v, 5); }},
    {"easeOutQuint", daRuzuv::EaseType::easeOutQuint, &daRuzuv::easeOutQuint, [](double v) { return std::pow(v - 1, 5) + 1; }},
    {"easeInOutQuint", daRuzuv::EaseType::easeInOutQuint, &daRuzuv::easeInOutQuint,
     [](double v) { const double u = 2 * v; return u < 1 ? std::pow(u, 5) / 2 : (std::pow(u - 2, 5) + 2) / 2; }},
    {"easeInSine", daRuzuv::EaseType::easeInSine, &daRuzuv::easeInSine, [](double v) { return 1 - std::cos(v * kPi / 2); }},
    {"easeOutSine", daRuzuv::EaseType::easeOutSine, &daRuzuv::easeOutSine, [](double v) { return std::sin(v * kPi / 2); }},
    {"easeInOutSine", daRuzuv::EaseType::easeInOutSine, &daRuzuv::easeInOutSine, [](double v) { return -(std::cos(kPi * v) - 1) / 2; }},
    {"easeInExpo", daRuzuv::EaseType::easeInExpo, &daRuzuv::easeInExpo, [](double v) { return std::exp2(10 * (v - 1)); }},
    {"easeOutExpo", daRuzuv::EaseType::easeOutExpo, &daRuzuv::easeOutExpo, [](double v) { return 1 - std::exp2(-10 * v); }},
    {"easeInOutExpo", daRuzuv::EaseType::easeInOutExpo, &daRuzuv::easeInOutExpo,
     [](double v) { const double u = 2 * v; return u < 1 ? std::exp2(10 * (u - 1)) / 2 : (2 - std::exp2(-10 * (u - 1))) / 2; }},
    {"easeInCirc", daRuzuv::EaseType::easeInCirc, &daRuzuv::easeInCirc, [](double v) { return 1 - std::sqrt(1 - v * v); }},
    {"easeOutCirc", daRuzuv::EaseType::easeOutCirc, &daRuzuv::easeOutCirc, [](double v) { return std::sqrt(1 - (v - 1) * (v - 1)); }},
    {"easeInOutCirc", daRuzuv::EaseType::easeInOutCirc, &daRuzuv::easeInOutCirc,
     [](double v) { const double u = 2 * v; return u < 1 ? -(std::sqrt(1 - u * u) - 1) / 2 : (std::sqrt(1 - (u - 2) * (u - 2)) + 1) / 2; }},
    {"linear", daRuzuv::EaseType::linear, &daRuzuv::linear, [](double v) { return Clamp(v); }},
    {"spring", daRuzuv::EaseType::spring, &daRuzuv::spring,
     [](double v) { const double c = Clamp(v); return (std::sin(c * kPi * (0.2 + 2.5 * c * c * c)) * std::pow(1 - c, 2.2) + c) * (1 + 1.2 * (1 - c)); }},
    {"easeInBounce", daRuzuv::EaseType::easeInBounce, &daRuzuv::easeInBounce, [](double v) { return 1 - Bounce(1 - v); }},
    {"easeOutBounce", daRuzuv::EaseType::easeOutBounce, &daRuzuv::easeOutBounce, [](double v) { return Bounce(v); }},
    {"easeInOutBounce", daRuzuv::EaseType::easeInOutBounce, &daRuzuv::easeInOutBounce,
     [](double v) { return v < 0.5 ? (1 - Bounce(1 - 2 * v)) / 2 : Bounce(2 * v - 1) / 2 + 0.5; }},
    {"easeInBack", daRuzuv::EaseType::easeInBack, &daRuzuv::easeInBack, [](double v) { return v * v * (2.70158 * v - 1.70158); }},
    {"easeOutBack", daRuzuv::EaseType::easeOutBack, &daRuzuv::easeOutBack,
     [](double v) { const double w = v - 1; return w * w * (2.70158 * w + 1.70158) + 1; }},
    {"easeInOutBack", daRuzuv::EaseType::easeInOutBack, &daRuzuv::easeInOutBack,
     [](double v) {
         // Twice the progress, so each half of the curve runs over a length of 1. The halves meet
         // at u = 1: the first gives (3.5949094 - 2.5949094) / 2 = 0.5, and the second, with w =
         // -1, gives (-1 + 2) / 2 = 0.5.
         const double u = 2 * v;
         if (u < 1)
             return u * u * (3.5949094 * u - 2.5949094) / 2;
         const double w = u - 2;
         return (w * w * (3.5949094 * w + 2.5949094) + 2) / 2;
     }},
    {"easeInElastic", daRuzuv::EaseType::easeInElastic, &daRuzuv::easeInElastic,
     [](double v) { return v == 0 ? 0 : v == 1 ? 1 : -std::exp2(10 * (v - 1)) * Elastic(v - 1); }},
    {"easeOutElastic", daRuzuv::EaseType::easeOutElastic, &daRuzuv::easeOutElastic,
     [](double v) { return v == 0 ? 0 : v == 1 ? 1 : 1 + std::exp2(-10 * v) * Elastic(v); }},
    {"easeInOutElastic", daRuzuv::EaseType::easeInOutElastic, &daRuzuv::easeInOutElastic,
     [](double v) {
         // Both ends are returned as they are because the formula only comes near them: at v = 0
         // it would give about -0.00024.
         if (v == 0)
             return 0.0;
         const double u = 2 * v;
         if (u == 2)
             return 1.0;
         // Measured from the middle, negative in the first half. At w = 0 the second branch gives
         // 1 + 0.5 * -1 = 0.5, which is where the first one arrives.
         const double w = u - 1;
         return u < 1 ? -0.5 * std::exp2(10 * w) * Elastic(w) : 1 + 0.5 * std::exp2(-10 * w) * Elastic(w);
     }},
};

Ref<daRuzuv> AnyTween()
{
    // A component needs an object to live on, so a new one is made for it; the curves are then
    // called without the tween being initialised.
    return Oxbind::New<QuarnEngine::GameObject>(System::String::New("Curves"))->AddComponent<daRuzuv>();
}

TEST_F(EasingCurves, EveryCurveFollowsItsFormulaAndRunsFromStartToEnd)
{
    Ref<daRuzuv> tween = AnyTween();
    // A grid over 0..1 with both sides of every bounce threshold (1/2.75, 2/2.75, 2.5/2.75).
    std::vector<float> grid;
    // Steps of 0.05 with both 0 and 1 included, so the ends are also compared with the formula.
    for (int i = 0; i <= 20; ++i)
        grid.push_back(static_cast<float>(i) / 20.0F);
    for (float v : {0.3636F, 0.3637F, 0.7272F, 0.7273F, 0.909F, 0.9091F, 0.97F})
        grid.push_back(v);
    for (const CurveCase& c : kCurves)
    {
        SCOPED_TRACE(c.name);
        // The exponential curves' formulas stop 2^-10 of the distance short of either end.
        const double slack = std::string(c.name).find("Expo") != std::string::npos ? 4.0 / 1024.0 + 1e-6 : 1e-5;
        // The range is 4 wide, so a miss of 2^-10 is 4 / 1024, about 0.0039: easeInExpo gives
        // 3.0039 at progress 0. The other curves must come within 1e-5.
        EXPECT_NEAR(((*tween).*c.curve)(3.0F, 7.0F, 0.0F), 3.0F, slack);
        EXPECT_NEAR(((*tween).*c.curve)(3.0F, 7.0F, 1.0F), 7.0F, slack);
        for (const float v : grid)
        {
            SCOPED_TRACE(v);
            // The share scaled to the range: easeInQuad at 0.5 covers 0.25 of it, so 3 + 4 * 0.25
            // = 4.
            const double expected = 3.0 + 4.0 * c.share(v);
            // The tolerance grows with the range because the methods work in float: 0.00064 for a
            // width of 4, 0.0032 for the 20 below.
            EXPECT_NEAR(((*tween).*c.curve)(3.0F, 7.0F, v), expected, 2e-5 * 4.0 * 8.0);
            // Descending ranges are the same curve mirrored.
            EXPECT_NEAR(((*tween).*c.curve)(10.0F, -10.0F, v), 10.0 - 20.0 * c.share(v), 2e-5 * 20.0 * 8.0);
        }
    }
    // Exact ends where the formula's branches say so.
    EXPECT_EQ(tween->easeInElastic(3, 7, 1), 7.0F);
    EXPECT_EQ(tween->easeOutElastic(3, 7, 1), 7.0F);
    EXPECT_EQ(tween->easeInOutElastic(3, 7, 1), 7.0F);
    EXPECT_EQ(tween->easeInElastic(3, 7, 0), 3.0F);
    EXPECT_EQ(tween->easeOutElastic(3, 7, 0), 3.0F);
    EXPECT_EQ(tween->easeInOutElastic(3, 7, 0), 3.0F);

    // Only linear and spring clamp.
    EXPECT_EQ(tween->linear(0, 10, 1.5F), 10.0F);
    EXPECT_EQ(tween->linear(0, 10, -0.5F), 0.0F);
    // Without a clamp the square simply goes on: 10 * 1.5 * 1.5 = 22.5.
    EXPECT_EQ(tween->easeInQuad(0, 10, 1.5F), 22.5F);
    EXPECT_EQ(tween->spring(0, 10, 1), 10.0F);
    // Clamped to 1, where the swinging term is multiplied by 0 and the end is left exactly.
    EXPECT_EQ(tween->spring(0, 10, 2), 10.0F);
    // Past the ends and NaN: linear is the engine's Lerp (a NaN counts as 0), spring's plain clamp
    // keeps a NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float v, linear, spring;
    } outside[] = {{nan, 2, nan}, {inf, 4, 4}, {-inf, 2, 2}};
    for (const auto& o : outside)
    {
        SCOPED_TRACE(o.v);
        // A NaN is not equal to itself, so a plain comparison would fail even where NaN is the
        // expected result.
        EXPECT_THAT(tween->linear(2, 4, o.v), testing::NanSensitiveFloatEq(o.linear));
        EXPECT_THAT(tween->spring(2, 4, o.v), testing::NanSensitiveFloatEq(o.spring));
    }
    EXPECT_NEAR(tween->easeOutBounce(0, 1, 0.5F), 0.765625F, 1e-6);
    // With w = -0.5 this is 0.25 * (2.70158 * -0.5 + 1.70158) + 1 = 1.0876975, already past the
    // end halfway through.
    EXPECT_NEAR(tween->easeOutBack(0, 1, 0.5F), 1.0876975F, 1e-6);
}

TEST_F(EasingCurves, TheEaseTypeSelectsItsCurveAndPunchOrOutOfRangeSelectsNone)
{
    Ref<daRuzuv> tween = AnyTween();
    // The curves are listed in the order of their ease-type numbers, 0 to 31.
    for (size_t i = 0; i < std::size(kCurves); ++i)
        EXPECT_EQ(static_cast<int32_t>(kCurves[i].type), int32_t(i)) << kCurves[i].name;
    for (const CurveCase& c : kCurves)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each curve, so a function left from the one before can't pass for a new
        // choice.
        tween->ease = nullptr;
        tween->easeType = c.type;
        tween->GetEasingFunction();
        ASSERT_NE(tween->ease, nullptr);
        // Compared exactly, since the chosen function should be the very method called beside it
        // with the same arguments.
        EXPECT_EQ(tween->ease->Invoke(3.0F, 7.0F, 0.3F), ((*tween).*c.curve)(3.0F, 7.0F, 0.3F));
    }
    // 32 is the first number after the listed curves, 40 lies well beyond them and -1 below. The
    // casts are needed because the values come as plain integers.
    for (const int32_t value : {32, 40, -1})
    {
        SCOPED_TRACE(value);
        tween->ease = nullptr;
        tween->easeType = static_cast<daRuzuv::EaseType>(value);
        tween->GetEasingFunction();
        // It was cleared just before the call, so null here means that no curve was chosen for the
        // number.
        EXPECT_EQ(tween->ease, nullptr);
    }
}
} // namespace
