// The player's frames on the real OpenGL ES 2.0 and 3.0 devices: the shell's launch steps over real
// EGL contexts, the engine's graphics start through the entry points, one player frame that clears
// the back buffer, and the frame read back from the view's layer after the shell presented it.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/QuarnAppController.h"
#include "Classes/SystemVersion.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/Screen.h"
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Scripts/QuarnEngine/Display.h"
#include "Tests/PlatformDependent/CommonApple/PlayerShellFixture.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
float s_ClearColor[4];
int s_BoundWhileDrawing = -1;

// Draws into whatever the device has made the back buffer, as a camera would.
void ClearBackBuffer()
{
    GetGfxDevice().Clear(1, s_ClearColor, 1.0f, 0);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s_BoundWhileDrawing);
}

// The settings' highest rendering API (-1: any) and what the shell and the engine then make.
struct FramesAPI
{
    const char* name;
    int targetGraphics;
    int api;
    GfxDeviceRenderer renderer;
};

class PlayerFramesGL : public PlayerShellFixture, public ::testing::WithParamInterface<FramesAPI>
{
protected:
    void LaunchAndStart() { PlayerShellFixture::LaunchAndStart(GetParam().targetGraphics); }

    // The centre pixel of what the layer last presented, as RGBA.
    uint32_t PresentedCentre()
    {
        QuarnDisplaySurfaceGLES* surface = main->SurfaceGLES();
        EAGLContextSetCurrentAutoRestore current(surface->context);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->layer->Renderbuffer());
        uint8_t rgba[4] = {};
        glReadPixels(surface->layer->StorageWidth() / 2, surface->layer->StorageHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        glDeleteFramebuffers(1, &framebuffer);
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }

    // One shell frame that clears to the colour; answers how many presents the layer saw.
    int FrameClearedTo(float r, float g, float b)
    {
        s_ClearColor[0] = r;
        s_ClearColor[1] = g;
        s_ClearColor[2] = b;
        s_ClearColor[3] = 1.0f;
        s_BoundWhileDrawing = -1;
        const int before = main->SurfaceGLES()->layer->PresentCount();
        QuarnRepaint();
        return main->SurfaceGLES()->layer->PresentCount() - before;
    }

    // The context hooks of the device made.
    const ContextHooksGLES20& Hooks() const
    {
        return GetParam().renderer == kGfxRendererOpenGLES30 ? GetContextHooksGLES30() : GetContextHooksGLES20();
    }
    void SetHooks(const ContextHooksGLES20* hooks) const
    {
        if (GetParam().renderer == kGfxRendererOpenGLES30)
            SetContextHooksGLES30(hooks);
        else
            SetContextHooksGLES20(hooks);
    }
};

