// The OpenGL ES 3.0 device on a real 3.0 context: eager viewport, scissor and framebuffer state,
// built-ins through uniform buffers, pooled vertex buffers, immediate mode and render targets,
// read back as pixels.
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/opengles30/UtilsGLES30.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Runtime/GfxDevice/opengles/FakeGLDriver.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
using QuarnTest::GLCallRecorder;
using QuarnTest::RGBA8;

const RGBA8 kBlack{0, 0, 0, 255};
const RGBA8 kRed{255, 0, 0, 255};
const RGBA8 kGreen{0, 255, 0, 255};
const RGBA8 kBlue{0, 0, 255, 255};

// Helpers shared by the tests below. A test that binds an off-screen target binds the back buffer
// again before it destroys that target's surface, so the device is never left drawing into a
// surface that is gone.
class GfxDeviceGLES30Tests : public QuarnTest::GfxDeviceGLES30Fixture
{
protected:
    // This is the device's live state and not a copy, so tests can look at cached values such as
    // texture units and immediate vertices right after a call.
    DeviceStateGLES30& State() { return Device30().GetState(); }
    GfxDeviceStats& Stats() { return Device().GetFrameStats(); }
    void DrawQuads(VBO* vbo, const ChannelAssigns& channels, int indexCount)
    {
        // The primitives are triangles in spite of the helper's name: one quad takes 6 indices
        // over 4 vertices. The vertex range is fixed at 4, so a buffer with more vertices needs
        // its own DrawVBO call, as the pooled quad test makes.
        vbo->DrawVBO(channels, 0, uint32_t(indexCount), kPrimitiveTriangles, 0, 4);
    }
    // An immediate-mode quad over x0..x1 of the whole height, painted by vertex colour.
    void ImmediateQuad(float x0, float x1, float r, float g, float b)
    {
        Device().ImmediateColor(r, g, b, 1);
        Device().ImmediateBegin(kPrimitiveQuads);
        for (const auto& c : {std::array<float, 2>{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}})
            Device().ImmediateVertex(c[0], c[1], 0);
        Device().ImmediateEnd();
    }
    void UseFixedFunction()
    {
        // A null program for each shader type leaves no shader set, so the draws that follow take
        // the fixed-function path.
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const unsigned char* buffers[kShaderTypeCount] = {};
        Device30().SetShadersThreadable(nullptr, programs, params, buffers);
    }
    RenderSurfaceHandle ColorTarget(int format = 0, int samples = 1, TextureID* outTexture = nullptr, int size = kSize)
    {
        // A target with one sample gets a texture that can be sampled later. With two or more
        // samples the ID stays invalid and the surface is backed by a renderbuffer instead. The
        // caller's outTexture is written in both cases.
        TextureID texture = samples < 2 ? Device().CreateTextureID() : TextureID();
        if (outTexture)
            *outTexture = texture;
        return Device().CreateRenderColorSurface(texture, size, size, samples, 0, kTexDim2D, format, 0);
    }
    void Bind(RenderSurfaceHandle color, RenderSurfaceHandle depth = RenderSurfaceHandle())
    {
        Device().SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    }
    void BindBackBuffer()
    {
        RenderSurfaceHandle color = Device().GetBackBufferColorSurface();
        Device().SetRenderTargets(1, &color, Device().GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    }
    RGBA8 Capture(int x, int y)
    {
        RGBA8 pixel;
        // The screenshot writes four bytes starting at r, so RGBA8 must keep its four channels
        // next to each other in that order. It reads the target that is bound at the time,
        // off-screen ones included.
        EXPECT_TRUE(Device().CaptureScreenshot(x, y, 1, 1, &pixel.r));
        return pixel;
    }
};

// ---------------------------------------------------------------------------------------------
// Device state

TEST_F(GfxDeviceGLES30Tests, ViewportScissorFrontFaceAndFrameClearReachGLAtOnce)
{
    GLint box[4] = {};
    // No draw comes between a setter and the query after it, so the value GL returns shows that
    // the setter made the GL call itself and did not leave it for the next draw.
    Device().SetViewport(1, 2, 3, 4);
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ((std::array<GLint, 4>{box[0], box[1], box[2], box[3]}), (std::array<GLint, 4>{1, 2, 3, 4}));
    Device().SetScissorRect(5, 6, 7, 8);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ((std::array<GLint, 4>{box[0], box[1], box[2], box[3]}), (std::array<GLint, 4>{5, 6, 7, 8}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    Device().DisableScissor();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    GLint face = 0;
    // Invalidating the state sends the default winding, clockwise, to GL. User backface mode then
    // turns it round to counter-clockwise, again without a draw.
    Device().InvalidateState();
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CW);
    Device().SetUserBackfaceMode(true);
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CCW);

    // BeginFrame clears the whole view to opaque black and keeps the viewport.
    Device().SetViewport(0, 0, kSize, kSize);
    // The view is filled with white first, so black pixels in two opposite corners can only come
    // from the clear in BeginFrame.
    ClearTo(1, 1, 1, 1);
    Device().EndFrame();
    Device().BeginFrame();
    EXPECT_EQ(ReadPixel(0, 0), kBlack);
    EXPECT_EQ(ReadPixel(kSize - 1, kSize - 1), kBlack);
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[2], kSize);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES30Tests, StencilComparisonZeroActsAsAlwaysAndDescriptionsIntern)
{
    GfxStencilState desc;
    desc.stencilEnable = true;
    desc.stencilFuncFront = desc.stencilFuncBack = kFuncDisabled;
    const DeviceStencilState* stencil = Device().CreateStencilState(desc);
    // Equal descriptions return the same pointer. That lets the device recognise an unchanged
    // state by comparing pointers.
    EXPECT_EQ(stencil, Device().CreateStencilState(desc));
    EXPECT_EQ(static_cast<const DeviceStencilStateGLES30*>(stencil)->glValues[0], unsigned(GL_ALWAYS));

    // Drawn into a target with a stencil buffer, a test with comparison 0 passes every pixel.
    RenderSurfaceHandle color = ColorTarget();
    RenderSurfaceHandle depth =
        Device().CreateRenderDepthSurface(TextureID(), kSize, kSize, 1, kTexDim2D, 2, 0);
    // If comparison 0 were passed on as "never", the stencil test would reject every fragment and
    // the pixel would keep the black of the clear.
    Bind(color, depth);
    ClearTo(0, 0, 0, 1);
    Device().SetStencilState(stencil, 1);
    auto program = MakeColorProgram();
    UseProgram(*program, 0, 1, 0, 1);
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    DrawQuads(quad, *program->output.GetChannelAssigns(), 6);
    EXPECT_EQ(Capture(8, 8), kGreen);

    // After a stencil clear the same state and reference reach GL again.
    Device().Clear(4, nullptr, 1, 0);
    GLCallRecorder calls;
    Device().SetStencilState(stencil, 1);
    // The same pointer and reference were set before the clear. One glEnable shows that the call
    // was not skipped as redundant; if it were, later draws would run with whatever the clear left
    // behind.
    EXPECT_EQ(calls.Count("glEnable"), 1);
    Device().DeleteVBO(quad);
    BindBackBuffer();
    Device().DestroyRenderSurface(color);
    Device().DestroyRenderSurface(depth);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Each value of the engine's blend, comparison and stencil enumerations reaches GL as its own
// enumerant: a swapped table entry draws with another factor or test on every device.
TEST_F(GfxDeviceGLES30Tests, StateValuesReachGLAsTheirEnumerants)
{
    // The value comes from GL and not from the device's cache, so a wrong entry in a translation
    // table shows even when the cache agrees with itself.
    auto get = [](GLenum what) {
        GLint value = 0;
        glGetIntegerv(what, &value);
        return GLenum(value);
    };
    // The index is the engine's factor value, so the order here must follow the engine's
    // enumeration and not GL's. Factor 5, for example, must arrive as GL_SRC_ALPHA and factor 10
    // as GL_ONE_MINUS_SRC_ALPHA.
    const GLenum factors[] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                              GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
                              GL_ONE_MINUS_SRC_ALPHA};
    for (int f = 0; f < int(std::size(factors)); ++f)
    {
        GfxBlendState desc;
        desc.srcBlend = desc.srcBlendAlpha = f;
        desc.dstBlend = desc.dstBlendAlpha = kBlendOne; // never the "off" pattern one, zero, one, zero
        Device().SetBlendState(Device().CreateBlendState(desc), 0);
        EXPECT_EQ(get(GL_BLEND_SRC_RGB), factors[f]) << "blend factor " << f;
        EXPECT_EQ(get(GL_BLEND_SRC_ALPHA), factors[f]) << "blend factor " << f;
        desc.srcBlend = desc.srcBlendAlpha = kBlendOne;
        desc.dstBlend = desc.dstBlendAlpha = f;
        Device().SetBlendState(Device().CreateBlendState(desc), 0);
        // Source one with destination zero is the pattern that means blending is off, so its
        // factors need not reach GL and are not checked.
        if (f != kBlendZero)
        {
            EXPECT_EQ(get(GL_BLEND_DST_RGB), factors[f]) << "blend factor " << f;
        }
    }
    const GLenum operations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    for (int op = 0; op < int(std::size(operations)); ++op)
    {
        GfxBlendState desc;
        // With the destination factor at one this is not the "off" pattern either, so each
        // equation, plain addition included, has to be sent to GL.
        desc.dstBlend = desc.dstBlendAlpha = kBlendOne;
        desc.blendOp = desc.blendOpAlpha = op;
        Device().SetBlendState(Device().CreateBlendState(desc), 0);
        EXPECT_EQ(get(GL_BLEND_EQUATION_RGB), operations[op]) << "blend operation " << op;
        EXPECT_EQ(get(GL_BLEND_EQUATION_ALPHA), operations[op]) << "blend operation " << op;
    }

    // The engine's comparisons start at 1, because 0 means disabled, while this table starts at 0.
    // Hence the c - 1 below: kFuncNever reads entry 0 and kFuncAlways the last one, entry 7.
    const GLenum comparisons[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    for (int c = kFuncNever; c <= kFuncAlways; ++c)
    {
        GfxDepthState depth;
        depth.depthFunc = c;
        Device().SetDepthState(Device().CreateDepthState(depth));
        EXPECT_EQ(get(GL_DEPTH_FUNC), comparisons[c - 1]) << "depth comparison " << c;
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        // Both faces get the same function but are queried separately, so an update that reaches
        // only the front face is noticed.
        stencil.stencilFuncFront = stencil.stencilFuncBack = c;
        Device().SetStencilState(Device().CreateStencilState(stencil), 1);
        EXPECT_EQ(get(GL_STENCIL_FUNC), comparisons[c - 1]) << "stencil comparison " << c;
        EXPECT_EQ(get(GL_STENCIL_BACK_FUNC), comparisons[c - 1]) << "stencil comparison " << c;
    }

    // Comparison 0 ("disabled") acts as always.
    {
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        stencil.stencilFuncFront = stencil.stencilFuncBack = 0;
        Device().SetStencilState(Device().CreateStencilState(stencil), 1);
        EXPECT_EQ(get(GL_STENCIL_FUNC), GLenum(GL_ALWAYS)) << "stencil comparison 0";
        EXPECT_EQ(get(GL_STENCIL_BACK_FUNC), GLenum(GL_ALWAYS)) << "stencil comparison 0";
    }

    const GLenum operationsOfStencil[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                                          GL_DECR_WRAP};
    for (int op = 0; op < int(std::size(operationsOfStencil)); ++op)
    {
        // Each of the three operations of a face takes a different value, so a mix-up of the
        // fields shows too.
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        stencil.stencilPassOpFront = stencil.stencilPassOpBack = op;
        // The remainder wraps round the table of eight. Operation 7 passes with GL_DECR_WRAP,
        // fails with entry 0, GL_KEEP, and fails on depth with entry 1, GL_ZERO.
        stencil.stencilFailOpFront = stencil.stencilFailOpBack = (op + 1) % 8;
        stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = (op + 2) % 8;
        Device().SetStencilState(Device().CreateStencilState(stencil), 1);
        EXPECT_EQ(get(GL_STENCIL_PASS_DEPTH_PASS), operationsOfStencil[op]) << "stencil operation " << op;
        EXPECT_EQ(get(GL_STENCIL_FAIL), operationsOfStencil[(op + 1) % 8]) << "stencil operation " << op;
        EXPECT_EQ(get(GL_STENCIL_PASS_DEPTH_FAIL), operationsOfStencil[(op + 2) % 8]) << "stencil operation " << op;
        EXPECT_EQ(get(GL_STENCIL_BACK_PASS_DEPTH_PASS), operationsOfStencil[op]) << "stencil operation " << op;
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Each filter and wrap code reaches the texture as its own GL value, read back from the texture of
// each dimension: point, bilinear and trilinear minify from the nearest level, the nearest level
// and between two levels; without mipmaps every filter minifies as it magnifies.
TEST_F(GfxDeviceGLES30Tests, TextureFilterAndWrapCodesReachGLAsTheirEnumerants)
{
    struct Filter
    {
        int filter;
        bool mipmaps;
        GLint minFilter, magFilter;
    };
    // Only minification has mipmap variants in GL. That is why magFilter stays the same for a
    // filter with and without mipmaps, while minFilter differs.
    const Filter filters[] = {
        {0, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST}, {1, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {2, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},    {0, false, GL_NEAREST, GL_NEAREST},
        {1, false, GL_LINEAR, GL_LINEAR},                 {2, false, GL_LINEAR, GL_LINEAR},
    };
    const GLint wraps[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
    struct Dimension
    {
        TextureDimension dim;
        GLenum target;
    };
    const Dimension dimensions[] = {{kTexDim2D, GL_TEXTURE_2D}, {kTexDim3D, GL_TEXTURE_3D}, {kTexDimCube, GL_TEXTURE_CUBE_MAP}};
    // This reads the texture bound on the active unit. It works only because SetTextureParams
    // leaves the texture bound there, which is also why the active unit is checked before the
    // parameters.
    auto parameter = [](GLenum target, GLenum name) {
        GLint value = 0;
        glGetTexParameteriv(target, name, &value);
        return value;
    };
    for (const Dimension& d : dimensions)
    {
        // GL ties a texture name to the target it is first bound to, so each dimension needs a
        // texture of its own. Within a dimension the same texture goes through all twelve
        // combinations, and each has to replace the values of the one before.
        const TextureID texture = Device().CreateTextureID();
        for (const Filter& f : filters)
            for (int wrap = 0; wrap < int(std::size(wraps)); ++wrap)
            {
                SCOPED_TRACE(testing::Message() << "dimension " << int(d.dim) << ", filter " << f.filter
                                                << (f.mipmaps ? " with" : " without") << " mipmaps, wrap " << wrap);
                Device().SetTextureParams(texture, d.dim, f.filter, wrap, 1, f.mipmaps, 0);
                // The texture stays bound on unit 0 and unit 0 stays active.
                GLint active = 0;
                glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
                EXPECT_EQ(active, GL_TEXTURE0);
                EXPECT_EQ(parameter(d.target, GL_TEXTURE_MIN_FILTER), f.minFilter);
                EXPECT_EQ(parameter(d.target, GL_TEXTURE_MAG_FILTER), f.magFilter);
                EXPECT_EQ(parameter(d.target, GL_TEXTURE_WRAP_S), wraps[wrap]);
                EXPECT_EQ(parameter(d.target, GL_TEXTURE_WRAP_T), wraps[wrap]);
            }
        Device().DeleteTexture(texture);
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES30Tests, ADepthOnlyTargetDropsColourFromClearAndWriteMask)
{
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(TextureID(), kSize, kSize, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle none;
    // The colour count is 0, and the handle passed is an invalid one that only gives the call
    // something to point at.
    Device().SetRenderTargets(0, &none, depth, 0, kCubeFaceUnknown);
    GLCallRecorder calls;
    const float red[4] = {1, 0, 0, 1};
    // Colour is asked for although no colour surface is attached. The clear still reaches GL as a
    // single glClear, but no clear colour is set for it.
    Device().Clear(1, red, 1, 0);
    EXPECT_EQ(calls.Count("glClearColor"), 0);
    EXPECT_EQ(calls.Count("glClear"), 1);
    Device().SetBlendState(Device().CreateBlendState(GfxBlendState()), 0);
    // The mask starts as all true, so a query that wrote nothing would fail the check. The default
    // blend state is set just before, and the four false values come from the target having no
    // colour.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ((std::array<GLboolean, 4>{mask[0], mask[1], mask[2], mask[3]}),
              (std::array<GLboolean, 4>{GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE}));
    BindBackBuffer();
    Device().DestroyRenderSurface(depth);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Built-ins through uniform buffers

const char* const kBlockProgram =
    "#ifdef VERTEX\n"
    "#version 300 es\n"
    "in vec4 _glesVertex;\n"
    "uniform PerDraw { highp mat4 glstate_matrix_mvp; };\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "#version 300 es\n"
    "uniform lowp vec4 _Color;\n"
    "out lowp vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n";

TEST_F(GfxDeviceGLES30Tests, TheBuiltInMvpInAUniformBlockDrawsWithoutAMatrixUniform)
{
    // Without this capability the built-in matrix would not travel through the uniform block, and
    // the counts of glUniformMatrix4fv below would mean nothing.
    ASSERT_TRUE(gGraphicsCaps.gles.useUniformBuffersForBuiltins);
    auto program = MakeProgram(kBlockProgram);
    GpuProgramParameters& params = *program->output.GetParams();
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    ClearTo(0, 0, 0, 1);
    // The world matrix moves a quad of the left half right by half the screen.
    Matrix4x4f world;
    world.SetIdentity();
    // Row 0, column 3 is the x translation. Clip space is 2 units wide, so moving by 1 carries the
    // quad from -1..0 to 0..1, which is the right half of the view.
    world.Get(0, 3) = 1.0f;
    Device().SetWorldMatrix(world.GetPtr());
    VBO* quad = MakeQuads({{-1, -1, 0, 1, 0}});
    UseProgram(*program, 1, 0, 0, 1);
    GLCallRecorder calls;
    DrawQuads(quad, channels, 6);
    // No matrix uniform was set and yet the quad moved, so the matrix must have come through the
    // block.
    EXPECT_EQ(calls.Count("glUniformMatrix4fv"), 0);
    EXPECT_EQ(ReadPixel(4, 8), kBlack);
    EXPECT_EQ(ReadPixel(28, 8), kRed);

    // With its block gone from the program's list the matrix is not uploaded: the block still
    // holds the last product, so moving the quad back changes nothing.
    const GpuProgramParameters::ConstantBufferList saved = params.GetConstantBuffers();
    params.GetConstantBuffers().clear();
    // If the identity matrix were uploaded after all, the quad would return to the left half and
    // pixel (4, 8) would turn blue instead of staying black.
    Device().SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    ClearTo(0, 0, 0, 1);
    UseProgram(*program, 0, 0, 1, 1);
    calls.Clear();
    DrawQuads(quad, channels, 6);
    EXPECT_EQ(calls.Count("glUniformMatrix4fv"), 0);
    EXPECT_EQ(ReadPixel(4, 8), kBlack);
    EXPECT_EQ(ReadPixel(28, 8), kBlue);
    params.GetConstantBuffers() = saved;
    Device().DeleteVBO(quad);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Vertex buffers

// Attribute set-up touches only the arrays enabled before or now, in attribute order, binding
// each buffer once and enabling or disabling only what changed.
TEST_F(GfxDeviceGLES30Tests, AttributeSetUpCallsOnlyForArraysEnabledBeforeOrNow)
{
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    for (GLuint buffer : buffers)
    {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    }
    struct Case
    {
        // Bit a in these masks stands for attribute a. In onSecondBuffer a set bit makes that
        // attribute read from the second buffer, and a clear bit from the first.
        uint32_t before;
        uint32_t now;
        uint32_t onSecondBuffer;
        std::vector<std::string> calls; // function names, in order
    };
    // Each list opens with one glBindBuffer, even when no array is enabled. In the third case
    // attributes 0 and 3 were on and 1 and 3 are wanted: 0 is disabled, 1 is enabled, the first
    // buffer is bound for the pointer of 1, then the second for the pointer of 3. Attribute 3 was
    // already on, so it gets no enable call.
    const Case cases[] = {
        {0, 0, 0, {"glBindBuffer"}},
        {0, 1u << 10, 0,
         {"glBindBuffer", "glEnableVertexAttribArray", "glBindBuffer", "glVertexAttribPointer"}},
        {(1u << 0) | (1u << 3), (1u << 1) | (1u << 3), 1u << 3,
         {"glBindBuffer", "glDisableVertexAttribArray", "glEnableVertexAttribArray", "glBindBuffer",
          "glVertexAttribPointer", "glBindBuffer", "glVertexAttribPointer"}},
        {(1u << 2) | (1u << 9), 1u << 2, 0,
         {"glBindBuffer", "glBindBuffer", "glVertexAttribPointer", "glDisableVertexAttribArray"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "before " << c.before << ", now " << c.now);
        // Forgetting the cached input first makes the set-up of "before" independent of the
        // previous case. Only then is the difference between "before" and "now" the one that the
        // case describes.
        InvalidateVertexInputCacheGLES30();
        VertexArrayInfoGLES30 before;
        before.enabledArrays = c.before;
        for (int a = 0; a < kMaxVertexAttributesGLES30; ++a)
        {
            before.buffers[a] = buffers[0];
            before.components[a] = 3;
            before.strides[a] = 12;
        }
        SetupDefaultVertexArrayStateGLES30(before);
        VertexArrayInfoGLES30 now = before;
        now.enabledArrays = c.now;
        for (int a = 0; a < kMaxVertexAttributesGLES30; ++a)
            now.buffers[a] = buffers[(c.onSecondBuffer >> a) & 1];
        // The recorder starts after the "before" state is in place, so it holds nothing but the
        // calls of the change being tested.
        GLCallRecorder calls;
        SetupDefaultVertexArrayStateGLES30(now);
        std::vector<std::string> names;
        for (const std::string& call : calls.Calls())
            names.push_back(call.substr(0, call.find('(')));
        EXPECT_EQ(names, c.calls);
        for (int a = 0; a < kMaxVertexAttributesGLES30; ++a)
        {
            GLint enabled = -1;
            glGetVertexAttribiv(GLuint(a), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            EXPECT_EQ(enabled != 0, ((c.now >> a) & 1) != 0) << "attribute " << a;
        }
    }
    // The cache still remembers the two buffers deleted next. GL may hand their names out again,
    // and a later set-up could then take a new buffer for one already wired and skip its pointer
    // calls.
    InvalidateVertexInputCacheGLES30();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// A vertex buffer keeps the vertex input of its last draw: after each change of wiring, layout or
// stream buffer, GL's attribute state must still be what a fresh computation gives.
TEST_F(GfxDeviceGLES30Tests, ARepeatedDrawsVertexInputFollowsWiringLayoutAndStreamBuffer)
{
    ASSERT_TRUE(gGraphicsCaps.gles.mapDynamicVertexStreams);
    VBO* vbo = Device().CreateVBO();
    // A dynamic stream is written by mapping and changes to another buffer when it is rewritten,
    // which the last step of this test depends on.
    vbo->SetVertexStreamMode(0, kStreamDynamic);
    // Each vertex is six floats, position then normal, so the stride is 24 bytes and the two
    // channels sit at offsets 0 and 12. Swapping the offsets changes only how the same bytes are
    // read.
    float vertices[4 * 6 + 4] = {-1, -1, 0, 0, 0, 1, 1, -1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, -1, 1, 0, 0, 0, 1};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    auto upload = [&](uint8_t vertexOffset, uint8_t normalOffset) {
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = {0, vertexOffset, kChannelFormatFloat, 3};
        data.channels[kShaderChannelNormal] = {0, normalOffset, kChannelFormatFloat, 3};
        data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
        data.streams[0].stride = 24;
        data.buffer = reinterpret_cast<uint8_t*>(vertices);
        data.vertexCount = 4;
        vbo->UpdateVertexData(data);
    };
    upload(0, 12);
    IndexBufferData index;
    index.indices = indices;
    index.count = 6;
    vbo->UpdateIndexData(index);
    auto program = MakeColorProgram();
    UseProgram(*program, 1, 1, 1, 1);
    // The assignments are copied, and the variants below add to their copies, so the program's own
    // wiring stays as it was.
    const ChannelAssigns positionOnly = *program->output.GetChannelAssigns();
    ChannelAssigns withNormal = positionOnly;
    withNormal.Bind(kShaderChannelNormal, kVertexCompNormal);
    // The same components, fed from different channels.
    ChannelAssigns uvFromNormal = positionOnly;
    uvFromNormal.Bind(kShaderChannelNormal, kVertexCompTexCoord0);
    ChannelAssigns uvFromVertex = positionOnly;
    uvFromVertex.Bind(kShaderChannelVertex, kVertexCompTexCoord0);

    struct Step
    {
        const char* what;
        // The change is made just before the step's draw, so that draw is the first to meet it and
        // must not reuse the vertex input kept from the step before.
        int change; // 0 none, 1 layout, 2 stream buffer remapped
        const ChannelAssigns* channels;
    };
    const Step steps[] = {
        {"first draw", 0, &positionOnly},      {"same draw", 0, &positionOnly},
        {"normal wired", 0, &withNormal},      {"unwired", 0, &positionOnly},
        {"uv from normal", 0, &uvFromNormal},  {"uv from vertex", 0, &uvFromVertex},
        {"layout swapped", 1, &uvFromVertex},  {"stream remapped", 2, &uvFromVertex},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The channels trade offsets while the buffer size, the stride and the wiring stay the
        // same, so only the attribute pointers tell the new layout from the old.
        if (step.change == 1)
            upload(12, 0);
        if (step.change == 2)
        {
            VertexStreamData data;
            ASSERT_TRUE(vbo->MapVertexStream(data, 0));
            // All four vertices of 24 bytes are written again, since the mapping may land in a
            // buffer that never held them.
            std::memcpy(data.buffer, vertices, 4 * 24);
            vbo->UnmapVertexStream(0);
        }
        const ChannelAssigns& channels = *step.channels;
        DrawQuads(vbo, channels, 6);
        VertexArrayInfoGLES30 expected;
        // The expected input is computed afresh from the buffer's current layout and slots, and
        // then compared with what the draw really left in GL.
        static_cast<GLES3VBO*>(vbo)->ComputeVertexInputState(expected, channels);
        for (int a = 0; a < kMaxVertexAttributesGLES30; ++a)
        {
            SCOPED_TRACE(testing::Message() << "attribute " << a);
            GLint enabled = 0, buffer = -1, stride = -1;
            void* pointer = nullptr;
            glGetVertexAttribiv(GLuint(a), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            ASSERT_EQ(enabled != 0, ((expected.enabledArrays >> a) & 1) != 0);
            // For a disabled array only the enable flag matters. Its old buffer, stride and
            // pointer may stay in GL, because the draw does not read them.
            if (!enabled)
                continue;
            glGetVertexAttribiv(GLuint(a), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
            glGetVertexAttribiv(GLuint(a), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            glGetVertexAttribPointerv(GLuint(a), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            EXPECT_EQ(unsigned(buffer), expected.buffers[a]);
            EXPECT_EQ(stride, expected.strides[a]);
            EXPECT_EQ(pointer, expected.pointers[a]);
        }
    }
    Device().DeleteVBO(vbo);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES30Tests, AStreamRewrittenEachFrameRotatesItsThreeSlots)
{
    ASSERT_TRUE(gGraphicsCaps.gles.mapDynamicVertexStreams);
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}}, false, kStreamDynamic);
    GLES3VBO* vbo = static_cast<GLES3VBO*>(quad);
    auto program = MakeColorProgram();
    UseProgram(*program, 1, 1, 1, 1);
    std::vector<int> slots;
    for (int frame = 0; frame < 4; ++frame)
    {
        VertexStreamData data;
        ASSERT_TRUE(quad->MapVertexStream(data, 0));
        // The slot is read while the stream is mapped, which is after the rotation, so it is the
        // slot being written in this frame.
        slots.push_back(vbo->GetCurrentBufferIndex(0));
        const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        std::memcpy(data.buffer, corners, sizeof(corners));
        quad->UnmapVertexStream(0);
        DrawQuads(quad, *program->output.GetChannelAssigns(), 6);
        Device().EndFrame();
        Device().BeginFrame();
    }
    // Creating the quad fills slot 0, so the first rewrite takes slot 1, the next one slot 2, and
    // the third comes round to 0. The fourth uses slot 1 again, by then in a later frame.
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 0, 1}));
    Device().DeleteVBO(quad);
}

TEST_F(GfxDeviceGLES30Tests, AStreamRewrittenAndDrawnFourTimesInAFrameShowsEachDrawsData)
{
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}}, false, kStreamDynamic);
    auto program = MakeColorProgram();
    ClearTo(0, 0, 0, 1);
    const RGBA8 colors[4] = {kRed, kGreen, kBlue, {255, 255, 255, 255}};
    // The buffer objects are collected and not the slot numbers, because a slot can be given
    // another buffer while its number stays the same.
    std::vector<DataBufferGLES30*> written;
    for (int i = 0; i < 4; ++i)
    {
        // Each draw covers its own quarter of the width.
        const float x0 = -1 + 0.5f * float(i), x1 = x0 + 0.5f;
        VertexStreamData data;
        ASSERT_TRUE(quad->MapVertexStream(data, 0));
        const float corners[4][3] = {{x0, -1, 0}, {x1, -1, 0}, {x1, 1, 0}, {x0, 1, 0}};
        std::memcpy(data.buffer, corners, sizeof(corners));
        quad->UnmapVertexStream(0);
        GLES3VBO* vbo = static_cast<GLES3VBO*>(quad);
        // This is read after unmapping, when the current slot still names the buffer that was just
        // written.
        written.push_back(vbo->GetStreamBuffer(0, vbo->GetCurrentBufferIndex(0)));
        UseProgram(*program, colors[i].r / 255.0f, colors[i].g / 255.0f, colors[i].b / 255.0f, 1);
        DrawQuads(quad, *program->output.GetChannelAssigns(), 6);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadPixel(4 + 8 * i, 16), colors[i]) << i;
    // No buffer the GPU may still read was written again in the frame.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(written[i], written[j]) << i << " " << j;
    Device().DeleteVBO(quad);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// A mesh draw adds the ticks of its GL draw call to the frame's draw time (a counter stands in for
// the clock: one step per reading); a dynamic chunk adds none.
TEST_F(GfxDeviceGLES30Tests, MeshDrawsAddTheTicksOfTheirDrawCallToTheDrawTime)
{
    // The tick source is a lambda without captures, so the counter has to be static. It is set
    // back to 0 because a static keeps its value when the test is run again in one process.
    static ProfileTimeFormat ticks;
    ticks = 0;
    auto program = MakeColorProgram();
    UseProgram(*program, 0, 1, 0, 1);
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    // The counters start from zero here, so the totals below belong to these two draws alone.
    Stats().ResetFrame();
    // Each reading moves the clock on by 5, so one reading before the GL call and one after it
    // differ by exactly 5. A draw time of 10 or more would mean extra readings between them.
    SetProfileTicksSource([] { return ticks += 5; });
    quad->DrawVBO(*program->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
    const int64_t afterMesh = Stats().DrawTime();
    void* vertices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 0, DynamicVBO::kChunkTriangleStrip, &vertices, nullptr));
    const float strip[12] = {0, -1, 0, 0, 1, 0, 1, -1, 0, 1, 1, 0};
    std::memcpy(vertices, strip, sizeof(strip));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(PositionOnly());
    // The real clock is put back before the checks, since the source is global and would otherwise
    // stay in use after this test.
    SetProfileTicksSource(nullptr);
    EXPECT_EQ(afterMesh, 5);
    EXPECT_EQ(Stats().DrawTime(), 5) << "a chunk is not timed";
    // The chunk still counts as a draw call although it adds no time.
    EXPECT_EQ(Stats().GetDrawStats().calls, 2);
    Device().DeleteVBO(quad);
}

TEST_F(GfxDeviceGLES30Tests, QuadsAndChunksDrawFromPooledBuffersAndCountTheirPrimitives)
{
    auto program = MakeColorProgram();
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    UseProgram(*program, 0, 1, 0, 1);

    // DrawVBO with quads expands 8 indices to 12 in a temporary pooled buffer.
    ClearTo(0, 0, 0, 1);
    VBO* quads = Device().CreateVBO();
    const float positions[8][3] = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0},
                                   {0, -1, 0},  {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    // The data structure takes a pointer to writable bytes, so the constant array is cast only to
    // fit the type.
    data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(&positions[0][0]));
    data.vertexCount = 8;
    quads->UpdateVertexData(data);
    const uint16_t indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    IndexBufferData index;
    index.indices = indices;
    index.count = 8;
    quads->UpdateIndexData(index);
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    // The pool belongs to the process and may already hold pending buffers, so only the difference
    // is checked. The temporary index buffer is released right after the draw but, having been
    // drawn from in this frame, it goes to the pending list.
    const size_t pendingBefore = pool.GetPendingCount();
    quads->DrawVBO(channels, 0, 8, kPrimitiveQuads, 0, 8);
    EXPECT_EQ(pool.GetPendingCount(), pendingBefore + 1);
    EXPECT_EQ(ReadPixel(4, 4), kGreen);
    EXPECT_EQ(ReadPixel(28, 28), kGreen);
    // Each quad becomes two triangles, so 8 indices count as 4 primitives and not as 2 quads.
    EXPECT_EQ(Stats().GetDrawStats().tris, 4);
    Device().DeleteVBO(quads);

    // Chunks: lines count half their indices, points one per index.
    struct Case
    {
        DynamicVBO::RenderMode mode;
        int indices;
        int primitives;
    };
    DynamicVBO& dynamic = Device().GetDynamicVBO();
    for (const Case& c : {Case{DynamicVBO::kChunkIndexedLines, 6, 3}, Case{DynamicVBO::kChunkIndexedPoints, 4, 4},
                          Case{DynamicVBO::kChunkIndexedTriangles, 6, 2}})
    {
        void* vertices = nullptr;
        void* chunkIndices = nullptr;
        // Room for 6 indices is reserved in each mode, and all 6 are written. ReleaseChunk then
        // says how many are really used, which is only 4 of them for the points.
        ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 6, c.mode, &vertices, &chunkIndices));
        const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        std::memcpy(vertices, corners, sizeof(corners));
        const uint16_t list[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(chunkIndices, list, sizeof(list));
        dynamic.ReleaseChunk(4, uint32_t(c.indices));
        // The count is taken again for each mode, so the check covers the primitives of this one
        // chunk and not the running total of the frame.
        const int before = Stats().GetDrawStats().tris;
        dynamic.DrawChunk(channels);
        EXPECT_EQ(Stats().GetDrawStats().tris - before, c.primitives) << c.mode;
    }

    // A 100-vertex chunk (2,400 bytes) is mapped; a 10-vertex one is drawn from CPU memory.
    DynamicGLES3VBO& chunks = static_cast<DynamicGLES3VBO&>(dynamic);
    void* vertices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 100, 0,
                                 DynamicVBO::kChunkTriangleStrip, &vertices, nullptr));
    // A vertex here is a position and a normal of 12 bytes each. The smaller chunk is then 10
    // times 24, or 240 bytes, and has no vertex buffer at all.
    EXPECT_NE(chunks.GetChunkVertexBuffer(), nullptr);
    // Giving the chunk back with no vertices ends it without a draw, so that the next GetChunk can
    // start.
    dynamic.ReleaseChunk(0, 0);
    ASSERT_TRUE(dynamic.GetChunk((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 10, 0,
                                 DynamicVBO::kChunkTriangleStrip, &vertices, nullptr));
    EXPECT_EQ(chunks.GetChunkVertexBuffer(), nullptr);
    dynamic.ReleaseChunk(0, 0);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Immediate mode

TEST_F(GfxDeviceGLES30Tests, ImmediateBatchesDrawFromClientMemoryOrAPooledBuffer)
{
    UseFixedFunction();
    ClearTo(0, 0, 0, 1);
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    const size_t pending = pool.GetPendingCount();
    // 4 vertices (1,648 bytes) come from client memory.
    Device().ImmediateColor(1.5f, -0.2f, 0.5f, 1);
    // This points into the live state, so after the next ImmediateColor the same pointer shows the
    // new colour without being fetched again.
    const uint8_t* stored = State().imm.current.color;
    // Components are clamped to 0..1 before scaling, so 1.5 becomes 255 and -0.2 becomes 0. The
    // scaled value is cut and not rounded: 0.5 times 255 is 127.5 and is stored as 127.
    EXPECT_EQ((std::array<uint8_t, 4>{stored[0], stored[1], stored[2], stored[3]}),
              (std::array<uint8_t, 4>{255, 0, 127, 255}));
    // A NaN component is 0, the infinities the ends of the range.
    Device().ImmediateColor(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 0.5f);
    EXPECT_EQ((std::array<uint8_t, 4>{stored[0], stored[1], stored[2], stored[3]}), (std::array<uint8_t, 4>{0, 255, 0, 127}));
    Device().ImmediateColor(1.5f, -0.2f, 0.5f, 1);
    Device().ImmediateBegin(kPrimitiveQuads);
    for (const auto& c : {std::array<float, 2>{-1, -1}, {0, -1}, {0, 1}, {-1, 1}})
        Device().ImmediateVertex(c[0], c[1], 0);
    Device().ImmediateEnd();
    // An unchanged count shows that no pooled buffer was drawn from and released for this batch.
    EXPECT_EQ(pool.GetPendingCount(), pending);
    // A tolerance of 1 allows for rounding while the stored byte is turned into a shader value and
    // back into a pixel.
    EXPECT_TRUE(QuarnTest::NearlyEqual(ReadPixel(4, 8), (RGBA8{255, 0, 127, 255}), 1)) << ReadPixel(4, 8);

    // 5 vertices (2,060 bytes) go through a pooled buffer, held back while the GPU may read it.
    Device().ImmediateColor(0, 1, 0, 1);
    Device().ImmediateBegin(kPrimitiveTriangles);
    // Only the first three vertices make a whole triangle, and it is the one that covers pixel
    // (30, 2). The other two are there to take the batch from 1,648 to 2,060 bytes, past the size
    // drawn from client memory.
    for (const auto& c : {std::array<float, 2>{0, -1}, {1, -1}, {1, 1}, {0, -1}, {1, 1}})
        Device().ImmediateVertex(c[0], c[1], 0);
    Device().ImmediateEnd();
    EXPECT_EQ(pool.GetPendingCount(), pending + 1);
    EXPECT_EQ(ReadPixel(30, 2), kGreen);

    // A line batch of 5 vertices counts 2 lines and 5 vertices; an empty batch draws nothing.
    const GfxDeviceStats::DrawStats before = Stats().GetDrawStats();
    Device().ImmediateBegin(kPrimitiveLines);
    for (int i = 0; i < 5; ++i)
        Device().ImmediateVertex(0, 0, 0);
    Device().ImmediateEnd();
    Device().ImmediateBegin(kPrimitiveLines);
    Device().ImmediateEnd();
    EXPECT_EQ(Stats().GetDrawStats().calls - before.calls, 1);
    // Two vertices make a line, so 5 give 2 whole lines. The odd vertex adds no line but is still
    // counted as a vertex.
    EXPECT_EQ(Stats().GetDrawStats().tris - before.tris, 2);
    EXPECT_EQ(Stats().GetDrawStats().verts - before.verts, 5);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES30Tests, ImmediateBatchesFlushAtTheirLimitAndCheckTheirUnits)
{
    UseFixedFunction();
    struct Case
    {
        GfxPrimitiveType type;
        int vertices;
        int firstBatch;
        int firstPrimitives;
    };
    // A full batch is cut only between whole primitives. 2044 vertices are 511 quads, or 1022
    // triangles, and 2046 vertices are 682 triangles. Each case sends one vertex more than that to
    // force the flush.
    for (const Case& c : {Case{kPrimitiveQuads, 2045, 2044, 1022}, Case{kPrimitiveTriangles, 2047, 2046, 682}})
    {
        Stats().ResetFrame();
        Device().ImmediateBegin(c.type);
        for (int i = 0; i < c.vertices; ++i)
            Device().ImmediateVertex(0, 0, 0);
        // Nothing has called ImmediateEnd yet, so this one draw call is the automatic flush.
        EXPECT_EQ(Stats().GetDrawStats().calls, 1) << c.type;
        EXPECT_EQ(Stats().GetDrawStats().verts, c.firstBatch) << c.type;
        EXPECT_EQ(Stats().GetDrawStats().tris, c.firstPrimitives) << c.type;
        // The vertex that did not fit has become the first of the next batch, so none is lost at
        // the cut.
        EXPECT_EQ(State().imm.vertices.size(), 1u);
        Device().ImmediateEnd();
    }
    LogCapture log;
    // Unit 8 is out of range, and the call is answered with an error in the log.
    Device().ImmediateTexCoord(8, 1, 2, 3);
    EXPECT_TRUE(log.HasEntry("Invalid unit for texcoord", kError));
    EXPECT_EQ(State().imm.current.texCoords[8][0], 0.0f);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Render targets

TEST_F(GfxDeviceGLES30Tests, AMultisampledTargetResolvesIntoATextureThatSamples)
{
    ASSERT_GE(gGraphicsCaps.gles.maxSamples, 4);
    RenderSurfaceHandle msaa = ColorTarget(0, 4);
    ASSERT_TRUE(msaa.IsValid());
    // A multisampled surface is a renderbuffer here and cannot be sampled as a texture, which is
    // why its contents have to be resolved into a second surface first.
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(msaa.object)->type, RenderSurfaceGLES30::kSurfaceRenderBuffer);
    TextureID texture;
    RenderSurfaceHandle resolved = ColorTarget(0, 1, &texture);
    Bind(msaa);
    ClearTo(0, 0, 1, 1);
    Device().ResolveColorSurface(msaa, resolved);

    // Sample the resolved texture over the view.
    BindBackBuffer();
    // The view is cleared to black so that a blue pixel can only have come from the resolved
    // texture.
    ClearTo(0, 0, 0, 1);
    // The vertex shader derives the texture coordinate from the position, mapping -1..1 to 0..1,
    // so the quad needs no texture coordinates of its own.
    auto sampler = MakeProgram("#ifdef VERTEX\nattribute vec4 _glesVertex;\nvarying vec2 uv;\n"
                               "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = _glesVertex; }\n#endif\n"
                               "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
                               "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n");
    UseProgram(*sampler, 0, 0, 0, 0);
    // With mipmaps off the minification filter uses level 0 alone, so the texture is complete and
    // can be sampled without any smaller levels.
    Device().SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);
    Device().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0);
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    DrawQuads(quad, *sampler->output.GetChannelAssigns(), 6);
    EXPECT_EQ(ReadPixel(16, 16), kBlue);

    // A screenshot of a region of the multisampled target resolves and reads that region.
    Bind(msaa);
    const float green[4] = {0, 1, 0, 1};
    // The target held blue until now, so green in the screenshot shows that it resolved the
    // current contents and did not reuse the earlier resolve.
    Device().Clear(1, green, 1, 0);
    std::vector<RGBA8> region(32 * 32);
    ASSERT_TRUE(Device().CaptureScreenshot(8, 16, 32, 32, &region[0].r));
    EXPECT_EQ(region[0], kGreen);
    // Row 15 and column 23 of the region, counted from its corner at (8, 16), give x = 8 + 23 = 31
    // and y = 16 + 15 = 31.
    EXPECT_EQ(region[15 * 32 + 23], kGreen); // (31, 31) of the target
    Device().DeleteVBO(quad);
    BindBackBuffer();
    Device().DestroyRenderSurface(msaa);
    Device().DestroyRenderSurface(resolved);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES30Tests, ScreenshotsReadOnlyFormatsThatReadAsBytes)
{
    struct Case
    {
        int format;
        bool readable;
    };
    for (const Case& c : {Case{2, false}, Case{4, true}, Case{0, true}})
    {
        RenderSurfaceHandle target = ColorTarget(c.format, 1, nullptr, 8);
        Bind(target);
        // A new capture for each case means that an error logged for an earlier format cannot be
        // found again here.
        LogCapture log;
        uint8_t pixel[4] = {};
        EXPECT_EQ(Device().CaptureScreenshot(0, 0, 1, 1, pixel), c.readable) << c.format;
        // The message has to appear exactly when the call returns false, so a silent failure is
        // caught as well as a needless error.
        EXPECT_EQ(log.HasEntry("Active FBO is not compatible with screenshots", kError), !c.readable) << c.format;
        BindBackBuffer();
        Device().DestroyRenderSurface(target);
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES30Tests, TargetsSwitchOnceAndShareOneFramebufferPerAttachmentSet)
{
    RenderSurfaceHandle a = ColorTarget();
    RenderSurfaceHandle b = ColorTarget();
    FramebufferObjectManagerGLES30& manager = Device30().GetFBOManager();
    // Other framebuffer objects may exist already, so all later counts are relative to this one.
    const size_t objects = manager.GetObjectCount();
    // This is a reference to the live counter, which is why it can be set to 0 here and read again
    // after each bind without fetching the statistics anew.
    int& switches = Stats().GetStateStats().counters[0];
    switches = 0;
    GLCallRecorder calls;
    Bind(a);
    Bind(a);
    EXPECT_EQ(switches, 1);
    // Made (binding it and the previous one again), then bound once.
    EXPECT_EQ(calls.Count("glBindFramebuffer"), 3);
    Bind(b);
    Bind(a);
    // Going to b and back to a adds two switches. Both targets keep their framebuffer objects, so
    // returning to a creates nothing and the manager holds two more than at the start.
    EXPECT_EQ(switches, 3);
    EXPECT_EQ(manager.GetObjectCount(), objects + 2);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), a);
    // The back buffer while it is bound costs nothing.
    BindBackBuffer();
    EXPECT_EQ(switches, 4);
    BindBackBuffer();
    EXPECT_EQ(switches, 4);
    // While the back buffer is bound the device reports no active colour surface, so an invalid
    // handle stands for the view.
    EXPECT_FALSE(Device().GetActiveRenderColorSurface(0).IsValid());
    // Destroying a surface drops exactly the objects that use it.
    Device().DestroyRenderSurface(a);
    EXPECT_EQ(manager.GetObjectCount(), objects + 1);
    Device().DestroyRenderSurface(b);
    EXPECT_EQ(manager.GetObjectCount(), objects);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES30Tests, DiscardingInvalidatesAnAttachedSurfaceAtOnceOtherwiseAtItsNextBind)
{
    RenderSurfaceHandle a = ColorTarget();
    RenderSurfaceHandle b = ColorTarget();
    Bind(a);
    GLCallRecorder calls;
    // a is attached to the bound framebuffer, so its contents can be invalidated without changing
    // any binding.
    Device().DiscardContents(a);
    EXPECT_EQ(calls.Count("glInvalidateFramebuffer"), 1);
    calls.Clear();
    // b is not attached to the bound framebuffer, so the request is only remembered. It is carried
    // out when b is bound.
    Device().DiscardContents(b);
    EXPECT_EQ(calls.Count("glInvalidateFramebuffer"), 0);
    Bind(b);
    EXPECT_EQ(calls.Count("glInvalidateFramebuffer"), 1);
    Bind(a);
    Bind(b);
    // The remembered request is used up by the first bind. If it stayed, each later bind of b
    // would throw away what had been drawn into it since.
    EXPECT_EQ(calls.Count("glInvalidateFramebuffer"), 1);
    BindBackBuffer();
    Device().DestroyRenderSurface(a);
    Device().DestroyRenderSurface(b);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES30Tests, IncompleteFramebuffersAreReportedByStatus)
{
    struct Case
    {
        unsigned status;
        const char* text;
    };
    // The two "unknown error" cases are a code in the gap between the known values at +2 and +4,
    // and a code far below them all. Both have to reach the fallback text.
    for (const Case& c : {Case{GL_FRAMEBUFFER_COMPLETE, "COMPLETE"},
                          Case{GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "INCOMPLETE_ATTACHMENT"},
                          Case{GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "INCOMPLETE_MISSING_ATTACHMENT"},
                          Case{GL_FRAMEBUFFER_COMPLETE + 4, "INCOMPLETE_DIMENSIONS"},
                          Case{GL_FRAMEBUFFER_UNSUPPORTED, "UNSUPPORTED"}, Case{GL_FRAMEBUFFER_COMPLETE + 3, "unknown error"},
                          Case{0, "unknown error"}})
        EXPECT_STREQ(GetFramebufferStatusTextGLES30(c.status), c.text) << c.status;

    // A depth format as a colour attachment is an incomplete attachment; the object is kept.
    RenderBufferGLES30 depthAsColor(GL_DEPTH_COMPONENT16, 8, 8, 1);
    FramebufferAttachmentsGLES30 attachments;
    attachments.colorCount = 1;
    attachments.color[0] = &depthAsColor;
    LogCapture log;
    FramebufferObjectManagerGLES30& manager = Device30().GetFBOManager();
    FramebufferObjectGLES30* object = manager.GetFramebufferObject(attachments);
    EXPECT_TRUE(log.HasEntry("Framebuffer is not complete: INCOMPLETE_ATTACHMENT", kError)) << log.Messages().size();
    // An incomplete object is cached like any other, so asking again with the same attachments
    // returns the same pointer and does not build it a second time.
    EXPECT_EQ(manager.GetFramebufferObject(attachments), object);
    // The surface lives on the stack and the cached object refers to it, so its entry has to go
    // before this scope ends.
    manager.InvalidateSurface(&depthAsColor);
    // Any GL error left by the odd attachment is taken out here without a check, so it does not
    // show up in a later one.
    QuarnTest::TakeGLError();
}

TEST_F(GfxDeviceGLES30Tests, ReadbackClipsToTheImageAndCubeSurfacesDeleteTheirTexture)
{
    ClearTo(1, 0, 0, 1);
    struct Case
    {
        int destX, destY;
        bool result;
    };
    // A destination of (-2, 0) loses two columns but still overlaps the 4 by 4 image, so it
    // succeeds. With x at 4 or y at 9 nothing overlaps and the call returns false.
    for (const Case& c : {Case{0, 0, true}, Case{2, 3, true}, Case{-2, 0, true}, Case{4, 0, false}, Case{0, 9, false}})
    {
        // The image itself takes 64 bytes, four rows of 16, and the last 16 bytes are the guard.
        // The 0xEE fill differs from a red channel of 255, so written bytes can be told from
        // untouched ones.
        std::vector<uint8_t> pixels(4 * 4 * 4 + 16, 0xEE);
        ImageReference image(4, 4, 16, kTexFormatRGBA32, pixels.data());
        EXPECT_EQ(Device().ReadbackImage(image, 0, 0, 4, 4, c.destX, c.destY), c.result) << c.destX << "," << c.destY;
        // The guard past the image stays untouched.
        for (size_t i = 64; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], 0xEE) << c.destX << "," << c.destY;
        if (c.result)
        {
            // This is the red byte of the first pixel written, with negative positions moved to 0.
            // For the destination (2, 3) it is byte 3 * 16 + 2 * 4 = 56.
            EXPECT_EQ(pixels[size_t(std::max(c.destY, 0)) * 16 + size_t(std::max(c.destX, 0)) * 4], 255);
        }
    }

    TextureID cube = Device().CreateTextureID();
    RenderSurfaceHandle surface = Device().CreateRenderColorSurface(cube, 8, 8, 1, 0, kTexDimCube, 0, 0);
    // The native name is looked up before the surface is destroyed, because afterwards the map
    // answers 0 for this texture.
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(cube));
    ASSERT_NE(name, 0u);
    Device().DestroyRenderSurface(surface);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(cube), 0);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// The shell owns the storage behind its surfaces: updating a record replaces it (the old one and
