/*
 * Checks the render-target half of the Metal device by driving it with binds, clears, grabs and
 * readbacks, then inspecting the passes it recorded. Binding only stores the target in the metal
 * globals; the first clear opens the pass and becomes its load action, and binding a different
 * target ends it. Descriptors and encoder calls can be read as soon as the pass is open, but
 * texture bytes are valid only after the command buffer has been committed and completed. A test
 * that looks at a buffer after the device has committed it must hold its own reference.
 */
#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"

#include <vector>

#include "Runtime/Graphics/Image.h"

namespace
{
// The result is as long as one pixel of the texture's format, 4 bytes for RGBA8 and 8 for
// RGBA16Float, so expected values must be written in that layout. Coordinates are those of the
// chosen level. With a region one texel wide, the pixel size also serves as the row stride.
std::vector<uint8_t> TexturePixel(MTLTexture* texture, uint32_t x, uint32_t y, uint32_t level = 0)
{
    std::vector<uint8_t> bytes(MTLPixelFormatBytes(texture->descriptor.pixelFormat));
    EXPECT_TRUE(texture->GetBytes(bytes.data(), uint32_t(bytes.size()), MTLRegionMake2D(x, y, 1, 1), level));
    return bytes;
}

// Searches from the newest encoder back and steps over blit encoders, for which the cast gives
// null. The tests dereference the result directly, so a clear must have opened a pass in this
// buffer first.
MTLRenderCommandEncoder* LastPass(MTLCommandBuffer* buffer)
{
    for (auto it = buffer->Encoders().rbegin(); it != buffer->Encoders().rend(); ++it)
        if (auto* pass = dynamic_cast<MTLRenderCommandEncoder*>(*it))
            return pass;
    return nullptr;
}
} // namespace

// Each test starts inside frame 1 with a command buffer current, so a clear can open a pass on the
// back buffer without any bind.
class MetalRenderTargets : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        CreateDevice();
        StartShellFrame(1);
    }
};

TEST_F(MetalRenderTargets, AClearRightAfterBindingIsThePassesLoadActionAndAScreenshotReadsItBack)
{
    ClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    MTLCommandBuffer* buffer = metal::g_CurrentCommandBuffer;
    MTLRetain(buffer); // the device lets go of it once committed
    ASSERT_EQ(buffer->Encoders().size(), 1u);
    const MTLRenderPassDescriptor& pass = LastPass(buffer)->pass;
    EXPECT_EQ(pass.colorAttachments[0].texture, m_DrawableColor.texture);
    EXPECT_EQ(pass.colorAttachments[0].loadAction, MTLLoadActionClear);
    EXPECT_EQ(pass.colorAttachments[0].storeAction, MTLStoreActionStore);
    // The frame start marked the depth as not to be loaded.
    EXPECT_EQ(pass.depthAttachment.loadAction, MTLLoadActionDontCare);
    // The clear was absorbed by the load action, so no quad was requested for it.
    EXPECT_EQ(metal::g_ClearQuadRequests, 0);
    EXPECT_EQ(LastPass(buffer)->calls, (std::vector<std::string>{"viewport 0 0 320 480", "scissor 0 0 320 480"}));

    std::vector<uint8_t> rgba(320 * 480 * 4);
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, 320, 480, rgba.data()));
    // Samples the first pixel, the last one, and column 17 of row 240. The clear's 0.5 becomes
    // 127.5 in bytes and reads back as 128, and 0.25 becomes 63.75 and reads back as 64.
    for (size_t at : {size_t(0), rgba.size() - 4, size_t(4 * (320 * 240 + 17))})
        EXPECT_EQ((std::vector<uint8_t>(rgba.begin() + at, rgba.begin() + at + 4)),
                  (std::vector<uint8_t>{255, 128, 64, 255}));
    // The screenshot committed the frame's buffer and made a fresh one current.
    EXPECT_TRUE(buffer->IsCommitted());
    EXPECT_NE(metal::g_CurrentCommandBuffer, buffer);
    MTLRelease(buffer);

    // A clear once the pass is open is a quad for the draw path.
    ClearColor(0, 0, 0, 1);
    // The screenshot closed the earlier pass, so the first of these two clears opens a new one
    // through its load action. Just the second finds a pass open, which is why the count is 1 and
    // not 2.
    ClearColor(0, 0, 0, 1);
    EXPECT_EQ(metal::g_ClearQuadRequests, 1);
}

