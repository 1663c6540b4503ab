/*
 * Creates a Metal device through a fixture's shell and checks creation, the frame cycle,
 * fixed-function state and the capability record against exact values. Results are read from the
 * device's getters, from the shell's counters and from globals such as gGraphicsCaps and the
 * metal:: surfaces, so several tests first plant values there to tell a fresh write from a
 * leftover. Frame tests pair StartShellFrame(n) with EndShellFrame(n) when the command buffer has
 * to be handed back. Completion tests hold command buffers first, so that the moment a frame
 * finishes is under the test's control.
 */
#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"

#include <limits>

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LogCapture.h"

TEST_F(MetalDeviceTest, CreationLogsTheScreenAndFillsTheCapabilities)
{
    // Set to true beforehand, so that the false expected below can only come from device creation
    // and not from a default.
    gGraphicsCaps.forwardShadowFlag = true;
    LogCapture log;
    ASSERT_NE(CreateDevice(), nullptr);
    // The order matters: the screen size is logged before the capabilities are filled. Console
    // text and log entries are counted apart, so two printed lines still go with an entry count of
    // 0.
    EXPECT_EQ(log.ConsoleText(), "Init: screen size 320x480\nInitializing Metal device caps\n");
    EXPECT_FALSE(gGraphicsCaps.forwardShadowFlag) << "no screen-space shadow collection";
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ((std::vector<int>(m_Shell.windowRect, m_Shell.windowRect + 4)), (std::vector<int>{0, 0, 320, 480}));
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererMetal);
    EXPECT_TRUE(m_Device->IsThreadable());
    EXPECT_EQ(m_Device->GetMaxBufferedFrames(), -1);
    EXPECT_EQ(m_Device->GetFramebufferDepthFormat(), 2);
    EXPECT_EQ(m_Device->GetNativeGfxDevice(), m_Shell.device);
    EXPECT_EQ(gGraphicsCaps.rendererName, m_Shell.device->name);
    EXPECT_EQ(gGraphicsCaps.vendorName, "Apple");
    EXPECT_EQ(gGraphicsCaps.maxTextureSize, 4096);
    EXPECT_EQ(gGraphicsCaps.maxMRTs, 4);
    EXPECT_TRUE(gGraphicsCaps.supportsTextureFormat[kTexFormatPVRTC_RGBA4]);
    EXPECT_FALSE(gGraphicsCaps.supportsTextureFormat[kTexFormatDXT5]);
    // Formats 8 and 9 sit on either side of a gap in the supported set, so an index off by one
    // would fail here.
    EXPECT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[8]);
    EXPECT_FALSE(gGraphicsCaps.supportsRenderTextureFormat[9]);

    // The white stream and the fog constants.
    float ones[4];
    // Copies 16 bytes, the first four floats of the stream, so the buffer must be readable by the
    // CPU as soon as the device exists.
    std::memcpy(ones, m_Device->GetWhiteBuffer()->Contents(), sizeof(ones));
    EXPECT_EQ((std::vector<float>(ones, ones + 4)), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(m_Device->GetFogBuffer()->Length(), 32768u);
    EXPECT_EQ(m_Device->GetFogBuffer()->label, "FogConstantBuffer");
    // The back buffer pointers point at the Metal globals.
    EXPECT_EQ(m_Device->GetBackBufferColorSurface().object, &metal::g_BackBufferColorSurface);
    EXPECT_TRUE(metal::g_BackBufferColorSurface.colorSurface);
    EXPECT_FALSE(metal::g_BackBufferDepthSurface.colorSurface);
    EXPECT_TRUE(metal::g_BackBufferDepthSurface.backBuffer);
}

TEST_F(MetalDeviceTest, WithoutADeviceFromTheShellThereIsNoneAndTheCapabilitiesStayUntouched)
{
    // Marker values that differ from what a successful creation writes (4096 and "Apple"), so any
    // write to the record would show.
    gGraphicsCaps.maxTextureSize = 256;
    gGraphicsCaps.vendorName = "before";
    LogCapture log;
    EXPECT_EQ(CreateDevice(false), nullptr);
    // Only the screen line appears. The capabilities line is logged once there is a device to
    // describe.
    EXPECT_EQ(log.ConsoleText(), "Init: screen size 320x480\n");
    EXPECT_EQ(gGraphicsCaps.maxTextureSize, 256);
    EXPECT_EQ(gGraphicsCaps.vendorName, "before");
}

