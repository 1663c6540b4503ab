// The OpenGL ES 2.0 device on a real 2.0 context: clears, state shadowing, GLSL and generated
// fixed-function programs, vertex buffers, render surfaces and textures, read back as pixels.
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using QuarnTest::GLCallRecorder;
using QuarnTest::RGBA8;

// Adds the drawing helpers that the tests below share. A typical test makes a program, draws a
// quad given in clip-space coordinates and compares single pixels of the 32 x 32 target.
class GfxDeviceGLES20Tests : public QuarnTest::GfxDeviceGLES20Fixture
{
protected:
    // Draws indexed triangles starting at index 0. The default of four vertices goes with an index
    // count of 6, which is one quad.
    void Draw(VBO* vbo, const ChannelAssigns& channels, int indexCount, int vertexCount = 4)
    {
        vbo->DrawVBO(channels, 0, uint32_t(indexCount), kPrimitiveTriangles, 0, uint32_t(vertexCount));
    }
    // Paints _MainTex over the whole target (texture coordinates from the clip-space position).
    std::unique_ptr<Program> MakeSamplerProgram()
    {
        // Clip coordinates -1 to 1 become texture coordinates 0 to 1, so the mesh needs positions
        // only. The position skips glstate_matrix_mvp, which makes the picture independent of the
        // matrices set on the device.
        return MakeProgram("#ifdef VERTEX\nattribute vec4 _glesVertex;\nvarying vec2 uv;\n"
                           "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = _glesVertex; }\n#endif\n"
                           "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
                           "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n");
    }
    // Samples the texture over the whole target.
    void DrawTexture(Program& sampler, VBO* quad, TextureID texture)
    {
        // The sampler text has no _Color, so the four zeros have no effect on the picture.
        UseProgram(sampler, 0, 0, 0, 0);
        Device().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0);
        Draw(quad, *sampler.output.GetChannelAssigns(), 6);
    }
};

// Allows one step per channel, because a value such as 0.5 * 255 = 127.5 may be stored as 127 or
// 128.
bool Near(const RGBA8& a, const RGBA8& b) { return QuarnTest::NearlyEqual(a, b, 1); }

// State objects are shared by value: an equal description returns the same pointer, while one that
// differs in alphaToMask alone gets its own. Setting a state that is already applied must then
// cost no GL call.
TEST_F(GfxDeviceGLES20Tests, RepeatedStatesIssueNoGLCall)
{
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    GfxDepthState depth;
    depth.depthFunc = kFuncLEqual;
    const DeviceBlendState* b = Device().CreateBlendState(blend);
    const DeviceDepthState* d = Device().CreateDepthState(depth);
    EXPECT_EQ(b, Device().CreateBlendState(blend));
    GfxBlendState unusedWordDiffers = blend;
    unusedWordDiffers.alphaToMask = 1;
    EXPECT_NE(b, Device().CreateBlendState(unusedWordDiffers));

    RenderSurfaceHandle color = Device().GetBackBufferColorSurface();
    // This first round brings GL to the wanted state before the recorder exists, so the recorder
    // sees the repeats alone.
    Device().SetBlendState(b, 0);
    Device().SetDepthState(d);
    Device().SetRenderTargets(1, &color, Device().GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    GLCallRecorder calls;
    Device().SetBlendState(b, 0);
    Device().SetDepthState(d);
    Device().SetRenderTargets(1, &color, Device().GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(calls.Calls().empty()) << calls.Calls().front();

    // A new alpha reference is taken (every GL value still filtered); a clear forgets the depth state.
    Device().SetBlendState(b, 0.5f);
    EXPECT_EQ(Device().GetState().applied.alphaRef, 0.5f);
    ClearTo(0, 0, 0, 1);
    // The clear makes GL calls of its own. Emptying the recorder leaves the counts below to
    // SetDepthState, which has to send its state again although d is the pointer it was given
    // before.
    calls.Clear();
    Device().SetDepthState(d);
    EXPECT_EQ(calls.Count("glEnable"), 1);
    EXPECT_EQ(calls.Count("glDepthFunc"), 1);
}

// Mapping a dynamic stream moves on to another of three buffers, so that a write need not touch a
// buffer an earlier draw may still read. The draw has to use the buffer written last.
TEST_F(GfxDeviceGLES20Tests, DynamicStreamsCycleThreeBuffersAndTheLatestWriteShows)
{
    auto program = MakeColorProgram();
    UseProgram(*program, 0, 0, 1, 1);
    VBO* vbo = MakeQuads({{-1, -1, 0, 1, 0}}, false, kStreamDynamic);
    GLES2VBO* gles = static_cast<GLES2VBO*>(vbo);
    // A name for the third buffer shows that the mesh really got the whole set of three.
    ASSERT_NE(gles->GetVertexBufferName(2), 0u);
    std::vector<int> order;
    for (int round = 0; round < 3; ++round)
    {
        VertexStreamData stream;
        ASSERT_TRUE(vbo->MapVertexStream(stream, 0));
        order.push_back(gles->GetCurrentBufferIndex());
        float* p = reinterpret_cast<float*>(stream.buffer);
        // Rounds 0 and 1 write the left half, x from -1 to 0; round 2 writes the right half, x
        // from 0 to 1. The position of the blue area therefore tells which write was drawn.
        const float x0 = round == 2 ? 0.0f : -1.0f, x1 = round == 2 ? 1.0f : 0.0f;
        const float quad[12] = {x0, -1, 0, x1, -1, 0, x1, 1, 0, x0, 1, 0};
        std::memcpy(p, quad, sizeof(quad));
        vbo->UnmapVertexStream(0);
    }
    // The index moves on before the memory is handed out: the first map gives 1, the second 2, and
    // the third wraps round to 0.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    ClearTo(0, 0, 0, 1);
    Draw(vbo, *program->output.GetChannelAssigns(), 6);
    // Pixel 4 lies at clip x = 4.5 / 32 * 2 - 1, about -0.72, and pixel 28 at about 0.78. A stale
    // buffer would swap the two results, with blue on the left and black on the right.
    EXPECT_EQ(ReadPixel(4, 8), (RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(28, 8), (RGBA8{0, 0, 255, 255}));
    Device().DeleteVBO(vbo);
}

TEST_F(GfxDeviceGLES20Tests, QuadsExpandToTrianglesAndIndicesAreCopiedAtUpload)
{
    auto program = MakeColorProgram();
    UseProgram(*program, 1, 1, 0, 1);
    // Two quads side by side, the first over the left half and the second over the right. They
    // meet at x = 0 but share no vertices, so the eight indices are all different.
    const float positions[8][3] = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0},
                                   {0, -1, 0},  {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5, 6, 7};
    VBO* vbo = Device().CreateVBO();
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    // Three floats of four bytes each, tightly packed.
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(&positions[0][0]));
    data.vertexCount = 8;
    vbo->UpdateVertexData(data);
    IndexBufferData index;
    index.indices = indices.data();
    index.count = 8;
    vbo->UpdateIndexData(index);
    // The caller reuses its index memory: the drawn picture must not change.
    std::fill(indices.begin(), indices.end(), 0);
    // Besides the zeros written above, the memory itself is given up, so a buffer that kept the
    // pointer instead of a copy would read released storage.
    indices.clear();
    indices.shrink_to_fit();

    GLCallRecorder calls;
    ClearTo(0, 0, 0, 1);
    Device().GetFrameStats().ResetFrame();
    // Eight quad indices are passed. Each group of four turns into two triangles, so 8 / 4 * 6 =
    // 12 indices are drawn.
    vbo->DrawVBO(*program->output.GetChannelAssigns(), 0, 8, kPrimitiveQuads, 0, 8);
    // One indexed draw of the twelve expanded indices: four triangles over the eight vertices.
    EXPECT_EQ(calls.Count("glDrawElements"), 1);
    EXPECT_EQ(calls.Count("glDrawArrays"), 0);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 1);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().tris, 4);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().verts, 8);
    // One pixel in each quad. If the zeroed indices had been used, all triangles would collapse to
    // a point and both pixels would stay black.
    EXPECT_EQ(ReadPixel(4, 8), (RGBA8{255, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(28, 24), (RGBA8{255, 255, 0, 255}));
    Device().DeleteVBO(vbo);
}

// Each mesh draw and each chunk draw adds the ticks its GL draw call took to the frame's draw
// time (a counter stands in for the clock: one step per reading).
TEST_F(GfxDeviceGLES20Tests, DrawsAddTheTicksOfTheirDrawCallToTheDrawTime)
{
    // Static so that the lambda below can use it without a capture. It is set to 0 separately
    // because a static keeps its value if the test is repeated in one process.
    static ProfileTimeFormat ticks;
    ticks = 0;
    auto program = MakeColorProgram();
    UseProgram(*program, 0, 1, 0, 1);
    VBO* mesh = MakeQuads({{-1, -1, 0, 1, 0}});
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    Device().GetFrameStats().ResetFrame();
    // Each reading moves the counter by 5, so a draw bracketed by two readings measures 5. The
    // mesh draw reads 5 and 10, for example; one more reading between them would make the
    // difference 10.
    SetProfileTicksSource([] { return ticks += 5; });
    Draw(mesh, *program->output.GetChannelAssigns(), 6);
    EXPECT_EQ(Device().GetFrameStats().DrawTime(), 5) << "mesh";
    void* vertices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 0, DynamicVBO::kChunkTriangleStrip, &vertices, nullptr));
    const float strip[12] = {0, -1, 0, 0, 1, 0, 1, -1, 0, 1, 1, 0};
    std::memcpy(vertices, strip, sizeof(strip));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(PositionOnly());
    // The counter is taken out as soon as the last draw is done, so it does not serve as the clock
    // for later code.
    SetProfileTicksSource(nullptr);
    // The time adds up over the frame: 5 from the mesh and 5 from the chunk.
    EXPECT_EQ(Device().GetFrameStats().DrawTime(), 10) << "chunk";
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 2);
    Device().DeleteVBO(mesh);
}

