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

namespace
{
// The engine's Metal surfaces as the shell's calls leave them.
struct FakeSurface
{
    std::string kind;
    MTLTexture* texture = nullptr;
    MTLTexture* second = nullptr;
    QuarnSurfaceDescMTL desc = {};
};

struct MetalEngine
{
    std::vector<std::unique_ptr<FakeSurface>> surfaces;
    std::vector<std::string> calls;
    MTLCommandBuffer* frameBuffer = nullptr;
    std::mutex finishedLock;
    std::vector<uint32_t> finishedFrames;
    std::vector<std::thread::id> finishedThreads;

    RenderSurfaceBase* Update(RenderSurfaceBase* existing, const std::string& kind, MTLTexture* texture, MTLTexture* second,
                              const QuarnSurfaceDescMTL* desc)
    {
        FakeSurface* surface = reinterpret_cast<FakeSurface*>(existing);
        if (surface == nullptr)
        {
            surfaces.push_back(std::make_unique<FakeSurface>());
            surface = surfaces.back().get();
        }
        surface->kind = kind;
        surface->texture = texture;
        surface->second = second;
        surface->desc = *desc;
        calls.push_back(kind + " " + std::to_string(desc->width) + "x" + std::to_string(desc->height) + "x" +
                        std::to_string(desc->samples));
        return reinterpret_cast<RenderSurfaceBase*>(surface);
    }
};
MetalEngine* gEngine = nullptr;

FakeSurface* Fake(RenderSurfaceBase* surface)
{
    return reinterpret_cast<FakeSurface*>(surface);
}
} // namespace

extern "C" {
RenderSurfaceBase* QuarnCreateExternalColorSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* secondTexture,
                                                      const QuarnSurfaceDescMTL* desc)
{
    return gEngine->Update(surface, "color", texture, secondTexture, desc);
}
RenderSurfaceBase* QuarnCreateExternalDepthSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* secondTexture,
                                                      const QuarnSurfaceDescMTL* desc)
{
    return gEngine->Update(surface, "depth", texture, secondTexture, desc);
}
RenderSurfaceBase* QuarnCreateDummySurfaceMTL(RenderSurfaceBase* surface, int isColor, const QuarnSurfaceDescMTL* desc)
{
    return gEngine->Update(surface, isColor ? "dummy color" : "dummy depth", nullptr, nullptr, desc);
}
void QuarnDestroyExternalSurfaceMTL(RenderSurfaceBase* surface)
{
    gEngine->calls.push_back("destroy " + Fake(surface)->kind);
}
void QuarnStartMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameNumber)
{
    gEngine->calls.push_back("start frame " + std::to_string(frameNumber) + " " + Fake(color)->kind + " " + Fake(depth)->kind);
}
MTLCommandBuffer* QuarnPrepareEndMetalFrame()
{
    gEngine->calls.push_back("prepare end frame");
    return gEngine->frameBuffer;
}
MTLCommandBuffer* QuarnGetCommandBufferMetal()
{
    return gEngine->frameBuffer;
}
void QuarnFinishedMetalFrame(uint32_t frameNumber)
{
    std::lock_guard<std::mutex> lock(gEngine->finishedLock);
    gEngine->finishedFrames.push_back(frameNumber);
    gEngine->finishedThreads.push_back(std::this_thread::get_id());
}
void QuarnSetAsDefaultFBOMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    gEngine->calls.push_back("default " + (color ? Fake(color)->kind : "null") + " " + (depth ? Fake(depth)->kind : "null"));
}
void QuarnSetFBOMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    gEngine->calls.push_back("bind " + (color ? Fake(color)->kind : "null") + " " + (depth ? Fake(depth)->kind : "null"));
}
void QuarnBlitToSystemFBOMetal(MTLTexture* texture, int srcWidth, int srcHeight, unsigned dstWidth, unsigned dstHeight)
{
    gEngine->calls.push_back("blit " + texture->label + " " + std::to_string(srcWidth) + "x" + std::to_string(srcHeight) + " to " +
                             std::to_string(dstWidth) + "x" + std::to_string(dstHeight));
}
}

