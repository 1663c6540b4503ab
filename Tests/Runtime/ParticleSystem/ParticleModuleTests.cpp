/*
 * Checks the colour, size and rotation modules, each in its over-lifetime and its by-speed
 * variant, on small hand-made particle sets. Colour and size modules leave the particles alone and
 * multiply into a separate array that the caller fills beforehand, so a test picks starting values
 * that make the factor visible. Rotation modules instead add to the particles' angular speeds, or
 * to the rotations themselves in closed form. By-speed variants map the speed through a range to a
 * position between 0 and 1 before they read their curve or gradient, while random modes draw from
 * the particle's seed plus a constant of the module.
 */
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Tests/Runtime/ParticleSystem/ParticleTestSettings.h"
#include "Tests/Support/CurveScenarios.h"

namespace
{
using CurveScenarios::Key;

// Particles with the given speeds along x (velocity and animated velocity split the speed), all of
// lifetime 2 and at the given ages, seeds 1000 + i.
ParticleSystemParticles MakeParticles(const std::vector<float>& speeds, const std::vector<float>& ages)
{
    ParticleSystemParticles ps;
    ps.array_resize(speeds.size());
    for (size_t i = 0; i < speeds.size(); ++i)
    {
        ps.position[i] = Vector3f(0.0f, 0.0f, 0.0f);
        // Half the speed goes into each velocity, so a module that reads just one of them sees
        // half the speed and picks the wrong value.
        ps.velocity[i] = Vector3f(speeds[i] * 0.5f, 0.0f, 0.0f);
        ps.animatedVelocity[i] = Vector3f(speeds[i] * 0.5f, 0.0f, 0.0f);
        ps.rotation[i] = 0.0f;
        ps.size[i] = 1.5f;
        ps.color[i] = ColorRGBA32(200, 100, 50, 255);
        ps.randomSeed[i] = 1000u + uint32_t(i);
        ps.startLifetime[i] = 2.0f;
        // Ages are fractions of the lifetime: 0.25 leaves 1.5 of the 2 seconds. A particle without
        // an entry in ages gets age 0.
        ps.lifetime[i] = 2.0f - 2.0f * (i < ages.size() ? ages[i] : 0.0f);
    }
    return ps;
}

// A gradient from black at 0 to white at 1 (alpha too), so a tint's red byte shows the time read.
GradientNEW BlackToWhite()
{
    GradientNEW g;
    // Sets the two end colours only and relies on a new gradient having its keys at times 0 and 1.
    g.m_KeyColors[0] = ColorRGBA32(0, 0, 0, 0);
    g.m_KeyColors[1] = ColorRGBA32(255, 255, 255, 255);
    return g;
}

GradientNEW Constant(ColorRGBA32 c)
{
    GradientNEW g;
    // With equal ends the time read does not matter, so tests using this need not care about age
    // or speed range.
    g.m_KeyColors[0] = g.m_KeyColors[1] = c;
    return g;
}

std::vector<ColorRGBA32> Colors(const ParticleSystemParticles& ps)
{
    // A copy, so the modules can tint it while the original stays available for comparison.
    return std::vector<ColorRGBA32>(ps.color.begin(), ps.color.end());
}

TEST(ColorModules, WhiteKeepsAndBlackClearsEveryChannel)
{
    const ParticleSystemParticles ps = MakeParticles({0.0f, 3.0f, 7.0f}, {0.0f, 0.5f, 1.0f});
    for (MinMaxGradientMode mode : {kGradientModeGradient, kGradientModeRandomGradients, kGradientModeColor})
    {
        ColorModule color;
        color.m_Gradient.m_Mode = mode;
        // The tint is (channel × (factor + 1)) >> 8. White gives 200 × 256 >> 8 = 200, so nothing
        // is lost. In the plain colour mode the gradients are not read, and the default maximum
        // colour has to be white.
        color.m_Gradient.m_MinGradient = color.m_Gradient.m_MaxGradient = Constant(ColorRGBA32(255, 255, 255, 255));
        std::vector<ColorRGBA32> colors = Colors(ps);
        color.Update(ps, colors.data(), 0, colors.size());
        EXPECT_EQ(colors, Colors(ps)) << "mode " << mode;

        ColorBySpeedModule bySpeed;
        bySpeed.m_Gradient.m_Mode = mode;
        // The plain colour mode reads this colour and the other two read the gradients, so both
        // are set to black. A factor of 0 gives 200 × 1 >> 8 = 0.
        bySpeed.m_Gradient.m_MaxColor = ColorRGBA32(0, 0, 0, 0);
        bySpeed.m_Gradient.m_MinGradient = bySpeed.m_Gradient.m_MaxGradient = Constant(ColorRGBA32(0, 0, 0, 0));
        bySpeed.Update(ps, colors.data(), 0, colors.size());
        for (const ColorRGBA32& c : colors)
            EXPECT_EQ(c, ColorRGBA32(0, 0, 0, 0)) << "mode " << mode;
    }
}

TEST(ColorModules, LifetimeAndSpeedPickTheGradientTime)
{
    // Colour over lifetime at ages 0, 0.5, 1; colour by speed over (0, 10) at speeds 0, 5, 20.
    const ParticleSystemParticles ps = MakeParticles({0.0f, 5.0f, 20.0f}, {0.0f, 0.5f, 1.0f});
    ColorModule color;
    color.m_Gradient.m_Mode = kGradientModeGradient;
    color.m_Gradient.m_MaxGradient = BlackToWhite();
    ColorBySpeedModule bySpeed;
    bySpeed.m_Gradient = color.m_Gradient;
    bySpeed.m_Range = Vector2f(0.0f, 10.0f);

    for (int which = 0; which < 2; ++which)
    {
        // Starting from white, the result is the gradient's own colour.
        std::vector<ColorRGBA32> colors(3, ColorRGBA32(255, 255, 255, 255));
        if (which == 0)
            color.Update(ps, colors.data(), 0, 3);
        else
            bySpeed.Update(ps, colors.data(), 0, 3);
        EXPECT_EQ(colors[0].r, 0) << which;
        EXPECT_EQ(colors[1].r, 127) << which; // T 32768: (255 * 128) >> 8
        EXPECT_EQ(colors[2].r, 255) << which;
    }

    // Only [fromIndex, toIndex) is touched.
    std::vector<ColorRGBA32> colors(3, ColorRGBA32(255, 255, 255, 255));
    color.Update(ps, colors.data(), 1, 2);
    // Particle 0 has age 0 and would turn black if the start of the range were ignored.
    EXPECT_EQ(colors[0].r, 255);
    EXPECT_EQ(colors[2].r, 255);
}

TEST(ColorModules, ZeroWidthSpeedRangeReadsTheGradientStart)
{
    // scale = +inf and offset = -inf (or NaN at 0): every mapped speed is NaN, which must count as
    // time 0 and never reach an integer conversion.
    const ParticleSystemParticles ps = MakeParticles({0.0f, 3.0f, 4.0f}, {});
    for (MinMaxGradientMode mode : {kGradientModeGradient, kGradientModeRandomGradients})
        for (float edge : {0.0f, 3.0f})
        {
            ColorBySpeedModule bySpeed;
            bySpeed.m_Gradient.m_Mode = mode;
            bySpeed.m_Gradient.m_MinGradient = bySpeed.m_Gradient.m_MaxGradient = BlackToWhite();
            // Speeds 0, 3 and 4 lie below, on and above these edges, so each side of the empty
            // range is covered.
            bySpeed.m_Range = Vector2f(edge, edge);
            // White at the start, so a gradient read at its far end would leave 255 and be told
            // apart from the black expected.
            std::vector<ColorRGBA32> colors(3, ColorRGBA32(255, 255, 255, 255));
            bySpeed.Update(ps, colors.data(), 0, 3);
            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ(colors[i], ColorRGBA32(0, 0, 0, 0)) << mode << " " << edge << " " << i;
                // The mapping itself yields the number 0: the sanitizer build does not check float
                // to integer conversions, and x86 happens to turn NaN into 0 as well.
                EXPECT_EQ(MappedSpeed(ps, i, CalculateInverseLerpOffsetScale(bySpeed.m_Range)), 0.0f) << edge << " " << i;
            }
        }
}

