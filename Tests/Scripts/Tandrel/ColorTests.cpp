// The HSB colour value through the scripting bridge: conversions both ways with the tie rule, greys
// and black, a hue past the full circle, interpolation with black and across the circle's seam, the
// text form and the self-test's log.

#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/Tandrel/game/HSBColor.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Color;

namespace
{
// Runs each HSBColor operation through runtime lookup and invocation instead of a direct C++ call,
// so the bound names, parameter counts and boxing are tested along with the arithmetic. The typed
// helpers below wrap Call and unbox its result.
class HSBColorScripts : public GameScripts
{
protected:
    // A class-wide operation of HSBColor called as scripts call it, by name and parameter count.
    static OxbindObject* Call(const char* name, std::vector<void*> params, void* receiver = nullptr)
    {
        // The parameter count picks the overload: "ToColor" with one parameter is the class-wide
        // form, with none the instance form that needs a receiver. Value-type arguments are passed
        // as the addresses of the caller's values.
        MethodInfo* method = oxbind_class_get_method_from_name(HSBColor::StaticClass(), name, static_cast<int>(params.size()));
        EXPECT_NE(method, nullptr) << name;
        // A script exception comes back through this pointer instead of being thrown in C++, so it
        // has to be checked after the call.
        OxbindException* exception = nullptr;
        OxbindObject* result = oxbind_runtime_invoke(method, receiver, params.data(), &exception);
        EXPECT_EQ(exception, nullptr) << name;
        return result;
    }
    template <class T>
    static T Unboxed(OxbindObject* boxed)
    {
        // Copies the value out of the box without checking its type, so T must be exactly the type
        // the method returns.
        return *static_cast<T*>(oxbind_object_unbox(boxed));
    }
    static HSBColor FromColor(Color color) { return Unboxed<HSBColor>(Call("FromColor", {&color})); }
    static Color ToColor(HSBColor hsb) { return Unboxed<Color>(Call("ToColor", {&hsb})); }
    static HSBColor Lerp(HSBColor a, HSBColor b, float t) { return Unboxed<HSBColor>(Call("Lerp", {&a, &b, &t})); }
    static std::string Text(HSBColor hsb)
    {
        // ToString is an instance method, so the value is boxed first and the box serves as the
        // receiver.
        return reinterpret_cast<System::String*>(Call("ToString", {}, Oxbind::Box(hsb).Get()))->ToUTF8();
    }
};

void ExpectHSB(const HSBColor& actual, const HSBColor& expected, const std::string& what)
{
    EXPECT_NEAR(actual.h, expected.h, 1e-6F) << what;
    EXPECT_NEAR(actual.s, expected.s, 1e-6F) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-6F) << what;
    // Alpha is compared exactly because a conversion only carries it across, while the computed
    // channels are allowed rounding error.
    EXPECT_EQ(actual.a, expected.a) << what;
}

void ExpectColor(const Color& actual, const Color& expected, const std::string& what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-6F) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-6F) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-6F) << what;
    EXPECT_EQ(actual.a, expected.a) << what;
}

// One degree as a fraction of the circle, since hue runs from 0 to 1: 120 degrees is 120 *
// kDegree, about 0.3333333.
constexpr float kDegree = 0.0027777778F;

