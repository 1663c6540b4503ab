/*
 * Runs the screenshot path on a real OpenGL ES device, once for each GLES version: the frame is
 * cleared to one colour, captured, written as a PNG and read back pixel by pixel.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Misc/PNGReadBack.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/TemporaryPreferences.h"

namespace
{
// The frame read back from the OpenGL ES device's own framebuffer.
class CaptureScreenshotGLES : public CameraEngineTest, public ::testing::WithParamInterface<QuarnTest::GLESVersion>
{
protected:
    void SetUp() override
    {
        CameraEngineTest::SetUp();
        ASSERT_TRUE(m_Harness.SetUp(GetParam())) << m_Harness.GetError();
        // The capture takes its size from the window, so the window must match the harness's
        // square framebuffer.
        GetRenderManager().SetWindowRect(Rectf(0, 0, QuarnTest::GfxDeviceGLESHarness::kSize, QuarnTest::GfxDeviceGLESHarness::kSize));
    }
    void TearDown() override
    {
        // Pending captures are finished while the device still exists; the teardown then mirrors
        // SetUp in reverse.
        FinishAllCaptureScreenshot();
        m_Harness.TearDown();
        CameraEngineTest::TearDown();
    }

    QuarnTest::GfxDeviceGLESHarness m_Harness;
    TemporaryPreferences m_Preferences;
};

TEST_P(CaptureScreenshotGLES, AFrameClearedToRedIsWrittenAllRed)
{
    m_Harness.ClearTo(1, 0, 0, 1);
    QueueScreenshot("shot.png", 0);
    UpdateCaptureScreenshot();
    // Waits for the writer, without which the file might not be complete when it is read.
    FinishAllCaptureScreenshot();
    const PNGFile png = ReadPNG(m_Preferences.GetFolder() + "/shot.png");
    ASSERT_TRUE(png.read);
    const int size = QuarnTest::GfxDeviceGLESHarness::kSize;
    EXPECT_EQ(png.width, size);
    EXPECT_EQ(png.height, size);
    // Three bytes per pixel: the picture is stored without alpha.
    ASSERT_EQ(png.rgb.size(), size_t(size * size * 3));
    for (size_t i = 0; i < png.rgb.size(); i += 3)
        ASSERT_EQ((std::vector<int>{png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]}), (std::vector<int>{255, 0, 0})) << i;
}

INSTANTIATE_TEST_SUITE_P(GLES, CaptureScreenshotGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
