// The threaded device over the real OpenGL ES devices: the render thread owns the context.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/GfxDevice/opengles30/TransformFeedbackSkinning.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include <GLES3/gl3.h>
#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using QuarnTest::GLESVersion;

// The context hooks installed below are plain functions with no argument, so the fixture hands
// them the context through this static. SetUp fills it before the device is created.
const QuarnTest::HeadlessGLContext* s_Context = nullptr;
std::atomic<int> s_CurrentOn{0}; // threads the context is current on
// Sticky: once raised it stays up until the next SetUp, so an overlap early in a test still shows
// when TearDown checks it.
std::atomic<bool> s_SharedOnce{false};

// The count goes up before the context is made current, and fetch_add returns the previous value.
// If one thread still holds the context, the count is 1, the second thread gets 1 back and the
// flag is raised; after a proper hand-over it gets 0.
void Acquire()
{
    if (s_CurrentOn.fetch_add(1) != 0)
        s_SharedOnce = true;
    s_Context->MakeCurrent();
}

void Release()
{
    // The context is let go before the count drops. In the other order, another thread could see 0
    // and make the context current while it was still current here, and the overlap would go
    // unnoticed.
    s_Context->ReleaseCurrent();
    s_CurrentOn.fetch_sub(1);
}

// Runs each test once per OpenGL ES version with a real threaded client. SetUp lets the render
// thread take the context, tests borrow it with AcquireThreadOwnership and return it with
// ReleaseThreadOwnership, and TearDown brings it back to the main thread. The counting hooks watch
// every one of these hand-overs.
class ThreadedGLES : public testing::TestWithParam<GLESVersion>
{
protected:
    bool ES3() const { return GetParam() == GLESVersion::kGLES3; }
    // Starts from the hooks already in place and replaces just acquire and release, so the other
    // entries keep their values. This has to come before the device is created, or its first
    // hand-over would go uncounted.
    void InstallHooks()
    {
        ContextHooksGLES20 hooks = ES3() ? GetContextHooksGLES30() : GetContextHooksGLES20();
        hooks.acquire = Acquire;
        hooks.release = Release;
        if (ES3())
            SetContextHooksGLES30(&hooks);
        else
            SetContextHooksGLES20(&hooks);
    }
    // Wraps the headless context's own framebuffer as a 32 by 32 back buffer. Tests call it
    // between taking and releasing ownership, because the surfaces belong to the context and that
    // has to be current on the calling thread.
    void CreateView()
    {
        const unsigned fbo = m_Context->GetFramebuffer();
        if (ES3())
        {
            m_Color = QuarnCreateUpdateExternalColorSurfaceGLES30(nullptr, 0, 0, 32, 32, true, 1, true);
            m_Depth = QuarnCreateUpdateExternalDepthSurfaceGLES30(nullptr, 0, 0, 32, 32, true, 1, true);
            internal::RegisterExternalFBOGLES30(m_Color, m_Depth, fbo);
            internal::SetExternalDefaultFBOGLES30(m_Color, m_Depth);
        }
        else
        {
            m_Color = QuarnCreateUpdateExternalColorSurfaceGLES2(nullptr, 0, 0, 32, 32, true, 1, true);
            m_Depth = QuarnCreateUpdateExternalDepthSurfaceGLES2(nullptr, 0, 0, 32, 32, true, 1, true);
            gles2::RegisterExternalFBO(m_Color, m_Depth, fbo);
            gles2::SetExternalDefaultFBO(m_Color, m_Depth);
        }
    }

