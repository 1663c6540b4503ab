// GLSL programs on real OpenGL ES 2.0 and 3.0 contexts: splitting the combined text, fixed
// attribute locations and channel wiring, fog variants, uploads, error reports and the binary
// program cache.
#include "External/lumaform/Library/Program.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/BinaryShadersGLES.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Runtime/GfxDevice/opengles/GLSLProgramFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace
{
using QuarnTest::AttributeLocation;
using QuarnTest::GLCallRecorder;
using QuarnTest::UniformLocation;

// The fixed attribute table: each name's location, channel name and vertex component.
TEST(GLSLESAttributes, EveryAttributeHasItsLocationChannelAndComponent)
{
    // One expected table entry. The rows stand in table order, because the loop below compares
    // them with g_GLSLESAttributes index by index.
    struct Row
    {
        std::string name;
        int location;
        std::string channel;
        int component;
    };
    std::vector<Row> rows = {{"_glesVertex", 0, "Vertex", 1},
                             {"_glesColor", 1, "Color", 2},
                             {"_glesNormal", 2, "Normal", 3},
                             {"_gles_unused__", -1, "", 4},
                             {"_glesMultiTexCoord0", 3, "TexCoord", 5}};
    // Numbered coordinates follow on without gaps: k = 7 gives location 10 and component 12.
    // Component is location plus 2 for all texture coordinates, which the tangent tests below rely
    // on.
    for (int k = 1; k <= 7; ++k)
        rows.push_back({"_glesMultiTexCoord" + std::to_string(k), 3 + k, "TexCoord" + std::to_string(k), 5 + k});
    // This has to be fatal, since the loop indexes the real table by the number of rows here.
    ASSERT_EQ(rows.size(), size_t(kGLSLESAttributeCount));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const GLSLESAttribute& a = g_GLSLESAttributes[i];
        EXPECT_EQ(a.name, rows[i].name) << i;
        EXPECT_EQ(a.location, rows[i].location) << i;
        EXPECT_EQ(a.channelName, rows[i].channel) << i;
        EXPECT_EQ(int(a.component), rows[i].component) << i;
    }
}

// The block keeps the line end that follows "#ifdef VERTEX", while the rest loses the one after
// "#endif". In the plain case "a", the block and "b" therefore become "\nv\n" and "a\nb\n".
// Without a matching "#endif" nothing is cut and the source passes through whole.
TEST(ExtractDefineBock, CutsTheBlockUpToItsMatchingEndif)
{
    const struct
    {
        const char* what;
        const char* source;
        const char* block;
        const char* rest;
    } cases[] = {
        {"plain", "a\n#ifdef VERTEX\nv\n#endif\nb\n", "\nv\n", "a\nb\n"},
        {"nested ifdef", "#ifdef VERTEX\n#ifdef X\nx\n#endif\nv\n#endif\nb", "\n#ifdef X\nx\n#endif\nv\n", "b"},
        {"nested if and elif", "#ifdef VERTEX\n#if A\n#elif B\n#endif\n#endif\n", "\n#if A\n#elif B\n#endif\n", ""},
        {"absent", "#ifdef FRAGMENT\nf\n#endif\n", "", "#ifdef FRAGMENT\nf\n#endif\n"},
        {"unterminated", "#ifdef VERTEX\n#ifdef X\n#endif\n", "", "#ifdef VERTEX\n#ifdef X\n#endif\n"},
        {"endif at the very end", "c\n#ifdef VERTEX\nv\n#endif", "\nv\n", "c\n"},
    };
    for (const auto& c : cases)
    {
        // Starting from "stale" shows that the block is emptied in the absent and unterminated
        // cases, not left as it was.
        std::string block = "stale", rest;
        ExtractDefineBock(block, "VERTEX", c.source, rest);
        EXPECT_EQ(block, c.block) << c.what;
        EXPECT_EQ(rest, c.rest) << c.what;
    }
}

// A program of both stages with shared "#define" lines before, between and after the blocks and
// a nested "#ifdef" in the vertex block.
const char kProgram[] =
    "#define SCALE 1.0\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec3 _glesNormal;\n"
    "attribute vec4 _glesMultiTexCoord0;\n"
    "varying vec2 uv;\n"
    "#ifdef SCALE\n"
    "uniform vec4 offset;\n"
    "#endif\n"
    "void main() { gl_Position = _glesVertex * SCALE + offset * vec4(_glesNormal, 1.0) + BIAS; uv = _glesMultiTexCoord0.xy; }\n"
    "#endif\n"
    "#define BIAS 0.0\n"
    "#ifdef FRAGMENT\n"
    "varying vec2 uv;\n"
    "uniform vec4 _Color;\n"
    "uniform sampler2D _MainTex;\n"
    "void main() { gl_FragColor = _Color * texture2D(_MainTex, uv) * SCALE + BIAS; }\n"
    "#endif\n";

// Builds a combined source whose gl_Position is the given expression, with a constant fragment
// stage that takes no varyings. A name that stands in both the declarations and the body is
// mentioned twice and really read, so the linker keeps it as an active attribute.
std::string VertexOnly(const std::string& declarations, const std::string& body)
{
    return "#ifdef VERTEX\n" + declarations + "void main() { gl_Position = " + body + "; }\n#endif\n"
           "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
}

