// The shell's Metal frame (Classes/Quarn/RenderingMTL) over the real entry points and the Metal
// device on the stand-in.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Quarn/DisplaySurface.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingMTL.h"
#include "Classes/QuarnAppController.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Player.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/MetalFrameworkStandIn.h"

namespace
{
// The hook lambdas in Start capture nothing, so the count and the queue they use live at file
// scope rather than in the fixture.
int s_FrameStarts = 0;
MTLCommandQueue* s_Queue = nullptr;

// The Metal device on the stand-in, found by the shell's Metal check, with the shell's surfaces for
// a 320 x 480 screen made by hand (no main display here, so the queue is the test's).
struct MetalShell
{
    // The target size picks the path under test. At 320 x 480, the system size, the engine draws
    // into the drawable's texture itself; at 160 x 240 it draws into targetColorTexture, which is
    // then blitted over the system surface.
    void Start(uint32_t targetWidth, uint32_t targetHeight)
    {
        // Taken before anything is made, so that Stop can compare against a count that holds none
        // of this fixture's objects.
        baseline = MTLStandInLiveObjects();
        // The loader has to be in place before MetalCheck, which finds the framework through it.
        SetMetalFrameworkLoader(&QuarnTest::kStandInMetalFramework);
        ASSERT_TRUE(MetalCheck());
        device = static_cast<MTLDevice*>(QuarnGetMetalDevice());
        bundle = static_cast<MTLBundle*>(QuarnGetMetalBundle());
        // One reference under two names: the member is what Stop releases, the static is what the
        // commandQueue hook returns.
        queue = s_Queue = device->NewCommandQueue();
        MetalShellHooks hooks;
        hooks.initMainScreenRendering = [](int* width, int* height) {
            *width = 320;
            *height = 480;
        };
        hooks.device = [] { return static_cast<MTLDevice*>(QuarnGetMetalDevice()); };
        hooks.bundle = [] { return static_cast<MTLBundle*>(QuarnGetMetalBundle()); };
        hooks.commandQueue = [] { return s_Queue; };
        hooks.startFrameRendering = [] { ++s_FrameStarts; };
        SetMetalShellHooks(&hooks);
        gfx = CreateMetalGfxDevice();
        ASSERT_NE(gfx, nullptr);

        layer = new CAMetalLayer;
        layer->drawableWidth = 320;
        layer->drawableHeight = 480;
        s = QuarnDisplaySurfaceMTL{};
        s.api = apiMetal;
        s.layer = layer;
        s.device = device;
        s.systemWidth = 320;
        s.systemHeight = 480;
        s.targetWidth = targetWidth;
        s.targetHeight = targetHeight;
        s.sampleCount = 1;
        CreateSystemRenderingSurfaceMTL(&s);
        CreateRenderingSurfaceMTL(&s);
        CreateSharedDepthbufferMTL(&s);
        CreateQuarnRenderBuffersMTL(&s);
    }
    // Undoes the four creation steps of Start in reverse order. Call it before Stop, while the
    // device that made the render surfaces still lives.
    void DestroySurfaces()
    {
        DestroyQuarnRenderBuffersMTL(&s);
        DestroySharedDepthbufferMTL(&s);
        DestroyRenderingSurfaceMTL(&s);
        DestroySystemRenderingSurfaceMTL(&s);
        // Tests that call PrepareRenderingMTL without this call in their body get it here. The
        // first test has already made it, so there it runs twice.
        TeardownRenderingMTL(&s);
    }
    void Stop()
    {
        delete gfx;
        gfx = nullptr;
        SetMetalShellHooks(nullptr);
        MTLRelease(layer);
        MTLRelease(queue);
        s_Queue = nullptr;
        ReleaseMetalObjects();
        SetMetalFrameworkLoader(nullptr);
        // Comes last, after every release above. A reference that a test retained and did not give
        // back leaves the count above the baseline and fails here.
        EXPECT_EQ(MTLStandInLiveObjects(), baseline);
    }