TEST_F(HSBColorScripts, ConversionsBothWays)
{
    Start();
    // Worked row: for (0.4, 1, 0.84) the largest channel is green and the spread is 0.6, so the
    // hue is 120 + 60 * (0.84 - 0.4) / 0.6 = 164 degrees, the saturation 0.6 / 1 and the
    // brightness 1. In the last row blue exceeds green, so the hue falls just below zero, about
    // -1.46 degrees, and is brought round to 358.54, or 0.9959351.
    const struct
    {
        const char* what;
        Color rgb;
        HSBColor hsb;
    } fromColor[] = {
        {"black keeps its alpha", Color(0.0F, 0.0F, 0.0F, 0.5F), HSBColor(0.0F, 0.0F, 0.0F, 0.5F)},
        {"dark grey", Color(0.25F, 0.25F, 0.25F), HSBColor(0.0F, 0.0F, 0.25F)},
        {"white", Color(1.0F, 1.0F, 1.0F), HSBColor(0.0F, 0.0F, 1.0F)},
        {"red", Color(1.0F, 0.0F, 0.0F), HSBColor(0.0F, 1.0F, 1.0F)},
        {"green", Color(0.0F, 1.0F, 0.0F), HSBColor(120.0F * kDegree, 1.0F, 1.0F)},
        {"blue", Color(0.0F, 0.0F, 1.0F), HSBColor(240.0F * kDegree, 1.0F, 1.0F)},
        {"yellow: red and green tie, the green rule", Color(1.0F, 1.0F, 0.0F), HSBColor(60.0F * kDegree, 1.0F, 1.0F)},
        {"magenta: red and blue tie, the blue rule", Color(1.0F, 0.0F, 1.0F, 0.25F), HSBColor(300.0F * kDegree, 1.0F, 1.0F, 0.25F)},
        {"(0.4, 1, 0.84)", Color(0.4F, 1.0F, 0.84F), HSBColor(164.0F * kDegree, 0.6F, 1.0F)},
        {"red above blue above green", Color(0.643137F, 0.321568F, 0.329411F), HSBColor(0.995935082F, 0.500000715F, 0.643137F)},
    };
    for (const auto& c : fromColor)
        ExpectHSB(FromColor(c.rgb), c.hsb, c.what);

    // Worked row: hue 270 degrees, saturation 0.5, brightness 0.8 puts the lowest channel at 0.8 *
    // 0.5 = 0.4, and halfway from blue to magenta red has climbed half of the remaining 0.4,
    // giving (0.6, 0.4, 0.8). The rows beyond the circle differ by side: 1.25 wraps to 0.25, but
    // -0.1 does not wrap to 0.9 and gives plain red.
    const struct
    {
        const char* what;
        HSBColor hsb;
        Color rgb;
    } toColor[] = {
        {"saturation 0: a grey of the brightness, whatever the hue", HSBColor(0.7F, 0.0F, 0.3F, 0.5F), Color(0.3F, 0.3F, 0.3F, 0.5F)},
        {"red", HSBColor(0.0F, 1.0F, 1.0F), Color(1.0F, 0.0F, 0.0F)},
        {"yellow", HSBColor(1.0F / 6.0F, 1.0F, 1.0F), Color(1.0F, 1.0F, 0.0F)},
        {"cyan", HSBColor(0.5F, 1.0F, 1.0F), Color(0.0F, 1.0F, 1.0F)},
        {"between blue and magenta, half saturated", HSBColor(270.0F / 360.0F, 0.5F, 0.8F), Color(0.6F, 0.4F, 0.8F)},
        {"the full circle", HSBColor(1.0F, 1.0F, 1.0F), Color(1.0F, 0.0F, 0.0F)},
        {"past the full circle: round again", HSBColor(1.25F, 1.0F, 1.0F), Color(0.5F, 1.0F, 0.0F)},
        {"twice round", HSBColor(2.0F, 1.0F, 0.5F), Color(0.5F, 0.0F, 0.0F)},
        {"a negative hue: the first sector, clamped", HSBColor(-0.1F, 1.0F, 1.0F), Color(1.0F, 0.0F, 0.0F)},
        {"a NaN hue: in no sector, black", HSBColor(std::numeric_limits<float>::quiet_NaN(), 1.0F, 1.0F), Color(0.0F, 0.0F, 0.0F)},
        {"an infinite hue: no place on the circle, black", HSBColor(std::numeric_limits<float>::infinity(), 1.0F, 1.0F),
         Color(0.0F, 0.0F, 0.0F)},
    };
    for (const auto& c : toColor)
        ExpectColor(ToColor(c.hsb), c.rgb, c.what);

    // There and back, up to float precision.
    const Color original(0.643137F, 0.321568F, 0.329411F, 0.75F);
    // This colour's hue lies just short of the full circle, so the round trip also covers the last
    // sector, and the 0.75 alpha must survive both conversions.
    ExpectColor(ToColor(FromColor(original)), original, "round trip");
    // The instance form is the class-wide one.
    const HSBColor yellow(1.0F / 6.0F, 1.0F, 1.0F);
    ExpectColor(Unboxed<Color>(Call("ToColor", {}, Oxbind::Box(yellow).Get())), Color(1.0F, 1.0F, 0.0F), "instance ToColor");
}

