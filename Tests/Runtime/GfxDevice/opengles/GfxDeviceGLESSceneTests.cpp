// Scenes both OpenGL ES devices must draw alike, on real 2.0 and 3.0 contexts: clears, GLSL
// programs with the built-in MVP, depth, culling and blending, property blocks and the generated
// fixed-function programs, read back as pixels.
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using QuarnTest::RGBA8;

class GfxDeviceGLESSceneTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void Draw(VBO* vbo, const ChannelAssigns& channels, int indexCount, int vertexCount = 4)
    {
        vbo->DrawVBO(channels, 0, uint32_t(indexCount), kPrimitiveTriangles, 0, uint32_t(vertexCount));
    }
    bool ES3() const { return GetParam() == QuarnTest::GLESVersion::kGLES3; }
    size_t FixedFunctionPrograms() const
    {
        return ES3() ? GetFixedFunctionProgramCountGLES30() : GetFixedFunctionProgramCountGLES20();
    }
    size_t FixedFunctionVertexShaders() const
    {
        return ES3() ? GetFixedFunctionVertexShaderCountGLES30() : GetFixedFunctionVertexShaderCountGLES20();
    }
    size_t FixedFunctionFragmentShaders() const
    {
        return ES3() ? GetFixedFunctionFragmentShaderCountGLES30() : GetFixedFunctionFragmentShaderCountGLES20();
    }
};

bool Near(const RGBA8& a, const RGBA8& b) { return QuarnTest::NearlyEqual(a, b, 1); }