TEST_F(MetalDeviceTest, AWithheldClassLeavesItsGlobalNullSilently)
{
    // Must come before CreateDevice, which is when the class globals are filled from the bundle.
    m_Shell.bundle->withheld.insert("MTLVertexDescriptor");
    LogCapture log;
    CreateDevice();
    EXPECT_EQ(MTLVertexDescriptorClass, nullptr);
    // One missing class must not stop the others from being resolved. This one is an ASSERT
    // because the next line dereferences it.
    ASSERT_NE(MTLTextureDescriptorClass, nullptr);
    EXPECT_EQ(MTLTextureDescriptorClass->name, "MTLTextureDescriptor");
    EXPECT_NE(MTLDepthStencilDescriptorClass, nullptr);
    EXPECT_NE(MTLVertexBufferLayoutDescriptorClass, nullptr);
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(MetalDeviceTest, StartFrameBindsTheBackBufferAloneAtMipZeroFaceZero)
{
    CreateDevice();
    StartShellFrame(1);
    ASSERT_NE(metal::g_CurrentCommandBuffer, nullptr);
    // Kept for two comparisons: ending frame 1 must return this buffer, and frame 2 must run on a
    // different one.
    MTLCommandBuffer* first = metal::g_CurrentCommandBuffer;
    RenderSurfaceMetal* other = NewColorTarget(64, 64, kMetalSurfaceMipmap);
    RenderSurfaceHandle colors[2] = {RenderSurfaceHandle(other), RenderSurfaceHandle(other)};
    // Leaves two colour targets, no depth handle and mip 3 bound at the end of frame 1. Frame 2
    // expects one target and mip 0, so state carried over between frames would be caught.
    m_Device->SetRenderTargets(2, colors, RenderSurfaceHandle(), 3, kCubeFacePX);
    ClearColor(0, 0, 0, 1);
    m_Device->PresentFrame();
    EXPECT_EQ(EndShellFrame(1), first);

    StartShellFrame(2);
    EXPECT_NE(metal::g_CurrentCommandBuffer, nullptr);
    EXPECT_NE(metal::g_CurrentCommandBuffer, first);
    EXPECT_EQ(metal::g_QuarnFBO.colorCount, 1);
    EXPECT_EQ(metal::g_QuarnFBO.color[0], &metal::g_BackBufferColorSurface);
    EXPECT_EQ(metal::g_QuarnFBO.depth, &metal::g_BackBufferDepthSurface);
    EXPECT_EQ(metal::g_QuarnFBO.mipLevel, 0);
    EXPECT_EQ(metal::g_QuarnFBO.face, 0);
    EXPECT_EQ(metal::g_BackBufferColorSurface.texture, m_DrawableColor.texture);
    // The drawable's old contents are never loaded.
    EXPECT_EQ(metal::g_BackBufferColorSurface.loadState, 2);
    EXPECT_EQ(metal::g_BackBufferDepthSurface.loadState, 2);
    // The device's frame number and the buffer code's own counter must both follow the number
    // given to StartShellFrame.
    EXPECT_EQ(m_Device->GetCurrentFrame(), 2);
    EXPECT_EQ(metal::buffer::g_CurFrame, 2);
    // Counts the single PresentFrame call of frame 1; starting frame 2 presents nothing.
    EXPECT_EQ(m_Shell.presents, 1);
}

TEST_F(MetalDeviceTest, TheShellsFrameStartIsAskedOncePerFrameNumber)
{
    CreateDevice();
    StartShellFrame(7);
    m_Device->BeginFrame();
    EXPECT_TRUE(m_Device->IsInsideFrame());
    m_Device->EndFrame();
    EXPECT_FALSE(m_Device->IsInsideFrame());
    // A second BeginFrame within frame 7, after an EndFrame, reopens the frame without asking the
    // shell again. Only the new number 8 raises the count to 2.
    m_Device->BeginFrame();
    EXPECT_EQ(m_Shell.frameStarts, 1);
    EndShellFrame(7);
    StartShellFrame(8);
    m_Device->BeginFrame();
    EXPECT_EQ(m_Shell.frameStarts, 2);
}

TEST_F(MetalDeviceTest, PrepareEndFrameHandsTheBufferOverOnce)
{
    CreateDevice();
    StartShellFrame(1);
    MTLCommandBuffer* buffer = metal::g_CurrentCommandBuffer;
    EXPECT_EQ(metal::PrepareEndFrame(), buffer);
    // The first call clears the global as it returns the buffer, so a repeated call gets null and
    // the same buffer cannot be handed over twice.
    EXPECT_EQ(metal::PrepareEndFrame(), nullptr);
    EXPECT_EQ(metal::g_CurrentCommandBuffer, nullptr);
    // Ownership passed to the caller with the returned pointer, so the test releases it here,
    // where no EndShellFrame does so.
    MTLRelease(buffer);
}

TEST_F(MetalDeviceTest, CompletionOnTheStandInsThreadSetsTheSafeFrame)
{
    CreateDevice();
    // Held before the frame starts, so that the buffer cannot complete until Complete is called.
    // Otherwise the safe frame might already be 41 when it is read as the earlier value.
    MTLCommandBuffer::SetHeld(true);
    StartShellFrame(41);
    MTLCommandBuffer* buffer = EndShellFrame(41);
    ASSERT_NE(buffer, nullptr);
    const int before = metal::buffer::g_SafeFrame.load();
    EXPECT_NE(before, 41);
    buffer->Complete();
    // Completion runs on another thread, so the safe frame may be read only after this wait.
    buffer->WaitUntilCompleted();
    // The hold is a static setting shared by all command buffers, so it is lifted again for later
    // tests.
    MTLCommandBuffer::SetHeld(false);
    EXPECT_EQ(metal::buffer::g_SafeFrame.load(), 41);
}

TEST_F(MetalDeviceTest, AFrameCompletingAfterTheDeviceIsGoneOnlySetsTheSafeFrame)
{
    CreateDevice();
    MTLCommandBuffer::SetHeld(true);
    StartShellFrame(5);
    MTLCommandBuffer* buffer = EndShellFrame(5);
    ASSERT_NE(buffer, nullptr);
    delete m_Device;
    // Cleared so that nothing afterwards uses or deletes the dangling pointer.
    m_Device = nullptr;
    // The completion step now runs with no device, so it may touch only state that outlives it,
    // such as the global safe frame.
    buffer->Complete();
    buffer->WaitUntilCompleted();
    MTLCommandBuffer::SetHeld(false);
    EXPECT_EQ(metal::buffer::g_SafeFrame.load(), 5);
}

TEST_F(MetalDeviceTest, MaterialShininessScalesTo128AndOnlyTheDiffuseAlphaIsKept)
{
    CreateDevice();
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float diffuse[4] = {0.5f, 0.6f, 0.7f, 0.25f};
    // Input is clamped to 0..1 and then multiplied by 128: 2.0 becomes 1 and gives 128, 0.5 gives
    // 64, -1 gives 0. The infinities land on the two bounds.
    const struct
    {
        float given, stored;
    } kShininess[] = {{2.0f, 128.0f}, {0.5f, 64.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f},
                      {std::numeric_limits<float>::infinity(), 128.0f}, {-std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : kShininess)
    {
        m_Device->SetMaterial(ambient, diffuse, ambient, ambient, c.given);
        EXPECT_EQ(m_Device->GetMaterialShininess(), c.stored) << c.given;
    }
    const float* colors = m_Device->GetMaterialColors();
    // Four RGBA groups in argument order. The array passed three times has alpha 0.4 yet comes
    // back with 1.0, while the second group, diffuse, keeps its 0.25.
    EXPECT_EQ((std::vector<float>(colors, colors + 16)),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 1.0f, 0.5f, 0.6f, 0.7f, 0.25f, 0.1f, 0.2f, 0.3f, 1.0f, 0.1f,
                                  0.2f, 0.3f, 1.0f}));
}