// its framebuffer entries go), and neither that nor destroying the record deletes the shell's names.
TEST_F(GfxDeviceGLES30Tests, TheShellsSurfaceRecordsLeaveItsStorageAlive)
{
    GLuint renderbuffer = 0, texture = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 8, 8);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // These raw calls go past the device, so the framebuffer that was bound is remembered and put
    // back below. Otherwise the device's idea of the current target would no longer match GL.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGenFramebuffers(1, &framebuffer);
    // A generated name becomes a framebuffer object only when it is first bound, and
    // glIsFramebuffer would answer false for it until then.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));

    RenderSurfaceBase* color = QuarnCreateUpdateExternalColorSurfaceGLES30(nullptr, 0, renderbuffer, 8, 8, true, 1, false);
    internal::RegisterExternalFBOGLES30(color, nullptr, framebuffer);
    // The record is changed from a renderbuffer to a texture, and by the next call back again.
    // Each call may replace the record, so only the returned pointer may be used from then on.
    color = QuarnCreateUpdateExternalColorSurfaceGLES30(color, texture, 0, 8, 8, true, 1, false);
    color = QuarnCreateUpdateExternalColorSurfaceGLES30(color, 0, renderbuffer, 8, 8, true, 1, false);
    EXPECT_EQ(color->width, 8);
    QuarnDestroyExternalColorSurfaceGLES30(color);

    EXPECT_TRUE(glIsRenderbuffer(renderbuffer));
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    // The names are still the test's own after the record is destroyed, so it deletes them itself.
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    glDeleteRenderbuffers(1, &renderbuffer);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(GfxDeviceGLES30Tests, ReloadForgetsPooledBuffersAndFramebuffersAndDrawingGoesOn)
{
    auto program = MakeColorProgram();
    // The quad and the program are made before the reload and drawn after it, so both have to
    // survive the device forgetting its GL objects.
    VBO* quad = MakeQuads({{-1, -1, 1, 1, 0}});
    Device().ReloadResources();
    // The reload drops the framebuffer records, so the view has to be registered again before
    // anything is cleared or drawn.
    RegisterView();
    ClearTo(0, 0, 0, 1);
    UseProgram(*program, 0, 1, 0, 1);
    DrawQuads(quad, *program->output.GetChannelAssigns(), 6);
    EXPECT_EQ(ReadPixel(16, 16), kGreen);
    Device().DeleteVBO(quad);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}
} // namespace

