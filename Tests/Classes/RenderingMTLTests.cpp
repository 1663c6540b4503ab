#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Quarn/DisplaySurface.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingMTL.h"
#include "Platform/Metal/Metal.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
// Owns the device, the layer and one surface description, and checks after each test that the
// number of live Metal objects is back where it began.
class MetalSurfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QuarnTest::SetRecordingMetalEngine(&engine);
        // Counted before the device and layer are made, so both must be released again for the
        // final comparison to hold.
        baseline = MTLStandInLiveObjects();
        device = new MTLDevice;
        layer = new CAMetalLayer;
        layer->drawableWidth = 640;
        layer->drawableHeight = 1136;
        // Value-initialised, so that the create and destroy calls never read a field left
        // indeterminate.
        s = QuarnDisplaySurfaceMTL{};
        s.api = apiMetal;
        s.layer = layer;
        s.device = device;
        s.systemWidth = 640;
        s.systemHeight = 1136;
    }
    void TearDown() override
    {
        // Goes against the order of Build: the engine's buffers refer to the textures, so they go
        // first.
        DestroyQuarnRenderBuffersMTL(&s);
        DestroySharedDepthbufferMTL(&s);
        DestroyRenderingSurfaceMTL(&s);
        DestroySystemRenderingSurfaceMTL(&s);
        TeardownRenderingMTL(&s);
        MTLRelease(engine.frameBuffer);
        MTLRelease(layer);
        MTLRelease(device);
        EXPECT_EQ(MTLStandInLiveObjects(), baseline) << "every texture and drawable released";
        QuarnTest::SetRecordingMetalEngine(nullptr);
    }
    // Creates the parts in dependency order, since the engine's buffers wrap the textures made
    // before them. The system size stays 640x1136, so passing that size means no separate target,
    // and any other size, such as 320x480, creates one.
    void Build(uint32_t targetWidth, uint32_t targetHeight, int samples)
    {
        s.targetWidth = targetWidth;
        s.targetHeight = targetHeight;
        s.sampleCount = samples;
        CreateSystemRenderingSurfaceMTL(&s);
        CreateRenderingSurfaceMTL(&s);
        CreateSharedDepthbufferMTL(&s);
        CreateQuarnRenderBuffersMTL(&s);
    }
    // Swapping leaves the engine's log empty, so the next expectation starts from here.
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(engine.calls);
        return calls;
    }

    QuarnTest::RecordingMetalEngine engine;
    int baseline = 0;
    MTLDevice* device = nullptr;
    CAMetalLayer* layer = nullptr;
    QuarnDisplaySurfaceMTL s;
};

TEST_F(MetalSurfaces, ATargetWithMultisamplingMakesItsTexturesAndBlitsIntoTheDrawable)
{
    Build(320, 480, 4);
    // Each entry ends in the sample count. The first texture is the single-sample target that the
    // multisampled colour texture resolves into; the other three have 4 samples.
    EXPECT_THAT(device->textureLog, ::testing::ElementsAre("2 320x480 80 1", "4 320x480 80 4", "4 320x480 252 4", "4 320x480 253 4"));
    EXPECT_EQ(s.targetColorTexture->label, "targetColorRT");
    EXPECT_EQ(s.targetAAColorTexture->label, "targetAAColorRT");
    EXPECT_EQ(s.colorFormat, 80u);
    EXPECT_FALSE(layer->framebufferOnly);
    EXPECT_FALSE(layer->presentsWithTransaction);
    EXPECT_TRUE(layer->drawsAsynchronously);
    EXPECT_EQ(layer->device, device);
    EXPECT_THAT(std::vector<float>(layer->backgroundColor, layer->backgroundColor + 4), ::testing::ElementsAre(0, 0, 0, 1));
    // The engine's pair has the target's size and samples. The system pair has the drawable's size
    // and one sample, and is a dummy because no drawable has been acquired yet.
    EXPECT_THAT(TakeCalls(), ::testing::ElementsAre("color 320x480x4", "depth 320x480x4", "dummy color 640x1136x1",
                                                    "dummy depth 640x1136x1"));
    EXPECT_EQ(QuarnTest::RecordedMetal(s.engineColorBuffer)->texture, s.targetAAColorTexture);
    EXPECT_EQ(QuarnTest::RecordedMetal(s.engineColorBuffer)->second, s.targetColorTexture) << "resolves into the target";

    PrepareRenderingMTL(&s);
    EXPECT_EQ(QuarnTest::RecordedMetal(s.systemColorBuffer)->texture, s.systemColorTexture) << "the system surface shows the drawable";
    EXPECT_EQ(s.systemColorTexture, s.drawable->texture);
    PreparePresentMTL(&s);
    // The log covers both calls since the last take: preparing re-points the system colour buffer
    // at the drawable, and presenting copies the resolved target, not the multisampled texture,
    // scaling 320x480 up to 640x1136.
    EXPECT_THAT(TakeCalls(), ::testing::ElementsAre("color 640x1136x1", "default color depth", "default color dummy depth",
                                                    "bind color dummy depth", "blit targetColorRT 320x480 to 640x1136"));
}

