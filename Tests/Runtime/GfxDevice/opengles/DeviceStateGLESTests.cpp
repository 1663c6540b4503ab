// The common shadow state: the fixed-function key condensed from it, the tex-gen rule and the
// bound-program filter.
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// A state as a device has it after invalidating its units: lighting off, a colour attribute.
std::unique_ptr<DeviceStateGLES> MakeDeviceState()
{
    auto state = std::make_unique<DeviceStateGLES>();
    // Each unit gets a known tex-gen mode and zero combiners, so that a key differs only by what a
    // test sets afterwards.
    for (TextureUnitStateGLES& unit : state->textures)
    {
        gles::Invalidate(unit);
        gles::SetTexGen(unit, kTexGenDisabled);
        unit.colorCombiner = unit.alphaCombiner = 0;
    }
    // Without a colour attribute the key would carry kFFPVertexColorFromUniform, and the cases
    // that expect exact flags would all have to include it.
    state->vertexColorPresent = true;
    state->alphaTest = 255;
    return state;
}

TEST(ComputeFFPState, CondensesTheShadowState)
{
    // `set` changes a fresh state and the fog, and `check` looks at the key computed from them. No
    // case sees what another one set, so their order does not matter.
    struct Case
    {
        const char* what;
        std::function<void(DeviceStateGLES&, GfxFogParams&)> set;
        std::function<void(const FfpState&)> check;
    };
    const Case cases[] = {
        {"lighting with no lights",
         [](DeviceStateGLES& s, GfxFogParams&) { s.lighting = true; },
         [](const FfpState& f) {
             // With no lights, "all directional" holds trivially, so the flag is set.
             EXPECT_EQ(f.flags, kFFPLighting | kFFPAllLightsDirectional);
             EXPECT_EQ(f.lightCount, 0);
             EXPECT_EQ(f.lightTypes, 0xFFFFFFFFu);
         }},
        {"lights of types 1 and 2",
         [](DeviceStateGLES& s, GfxFogParams&) {
             s.lighting = true;
             s.vertexLightCount = 2;
             s.lightTypes[0] = kLightTypeDirectionalGLES;
             s.lightTypes[1] = kLightTypePointGLES;
         },
         [](const FfpState& f) {
             // Each light takes four bits, the first one lowest, and empty places read F. Types 1
             // and 2 therefore give 0xFFFFFF21, and the point light clears the all-directional
             // flag.
             EXPECT_EQ(f.lightTypes, 0xFFFFFF21u);
             EXPECT_EQ(f.lightCount, 2);
             EXPECT_EQ(f.flags & kFFPAllLightsDirectional, 0);
         }},
        {"lighting off keeps no lights",
         [](DeviceStateGLES& s, GfxFogParams&) {
             s.vertexLightCount = 3;
             s.separateSpecular = true;
             s.colorMaterial = 1;
         },
         [](const FfpState& f) {
             // Lights, specular and colour material have no effect without lighting. Leaving them
             // out lets states that differ only in them share one key.
             EXPECT_EQ(f.flags, 0);
             EXPECT_EQ(f.lightCount, 0);
             EXPECT_EQ(f.lightTypes, 0xFFFFFFFFu);
         }},
        {"specular and colour material",
         [](DeviceStateGLES& s, GfxFogParams&) {
             s.lighting = true;
             s.separateSpecular = true;
             s.colorMaterial = 2;
             s.vertexColorPresent = false;
         },
         [](const FfpState& f) {
             // Colour material 2 selects the ambient and diffuse flag, and the absent colour
             // attribute adds the uniform one.
             EXPECT_EQ(f.flags, kFFPLighting | kFFPAllLightsDirectional | kFFPSpecular |
                                    kFFPColorMaterialAmbientDiffuse | kFFPVertexColorFromUniform);
         }},
        {"alpha always needs no test",
         [](DeviceStateGLES& s, GfxFogParams&) { s.alphaTest = kFuncAlways; },
         [](const FfpState& f) { EXPECT_EQ(f.alphaTest, 0); }},
        {"alpha greater",
         [](DeviceStateGLES& s, GfxFogParams&) { s.alphaTest = kFuncGreater; },
         [](const FfpState& f) { EXPECT_EQ(f.alphaTest, kFuncGreater); }},
        {"identity matrix and tex-gen 2",
         [](DeviceStateGLES& s, GfxFogParams&) {
             s.textureCount = 2;
             gles::SetTexGen(s.textures[1], kTexGenObject);
         },
         [](const FfpState& f) {
             // Each unit has two bits here. Unit 1 gets the value 1 in bits 2 and 3 because
             // tex-gen needs the matrix even when it is the identity, while unit 0 has neither and
             // stays 0.
             EXPECT_EQ(f.texMatrices, 1u << 2);
             EXPECT_EQ(f.texGenModes[0], 0);
             EXPECT_EQ(f.texGenModes[1], kTexGenObject);
         }},
        {"projected cube unit",
         [](DeviceStateGLES& s, GfxFogParams&) {
             s.textureCount = 1;
             s.textures[0].textureDimension = kTexDimCube;
             s.textures[0].identityMatrix = false;
             s.textures[0].projected = true;
             s.textures[0].colorCombiner = 0x01020304;
         },
         [](const FfpState& f) {
             EXPECT_EQ(f.cubeUnits, 1);
             // The low bit stands for the non-identity matrix and the high bit for projection, so
             // unit 0 holds 3.
             EXPECT_EQ(f.texMatrices, 3u);
             EXPECT_EQ(f.colorCombiners[0], 0x01020304u);
         }},
        {"32 units reach 8",
         [](DeviceStateGLES& s, GfxFogParams&) {
             s.textureCount = 32;
             for (TextureUnitStateGLES& unit : s.textures)
                 unit.textureDimension = kTexDimCube;
         },
         [](const FfpState& f) {
             // The key describes at most eight units, one bit each in cubeUnits, so a larger
             // texture count is cut to 8 and the mask fills to 0xFF.
             EXPECT_EQ(f.texUnitCount, 8);
             EXPECT_EQ(f.cubeUnits, 0xFF);
         }},
        {"fog mode -1 is none, points ask for a size",
         [](DeviceStateGLES& s, GfxFogParams& fog) {
             fog.mode = -1;
             gles::SetDrawCallTopology(s, kPrimitivePoints);
         },
         [](const FfpState& f) {
             // Mode -1 must be stored as 0 and not narrowed into some other mode. With lighting
             // off and a colour attribute present, the point size is the only flag left.
             EXPECT_EQ(f.fogMode, 0);
             EXPECT_EQ(f.flags, kFFPPointSize);
         }},
        {"exponential fog",
         [](DeviceStateGLES&, GfxFogParams& fog) { fog.mode = kFogExp2; },
         [](const FfpState& f) { EXPECT_EQ(f.fogMode, kFogExp2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto state = MakeDeviceState();
        GfxFogParams fog;
        c.set(*state, fog);
        FfpState key;
        gles::ComputeFFPState(*state, fog, &key);
        c.check(key);
    }
}

TEST(ComputeFFPState, UnknownColorMaterialIsReportedAndIgnored)
{
    auto state = MakeDeviceState();
    state->lighting = true;
    // An unknown mode is logged once and adds no colour-material flag, but the rest of the key is
    // still computed.
    state->colorMaterial = 3;
    LogCapture log;
    FfpState key;
    gles::ComputeFFPState(*state, GfxFogParams(), &key);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Unsupported color material mode"});
    EXPECT_EQ(key.flags, kFFPLighting | kFFPAllLightsDirectional);
}

TEST(ComputeFFPState, TheQualcommAlphaTestNeedsNoGeneratedTest)
{
    auto state = MakeDeviceState();
    state->alphaTest = kFuncLess;
    // The capabilities are global, so the flag is put back before the check and later tests do not
    // see it. With this extension GL does the alpha comparison itself, and the generated shader
    // leaves it out.
    gGraphicsCaps.gles.hasAlphaTestQCOM = true;
    FfpState key;
    gles::ComputeFFPState(*state, GfxFogParams(), &key);
    gGraphicsCaps.gles.hasAlphaTestQCOM = false;
    EXPECT_EQ(key.alphaTest, 0);
}

TEST(TextureUnitStateGLES, TexGenModesSayWhatTheyNeed)
{
    // Modes built from a reflection or a normal need the normal, while the two linear ones need
    // the position. None of them needs both.
    struct Case
    {
        TexGenMode mode;
        bool position, normal;
    };
    const Case cases[] = {
        {kTexGenDisabled, false, false}, {kTexGenSphereMap, false, true}, {kTexGenObject, true, false},
        {kTexGenEyeLinear, true, false}, {kTexGenCubeReflect, false, true}, {kTexGenCubeNormal, false, true},
    };
    for (const Case& c : cases)
    {
        // A new unit per case keeps flags set by one mode from hiding a missing one in the next.
        TextureUnitStateGLES unit;
        gles::SetTexGen(unit, c.mode);
        EXPECT_EQ(unit.texGen, c.mode);
        EXPECT_EQ(unit.needsPosition, c.position) << c.mode;
        EXPECT_EQ(unit.needsNormal, c.normal) << c.mode;
    }
}

TEST(FfpStateCompare, EachStageComparesOnlyWhatItsTextUses)
{
    // Each variant changes one thing: the alpha test matters only to the fragment stage, lighting
    // only to the vertex stage, and combiner 5 to neither, as the state has one unit.
    auto state = MakeDeviceState();
    state->textureCount = 1;
    FfpState a;
    gles::ComputeFFPState(*state, GfxFogParams(), &a);
    FfpState alphaTested = a;
    alphaTested.alphaTest = kFuncLess;
    FfpState lit = a;
    lit.flags |= kFFPLighting;
    FfpState unusedUnit = a;
    unusedUnit.colorCombiners[5] = 7; // beyond the unit count

    const ffp::VertexStateCompare vertex;
    const ffp::FragmentStateCompare fragment;
    const ffp::FullStateCompare full;
    // The comparators are strict orderings, so two keys count as the same when neither sorts
    // before the other. That is how an ordered map would treat them.
    auto equivalent = [](const auto& less, const FfpState& x, const FfpState& y) { return !less(x, y) && !less(y, x); };
    EXPECT_TRUE(equivalent(vertex, a, alphaTested));
    EXPECT_FALSE(equivalent(fragment, a, alphaTested));
    EXPECT_FALSE(equivalent(full, a, alphaTested));
    EXPECT_FALSE(equivalent(vertex, a, lit));
    EXPECT_TRUE(equivalent(fragment, a, lit));
    EXPECT_TRUE(equivalent(full, a, unusedUnit));
}

// Only this test calls GL, so it alone needs the context fixture. The tests above work on plain
// state.
class UseGLSLProgramTests : public QuarnTest::GLContextFixture
{
};

TEST_P(UseGLSLProgramTests, OnlyAChangedProgramReachesGL)
{
    std::string log;
    const unsigned program =
        QuarnTest::BuildGLProgram("attribute vec4 p; void main() { gl_Position = p; }",
                                  "void main() { gl_FragColor = vec4(1.0); }", log);
    ASSERT_NE(program, 0u) << log;
    auto state = MakeDeviceState();
    QuarnTest::GLCallRecorder calls;
    gles::UseGLSLProgram(*state, program);
    gles::UseGLSLProgram(*state, program);
    gles::UseGLSLProgram(*state, 0);
    // The first call and the switch to 0 reach GL, while the repeated program in between is
    // filtered out.
    EXPECT_EQ(calls.Count("glUseProgram"), 2);
    EXPECT_EQ(state->activeGLProgram, 0u);
    // Program 0 is current by now, so the deletion takes effect at once. GL would put it off for a
    // program still in use.
    glDeleteProgram(program);
}

INSTANTIATE_TEST_SUITE_P(GLES, UseGLSLProgramTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
