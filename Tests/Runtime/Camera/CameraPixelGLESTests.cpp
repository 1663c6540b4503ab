// Pixel matrices and viewports on the real OpenGL ES 2.0 and 3.0 devices (Mesa, headless), checked
// by read-back.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
using QuarnTest::RGBA8;

class CameraPixelGLES : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    // Every pixel inside [x0, x1) x [y0, y1) is red, every other one black; the first miss is
    // reported.
    ::testing::AssertionResult OnlyRectangleIsRed(int x0, int y0, int x1, int y1)
    {
        const RGBA8 red{255, 0, 0, 255}, black{0, 0, 0, 255};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                const RGBA8 pixel = ReadPixel(x, y);
                if (pixel != (inside ? red : black))
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << pixel;
            }
        return ::testing::AssertionSuccess();
    }

    void DrawQuad(float x0, float y0, float x1, float y1)
    {
        Device().ImmediateBegin(kPrimitiveQuads);
        Device().ImmediateVertex(x0, y0, 0);
        Device().ImmediateVertex(x1, y0, 0);
        Device().ImmediateVertex(x1, y1, 0);
        Device().ImmediateVertex(x0, y1, 0);
        Device().ImmediateEnd();
    }
};

TEST_P(CameraPixelGLES, QuadGivenInPixelsCoversExactlyThatRectangle)
{
    auto program = MakeColorProgram();
    const struct
    {
        int x0, y0, x1, y1;
    } cases[] = {{8, 4, 20, 12}, {0, 0, 1, 1}, {31, 31, 32, 32}, {0, 0, 32, 32}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0));
        ClearTo(0, 0, 0, 1);
        LoadPixelMatrix(Rectf(0, 0, kSize, kSize), Device(), true, false);
        UseProgram(*program, 1, 0, 0, 1);
        DrawQuad(float(c.x0), float(c.y0), float(c.x1), float(c.y1));
        EXPECT_TRUE(OnlyRectangleIsRed(c.x0, c.y0, c.x1, c.y1));
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(CameraPixelGLES, SetGLViewportConfinesDrawing)
{
    auto program = MakeColorProgram();
    ClearTo(0, 0, 0, 1);
    // A fractional rectangle: the corner rounds to (16, 2), the size to 10 x 20.
    SetGLViewport(Rectf(15.6f, 2.4f, 10.4f, 19.6f));
    int viewport[4];
    Device().GetViewport(viewport);
    EXPECT_EQ(viewport[0], 16);
    EXPECT_EQ(viewport[2], 10);
    IdentityMatrices();
    UseProgram(*program, 1, 0, 0, 1);
    DrawQuad(-1, -1, 1, 1); // all of clip space
    EXPECT_TRUE(OnlyRectangleIsRed(16, 2, 26, 22));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, CameraPixelGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
