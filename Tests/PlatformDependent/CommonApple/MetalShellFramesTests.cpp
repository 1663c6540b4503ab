// The shell's Metal frame (Classes/Quarn/RenderingMTL) over the real entry points and the Metal
// device on the stand-in.

#include <gtest/gtest.h>

#include "Classes/Quarn/DisplaySurface.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingMTL.h"
#include "Classes/QuarnAppController.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
int s_FrameStarts = 0;

class MetalShellFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        baseline = MTLStandInLiveObjects();
        device = new MTLDevice;
        bundle = new MTLBundle;
        queue = device->NewCommandQueue();
        SetMetalObjectsForTests(bundle, device, queue);
        // The shell's side as the player installs it, minus the main display it has not got here.
        MetalShellHooks hooks;
        hooks.initMainScreenRendering = [](int* width, int* height) {
            *width = 320;
            *height = 480;
        };
        hooks.device = [] { return static_cast<MTLDevice*>(QuarnGetMetalDevice()); };
        hooks.bundle = [] { return static_cast<MTLBundle*>(QuarnGetMetalBundle()); };
        hooks.commandQueue = [] { return static_cast<MTLCommandQueue*>(QuarnGetMetalCommandQueue()); };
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
        s.systemWidth = s.targetWidth = 320;
        s.systemHeight = s.targetHeight = 480;
        s.sampleCount = 1;
        CreateSystemRenderingSurfaceMTL(&s);
        CreateRenderingSurfaceMTL(&s);
        CreateSharedDepthbufferMTL(&s);
        CreateQuarnRenderBuffersMTL(&s);
    }
    void TearDown() override
    {
        DestroyQuarnRenderBuffersMTL(&s);
        DestroySharedDepthbufferMTL(&s);
        DestroyRenderingSurfaceMTL(&s);
        DestroySystemRenderingSurfaceMTL(&s);
        TeardownRenderingMTL(&s);
        delete gfx;
        SetMetalShellHooks(nullptr);
        SetMetalObjectsForTests(nullptr, nullptr, nullptr);
        MTLRelease(layer);
        MTLRelease(queue);
        MTLRelease(bundle);
        MTLRelease(device);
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

TEST_F(MetalShellFrames, AFrameClearsTheDrawablePresentsItAndCompletesOnTheStandInsThread)
{
    PrepareFrameRenderingMTL(&s);
    const int frame = gfx->GetCurrentFrame();
    MTLCommandBuffer* buffer = QuarnGetCommandBufferMetal();
    ASSERT_NE(buffer, nullptr);
    MTLRetain(buffer);
    PrepareRenderingMTL(&s);
    MTLTexture* drawable = s.systemColorTexture;
    MTLRetain(drawable);
    EXPECT_EQ(metal::g_BackBufferColorSurface.texture, drawable);

    gfx->BeginFrame();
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
    ASSERT_TRUE(buffer->IsCommitted());
    buffer->WaitUntilCompleted();
    EXPECT_EQ(metal::buffer::g_SafeFrame.load(), frame);

    // The drawable's texture is BGRA8: green is (0, 255, 0, 255) in its own byte order.
    std::vector<uint8_t> pixel(4);
    ASSERT_TRUE(drawable->GetBytes(pixel.data(), 4, MTLRegionMake2D(319, 479, 1, 1), 0));
    EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_TRUE(buffer->errors.empty());
    MTLRelease(drawable);
    // The shell commits the buffer it took and lets it go to the platform, which the stand-in has not got.
    MTLRelease(buffer);
    MTLRelease(buffer);
}
} // namespace

namespace
{
TEST_F(MetalShellFrames, ABackbufferChangeUnderMetalBecomesTheDefaultFramebuffer)
{
    SetSelectedRenderingAPI(apiMetal, nullptr);
    PrepareRenderingMTL(&s);
    QuarnReportBackbufferChange(s.engineColorBuffer, s.engineDepthBuffer);
    SetSelectedRenderingAPI(0, nullptr);
    EXPECT_EQ(metal::g_BackBufferColorSurface.texture, s.systemColorTexture);
    EXPECT_EQ(metal::g_BackBufferColorSurface.width, 320);
    EXPECT_EQ(metal::g_BackBufferDepthSurface.texture, s.depthTexture);
}
} // namespace