    int baseline = 0;
    MTLDevice* device = nullptr;
    MTLBundle* bundle = nullptr;
    MTLCommandQueue* queue = nullptr;
    CAMetalLayer* layer = nullptr;
    GfxDeviceMetal* gfx = nullptr;
    QuarnDisplaySurfaceMTL s;
};

class MetalShellFrames : public ::testing::Test, protected MetalShell
{
protected:
    void SetUp() override { Start(320, 480); }
    void TearDown() override
    {
        DestroySurfaces();
        Stop();
    }
};

TEST_F(MetalShellFrames, AFrameClearsTheDrawablePresentsItAndCompletesOnTheStandInsThread)
{
    PrepareFrameRenderingMTL(&s);
    // Read while the frame is open, to be compared with the frame number that the buffer's
    // completion reports.
    const int frame = gfx->GetCurrentFrame();
    MTLCommandBuffer* buffer = QuarnGetCommandBufferMetal();
    ASSERT_NE(buffer, nullptr);
    // The shell lets its buffer go at the frame's end, but the test still waits on it and reads
    // its errors after that.
    MTLRetain(buffer);
    PrepareRenderingMTL(&s);
    MTLTexture* drawable = s.systemColorTexture;
    // Keeps the texture readable after the teardown below, when the pixel is fetched.
    MTLRetain(drawable);
    EXPECT_EQ(metal::g_BackBufferColorSurface.texture, drawable);

    gfx->BeginFrame();
    // The second call in the same frame must not run the startFrameRendering hook again, so the
    // count stays at 1.
    gfx->BeginFrame();
    EXPECT_EQ(s_FrameStarts, 1);
    const float green[4] = {0, 1, 0, 1};
    gfx->Clear(1, green, 1.0f, 0);
    gfx->EndFrame();
    gfx->PresentFrame();
    PreparePresentMTL(&s);
    PresentMTL(&s);
    EXPECT_EQ(buffer->PresentedDrawables().size(), 1u);
    TeardownRenderingMTL(&s);
    TeardownFrameRenderingMTL();
    EXPECT_EQ(QuarnGetCommandBufferMetal(), nullptr);
    // Fatal on failure, because the wait on the next line relies on the buffer having been
    // committed.
    ASSERT_TRUE(buffer->IsCommitted());
    buffer->WaitUntilCompleted();
    // Read only after the wait, since the completion is what stores the frame number.
    EXPECT_EQ(metal::buffer::g_SafeFrame.load(), frame);

    // The drawable's texture is BGRA8: green is (0, 255, 0, 255) in its own byte order.
    std::vector<uint8_t> pixel(4);
    // The last pixel of the 320 x 480 texture (319 = 320 - 1, 479 = 480 - 1), so the clear must
    // have reached the far corner. One pixel of four bytes makes a row of 4.
    ASSERT_TRUE(drawable->GetBytes(pixel.data(), 4, MTLRegionMake2D(319, 479, 1, 1), 0));
    EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_TRUE(buffer->errors.empty());
    MTLRelease(drawable);
    // The shell committed the buffer the engine handed it and let it go: this reference is the test's.
    MTLRelease(buffer);
}
} // namespace

namespace
{
TEST_F(MetalShellFrames, ABackbufferChangeUnderMetalBecomesTheDefaultFramebuffer)
{
    // Metal is the selected API just around the report, and is set back to 0 before the checks so
    // the choice does not outlive the test.
    SetSelectedRenderingAPI(apiMetal, nullptr);
    PrepareRenderingMTL(&s);
    QuarnReportBackbufferChange(s.engineColorBuffer, s.engineDepthBuffer);
    SetSelectedRenderingAPI(0, nullptr);
    EXPECT_EQ(metal::g_BackBufferColorSurface.texture, s.systemColorTexture);
    EXPECT_EQ(metal::g_BackBufferColorSurface.width, 320);
    EXPECT_EQ(metal::g_BackBufferDepthSurface.texture, s.depthTexture);
}
} // namespace

namespace
{
// A player started on the Metal device whose frames render at half the screen's size.
class MetalShellBlit : public PlayerFixture, protected MetalShell
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        Start(160, 240);
        // The player must find the Metal device installed when it starts on the next line.
        SetGfxDevice(gfx);
        ASSERT_TRUE(StartPlayer());
    }
    void TearDown() override
    {
        DestroySurfaces();
        // The blit's entry holds the shell's texture until the next blit replaces it.
        if (gfx != nullptr && GetScreenManagerPtr() != nullptr)
            gfx->GetTextures().RemoveCreatedTexture(GetScreenManager().GetBlitTexture()->GetTextureID());
        // The player is cleaned up while the Metal device is still the current one.
        if (m_Started)
            PlayerCleanup(true, true);
        m_Started = false;
        // The fixture's own device goes back before Stop deletes gfx; otherwise the global device
        // would point at a deleted object.
        SetGfxDevice(&m_Device);
        Stop();
        PlayerFixture::TearDown();
    }
};