TEST(ColorModules, RandomColoursAreStablePerParticleAndDifferBetweenModules)
{
    ParticleSystemParticles ps = MakeParticles(std::vector<float>(16, 1.0f), {});
    ColorModule color;
    color.m_Gradient.m_Mode = kGradientModeRandomColors;
    color.m_Gradient.m_MinColor = ColorRGBA32(0, 0, 0, 0);
    color.m_Gradient.m_MaxColor = ColorRGBA32(255, 255, 255, 255);
    ColorBySpeedModule bySpeed;
    // The same colours and the same seeds, so a difference between the two results can come only
    // from the modules' own random constants.
    bySpeed.m_Gradient = color.m_Gradient;

    std::vector<ColorRGBA32> first(16, ColorRGBA32(255, 255, 255, 255)), second = first, other = first;
    color.Update(ps, first.data(), 0, 16);
    for (size_t i = 0; i < 16; ++i)
        ps.lifetime[i] -= 0.5f; // a later frame
    color.Update(ps, second.data(), 0, 16);
    bySpeed.Update(ps, other.data(), 0, 16);
    EXPECT_EQ(first, second);
    // Compares the arrays as a whole, so one differing particle among the 16 is enough.
    EXPECT_NE(first, other);
    // The byte of particle 0: bits 15..22 of the first draw of seed + the module's constant.
    Rand r(1000u + ColorModule::kRandomOffset);
    // Repeats the module's calculation by hand: the random byte blends the two colours, and the
    // line below applies the tint to the white start value.
    const uint8_t expected = LerpByte(0, 255, int(Rand::GetByteFrom(r.Get())));
    EXPECT_EQ(first[0].r, uint8_t((255 * (expected + 1)) >> 8));
}