// A multisampled colour surface owns two textures: the 4-sample one that is drawn into and a
// single-sample secondTexture that the resolve fills. The resolve is the only way the picture
// reaches secondTexture, so it has to win over the discard mark.
TEST_F(MetalRenderTargets, AMultisampledSurfaceResolvesEvenWhenMarkedForDiscard)
{
    RenderSurfaceMetal* target = NewColorTarget(8, 8, 0, 4, 7);
    ASSERT_NE(target->secondTexture, nullptr);
    EXPECT_EQ(target->texture->descriptor.textureType, MTLTextureType2DMultisample);
    EXPECT_EQ(target->texture->descriptor.sampleCount, 4u);
    EXPECT_EQ(target->secondTexture->descriptor.sampleCount, 1u);
    Bind(target);
    // Has to be set before the clear, because the store action is fixed in the descriptor when the
    // pass opens.
    target->storeDiscard = 1;
    ClearColor(0, 1, 0, 1);
    EXPECT_EQ(LastPass(metal::g_CurrentCommandBuffer)->pass.colorAttachments[0].storeAction,
              MTLStoreActionMultisampleResolve);
    // Leaving the target ends its pass, and the resolve takes place at that end.
    Bind(&metal::g_BackBufferColorSurface, &metal::g_BackBufferDepthSurface);
    // From here the buffer is the test's to commit, wait for and release. Reading the resolved
    // pixel before the wait would see the texture too early.
    MTLCommandBuffer* buffer = metal::PrepareEndFrame();
    buffer->Commit();
    buffer->WaitUntilCompleted();
    EXPECT_EQ(TexturePixel(target->secondTexture, 7, 7), (std::vector<uint8_t>{0, 255, 0, 255}));
    MTLRelease(buffer);
}

// The stencil is expected to follow the depth store action in each case. Multisampled depth is not
// stored even when it is kept, while the multisampled colour is resolved.
TEST_F(MetalRenderTargets, SurfacesMarkedForDiscardAreNotStoredOnceAndMultisampledDepthNeverIs)
{
    struct Case
    {
        const char* name;
        int samples;
        uint8_t discard;
        MTLStoreAction color, depth;
    };
    const Case cases[] = {
        {"kept", 1, 0, MTLStoreActionStore, MTLStoreActionStore},
        {"discarded", 1, 1, MTLStoreActionDontCare, MTLStoreActionDontCare},
        {"multisampled, kept", 4, 0, MTLStoreActionMultisampleResolve, MTLStoreActionDontCare},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceMetal* color = NewColorTarget(8, 8, 0, c.samples, 0);
        RenderSurfaceHandle depthHandle = m_Device->CreateRenderDepthSurface(TextureID(), 8, 8, c.samples, kTexDim2D, 2, 0);
        m_Targets.push_back(depthHandle);
        auto* depth = static_cast<RenderSurfaceMetal*>(depthHandle.object);
        // For a depth surface secondTexture is the separate stencil texture, not a resolve target
        // as it is for colour.
        ASSERT_NE(depth->secondTexture, nullptr);
        color->storeDiscard = c.discard;
        depth->storeDiscard = c.discard;
        Bind(color, depth);
        ClearColor(0, 0, 0, 1);
        const MTLRenderPassDescriptor& pass = LastPass(metal::g_CurrentCommandBuffer)->pass;
        EXPECT_EQ(pass.colorAttachments[0].storeAction, c.color);
        EXPECT_EQ(pass.depthAttachment.storeAction, c.depth);
        EXPECT_EQ(pass.stencilAttachment.storeAction, c.depth);

        // The mark lasts one pass: the next pass on the same surfaces stores them again.
        Bind(&metal::g_BackBufferColorSurface, &metal::g_BackBufferDepthSurface);
        ClearColor(0, 0, 0, 1);
        Bind(color, depth);
        ClearColor(0, 0, 0, 1);
        const MTLRenderPassDescriptor& again = LastPass(metal::g_CurrentCommandBuffer)->pass;
        // The expectation depends on the sample count alone and ignores c.discard: the "discarded"
        // case goes from DontCare in the first pass to Store in this one.
        EXPECT_EQ(again.colorAttachments[0].storeAction, c.samples > 1 ? MTLStoreActionMultisampleResolve : MTLStoreActionStore);
        EXPECT_EQ(again.depthAttachment.storeAction, c.samples > 1 ? MTLStoreActionDontCare : MTLStoreActionStore);
        // Ends the pass on this case's surfaces, so the next case starts from the back buffer.
        Bind(&metal::g_BackBufferColorSurface, &metal::g_BackBufferDepthSurface);
    }
}