TEST_F(MetalDeviceTest, DisabledLightsGoBlackAndPointDownTheAxis)
{
    CreateDevice();
    GfxVertexLight light;
    light.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    light.position = Vector4f(5.0f, 6.0f, 7.0f, 1.0f);
    // Fills all eight slots with a white light, so black found later must have been written by
    // DisableLights.
    for (int i = 0; i < 8; ++i)
        m_Device->SetLight(i, light);
    m_Device->SetLight(8, light); // beyond the maximum: ignored
    m_Device->DisableLights(2);
    EXPECT_EQ(m_Device->GetLightCount(), 2);
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // Light 1 is the last one kept, which pins the boundary: slots 0 and 1 survive, 2 to 7 are
    // reset.
    EXPECT_NE(values.GetVectorParam(kShaderVecLightColor0 + 1).x, 0.0f);
    for (int i = 2; i < 8; ++i)
    {
        const Vector4f& color = values.GetVectorParam(kShaderVecLightColor0 + i);
        // A w of 0 makes this a direction rather than a point, here along positive z.
        const Vector4f& position = values.GetVectorParam(kShaderVecLightPosition0 + i);
        EXPECT_EQ((std::vector<float>{color.x, color.y, color.z, color.w}), (std::vector<float>{0, 0, 0, 0})) << i;
        EXPECT_EQ((std::vector<float>{position.x, position.y, position.z, position.w}),
                  (std::vector<float>{0, 0, 1, 0}))
            << i;
    }
    // A count above the maximum is clamped to 8.
    m_Device->DisableLights(20);
    EXPECT_EQ(m_Device->GetLightCount(), 8);
}