// A chunk goes through three steps in order: GetChunk reserves vertices and returns the memory,
// ReleaseChunk tells how many were written, and DrawChunk draws that many.
TEST_F(GfxDeviceGLES20Tests, DynamicChunksDrawEachModeAndAnEmptyChunkNothing)
{
    auto program = MakeColorProgram();
    UseProgram(*program, 0, 1, 1, 1);
    ChannelAssigns channels = PositionOnly();
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    const uint32_t mask = 1u << kShaderChannelVertex;
    struct Case
    {
        // The expected triangles follow from the mode: a strip of 6 vertices gives 6 - 2 = 4, and
        // 8 quad vertices give 8 / 4 * 2 = 4.
        DynamicVBO::RenderMode mode;
        std::vector<float> xy;
        int tris;
    };
    // Mode 1: a strip of 6 vertices over the whole screen, 4 triangles; mode 2: two quads, 12 indices.
    const Case cases[] = {
        {DynamicVBO::kChunkTriangleStrip, {-1, -1, -1, 1, 0, -1, 0, 1, 1, -1, 1, 1}, 4},
        {DynamicVBO::kChunkQuads, {-1, -1, 0, -1, 0, 1, -1, 1, 0, -1, 1, -1, 1, 1, 0, 1}, 4},
    };
    for (const Case& c : cases)
    {
        ClearTo(0, 0, 0, 1);
        // The statistics add up until they are reset, so without this the second case would count
        // the triangles of the first as well.
        Device().GetFrameStats().ResetFrame();
        // Two floats per vertex: 12 floats make 6 strip vertices, 16 floats make 8 quad vertices.
        const uint32_t count = uint32_t(c.xy.size() / 2);
        void* vertices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, count, 0, c.mode, &vertices, nullptr));
        float* v = static_cast<float*>(vertices);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The mask asks for positions alone, so a vertex is three floats in a row. The case
            // supplies x and y, and z is 0.
            v[i * 3] = c.xy[i * 2];
            v[i * 3 + 1] = c.xy[i * 2 + 1];
            v[i * 3 + 2] = 0;
        }
        dynamic.ReleaseChunk(count, 0);
        dynamic.DrawChunk(channels);
        EXPECT_EQ(Device().GetFrameStats().GetDrawStats().tris, c.tris) << c.mode;
        // The two pixels sit near opposite corners, one in the left half and one in the right, so
        // a draw that stopped after half of the primitives would miss one of them.
        EXPECT_EQ(ReadPixel(2, 2), (RGBA8{0, 255, 255, 255})) << c.mode;
        EXPECT_EQ(ReadPixel(29, 29), (RGBA8{0, 255, 255, 255})) << c.mode;
    }
    ClearTo(0, 0, 0, 1);
    Device().GetFrameStats().ResetFrame();
    void* vertices = nullptr;
    // Four vertices are reserved but none is reported as written. DrawChunk must then issue no
    // draw call, and the black of the clear stays.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, DynamicVBO::kChunkQuads, &vertices, nullptr));
    dynamic.ReleaseChunk(0, 0);
    dynamic.DrawChunk(channels);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 0);
    EXPECT_EQ(ReadPixel(16, 16), (RGBA8{0, 0, 0, 255}));
}

// Follows a render texture through its life: cleared as a target, sampled on the back buffer, set
// again, and destroyed while it is the active target.
TEST_F(GfxDeviceGLES20Tests, ARenderTextureIsDrawnThenSampledOnTheBackBuffer)
{
    TextureID texture = Device().CreateTextureID();
    // The surface is made for the texture ID, so what is rendered into the one can later be
    // sampled through the other.
    RenderSurfaceHandle color =
        Device().CreateRenderColorSurface(texture, 32, 32, 1, 0, kTexDim2D, 0 /* ARGB32 */, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(TextureID(), 32, 32, 1, kTexDim2D, 1, 0);
    ASSERT_TRUE(color.IsValid());
    ASSERT_TRUE(depth.IsValid());
    Device().SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    Device().SetViewport(0, 0, 32, 32);
    ClearTo(0.0f, 0.5f, 1.0f, 1.0f);

    RenderSurfaceHandle back = Device().GetBackBufferColorSurface();
    // The back buffer has to be the target before the texture is sampled, because GL leaves the
    // result undefined when a texture is read while it is attached to the bound framebuffer.
    Device().SetRenderTargets(1, &back, Device().GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    ClearTo(0, 0, 0, 1);
    auto sampler = MakeSamplerProgram();
    UseProgram(*sampler, 0, 0, 0, 0);
    Device().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0);
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    Draw(quad, *sampler->output.GetChannelAssigns(), 6);
    // The green of 0.5 is 127.5 in eight bits, hence the comparison with a tolerance.
    EXPECT_TRUE(Near(ReadPixel(16, 16), (RGBA8{0, 128, 255, 255}))) << ReadPixel(16, 16);
    Device().DeleteVBO(quad);

    // Setting the same target twice changes nothing the second time.
    int* counters = Device().GetFrameStats().GetStateStats().counters;
    // The switches made earlier in the test are counted already, so the check below looks at the
    // difference and not at the total.
    const int before = counters[0];
    Device().SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    Device().SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    EXPECT_EQ(counters[0], before + 1);

    // Destroying the active target warns once and falls back to the back buffer.
    LogCapture log;
    Device().DestroyRenderSurface(color);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"RenderTexture warning: Destroying active render texture. Switching to main context."}));
    // The fallback shows in the device's own record as well as in the log.
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), back);
    // The depth surface stopped being active together with the colour surface, so destroying it
    // must not add a second log entry.
    Device().DestroyRenderSurface(depth);
    EXPECT_EQ(log.EntryCount(), 1u);
    // ReadPixel reads the context's framebuffer, so red here proves that the clear really reached
    // the back buffer after the fallback.
    ClearTo(1, 0, 0, 1);
    EXPECT_EQ(ReadPixel(0, 0), (RGBA8{255, 0, 0, 255}));
}