// Only level 0 is ever drawn, so the content of the last level tells whether the chain was
// generated.
TEST_F(MetalRenderTargets, MipsAreGeneratedAtThePassesEndOnlyWhenAskedTo)
{
    struct Case
    {
        uint32_t flags;
        bool generated;
    };
    for (const Case& c : {Case{kMetalSurfaceMipmap | kMetalSurfaceAutoGenMips, true}, Case{kMetalSurfaceMipmap, false}})
    {
        SCOPED_TRACE(c.flags);
        RenderSurfaceMetal* target = NewColorTarget(4, 4, c.flags, 1, 7);
        // 4x4, 2x2 and 1x1 make three levels.
        ASSERT_EQ(target->texture->descriptor.mipmapLevelCount, 3u);
        Bind(target);
        ClearColor(1, 0, 0, 1);
        // Generation is tied to the end of the pass, and this bind ends it. No clear follows, so
        // the back buffer adds no encoder to the count below.
        Bind(&metal::g_BackBufferColorSurface);
        MTLCommandBuffer* buffer = metal::PrepareEndFrame();
        // The render pass is one encoder and the mip generation, when asked for, is a second one
        // after it.
        EXPECT_EQ(buffer->Encoders().size(), c.generated ? 2u : 1u);
        buffer->Commit();
        buffer->WaitUntilCompleted();
        // Level 2 is a single texel: red when it was reduced from level 0, still zero when nothing
        // wrote it.
        EXPECT_EQ(TexturePixel(target->texture, 0, 0, 2),
                  c.generated ? (std::vector<uint8_t>{255, 0, 0, 255}) : (std::vector<uint8_t>{0, 0, 0, 0}));
        MTLRelease(buffer);
        // The buffer above has been committed, so the next case needs a new frame to record into.
        metal::StartFrameRendering();
    }
}

TEST_F(MetalRenderTargets, BindingTheSameAttachmentsAgainKeepsThePassOpen)
{
    RenderSurfaceMetal* target = NewColorTarget(16, 16, 0, 1, 7);
    Bind(target);
    ClearColor(0, 0, 1, 1);
    MTLRenderCommandEncoder* pass = metal::g_CurrentEncoder;
    ASSERT_NE(pass, nullptr);
    // Read after the first bind and clear, so that any increase can come only from the repeated
    // bind.
    const int changes = m_Device->GetFrameStats().GetStateStats().counters[0];
    Bind(target);
    EXPECT_EQ(metal::g_CurrentEncoder, pass);
    EXPECT_FALSE(pass->IsEnded());
    EXPECT_EQ(metal::g_QuarnFBOState, kFBOPassOpen);
    EXPECT_EQ(m_Device->GetFrameStats().GetStateStats().counters[0], changes);
    // Another mip level is another target.
    Bind(target, nullptr, 1);
    // The bind alone ends the pass; it does not wait for the next clear.
    EXPECT_TRUE(pass->IsEnded());
}