TEST(SizeModules, ScaleTheDrawnSizesOnly)
{
    const ParticleSystemParticles ps = MakeParticles({0.0f, 2.0f, 6.0f, 10.0f, 14.0f}, {0.0f, 0.25f, 0.5f, 1.0f, 1.0f});
    struct Case
    {
        const char* what;
        float scalar;
        // The particle size of 1.5 doubles to 3. With -1 the product of -1.5 is cut off at 0, so
        // no negative size reaches drawing.
        float expected;
    } scalars[] = {{"doubles", 2.0f, 3.0f}, {"negative hides", -1.0f, 0.0f}};
    for (const Case& c : scalars)
    {
        SizeModule size;
        size.m_Curve.m_Scalar = c.scalar;
        SizeBySpeedModule bySpeed;
        bySpeed.m_Curve.m_Scalar = c.scalar;
        std::vector<float> sizes(ps.size.begin(), ps.size.end()), bySpeedSizes = sizes;
        size.Update(ps, sizes.data(), 0, 5);
        bySpeed.Update(ps, bySpeedSizes.data(), 0, 5);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(sizes[i], c.expected) << c.what;
            EXPECT_EQ(bySpeedSizes[i], c.expected) << c.what;
            EXPECT_EQ(ps.size[i], 1.5f);
        }
    }

    // A rising line 0..1: over the age, and over speed mapped from (2, 10), in every batch mode.
    for (bool polynomial : {false, true})
    {
        SizeModule size;
        size.m_Curve = Line(0.0f, 1.0f, polynomial);
        SizeBySpeedModule bySpeed;
        bySpeed.m_Curve = size.m_Curve;
        bySpeed.m_Range = Vector2f(2.0f, 10.0f);
        // Starting sizes of 1 make each result equal to the curve's value.
        std::vector<float> sizes(5, 1.0f), bySpeedSizes(5, 1.0f);
        size.Update(ps, sizes.data(), 0, 5);
        bySpeed.Update(ps, bySpeedSizes.data(), 0, 5);
        const float ages[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.0f};
        // The range is 8 wide: speed 6 gives (6 - 2) / 8 = 0.5. Speed 0 would give -0.25 and speed
        // 14 would give 1.5, and they are clamped to 0 and 1.
        const float mapped[] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f};
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(sizes[i], ages[i], 1e-6f) << polynomial << " " << i;
            EXPECT_NEAR(bySpeedSizes[i], mapped[i], 1e-6f) << polynomial << " " << i;
        }
    }
}