// Adds a shader name for the error reports to quote and one shared output that receives the
// parameters and channels of the programs made through Make.
class GlslGpuProgramGLESTests : public QuarnTest::GLSLProgramFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the context and capability record must exist before a test
        // builds a program.
        GLSLProgramFixture::SetUp();
        SetShaderNameSourceGLES(&m_ShaderName);
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this object, so it is cleared while that
        // member still exists.
        SetShaderNameSourceGLES(nullptr);
        GLSLProgramFixture::TearDown();
    }

    // Each call reports into the same m_Output. Tests that inspect the channels of a second
    // program give it a CreateGpuProgramOutput of its own, so that wiring from the first cannot
    // satisfy a check.
    std::unique_ptr<GlslGpuProgramGLES> Make(const std::string& source)
    {
        return std::make_unique<GlslGpuProgramGLES>(source, m_Output);
    }
    const ChannelAssigns& Channels() const { return *m_Output.GetChannelAssigns(); }

    std::string m_ShaderName = "Custom/Test";
    CreateGpuProgramOutput m_Output;
};

TEST_P(GlslGpuProgramGLESTests, BuildsBothStagesWithFixedAttributesAndReflectedUniforms)
{
    // Recording starts before the build, so the count of two below covers one compile for each
    // stage.
    GLCallRecorder calls;
    auto program = Make(kProgram);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetKind(), kGpuProgramKindGlslGLES);
    EXPECT_TRUE(m_Output.GetPerFogModeParamsEnabled());
    EXPECT_EQ(calls.Count("glCompileShader"), 2);
    const unsigned gl = program->GetGLProgramName(0);
    ASSERT_NE(gl, 0u);
    // Searching backwards from position 0 for a match at 0 is a "starts with" test. Both defines
    // stand outside the blocks, so they go in front of each stage in source order; the vertex
    // stage needs that, as it uses BIAS, which is defined after its block. The empty line is the
    // line end that opens the cut block.
    EXPECT_EQ(program->GetVertexText().rfind("#define SCALE 1.0\n#define BIAS 0.0\n\nattribute", 0), 0u);
    EXPECT_EQ(program->GetFragmentText().rfind("#define SCALE 1.0\n#define BIAS 0.0\n\nvarying", 0), 0u);

    EXPECT_EQ(AttributeLocation(gl, "_glesVertex"), 0);
    EXPECT_EQ(AttributeLocation(gl, "_glesNormal"), 2);
    EXPECT_EQ(AttributeLocation(gl, "_glesMultiTexCoord0"), 3);
    EXPECT_EQ(Channels().GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(Channels().GetSourceForTarget(kVertexCompNormal), kShaderChannelNormal);
    EXPECT_EQ(Channels().GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    // The program declares no _glesColor, so the colour target must stay without a source even
    // though the table has an entry for it.
    EXPECT_EQ(Channels().GetSourceForTarget(kVertexCompColor), kShaderChannelNone);

    GpuProgramParameters& params = *m_Output.GetParams();
    // The base parameters are made ready here by the caller, whereas those that GetGLProgram fills
    // for a fog variant come back ready.
    params.MakeReady();
    Lumaform::FastPropertyName color;
    color.Init("_Color");
    const ValueParameter* param = params.FindParam(color);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->m_Index, UniformLocation(gl, "_Color"));
    ASSERT_EQ(params.GetTextureParams().size(), 1u);
    // The count has to be above the location itself for a cache indexed by location to hold the
    // uniform: a location of 4 needs at least 5 entries.
    EXPECT_GT(program->GetUniformCache(0).GetCount(), param->m_Index);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(GlslGpuProgramGLESTests, PrecisionGoesAfterTheVersionAndExtensionLines)
{
    // The stages' own version lines: the default precision must follow both directives, or the
    // fragment stage does not compile.
    const std::string source =
        "#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\n#extension GL_EXT_shader_texture_lod : enable\n"
        "out vec4 _glesFragColor;\nvoid main() { _glesFragColor = vec4(1.0); }\n#endif\n";
    auto program = Make(source);
    ASSERT_TRUE(program->IsSupported());

    GLuint shaders[2] = {};
    GLsizei count = 0;
    // Reading the text back from GL shows what the driver was really given. It depends on the
    // shaders still being attached after the link.
    glGetAttachedShaders(program->GetGLProgramName(0), 2, &count, shaders);
    ASSERT_EQ(count, 2);
    std::string fragmentText;
    for (GLuint shader : shaders)
    {
        // GL promises no order for attached shaders, so the type query picks out the fragment
        // stage.
        GLint type = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        // GL cuts a longer source to fit the buffer and ends it with a zero, so the expected text
        // has to stay below 1024 characters.
        char text[1024] = {};
        glGetShaderSource(shader, sizeof(text), nullptr, text);
        if (type == GL_FRAGMENT_SHADER)
            fragmentText = text;
    }
    // The precision follows the context the test runs on, not the version line in the source,
    // which is the same in both runs.
    const std::string precision = IsGLES3() ? "precision highp float;\n" : "precision mediump float;\n";
    // There is no common text here, so the stage opens directly with the line end left over from
    // its "#ifdef FRAGMENT" line.
    EXPECT_EQ(fragmentText, "\n#version 300 es\n#extension GL_EXT_shader_texture_lod : enable\n" + precision +
                                "out vec4 _glesFragColor;\nvoid main() { _glesFragColor = vec4(1.0); }\n");
}

TEST_P(GlslGpuProgramGLESTests, TangentTakesAFreeTextureCoordinateSlotWhenUsed)
{
    const std::string declarations = "attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENT;\n";
    auto used = Make(VertexOnly(declarations, "_glesVertex + _glesTANGENT"));
    ASSERT_TRUE(used->IsSupported());
    // Location 5 is where the table puts _glesMultiTexCoord2. Coordinates 0 and 1 are unused here
    // as well, yet the tangent does not take their locations 3 and 4. Its data therefore arrives
    // through the TexCoord2 target.
    EXPECT_EQ(AttributeLocation(used->GetGLProgramName(0), "_glesTANGENT"), 5);
    EXPECT_EQ(Channels().GetSourceForTarget(kVertexCompTexCoord2), kShaderChannelTangent);

    // One mention (here a comment) is not a use.
    CreateGpuProgramOutput output;
    // A separate output is needed because m_Output already carries the tangent wiring of the
    // program above.
    GlslGpuProgramGLES once(VertexOnly("attribute vec4 _glesVertex; // TANGENT\n", "_glesVertex"), output);
    ASSERT_TRUE(once.IsSupported());
    EXPECT_EQ(output.GetChannelAssigns()->GetSourceForTarget(kVertexCompTexCoord2), kShaderChannelNone);
}

// Texture coordinates 2 and up have no shader channel: their locations are still taken.
TEST_P(GlslGpuProgramGLESTests, TangentSkipsTheLocationsOfUsedTextureCoordinates)
{
    struct Case
    {
        std::vector<std::string> coordinates;
        int tangentLocation;
    };
    // Coordinate k sits at location 3 + k and the tangent takes the first free one from 5 on.
    // Coordinate 2 occupies 5, which gives 6; coordinates 2 and 3 occupy 5 and 6, which gives 7;
    // coordinate 3 alone occupies 6 and leaves 5 free.
    const Case cases[] = {
        {{"_glesMultiTexCoord2"}, 6},
        {{"_glesMultiTexCoord2", "_glesMultiTexCoord3"}, 7},
        {{"_glesMultiTexCoord3"}, 5},
    };
    for (const Case& c : cases)
    {
        std::string declarations = "attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENT;\n";
        std::string body = "_glesVertex + _glesTANGENT";
        for (const std::string& name : c.coordinates)
        {
            // Each coordinate is declared and also added to the position. An attribute that is
            // declared but not read may be dropped by the linker and would then report location
            // -1.
            declarations += "attribute vec4 " + name + ";\n";
            body += " + " + name;
        }
        SCOPED_TRACE(body);
        CreateGpuProgramOutput output;
        GlslGpuProgramGLES program(VertexOnly(declarations, body), output);
        ASSERT_TRUE(program.IsSupported());
        const unsigned name = program.GetGLProgramName(0);
        EXPECT_EQ(AttributeLocation(name, "_glesTANGENT"), c.tangentLocation);
        for (const std::string& coordinates : c.coordinates)
            EXPECT_NE(AttributeLocation(name, coordinates.c_str()), c.tangentLocation);
        // Components run two ahead of locations, so location 6 is component 8, the TexCoord3
        // target.
        EXPECT_EQ(output.GetChannelAssigns()->GetSourceForTarget(VertexComponent(c.tangentLocation + 2)),
                  kShaderChannelTangent);
    }
}

TEST_P(GlslGpuProgramGLESTests, TooManyAttributesIsReportedAndStillLinks)
{
    {
        // The fake limit lasts just for this block. InitCaps copies it into the capability record,
        // and the program below is then built by the real driver while the record still says 10.
        QuarnTest::FakeGLDriver driver;
        driver.SetInteger(GL_MAX_VERTEX_ATTRIBS, 10);
        InitCaps();
    }
    ASSERT_EQ(gGraphicsCaps.gles.maxAttributes, 10);
    LogCapture log;
    // A limit of 10 leaves locations 0 to 9, and _glesMultiTexCoord7 belongs at 10.
    auto program = Make(VertexOnly("attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord7;\n"
                                   "attribute vec4 _glesTANGENT;\n",
                                   "_glesVertex + _glesMultiTexCoord7 + _glesTANGENT"));
    EXPECT_TRUE(log.HasEntry("Shader uses too many vertex attributes for this platform", kError));
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(AttributeLocation(program->GetGLProgramName(0), "_glesVertex"), 0);
    // The linker chooses the place of an attribute that was not bound, so the test asks just for
    // an active one and not for a particular number.
    EXPECT_NE(AttributeLocation(program->GetGLProgramName(0), "_glesMultiTexCoord7"), -1);
    // In this case the tangent gets no channel either, although its usual location 5 lies within
    // the limit.
    EXPECT_EQ(Channels().GetSourceForTarget(kVertexCompTexCoord2), kShaderChannelNone);
}

TEST_P(GlslGpuProgramGLESTests, FailuresAreReportedAndLeaveTheProgramUnsupported)
{
    LogCapture log;
    // The vertex stage is valid and the fragment stage reads an undeclared name, so the report
    // must name the fragment shader.
    auto broken = Make("#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
                       "#ifdef FRAGMENT\nvoid main() { gl_FragColor = undeclared; }\n#endif\n");
    EXPECT_FALSE(broken->IsSupported());
    const std::vector<std::string> messages = log.Messages();
    // Fatal, because the next lines index the first three messages.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], "-------- Custom/Test\n");
    EXPECT_EQ(messages[1], "-------- failed compiling fragment shader:\n");
    // Just the prefix is compared, since the rest of the message is the driver's own wording.
    EXPECT_EQ(messages[2].rfind("-------- GLSL error: ", 0), 0u);
    EXPECT_NE(log.ConsoleText().find("Warning: Creation of shader 'Custom/Test' failed."), std::string::npos);

    // Without the vertex block the vertex stage is the common text alone.
    log.Clear();
    CreateGpuProgramOutput output;
    // The common text is empty as well, so the vertex stage has no main function and the build
    // cannot succeed.
    GlslGpuProgramGLES noVertex("#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n", output);
    EXPECT_FALSE(noVertex.IsSupported());
    EXPECT_NE(log.ConsoleText().find("Warning: Creation of shader 'Custom/Test' failed."), std::string::npos);
}

TEST_P(GlslGpuProgramGLESTests, VertexTexturesNeedVertexTextureUnits)
{
    // Tests may overwrite the global capability record freely, as the fixture's TearDown restores
    // the saved copy.
    gGraphicsCaps.gles.maxVertexTextureUnits = 0;
    LogCapture log;
    auto program = Make(VertexOnly("attribute vec4 _glesVertex;\nuniform sampler2D t;\n",
                                   "_glesVertex + texture2DLod(t, _glesVertex.xy, 0.0)"));
    EXPECT_FALSE(program->IsSupported());
    // The whole list is compared, so any further log entry, such as a GLSL compile error, would
    // fail the test too.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"GLES20: Custom/Test:\n",
                                                        "GLES20: vprog textures are used, but not supported.\n"}));
}