TEST_P(GfxDeviceGLESSceneTests, ClearWritesTheColourThroughTheRegisteredView)
{
    ClearTo(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_TRUE(Near(ReadPixel(0, 0), (RGBA8{64, 128, 191, 255}))) << ReadPixel(0, 0);
    EXPECT_TRUE(Near(ReadPixel(kSize - 1, kSize - 1), (RGBA8{64, 128, 191, 255})));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(unsigned(bound), Context().GetFramebuffer());
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(GfxDeviceGLESSceneTests, AGlslMeshWithTheBuiltInMvpCoversExactlyItsPixels)
{
    ClearTo(0, 0, 0, 1);
    auto program = MakeColorProgram();
    UseProgram(*program, 1, 0, 0, 1);
    // The world matrix moves a quad of the left half right by half the screen.
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 1.0f;
    Device().SetWorldMatrix(world.GetPtr());
    VBO* vbo = MakeQuads({{-1, -1, 0, 1, 0}});
    Draw(vbo, *program->output.GetChannelAssigns(), 6);
    for (int x : {0, 15})
        EXPECT_EQ(ReadPixel(x, 10), (RGBA8{0, 0, 0, 255})) << x;
    for (int x : {16, 31})
        EXPECT_EQ(ReadPixel(x, 10), (RGBA8{255, 0, 0, 255})) << x;
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 1);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().tris, 2);
    Device().DeleteVBO(vbo);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(GfxDeviceGLESSceneTests, DepthCullingAndBlendStatesShowInThePicture)
{
    auto program = MakeColorProgram();
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    GfxDepthState lequal;
    lequal.depthFunc = kFuncLEqual;
    GfxRasterState cullBack;
    cullBack.cullMode = kCullBack;
    GfxBlendState add;
    add.dstBlend = kBlendOne;
    add.dstBlendAlpha = kBlendOne;

    // Depth: the nearer quad wins whatever the drawing order.
    ClearTo(0, 0, 0, 1);
    Device().SetDepthState(Device().CreateDepthState(lequal));
    VBO* nearQuad = MakeQuads({{-1, -1, 1, 1, -0.5f}});
    VBO* farQuad = MakeQuads({{-1, -1, 1, 1, 0.5f}});
    UseProgram(*program, 0, 1, 0, 1);
    Draw(nearQuad, channels, 6);
    UseProgram(*program, 1, 0, 0, 1);
    Draw(farQuad, channels, 6);
    EXPECT_EQ(ReadPixel(8, 8), (RGBA8{0, 255, 0, 255}));

    // Culling: the front face is the clockwise one, so back culling drops counter-clockwise quads.
    GfxDepthState always;
    always.depthFunc = kFuncAlways;
    Device().SetDepthState(Device().CreateDepthState(always));
    ClearTo(0, 0, 0, 1);
    Device().SetRasterState(Device().CreateRasterState(cullBack));
    VBO* ccw = MakeQuads({{-1, -1, 0, 1, 0}}, false);
    VBO* cw = MakeQuads({{0, -1, 1, 1, 0}}, true);
    UseProgram(*program, 1, 1, 1, 1);
    Draw(ccw, channels, 6);
    Draw(cw, channels, 6);
    EXPECT_EQ(ReadPixel(4, 8), (RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(28, 8), (RGBA8{255, 255, 255, 255}));

    // Blend One One sums.
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    Device().SetRasterState(Device().CreateRasterState(noCull));
    ClearTo(0.25f, 0, 0, 0);
    Device().SetBlendState(Device().CreateBlendState(add), 0);
    UseProgram(*program, 0.5f, 0.25f, 0, 0);
    Draw(farQuad, channels, 6);
    EXPECT_TRUE(Near(ReadPixel(8, 8), (RGBA8{191, 64, 0, 0}))) << ReadPixel(8, 8);

    for (VBO* vbo : {nearQuad, farQuad, ccw, cw})
        Device().DeleteVBO(vbo);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(GfxDeviceGLESSceneTests, APropertyBlockOverridesOneDrawAndIsEmptiedByIt)
{
    ClearTo(0, 0, 0, 1);
    auto program = MakeColorProgram();
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    VBO* left = MakeQuads({{-1, -1, 0, 1, 0}});
    VBO* right = MakeQuads({{0, -1, 1, 1, 0}});
    UseProgram(*program, 1, 0, 0, 1);
    MaterialPropertyBlock block;
    Lumaform::FastPropertyName color;
    color.Init("_Color");
    block.AddPropertyVector(color, Vector4f(0, 0, 1, 1));
    Device().SetMaterialProperties(block);
    Draw(left, channels, 6);
    EXPECT_TRUE(Device().GetMaterialPropertyList().empty());
    EXPECT_TRUE(Device().GetMaterialPropertyValues().empty());
    // The next draw's prepared values apply again (the cache must not think blue is still set).
    UseProgram(*program, 1, 0, 0, 1);
    Draw(right, channels, 6);
    EXPECT_EQ(ReadPixel(4, 8), (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(ReadPixel(28, 8), (RGBA8{255, 0, 0, 255}));
    Device().DeleteVBO(left);
    Device().DeleteVBO(right);
}

TEST_P(GfxDeviceGLESSceneTests, FixedFunctionEmulationDrawsVertexColourLightFogAndAlphaTest)
{
    ClearTo(0, 0, 0, 1);
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
    };
    auto drawQuad = [&](float x0, float x1, const uint8_t (&rgba)[4], float z = 0) {
        void* vertices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk((1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 4, 0,
                                     DynamicVBO::kChunkQuads, &vertices, nullptr));
        Vertex* v = static_cast<Vertex*>(vertices);
        const float corners[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
        for (int i = 0; i < 4; ++i)
        {
            v[i] = {corners[i][0], corners[i][1], z, {}};
            std::memcpy(v[i].rgba, rgba, 4);
        }
        dynamic.ReleaseChunk(4, 0);
        dynamic.DrawChunk(channels);
    };
    // Vertex colour; alpha test "greater" 0.5 keeps the opaque quad and drops the faint one.
    GfxBlendState alphaTest;
    alphaTest.alphaTest = kFuncGreater;
    Device().SetBlendState(Device().CreateBlendState(alphaTest), 0.5f);
    const uint8_t opaque[4] = {255, 128, 0, 255};
    const uint8_t faint[4] = {0, 255, 0, 64};
    drawQuad(-1, 0, opaque);
    drawQuad(0, 1, faint);
    EXPECT_TRUE(Near(ReadPixel(4, 8), (RGBA8{255, 128, 0, 255}))) << ReadPixel(4, 8);
    EXPECT_EQ(ReadPixel(28, 8), (RGBA8{0, 0, 0, 255}));
    // The same state again built no second program.
    EXPECT_EQ(FixedFunctionPrograms(), 1u);
    drawQuad(-1, 0, opaque);
    EXPECT_EQ(FixedFunctionPrograms(), 1u);
    // A change of fragment state alone (no alpha test) compiles one new fragment shader only.
    Device().SetBlendState(Device().CreateBlendState(GfxBlendState()), 0.5f);
    drawQuad(0, 1, faint);
    EXPECT_EQ(FixedFunctionPrograms(), 2u);
    EXPECT_EQ(FixedFunctionVertexShaders(), 1u);
    EXPECT_EQ(FixedFunctionFragmentShaders(), 2u);
    EXPECT_TRUE(Near(ReadPixel(28, 8), (RGBA8{0, 255, 0, 64}))) << ReadPixel(28, 8);

    // One white directional light from the viewer on a white material lights the quad fully.
    ClearTo(0, 0, 0, 1);
    Device().SetFFLighting(true, false, kColorMatDisabled);
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    Device().SetMaterial(black, white, black, black, 0);
    Device().SetAmbient(black);
    GfxVertexLight light;
    light.type = GfxVertexLight::kDirectional;
    light.position = Vector4f(0, 0, -1, 0); // travelling away from the viewer
    light.color = ColorRGBAf(1, 1, 1, 1);
    Device().SetLight(0, light);
    Device().DisableLights(1);
    Device().ImmediateBegin(kPrimitiveQuads);
    Device().ImmediateNormal(0, 0, 1);
    for (const auto& c : {std::array<float, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        Device().ImmediateVertex(c[0], c[1], 0);
    Device().ImmediateEnd();
    EXPECT_TRUE(Near(ReadPixel(16, 16), (RGBA8{255, 255, 255, 255}))) << ReadPixel(16, 16);
    Device().SetFFLighting(false, false, kColorMatDisabled);

    // Linear fog from 0 to 1 in clip depth (identity matrices): red at depth 0.25 keeps three
    // quarters of its colour, at 0.75 one quarter; the rest is the blue fog colour.
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.color[2] = fog.color[3] = 1;
    fog.start = 0;
    fog.end = 1;
    Device().EnableFog(fog);
    const uint8_t red[4] = {255, 0, 0, 255};
    drawQuad(-1, 0, red, 0.25f);
    drawQuad(0, 1, red, 0.75f);
    EXPECT_TRUE(QuarnTest::NearlyEqual(ReadPixel(4, 8), (RGBA8{191, 0, 64, 255}), 2)) << ReadPixel(4, 8);
    EXPECT_TRUE(QuarnTest::NearlyEqual(ReadPixel(28, 8), (RGBA8{64, 0, 191, 255}), 2)) << ReadPixel(28, 8);

    // Linear fog with start = end: the scale is zero, so the fog parameters carry -0 and 0 and
    // everything drawn is fog.
    fog.start = fog.end = 5;
    fog.density = 2;
    Device().EnableFog(fog);
    drawQuad(-1, 1, opaque);
    EXPECT_TRUE(Near(ReadPixel(16, 16), (RGBA8{0, 0, 255, 255}))) << ReadPixel(16, 16);
    int index = -1;
    IsVectorBuiltinParam("_glesFogParams", &index);
    const Vector4f params = Device().GetBuiltinParamValues().GetVectorParam(index);
    EXPECT_FLOAT_EQ(params.x, 2 * 1.2011224f);
    EXPECT_FLOAT_EQ(params.y, 2 * 1.442695f);
    EXPECT_EQ(params.z, 0.0f);
    EXPECT_TRUE(std::signbit(params.z));
    EXPECT_EQ(params.w, 0.0f);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Foreign GL use ends with InvalidateState; the frame after it must still draw where the engine
// last set the viewport (here the left half), not into a forgotten, empty one.
TEST_P(GfxDeviceGLESSceneTests, DrawsAfterInvalidateStateAndAFrameEndKeepTheViewport)
{
    auto program = MakeColorProgram();
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    Device().SetViewport(0, 0, kSize / 2, kSize);
    Device().InvalidateState();
    Device().EndFrame();
    Device().BeginFrame();
    ClearTo(0, 0, 1, 1);
    UseProgram(*program, 1, 0, 0, 1);
    Draw(quad, channels, 6);
    EXPECT_EQ(ReadPixel(8, 8), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(24, 8), (RGBA8{0, 0, 255, 255}));
    int viewport[4] = {};
    Device().GetViewport(viewport);
    EXPECT_EQ((std::array<int, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<int, 4>{0, 0, kSize / 2, kSize}));
    Device().DeleteVBO(quad);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// InvalidateState while a render texture is bound must not leave later view draws going into it:
// neither the back buffer requested in the same frame nor the next frame's view.
TEST_P(GfxDeviceGLESSceneTests, InvalidateStateDuringARenderTextureLeavesTheViewDrawable)
{
    auto program = MakeColorProgram();
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    RenderSurfaceHandle target =
        Device().CreateRenderColorSurface(Device().CreateTextureID(), kSize, kSize, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle none;
    RenderSurfaceHandle back = Device().GetBackBufferColorSurface();
    const RGBA8 colours[2] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    for (int frameEnd = 0; frameEnd < 2; ++frameEnd)
    {
        SCOPED_TRACE(frameEnd ? "next frame" : "same frame");
        Device().SetRenderTargets(1, &target, none, 0, kCubeFaceUnknown);
        ClearTo(1, 1, 1, 1);
        Device().InvalidateState();
        if (frameEnd)
        {
            Device().EndFrame();
            Device().BeginFrame();
        }
        else
        {
            Device().SetRenderTargets(1, &back, Device().GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
        }
        ClearTo(0, 0, 1, 1);
        UseProgram(*program, colours[frameEnd].r / 255.0f, colours[frameEnd].g / 255.0f, 0, 1);
        Draw(quad, channels, 6);
        EXPECT_EQ(ReadPixel(8, 8), colours[frameEnd]);
    }
    Device().DeleteVBO(quad);
    Device().DestroyRenderSurface(target);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, GfxDeviceGLESSceneTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