// Surfaces wrapped around renderbuffers from outside have to obey the same stencil and sample
// rules as surfaces the device creates itself.
TEST_F(GfxDeviceGLES20Tests, ShellSurfacesFollowTheCreationRulesForStencilAndSamples)
{
    // These two caps are forced so that the outcome does not depend on the driver; TearDown
    // restores them.
    gGraphicsCaps.hasStencil = true;
    gGraphicsCaps.gles.maxSamples = 1;
    GLuint buffers[2] = {};
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 16, 16);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, 16, 16);
    // Four samples are requested while the limit is 1, so the surface has to end up as a plain
    // one.
    RenderSurfaceBase* color = QuarnCreateUpdateExternalColorSurfaceGLES2(nullptr, 0, buffers[0], 16, 16, false, 4, false);
    RenderSurfaceBase* depth = QuarnCreateUpdateExternalDepthSurfaceGLES2(nullptr, 0, buffers[1], 16, 16, true, 1, false);
    RenderSurfaceHandle colorHandle(color);
    Device().SetRenderTargets(1, &colorHandle, RenderSurfaceHandle(depth), 0, kCubeFaceUnknown);
    // The queries below ask GL about the framebuffer bound at that moment, so the new target has
    // to be in place in GL first.
    gles2::PrepareDrawIntoActiveFBO();
    // More samples than the device has are clamped as for its own surfaces.
    EXPECT_FALSE(IsActiveMSAARenderTargetGLES2());
    // A 24-bit depth on a device with packed depth-stencil serves as the stencil too.
    GLint stencil = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &stencil);
    // The depth renderbuffer's own name is expected at the stencil attachment. The starting value
    // 0 cannot match, since glGenRenderbuffers does not return 0.
    EXPECT_EQ(GLuint(stencil), buffers[1]);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    RenderSurfaceHandle back = Device().GetBackBufferColorSurface();
    // The back buffer becomes the target again before the surfaces go, so neither of them is
    // destroyed while it is being drawn into.
    Device().SetRenderTargets(1, &back, Device().GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    gles2::PrepareDrawIntoActiveFBO();
    QuarnDestroyExternalColorSurfaceGLES2(color);
    QuarnDestroyExternalDepthSurfaceGLES2(depth);
    // The test generated these renderbuffers, so it also deletes them, after the surfaces that
    // refer to them.
    glDeleteRenderbuffers(2, buffers);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Every texel of a texture has the same value, so the centre pixel shows how the format was
// uploaded and not where it was sampled.
TEST_F(GfxDeviceGLES20Tests, TexturesOfEachFormatSampleToTheirReferenceColour)
{
    auto sampler = MakeSamplerProgram();
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    struct Case
    {
        const char* what;
        TextureFormat format;
        std::vector<uint8_t> texel; // one pixel (or block) repeated over a 4 x 4 level
        RGBA8 expected;
    };
    // The bytes are in memory order. In the RGB565 row 0x00, 0xF8 form the little-endian value
    // 0xF800, full red and nothing else. In the ARGB32 row alpha comes first, so 40, 10, 20, 30
    // must be reordered to 10, 20, 30, 40. Alpha8 has no colour and samples as black with its
    // alpha.
    const Case cases[] = {
        {"Alpha8", kTexFormatAlpha8, {200}, {0, 0, 0, 200}},
        {"RGB24", kTexFormatRGB24, {10, 20, 30}, {10, 20, 30, 255}},
        {"RGBA32", kTexFormatRGBA32, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"RGB565 (little-endian red)", kTexFormatRGB565, {0x00, 0xF8}, {255, 0, 0, 255}},
        {"ARGB32 converted", kTexFormatARGB32, {40, 10, 20, 30}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16; ++i)
            pixels.insert(pixels.end(), c.texel.begin(), c.texel.end());
        // Mips 2 x 2 and 1 x 1 follow.
        for (int i = 0; i < 5; ++i)
            pixels.insert(pixels.end(), c.texel.begin(), c.texel.end());
        TextureID id = Device().CreateTextureID();
        // Three levels are passed, 16 + 4 + 1 = 21 texels one after the other; for RGB24 that
        // makes 63 bytes.
        Device().UploadTexture2D(id, kTexDim2D, pixels.data(), 4, 4, c.format, 3, 0, 0, 0);
        Device().SetTextureParams(id, kTexDim2D, 0, 1, 1, true, 0);
        // The clear leaves alpha 0, so an expected alpha of 40 or 200 can only come from the
        // texture.
        ClearTo(0, 0, 0, 0);
        DrawTexture(*sampler, quad, id);
        EXPECT_TRUE(Near(ReadPixel(16, 16), c.expected)) << c.what << ": " << ReadPixel(16, 16);
        Device().DeleteTexture(id);
    }
    Device().DeleteVBO(quad);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// The formats without a warning must be sampled by the driver itself, while PVRTC must be decoded
// on the CPU and say so in the log.
TEST_F(GfxDeviceGLES20Tests, CompressedTexturesSampleNativelyOrDecompressed)
{
    auto sampler = MakeSamplerProgram();
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    // PVRTC block: no modulation, colours A and B opaque white.
    const std::vector<uint8_t> pvrtcBlock = {0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    uint8_t pvrtcReference[64 * 4] = {};
    {
        // An 8 x 8 level at four bits per pixel takes 64 * 4 / 8 = 32 bytes, which is the
        // eight-byte block four times.
        std::vector<uint8_t> level(32);
        for (size_t i = 0; i < level.size(); ++i)
            level[i] = pvrtcBlock[i % 8];
        // The expected PVRTC colour comes from the decoder itself. That case therefore checks the
        // path from decoding to upload and sampling, not the decoder's arithmetic.
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 8, 8, reinterpret_cast<uint32_t*>(level.data()),
                                                  8, 8, reinterpret_cast<uint32_t*>(pvrtcReference)));
    }
    struct Case
    {
        const char* what;
        TextureFormat format;
        std::vector<uint8_t> block;
        RGBA8 expected;
        const char* warning;
    };
    // In the ETC1 row the four-bit base values 15, 8 and 0 widen to 255, 136 and 0. Adding 2 gives
    // 257, clamped to 255, then 138 and 2. Equal end points put DXT1 in its three-colour mode, but
    // index 0 still means the first end point, so the texel is opaque red.
    const Case cases[] = {
        // Both end points pure red (565 0xF800), every index 0.
        {"DXT1", kTexFormatDXT1, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, {255, 0, 0, 255}, nullptr},
        {"DXT5", kTexFormatDXT5, {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, {255, 0, 0, 255}, nullptr},
        // Individual mode, base (15, 8, 0) of four bits, table 0, index 0: + 2 to each channel.
        {"ETC1", kTexFormatETC_RGB4, {0xFF, 0x88, 0x00, 0x00, 0, 0, 0, 0}, {255, 138, 2, 255}, nullptr},
        {"PVRTC", kTexFormatPVRTC_RGBA4, pvrtcBlock,
         {pvrtcReference[0], pvrtcReference[1], pvrtcReference[2], pvrtcReference[3]},
         "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
    };
    for (const Case& c : cases)
    {
        // A missing native format counts as a failure, because a silent skip would let the test
        // pass without having checked it. The case with a warning does not need the driver's
        // support.
        if (c.warning == nullptr && !gGraphicsCaps.supportsTextureFormat[c.format])
        {
            ADD_FAILURE() << c.what << " is not offered by the test driver";
            continue;
        }
        // 4 x 4 with its 2 x 2 and 1 x 1 mips, each level whole blocks of the same block.
        std::vector<uint8_t> data;
        for (int level = 0; level < 3; ++level)
        {
            // Small levels do not shrink below a whole block: for DXT1 the 4 x 4, 2 x 2 and 1 x 1
            // levels take 8 bytes each, 24 in all.
            const size_t bytes = size_t(CalculateImageSize(4 >> level, 4 >> level, c.format));
            for (size_t i = 0; i < bytes; ++i)
                data.push_back(c.block[i % c.block.size()]);
        }
        LogCapture log;
        TextureID id = Device().CreateTextureID();
        Device().UploadTexture2D(id, kTexDim2D, data.data(), 4, 4, c.format, 3, 0, 0, 0);
        // Works in both directions: with a warning given, that text must be in the log; without
        // one, the word WARNING must not occur at all.
        EXPECT_EQ(log.ConsoleText().find(c.warning ? c.warning : "WARNING") != std::string::npos, c.warning != nullptr)
            << c.what << ": " << log.ConsoleText();
        // Point sampling of each level: the whole picture shows the block's colour.
        for (bool mips : {false, true})
        {
            // With a mipmapped filter GL samples black when the chain down to 1 x 1 is incomplete,
            // so the pass with mips also catches a level that was not uploaded.
            Device().SetTextureParams(id, kTexDim2D, 0, 1, 1, mips, 0);
            ClearTo(0, 0, 0, 0);
            DrawTexture(*sampler, quad, id);
            EXPECT_TRUE(QuarnTest::NearlyEqual(ReadPixel(16, 16), c.expected, 2)) << c.what << ": " << ReadPixel(16, 16);
        }
        Device().DeleteTexture(id);
    }
    Device().DeleteVBO(quad);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// A GPU without DXT or ETC1 gets the blocks decoded on the CPU. The driver samples the same
// blocks natively, so each of the 16 texels of the CPU picture is checked against its own.
TEST_F(GfxDeviceGLES20Tests, DecompressedDXTAndETC1MatchTheDriversOwnSampling)
{
    auto sampler = MakeSamplerProgram();
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    // DXT1 chooses its mode by the order of the two end points. With the first one greater there
    // are four opaque colours; otherwise there are three and a transparent black. That is why the
    // same pair appears a second time the other way round.
    const uint8_t colours[8] = {0x1F, 0xF8, 0xE0, 0x07, 0xE4, 0x1B, 0x4E, 0xB1};   // magenta above green
    const uint8_t punchThrough[8] = {0xE0, 0x07, 0x1F, 0xF8, 0xE4, 0x1B, 0x4E, 0xB1}; // three colours
    const uint8_t explicitAlpha[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    // DXT5 alpha works in a similar way: with the first value greater, 230 over 30, six values are
    // interpolated between them. With 30 before 230 there are only four, and the last two codes
    // mean 0 and 255.
    const uint8_t sixAlphas[8] = {230, 30, 0x88, 0x4E, 0x1C, 0xD3, 0x05, 0xFA};
    const uint8_t fourAlphas[8] = {30, 230, 0x88, 0x4F, 0xF1, 0xD3, 0x05, 0xFA};
    // Builds one block from its halves. DXT3 and DXT5 store eight bytes of alpha before the eight
    // bytes of colour; DXT1 and ETC1 pass null and stay at eight bytes.
    auto join = [](const uint8_t* a, const uint8_t* b) {
        std::vector<uint8_t> v(a, a + 8);
        if (b != nullptr)
            v.insert(v.end(), b, b + 8);
        return v;
    };
    // Differential ETC1: base (24, 12, 4) of five bits, deltas (+2, -1, 0), tables 3 and 5, flipped.
    const uint8_t etc1[8] = {0xC2, 0x67, 0x20, 0x6B, 0x5A, 0xA5, 0x0F, 0xF0};
    struct Case
    {
        const char* what;
        TextureFormat format;
        std::vector<uint8_t> block;
        const char* warning;
    };
    // The DXT3 row takes the end points in the order that means three colours in DXT1. DXT3 reads
    // its colours with four in either order, so a decoder that applied the DXT1 rule here would
    // differ from the driver.
    const Case cases[] = {
        {"DXT1", kTexFormatDXT1, join(colours, nullptr), "WARNING: DXT texture format"},
        {"DXT1 punch-through", kTexFormatDXT1, join(punchThrough, nullptr), "WARNING: DXT texture format"},
        {"DXT3", kTexFormatDXT3, join(explicitAlpha, punchThrough), "WARNING: DXT texture format"},
        {"DXT5", kTexFormatDXT5, join(sixAlphas, colours), "WARNING: DXT texture format"},
        {"DXT5 with 0 and 255", kTexFormatDXT5, join(fourAlphas, colours), "WARNING: DXT texture format"},
        {"ETC1", kTexFormatETC_RGB4, join(etc1, nullptr), "WARNING: ETC texture format"},
    };
    // Uploads the block as a 4 x 4 texture, draws it over the target and returns its 16 texels row
    // by row. The path taken depends on the caps flag of the format at the time of the call.
    auto texels = [&](const Case& c) {
        TextureID id = Device().CreateTextureID();
        Device().UploadTexture2D(id, kTexDim2D, c.block.data(), 4, 4, c.format, 1, 0, 0, 0);
        Device().SetTextureParams(id, kTexDim2D, 0, 1, 1, false, 0);
        ClearTo(0, 0, 0, 0);
        DrawTexture(*sampler, quad, id);
        Device().DeleteTexture(id);
        std::vector<RGBA8> out;
        // Each texel covers 8 x 8 of the 32 x 32 pixels. The offset of 4 reads near its middle:
        // texel 3 is read at pixel 8 * 3 + 4 = 28.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                out.push_back(ReadPixel(8 * x + 4, 8 * y + 4));
        return out;
    };
    for (const Case& c : cases)
    {
        if (!gGraphicsCaps.supportsTextureFormat[c.format])
        {
            ADD_FAILURE() << c.what << " is not sampled by the test driver";
            continue;
        }
        const std::vector<RGBA8> native = texels(c);
        // Clearing the flag makes the device believe that the GPU lacks the format, so the second
        // call decodes the very same block on the CPU.
        gGraphicsCaps.supportsTextureFormat[c.format] = false;
        LogCapture log;
        const std::vector<RGBA8> decoded = texels(c);
        // Set again at once, because several cases share a format and the next one needs its
        // native picture first.
        gGraphicsCaps.supportsTextureFormat[c.format] = true;
        EXPECT_NE(log.ConsoleText().find(c.warning), std::string::npos) << c.what << ": " << log.ConsoleText();
        EXPECT_EQ(log.ConsoleText().find("swapping"), std::string::npos) << c.what;
        for (size_t i = 0; i < native.size(); ++i)
            EXPECT_TRUE(QuarnTest::NearlyEqual(decoded[i], native[i], 2))
                << c.what << " texel " << i << ": " << decoded[i] << " against " << native[i];
    }
    Device().DeleteVBO(quad);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES20Tests, ADecompressedLevelNarrowerThanABlockIsRepackedTightly)
{
    // ETC2 (not sampled by the 2.0 context) is decompressed. One block, base grey 136, table 0:
    // pixels of row 1 take +8, the rest +2. The 2 x 2 level must keep row 1 as its second row,
    // not pixels 2 and 3 of row 0 of the decoder's 4-pixel rows.
    const uint8_t block[8] = {0x88, 0x88, 0x88, 0x00, 0x00, 0x00, 0x22, 0x22};
    auto sampler = MakeSamplerProgram();
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    TextureID id = Device().CreateTextureID();
    // The texture is 2 x 2, yet the data is one full block of 4 x 4 pixels. After decoding, only
    // the left two pixels of the first two rows belong to the level.
    Device().UploadTexture2D(id, kTexDim2D, block, 2, 2, kTexFormatETC2_RGB, 1, 0, 0, 0);
    Device().SetTextureParams(id, kTexDim2D, 0, 1, 1, false, 0);
    ClearTo(0, 0, 0, 0);
    DrawTexture(*sampler, quad, id);
    // Row 0 is in the lower half of the target and shows 136 + 2 = 138; row 1 is in the upper half
    // and shows 136 + 8 = 144. Without the repacking the upper half would show 138 too.
    EXPECT_EQ(ReadPixel(16, 8), (RGBA8{138, 138, 138, 255}));
    EXPECT_EQ(ReadPixel(16, 24), (RGBA8{144, 144, 144, 255}));
    Device().DeleteTexture(id);
    Device().DeleteVBO(quad);
}

TEST_F(GfxDeviceGLES20Tests, SkippedAndOversizedLevelsLeaveTheGLLevelsInOrder)
{
    // Each source level its own grey, so the sampled level shows which one GL took as level 0.
    std::vector<uint8_t> pixels;
    // Nine levels run from 256 x 256 down to 1 x 1. Level n is filled with the byte 20 * n + 10,
    // so level 0 is 10, level 1 is 30 and level 2 is 50.
    for (int level = 0; level < 9; ++level)
        pixels.insert(pixels.end(), size_t(CalculateImageSize(256 >> level, 256 >> level, kTexFormatRGBA32)),
                      uint8_t(20 * level + 10));
    auto sampler = MakeSamplerProgram();
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    // Uploads the whole chain while skipping the given number of top levels, checks how many
    // levels reached GL, and returns the grey that GL samples as its level 0.
    auto levelZero = [&](int skip, int expectedUploads) {
        GLCallRecorder calls;
        TextureID id = Device().CreateTextureID();
        Device().UploadTexture2D(id, kTexDim2D, pixels.data(), 256, 256, kTexFormatRGBA32, 9, 0, skip, 0);
        EXPECT_EQ(calls.Count("glTexImage2D"), expectedUploads);
        // Mips are off, so the sample comes from GL level 0 alone.
        Device().SetTextureParams(id, kTexDim2D, 0, 1, 1, false, 0);
        DrawTexture(*sampler, quad, id);
        Device().DeleteTexture(id);
        return int(ReadPixel(16, 16).r);
    };
    // Skipping two of nine levels leaves seven uploads, and source level 2 with its grey of 50
    // becomes GL level 0. The GL levels then run from 0 to 6, which is the maximum checked next.
    EXPECT_EQ(levelZero(2, 7), 50);
    EXPECT_EQ(GetUploadMaxLevelGLES20(256, 256, 9, 2, 2048), 6);
    // An oversize level (injected limit) is dropped and the next one becomes GL level 0.
    gGraphicsCaps.maxTextureSize = 128;
    // With a limit of 128 the 256 x 256 level cannot be used. Eight levels are left, source level
    // 1 with grey 30 comes first, and the last GL level is 7.
    EXPECT_EQ(levelZero(0, 8), 30);
    EXPECT_EQ(GetUploadMaxLevelGLES20(256, 256, 9, 0, 128), 7);
    Device().DeleteVBO(quad);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES20Tests, ReadbackGoesThroughRGBA32AndClipsToTheImage)
{
    ClearTo(0.25f, 0.5f, 0.75f, 1.0f);
    // The fill value 0xEE marks bytes that the readback must leave alone.
    std::vector<uint8_t> pixels(4 * 4 * 4, 0xEE);
    ImageReference image(4, 4, 16, kTexFormatARGB32, pixels.data());
    // The rectangle reaches past the right edge: only columns 2 and 3 are written, from x 2.
    EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, 8, 1, 2, 0));
    EXPECT_EQ(pixels[0], 0xEE);
    // The image is ARGB32, so alpha comes first. The pixel at column 2 starts at byte 2 * 4 = 8
    // and holds 255, then 0.25, 0.5 and 0.75 of 255, about 64, 128 and 191.
    EXPECT_EQ(pixels[8], 255);
    EXPECT_NEAR(pixels[9], 64, 1);
    EXPECT_NEAR(pixels[10], 128, 1);
    EXPECT_NEAR(pixels[11], 191, 1);
    // Byte 16 begins the second row. The rectangle is one row high, so this row keeps its marker.
    EXPECT_EQ(pixels[16], 0xEE);
    // Nothing of the rectangle inside the image.
    EXPECT_FALSE(Device().ReadbackImage(image, 0, 0, 4, 4, 4, 0));
    // Two columns placed at x = -2 cover -2 and -1 and end just before column 0. Nothing is left
    // after clipping, and the call returns false.
    EXPECT_FALSE(Device().ReadbackImage(image, 0, 0, 2, 2, -2, 0));
}

// Checks what the device remembers between calls, partly through its own records and partly by
// asking GL.
TEST_F(GfxDeviceGLES20Tests, ShadowRulesOfLightsTexturesMasksAndFaces)
{
    // DisableLights(2) clears light slots 2 and 3 only.
    GfxVertexLight light;
    light.color = ColorRGBAf(1, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
        Device().SetLight(i, light);
    Device().DisableLights(2);
    const BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    // Slot 1 lies below the limit and keeps its white, slot 2 is black, and the position of a
    // cleared slot has z = 1.
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 1).x, 1.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 2).x, 0.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 3).z, 1.0f);

    // A texture on unit 3 while one unit is in use raises the count to 4.
    TextureID id = Device().CreateTextureID();
    Device().SetTextureParams(id, kTexDim2D, 1, 0, 1, false, 0);
    Device().SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0);
    Device().SetTexture(kShaderFragment, 3, 3, id, kTexDim2D, 0);
    // The count is one more than the highest unit in use, 3 + 1 = 4, although units 1 and 2 were
    // not set here.
    EXPECT_EQ(Device().GetState().textureCount, 4);

    // A partial write mask reaches glColorMask once.
    GfxBlendState noRed;
    noRed.renderTargetWriteMask = 7;
    GLCallRecorder calls;
    Device().SetBlendState(Device().CreateBlendState(noRed), 0);
    EXPECT_EQ(calls.Count("glColorMask"), 1);
    // Asks GL itself, so a mask that was recorded but not sent would be noticed.
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_FALSE);
    EXPECT_EQ(mask[1], GL_TRUE);

    // The front face: clockwise while the scale and user back-face flags agree.
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CW);
    // Only one of the two flags is set now, so the winding turns to counter-clockwise. Setting the
    // second flag below makes them agree again and turns it back.
    Device().SetUserBackfaceMode(true);
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CCW);
    Device().SetNormalizationBackface(kNormalizationDisabled, true);
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_EQ(front, GL_CW);
    Device().DeleteTexture(id);
    // GL may give the name of a deleted texture to a new one, so a stale record could make the new
    // texture look as if it were bound already.
    EXPECT_EQ(Device().GetState().textures[3].texture, ~0u) << "the unit record forgets a deleted texture";
}