TEST_P(GlslGpuProgramGLESTests, MoreSamplersThanTextureUnitsIsUnsupported)
{
    // With a limit of 0 the single sampler _MainTex is already one too many.
    gGraphicsCaps.maxTexImageUnits = 0;
    LogCapture log;
    auto program = Make(kProgram);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_NE(log.ConsoleText().find("Warning: Shader 'Custom/Test' exceeds the number of texture image units, marking as unsupported."),
              std::string::npos);
}

TEST_P(GlslGpuProgramGLESTests, FogVariantIsBuiltOnFirstUseWithTheBaseAttributes)
{
    auto program = Make(kProgram);
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters fogParams;
    ChannelAssigns channels;
    GLCallRecorder calls;
    // The return value is the index of the program to use, and 0 is the base program. The modes
    // used in these tests give linear 1, exp 2 and exp2 3, and GetGLProgramName takes the same
    // index.
    EXPECT_EQ(program->GetGLProgram(kFogDisabled, fogParams, channels), 0);
    EXPECT_EQ(program->GetGLProgram(kFogLinear, fogParams, channels), 1);
    // Recording began after the base program was built, so these two compiles are the vertex and
    // fragment stage of the linear variant.
    EXPECT_EQ(calls.Count("glCompileShader"), 2);
    const unsigned variant = program->GetGLProgramName(1);
    ASSERT_NE(variant, 0u);
    EXPECT_NE(variant, program->GetGLProgramName(0));
    // The variant must agree with the base on attribute locations, so that the same vertex channel
    // wiring serves whichever of the two is bound.
    EXPECT_EQ(AttributeLocation(variant, "_glesMultiTexCoord0"), 3);
    EXPECT_EQ(AttributeLocation(variant, "_glesNormal"), 2);
    EXPECT_TRUE(fogParams.IsReady());
    EXPECT_EQ(fogParams.GetTextureParams().size(), 1u);

    calls.Clear();
    EXPECT_EQ(program->GetGLProgram(kFogLinear, fogParams, channels), 1);
    // No GL call of any kind is recorded on the second request, which shows that the variant is
    // kept and not looked up again through the driver.
    EXPECT_TRUE(calls.Calls().empty());
    EXPECT_EQ(program->GetGLProgram(kFogExp2, fogParams, channels), 3);
}

