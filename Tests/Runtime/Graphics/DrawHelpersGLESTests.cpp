// Viewport clears and mesh drawing helpers on the real OpenGL ES 2.0 and 3.0 devices, read back as
// pixels: the device clear for the whole target, the screen-clear shader's quad for a part of it.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
using QuarnTest::RGBA8;

const std::string kVertexColorGlsl = "#ifdef VERTEX\n"
                                     "attribute vec4 _glesVertex;\n"
                                     "attribute vec4 _glesColor;\n"
                                     "uniform mat4 glstate_matrix_mvp;\n"
                                     "varying lowp vec4 color;\n"
                                     "void main() { color = _glesColor; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "varying lowp vec4 color;\n"
                                     "void main() { gl_FragColor = color; }\n"
                                     "#endif\n";

// One pass per combination of colour (1), depth (2) and stencil (4): only the colour bit writes colour.
std::string ClearShaderText(int passes)
{
    std::string text = "Shader \"Hidden/Internal-Clear\" { SubShader {";
    for (int pass = 0; pass < passes; ++pass)
    {
        text += std::string(" Pass { ZTest Always Cull Off ZWrite ") + ((pass & 2) ? "On" : "Off") + " ColorMask " +
                ((pass & 1) ? "RGBA" : "0") + " Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + kVertexColorGlsl +
                "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + kVertexColorGlsl + "\" } } }";
    }
    return text + " } }";
}

class DrawHelpersGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    // The run time outlives the device (the 3.0 buffer pool frees its records when the device goes).
    void SetUp() override
    {
        m_Engine = std::make_unique<ScopedEngine>(EngineBootstrapOptions());
        GfxDeviceGLESFixture::SetUp();
        m_Caps = gGraphicsCaps;
    }
    void TearDown() override
    {
        gGraphicsCaps = m_Caps;
        // Passes give their texture combiners back to the device in the main-thread clean-up.
        if (m_ClearShader)
            m_ClearShader->MainThreadCleanup();
        CleanupShaders();
        DeleteAllObjects();
        GfxDeviceGLESFixture::TearDown();
        m_Engine.reset();
    }
    void InstallClearShader(int passes)
    {
        const int id = GetBuiltinResourceManager().RegisterResourceInternal(68, "Internal-Clear.shader", "Shader");
        Shader& shader = *static_cast<Shader*>(Object::Produce(ClassID_Shader, id, kMemBaseObject, kObjectCreateLocked));
        const std::string text = ClearShaderText(passes);
        shader.SetScriptDontDirty(text);
        ASSERT_TRUE(shader.SetScript(text));
        ASSERT_EQ(Shader::GetScreenClearShader(), &shader);
        m_ClearShader = &shader;
    }
    // Which of the pixels at (x, 10) show the colour.
    std::string Row(const RGBA8& colour)
    {
        std::string row;
        for (int x = 0; x < kSize; ++x)
            row += ReadPixel(x, 10) == colour ? 'X' : '.';
        return row;
    }

    std::unique_ptr<ScopedEngine> m_Engine;
    GraphicsCaps m_Caps;
    Shader* m_ClearShader = nullptr;
};

