/*
 * Launches the app shell with a GLES3 context, drives the surface functions while different
 * contexts are current, then reads the X11 window back to check the frame that reached it. The
 * clear colour set on the recording engine is what the window must show in the end.
 */
#include <gtest/gtest.h>

#include <string>
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/Window.h"
#include "Tests/Classes/SDL2WindowFixture.h"
#include "Tests/Support/RecordingEngine.h"
#include "Classes/Quarn/EngineEntryPoints.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
using QuarnTest::Engine;

class SDL2Window : public QuarnTest::SDL2WindowFixture
{
};

TEST_F(SDL2Window, TheMainWindowShowsTheClearedColourAndGuardsRestoreTheCallersContext)
{
    Launch(apiOpenGLES3, true);
    app.CreateViewHierarchy();
    InitGraphics();
    Engine().clearColor[0] = 0.0f;
    Engine().clearColor[1] = 1.0f;
    Engine().clearColor[2] = 0.0f;

    // Guarded operations leave whatever context the caller had current.
    auto other = EAGLContext::Create(apiOpenGLES3, dataContext->Sharegroup());
    ASSERT_NE(other, nullptr);
    // One pass has a foreign context current and the other has none, because a guard must put back
    // null just as it puts back a real context.
    for (EAGLContext* callers : {other.get(), static_cast<EAGLContext*>(nullptr)})
    {
        EAGLContext::SetCurrentContext(callers);
        QuarnDisplaySurfaceGLES* s = main->SurfaceGLES();
        CreateSystemRenderingSurfaceGLES(s);
        EXPECT_EQ(EAGLContext::CurrentContext(), callers);
        CreateRenderingSurfaceGLES(s);
        CreateSharedDepthbufferGLES(s);
        EXPECT_EQ(EAGLContext::CurrentContext(), callers);
        // This call is the exception among the surface functions here: the surface's own context
        // is made current by hand, and the caller's is put back afterwards so that the next check
        // still compares against it.
        EAGLContext::SetCurrentContext(s->context);
        CreateQuarnRenderBuffersGLES(s); // runs in the current context by design
        EAGLContext::SetCurrentContext(callers);
        PreparePresentGLES(s);
        PresentGLES(s);
        EXPECT_EQ(EAGLContext::CurrentContext(), callers);
    }
    EAGLContext::SetCurrentContext(other.get());
    app.ShowGameUI(); // draws the first frame unshown, then one more that is presented
    EXPECT_EQ(EAGLContext::CurrentContext(), other.get());

    int platform = 0;
    ::Display* display = static_cast<::Display*>(GetUIKitBackend().eglNativeDisplay(&platform));
    NativeWindowHandle handle;
    ASSERT_TRUE(GetUIKitBackend().nativeWindow(app._window, &handle));
    EXPECT_EQ(handle.pixelWidth, 640);
    EXPECT_EQ(handle.pixelHeight, 1136);
    // XSync waits until the X server has handled the requests sent on this display, so the image
    // is not read ahead of them.
    XSync(display, False);
    XImage* image = XGetImage(display, handle.window, 0, 0, 640, 1136, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The centre and one point near each of two opposite corners (638 = 640 - 2, 1134 = 1136 - 2)
    // catch a frame that fills only part of the window. The mask keeps the 24 colour bits, and
    // 0x00FF00 is the clear colour (0, 1, 0).
    for (const auto& [x, y] : {std::pair{320, 568}, std::pair{1, 1}, std::pair{638, 1134}})
        EXPECT_EQ(XGetPixel(image, x, y) & 0xFFFFFF, 0x00FF00ul) << x << "," << y;
    XDestroyImage(image);
}
} // namespace