TEST_P(GlslGpuProgramGLESTests, FailedFogPatchIsReportedOnceAndFallsBackToTheUnfoggedProgram)
{
    // No gl_Position statement to anchor the fog code to.
    auto program = Make("#ifdef VERTEX\nattribute vec4 _glesVertex;\nvarying vec4 p;\nvoid main() { p = _glesVertex; }\n#endif\n"
                        "#ifdef FRAGMENT\nvarying vec4 p;\nvoid main() { gl_FragColor = p; }\n#endif\n");
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters params;
    ChannelAssigns channels;
    LogCapture log;
    // The first request tries the patch and fails. The second must get the same index 0 from the
    // remembered failure, without trying and logging again.
    EXPECT_EQ(program->GetGLProgram(kFogExp, params, channels), 0);
    EXPECT_EQ(program->GetGLProgram(kFogExp, params, channels), 0);
    const std::string console = log.ConsoleText();
    const std::string message = "failed to patch fog code into shader";
    const size_t first = console.find(message);
    ASSERT_NE(first, std::string::npos);
    // The search resumes one character past the first hit, so finding nothing means the message
    // was logged exactly once.
    EXPECT_EQ(console.find(message, first + 1), std::string::npos);
    EXPECT_EQ(program->GetGLProgramName(kFogExp), 0u);

    GfxFogParams fog;
    fog.mode = kFogExp;
    m_Device.EnableFog(fog);
    // The fog mode is taken from the device, not passed in. This shader has no uniforms or
    // samplers, so there are no values to hand over.
    EXPECT_EQ(program->ApplyGpuProgramGLES(*m_Output.GetParams(), nullptr), 0);
    EXPECT_EQ(m_State.activeGLProgram, program->GetGLProgramName(0));
}

