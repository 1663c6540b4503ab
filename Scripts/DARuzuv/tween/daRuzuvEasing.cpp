// The easing curves: (start, end, value) to a float32 between (or, for the overshooting ones, beyond)
// start and end, value 0 giving start and 1 giving end. Computed in float32; only linear and spring
// clamp their progress.
#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Mathf.h"

using vx::daRuzuv;

namespace
{
constexpr float kPi = 3.1415927F;
// Sets how far the back curves pass their ends: with this value easeInBack dips about 10 percent
// of the distance below start.
constexpr float kBackS = 1.70158F;
// The in-out form halves its curve, so it needs the larger factor to keep the overshoot near 10
// percent.
constexpr float kBackInOutS = 2.5949094F; // 1.70158 * 1.525
constexpr float kElasticPeriod = 0.3F;
// A quarter period shifts the sine to a peak where the decay factor is 1: sin(-0.075 * 2 * pi /
// 0.3) is -1, which makes the elastic curves meet their end points.
constexpr float kElasticPhase = 0.075F; // period / 4

// The plain clamp of the spring curve: a NaN passes through unchanged.
float Clamp01(float v)
{
    return v < 0.0F ? 0.0F : (v > 1.0F ? 1.0F : v);
}

float Pow2(float exponent)
{
    // Two to the given power: 0 gives 1, and -10 gives 1/1024.
    return std::exp2(exponent);
}

using Curve = float (daRuzuv::*)(float, float, float);
// Indexed by EaseType (0 .. 31).
constexpr Curve kCurves[] = {
    &daRuzuv::easeInQuad,    &daRuzuv::easeOutQuad,    &daRuzuv::easeInOutQuad,    &daRuzuv::easeInCubic,
    &daRuzuv::easeOutCubic,  &daRuzuv::easeInOutCubic, &daRuzuv::easeInQuart,      &daRuzuv::easeOutQuart,
    &daRuzuv::easeInOutQuart, &daRuzuv::easeInQuint,   &daRuzuv::easeOutQuint,     &daRuzuv::easeInOutQuint,
    &daRuzuv::easeInSine,    &daRuzuv::easeOutSine,    &daRuzuv::easeInOutSine,    &daRuzuv::easeInExpo,
    &daRuzuv::easeOutExpo,   &daRuzuv::easeInOutExpo,  &daRuzuv::easeInCirc,       &daRuzuv::easeOutCirc,
    &daRuzuv::easeInOutCirc, &daRuzuv::linear,         &daRuzuv::spring,           &daRuzuv::easeInBounce,
    &daRuzuv::easeOutBounce, &daRuzuv::easeInOutBounce, &daRuzuv::easeInBack,      &daRuzuv::easeOutBack,
    &daRuzuv::easeInOutBack, &daRuzuv::easeInElastic,  &daRuzuv::easeOutElastic,   &daRuzuv::easeInOutElastic,
};
// This must keep the order of kCurves, since the two are paired by index. The assertions below
// compare lengths only, so swapped names would still compile.
const char* const kCurveNames[] = {
    "easeInQuad",    "easeOutQuad",    "easeInOutQuad", "easeInCubic",   "easeOutCubic",  "easeInOutCubic", "easeInQuart",
    "easeOutQuart",  "easeInOutQuart", "easeInQuint",   "easeOutQuint",  "easeInOutQuint", "easeInSine",    "easeOutSine",
    "easeInOutSine", "easeInExpo",     "easeOutExpo",   "easeInOutExpo", "easeInCirc",    "easeOutCirc",    "easeInOutCirc",
    "linear",        "spring",         "easeInBounce",  "easeOutBounce", "easeInOutBounce", "easeInBack",   "easeOutBack",
    "easeInOutBack", "easeInElastic",  "easeOutElastic", "easeInOutElastic",
};
static_assert(std::size(kCurves) == std::size(kCurveNames));
// punch has no curve and must come directly after the last one in the enum. A new curve therefore
// needs its enum value before punch and an entry in both arrays.
static_assert(std::size(kCurves) == static_cast<size_t>(daRuzuv::EaseType::punch));
} // namespace

