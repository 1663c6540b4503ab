#pragma once
// A real OpenGL ES 2.0 context with the OpenGL ES 2.0 device made on it. The context's own
// framebuffer is registered as the view's back buffer, as the shell registers its view.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLContextFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace QuarnTest
{
class GfxDeviceGLES20Fixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GfxDeviceGLES20& Device() { return *m_Device; }
    RGBA8 ReadPixel(int x, int y) const { return m_Context->ReadPixel(x, y); }
    HeadlessGLContext& Context() { return *m_Context; }
    void ClearTo(float r, float g, float b, float a);
    // Registers the context's framebuffer as the view's back buffer, as the shell does after
    // making its view (and again after the device forgot its framebuffers).
    void RegisterView();
    // Identity world, view and projection: object positions are clip-space positions.
    void IdentityMatrices();

    // A GLSL program that places _glesVertex through glstate_matrix_mvp and paints _Color.
    struct Program
    {
        std::unique_ptr<GlslGpuProgramGLES> program;
        CreateGpuProgramOutput output;
    };
    std::unique_ptr<Program> MakeColorProgram();
    std::unique_ptr<Program> MakeProgram(const std::string& text);
    // Makes the program current with _Color = color in its prepared values.
    void UseProgram(Program& program, float r, float g, float b, float a);

    static const int kSize = 32;

private:
    std::unique_ptr<HeadlessGLContext> m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
    RenderSurfaceBase* m_ViewColor = nullptr;
    RenderSurfaceBase* m_ViewDepth = nullptr;
    unsigned char m_Values[64] = {};
};
} // namespace QuarnTest