TEST(SizeModules, RandomCurvesDrawTheParticlesOwnValue)
{
    const ParticleSystemParticles ps = MakeParticles({0.0f, 0.0f}, {0.5f, 0.5f});
    SizeModule size;
    size.m_Curve = Line(2.0f, 2.0f, false);
    // Set after Line, whose result replaces the whole curve, mode included.
    size.m_Curve.m_Mode = kCurveModeRandomCurves;
    const Keyframe low[] = {Key(0.0f, 1.0f, 0.0f, 0.0f), Key(1.0f, 1.0f, 0.0f, 0.0f)};
    size.m_Curve.m_Curves.min.Assign(low, low + 2);
    // The keys were replaced directly, so values cached from the old ones must be dropped before
    // the curve is evaluated.
    size.m_Curve.m_Curves.min.InvalidateCache();
    std::vector<float> sizes(2, 1.0f);
    size.Update(ps, sizes.data(), 0, 2);
    for (size_t i = 0; i < 2; ++i)
    {
        // The value blends from the lower curve, constant 1, to the upper, constant 2, which gives
        // 1 + r. Both particles have the same age, so only their seeds set them apart.
        const float r = GetParticleRandomFloat(ps.randomSeed[i], SizeModule::kRandomOffset);
        EXPECT_FLOAT_EQ(sizes[i], 1.0f + r) << i;
    }
}

TEST(RotationModules, AddAngularSpeedWithinTheStep)
{
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    ParticleSystemParticles ps = MakeParticles({0.0f, 4.0f}, {0.0f, 0.5f});
    RotationModule rotation;
    rotation.m_Curve.m_Scalar = 3.14159f;
    RotationBySpeedModule bySpeed;
    bySpeed.m_Curve = Line(0.0f, 1.0f, true);
    bySpeed.m_Range = Vector2f(0.0f, 8.0f);

    // The array of angular speeds is still empty, so both modules must return without writing to
    // it.
    rotation.Update(ro, state, ps, 0, 2);
    bySpeed.Update(ro, state, ps, 0, 2);
    EXPECT_TRUE(ps.rotationalSpeed.empty()) << "nothing without angular speeds";

    // Creates the angular speeds, which have to start at zero for the sums below to hold.
    ps.SetUsesRotationalSpeed();
    rotation.Update(ro, state, ps, 0, 2);
    EXPECT_FLOAT_EQ(ps.rotationalSpeed[0], 3.14159f) << "half a turn per second";
    // Adds to what the first module left. Speed 0 maps to 0 and adds nothing, and speed 4 of 8
    // reads 0.5 on the rising line.
    bySpeed.Update(ro, state, ps, 0, 2);
    EXPECT_FLOAT_EQ(ps.rotationalSpeed[0], 3.14159f);
    EXPECT_FLOAT_EQ(ps.rotationalSpeed[1], 3.14159f + 0.5f);
    EXPECT_EQ(ps.rotation[1], 0.0f) << "the simulation integrates the speed, not the module";
}

TEST(RotationModules, ClosedFormAddsTheIntegralOverTheAge)
{
    ParticleSystemState state;
    // Ages 0, 0.5 and 1 of a 2-second life.
    for (bool polynomial : {false, true})
    {
        ParticleSystemParticles ps = MakeParticles({0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 1.0f});
        RotationModule rotation;
        rotation.m_Curve = Line(3.14159f, 3.14159f, polynomial);
        // The return value tells whether the curve could be integrated. The rotation is the
        // integral over the age in seconds, so at a constant rate an age of half the 2-second life
        // turns the particle by rate × 1.
        ASSERT_TRUE(rotation.UpdateProcedural(state, ps));
        EXPECT_EQ(ps.rotation[0], 0.0f) << "nothing at age 0";
        EXPECT_NEAR(ps.rotation[1], 3.14159f, 1e-5f) << "half a turn after one second";
        EXPECT_NEAR(ps.rotation[2], 2.0f * 3.14159f, 1e-5f);
    }

    // A curve the general form cannot hold leaves the rotations alone and says so.
    ParticleSystemParticles ps = MakeParticles({0.0f}, {0.5f});
    RotationModule rotation;
    // Makes the module read the keys added below, eight of them at times 0.1 to 0.8, and not the
    // plain scalar.
    rotation.m_Curve.m_Mode = kCurveModeCurve;
    for (int i = 0; i < 8; ++i)
        rotation.m_Curve.m_Curves.max.AddKey(Key(0.1f * float(i + 1), 1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(rotation.UpdateProcedural(state, ps));
    // The refusal must come before any rotation is written, so the caller finds the particles as
    // they were.
    EXPECT_EQ(ps.rotation[0], 0.0f);
}
} // namespace
