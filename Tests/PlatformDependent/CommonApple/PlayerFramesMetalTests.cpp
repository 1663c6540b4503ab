// The player's frames through the real shell on the Metal device over the Platform/Metal stand-in,
// which the shell's Metal check finds as the framework: the display manager makes the main
// display's Metal surface over the game view's Metal layer, and each shell frame counts a frame,
// takes one drawable, presents it through the frame's command buffer and commits that buffer,
// whose completion reports the frame back to the engine.

#include <gtest/gtest.h>

#include <vector>

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Tests/PlatformDependent/CommonApple/PlayerShellFixture.h"
#include "Tests/Support/MetalFrameworkStandIn.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
// What each frame's player loop saw of the device: its frame number and command buffer (retained).
struct FrameSeen
{
    int frame;
    MTLCommandBuffer* buffer;
};
std::vector<FrameSeen> s_Frames;

void NoteFrame()
{
    MTLCommandBuffer* buffer = QuarnGetCommandBufferMetal();
    MTLRetain(buffer);
    s_Frames.push_back(FrameSeen{static_cast<GfxDeviceMetal&>(GetGfxDevice()).GetCurrentFrame(), buffer});
}

class PlayerFramesMetal : public PlayerShellFixtureOver<PlayerFolderFixture>
{
protected:
    // The managers, the built-in resources and a scene of the game camera alone: the frames need no more.
    DataFolderContent Content() const override
    {
        const std::string folder = DataFolder();
        return [folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            AddGameScene(writer, files);
            WriteBuiltinResources(folder);
        };
    }
    void SetUp() override
    {
        PlayerShellFixtureOver::SetUp();
        SetMetalFrameworkLoader(&QuarnTest::kStandInMetalFramework);
        s_Frames.clear();
    }
    void TearDown() override
    {
        for (const FrameSeen& seen : s_Frames)
            MTLRelease(seen.buffer);
        s_Frames.clear();
        PlayerShellFixtureOver::TearDown();
        ReleaseMetalObjects();
        SetMetalFrameworkLoader(nullptr);
    }
};

TEST_F(PlayerFramesMetal, EachShellFrameCountsTakesADrawablePresentsItAndCommits)
{
    LaunchAndStart(-1);
    ASSERT_EQ(QuarnSelectedRenderingAPI(), apiMetal);
    ASSERT_TRUE(IsGfxDevice());
    ASSERT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererMetal);

    // The main display's surface over the game view's Metal layer, with the check's device and a
    // queue of its own.
    QuarnDisplaySurfaceMTL* surface = main->SurfaceMTL();
    ASSERT_NE(surface, nullptr);
    const QuarnMetalLayer* viewLayer = dynamic_cast<QuarnMetalLayer*>(main->View()->Layer());
    ASSERT_NE(viewLayer, nullptr);
    CAMetalLayer* layer = viewLayer->MetalLayer();
    EXPECT_EQ(surface->layer, layer);
    EXPECT_EQ(surface->device, QuarnGetMetalDevice());
    ASSERT_NE(surface->commandQueue, nullptr);
    EXPECT_EQ(QuarnGetMetalCommandQueue(), surface->commandQueue);
    EXPECT_EQ(layer->device, surface->device);
    EXPECT_EQ(layer->pixelFormat, MTLPixelFormatBGRA8Unorm);
    EXPECT_FALSE(layer->framebufferOnly);
    EXPECT_EQ(layer->drawableWidth, surface->systemWidth);
    EXPECT_EQ(layer->drawableHeight, surface->systemHeight);
    EXPECT_GT(surface->systemWidth, 0u);
    EXPECT_NE(surface->engineColorBuffer, nullptr);
    EXPECT_NE(surface->engineDepthBuffer, nullptr);
    EXPECT_EQ(surface->systemColorBuffer, nullptr) << "at the screen's size the engine draws into the drawable itself";

    gPlayerLoopCallbacks[kCanvasManagerRenderOverlays] = &NoteFrame;
    const int handedOut = layer->drawablesHandedOut;
    const int frames = 3;
    for (int i = 0; i < frames; ++i)
    {
        QuarnRepaint();
        EXPECT_EQ(layer->drawablesHandedOut, handedOut + i + 1) << "one drawable a frame";
        EXPECT_EQ(surface->drawable, nullptr) << "the frame's end lets the drawable go";
        EXPECT_EQ(QuarnGetCommandBufferMetal(), nullptr) << "the frame's buffer is handed on";
    }
    ASSERT_EQ(s_Frames.size(), size_t(frames));
    for (int i = 0; i < frames; ++i)
    {
        SCOPED_TRACE(i);
        const FrameSeen& seen = s_Frames[size_t(i)];
        if (i > 0)
        {
            EXPECT_EQ(seen.frame, s_Frames[size_t(i) - 1].frame + 1) << "the frame counter counts each frame";
        }
        ASSERT_NE(seen.buffer, nullptr);
        EXPECT_TRUE(seen.buffer->IsCommitted());
        ASSERT_EQ(seen.buffer->PresentedDrawables().size(), 1u);
        seen.buffer->WaitUntilCompleted();
        EXPECT_TRUE(seen.buffer->errors.empty()) << seen.buffer->errors[0];
    }
    EXPECT_NE(s_Frames[0].buffer, s_Frames[1].buffer);
    EXPECT_NE(s_Frames[0].buffer->PresentedDrawables()[0], s_Frames[1].buffer->PresentedDrawables()[0]);
    EXPECT_EQ(metal::buffer::g_SafeFrame.load(), s_Frames.back().frame) << "the completion reports the last frame";
}
} // namespace