// These devices report no target size (the base's 0), so their capability alone picks the device
// clear; the whole-target test itself is covered on the recording device.
TEST_P(DrawHelpersGLESTests, ClearsFillTheViewportByDeviceClearOrByTheClearShadersQuad)
{
    InstallClearShader(8);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    const RGBA8 redPixel{255, 0, 0, 255}, bluePixel{0, 0, 255, 255};

    ASSERT_TRUE(gGraphicsCaps.hasViewportClear);
    Device().SetViewport(0, 0, kSize, kSize);
    ClearTo(0, 0, 0, 1);
    Device().GetFrameStats().ResetFrame();
    GraphicsHelper::Clear(1, red, 1.0f, 0);
    EXPECT_EQ(Row(redPixel), std::string(kSize, 'X'));
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 0) << "the device clear draws nothing";

    // A part of the target on a device whose clear would not stop at the viewport: only the
    // viewport's pixels change, through the quad, and the matrices come back.
    gGraphicsCaps.hasViewportClear = false;
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.Get(0, 0) = 0.5f;
    Device().SetProjectionMatrix(projection);
    Device().SetViewport(8, 4, 12, 16);
    GraphicsHelper::Clear(1 | 2, blue, 1.0f, 0);
    EXPECT_EQ(Row(bluePixel), std::string(8, '.') + std::string(12, 'X') + std::string(12, '.'));
    EXPECT_EQ(Row(redPixel), std::string(8, 'X') + std::string(12, '.') + std::string(12, 'X'));
    EXPECT_EQ(ReadPixel(10, 2), redPixel);
    EXPECT_EQ(ReadPixel(10, 20), redPixel);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 1);
    EXPECT_EQ(Device().GetProjectionMatrix()[0], 0.5f);
    EXPECT_FALSE(Device().GetWireframe());

    // The depth-only pass writes no colour.
    GraphicsHelper::Clear(2, red, 1.0f, 0);
    EXPECT_EQ(Row(bluePixel), std::string(8, '.') + std::string(12, 'X') + std::string(12, '.'));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(DrawHelpersGLESTests, AClearShaderWithoutEightPassesClearsNothing)
{
    InstallClearShader(7);
    ClearTo(0, 0, 0, 1);
    const float red[4] = {1, 0, 0, 1};
    Device().SetViewport(8, 4, 12, 16);
    GraphicsHelper::ClearByDrawingQuad(1, red, 1.0f, 0);
    Device().SetViewport(0, 0, kSize, kSize);
    EXPECT_EQ(Row(RGBA8{0, 0, 0, 255}), std::string(kSize, 'X'));
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 0);
}

TEST_P(DrawHelpersGLESTests, DrawMeshOfEverySubMeshDrawsEachAndRestoresTheMatrices)
{
    // Three sub-meshes, one vertical band each; placed by the matrix half a screen to the right.
    Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Vector3f positions[12];
    ColorRGBA32 colors[12];
    const ColorRGBA32 bandColors[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int band = 0; band < 3; ++band)
    {
        const float x0 = -1.0f + 0.25f * float(band), x1 = x0 + 0.25f;
        const Vector3f corners[4] = {{x0, -1, 0}, {x1, -1, 0}, {x1, 1, 0}, {x0, 1, 0}};
        for (int i = 0; i < 4; ++i)
        {
            positions[band * 4 + i] = corners[i];
            colors[band * 4 + i] = bandColors[band];
        }
    }
    mesh.SetVertices(positions, 12);
    mesh.SetColors(colors, 12);
    mesh.SetSubMeshCount(3);
    for (int band = 0; band < 3; ++band)
    {
        const uint32_t b = uint32_t(band * 4);
        const uint32_t indices[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        ASSERT_TRUE(mesh.SetIndices(indices, 6, band, kPrimitiveTriangles));
    }
    auto program = MakeProgram(kVertexColorGlsl);
    UseProgram(*program, 0, 0, 0, 0);
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    ClearTo(0, 0, 0, 1);
    Device().GetFrameStats().ResetFrame();
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 1.0f;
    DrawUtil::DrawMesh(channels, mesh, moved, -1);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 3);
    EXPECT_EQ(Row(RGBA8{255, 0, 0, 255}), std::string(16, '.') + std::string(4, 'X') + std::string(12, '.'));
    EXPECT_EQ(Row(RGBA8{0, 255, 0, 255}), std::string(20, '.') + std::string(4, 'X') + std::string(8, '.'));
    EXPECT_EQ(Row(RGBA8{0, 0, 255, 255}), std::string(24, '.') + std::string(4, 'X') + std::string(4, '.'));
    EXPECT_EQ(Device().GetWorldMatrix()[12], 0.0f);

    // One sub-mesh, placed by position and rotation (a half turn about z keeps the bands upright).
    ClearTo(0, 0, 0, 1);
    DrawUtil::DrawMesh(channels, mesh, Vector3f(0, 0, 0), Quaternionf(0, 0, 1, 0), 0);
    EXPECT_EQ(Row(RGBA8{255, 0, 0, 255}), std::string(28, '.') + std::string(4, 'X'));
    EXPECT_EQ(Row(RGBA8{0, 255, 0, 255}), std::string(kSize, '.'));
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 4);

    // A mesh without indices has no vertex buffer: nothing is drawn.
    Mesh& empty = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    empty.SetVertices(positions, 12);
    DrawUtil::DrawMesh(channels, empty, moved, -1);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 4);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, DrawHelpersGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
