// Patched shaders compile, link and draw the fogged colour on real OpenGL ES 2.0 and 3.0
// contexts (Mesa through EGL).
#include "Runtime/GfxDevice/opengles/GLSLUtilities.h"
#include "Tests/Support/GLContextFixture.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace
{
using QuarnTest::GLESVersion;
using QuarnTest::RGBA8;

// Unpatched sources; each test patches its own copies, so one pair serves every fog mode and
// variant.
struct ShaderPair
{
    const char* name;
    const char* vertex;
    const char* fragment;
};

// The depth uniform becomes clip z with w = 1, so fog is the same over the whole quad and one
// expected colour fits all pixels. The shader's own varying is constantly 1: it leaves the colour
// alone but must keep working beside the varyings the patch adds.
const ShaderPair kShadersES100 = {
    "GLSL ES 1.00",
    "attribute vec4 _glesVertex;\n"
    "uniform highp float u_Depth;\n"
    "varying lowp vec4 v_Tint;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(_glesVertex.xy, u_Depth, 1.0);\n"
    "    v_Tint = vec4(1.0);\n"
    "}\n",
    "precision mediump float;\n"
    "uniform lowp vec4 u_Color;\n"
    "varying lowp vec4 v_Tint;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = u_Color * v_Tint;\n"
    "}\n",
};

// The define after the version line makes the patch place its declarations below several
// directives. The fragment output is an array, so it is element 0 that has to be redirected.
const ShaderPair kShadersES300 = {
    "GLSL ES 3.00",
    "#version 300 es\n"
    "#define VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "uniform highp float u_Depth;\n"
    "void main() {\n"
    "    gl_Position = vec4(_glesVertex.xy, u_Depth, 1.0);\n"
    "}\n",
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform lowp vec4 u_Color;\n"
    "out mediump vec4 _glesFragData[4];\n"
    "void main() {\n"
    "    _glesFragData[0] = u_Color;\n"
    "}\n",
};

// The fog parameters the device would set, and the fog factor they give at clip depth z.
const float kDepth = 0.5f;
// At depth 0.5 these give three different factors, so a mix-up of modes is visible: linear (1.25 -
// 0.5) / 1 = 0.75, exp e^-0.6 = 0.549, exp2 e^-0.36 = 0.698.
const float kFogStart = 0.25f, kFogEnd = 1.25f, kFogDensity = 1.2f;
const float kColor[4] = {0.8f, 0.2f, 0.4f, 0.6f};
const float kFogColor[4] = {0.1f, 0.5f, 0.9f, 1.0f};

// The shaders use exp2(), so the density is divided by ln 2, or by its square root where the
// product is squared afterwards. For exp2 fog: 1.2 / 0.8326 * 0.5 = 0.7207, squared 0.519, and
// 2^-0.519 = 0.698, the same as e^-0.36. Linear fog uses z and w as slope and offset: -1 * 0.5 +
// 1.25 = 0.75.
void FogParams(float params[4])
{
    params[0] = kFogDensity / std::sqrt(std::log(2.0f));
    params[1] = kFogDensity / std::log(2.0f);
    params[2] = -1.0f / (kFogEnd - kFogStart);
    params[3] = kFogEnd / (kFogEnd - kFogStart);
}

// Uses the textbook formulas with base e rather than the packed parameters, so an error in the
// packing cannot cancel itself out. A factor of 1 means no fog.
float FogFactor(FogMode mode)
{
    switch (mode)
    {
        case kFogLinear: return std::clamp((kFogEnd - kDepth) / (kFogEnd - kFogStart), 0.0f, 1.0f);
        case kFogExp: return std::exp(-kFogDensity * kDepth);
        case kFogExp2: return std::exp(-(kFogDensity * kDepth) * (kFogDensity * kDepth));
        default: return 1.0f;
    }
}

RGBA8 ToBytes(const float c[4])
{
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3])};
}