void daRuzuv::GetEasingFunction()
{
    // punch and anything out of range leave the curve as it was.
    const int32_t index = static_cast<int32_t>(easeType);
    // The delegate is bound to this tween because the curves are member functions. The index stays
    // signed so that a negative enum value is rejected and not turned into a huge one.
    if (index >= 0 && index < static_cast<int32_t>(std::size(kCurves)))
        ease = Oxbind::NewDelegate<EasingFunction>(Ref<daRuzuv>(this), kCurves[index]);
}

void vx::daRuzuvArgs::BindEasingCurves(Oxbind::ClassBuilder<daRuzuv>& c)
{
    for (size_t i = 0; i < std::size(kCurves); ++i)
        c.Method(kCurveNames[i], kCurves[i], Oxbind::Access::Private);
}

float daRuzuv::linear(float start, float end, float value)
{
    // The engine's Lerp: a NaN counts as 0.
    return QuarnEngine::Mathf::Lerp(start, end, value);
}

float daRuzuv::spring(float start, float end, float value)
{
    // The clamp protects the power below: a value above 1 would make its base negative, and a
    // negative base with exponent 2.2 gives NaN.
    value = Clamp01(value);
    // The whole right side uses the old value. At 1 the power is 0 and the last factor is 1, so
    // the result is exactly 1; at 0 both the sine and the added value are 0.
    value = (std::sin(value * kPi * (0.2F + 2.5F * value * value * value)) * std::pow(1.0F - value, 2.2F) + value) *
            (1.0F + (1.2F * (1.0F - value)));
    return start + (end - start) * value;
}

float daRuzuv::easeInQuad(float start, float end, float value)
{
    // From here on end holds the distance, not the target, as in most curves below. From 0 to 10
    // at 0.5 the result is 2.5.
    end -= start;
    return end * value * value + start;
}

float daRuzuv::easeOutQuad(float start, float end, float value)
{
    end -= start;
    // The mirrored parabola: from 0 to 10 at 0.5 this is -10 * 0.5 * -1.5 = 7.5.
    return -end * value * (value - 2.0F) + start;
}

float daRuzuv::easeInOutQuad(float start, float end, float value)
{
    // Progress is doubled to run from 0 to 2, so that each half of the curve covers a range of
    // length 1.
    value /= 0.5F;
    end -= start;
    if (value < 1.0F)
        return end / 2.0F * value * value + start;
    // From 0 to 10, progress 0.75 becomes 1.5 and then 0.5, giving 8.75. At the seam the value is
    // 0 and the result 5, where the first half ends.
    value -= 1.0F;
    return -end / 2.0F * (value * (value - 2.0F) - 1.0F) + start;
}

float daRuzuv::easeInCubic(float start, float end, float value)
{
    end -= start;
    return end * value * value * value + start;
}

float daRuzuv::easeOutCubic(float start, float end, float value)
{
    // Progress moves to -1 .. 0, where the cube is negative, so adding 1 gives a rise from 0 to 1:
    // at 0.5 it is 1 - 0.125 = 0.875.
    value -= 1.0F;
    end -= start;
    return end * (value * value * value + 1.0F) + start;
}

float daRuzuv::easeInOutCubic(float start, float end, float value)
{
    value /= 0.5F;
    end -= start;
    if (value < 1.0F)
        return end / 2.0F * value * value * value + start;
    // The second half runs from 1 to 2, so subtracting 2 gives -1 .. 0. At the seam -1 + 2 leaves
    // 1, half of the distance.
    value -= 2.0F;
    return end / 2.0F * (value * value * value + 2.0F) + start;
}

float daRuzuv::easeInQuart(float start, float end, float value)
{
    end -= start;
    return end * value * value * value * value + start;
}

float daRuzuv::easeOutQuart(float start, float end, float value)
{
    value -= 1.0F;
    end -= start;
    // An even power loses the sign of the shifted value, so the distance is negated and 1
    // subtracted, where the cubic and quintic forms add it. At 0.5 this gives 1 - 0.0625 = 0.9375
    // of the distance.
    return -end * (value * value * value * value - 1.0F) + start;
}