TEST_F(MetalDeviceTest, MatricesKeepTheDeviceProjectionAndRebuildTheModelViewOnlyWhenDirty)
{
    CreateDevice();
    Matrix4x4f projection;
    // Multiples of 0.25 are exact in binary floating point, so the halved sums below can be
    // compared for equality. In column 0, rows 2 and 3 hold 0.75 and 1.0, which gives 0.875.
    for (int i = 0; i < 16; ++i)
        projection.m_Data[i] = float(i + 1) * 0.25f;
    m_Device->SetProjectionMatrix(projection);
    // Depth maps from -1..1 to 0..1: row 2 becomes (row 2 + row 3) / 2.
    const float* device = m_Device->GetDeviceProjectionMatrix();
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_EQ(device[column * 4 + 2], 0.5f * projection.Get(2, column) + 0.5f * projection.Get(3, column));
        EXPECT_EQ(device[column * 4 + 1], projection.Get(1, column));
    }
    // The caller's projection is kept unchanged beside the remapped one, so reading it back never
    // shows the depth change.
    EXPECT_EQ(std::memcmp(m_Device->GetProjectionMatrix(), projection.m_Data, sizeof(projection.m_Data)), 0);

    Matrix4x4f world, view;
    for (int i = 0; i < 16; ++i)
    {
        world.m_Data[i] = float(i % 5) - 1.5f;
        view.m_Data[i] = float((i * 7) % 11) * 0.5f;
    }
    m_Device->SetWorldMatrix(world.m_Data);
    m_Device->SetViewMatrix(view.m_Data);
    // A new view resets the world.
    EXPECT_EQ(std::memcmp(m_Device->GetWorldMatrix(), Matrix4x4f().m_Data, sizeof(world.m_Data)), 0);
    // All three low bits (1 + 2 + 4) are set at this point.
    EXPECT_EQ(m_Device->GetMatrixDirtyMask(), 7u);
    Matrix4x4f deviceProjection, expected;
    std::memcpy(deviceProjection.m_Data, device, sizeof(deviceProjection.m_Data));
    // The view-projection is built from the remapped projection, with the view on the right.
    // memcmp demands identical bits, so the expected product uses the same multiply routine.
    MultiplyMatrices4x4(&deviceProjection, &view, &expected);
    EXPECT_EQ(std::memcmp(m_Device->GetViewProjectionMatrix().m_Data, expected.m_Data, sizeof(expected.m_Data)), 0);

    // Set again because SetViewMatrix replaced the world with the identity; without this the
    // model-view would equal the view.
    m_Device->SetWorldMatrix(world.m_Data);
    float modelView[16];
    m_Device->GetMatrix(modelView);
    MultiplyMatrices4x4(&view, &world, &expected);
    EXPECT_EQ(std::memcmp(modelView, expected.m_Data, sizeof(modelView)), 0);
    // Bits 1 and 2 are clear after the reads above, and bit 4 remains.
    EXPECT_EQ(m_Device->GetMatrixDirtyMask(), 4u);
}

