#include "Tests/Runtime/GfxDevice/metal/MetalDeviceFixture.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The hooks are lambdas without captures, so they find the running fixture's shell through this
// pointer. It is set before the hooks are installed and cleared after they are removed.
MetalShellStandIn* s_Shell = nullptr;
} // namespace

MetalShellStandIn* MetalDeviceTest::Shell()
{
    return s_Shell;
}

void MetalDeviceTest::SetUp()
{
    EngineBootstrapOptions options;
    options.classIDs = {ClassID_Shader};
    m_Engine = std::make_unique<ScopedEngine>(options);
    s_Shell = &m_Shell;
    // Taken before the first Metal object is made here, so TearDown can require the same number
    // again.
    m_LiveAtStart = MTLStandInLiveObjects();
    m_Shell.device = new MTLDevice;
    m_Shell.bundle = new MTLBundle;
    m_Shell.queue = m_Shell.device->NewCommandQueue();
    MetalShellHooks hooks;
    hooks.initMainScreenRendering = [](int* width, int* height) {
        *width = s_Shell->width;
        *height = s_Shell->height;
    };
    hooks.device = [] { return s_Shell->device; };
    hooks.bundle = [] { return s_Shell->bundle; };
    hooks.commandQueue = [] { return s_Shell->queue; };
    hooks.startFrameRendering = [] { ++s_Shell->frameStarts; };
    hooks.setWindowRect = [](int x, int y, int width, int height) {
        s_Shell->windowRect[0] = x;
        s_Shell->windowRect[1] = y;
        s_Shell->windowRect[2] = width;
        s_Shell->windowRect[3] = height;
    };
    hooks.present = [] { ++s_Shell->presents; };
    SetMetalShellHooks(&hooks);

    MTLTextureDescriptor color;
    color.width = uint32_t(m_Shell.width);
    color.height = uint32_t(m_Shell.height);
    m_DrawableColor.texture = m_Shell.device->NewTexture(color);
    m_DrawableColor.width = m_Shell.width;
    m_DrawableColor.height = m_Shell.height;
    m_DrawableColor.colorSurface = true;
    m_DrawableColor.backBuffer = true;
    MTLTextureDescriptor depth = color;
    depth.pixelFormat = MTLPixelFormatDepth32Float;
    m_DrawableDepth.texture = m_Shell.device->NewTexture(depth);
    m_DrawableDepth.width = m_Shell.width;
    m_DrawableDepth.height = m_Shell.height;
    m_DrawableDepth.backBuffer = true;
}

void MetalDeviceTest::TearDown()
{
    // Destroying a target needs the device, so m_Device must still be set if the list is not
    // empty; a derived class that deletes the device itself has to clear both.
    for (RenderSurfaceHandle& target : m_Targets)
        m_Device->DestroyRenderSurface(target);
    for (MTLCommandBuffer* buffer : m_Committed)
        buffer->WaitUntilCompleted();
    SetGfxDevice(nullptr);
    delete m_Device;
    for (MTLCommandBuffer* buffer : m_Committed)
        MTLRelease(buffer);
    MTLRelease(m_DrawableColor.texture);
    MTLRelease(m_DrawableDepth.texture);
    MTLRelease(m_Shell.queue);
    MTLRelease(m_Shell.bundle);
    MTLRelease(m_Shell.device);
    SetMetalShellHooks(nullptr);
    s_Shell = nullptr;
    EXPECT_EQ(MTLStandInLiveObjects(), m_LiveAtStart);
    CleanupShaders();
    m_Engine.reset();
}

GfxDeviceMetal* MetalDeviceTest::CreateDevice(bool withDevice)
{
    if (!withDevice)
    {
        // Starts from the installed set, so the hooks other than device stay as they are.
        MetalShellHooks hooks = GetMetalShellHooks();
        hooks.device = nullptr;
        SetMetalShellHooks(&hooks);
    }
    m_Device = CreateMetalGfxDevice();
    SetGfxDevice(m_Device);
    return m_Device;
}

void MetalDeviceTest::StartShellFrame(uint32_t frame)
{
    metal::StartFrame(&m_DrawableColor, &m_DrawableDepth, frame);
}

MTLCommandBuffer* MetalDeviceTest::EndShellFrame(uint32_t frame)
{
    MTLCommandBuffer* buffer = metal::PrepareEndFrame();
    if (buffer == nullptr)
        return nullptr;
    // Metal requires the handler to be attached before Commit. It captures the frame number by
    // value, since it may run after this method has returned.
    buffer->AddCompletedHandler([frame](MTLCommandBuffer*) { metal::FinishedFrame(frame); });
    buffer->Commit();
    m_Committed.push_back(buffer);
    return buffer;
}

RenderSurfaceMetal* MetalDeviceTest::NewColorTarget(int width, int height, uint32_t flags, int samples, int format)
{
    RenderSurfaceHandle handle =
        m_Device->CreateRenderColorSurface(TextureID(), width, height, samples, 0, kTexDim2D, format, flags);
    m_Targets.push_back(handle);
    return static_cast<RenderSurfaceMetal*>(handle.object);
}

void MetalDeviceTest::Bind(RenderSurfaceBase* color, RenderSurfaceBase* depth, int mip)
{
    RenderSurfaceHandle handle(color);
    m_Device->SetRenderTargets(1, &handle, RenderSurfaceHandle(depth), mip, kCubeFacePX);
}

void MetalDeviceTest::ClearColor(float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    m_Device->Clear(1, color, 1.0f, 0);
}