float daRuzuv::easeInOutQuart(float start, float end, float value)
{
    value /= 0.5F;
    end -= start;
    if (value < 1.0F)
        return end / 2.0F * value * value * value * value + start;
    value -= 2.0F;
    return -end / 2.0F * (value * value * value * value - 2.0F) + start;
}

float daRuzuv::easeInQuint(float start, float end, float value)
{
    end -= start;
    return end * value * value * value * value * value + start;
}

float daRuzuv::easeOutQuint(float start, float end, float value)
{
    value -= 1.0F;
    end -= start;
    return end * (value * value * value * value * value + 1.0F) + start;
}

float daRuzuv::easeInOutQuint(float start, float end, float value)
{
    value /= 0.5F;
    end -= start;
    if (value < 1.0F)
        return end / 2.0F * value * value * value * value * value + start;
    value -= 2.0F;
    return end / 2.0F * (value * value * value * value * value + 2.0F) + start;
}

float daRuzuv::easeInSine(float start, float end, float value)
{
    end -= start;
    // The distance is added back because the cosine starts at 1: at 0 the two terms cancel and
    // leave start.
    return -end * std::cos(value / 1.0F * (kPi / 2.0F)) + end + start;
}

float daRuzuv::easeOutSine(float start, float end, float value)
{
    end -= start;
    return end * std::sin(value / 1.0F * (kPi / 2.0F)) + start;
}

float daRuzuv::easeInOutSine(float start, float end, float value)
{
    end -= start;
    // Half a cosine wave: the bracket goes from 0 to -2, and times minus half the distance that
    // covers the full way.
    return -end / 2.0F * (std::cos(kPi * value / 1.0F) - 1.0F) + start;
}

float daRuzuv::easeInExpo(float start, float end, float value)
{
    end -= start;
    // At 0 the factor is 2^-10, not 0, so a curve over a distance of 1024 begins 1 above start.
    return end * Pow2(10.0F * (value / 1.0F - 1.0F)) + start;
}

float daRuzuv::easeOutExpo(float start, float end, float value)
{
    end -= start;
    // The same remainder appears at the other end: at 1 the factor is 1 - 1/1024, just short of
    // the target.
    return end * (-Pow2(-10.0F * value / 1.0F) + 1.0F) + start;
}

float daRuzuv::easeInOutExpo(float start, float end, float value)
{
    value /= 0.5F;
    end -= start;
    if (value < 1.0F)
        return end / 2.0F * Pow2(10.0F * (value - 1.0F)) + start;
    value -= 1.0F;
    return end / 2.0F * (-Pow2(-10.0F * value) + 2.0F) + start;
}

float daRuzuv::easeInCirc(float start, float end, float value)
{
    end -= start;
    // Progress is not clamped, and a value above 1 would put a negative number under the root and
    // give NaN. From 0 to 10 at 0.6 the root is 0.8 and the result 2.
    return -end * (std::sqrt(1.0F - value * value) - 1.0F) + start;
}

float daRuzuv::easeOutCirc(float start, float end, float value)
{
    value -= 1.0F;
    end -= start;
    return end * std::sqrt(1.0F - value * value) + start;
}

float daRuzuv::easeInOutCirc(float start, float end, float value)
{
    value /= 0.5F;
    end -= start;
    if (value < 1.0F)
        return -end / 2.0F * (std::sqrt(1.0F - value * value) - 1.0F) + start;
    value -= 2.0F;
    return end / 2.0F * (std::sqrt(1.0F - value * value) + 1.0F) + start;
}

float daRuzuv::easeInBounce(float start, float end, float value)
{
    end -= start;
    const float d = 1.0F;
    // The out curve played backwards. end is already a distance here, so the inner call starts
    // from 0 and start is added once, outside.
    return end - easeOutBounce(0.0F, end, d - value) + start;
}

