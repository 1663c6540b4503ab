#pragma once
// A real OpenGL ES 2.0 context with the OpenGL ES 2.0 device made on it, the context's own
// framebuffer registered as the view's back buffer (the shared device harness, fixed to 2.0).

#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace QuarnTest
{
class GfxDeviceGLES20Fixture : public ::testing::Test, protected GfxDeviceGLESHarness
{
protected:
    void SetUp() override { ASSERT_TRUE(GfxDeviceGLESHarness::SetUp(GLESVersion::kGLES2)) << GetError(); }
    void TearDown() override { GfxDeviceGLESHarness::TearDown(); }
    GfxDeviceGLES20& Device() { return static_cast<GfxDeviceGLES20&>(GfxDeviceGLESHarness::Device()); }
};
} // namespace QuarnTest