TEST_F(MetalDeviceTest, TheCapabilityRecordHoldsMetalsFixedValues)
{
    ASSERT_NE(CreateDevice(), nullptr);
    // The values are copied when the table is built, so it must follow CreateDevice. Yes-or-no
    // capabilities are compared as 0 or 1.
    const struct
    {
        const char* name;
        int value;
        int expected;
    } numbers[] = {
        {"vendor id", gGraphicsCaps.vendorId, 0},
        {"renderer id", gGraphicsCaps.rendererId, 0},
        {"shader level", gGraphicsCaps.shaderLevel, 30},
        {"fixed-function lights", gGraphicsCaps.maxVertexLights, 8},
        {"anisotropy", gGraphicsCaps.maxAnisotropy, 16},
        {"texture image units", gGraphicsCaps.maxTexImageUnits, 16},
        {"texture coordinates", gGraphicsCaps.maxTexCoords, 16},
        {"texture units", gGraphicsCaps.maxTexUnits, 16},
        {"texture size", gGraphicsCaps.maxTextureSize, 4096},
        {"cube map size", gGraphicsCaps.maxCubeMapSize, 4096},
        {"render buffer size", gGraphicsCaps.maxRenderTextureSize, 4096},
        {"colour attachments", gGraphicsCaps.maxMRTs, 4},
        {"non-power-of-two textures", gGraphicsCaps.npotTextureLevel, 2},
        {"non-power-of-two render textures", gGraphicsCaps.npotRenderTextureLevel, 2},
        {"anisotropic filtering", gGraphicsCaps.hasAnisoFilter, 1},
        {"mip bias", gGraphicsCaps.hasMipLevelBias, 1},
        {"mip level clamp", gGraphicsCaps.hasMipMaxLevel, 1},
        {"blend min and max", gGraphicsCaps.hasBlendMinMax, 1},
        {"packed depth-stencil", gGraphicsCaps.hasDepthStencilAsStencil, 1},
        {"depth textures", gGraphicsCaps.hasNativeDepthTexture, 1},
        {"shadow compare", gGraphicsCaps.hasShadowCompare, 1},
        {"half vertex data", gGraphicsCaps.hasCompressedVertexChannels, 1},
        {"sRGB", gGraphicsCaps.hasSRGB, 1},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(n.value, n.expected) << n.name;
    EXPECT_EQ(gGraphicsCaps.driverVersion, "Metal");
    EXPECT_EQ(gGraphicsCaps.fixedVersion, "Metal");

    // BGRA32, the four PVRTC, four EAC and three ETC2 formats; none of DXT, ETC, ATC or ASTC.
    const struct
    {
        int format;
        bool supported;
    } textures[] = {
        {kTexFormatBGRA32, true},       {kTexFormatPVRTC_RGB2, true},   {kTexFormatPVRTC_RGBA2, true},
        {kTexFormatPVRTC_RGB4, true},   {kTexFormatPVRTC_RGBA4, true},  {kTexFormatEAC_R, true},
        {kTexFormatEAC_R_SIGNED, true}, {kTexFormatEAC_RG, true},       {kTexFormatEAC_RG_SIGNED, true},
        {kTexFormatETC2_RGB, true},     {kTexFormatETC2_RGBA1, true},   {kTexFormatETC2_RGBA8, true},
        {kTexFormatDXT1, false},        {kTexFormatDXT3, false},        {kTexFormatDXT5, false},
        {kTexFormatETC_RGB4, false},    {kTexFormatATC_RGB4, false},    {kTexFormatATC_RGBA8, false},
        {kTexFormatASTC_RGB_4x4, false}, {kTexFormatASTC_RGBA_12x12, false},
    };
    for (const auto& t : textures)
        EXPECT_EQ(gGraphicsCaps.supportsTextureFormat[t.format], t.supported) << "texture format " << t.format;

    // Render-texture formats 0-6, 8 and 11-19.
    for (int format = 0; format <= 19; ++format)
        EXPECT_EQ(gGraphicsCaps.supportsRenderTextureFormat[format], format != 7 && format != 9 && format != 10)
            << "render-texture format " << format;
}