TEST_F(HSBColorScripts, InterpolationAndTextForm)
{
    Start();
    // The end points carry values that must not leak into a result: the black has hue and
    // saturation 0.5 although its brightness is 0, and the grey has hue 0.3 although its
    // saturation is 0.
    const HSBColor red(0.0F, 1.0F, 1.0F, 1.0F);
    const HSBColor black(0.5F, 0.5F, 0.0F, 0.0F);
    const HSBColor grey(0.3F, 0.0F, 0.5F, 1.0F);
    // Across the seam, 0.9 to 0.2 is 0.7 apart one way and 0.3 the other, so 0.2 counts as 1.2,
    // the midpoint is 1.05 and the result 0.05. Towards black at t 0.25, brightness and alpha both
    // go from 1 to 0.75. A t of 3 acts as 1 and gives the second colour.
    const struct
    {
        const char* what;
        HSBColor a, b;
        float t;
        HSBColor result;
    } lerps[] = {
        {"towards black: the colour's hue and saturation, fading", red, black, 0.25F, HSBColor(0.0F, 1.0F, 0.75F, 0.75F)},
        {"from black", black, HSBColor(0.6F, 0.8F, 1.0F, 1.0F), 0.5F, HSBColor(0.6F, 0.8F, 0.5F, 0.5F)},
        {"from a grey: the other's hue", grey, HSBColor(0.6F, 0.8F, 1.0F), 0.5F, HSBColor(0.6F, 0.4F, 0.75F, 1.0F)},
        {"to a grey: the first's hue", HSBColor(0.6F, 0.8F, 1.0F), grey, 0.5F, HSBColor(0.6F, 0.4F, 0.75F, 1.0F)},
        {"across the seam, the shorter way", HSBColor(0.9F, 1.0F, 1.0F), HSBColor(0.2F, 1.0F, 1.0F), 0.5F, HSBColor(0.05F, 1.0F, 1.0F)},
        {"t clamped", HSBColor(0.1F, 1.0F, 1.0F), HSBColor(0.3F, 0.5F, 0.5F, 0.5F), 3.0F, HSBColor(0.3F, 0.5F, 0.5F, 0.5F)},
    };
    for (const auto& c : lerps)
    {
        const HSBColor result = Lerp(c.a, c.b, c.t);
        EXPECT_NEAR(result.h, c.result.h, 1e-5F) << c.what;
        EXPECT_NEAR(result.s, c.result.s, 1e-6F) << c.what;
        EXPECT_NEAR(result.b, c.result.b, 1e-6F) << c.what;
        EXPECT_NEAR(result.a, c.result.a, 1e-6F) << c.what;
    }
    // A hue far outside the circle still comes back, inside it.
    const HSBColor far = Lerp(HSBColor(1e30F, 1.0F, 1.0F), HSBColor(0.2F, 1.0F, 1.0F), 0.5F);
    // At 1e30 neighbouring floats lie far more than a full circle apart, so no particular hue can
    // be expected; only the range is checked.
    EXPECT_GE(far.h, 0.0F);
    EXPECT_LE(far.h, 1.0F);

    // Alpha is left out of the text: the 0.3 given here appears nowhere in the expected string.
    EXPECT_EQ(Text(HSBColor(0.5F, 0.25F, 1.0F, 0.3F)), "H:0.5 S:0.25 B:1");
    EXPECT_EQ(Text(FromColor(Color(0.4F, 1.0F, 0.84F))), "H:0.4555556 S:0.6 B:1");

    // The self-test's lines, each a label and a conversion.
    const size_t before = LogMessages().size();
    // The log already holds whatever Start wrote, so only the entries after `before` belong to the
    // self-test.
    Call("Test", {});
    const std::vector<std::string> log = LogMessages();
    ASSERT_EQ(log.size() - before, 8u);
    std::vector<std::string> lines;
    for (size_t i = before; i < log.size(); ++i)
        lines.push_back(log[i].substr(0, log[i].find('\n')));
    // Seven lines are in the HSB text form; the last is a Color converted back and printed with
    // three decimals, so 0.643137 reads 0.643.
    EXPECT_THAT(lines, ElementsAre("red: H:0 S:1 B:1", "green: H:0.3333333 S:1 B:1", "blue: H:0.6666667 S:1 B:1", "grey: H:0 S:0 B:0.5",
                                   "white: H:0 S:0 B:1", "(0.4, 1, 0.84): H:0.4555556 S:0.6 B:1", "there: H:0.9959351 S:0.5000007 B:0.643137",
                                   "and back: RGBA(0.643, 0.322, 0.329, 1.000)"));
}
} // namespace