namespace
{
TEST_F(GfxDeviceGLES30Tests, GrabsCopyTheViewOrAnOffScreenTargetIntoATexture)
{
    // Reads the grabbed texture back through a framebuffer of its own.
    auto readTexture = [&](RenderSurfaceHandle surface) {
        // The surface is bound as the target, read, and then replaced by the back buffer. A caller
        // with another target bound therefore loses that binding.
        RenderSurfaceHandle none;
        Device().SetRenderTargets(1, &surface, none, 0, kCubeFaceUnknown);
        const RGBA8 pixel = Capture(0, 0);
        BindBackBuffer();
        return pixel;
    };
    TextureID texture;
    RenderSurfaceHandle grab = ColorTarget(0, 1, &texture, 4);

    // From the single-sample view: a texture copy of the rectangle at (8, 8).
    ClearTo(0, 0, 0, 1);
    // The scissor limits the red clear to the 4 by 4 rectangle that is grabbed. A copy from any
    // place outside it would bring black into the texture.
    Device().SetScissorRect(8, 8, 4, 4);
    ClearTo(1, 0, 0, 1);
    Device().DisableScissor();
    GLCallRecorder calls;
    Device().GrabIntoRenderTexture(grab, RenderSurfaceHandle(), 8, 8, 4, 4);
    EXPECT_EQ(calls.Count("glCopyTexSubImage2D"), 1);
    EXPECT_EQ(readTexture(grab), kRed);

    // From an off-screen target: a blit, and the target stays bound.
    RenderSurfaceHandle source = ColorTarget();
    Bind(source);
    ClearTo(0, 1, 0, 1);
    calls.Clear();
    Device().GrabIntoRenderTexture(grab, RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_GE(calls.Count("glBlitFramebuffer"), 1);
    // The blit changes framebuffer bindings on its way. The record checked here and the pixel read
    // next show that both the device and GL are back on the source.
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), source);
    EXPECT_EQ(Capture(1, 1), kGreen);
    // The source is unbound first, because readTexture binds the grabbed surface and ends on the
    // back buffer.
    BindBackBuffer();
    EXPECT_EQ(readTexture(grab), kGreen);