TEST_P(GlslGpuProgramGLESTests, ApplyBindsTheFogVariantAndFeedsValuesTexturesAndFog)
{
    auto program = Make(kProgram);
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters fogParams;
    ChannelAssigns channels;
    // Building the variant first fills fogParams, whose parameter list decides the layout of the
    // value buffer below.
    ASSERT_EQ(program->GetGLProgram(kFogLinear, fogParams, channels), 1);

    // Values as parameter preparation lays them out: vectors in name order, then texture slots.
    std::vector<unsigned char> values;
    float next = 1;
    // Remembers the first component given to _Color, because its place in the list depends on the
    // other parameters.
    float expectedColor = 0;
    Lumaform::FastPropertyName colorName;
    colorName.Init("_Color");
    for (const ValueParameter& param : fogParams.GetValueParams())
    {
        // A parameter with one row is a vector of four floats. A matrix would need more bytes and
        // shift everything after it.
        ASSERT_EQ(param.m_RowCount, 1);
        if (param.m_Name == colorName.index)
            expectedColor = next;
        // Each vector gets numbers of its own, 1 to 4 for the first and 11 to 14 for the second,
        // so a value sent to the wrong uniform shows up in the colour check.
        const float v[4] = {next, next + 1, next + 2, next + 3};
        values.insert(values.end(), reinterpret_cast<const unsigned char*>(v), reinterpret_cast<const unsigned char*>(v + 4));
        next += 10;
    }
    TexEnvData slot = {};
    slot.textureID = TextureID(77);
    slot.flags = uint16_t(int(kTexDim2D) | int(TexEnvData::kFlagIdentityMatrix));
    slot.matrix.SetIdentity();
    // The texture slot is appended as raw bytes directly after the last vector, where the program
    // expects it.
    values.insert(values.end(), reinterpret_cast<const unsigned char*>(&slot), reinterpret_cast<const unsigned char*>(&slot + 1));

    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.start = fog.end = 7;
    fog.density = 2;
    fog.color[0] = 0.25f;
    m_Device.EnableFog(fog);
    // Cleared after the fog is set, so the first recorded call checked below comes from applying
    // the program.
    m_Device.ClearCalls();
    EXPECT_EQ(program->ApplyGpuProgramGLES(fogParams, values.data()), 1);
    const unsigned variant = program->GetGLProgramName(1);
    EXPECT_EQ(m_State.activeGLProgram, variant);

    float fogValue[4] = {};
    QuarnTest::ReadUniform(variant, UniformLocation(variant, "_quarn_FogParams"), fogValue);
    // The density of 2 doubles both constants, giving 2.4022448 and 2.88539.
    EXPECT_EQ(fogValue[0], 2 * 1.2011224f);
    EXPECT_EQ(fogValue[1], 2 * 1.442695f);
    // Start equal to end: no range, z = -0 and w = 0.
    EXPECT_EQ(fogValue[2], 0.0f);
    // Minus zero compares equal to zero, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(fogValue[2]));
    EXPECT_EQ(fogValue[3], 0.0f);
    const int fogColor = UniformLocation(variant, "_quarn_FogColor");
    // GL reports -1 for a uniform that is not active in the linked program, and then there is no
    // colour to read back.
    if (fogColor >= 0)
    {
        QuarnTest::ReadUniform(variant, fogColor, fogValue);
        EXPECT_EQ(fogValue[0], 0.25f);
    }
    float color[4] = {};
    QuarnTest::ReadUniform(variant, UniformLocation(variant, "_Color"), color);
    EXPECT_EQ(color[0], expectedColor);
    ASSERT_FALSE(m_Device.Calls().empty());
    EXPECT_EQ(m_Device.Calls()[0].rfind("SetTexture stage 2 unit 0 sampler 0", 0), 0u) << m_Device.Calls()[0];

    // Unchanged values and fog send nothing the second time.
    GLCallRecorder calls;
    // Device state, fog and values are the same as before, so both the program binding and the
    // uniform uploads must be filtered out.
    program->ApplyGpuProgramGLES(fogParams, values.data());
    EXPECT_EQ(calls.Count("glUniform4fv"), 0);
    EXPECT_EQ(calls.Count("glUseProgram"), 0);

    // Linear fog over a range: z = -1 / (end - start), w = end / (end - start).
    fog.start = 2;
    fog.end = 6;
    m_Device.EnableFog(fog);
    program->ApplyGpuProgramGLES(fogParams, values.data());
    QuarnTest::ReadUniform(variant, UniformLocation(variant, "_quarn_FogParams"), fogValue);
    // The range is 6 - 2 = 4, so z is -1 / 4 = -0.25 and w is 6 / 4 = 1.5. Both are exact in
    // binary, which allows a plain comparison.
    EXPECT_EQ(fogValue[2], -0.25f);
    EXPECT_EQ(fogValue[3], 1.5f);

    // Without fog the program must switch back from the variant to the base program.
    m_Device.DisableFog();
    EXPECT_EQ(program->ApplyGpuProgramGLES(*m_Output.GetParams(), values.data()), 0);
    EXPECT_EQ(m_State.activeGLProgram, program->GetGLProgramName(0));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(GlslGpuProgramGLESTests, SubProgramsRunOnlyOnTheirOwnVersion)
{
    // SubProgram makes its GLSL program through this registered creator, so it is set before the
    // first one is built and cleared after the inner block has destroyed them.
    SetGlslGpuProgramCreator(&CreateGlslGpuProgramGLES);
    const std::string own = IsGLES3() ? "!!GLES3" : "!!GLES";
    // "!!GLES" is also the beginning of "!!GLES3", so the two markers have to be told apart by
    // more than their first six characters.
    const std::string other = IsGLES3() ? "!!GLES" : "!!GLES3";
    ShaderErrors errors;
    {
        Lumaform::SubProgram accepted(own + kProgram, errors);
        ASSERT_NE(accepted.GetGpuProgram(), nullptr);
        EXPECT_EQ(accepted.GetGpuProgram()->GetKind(), kGpuProgramKindGlslGLES);
        EXPECT_TRUE(accepted.GetGpuProgram()->IsSupported());
        EXPECT_EQ(accepted.GetParams(kFogDisabled).GetTextureParams().size(), 1u);
        EXPECT_EQ(accepted.GetChannels().GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);
        Lumaform::SubProgram refused(other + kProgram, errors);
        // Source for the other version yields no program object at all, unlike a failed build,
        // which leaves one that is unsupported.
        EXPECT_EQ(refused.GetGpuProgram(), nullptr);
    }
    SetGlslGpuProgramCreator(nullptr);
}

INSTANTIATE_TEST_SUITE_P(GLES, GlslGpuProgramGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

// The binary program cache in the fixture's private temporary cache folder.
class BinaryProgramCacheTests : public GlslGpuProgramGLESTests
{
protected:
    void SetUp() override
    {
        GlslGpuProgramGLESTests::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the cache would be set up with no valid context.
        if (HasFatalFailure())
            return;
        EnableCache();
    }
    // Turns the cache on for the current context. InitCaps switches it off each time, so this has
    // to be called again after RecreateContext.
    void EnableCache()
    {
        gGraphicsCaps.gles.hasBinaryShaders = InitBinaryShadersSupportGLES();
        ASSERT_TRUE(gGraphicsCaps.gles.hasBinaryShaders) << "the driver keeps no program binaries";
        ASSERT_NE(g_ShaderCachePathGLES, nullptr);
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(g_ShaderCachePathGLES))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to give a stable list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Returns the full path when the folder holds exactly one file and an empty string otherwise,
    // which callers must check. The cache path already ends in a slash, so the name is simply
    // appended.
    std::string OnlyFile() const
    {
        const std::vector<std::string> files = Files();
        return files.size() == 1 ? std::string(g_ShaderCachePathGLES) + files[0] : std::string();
    }
};

TEST_P(BinaryProgramCacheTests, AFreshContextLoadsTheProgramWithoutCompiling)
{
    EXPECT_EQ(std::string(g_ShaderCachePathGLES), m_CacheFolder.Path() + "/QuarnShaderCache/");
    struct stat info = {};
    ASSERT_EQ(stat(g_ShaderCachePathGLES, &info), 0);
    // The mask drops the file type bits and leaves the permissions: full access for the owner and
    // none for others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Holds the location of _Color in the compiled program, to be compared with the one in the
    // program loaded from the cache.
    int vertexLocation = -1;
    {
        auto program = Make(kProgram);
        ASSERT_TRUE(program->IsSupported());
        vertexLocation = UniformLocation(program->GetGLProgramName(0), "_Color");
    }
    // One file, named by 32 hex characters, with no temporary file left beside it.
    const std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].size(), 32u);
    EXPECT_EQ(files[0].find_first_not_of("0123456789abcdef"), std::string::npos) << files[0];

    RecreateContext();
    // RecreateContext has just run InitCaps, so without this call the program would be compiled
    // and the cache left unused.
    EnableCache();
    CreateGpuProgramOutput output;
    GLCallRecorder calls;
    GlslGpuProgramGLES loaded(kProgram, output);
    ASSERT_TRUE(loaded.IsSupported());
    // The whole program comes from one stored binary, with no shader compiled. The channel wiring
    // and texture parameters checked below must still be filled in, as they are reported through
    // the output and not by GL.
    EXPECT_EQ(calls.Count("glCompileShader"), 0);
    EXPECT_EQ(calls.Count("glProgramBinary"), 1);
    EXPECT_EQ(AttributeLocation(loaded.GetGLProgramName(0), "_glesMultiTexCoord0"), 3);
    EXPECT_EQ(output.GetChannelAssigns()->GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    EXPECT_EQ(UniformLocation(loaded.GetGLProgramName(0), "_Color"), vertexLocation);
    EXPECT_EQ(output.GetParams()->GetTextureParams().size(), 1u);
}

TEST_P(BinaryProgramCacheTests, ADamagedFileIsCompiledAgainAndReplaced)
{
    {
        auto program = Make(kProgram);
        ASSERT_TRUE(program->IsSupported());
    }
    const std::string path = OnlyFile();
    ASSERT_FALSE(path.empty());
    const struct
    {
        const char* what;
        std::function<void(std::fstream&)> damage;
    } cases[] = {
        {"flipped bytes after the format word", [](std::fstream& f) {
             // The file starts with a four-byte format word. Seeking past it keeps the format
             // valid and damages the first eight bytes of the binary itself.
             f.seekp(4);
             f.write("\xAB\xCD\xEF\x01\x23\x45\x67\x89", 8);
         }},
        {"shorter than the format word", [](std::fstream&) {}},
    };
    for (const auto& c : cases)
    {
        // The case is chosen by the start of its description, so that text and this test must stay
        // in step. Two bytes are less than the four of the format word.
        if (std::string(c.what).rfind("shorter", 0) == 0)
            std::filesystem::resize_file(path, 2);
        else
        {
            // Opening for both reading and writing keeps the existing content. The stream closes
            // at the end of this block, so the bytes are on disk before the program looks for
            // them.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            c.damage(file);
        }
        CreateGpuProgramOutput output;
        GLCallRecorder calls;
        GlslGpuProgramGLES program(kProgram, output);
        EXPECT_TRUE(program.IsSupported()) << c.what;
        EXPECT_EQ(calls.Count("glCompileShader"), 2) << c.what;
        // More than the four bytes of the format word means the file was written anew, which
        // matters most for the one cut to two bytes.
        EXPECT_GT(std::filesystem::file_size(path), 4u) << c.what;

        // The rewritten file serves the next build.
        calls.Clear();
        CreateGpuProgramOutput again;
        GlslGpuProgramGLES reloaded(kProgram, again);
        // Loading without a compile proves the rewritten file good, and it also leaves an intact
        // file for the next case to damage.
        EXPECT_EQ(calls.Count("glCompileShader"), 0) << c.what;
    }
}

// A refused binary has the attributes bound once before the source is compiled: the tangent keeps
// the slot it took then instead of moving on to the next one.
TEST_P(BinaryProgramCacheTests, ARefusedBinaryLeavesTheTangentInItsSlot)
{
    const std::string text = VertexOnly("attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENT;\n",
                                        "_glesVertex + _glesTANGENT");
    {
        auto program = Make(text);
        ASSERT_TRUE(program->IsSupported());
    }
    const std::string path = OnlyFile();
    ASSERT_FALSE(path.empty());
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Skips the format word, so the file is still offered to the driver and refused there.
        file.seekp(4);
        file.write("\xAB\xCD\xEF\x01\x23\x45\x67\x89", 8);
    }
    CreateGpuProgramOutput output;
    GLCallRecorder calls;
    GlslGpuProgramGLES program(text, output);
    ASSERT_TRUE(program.IsSupported());
    // One load attempt together with a supported program means the binary was tried first and the
    // source compiled afterwards, which is the path that binds the attributes twice.
    ASSERT_EQ(calls.Count("glProgramBinary"), 1);
    EXPECT_EQ(AttributeLocation(program.GetGLProgramName(0), "_glesTANGENT"), 5);
    EXPECT_EQ(output.GetChannelAssigns()->GetSourceForTarget(kVertexCompTexCoord2), kShaderChannelTangent);
    // TexCoord0 + 3 is component 8, the target that belongs to location 6. A second search that
    // treated 5 as taken would have put the tangent there.
    EXPECT_EQ(output.GetChannelAssigns()->GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 3)),
              kShaderChannelNone);
}