TEST_F(MetalShellBlit, AFrameAtAnotherSizeIsDrawnOverTheSystemSurfaceThroughTheBlit)
{
    PrepareFrameRenderingMTL(&s);
    MTLCommandBuffer* buffer = QuarnGetCommandBufferMetal();
    ASSERT_NE(buffer, nullptr);
    MTLRetain(buffer);
    PrepareRenderingMTL(&s);
    ASSERT_NE(s.targetColorTexture, nullptr);
    gfx->BeginFrame();
    // Unlike both the 160 x 240 target and the 320 x 480 screen, so a window left behind by the
    // blit would show.
    const Rectf window(10.0f, 20.0f, 30.0f, 40.0f);
    GetRenderManager().SetWindowRect(window);
    // Drops earlier messages, so the check below sees just those of the present step.
    m_Log.Clear();
    PreparePresentMTL(&s);

    EXPECT_TRUE(m_Log.Messages().empty()) << m_Log.Messages()[0];
    EXPECT_EQ(GetRenderManager().GetWindowRect(), window);
    EXPECT_EQ(metal::g_CurrentEncoder, nullptr) << "the render target is finished";
    LowerResBlitTexture* blit = GetScreenManager().GetBlitTexture();
    // Texel sizes follow the source texture, 160 x 240, not the screen it is stretched over.
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / 160.0f);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), -1.0f / 240.0f) << "Metal's rows run top down";
    const TexturesMetal::Record* record = TexturesMetal::FindRecord(blit->GetTextureID());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture, s.targetColorTexture);
    EXPECT_EQ(record->sampler.filter, kTexFilterBilinear);
    EXPECT_EQ(record->sampler.wrap, kTexWrapClamp);
    EXPECT_EQ(record->sampler.anisotropy, 1);
    EXPECT_EQ(record->sampler.flags, TexturesMetal::kFlagExternal);

    // One draw over the system colour surface, the shell's texture bound (a clear may open a pass of its own).
    int draws = 0;
    const MTLRenderCommandEncoder* drawn = nullptr;
    for (MTLCommandEncoder* encoder : buffer->Encoders())
        if (auto* pass = dynamic_cast<MTLRenderCommandEncoder*>(encoder))
            if (pass->pass.colorAttachments[0].texture == s.systemColorTexture && pass->draws > 0)
            {
                // Draws are summed over all matching passes, so the expected total of 1 also
                // proves that drawn is the pass holding that single draw.
                draws += pass->draws;
                drawn = pass;
            }
    EXPECT_EQ(draws, 1);
    ASSERT_NE(drawn, nullptr);
    const MTLRenderCommandEncoder& pass = *drawn;
    EXPECT_TRUE(pass.IsEnded());
    // rfind with position 0 is a prefix test: it finds the first recorded call that starts with
    // "draw".
    auto drawAt = std::find_if(pass.calls.begin(), pass.calls.end(),
                               [](const std::string& call) { return call.rfind("draw", 0) == 0; });
    ASSERT_NE(drawAt, pass.calls.end());
    std::string boundTexture, viewport;
    // Walks the calls up to the draw and lets later ones overwrite earlier ones. With two viewport
    // calls before it, the second is kept, which is the one in force when the draw is made.
    for (auto call = pass.calls.begin(); call != drawAt; ++call)
    {
        if (call->rfind("fragmentTexture 0 ", 0) == 0)
            boundTexture = *call;
        if (call->rfind("viewport ", 0) == 0)
            viewport = *call;
    }
    EXPECT_EQ(boundTexture, "fragmentTexture 0 targetColorRT");
    EXPECT_EQ(viewport, "viewport 0 0 320 480");
    EXPECT_TRUE(buffer->errors.empty()) << buffer->errors[0];

    // A later blit of another texture replaces the entry rather than adding one.
    MTLTextureDescriptor descriptor;
    descriptor.width = 160;
    descriptor.height = 240;
    MTLTexture* other = device->NewTexture(descriptor);
    other->label = "other";
    QuarnBlitToSystemFBOMetal(other, 160, 240, 320, 480);
    // The same record address under the same texture ID shows that the entry was reused; its
    // texture is now the new one.
    EXPECT_EQ(TexturesMetal::FindRecord(blit->GetTextureID()), record);
    EXPECT_EQ(record->texture, other);
    // From here the entry holds the only reference: the fixture's live-object count checks it is let go.
    MTLRelease(other);

    // The frame is carried through to its end because the wait below needs a committed buffer.
    gfx->EndFrame();
    gfx->PresentFrame();
    PresentMTL(&s);
    TeardownFrameRenderingMTL();
    buffer->WaitUntilCompleted();
    MTLRelease(buffer);
}
} // namespace