    // A multisampled destination is refused.
    RenderSurfaceHandle msaa = ColorTarget(0, 4);
    LogCapture log;
    Device().GrabIntoRenderTexture(msaa, RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_TRUE(log.HasEntry("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported", kError));
    for (RenderSurfaceHandle* s : {&grab, &source, &msaa})
        Device().DestroyRenderSurface(*s);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}
} // namespace

namespace
{
TEST_F(GfxDeviceGLES30Tests, TextureBindingsGoThroughTheUnitRecords)
{
    TextureID cube = Device().CreateTextureID();
    Device().SetTextureParams(cube, kTexDimCube, 2, 1, 1, false, 0);
    // Trilinear without mipmaps filters linearly both ways.
    GLint minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);

    TextureID flat = Device().CreateTextureID();
    Device().SetTextureParams(flat, kTexDim2D, 0, 0, 1, false, 0);
    Device().SetTexture(kShaderFragment, 1, 1, flat, kTexDim2D, 0.5f);
    // The count is one past the highest unit in use, so unit 1 gives 2. Setting unit 5 next gives
    // 6, although units 2 to 4 were skipped.
    EXPECT_EQ(State().textureCount, 2);
    EXPECT_EQ(State().textures[1].mipBias, 0.5f);
    Device().SetTexture(kShaderFragment, 5, 5, cube, kTexDimCube, std::numeric_limits<float>::infinity());
    EXPECT_EQ(State().textureCount, 6);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(GLuint(bound), GLuint(TextureIdMap::QueryNativeTexture(cube)));

