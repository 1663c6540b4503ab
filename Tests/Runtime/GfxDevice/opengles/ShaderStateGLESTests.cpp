// Shaders built from text and applied through their pass state on real 2.0 and 3.0 contexts: a GLSL
// program from the text, blending, and device states chosen per property sheet, read back as pixels.
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shader_state_gles
{
namespace
{
using QuarnTest::RGBA8;

// The same GLSL for both devices; each keeps the sub-program of its own kind.
std::string ShaderText(const std::string& properties, const std::string& state)
{
    const std::string glsl = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "uniform mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform lowp vec4 _Color;\n"
                             "void main() { gl_FragColor = _Color; }\n"
                             "#endif\n";
    return "Shader \"Test/Glsl\" { Properties { _Color (\"Colour\", Color) = (0, 1, 0, 1) " + properties +
           " } SubShader { Pass { Cull Off ZTest Always ZWrite Off " + state +
           " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + glsl + "\" }"
           " SubProgram \"gles3 \" { \"!!GLES3\n" + glsl + "\" } } } } }";
}

// Until the OpenGL ES devices make texture combiners (issue 44) their support test refuses every
// pass, so these tests build the sub-shader from the tree without the shader's link step and
// apply the pass state itself.
class ShaderStateGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        QuarnTest::GfxDeviceGLESFixture::SetUp();
        Lumaform::InitLumaform();
        IdentityMatrices();
    }
    void TearDown() override
    {
        for (Lumaform::PropertySheet* sheet : m_Sheets)
            sheet->Release();
        if (m_SubShader)
        {
            m_SubShader->MainThreadCleanup();
            QUARN_DELETE(m_SubShader, kMemShader);
        }
        Lumaform::CleanupLumaform();
        QuarnTest::GfxDeviceGLESFixture::TearDown();
    }

    // The first sub-shader of the text, with the properties its device states read.
    Lumaform::SubShader& Build(const std::string& text)
    {
        std::vector<PPtr<Shader> > dependencies;
        ShaderErrors errors;
        Lumaform::ParserShader* tree =
            PreParseShader(text.data(), text.size(), int(Device().GetRenderer()), errors);
        EXPECT_NE(tree, nullptr);
        m_SubShader = Lumaform::SubShader::CreateFromParsedSubShader(*tree->m_SubShaders.at(0), dependencies, false,
                                                                     errors, nullptr);
        DestroyParserShader(tree);
        for (const ShaderErrors::ShaderError& e : errors)
            ADD_FAILURE() << e.message;
        Lumaform::PropertySheet defaults;
        m_SubShader->FindPropsAffectingStateBlocks(&defaults, m_StateProperties);
        return *m_SubShader;
    }
    Lumaform::PropertySheet& NewSheet(float r, float g, float b, float a)
    {
        m_Sheets.push_back(new Lumaform::PropertySheet());
        m_Sheets.back()->SetVector(Name("_Color"), r, g, b, a);
        return *m_Sheets.back();
    }
    static Lumaform::FastPropertyName Name(const char* text)
    {
        Lumaform::FastPropertyName name;
        name.Init(text);
        return name;
    }
    // Applies the pass state for the sheet's key and draws a quad from x0 to x1 over the full height.
    void DrawWith(Lumaform::PropertySheet& sheet, float x0, float x1)
    {
        Lumaform::ShaderState& state = m_SubShader->m_Passes.at(0)->m_State;
        const unsigned key = unsigned(Lumaform::ComputeStateBlockValuesHash(m_StateProperties, &sheet));
        state.BuildDeviceStates(key, &sheet);
        const ChannelAssigns* channels = state.ApplyShaderState(key, &sheet, nullptr);
        ASSERT_NE(channels, nullptr);
        VBO* vbo = MakeQuads({{x0, -1, x1, 1, 0}});
        vbo->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        Device().DeleteVBO(vbo);
    }

    Lumaform::SubShader* m_SubShader = nullptr;
    dynamic_array<int> m_StateProperties;
    std::vector<Lumaform::PropertySheet*> m_Sheets;
};

bool WithinOne(const RGBA8& a, const RGBA8& b) { return QuarnTest::NearlyEqual(a, b, 1); }

TEST_P(ShaderStateGLESTests, AGlslProgramFromTheTextDrawsWithTheSheetsColour)
{
    Lumaform::SubShader& subShader = Build(ShaderText("", ""));
    ASSERT_EQ(subShader.m_Passes.size(), 1u);
    ASSERT_NE(subShader.m_Passes[0]->m_State.m_Programs[kShaderVertex], nullptr) << "compiled and linked";
    ClearTo(0, 0, 0, 1);
    DrawWith(NewSheet(0, 1, 0, 1), -1, 1);
    EXPECT_EQ(ReadPixel(3, 3), (RGBA8{0, 255, 0, 255}));
    DrawWith(NewSheet(1, 0, 0, 1), -1, 1);
    EXPECT_EQ(ReadPixel(20, 20), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(ShaderStateGLESTests, AdditiveBlendingSumsWithTheClearedTarget)
{
    Build(ShaderText("", "Blend One One"));
    ClearTo(0.25f, 0, 0.5f, 1);
    DrawWith(NewSheet(0.5f, 0.25f, 0, 0), -1, 1);
    EXPECT_TRUE(WithinOne(ReadPixel(10, 10), (RGBA8{191, 64, 128, 255}))) << ReadPixel(10, 10);
}

TEST_P(ShaderStateGLESTests, TwoSheetsOverOneShaderBlendDifferentlyInOneFrame)
{
    Build(ShaderText("_Src (\"Src\", Float) = 1 _Dst (\"Dst\", Float) = 0", "Blend [_Src] [_Dst]"));
    ClearTo(0.25f, 0, 0, 1);
    Lumaform::PropertySheet& replace = NewSheet(0.5f, 0, 0, 1);
    replace.SetFloat(Name("_Src"), 1);
    replace.SetFloat(Name("_Dst"), 0);
    Lumaform::PropertySheet& add = NewSheet(0.5f, 0, 0, 1);
    add.SetFloat(Name("_Src"), 1);
    add.SetFloat(Name("_Dst"), 1);
    DrawWith(replace, -1, 0);
    DrawWith(add, 0, 1);
    EXPECT_TRUE(WithinOne(ReadPixel(5, 10), (RGBA8{128, 0, 0, 255}))) << ReadPixel(5, 10);
    EXPECT_TRUE(WithinOne(ReadPixel(25, 10), (RGBA8{191, 0, 0, 255}))) << ReadPixel(25, 10);
    // Key 0 from the build, then one entry per sheet.
    EXPECT_EQ(m_SubShader->m_Passes[0]->m_State.m_DeviceStates.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(GLES, ShaderStateGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
} // namespace shader_state_gles