float daRuzuv::easeOutBounce(float start, float end, float value)
{
    value /= 1.0F;
    end -= start;
    // The curve is four parabolas with the same steepness. 7.5625 is 2.75 squared, so the first
    // one reaches exactly 1 at 1 / 2.75.
    if (value < 1.0F / 2.75F)
        return end * (7.5625F * value * value) + start;
    if (value < 2.0F / 2.75F)
    {
        // The shift centers this arc on 1.5 / 2.75, where it dips to 0.75. At both of its edges
        // the square adds 0.25, so it joins its neighbours at 1.
        value -= 1.5F / 2.75F;
        return end * (7.5625F * value * value + 0.75F) + start;
    }
    // This threshold is compared in double precision.
    if (static_cast<double>(value) < 2.5 / 2.75)
    {
        value -= 2.25F / 2.75F;
        return end * (7.5625F * value * value + 0.9375F) + start;
    }
    // The last arc dips to 0.984375 and at progress 1 the square adds 0.015625, which lands on the
    // target.
    value -= 2.625F / 2.75F;
    return end * (7.5625F * value * value + 0.984375F) + start;
}

float daRuzuv::easeInOutBounce(float start, float end, float value)
{
    end -= start;
    const float d = 1.0F;
    if (value < d / 2.0F)
        return easeInBounce(0.0F, end, value * 2.0F) * 0.5F + start;
    // The second half adds half of the distance because the first half has already covered it.
    return easeOutBounce(0.0F, end, value * 2.0F - d) * 0.5F + end * 0.5F + start;
}

float daRuzuv::easeInBack(float start, float end, float value)
{
    end -= start;
    value /= 1.0F;
    // The bracket is negative while value is below about 0.63, which moves the result to the far
    // side of start. At 1 it equals 1 and the target is reached.
    return end * value * value * ((kBackS + 1.0F) * value - kBackS) + start;
}

float daRuzuv::easeOutBack(float start, float end, float value)
{
    end -= start;
    value = value / 1.0F - 1.0F;
    // With the shifted value the bracket turns positive once progress passes about 0.37, and from
    // there the result lies beyond the target until it settles at 1.
    return end * (value * value * ((kBackS + 1.0F) * value + kBackS) + 1.0F) + start;
}

float daRuzuv::easeInOutBack(float start, float end, float value)
{
    end -= start;
    value /= 0.5F;
    if (value < 1.0F)
        return end / 2.0F * (value * value * ((kBackInOutS + 1.0F) * value - kBackInOutS)) + start;
    value -= 2.0F;
    return end / 2.0F * (value * value * ((kBackInOutS + 1.0F) * value + kBackInOutS) + 2.0F) + start;
}

float daRuzuv::easeInElastic(float start, float end, float value)
{
    end -= start;
    // Without this exit the formula would leave a small offset at 0, because the power is 1/1024
    // there and the sine is not 0.
    if (value == 0.0F)
        return start;
    // end is already the distance, so start + end is the original target, returned without
    // rounding from the sine.
    if (value == 1.0F)
        return start + end;
    value -= 1.0F;
    return -(end * Pow2(10.0F * value) * std::sin((value - kElasticPhase) * (2.0F * kPi) / kElasticPeriod)) + start;
}

float daRuzuv::easeOutElastic(float start, float end, float value)
{
    end -= start;
    if (value == 0.0F)
        return start;
    if (value == 1.0F)
        return start + end;
    // The swing is centered on the target and shrinks by half with each 0.1 of progress.
    return end * Pow2(-10.0F * value) * std::sin((value - kElasticPhase) * (2.0F * kPi) / kElasticPeriod) + end + start;
}

float daRuzuv::easeInOutElastic(float start, float end, float value)
{
    end -= start;
    if (value == 0.0F)
        return start;
    value /= 0.5F;
    // The value has been doubled, so 2 stands for full progress.
    if (value == 2.0F)
        return start + end;
    value -= 1.0F;
    // The shifted value runs from -1 to 1: the swing grows up to 0 and fades after it. At 0 the
    // sine is -1 and both formulas give half of the distance, so the halves meet.
    if (value < 0.0F)
        return -0.5F * (end * Pow2(10.0F * value) * std::sin((value - kElasticPhase) * (2.0F * kPi) / kElasticPeriod)) + start;
    return end * Pow2(-10.0F * value) * std::sin((value - kElasticPhase) * (2.0F * kPi) / kElasticPeriod) * 0.5F + end + start;
}