// A binary an older run linked with the tangent in another slot than this run binds it is compiled
// again rather than fed the tangent through an input it does not read.
TEST_P(BinaryProgramCacheTests, ABinaryWithOtherLocationsIsCompiledAgain)
{
    const std::string text = VertexOnly("attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENT;\n",
                                        "_glesVertex + _glesTANGENT");
    {
        auto program = Make(text);
        ASSERT_TRUE(program->IsSupported());
        // Index 0 is the base program, so this is the very file that the build above has stored
        // and the next one will look up.
        const std::string path = GetBinaryProgramPathGLES(program->GetVertexText(), program->GetFragmentText(), 0);
        // The same program linked again with the tangent one slot on, stored as the cache would.
        const GLuint name = program->GetGLProgramName(0);
        // A new binding takes effect at the next link, so the program must be linked again before
        // its location changes from 5 to 6.
        glBindAttribLocation(name, 6, "_glesTANGENT");
        glLinkProgram(name);
        ASSERT_EQ(AttributeLocation(name, "_glesTANGENT"), 6);
        GLint length = 0;
        glGetProgramiv(name, GL_PROGRAM_BINARY_LENGTH_OES, &length);
        ASSERT_GT(length, 0);
        // The reported length is an upper size for the buffer. The driver returns the count it
        // really wrote, and just that many bytes are stored.
        std::vector<uint8_t> binary(static_cast<size_t>(length));
        GLsizei written = 0;
        GLenum format = 0;
        gExtFuncGLES->glGetProgramBinary(name, length, &written, &format, binary.data());
        // Replaces the stored file with a binary that the driver accepts but whose tangent sits at
        // 6.
        WriteBinaryProgramGLES(path, uint32_t(format), binary.data(), size_t(written));
    }

    CreateGpuProgramOutput output;
    GLCallRecorder calls;
    GlslGpuProgramGLES program(text, output);
    ASSERT_TRUE(program.IsSupported());
    EXPECT_EQ(calls.Count("glProgramBinary"), 1);
    // The binary was loaded once and then given up over its locations, so both stages are compiled
    // from source and the tangent returns to 5.
    EXPECT_EQ(calls.Count("glCompileShader"), 2);
    EXPECT_EQ(AttributeLocation(program.GetGLProgramName(0), "_glesTANGENT"), 5);
}