TEST_P(PlayerFramesGL, AFrameClearedByThePlayerIsPresentedThroughTheShellIntoTheView)
{
    LaunchAndStart();
    ASSERT_EQ(GetParam().api, QuarnSelectedRenderingAPI());
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(0, QuarnIsPaused());
    EXPECT_EQ(GetParam().renderer, GetGfxDevice().GetRenderer());
    QuarnDisplaySurfaceGLES* surface = main->SurfaceGLES();
    ASSERT_NE(nullptr, surface->layer);
    EXPECT_EQ(640, surface->layer->StorageWidth());
    EXPECT_EQ(1136, surface->layer->StorageHeight());
    gPlayerLoopCallbacks[kCanvasManagerRenderOverlays] = &ClearBackBuffer;

    EXPECT_EQ(1, FrameClearedTo(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(0x00FF00FFu, PresentedCentre());
    EXPECT_EQ(GLint(surface->systemFramebuffer), s_BoundWhileDrawing) << "the device draws into the view's own framebuffer";

    // A device that reloads its resources forgets the framebuffers it knew: the view's is registered
    // again, and the next frame still draws into it.
    const ContextHooksGLES20 installed = Hooks();
    ContextHooksGLES20 losing = installed;
    losing.handleInvalidState = [](bool* needsReload) {
        *needsReload = true;
        return true;
    };
    SetHooks(&losing);
    ASSERT_TRUE(GetGfxDevice().HandleInvalidState());
    SetHooks(&installed);
    EXPECT_EQ(1, FrameClearedTo(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(0xFF0000FFu, PresentedCentre());
    EXPECT_EQ(GLint(surface->systemFramebuffer), s_BoundWhileDrawing);

    // While the application is inactive a forced frame is drawn but not shown.
    _didResignActive = true;
    s_ClearColor[2] = 1.0f;
    const int before = surface->layer->PresentCount();
    QuarnForcedRepaint();
    EXPECT_EQ(before, surface->layer->PresentCount());
    _didResignActive = false;
}

// The graphics start publishes the shell's screens to the scripts: the EGL display, with the sizes of
// its surface.
TEST_P(PlayerFramesGL, TheGraphicsStartPublishesTheMainScreenToTheScriptsDisplayList)
{
    using QuarnEngine::Display;
    ASSERT_EQ(Display::Displays()->get_Length(), 1);
    EXPECT_EQ(Display::get_main()->nativeDisplay, nullptr) << "the placeholder before the list is published";
    LaunchAndStart();
    ASSERT_TRUE(IsGfxDevice());
    ASSERT_EQ(Display::Displays()->get_Length(), 1);
    Oxbind::Ref<Display> display = Display::get_main();
    EXPECT_EQ(display, (*Display::Displays())[0]);
    EXPECT_EQ(display->nativeDisplay, static_cast<void*>(main->Screen()));
    const QuarnDisplaySurfaceGLES* surface = main->SurfaceGLES();
    EXPECT_EQ(display->get_systemWidth(), int32_t(surface->systemWidth));
    EXPECT_EQ(display->get_systemHeight(), int32_t(surface->systemHeight));
    EXPECT_EQ(display->get_renderingWidth(), int32_t(surface->systemWidth));
    EXPECT_EQ(display->get_renderingHeight(), int32_t(surface->systemHeight));
    EXPECT_GT(display->get_systemWidth(), 0);
}

// The platform has no display device object for a screen: a camera that names a second screen
// that draws still takes the window's rectangle, not that screen's size.
TEST_P(PlayerFramesGL, ACameraNamingAnotherDisplayTakesTheWindowsRectangle)
{
    LaunchAndStart();
    auto attached = std::make_shared<UIScreen>(UIScreenDescription{CGSize{200, 100}});
    UIScreen* screen = attached.get();
    UIScreen::Attach(std::move(attached));
    int width = 0, height = 0;
    QuarnDisplayManager_DisplaySystemResolution(screen, &width, &height);
    ASSERT_NE(DisplayManager::Instance().Display(screen)->Surface(), nullptr) << "the second screen draws";
    ASSERT_EQ(width, 200);

    Camera& camera = AddComponentOfClass<Camera>(NewGameObject("Second"), ClassID_Camera);
    camera.SetTargetDisplay(1);
    const Rectf window = GetRenderManager().GetWindowRect();
    ASSERT_NE(window.width, 200.0f);
    EXPECT_EQ(camera.GetCameraRect(true), Rectf(0, 0, window.width, window.height));
    UIScreen::Detach(screen);
}

// Paints the current framebuffer magenta where the stored depth is still 0 (a full-screen quad at
// depth 0 with the test "greater or equal").
void PaintWhereDepthIsZero(int width, int height)
{
    std::string log;
    const GLuint program = QuarnTest::BuildGLProgram("attribute vec4 p; void main() { gl_Position = vec4(p.xy, -1.0, 1.0); }",
                                          "precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }",
                                          log, {"p"});
    ASSERT_NE(0u, program) << log;
    glUseProgram(program);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthRangef(0.0f, 1.0f);
    glViewport(0, 0, width, height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GEQUAL);
    glDepthMask(GL_FALSE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    QuarnTest::DrawFullScreenQuad(0);
    glUseProgram(0);
    glDeleteProgram(program);
}

uint32_t PixelAt(int x, int y)
{
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
}

// The frame copy from a smaller off-screen texture: a 4 x 4 texture of four colour quadrants drawn
// onto the view's framebuffer (which has a depth buffer) scales up with the texture's first row at
// the bottom and its first column on the left, leaves depth alone and gives the window back.
TEST_P(PlayerFramesGL, BlitToSystemFBScalesTheTextureOntoTheFramebufferAndRestoresTheWindow)
{
    LaunchAndStart();
    ASSERT_TRUE(IsGfxDevice());
    QuarnDisplaySurfaceGLES* surface = main->SurfaceGLES();
    ASSERT_EQ(0u, surface->targetFramebuffer) << "native size: the view's framebuffer has the depth buffer";
    EAGLContextSetCurrentAutoRestore current(QuarnGetMainScreenContextGLES());

    const uint32_t kBottomLeft = 0xFF0000FFu, kBottomRight = 0x00FF00FFu, kTopLeft = 0x0000FFFFu, kTopRight = 0xFFFFFFFFu;
    uint8_t texels[4 * 4 * 4];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint32_t colour = y < 2 ? (x < 2 ? kBottomLeft : kBottomRight) : (x < 2 ? kTopLeft : kTopRight);
            for (int c = 0; c < 4; ++c)
                texels[(y * 4 + x) * 4 + c] = uint8_t(colour >> (24 - 8 * c));
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Inside a frame, with the device's first use of the view's framebuffer over (2.0 clears it at
    // the start of a frame), the depth is set to 0 everywhere: a blit that tested depth would draw
    // nothing, one that wrote it would leave no place for the probe.
    const int api = GetParam().api;
    QuarnSetDefaultFBO(api, surface->engineColorBuffer, surface->engineDepthBuffer);
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    device.InvalidateState();
    glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepthf(0.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(1.0f);
    glDepthMask(GL_FALSE);

    const Rectf window(10.0f, 20.0f, 30.0f, 40.0f);
    GetRenderManager().SetWindowRect(window);
    m_Log.Clear();
    QuarnBlitToSystemFB(texture, 4, 4, 640, 1136);

    EXPECT_EQ(window, GetRenderManager().GetWindowRect());
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ(10, viewport[0]);
    EXPECT_EQ(20, viewport[1]);
    EXPECT_EQ(30, viewport[2]);
    EXPECT_EQ(40, viewport[3]);
    EXPECT_TRUE(m_Log.Messages().empty()) << m_Log.Messages()[0];

    glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer);
    const struct
    {
        int x, y;
        uint32_t colour;
    } points[] = {{160, 284, kBottomLeft}, {480, 284, kBottomRight}, {160, 852, kTopLeft}, {480, 852, kTopRight},
                  {1, 1, kBottomLeft}, {638, 1134, kTopRight}, {319, 567, kBottomLeft}, {320, 568, kTopRight}};
    for (const auto& p : points)
        EXPECT_EQ(p.colour, PixelAt(p.x, p.y)) << "at " << p.x << ", " << p.y;

    PaintWhereDepthIsZero(640, 1136);
    EXPECT_EQ(0xFF00FFFFu, PixelAt(320, 568)) << "the blit wrote depth";
    device.InvalidateState();
    device.EndFrame();
    glDeleteTextures(1, &texture);
}

// Settings that allow 3.0 get it (Mesa offers it); settings capped at 2.0 keep the 2.0 device.
INSTANTIATE_TEST_SUITE_P(APIs, PlayerFramesGL,
                         ::testing::Values(FramesAPI{"GLES30", -1, apiOpenGLES3, kGfxRendererOpenGLES30},
                                           FramesAPI{"GLES20", 2, apiOpenGLES2, kGfxRendererOpenGLES20}),
                         [](const ::testing::TestParamInfo<FramesAPI>& info) { return std::string(info.param.name); });
} // namespace