namespace
{
class MetalSurfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gEngine = &engine;
        baseline = MTLStandInLiveObjects();
        device = new MTLDevice;
        layer = new CAMetalLayer;
        layer->drawableWidth = 640;
        layer->drawableHeight = 1136;
        s = QuarnDisplaySurfaceMTL{};
        s.api = apiMetal;
        s.layer = layer;
        s.device = device;
        s.systemWidth = 640;
        s.systemHeight = 1136;
    }
    void TearDown() override
    {
        DestroyQuarnRenderBuffersMTL(&s);
        DestroySharedDepthbufferMTL(&s);
        DestroyRenderingSurfaceMTL(&s);
        DestroySystemRenderingSurfaceMTL(&s);
        TeardownRenderingMTL(&s);
        MTLRelease(engine.frameBuffer);
        MTLRelease(layer);
        MTLRelease(device);
        EXPECT_EQ(MTLStandInLiveObjects(), baseline) << "every texture and drawable released";
        gEngine = nullptr;
    }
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
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(engine.calls);
        return calls;
    }

    MetalEngine engine;
    int baseline = 0;
    MTLDevice* device = nullptr;
    CAMetalLayer* layer = nullptr;
    QuarnDisplaySurfaceMTL s;
};

TEST_F(MetalSurfaces, ATargetWithMultisamplingMakesItsTexturesAndBlitsIntoTheDrawable)
{
    Build(320, 480, 4);
    EXPECT_THAT(device->textureLog, ::testing::ElementsAre("2 320x480 80 1", "4 320x480 80 4", "4 320x480 252 4", "4 320x480 253 4"));
    EXPECT_EQ(s.targetColorTexture->label, "targetColorRT");
    EXPECT_EQ(s.targetAAColorTexture->label, "targetAAColorRT");
    EXPECT_EQ(s.colorFormat, 80u);
    EXPECT_FALSE(layer->framebufferOnly);
    EXPECT_FALSE(layer->presentsWithTransaction);
    EXPECT_TRUE(layer->drawsAsynchronously);
    EXPECT_EQ(layer->device, device);
    EXPECT_THAT(std::vector<float>(layer->backgroundColor, layer->backgroundColor + 4), ::testing::ElementsAre(0, 0, 0, 1));
    EXPECT_THAT(TakeCalls(), ::testing::ElementsAre("color 320x480x4", "depth 320x480x4", "dummy color 640x1136x1",
                                                    "dummy depth 640x1136x1"));
    EXPECT_EQ(Fake(s.engineColorBuffer)->texture, s.targetAAColorTexture);
    EXPECT_EQ(Fake(s.engineColorBuffer)->second, s.targetColorTexture) << "resolves into the target";

    PrepareRenderingMTL(&s);
    EXPECT_EQ(Fake(s.systemColorBuffer)->texture, s.systemColorTexture) << "the system surface shows the drawable";
    EXPECT_EQ(s.systemColorTexture, s.drawable->texture);
    PreparePresentMTL(&s);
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
        Build(640, 1136, c.samples);
        EXPECT_EQ(s.targetColorTexture, nullptr);
        EXPECT_EQ(s.systemColorBuffer, nullptr);
        EXPECT_EQ(s.systemDepthBuffer, nullptr);
        std::vector<MTLTexture*> shown;
        for (int frame = 0; frame < 2; ++frame)
        {
            PrepareRenderingMTL(&s);
            const FakeSurface* engineColor = Fake(s.engineColorBuffer);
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
            TeardownRenderingMTL(&s);
            EXPECT_EQ(s.drawable, nullptr);
            EXPECT_EQ(s.systemColorTexture, nullptr);
        }
        EXPECT_NE(shown[0], shown[1]) << "re-pointed at every frame's drawable";
        for (MTLTexture* texture : shown)
            MTLRelease(texture);
        for (const std::string& call : TakeCalls())
            EXPECT_EQ(call.find("blit"), std::string::npos) << call;
        DestroyQuarnRenderBuffersMTL(&s);
        DestroySharedDepthbufferMTL(&s);
        DestroyRenderingSurfaceMTL(&s);
    }
}

TEST_F(MetalSurfaces, EachCommittedFrameReportsItsNumberFromTheCompletionThread)
{
    Build(640, 1136, 1);
    TakeCalls();
    engine.frameBuffer = new MTLCommandBuffer;
    PrepareFrameRenderingMTL(&s);
    const std::vector<std::string> start = TakeCalls();
    ASSERT_EQ(start.size(), 1u);
    const uint32_t frame = uint32_t(std::stoul(start[0].substr(std::string("start frame ").size())));
    EXPECT_EQ(start[0], "start frame " + std::to_string(frame) + " dummy color depth");

    PrepareRenderingMTL(&s);
    PresentMTL(&s);
    EXPECT_THAT(engine.frameBuffer->PresentedDrawables(), ::testing::ElementsAre(s.drawable));
    TeardownRenderingMTL(&s);
    TeardownFrameRenderingMTL();
    EXPECT_TRUE(engine.frameBuffer->IsCommitted());
    engine.frameBuffer->WaitUntilCompleted();
    {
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
    EXPECT_EQ(engine.finishedFrames.size(), 1u);
}
} // namespace