TEST_P(BinaryProgramCacheTests, FogVariantsAndDriversNeverShareAFile)
{
    auto program = Make(kProgram);
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters params;
    ChannelAssigns channels;
    ASSERT_EQ(program->GetGLProgram(kFogLinear, params, channels), 1);
    ASSERT_EQ(program->GetGLProgram(kFogExp, params, channels), 2);
    // One file for the base program and one for each of the two fog variants.
    EXPECT_EQ(Files().size(), 3u);

    const std::string vertex = program->GetVertexText(), fragment = program->GetFragmentText();
    const std::string base = GetBinaryProgramPathGLES(vertex, fragment, 0);
    EXPECT_NE(GetBinaryProgramPathGLES(vertex, fragment, 1), base);
    // Swapping the two texts must change the name too, so the key depends on which stage a text
    // belongs to.
    EXPECT_NE(GetBinaryProgramPathGLES(fragment, vertex, 0), base);
    // Equal input has to give an equal path, or a later run could not find its own file.
    EXPECT_EQ(GetBinaryProgramPathGLES(vertex, fragment, 0), base);
    for (unsigned name : {unsigned(GL_RENDERER), unsigned(GL_VERSION)})
    {
        // A new fake driver for each round means that a single string differs from the real driver
        // at a time, so each of the two is shown to count on its own.
        QuarnTest::FakeGLDriver driver;
        driver.SetString(name, "Another GPU");
        EXPECT_NE(GetBinaryProgramPathGLES(vertex, fragment, 0), base) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(GLES, BinaryProgramCacheTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

TEST(BinaryShadersGLES, RefusedWithoutTheEntriesTheFormatsOrAFolder)
{
    struct Case
    {
        const char* what;
        const char* renderer;
        int formats;
        bool entries;
        bool folder;
        bool expected;
    };
    // The first row meets every condition and each later row breaks one of them, so a refusal can
    // be traced to that condition.
    const Case cases[] = {
        {"usable", "Some GPU", 1, true, true, true},
        {"Immersion renderer", "Immersion.16", 1, true, true, false},
        {"GC1000 renderer", "Vivante GC1000", 1, true, true, false},
        {"no formats", "Some GPU", 0, true, true, false},
        {"no entry points", "Some GPU", 1, false, true, false},
        {"no cache folder", "Some GPU", 1, true, false, false},
    };
    TempFolder folder;
    // This test runs without the fixture, so it saves and restores the search paths and the
    // extension table itself.
    const SearchPathRoots saved = GetSearchPathRoots();
    ExtFuncGLES* const savedTable = gExtFuncGLES;
    ExtFuncGLES table;
    for (const Case& c : cases)
    {
        QuarnTest::FakeGLDriver driver;
        driver.SetString(GL_RENDERER, c.renderer);
        driver.SetInteger(GL_NUM_PROGRAM_BINARY_FORMATS_OES, c.formats);
        // Starts each row from an empty table, so entry points set for an earlier row do not carry
        // over.
        table = ExtFuncGLES();
        if (c.entries)
        {
            // The entry points merely have to be present. No binary is loaded in this test, so the
            // address of another GL function is enough.
            SetExtEntry(table.glGetProgramBinary, reinterpret_cast<void*>(&glGetError));
            SetExtEntry(table.glProgramBinary, reinterpret_cast<void*>(&glGetError));
        }
        gExtFuncGLES = &table;
        SearchPathRoots roots = saved;
        // A file where the folder should be leaves no folder to keep binaries in.
        roots.caches = c.folder ? folder.Path() : folder / "file";
        if (!c.folder)
            std::ofstream(folder / "file") << "x";
        SetSearchPathRoots(roots);
        EXPECT_EQ(InitBinaryShadersSupportGLES(), c.expected) << c.what;
        // The path goes with the result: the first row sets it, and each refusal after that must
        // leave it null again.
        EXPECT_EQ(g_ShaderCachePathGLES != nullptr, c.expected) << c.what;
    }
    // The pointer refers to a local table, so it is put back before that table goes out of scope.
    gExtFuncGLES = savedTable;
    SetSearchPathRoots(saved);
}
} // namespace