    GfxDeviceRenderer Renderer() const { return ES3() ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20; }
    // The context and a threaded client whose render thread takes it over.
    void SetUp() override
    {
        QuarnTest::GLContextParams params;
        params.version = GetParam();
        params.width = params.height = 32;
        params.depthBuffer = params.stencilBuffer = true;
        m_Context = std::make_unique<QuarnTest::HeadlessGLContext>(params);
        ASSERT_TRUE(m_Context->IsValid()) << m_Context->GetError();
        s_Context = m_Context.get();
        // Counting this thread as a holder makes the first hand-over checkable: the render
        // thread's acquire finds 0 only if this thread has released the context first.
        s_CurrentOn = 1; // made current here
        s_SharedOnce = false;
        InstallHooks();
        // Capabilities are global and are set up for the device under test, so the earlier values
        // are kept here and put back in TearDown. Otherwise one version's capabilities would carry
        // over into the next test.
        m_SavedCaps = gGraphicsCaps;
        gles::ForgetGLExtensions();
        TextureIdMap::Initialize();
        if (ES3())
            RegisterGLES30GfxDevice();
        else
            RegisterGLES20GfxDevice();

        {
            // The inner scope limits the log capture to device creation; messages logged by the
            // test itself are not caught by it.
            LogCapture quiet;
            m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(Renderer(), kGfxCreateThreaded, 1 << 20));
        }
        ASSERT_NE(nullptr, m_Client);
        EXPECT_FALSE(m_Context->IsCurrent()) << "the render thread took the context";
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp ended in a fatal failure, so there may be no
        // client to take down.
        if (!m_Client)
            return;
        // Releasing programs and surfaces makes GL calls, which need the context current on this
        // thread.
        m_Client->AcquireThreadOwnership();
        if (ES3())
        {
            ClearFixedFunctionProgramsGLES30();
            QuarnDestroyExternalColorSurfaceGLES30(m_Color);
            QuarnDestroyExternalDepthSurfaceGLES30(m_Depth);
        }
        else
            ClearFixedFunctionPrograms();
        // Ownership goes back before the delete because the render thread has to hold the context
        // in order to give it up as it ends.
        m_Client->ReleaseThreadOwnership();
        // The render thread gives the context up as it ends; the device is destroyed here.
        delete m_Client;
        m_Client = nullptr;
        // The ES 2.0 surfaces and the ES 3 buffers are released after the device is gone, on this
        // thread, so the context must have come back here by now.
        EXPECT_TRUE(m_Context->IsCurrent());
        if (ES3())
            GetBufferManagerGLES30().DeleteAll();
        else
        {
            QuarnDestroyExternalColorSurfaceGLES2(m_Color);
            QuarnDestroyExternalDepthSurfaceGLES2(m_Depth);
        }
        EXPECT_FALSE(s_SharedOnce.load()) << "the context was current on two threads at once";
        // Back to the value SetUp started from: acquires and releases balanced, with this thread
        // as the one remaining holder.
        EXPECT_EQ(1, s_CurrentOn.load());

        // Some tests make the client the global device. It has just been deleted, so the pointer
        // must be cleared before anything else looks at it.
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        RegisterGfxDeviceCreator(Renderer(), nullptr);
        if (ES3())
            SetContextHooksGLES30(nullptr);
        else
            SetContextHooksGLES20(nullptr);
        gGraphicsCaps = m_SavedCaps;
        // The context goes last, after the GL objects made in it have been released and the hooks
        // that refer to it have been replaced.
        m_Context.reset();
        s_Context = nullptr;
    }

    std::unique_ptr<QuarnTest::HeadlessGLContext> m_Context;
    GraphicsCaps m_SavedCaps;
    // Owned by the fixture: created in SetUp, deleted in TearDown. It stays null if creation
    // fails.
    GfxDeviceClient* m_Client = nullptr;
    // Both surfaces are filled by CreateView and stay null in a test that never calls it, such as
    // the skinning test; TearDown passes them on as they are.
    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
};