// Level 2 of a 256x128 surface is 256/4 by 128/4, so 64x32. Viewport and scissor must follow the
// bound level and not the size of the base level.
TEST_F(MetalRenderTargets, AMipLevelSizesViewportAndScissor)
{
    RenderSurfaceMetal* target = NewColorTarget(256, 128, kMetalSurfaceMipmap, 1, 7);
    Bind(target, nullptr, 2);
    EXPECT_EQ((std::vector<int>(metal::g_QuarnFBOSetup.viewport, metal::g_QuarnFBOSetup.viewport + 4)),
              (std::vector<int>{0, 0, 64, 32}));
    EXPECT_EQ((std::vector<int>(metal::g_QuarnFBOSetup.scissor, metal::g_QuarnFBOSetup.scissor + 4)),
              (std::vector<int>{0, 0, 64, 32}));
    m_Device->SetScissorRect(1, 2, 3, 4);
    // Restores the full rectangle of the bound level. A different rectangle is set first so that
    // the restore can be seen.
    m_Device->DisableScissor();
    EXPECT_EQ((std::vector<int>(metal::g_QuarnFBOSetup.scissor, metal::g_QuarnFBOSetup.scissor + 4)),
              (std::vector<int>{0, 0, 64, 32}));
    ClearColor(0, 0, 0, 0);
    EXPECT_EQ(LastPass(metal::g_CurrentCommandBuffer)->pass.colorAttachments[0].level, 2u);
    // The setup is sent when the pass opens, so the short-lived 1 2 3 4 rectangle, set while no
    // pass was open, never reaches the encoder.
    EXPECT_EQ(LastPass(metal::g_CurrentCommandBuffer)->calls,
              (std::vector<std::string>{"viewport 0 0 64 32", "scissor 0 0 64 32"}));
}

// The surface is much taller than the area read, so the wrong end is easy to tell: the top would
// give 0 to 9, while the bottom ten rows, flipped, give 99 down to 90.
TEST_F(MetalRenderTargets, ReadbackReadsTheRowsFromTheBottomAndFlipsThem)
{
    RenderSurfaceMetal* target = NewColorTarget(10, 100, 0, 1, 7);
    // Row r of the texture holds r in every byte, written after the pass's clear has run.
    std::vector<uint8_t> rows(10 * 100 * 4);
    // A row is 10 pixels of 4 bytes, so 40 bytes.
    for (int r = 0; r < 100; ++r)
        std::fill(rows.begin() + r * 40, rows.begin() + (r + 1) * 40, uint8_t(r));
    Bind(target);
    ClearColor(0, 0, 0, 0);
    // The work runs when the buffer executes, not here. rows is captured by value, so the closure
    // carries its own copy of the pixels.
    metal::g_CurrentCommandBuffer->Record([target, rows] {
        target->texture->ReplaceRegion(MTLRegionMake2D(0, 0, 10, 100), 0, rows.data(), 40);
    });

    std::vector<uint8_t> out(10 * 10 * 4);
    ImageReference image(10, 10, 40, kTexFormatRGBA32, out.data());
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 10, 10, 0, 0));
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(out[row * 40], 99 - row) << row;
    // The readback ends the pass but keeps the target bound and a command buffer current, so
    // drawing can go on with a new pass.
    EXPECT_EQ(metal::g_QuarnFBOState, kFBOBound);
    EXPECT_NE(metal::g_CurrentCommandBuffer, nullptr);
}