    // Unit 0 still holds the flat texture while unit 5 is active: its new sampling reaches it, not
    // whatever unit 5 has bound as a 2-D texture.
    Device().SetTextureParams(flat, kTexDim2D, 1, 1, 1, false, 0);
    GLint active = 0, wrap = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(magFilter, GL_LINEAR);

    // A unit that already holds the texture costs no GL call; nothing for no texture or no dimension.
    GLCallRecorder calls;
    Device().SetTexture(kShaderFragment, 5, 5, cube, kTexDimCube, 0);
    Device().SetTexture(kShaderFragment, 7, 7, TextureID(), kTexDim2D, 0);
    Device().SetTexture(kShaderFragment, 7, 7, flat, kTexDimNone, 0);
    // The message is evaluated only when the check fails, and then the list is not empty, so
    // front() has an element to return. The first call differs from the earlier one in its mip
    // bias, which alone causes no GL call.
    EXPECT_TRUE(calls.Calls().empty()) << calls.Calls().front();
    EXPECT_EQ(State().textureCount, 6);

    // Deleting a texture resets the units that held it.
    const uint32_t cubeName = State().textures[5].texture;
    Device().DeleteTexture(cube);
    // GL may give the number of a deleted texture to a new one. A unit that still recorded it
    // would take the new texture for one already bound and skip the bind.
    EXPECT_NE(State().textures[5].texture, cubeName);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(cube), 0);
    Device().DeleteTexture(flat);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Draws bind the block's buffer once; a frame end between changed matrices, or others binding the