TEST_F(MetalSurfaces, WithoutATargetTheEngineDrawsIntoEachFramesDrawable)
{
    struct Case
    {
        int samples;
    };
    for (const Case& c : {Case{1}, Case{4}})
    {
        // The target equals the system size, so neither a target texture nor a system pair is
        // made, whatever the sample count.
        Build(640, 1136, c.samples);
        EXPECT_EQ(s.targetColorTexture, nullptr);
        EXPECT_EQ(s.systemColorBuffer, nullptr);
        EXPECT_EQ(s.systemDepthBuffer, nullptr);
        std::vector<MTLTexture*> shown;
        for (int frame = 0; frame < 2; ++frame)
        {
            PrepareRenderingMTL(&s);
            const QuarnTest::RecordedMetalSurface* engineColor = QuarnTest::RecordedMetal(s.engineColorBuffer);
            // With 4 samples the engine keeps drawing into the same multisampled texture and only
            // the resolve destination changes by frame; with 1 sample the drawing texture itself
            // changes.
            if (c.samples > 1)
            {
                EXPECT_EQ(engineColor->texture, s.targetAAColorTexture);
                EXPECT_EQ(engineColor->second, s.systemColorTexture) << "the multisample texture resolves into the drawable";
            }
            else
            {
                EXPECT_EQ(engineColor->texture, s.systemColorTexture);
                EXPECT_EQ(engineColor->second, nullptr);
            }
            MTLRetain(s.systemColorTexture); // kept alive so that the next frame's cannot take its address
            shown.push_back(s.systemColorTexture);
            PreparePresentMTL(&s);
            // Gives up the drawable, so that the next PrepareRenderingMTL has to acquire another.
            TeardownRenderingMTL(&s);
            EXPECT_EQ(s.drawable, nullptr);
            EXPECT_EQ(s.systemColorTexture, nullptr);
        }
        EXPECT_NE(shown[0], shown[1]) << "re-pointed at every frame's drawable";
        for (MTLTexture* texture : shown)
            MTLRelease(texture);
        for (const std::string& call : TakeCalls())
            EXPECT_EQ(call.find("blit"), std::string::npos) << call;
        // The next case builds with another sample count and must not start from this one's
        // buffers.
        DestroyQuarnRenderBuffersMTL(&s);
        DestroySharedDepthbufferMTL(&s);
        DestroyRenderingSurfaceMTL(&s);
    }
}

TEST_F(MetalSurfaces, ARebuildWithoutATargetDestroysTheSystemSurfacesOfTheEarlierOne)
{
    Build(320, 480, 1);
    ASSERT_NE(s.systemColorBuffer, nullptr);
    TakeCalls();
    // Built over the earlier surfaces with no destroy in between, so the creation step itself has
    // to drop the system pair that is no longer needed.
    Build(640, 1136, 1);
    EXPECT_EQ(s.systemColorBuffer, nullptr);
    EXPECT_EQ(s.systemDepthBuffer, nullptr);
    EXPECT_THAT(TakeCalls(), ::testing::IsSupersetOf({"destroy dummy color", "destroy dummy depth"}));
}

TEST_F(MetalSurfaces, EachCommittedFrameReportsItsNumberFromTheCompletionThread)
{
    Build(640, 1136, 1);
    TakeCalls();
    // Stands for the frame's command buffer, which carries the present and the completion report.
    engine.frameBuffer = new MTLCommandBuffer;
    PrepareFrameRenderingMTL(&s);
    const std::vector<std::string> start = TakeCalls();
    ASSERT_EQ(start.size(), 1u);
    // The number is read from the log, so the test does not depend on how many frames ran before
    // it. Parsing stops at the first character that is no digit, and the next line checks the
    // whole text.
    const uint32_t frame = uint32_t(std::stoul(start[0].substr(std::string("start frame ").size())));
    EXPECT_EQ(start[0], "start frame " + std::to_string(frame) + " dummy color depth");

    PrepareRenderingMTL(&s);
    PresentMTL(&s);
    // The present is queued on the command buffer before the commit, which happens in
    // TeardownFrameRenderingMTL.
    EXPECT_THAT(engine.frameBuffer->PresentedDrawables(), ::testing::ElementsAre(s.drawable));
    TeardownRenderingMTL(&s);
    TeardownFrameRenderingMTL();
    EXPECT_TRUE(engine.frameBuffer->IsCommitted());
    engine.frameBuffer->WaitUntilCompleted();
    {
        // The completion thread writes these lists, so they are read under its lock.
        std::lock_guard<std::mutex> lock(engine.finishedLock);
        EXPECT_THAT(engine.finishedFrames, ::testing::ElementsAre(frame));
        ASSERT_EQ(engine.finishedThreads.size(), 1u);
        EXPECT_NE(engine.finishedThreads[0], std::this_thread::get_id());
    }

    // A frame without a command buffer commits nothing.
    MTLRelease(engine.frameBuffer);
    engine.frameBuffer = nullptr;
    TakeCalls();
    PrepareFrameRenderingMTL(&s);
    EXPECT_EQ(TakeCalls().front(), "start frame " + std::to_string(frame + 1) + " color depth") << "the re-pointed engine pair";
    TeardownFrameRenderingMTL();
    EXPECT_THAT(TakeCalls(), ::testing::ElementsAre("prepare end frame"));
    // Still the one report from the committed frame, although the frame number itself moved on.
    EXPECT_EQ(engine.finishedFrames.size(), 1u);
}
} // namespace