TEST_P(ThreadedGLES, TheRenderThreadOwnsTheContextAndReplaysAClearAndAScreenshot)
{
    GfxDeviceClient* client = m_Client;
    // The main thread takes the device, clears all of the target red through the real device.
    client->AcquireThreadOwnership();
    // The main thread is inside the ownership block, so the render thread must have released the
    // context and Acquire must have run here.
    EXPECT_TRUE(m_Context->IsCurrent());
    CreateView();
    client->BeginFrame();
    client->SetViewport(0, 0, 32, 32);
    client->DisableScissor();
    const float red[4] = {1, 0, 0, 1};
    client->Clear(1, red, 1.0f, 0);
    client->ReleaseThreadOwnership();
    EXPECT_FALSE(m_Context->IsCurrent());

    // The worker clears the left half green and reads both back.
    client->SetScissorRect(0, 0, 16, 32);
    const float green[4] = {0, 1, 0, 1};
    client->Clear(1, green, 1.0f, 0);
    client->DisableScissor();
    std::vector<uint8_t> rgba(32 * 32 * 4, 0);
    // The vector is examined right after this call, so the call must not return before the worker
    // has written the pixels.
    EXPECT_TRUE(client->CaptureScreenshot(0, 0, 32, 32, rgba.data()));
    // Rows are 32 pixels of four bytes: pixel (3, 20) is number 643 and starts at byte 2572. The
    // vector is captured by reference, so the same lambda also reads the second capture further
    // down.
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &rgba[size_t(y * 32 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), pixel(3, 20));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), pixel(28, 20));
    // Clearing and reading back went through the worker; the context must not have moved to this
    // thread to do it.
    EXPECT_FALSE(m_Context->IsCurrent());

    // A render texture made, bound, cleared and read back by the worker; then the back buffer again.
    const TextureID texture = client->CreateTextureID();
    RenderSurfaceHandle target =
        client->CreateRenderColorSurface(texture, 8, 8, 1, 0, TextureDimension(2), 0, 0);
    RenderSurfaceHandle depth = client->CreateRenderDepthSurface(TextureID(), 8, 8, 1, TextureDimension(2), 2, 0);
    client->SetRenderTargets(1, &target, depth, 0, CubemapFace(-1));
    EXPECT_EQ(target, client->GetActiveRenderColorSurface(0));
    client->SetViewport(0, 0, 8, 8);
    const float blue[4] = {0, 0, 1, 1};
    client->Clear(7, blue, 1.0f, 0);
    std::vector<uint8_t> small(8 * 8 * 4, 0);
    EXPECT_TRUE(client->CaptureScreenshot(0, 0, 8, 8, small.data()));
    // Pixel (5, 5) of the 8 by 8 target starts at byte 180. Red at 180 must be 0 and blue at 182
    // must be 255, which neither the red nor the green back buffer would give.
    EXPECT_EQ(0, small[size_t(5 * 8 + 5) * 4]);
    EXPECT_EQ(255, small[size_t(5 * 8 + 5) * 4 + 2]);
    RenderSurfaceHandle back = client->GetBackBufferColorSurface();
    // The back buffer is bound again before the render texture's surfaces are destroyed, so
    // neither is still a target when it goes.
    client->SetRenderTargets(1, &back, client->GetBackBufferDepthSurface(), 0, CubemapFace(-1));
    client->SetViewport(0, 0, 32, 32);
    // Wiping the first capture keeps its green pixels from passing for the result of the second.
    std::fill(rgba.begin(), rgba.end(), 0);
    EXPECT_TRUE(client->CaptureScreenshot(0, 0, 32, 32, rgba.data()));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), pixel(3, 20)) << "the back buffer kept its contents";
    client->DestroyRenderSurface(target);
    client->DestroyRenderSurface(depth);
    client->DeleteTexture(texture);
    client->FinishRendering();

}

// A quad drawn from a display list whose colour comes from a global shader property: each play
// draws with the property's value at that moment.
// Over OpenGL ES 2.0 the default render-texture format is that of the surface the client has bound
// as colour target 0, the back buffer's for the back buffer; over other devices it is format 0. The
// OpenGL ES 2.0 device binds its targets only when something is drawn, so its own answer lags the
// client's binding.
TEST_P(ThreadedGLES, TheDefaultRenderTextureFormatIsThatOfTheBoundColourSurface)
{
    GfxDeviceClient* client = m_Client;
    client->AcquireThreadOwnership();
    CreateView();
    client->ReleaseThreadOwnership();
    int format = -1;
    // Takes the first supported candidate, with -1 meaning none yet: where RGB565 is supported,
    // the half-float format is not considered. A format other than ARGB32 is needed, or the answer
    // for the texture could not be told from the one for the back buffer.
    for (int candidate : {gles::kRTRGB565, gles::kRTARGBHalf})
        if (format == -1 && gGraphicsCaps.supportsRenderTextureFormat[candidate])
            format = candidate;
    ASSERT_NE(-1, format) << "no colour render-texture format besides ARGB32";

    RenderSurfaceHandle color = client->CreateRenderColorSurface(client->CreateTextureID(), 8, 8, 1, 0, TextureDimension(2), format, 0);
    RenderSurfaceHandle depth = client->CreateRenderDepthSurface(client->CreateTextureID(), 8, 8, 1, TextureDimension(2), 2, 0);
    client->SetRenderTargets(1, &color, depth, 0, CubemapFace(-1));
    client->FinishRendering();
    EXPECT_EQ(ES3() ? 0 : format, client->GetDefaultRTFormat());
    const bool halfFloats = gGraphicsCaps.supportsRenderTextureFormat[gles::kRTARGBHalf];
    // The condition groups as (ES3() || halfFloats) ? 2 : format. The last case is ES 2.0 without
    // half floats, where the loop above can only have chosen RGB565, so that is the format
    // expected.
    EXPECT_EQ(ES3() || halfFloats ? 2 : format, client->GetDefaultHDRRTFormat());

    RenderSurfaceHandle back = client->GetBackBufferColorSurface();
    client->SetRenderTargets(1, &back, client->GetBackBufferDepthSurface(), 0, CubemapFace(-1));
    EXPECT_EQ(gles::kRTARGB32, client->GetDefaultRTFormat());
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
    client->FinishRendering();
}