// index behind the device's back, must not leave a draw reading stale contents or a foreign buffer.
// Last in the file: its frame end advances the process's buffer pool, which earlier tests count on.
TEST_F(GfxDeviceGLES30Tests, TheMvpBlockIsBoundAgainOnlyAfterOthersBoundItsIndex)
{
    auto program = MakeProgram(kBlockProgram);
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    VBO* quad = MakeQuads({{-1, -1, 0, 1, 0}});
    Matrix4x4f right;
    right.SetIdentity();
    right.Get(0, 3) = 1.0f;
    Device().SetWorldMatrix(right.GetPtr());
    ClearTo(0, 0, 0, 1);
    UseProgram(*program, 1, 0, 0, 1);
    GLCallRecorder calls;
    DrawQuads(quad, channels, 6);
    DrawQuads(quad, channels, 6);
    // The second draw finds the device's buffer still at its index, so two draws share one bind.
    EXPECT_EQ(calls.Count("glBindBufferBase"), 1);
    EXPECT_EQ(ReadPixel(4, 8), kBlack);
    EXPECT_EQ(ReadPixel(28, 8), kRed);

    // A changed matrix in the next frame: new contents in the buffer the index still holds.
    Device().EndFrame();
    Device().BeginFrame();
    Device().SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    ClearTo(0, 0, 0, 1);
    UseProgram(*program, 0, 1, 0, 1);
    calls.Clear();
    DrawQuads(quad, channels, 6);
    // The new matrix has to be uploaded once, but the index still holds the same buffer object, so
    // there is nothing to bind. The quad appears on the left, which shows that the draw read the
    // new contents.
    EXPECT_EQ(calls.Count("glBufferData"), 1);
    EXPECT_EQ(calls.Count("glBindBufferBase"), 0);
    EXPECT_EQ(ReadPixel(4, 8), kGreen);
    EXPECT_EQ(ReadPixel(28, 8), kBlack);

    // Someone else's buffer, holding the shifting matrix, at index 0. The device's contents are
    // unchanged, so only binding its own buffer again keeps the quad on the left.
    GLuint foreign = 0;
    glGenBuffers(1, &foreign);
    glBindBuffer(GL_UNIFORM_BUFFER, foreign);
    // The foreign matrix is a full 64-byte one, so a draw that reads it by mistake still works and
    // puts the quad on the right, where the pixel checks find it.
    glBufferData(GL_UNIFORM_BUFFER, 64, right.GetPtr(), GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    struct Case
    {
        const char* name;
        // Each case is a different way of telling the device that the index may hold something
        // else. Without such a call its record would still name its own buffer, and the draw would
        // skip the bind.
        void (*forget)(GfxDeviceGLES30& device);
    };
    const Case cases[] = {
        {"state invalidated", [](GfxDeviceGLES30& device) { device.InvalidateState(); }},
        {"skinning bound it", [](GfxDeviceGLES30&) { ForgetUniformBufferBindingsGLES30(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, foreign);
        c.forget(Device30());
        ClearTo(0, 0, 0, 1);
        UseProgram(*program, 0, 0, 1, 1);
        calls.Clear();
        DrawQuads(quad, channels, 6);
        // The matrix has not changed since the last draw, so nothing is uploaded again. Only the
        // bind is repeated, and it brings back the buffer with the identity matrix.
        EXPECT_EQ(calls.Count("glBufferData"), 0);
        EXPECT_EQ(calls.Count("glBindBufferBase"), 1);
        EXPECT_EQ(ReadPixel(4, 8), kBlue);
        EXPECT_EQ(ReadPixel(28, 8), kBlack);
    }
    glDeleteBuffers(1, &foreign);
    Device().DeleteVBO(quad);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}
} // namespace