TEST_F(GfxDeviceGLES20Tests, ImmediateQuadsFlushAtTheBatchLimit)
{
    auto program = MakeColorProgram();
    UseProgram(*program, 1, 1, 1, 1);
    Device().GetFrameStats().ResetFrame();
    Device().ImmediateBegin(kPrimitiveQuads);
    // The batch limit is a multiple of four, 511 * 4 = 2,044, so a flush does not cut a quad in
    // two. 511 quads make 1,022 triangles.
    for (int i = 0; i < 2045; ++i)
        Device().ImmediateVertex(float(i % 2), float((i / 2) % 2), 0);
    // 2,044 vertices (511 quads) were flushed before the 2,045th joined the next batch.
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 1);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().verts, 2044);
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().tris, 1022);
    Device().ImmediateEnd();
    // The one vertex left in the new batch does not make a whole quad, but ending the batch still
    // counts as a second call.
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, 2);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// At namespace scope so that the present callback, a lambda without captures, can count in it.
int g_Presents = 0;

TEST_F(GfxDeviceGLES20Tests, ReloadResourcesMarksMeshesLostAndDrawingGoesOn)
{
    auto program = MakeColorProgram();
    UseProgram(*program, 1, 0, 1, 1);
    VBO* vbo = MakeQuads({{-1, -1, 1, 1, 0}});
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    // Null programs select the fixed-function path. The three temporary arrays are filled with
    // null pointers and live until the end of this statement, long enough for the call itself.
    Device().SetShadersThreadable(nullptr, std::array<GpuProgram*, kShaderTypeCount>{}.data(),
                                  std::array<const GpuProgramParameters*, kShaderTypeCount>{}.data(),
                                  std::array<const unsigned char*, kShaderTypeCount>{}.data());
    Device().ImmediateBegin(kPrimitiveTriangles);
    Device().ImmediateVertex(-1, -1, 0);
    Device().ImmediateVertex(1, -1, 0);
    Device().ImmediateVertex(-1, 1, 0);
    Device().ImmediateEnd();
    // The triangle just drawn had no shader, so exactly one fixed-function program was generated
    // for it.
    EXPECT_EQ(GetFixedFunctionProgramCountGLES20(), 1u);

    Device().ReloadResources();
    // After a reload the mesh only reports that its contents are gone. The object itself stays
    // valid and is deleted at the end as usual.
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(vbo->IsIndexBufferLost());
    EXPECT_EQ(GetFixedFunctionProgramCountGLES20(), 0u);

    // The framebuffers were forgotten with the context: the shell registers its view again. The
    // dynamic buffer was recreated.
    RegisterView();
    Device().SetViewport(0, 0, kSize, kSize);
    ClearTo(0, 0, 0, 1);
    // The fixed-function draw replaced the GLSL program, so it has to be made current again. The
    // same Program object is used, which shows that it survives the reload.
    UseProgram(*program, 1, 0, 1, 1);
    void* vertices = nullptr;
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 0, DynamicVBO::kChunkQuads, &vertices, nullptr));
    const float quad[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    std::memcpy(vertices, quad, sizeof(quad));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(PositionOnly());
    EXPECT_EQ(ReadPixel(16, 16), (RGBA8{255, 0, 255, 255}));

    // Cleared here because the counter keeps its value if the test is repeated in one process.
    g_Presents = 0;
    SetPresentContextCallbackGLES([] { ++g_Presents; });
    Device().PresentFrame();
    SetPresentContextCallbackGLES(nullptr);
    // With the callback removed, presenting must still work but must not count, so the total stays
    // at 1.
    Device().PresentFrame();
    EXPECT_EQ(g_Presents, 1);
    EXPECT_TRUE(Device().IsValidState());
    EXPECT_TRUE(Device().HandleInvalidState());
    Device().DeleteVBO(vbo);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// A mesh without colours leaves the device taking the colour from the constant; immediate vertices
// carry their own and draw with it.
TEST_F(GfxDeviceGLES20Tests, ImmediateVerticesDrawTheirColourAfterAMeshWithoutColours)
{
    IdentityMatrices();
    // Without shaders the device generates a fixed-function program, which is where the choice
    // between vertex colour and constant colour is made.
    Device().SetShadersThreadable(nullptr, std::array<GpuProgram*, kShaderTypeCount>{}.data(),
                                  std::array<const GpuProgramParameters*, kShaderTypeCount>{}.data(),
                                  std::array<const unsigned char*, kShaderTypeCount>{}.data());
    ClearTo(0, 0, 0, 1);
    // Puts the device into the state that a mesh without colours leaves behind, without having to
    // draw one.
    VBOContainsColorGLES20(false);
    const float blue[4] = {0, 0, 1, 1};
    // The constant is blue and the vertices are red, so the final pixel tells which of the two was
    // used.
    Device().SetColor(blue);
    Device().ImmediateBegin(kPrimitiveQuads);
    Device().ImmediateColor(1, 0, 0, 1);
    for (const auto& c : {std::array<float, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        Device().ImmediateVertex(c[0], c[1], 0);
    Device().ImmediateEnd();
    EXPECT_EQ(ReadPixel(16, 16), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES20Tests, ImmediateModeChecksItsUnitsAndSkipsEmptyBatches)
{
    LogCapture log;
    Device().ImmediateTexCoord(8, 1, 2, 3);
    // The call with unit 8 is refused with this one message and nothing more.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Invalid unit for texcoord"}));
    GLCallRecorder calls;
    // A batch without vertices must not reach GL at all, not even with a state change.
    Device().ImmediateBegin(kPrimitiveTriangles);
    Device().ImmediateEnd();
    EXPECT_TRUE(calls.Calls().empty());
}
} // namespace

namespace
{
TEST(TexturesGLES20, CompressedFormatsAndSizesFollowTheTable)
{
    // Sizes are counted in whole blocks. DXT1 at 5 x 4 needs two blocks of 8 bytes, 16; DXT5 at 4
    // x 8 needs two of 16, 32. PVRTC has a smallest size, 16 x 8 pixels at two bits and 8 x 8 at
    // four, so a 4 x 4 level takes 32 bytes in both. ETC1 at 1 x 1 still takes one block. A GL
    // format of -1 means that there is none for that colour space.
    const struct
    {
        TextureFormat format;
        bool sRGB;
        int width, height;
        int glFormat, imageSize;
    } cases[] = {
        {kTexFormatDXT1, false, 4, 4, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 8},
        {kTexFormatDXT1, true, 5, 4, GL_COMPRESSED_SRGB_S3TC_DXT1_NV, 16},
        {kTexFormatDXT5, false, 4, 8, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 32},
        {kTexFormatPVRTC_RGB2, false, 4, 4, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 32},
        {kTexFormatPVRTC_RGBA4, false, 4, 4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 32},
        {kTexFormatPVRTC_RGBA4, true, 16, 16, -1, 128},
        {kTexFormatETC_RGB4, false, 1, 1, GL_ETC1_RGB8_OES, 8},
        {kTexFormatATC_RGB4, false, 8, 8, 0x8C92, 32},
        {kTexFormatATC_RGBA8, false, 8, 8, 0x87EE, 64},
    };
    for (const auto& c : cases)
    {
        int glFormat = 0, size = 0;
        GetCompressedTextureFormat(c.format, c.sRGB, c.width, c.height, &glFormat, &size);
        EXPECT_EQ(glFormat, c.glFormat) << c.format;
        EXPECT_EQ(size, c.imageSize) << c.format;
    }
}

// Every row of the upload table: the linear and sRGB GL formats and the GL type (-1 none), and the
// format uploaded instead where the table names one.
TEST(TexturesGLES20, EveryRowOfTheUploadTable)
{
    // The formats are given by their enum numbers, so the rows also pin the numbering that the
    // table is indexed by.
    struct Row
    {
        int format, linear, sRGB, type, fallback;
    };
    std::vector<Row> rows = {
        {1, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, -1},
        {2, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, -1},
        {3, GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, -1},
        {4, GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, -1},
        {5, -1, -1, -1, 4},
        {6, GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, 4},
        {7, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, -1},
        {8, -1, -1, -1, 3},
        {9, -1, -1, -1, 1},
        {10, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_NV, -1, -1},
        {11, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV, -1, -1},
        {12, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV, -1, -1},
        {13, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, -1},
        {14, GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, -1},
        {30, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1, -1},
        {31, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1, -1},
        {32, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1, -1},
        {33, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1, -1},
        {34, GL_ETC1_RGB8_OES, -1, -1, -1},
        {35, 0x8C92, -1, -1, -1}, // ATC RGB
        {36, 0x87EE, -1, -1, -1}, // ATC RGBA, interpolated alpha
    };
    for (int format = 15; format <= 29; ++format)
        rows.push_back({format, -1, -1, -1, -1});
    // Without a fallback of their own these upload as RGBA32, like a fallback of 0.
    rows.push_back({0, 0, 0, 0, -1});
    for (int format = 37; format <= 59; ++format)
        rows.push_back({format, 0, 0, 0, -1});
    for (const Row& r : rows)
    {
        const TextureFormatInfoGLES20& info = GetTextureFormatInfoGLES20(TextureFormat(r.format));
        EXPECT_EQ(info.linearFormat, r.linear) << r.format;
        EXPECT_EQ(info.sRGBFormat, r.sRGB) << r.format;
        EXPECT_EQ(info.type, r.type) << r.format;
        // A positive fallback must match exactly. For the other rows 0 and -1 are equally good,
        // since both mean that no replacement format is named.
        if (r.fallback > 0)
            EXPECT_EQ(info.fallback, r.fallback) << r.format;
        else
            EXPECT_LE(info.fallback, 0) << r.format;
    }
}

TEST(TexturesGLES20, UnsupportedFormatsFallBackOrDecompress)
{
    // There is no device fixture here, so the test saves and restores the global caps itself.
    const GraphicsCaps saved = gGraphicsCaps;
    std::fill(std::begin(gGraphicsCaps.supportsTextureFormat), std::end(gGraphicsCaps.supportsTextureFormat), false);
    gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA32] = true;
    gGraphicsCaps.supportsTextureFormat[kTexFormatATC_RGB4] = true; // injected: the test driver has none
    // RGB24 and Alpha8 are expected as upload formats although their flags are off. PVRTC and DXT5
    // end as RGBA32 to be decoded, so they count as decompressed and no longer as compressed.
    const struct
    {
        TextureFormat format;
        TextureFormat upload;
        bool compressed, decompress;
    } cases[] = {
        {kTexFormatRGBA32, kTexFormatRGBA32, false, false},
        {kTexFormatARGB32, kTexFormatRGBA32, false, false},
        {kTexFormatBGR24, kTexFormatRGB24, false, false},
        {kTexFormatAlphaLum16, kTexFormatAlpha8, false, false},
        {kTexFormatATC_RGB4, kTexFormatATC_RGB4, true, false},
        {kTexFormatPVRTC_RGBA4, kTexFormatRGBA32, false, true},
        {kTexFormatDXT5, kTexFormatRGBA32, false, true},
    };
    for (const auto& c : cases)
    {
        // Both results start as the opposite of what is expected, so an output that the function
        // forgets to write fails the check.
        bool compressed = !c.compressed, decompress = !c.decompress;
        LogCapture quiet;
        EXPECT_EQ(GetUploadFormat(c.format, &compressed, &decompress), c.upload) << c.format;
        EXPECT_EQ(compressed, c.compressed) << c.format;
        EXPECT_EQ(decompress, c.decompress) << c.format;
    }
    gGraphicsCaps = saved;
}
} // namespace

namespace
{
// The test driver offers no multisampling, so the extension entries are fakes over single-sample
// GL: storage records its sample count, render-to-texture attaches the plain texture, and the
// resolve, which has no split read and draw bindings to work with here, paints the framebuffer
// bound when it is called (the destination's, which the device binds as it makes it) green.
struct FakeMultisampling
{
    // GL entry points are plain function pointers with no room for an object, so the fakes keep
    // their records in static members.
    static inline int storageSamples = 0;
    static inline int textureSamples = 0;
    static inline int resolves = 0;
    static inline std::vector<GLint> resolvedInto;

    static void Storage(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height)
    {
        // The requested count is only noted; the real storage has a single sample.
        storageSamples = samples;
        glRenderbufferStorage(target, format, width, height);
    }
    static void Texture(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level,
                        GLsizei samples)
    {
        textureSamples = samples;
        glFramebufferTexture2D(target, attachment, textarget, texture, level);
    }
    static inline std::vector<GLenum> discardTargets;
    // Notes which binding was named and discards nothing, so the pixels can still be checked
    // afterwards.
    static void Discard(GLenum target, GLsizei, const GLenum*) { discardTargets.push_back(target); }
    static void Resolve()
    {
        ++resolves;
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        resolvedInto.push_back(bound);
        // The clear colour is GL state the device may rely on, so it is read first and put back
        // after the green clear.
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
    }
    // Injects the flags of a driver with an explicit resolve or with render-to-texture.
    explicit FakeMultisampling(bool explicitResolve)
    {
        // The records are static and outlive a test, so each new fake starts them afresh.
        storageSamples = textureSamples = resolves = 0;
        resolvedInto.clear();
        discardTargets.clear();
        gGraphicsCaps.gles.hasDiscardFramebuffer = true;
        gExtFuncGLES2.glDiscardFramebuffer = Discard;
        gGraphicsCaps.hasMultiSample = true;
        gGraphicsCaps.gles.maxSamples = 4;
        // The two ways of multisampling exclude each other here. The entry point of the way not
        // chosen is null, so a device that took the wrong one could not pass unnoticed. The
        // fixture restores the caps in TearDown.
        gGraphicsCaps.gles.hasMSAAResolve = explicitResolve;
        gGraphicsCaps.gles.hasMSAARenderToTextureExt = !explicitResolve;
        gExtFuncGLES2.glRenderbufferStorageMultisample = Storage;
        gExtFuncGLES2.glResolveMultisampleFramebufferAPPLE = explicitResolve ? Resolve : nullptr;
        gExtFuncGLES2.glFramebufferTexture2DMultisample = explicitResolve ? nullptr : Texture;
    }
};

class GfxDeviceGLES20MultisampleTests : public GfxDeviceGLES20Tests
{
protected:
    // The device's error log of the split framebuffer binds, which this driver lacks, is expected.
    static void ExpectOnlySplitBindErrors(const LogCapture& log)
    {
        // Any message about something else fails the test, so a real problem is not hidden among
        // the expected ones.
        for (const std::string& m : log.Messages())
            EXPECT_NE(m.find("_FRAMEBUFFER_APPLE"), std::string::npos) << m;
        // Takes the pending GL error as well, so that it does not show up in a later check for
        // errors.
        QuarnTest::TakeGLError();
    }
    // Shows the texture on the back buffer and reads one pixel of it. It leaves the back buffer as
    // the target, so a caller that wants to go on with another target has to set it again.
    RGBA8 SampledAt(TextureID texture, int x, int y)
    {
        RenderSurfaceHandle back = Device().GetBackBufferColorSurface();
        Device().SetRenderTargets(1, &back, Device().GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
        ClearTo(0, 0, 0, 1);
        auto sampler = MakeSamplerProgram();
        VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
        DrawTexture(*sampler, quad, texture);
        Device().DeleteVBO(quad);
        return ReadPixel(x, y);
    }
};

TEST_F(GfxDeviceGLES20MultisampleTests, RenderToTextureAttachesWithTheClampedSampleCountAndReadsBackDirectly)
{
    FakeMultisampling fake(false);
    TextureID texture = Device().CreateTextureID();
    // Eight samples are requested and the fake's limit is 4, so 4 must arrive at the attach call.
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(texture, 32, 32, 8, 0, kTexDim2D, 0, 0);
    ASSERT_TRUE(color.IsValid());
    Device().SetRenderTargets(1, &color, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    EXPECT_TRUE(IsActiveMSAARenderTargetGLES2());
    ClearTo(1, 0, 0, 1);
    EXPECT_EQ(FakeMultisampling::textureSamples, 4);
    // Without an explicit resolve the target is read as it is.
    uint8_t pixel[4] = {};
    ImageReference image(1, 1, 4, kTexFormatRGBA32, pixel);
    EXPECT_TRUE(Device().ReadbackImage(image, 3, 3, 1, 1, 0, 0));
    // The target was cleared to red and a resolve would have painted green, so red shows that the
    // pixels were read directly.
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(FakeMultisampling::resolves, 0);
    EXPECT_EQ(SampledAt(texture, 16, 16), (RGBA8{255, 0, 0, 255}));
    Device().DestroyRenderSurface(color);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES20MultisampleTests, ReadbackOfAMultisampledTargetReadsAResolvedCopyAndKeepsTheTarget)
{
    FakeMultisampling fake(true);
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(TextureID(), 32, 32, 8, 0, kTexDim2D, 0, 0);
    ASSERT_TRUE(color.IsValid());
    // Without a texture the surface is a renderbuffer, and its storage gets the clamped count, 4
    // instead of 8.
    EXPECT_EQ(FakeMultisampling::storageSamples, 4);
    Device().SetRenderTargets(1, &color, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    ClearTo(1, 0, 0, 1);
    GLint target = 0;
    // Remembers the framebuffer of the multisampled target, to tell it from the copy's and to
    // check that it is bound again at the end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);

    LogCapture log;
    GLCallRecorder calls;
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    ImageReference image(4, 4, 16, kTexFormatRGBA32, pixels.data());
    EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(FakeMultisampling::resolves, 1);
    ASSERT_EQ(FakeMultisampling::resolvedInto.size(), 1u);
    EXPECT_NE(FakeMultisampling::resolvedInto[0], target);
    // Green is the colour of the resolved copy. The red of the clear would mean that the
    // multisampled target had been read itself.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    // The temporary surface is gone, the target is bound again and its picture was not discarded.
    EXPECT_EQ(calls.Count("glDeleteTextures"), 1);
    EXPECT_EQ(calls.Count("glDeleteFramebuffers"), 1);
    // The caller goes on with the target after a readback, so its contents must not be given up.
    EXPECT_TRUE(FakeMultisampling::discardTargets.empty());
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, target);
    ExpectOnlySplitBindErrors(log);

    // A screenshot takes the same way.
    uint8_t shot[4] = {};
    EXPECT_TRUE(Device().CaptureScreenshot(1, 1, 1, 1, shot));
    EXPECT_EQ(FakeMultisampling::resolves, 2);
    EXPECT_EQ(std::vector<uint8_t>(shot, shot + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    ExpectOnlySplitBindErrors(log);

    // An explicit resolve into a render texture is done with the source: it discards the source's
    // colour through the read binding, not the resolved copy the plain binding names.
    TextureID texture = Device().CreateTextureID();
    RenderSurfaceHandle resolved = Device().CreateRenderColorSurface(texture, 32, 32, 1, 0, kTexDim2D, 0, 0);
    Device().SetRenderTargets(1, &color, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    ClearTo(1, 0, 0, 1);
    Device().ResolveColorSurface(color, resolved);
    // The total goes on from the readback and the screenshot: this is the third resolve.
    EXPECT_EQ(FakeMultisampling::resolves, 3);
    EXPECT_EQ(FakeMultisampling::discardTargets, (std::vector<GLenum>{GL_READ_FRAMEBUFFER_APPLE}));
    ExpectOnlySplitBindErrors(log);
    EXPECT_EQ(SampledAt(texture, 16, 16), (RGBA8{0, 255, 0, 255}));
    Device().DestroyRenderSurface(resolved);
    Device().DestroyRenderSurface(color);
}

TEST_F(GfxDeviceGLES20MultisampleTests, GrabbingTheWholeTargetResolvesStraightInAndAPartThroughACopy)
{
    FakeMultisampling fake(true);
    RenderSurfaceHandle source = Device().CreateRenderColorSurface(TextureID(), 32, 32, 4, 0, kTexDim2D, 0, 0);
    TextureID grabbed = Device().CreateTextureID();
    RenderSurfaceHandle destination = Device().CreateRenderColorSurface(grabbed, 32, 32, 1, 0, kTexDim2D, 0, 0);
    ASSERT_TRUE(source.IsValid());
    ASSERT_TRUE(destination.IsValid());
    struct Grab
    {
        const char* what;
        int x, y, width, height;
        int copies;
        RGBA8 lowerLeft, upperRight; // of the destination
    };
    // The whole grab fills the destination, so both corners turn green. The part, 16 x 16 from (8,
    // 8), lands at the destination's origin and covers pixels 0 to 15. So (4, 4) is green, while
    // (28, 28) keeps the blue from before.
    const Grab grabs[] = {
        {"whole", 0, 0, 32, 32, 0, {0, 255, 0, 255}, {0, 255, 0, 255}},
        {"part", 8, 8, 16, 16, 1, {0, 255, 0, 255}, {0, 0, 255, 255}},
    };
    for (const Grab& g : grabs)
    {
        // The destination starts blue; the source is red, its resolve paints green.
        Device().SetRenderTargets(1, &destination, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
        ClearTo(0, 0, 1, 1);
        Device().SetRenderTargets(1, &source, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
        ClearTo(1, 0, 0, 1);
        // Counted anew for each grab, since both must resolve exactly once.
        FakeMultisampling::resolves = 0;
        LogCapture log;
        GLCallRecorder calls;
        Device().GrabIntoRenderTexture(destination, RenderSurfaceHandle(), g.x, g.y, g.width, g.height);
        EXPECT_EQ(FakeMultisampling::resolves, 1) << g.what;
        EXPECT_EQ(calls.Count("glCopyTexSubImage2D"), g.copies) << g.what;
        // The temporary texture exists only for a partial grab, so the number of deletions equals
        // the number of copies, 0 or 1.
        EXPECT_EQ(calls.Count("glDeleteTextures"), g.copies) << g.what;
        ExpectOnlySplitBindErrors(log);
        // The colours tell the outcomes apart: green was resolved, blue was left alone, and red
        // would be the unresolved source.
        EXPECT_EQ(SampledAt(grabbed, 4, 4), g.lowerLeft) << g.what;
        EXPECT_EQ(SampledAt(grabbed, 28, 28), g.upperRight) << g.what;
    }
    Device().DestroyRenderSurface(source);
    Device().DestroyRenderSurface(destination);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}
} // namespace
