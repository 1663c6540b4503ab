#pragma once
// A Metal device over the stand-in, created through the shell hooks the way the shell does, with a
// 320 x 480 drawable surface pair for the frames the tests start.

#include <gtest/gtest.h>

#include <memory>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Tests/Support/EngineBootstrap.h"

struct MetalShellStandIn
{
    MTLDevice* device = nullptr;
    MTLBundle* bundle = nullptr;
    MTLCommandQueue* queue = nullptr;
    int width = 320, height = 480;
    int frameStarts = 0;
    int presents = 0;
    int windowRect[4] = {-1, -1, -1, -1};
};

class MetalDeviceTest : public ::testing::Test
{
protected:
    static MetalShellStandIn* Shell();
    void SetUp() override;
    void TearDown() override;
    // Creates the device through CreateMetalGfxDevice (the stand-in's device unless withheld); it is
    // the current device.
    GfxDeviceMetal* CreateDevice(bool withDevice = true);
    // The shell's frame: drawable surfaces for this frame number, then StartFrame.
    void StartShellFrame(uint32_t frame);
    // The shell's end of frame: commits the buffer with the completion handler; returns it (held by the test).
    MTLCommandBuffer* EndShellFrame(uint32_t frame);
    RenderSurfaceMetal* NewColorTarget(int width, int height, uint32_t flags = 0, int samples = 1, int format = 0);
    void Bind(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr, int mip = 0);
    void ClearColor(float r, float g, float b, float a);

    // Shaders come from the built-in resources (the clear shader draws clears inside a pass).
    std::unique_ptr<ScopedEngine> m_Engine;
    MetalShellStandIn m_Shell;
    GfxDeviceMetal* m_Device = nullptr;
    RenderSurfaceMetal m_DrawableColor;
    RenderSurfaceMetal m_DrawableDepth;
    std::vector<MTLCommandBuffer*> m_Committed;
    std::vector<RenderSurfaceHandle> m_Targets;
    int m_LiveAtStart = 0;
};