// Equal formats are copied by a blit recorded in the current buffer. Differing formats take a path
// that commits the buffer. Both end the pass and leave the source bound, so the next clear opens a
// pass on it again.
TEST_F(MetalRenderTargets, GrabsCopyBetweenEqualFormatsAndConvertBetweenOthers)
{
    RenderSurfaceMetal* source = NewColorTarget(4, 4, 0, 1, 7);   // RGBA8
    RenderSurfaceMetal* same = NewColorTarget(4, 4, 0, 1, 7);
    RenderSurfaceMetal* half = NewColorTarget(4, 4, 0, 1, 2);     // RGBA16Float
    Bind(source);
    ClearColor(1, 0, 0, 1);
    MTLCommandBuffer* buffer = metal::g_CurrentCommandBuffer;
    // The converting grab commits this buffer, and it is still inspected afterwards.
    MTLRetain(buffer);
    m_Device->GrabIntoRenderTexture(RenderSurfaceHandle(same), RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_EQ(metal::g_QuarnFBOState, kFBOBound);
    // The red pass and the copy; the grab did not need a new buffer.
    ASSERT_EQ(buffer->Encoders().size(), 2u);
    EXPECT_EQ(dynamic_cast<MTLBlitCommandEncoder*>(buffer->Encoders()[1])->calls, (std::vector<std::string>{"copy"}));
    // No pass open: nothing to grab.
    m_Device->GrabIntoRenderTexture(RenderSurfaceHandle(half), RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_EQ(half->texture->writesPerLevel[0], 0);

    ClearColor(0, 0, 1, 1);
    m_Device->GrabIntoRenderTexture(RenderSurfaceHandle(half), RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_TRUE(buffer->IsCommitted());
    // Still red although the source was cleared to blue in the same buffer, because the copy was
    // recorded ahead of that clear. The halves below are stored low byte first, so 0x3C00 appears
    // as 0x00, 0x3C.
    EXPECT_EQ(TexturePixel(same->texture, 3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
    // Blue as four halves: 0, 0, 1.0 (0x3C00), 1.0.
    EXPECT_EQ(TexturePixel(half->texture, 2, 2), (std::vector<uint8_t>{0, 0, 0, 0, 0x00, 0x3C, 0x00, 0x3C}));
    MTLRelease(buffer);
}

// Once the target is finished, neither a clear nor an explicit prepare may open a pass again until
// something is bound. The clear must not turn into a quad request either, as there is no encoder
// to draw it with.
TEST_F(MetalRenderTargets, AfterThePassEndsClearsAreSkippedAndSizesAreZero)
{
    RenderSurfaceMetal* target = NewColorTarget(16, 8, 0, 1, 7);
    Bind(target);
    EXPECT_EQ(m_Device->GetCurrentTargetWidth(), 16);
    EXPECT_EQ(m_Device->GetCurrentTargetHeight(), 8);
    ClearColor(0, 0, 0, 1);
    metal::FinishCurrentRenderTarget();
    EXPECT_EQ(m_Device->GetCurrentTargetWidth(), 0);
    EXPECT_EQ(m_Device->GetCurrentTargetHeight(), 0);
    const size_t encoders = metal::g_CurrentCommandBuffer->Encoders().size();
    ClearColor(1, 1, 1, 1);
    metal::PrepareRenderTargetIfNeeded();
    EXPECT_EQ(metal::g_CurrentCommandBuffer->Encoders().size(), encoders);
    EXPECT_EQ(metal::g_ClearQuadRequests, 0);
    EXPECT_TRUE(metal::g_CurrentCommandBuffer->errors.empty());
}

TEST_F(MetalRenderTargets, SurfacesGetTheirPixelFormatsAndTheBackBufferIsNeverDestroyed)
{
    struct Case
    {
        int format;
        uint32_t flags;
        uint32_t pixelFormat;
    };
    // Where a format has an sRGB form, its number is one above the linear one, as in 80 and 81 or
    // 70 and 71.
    for (const Case& c : {Case{0, 0, 80}, Case{0, kMetalSurfaceSRGB, 81}, Case{7, 0, 70}, Case{7, kMetalSurfaceSRGB, 71},
                          Case{2, 0, 115}, Case{16, kMetalSurfaceSRGB, 11}})
        EXPECT_EQ(NewColorTarget(2, 2, c.flags, 1, c.format)->texture->descriptor.pixelFormat, c.pixelFormat)
            << c.format;
    // A dummy surface is a valid object without a texture, so code using surfaces must allow for a
    // null texture.
    EXPECT_EQ(NewColorTarget(2, 2, kMetalSurfaceDummy)->texture, nullptr);

    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, 2, 0);
    auto* depthSurface = static_cast<RenderSurfaceMetal*>(depth.object);
    EXPECT_EQ(depthSurface->texture->descriptor.pixelFormat, MTLPixelFormatDepth32Float);
    ASSERT_NE(depthSurface->secondTexture, nullptr);
    EXPECT_EQ(depthSurface->secondTexture->descriptor.pixelFormat, MTLPixelFormatStencil8);
    m_Device->DestroyRenderSurface(depth);
    EXPECT_FALSE(depth.IsValid());

    RenderSurfaceHandle back(&metal::g_BackBufferColorSurface);
    // The back-buffer surfaces are globals that outlive any handle, so the call leaves the handle
    // valid, whereas the depth handle above was reset.
    m_Device->DestroyRenderSurface(back);
    EXPECT_TRUE(back.IsValid());
}