// The list is recorded once and played again after changing nothing but the global property. A
// list that stored the colour instead of looking it up would stay red.
TEST_P(ThreadedGLES, AListDrawsAQuadInThePropertysCurrentColour)
{
    GfxDeviceClient& client = *m_Client;
    SetGfxDevice(&client);
    client.AcquireThreadOwnership();
    CreateView();
    client.ReleaseThreadOwnership();
    client.BeginFrame();
    client.SetViewport(0, 0, 32, 32);
    client.DisableScissor();
    const Matrix4x4f identity = Matrix4x4f::identity;
    client.SetProjectionMatrix(identity);
    client.SetViewMatrix(identity.GetPtr());
    client.SetWorldMatrix(identity.GetPtr());
    Lumaform::PropertySheet globals;
    // The global pointer refers to a local object, so the end of the test sets it back to null
    // before that object is destroyed.
    Lumaform::g_GlobalProperties = &globals;
    Lumaform::FastPropertyName tint;
    tint.Init("_ListTint");
    globals.SetVector(tint, 1, 0, 0, 1);

    ShaderErrors errors;
    const std::string source = std::string(ES3() ? "!!GLES3\n" : "!!GLES\n") +
                               "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                               "#ifdef FRAGMENT\nuniform lowp vec4 _ListTint;\n"
                               "void main() { gl_FragColor = _ListTint; }\n#endif\n";
    Lumaform::SubProgram* program = new Lumaform::SubProgram(source, errors);
    ASSERT_NE(nullptr, program->GetGpuProgram());
    // With identity matrices these are clip-space corners: -0.5 to 0.5 covers pixels 8 to 24 of
    // the 32, so the centre pixel read below lies well inside the quad.
    VBO* quad = QuarnTest::GfxDeviceGLESHarness::MakeQuads(client, {{-0.5F, -0.5F, 0.5F, 0.5F, 0.0F}});
    Lumaform::PropertySheet* sheet = new Lumaform::PropertySheet(); // the material's: no tint of its own
    const float black[4] = {0, 0, 0, 1};

    // Cleared before recording starts, so the clear is not part of the list and each replay draws
    // over whatever the target holds.
    client.Clear(7, black, 1.0F, 0);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.BeginRecording());
    Lumaform::SubProgram* programs[6] = {nullptr, program, nullptr, nullptr, nullptr, nullptr};
    // The sheet has no _ListTint, which leaves the global sheet as the source of the colour.
    client.SetShadersMainThread(programs, sheet);
    quad->DrawVBO(program->GetChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    ASSERT_TRUE(client.EndRecording(&list));
    auto centre = [&] {
        std::vector<uint8_t> rgba(32 * 32 * 4, 0);
        EXPECT_TRUE(client.CaptureScreenshot(0, 0, 32, 32, rgba.data()));
        const uint8_t* p = &rgba[size_t(16 * 32 + 16) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), centre()) << "played once as the recording ends";

    globals.SetVector(tint, 0, 1, 0, 1);
    client.Clear(7, black, 1.0F, 0);
    list->Call();
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), centre());
    globals.SetVector(tint, 0, 0, 1, 1);
    // No clear is needed here: the opaque blue quad covers the green one at the same place.
    list->Call();
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), centre());

    // The list goes before the quad, sheet and program that its recorded draw refers to.
    list->Release();
    client.DeleteVBO(quad);
    sheet->Release();
    delete program;
    // The worker must be done with the queued commands before the global sheet they may read is
    // taken away.
    client.FinishRendering();
    Lumaform::g_GlobalProperties = nullptr;
}

