// A cached text mesh drawn through the dynamic buffer of the real OpenGL ES 2.0 and 3.0 devices,
// read back as pixels: the glyph quads in the text colour, everything else the clear colour.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/TextGenerator.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Runtime/IMGUI/TextTestPrinters.h"
#include "Tests/Support/FakeTextFont.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/ManualClock.h"

namespace
{
using QuarnTest::RGBA8;

// The texel at the vertex's first coordinate times the vertex colour.
const char kTextProgram[] =
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\n"
    "uniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 color;\nvarying vec2 uv;\n"
    "void main() { color = _glesColor; uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying lowp vec4 color;\nvarying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(_MainTex, uv) * color; }\n#endif\n";

class TextMeshGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        m_Engine = std::make_unique<ScopedEngine>();
        EnsureTestTimeManager();
        GfxDeviceGLESFixture::SetUp();
    }
    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        DeleteAllObjects();
        GfxDeviceGLESFixture::TearDown();
        m_Engine.reset();
    }

    std::unique_ptr<ScopedEngine> m_Engine;
};

TEST_P(TextMeshGLESTests, RenderRawDrawsTheGlyphQuadsInTheTextColour)
{
    // One white texel stands for every glyph.
    Texture2D& glyphs = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_TRUE(glyphs.InitTexture(1, 1, kTexFormatRGBA32, 0, 1, 0));
    for (int i = 0; i < 4; ++i)
        glyphs.GetRawImageData()[i] = 255;
    glyphs.Apply(false, false);

    // Glyphs 8 × 8 on lines 12 apart: "a b" over "c".
    QuarnTest::FakeTextFontMetrics metrics;
    metrics.advance = 8;
    metrics.ascent = 8;
    metrics.lineSpacing = 12;
    QuarnTest::FakeTextFont font(metrics);
    SetTestClock(0.4, 20);
    const ColorRGBA32 orange(255, 128, 0, 255);
    TextMeshGenerator2& entry = TextMeshGenerator2::Get(UTF16String("a b\nc"), &font, kUpperLeft, kLeft, 0, 4, 1, true, false,
                                                        orange, 0, 0);

    auto program = MakeProgram(kTextProgram);
    IdentityMatrices();
    // Layout pixels (y down) onto the 32 × 32 target.
    Matrix4x4f pixels;
    pixels.SetOrtho(0, 32, 32, 0, -1, 1);
    Device().SetWorldMatrix(pixels.GetPtr());
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    Device().SetRasterState(Device().CreateRasterState(noCull));
    GfxDepthState always;
    always.depthFunc = kFuncAlways;
    Device().SetDepthState(Device().CreateDepthState(always));

    ClearTo(0, 0, 1, 1);
    UseProgram(*program, 0, 0, 0, 0);
    Device().SetTexture(kShaderFragment, 0, 0, glyphs.GetTextureID(), kTexDim2D, 0);
    entry.RenderRaw(*program->output.GetChannelAssigns());
    EXPECT_EQ(entry.GetLastUsedFrame(), 20);

    const RGBA8 text{255, 128, 0, 255};
    const RGBA8 clear{0, 0, 255, 255};
    // Read-back rows count from the bottom: layout y maps to row 31 - y.
    auto at = [this](int x, int y) { return ReadPixel(x, 31 - y); };
    EXPECT_EQ(at(1, 1), text) << "a";
    EXPECT_EQ(at(6, 6), text) << "a";
    EXPECT_EQ(at(12, 4), clear) << "the space";
    EXPECT_EQ(at(20, 4), text) << "b";
    EXPECT_EQ(at(26, 4), clear) << "after the line";
    EXPECT_EQ(at(4, 10), clear) << "between the lines";
    EXPECT_EQ(at(4, 16), text) << "c";
    EXPECT_EQ(at(12, 16), clear) << "after c";
    EXPECT_EQ(at(4, 24), clear) << "below the text";
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, TextMeshGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
