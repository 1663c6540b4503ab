// The program linking generated fixed-function shaders, on real OpenGL ES 2.0 and 3.0 contexts.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/opengles/FfpGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionShaderGeneratorGLES.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Runtime/GfxDevice/opengles/FfpTestStates.h"
#include "Tests/Runtime/GfxDevice/opengles/GLSLProgramFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
using QuarnTest::GLCallRecorder;
using QuarnTest::UniformLocation;

// Two modulating texture units and the colour from a uniform.
FfpState TwoUnitState()
{
    FfpState state = QuarnTest::PlainFfpState();
    // Taking the colour from a uniform gives the program _glesFFColor, the built-in that the first
    // test feeds and reads back.
    state.flags = kFFPVertexColorFromUniform;
    state.texUnitCount = 2;
    // Bits 8, 16 and 24 start the operation, the first source and the scale. The second source, in
    // the lowest bits, stays 0 and so means the previous result.
    const uint32_t modulate = 1u << 8 | 1u << 16 | 1u << 24; // texture x previous, scale 1
    for (int i = 0; i < 2; ++i)
        state.colorCombiners[i] = state.alphaCombiners[i] = modulate;
    return state;
}

// Compiles the generated vertex and fragment texts for the version of the current context, so that
// the tests deal with linking and applying alone.
class FfpGpuProgramGLESTests : public QuarnTest::GLSLProgramFixture
{
protected:
    void SetUp() override
    {
        GLSLProgramFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // check the GL calls below would still run.
        if (HasFatalFailure())
            return;
        const int version = IsGLES3() ? 300 : 200;
        const FfpState state = TwoUnitState();
        m_Vertex = glCreateShader(GL_VERTEX_SHADER);
        m_Fragment = glCreateShader(GL_FRAGMENT_SHADER);
        ASSERT_TRUE(GlslGpuProgramGLES::CompileGlslShader(m_Vertex, kErrorCompileVertexShader,
                                                          ffp::gles::BuildVProgSource(state, version).c_str()));
        ASSERT_TRUE(GlslGpuProgramGLES::CompileGlslShader(m_Fragment, kErrorCompileFragShader,
                                                          ffp::gles::BuildFShaderSource(state, version).c_str()));
    }
    void TearDown() override
    {
        // The shaders are deleted before the base class tears down. A name still 0 after an early
        // return from SetUp is ignored by glDeleteShader.
        glDeleteShader(m_Vertex);
        glDeleteShader(m_Fragment);
        GLSLProgramFixture::TearDown();
    }

    unsigned m_Vertex = 0;
    unsigned m_Fragment = 0;
};

TEST_P(FfpGpuProgramGLESTests, LinksSetsSamplersByNameAndFeedsBuiltins)
{
    FfpGpuProgramGLES program(m_Vertex, m_Fragment);
    const unsigned gl = program.GetGLProgram();
    ASSERT_NE(gl, 0u);
    EXPECT_EQ(QuarnTest::AttributeLocation(gl, "_glesVertex"), 0);
    // Samplers are set by their names and not recorded.
    EXPECT_TRUE(program.GetParams().GetTextureParams().empty());
    for (int unit = 0; unit < 2; ++unit)
    {
        // GL sets uniforms to 0 on linking, so sampler 1 is the one that proves the assignment; -1
        // shows a read that never wrote.
        GLint value = -1;
        glGetUniformiv(gl, UniformLocation(gl, unit == 0 ? "u_sampler0" : "u_sampler1"), &value);
        EXPECT_EQ(value, unit);
    }
    // On OpenGL ES 3.0 the built-in matrices live in uniform blocks.
    EXPECT_EQ(program.GetParams().GetConstantBuffers().empty(), !IsGLES3());

    int ffColor = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("_glesFFColor", &ffColor));
    BuiltinShaderParamValues builtins;
    builtins.SetVectorParam(ffColor, Vector4f(0.5f, 0.25f, 1, 1));
    if (IsGLES3())
    {
        // Leaves a bind waiting, as an earlier program would. Without it, the later check that
        // UpdateBuffers sends no glBindBufferBase would prove nothing.
        m_State.constantBuffers.SetCBInfo(1, 64);
        m_State.constantBuffers.FindAndBindCB(1, 0, 64);
    }
    // Starts after linking, so that the calls made by the constructor are not counted.
    GLCallRecorder calls;
    program.ApplyGpuProgramGLES(builtins, m_State.constantBuffers);
    EXPECT_EQ(m_State.activeGLProgram, gl);
    float value[4] = {};
    QuarnTest::ReadUniform(gl, UniformLocation(gl, "_glesFFColor"), value);
    EXPECT_EQ(value[1], 0.25f);
    const int sent = calls.Count("glUniform4fv");
    EXPECT_GE(sent, 1);
    // Built-ins in uniform buffers: the binds of the previous program are dropped.
    if (IsGLES3())
    {
        m_State.constantBuffers.UpdateBuffers();
        EXPECT_EQ(calls.Count("glBindBufferBase"), 0);
    }

    // The same program and values a second time must send nothing. The list is emptied first, or
    // the calls of the first apply would be counted again.
    calls.Clear();
    program.ApplyGpuProgramGLES(builtins, m_State.constantBuffers);
    EXPECT_EQ(calls.Count("glUniform4fv"), 0);
    EXPECT_EQ(calls.Count("glUseProgram"), 0);
    m_State.constantBuffers.Clear();
}

// The constructor must not keep a program that failed to link: the name reads 0 and the last
// logged message carries the error.
TEST_P(FfpGpuProgramGLESTests, ALinkFailureIsReportedAndGivesNoProgram)
{
    // Two vertex shaders and no fragment shader do not link.
    LogCapture log;
    FfpGpuProgramGLES program(m_Vertex, m_Vertex);
    EXPECT_EQ(program.GetGLProgram(), 0u);
    ASSERT_FALSE(log.Messages().empty());
    // rfind with position 0 returns 0 only if the message starts with this prefix.
    EXPECT_EQ(log.Messages().back().rfind("-------- GLSL error: ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, FfpGpuProgramGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