// A texture uploaded through the client is sampled by a program set through it: its texel, as
// the device drawing directly shows it.
TEST_P(ThreadedGLES, AProgramSetThroughTheClientSamplesATextureUploadedThroughIt)
{
    GfxDeviceClient& client = *m_Client;
    SetGfxDevice(&client);
    client.AcquireThreadOwnership();
    CreateView();
    client.ReleaseThreadOwnership();
    client.BeginFrame();
    client.SetViewport(0, 0, 32, 32);
    client.DisableScissor();
    const Matrix4x4f identity = Matrix4x4f::identity;
    client.SetProjectionMatrix(identity);
    client.SetViewMatrix(identity.GetPtr());
    client.SetWorldMatrix(identity.GetPtr());
    const TextureID texture = client.CreateTextureID();
    // Four different RGBA texels in a 2 by 2 texture. The shader samples at (0.25, 0.25), the
    // exact centre of the first one, so the expected colour is 200, 100, 40; reading a neighbour
    // would give a clearly different result.
    const uint8_t texels[16] = {200, 100, 40, 255, 60, 220, 120, 255, 20, 40, 240, 255, 250, 250, 250, 255};
    client.UploadTexture2D(texture, kTexDim2D, texels, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    client.SetTextureParams(texture, kTexDim2D, 0 /* nearest */, 0, 1, false, 0);
    ShaderErrors errors;
    const std::string source = std::string(ES3() ? "!!GLES3\n" : "!!GLES\n") +
                               "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                               "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\n"
                               "void main() { gl_FragColor = texture2D(_MainTex, vec2(0.25, 0.25)); }\n#endif\n";
    Lumaform::SubProgram* program = new Lumaform::SubProgram(source, errors);
    ASSERT_NE(nullptr, program->GetGpuProgram());
    VBO* quad = QuarnTest::GfxDeviceGLESHarness::MakeQuads(client, {{-0.5F, -0.5F, 0.5F, 0.5F, 0.0F}});
    Lumaform::PropertySheet* sheet = new Lumaform::PropertySheet();
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    // Passing no texture still yields an entry for the name, which is then pointed at the raw
    // texture id. The test has an id but no texture object.
    Lumaform::TexEnv* env = sheet->SetTexture(mainTex, nullptr);
    ASSERT_NE(nullptr, env);
    env->SetTextureInfo(texture, kTexDim2D, nullptr, nullptr);
    auto draw = [&] {
        const float black[4] = {0, 0, 0, 1};
        client.Clear(7, black, 1.0F, 0);
        Lumaform::SubProgram* programs[6] = {nullptr, program, nullptr, nullptr, nullptr, nullptr};
        client.SetShadersMainThread(programs, sheet);
        quad->DrawVBO(program->GetChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
        std::vector<uint8_t> rgba(32 * 32 * 4, 0);
        EXPECT_TRUE(client.CaptureScreenshot(0, 0, 32, 32, rgba.data()));
        const uint8_t* p = &rgba[size_t(16 * 32 + 16) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The same lambda runs twice: first while this thread owns the device, then through the worker
    // after the release. Checking the first result against the known texel keeps the comparison
    // from passing when both draws are wrong in the same way.
    client.AcquireThreadOwnership();
    const std::vector<int> direct = draw();
    client.ReleaseThreadOwnership();
    EXPECT_EQ((std::vector<int>{200, 100, 40}), direct);
    EXPECT_EQ(direct, draw());

    client.DeleteVBO(quad);
    sheet->Release();
    delete program;
    client.DeleteTexture(texture);
    client.FinishRendering();
}

// Transform-feedback skinning through the client gives the destination buffer the bytes the
// OpenGL ES 3 device writes when called directly.
TEST_P(ThreadedGLES, GPUSkinningThroughTheClientWritesTheBytesOfTheDirectCall)
{
    if (!ES3())
        GTEST_SKIP() << "transform-feedback skinning is the OpenGL ES 3 device's";
    GfxDeviceClient& client = *m_Client;
    SetGfxDevice(&client);
    // The stride is three floats of position, three of normal and four of tangent: 10 times 4
    // bytes.
    enum { kVertices = 3, kStride = 40 };
    // Passed below as BoneInfluence through a cast, so the layout must match that type: four float
    // weights followed by four 32-bit bone indices, 32 bytes in all.
    struct Influence
    {
        float weight[4];
        int32_t bone[4];
    };
    const float vertices[kVertices][10] = {{0.1f, 0.2f, 0.3f, 0, 0, 1, 1, 0, 0, 1},
                                           {-0.5f, 0.25f, 0, 0, 1, 0, 0, 0, 1, -1},
                                           {0.7f, -0.3f, 0.2f, 0.6f, 0.8f, 0, 0.8f, -0.6f, 0, 1}};
    // The weights of each vertex sum to one. The three cases are a single bone, an even split, and
    // an uneven split naming bone 1 before bone 0, so pairing weights with the wrong bones changes
    // the output.
    const Influence influences[kVertices] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                             {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                                             {{0.25f, 0.75f, 0, 0}, {1, 0, 0, 0}}};
    Matrix4x4f bones[2];
    bones[0].SetTranslate(Vector3f(0.5f, -0.25f, 1));
    bones[1].SetScale(Vector3f(2, 0.5f, 1));
    // The destination starts out as 30 floats of 9, a value that makes it visible whether skinning
    // wrote anything. The vertex data points into this vector, so it has to outlive both runs.
    std::vector<float> filler(kVertices * kStride / 4, 9.0f);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.channels[kShaderChannelTangent] = {0, 24, kChannelFormatFloat, 4};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    data.streams[0].stride = kStride;
    data.buffer = reinterpret_cast<uint8_t*>(filler.data());
    data.bufferSize = filler.size() * sizeof(float);
    data.vertexCount = kVertices;
    // Makes raw GL calls and casts to the ES 3 buffer type, so it needs the context current on
    // this thread and a VBO of the real device, not the client's wrapper.
    auto read = [&](VBO* vbo) {
        GLES3VBO* dest = static_cast<GLES3VBO*>(vbo);
        std::vector<uint8_t> bytes(kVertices * kStride);
        // The copy-read binding point plays no part in drawing, so using it leaves the vertex and
        // index bindings alone. The current buffer index selects the buffer in use for stream 0.
        glBindBuffer(GL_COPY_READ_BUFFER, dest->GetStreamBuffer(0, dest->GetCurrentBufferIndex(0))->GetBuffer());
        const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(bytes.size()), GL_MAP_READ_BIT);
        EXPECT_NE(nullptr, mapped);
        if (mapped)
            std::memcpy(bytes.data(), mapped, bytes.size());
        glUnmapBuffer(GL_COPY_READ_BUFFER);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return bytes;
    };
    // Taking the base device type lets the identical sequence run on the real device and on the
    // client. The caller has to delete both returned objects through the device that made them.
    auto skin = [&](GfxDevice& device) {
        VBO* destination = device.CreateVBO();
        destination->UpdateVertexData(data);
        GPUSkinningInfo* info = device.CreateGPUSkinningInfo();
        info->SetVertexCount(kVertices);
        info->SetChannelMap(kGPUSkinChannelPosition | kGPUSkinChannelNormal | kGPUSkinChannelTangent);
        info->SetStride(kStride);
        info->SetBonesPerVertex(4);
        info->SetDestVBO(destination);
        device.UpdateSkinSourceData(info, vertices, reinterpret_cast<const BoneInfluence*>(influences), true);
        device.UpdateSkinBonePoses(info, 2, bones);
        device.SkinOnGPU(info, true);
        return std::make_pair(info, destination);
    };

    client.AcquireThreadOwnership();
    auto direct = skin(*client.GetRealDevice());
    const std::vector<uint8_t> expected = read(direct.second);
    client.GetRealDevice()->DeleteGPUSkinningInfo(direct.first);
    client.GetRealDevice()->DeleteVBO(direct.second);
    client.ReleaseThreadOwnership();
    // A failed mapping leaves the bytes at zero, so this and the check against the filler below
    // make sure the reference holds real skinning output before anything is compared with it.
    EXPECT_NE(std::vector<uint8_t>(expected.size(), 0), expected);
    std::vector<uint8_t> filled(expected.size());
    std::memcpy(filled.data(), filler.data(), filled.size());
    EXPECT_NE(filled, expected) << "the direct call skinned";

    auto threaded = skin(client);
    // The worker has to finish the skinning before this thread takes the device and reads the
    // buffer.
    client.FinishRendering();
    client.AcquireThreadOwnership();
    // The client's VBO is a wrapper; its holder gives the real device's VBO, which is what the
    // read lambda can cast.
    EXPECT_EQ(expected, read(static_cast<ThreadedVBO*>(threaded.second)->GetHolder()->load()));
    client.ReleaseThreadOwnership();
    client.DeleteGPUSkinningInfo(threaded.first);
    client.DeleteVBO(threaded.second);
    client.FinishRendering();
}

INSTANTIATE_TEST_SUITE_P(GLES, ThreadedGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
