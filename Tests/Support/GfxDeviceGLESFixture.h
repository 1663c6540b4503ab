#pragma once
// A real OpenGL ES context (32 x 32, 24-bit depth, 8-bit stencil) with the matching OpenGL ES device
// made on it (2.0 or 3.0, by the test parameter), the context's own framebuffer registered as the
// view's back buffer through that device's shell hooks, as the shell does after making its view.
//
//     class MyDrawTests : public QuarnTest::GfxDeviceGLESFixture {};
//     TEST_P(MyDrawTests, Draws) { ClearTo(1, 0, 0, 1); EXPECT_EQ(ReadPixel(0, 0), (RGBA8{255, 0, 0, 255})); }
//     INSTANTIATE_TEST_SUITE_P(GLES, MyDrawTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
//
// Programs that want one device derive from GfxDeviceGLES20Fixture or GfxDeviceGLES30Fixture (no parameter).

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLContextFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class GfxDevice;
class GfxDeviceGLES20;
class GfxDeviceGLES30;
struct RenderSurfaceBase;

namespace QuarnTest
{
class GfxDeviceGLESHarness
{
public:
    static constexpr int kSize = 32;

    // Makes the context and the device (kSize square unless sized); false (with the reason in
    // GetError) when either fails.
    bool SetUp(GLESVersion version, int width = kSize, int height = kSize);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    void TearDown();

    GLESVersion GetVersion() const { return m_Version; }
    GfxDevice& Device() { return *m_Device; }
    HeadlessGLContext& Context() { return *m_Context; }
    const std::string& GetError() const { return m_Error; }
    RGBA8 ReadPixel(int x, int y) const { return m_Context->ReadPixel(x, y); }
    void ClearTo(float r, float g, float b, float a);
    // Registers the context's framebuffer as the view's back buffer (again after the device forgot
    // its framebuffers).
    void RegisterView();
    // Identity world, view and projection: object positions are clip-space positions.
    void IdentityMatrices();

    // A GLSL program and its reflected parameters.
    struct Program
    {
        std::unique_ptr<GlslGpuProgramGLES> program;
        CreateGpuProgramOutput output;
    };
    // Places _glesVertex through glstate_matrix_mvp and paints _Color (GLSL ES 1.00, both versions).
    std::unique_ptr<Program> MakeColorProgram();
    // The shader "Test/Color": _Color (0, 1, 0, 1) and the properties given, one pass with the pass
    // commands given drawing that program on either device.
    static std::string ColorShaderText(const std::string& properties, const std::string& passCommands);
    std::unique_ptr<Program> MakeProgram(const std::string& text);
    // Makes the program current with _Color = color in its prepared values.
    void UseProgram(Program& program, float r, float g, float b, float a);

    // A mesh of quads given as (x0, y0, x1, y1, z) rectangles, two triangles each (six indices a
    // quad), wound counter-clockwise on screen unless `clockwise`. The caller deletes it.
    VBO* MakeQuads(const std::vector<std::array<float, 5>>& rects, bool clockwise = false,
                   StreamMode mode = kStreamNoCpuAccess);
    // The same on any device (a client's, for instance).
    static VBO* MakeQuads(GfxDevice& device, const std::vector<std::array<float, 5>>& rects, bool clockwise = false,
                          StreamMode mode = kStreamNoCpuAccess);
    static ChannelAssigns PositionOnly();

private:
    GLESVersion m_Version = GLESVersion::kGLES2;
    int m_Width = kSize;
    int m_Height = kSize;
    std::unique_ptr<HeadlessGLContext> m_Context;
    GfxDevice* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
    RenderSurfaceBase* m_ViewColor = nullptr;
    RenderSurfaceBase* m_ViewDepth = nullptr;
    std::string m_Error;
    std::vector<unsigned char> m_Values;
};

// Parameterised by the OpenGL ES version.
class GfxDeviceGLESFixture : public ::testing::TestWithParam<GLESVersion>, protected GfxDeviceGLESHarness
{
protected:
    void SetUp() override { ASSERT_TRUE(GfxDeviceGLESHarness::SetUp(GetParam())) << GetError(); }
    void TearDown() override { GfxDeviceGLESHarness::TearDown(); }
};

// The OpenGL ES 2.0 device alone.
class GfxDeviceGLES20Fixture : public ::testing::Test, protected GfxDeviceGLESHarness
{
protected:
    void SetUp() override { ASSERT_TRUE(GfxDeviceGLESHarness::SetUp(GLESVersion::kGLES2)) << GetError(); }
    void TearDown() override { GfxDeviceGLESHarness::TearDown(); }
    GfxDeviceGLES20& Device();
};

// The OpenGL ES 3.0 device alone.
class GfxDeviceGLES30Fixture : public ::testing::Test, protected GfxDeviceGLESHarness
{
protected:
    void SetUp() override { ASSERT_TRUE(GfxDeviceGLESHarness::SetUp(GLESVersion::kGLES3)) << GetError(); }
    void TearDown() override { GfxDeviceGLESHarness::TearDown(); }
    GfxDeviceGLES30& Device30();
};
} // namespace QuarnTest