// Fog changes rgb and leaves alpha. Linear red is 0.8 * 0.75 + 0.1 * 0.25 = 0.625, byte 159; alpha
// stays 0.6, byte 153.
RGBA8 ExpectedFoggedColor(FogMode mode)
{
    const float f = FogFactor(mode);
    float c[4];
    for (int i = 0; i < 3; ++i)
        c[i] = kColor[i] * f + kFogColor[i] * (1.0f - f);
    c[3] = kColor[3];
    return ToBytes(c);
}

class FogPatchGLESRender : public QuarnTest::GLContextFixture
{
protected:
    // Patches copies of the pair, builds the program and draws a quad over the whole target.
    void DrawPatched(const ShaderPair& shaders, FogMode mode, bool optimized, bool draw)
    {
        // Added to each failure below, since the same lines run for many combinations. A failed
        // ASSERT leaves just this helper, so the remaining combinations still run.
        SCOPED_TRACE(std::string(shaders.name) + " fog mode " + std::to_string(mode) +
                     (optimized ? " optimised" : " per fragment"));
        std::string vertex = shaders.vertex, fragment = shaders.fragment;
        ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, mode, optimized));
        std::string log;
        GLuint program = QuarnTest::BuildGLProgram(vertex, fragment, log, {"_glesVertex"});
        ASSERT_NE(program, 0u) << log << "\n" << vertex << "\n" << fragment;
        if (!draw)
        {
            glDeleteProgram(program);
            return;
        }

        // glUniform calls act on the current program, so it has to be in use first. Location -1,
        // returned for a uniform the linker removed, is ignored by GL.
        glUseProgram(program);
        float params[4];
        FogParams(params);
        glUniform1f(glGetUniformLocation(program, "u_Depth"), kDepth);
        glUniform4fv(glGetUniformLocation(program, "u_Color"), 1, kColor);
        glUniform4fv(glGetUniformLocation(program, "_quarn_FogParams"), 1, params);
        glUniform4fv(glGetUniformLocation(program, "_quarn_FogColor"), 1, kFogColor);

        // Clearing to zero alpha keeps a quad that was not drawn from passing, as the expected
        // alpha is 153.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        QuarnTest::DrawFullScreenQuad(0);
        // A program in use is only marked for deletion, so it is released first. The error check
        // comes last to cover these calls too.
        glUseProgram(0);
        glDeleteProgram(program);
        ASSERT_EQ(QuarnTest::TakeGLError(), 0u);

        const RGBA8 expected = ExpectedFoggedColor(mode);
        // Two opposite corners and the middle of the 16 by 16 target. The tolerance of 2 per
        // channel allows for low shader precision and byte rounding.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{8, 8}, std::pair{15, 15}})
        {
            const RGBA8 pixel = ReadPixel(x, y);
            EXPECT_TRUE(QuarnTest::NearlyEqual(pixel, expected, 2)) << pixel << " expected " << expected;
        }
    }

    void DrawEveryModeAndVariant(const ShaderPair& shaders)
    {
        for (bool optimized : {false, true})
        {
            // Fog off leaves the fog varying unwritten: it must build, but its colour is undefined.
            DrawPatched(shaders, kFogDisabled, optimized, false);
            for (FogMode mode : {kFogLinear, kFogExp, kFogExp2})
                DrawPatched(shaders, mode, optimized, true);
        }
    }
};

// Runs in both context versions, as an ES 3.0 context must also accept shaders in language version
// 1.00.
TEST_P(FogPatchGLESRender, ShadingLanguage100DrawsFoggedColour)
{
    DrawEveryModeAndVariant(kShadersES100);
}

// GLSL ES 3.00 needs an OpenGL ES 3.0 context.
class FogPatchGLES3Render : public FogPatchGLESRender
{
};

TEST_P(FogPatchGLES3Render, ShadingLanguage300DrawsFoggedColour)
{
    DrawEveryModeAndVariant(kShadersES300);
}

INSTANTIATE_TEST_SUITE_P(GLES, FogPatchGLESRender, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
// The derived fixture exists so that this suite can be limited to ES 3.0 contexts.
INSTANTIATE_TEST_SUITE_P(GLES, FogPatchGLES3Render, testing::Values(GLESVersion::kGLES3),
                         QuarnTest::GLESVersionName);

} // namespace
