// Real input from an X server of the test's own through the SDL2 window back end: the left mouse
// button as one finger, keys by name, the window manager's close request. A program of its own: the
// window back end and EGL keep one X connection per process.

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <string>
#include <vector>
#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/Window.h"
#include "Tests/Classes/SDL2WindowFixture.h"
#include "Tests/Support/RecordingEngine.h"
#include "Classes/Quarn/EngineEntryPoints.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{
using QuarnTest::Engine;

class SDL2WindowInput : public QuarnTest::SDL2WindowFixture
{
};

// On OpenGL ES 2.0 the frame reaches the window although there is no framebuffer blit. Then real
// X input, as the server delivers it to the window: the left button as one finger in the window's
// points, other buttons ignored, keys by name, and the window manager's close request.
std::vector<std::string> s_Input;
TEST_F(SDL2WindowInput, PointerKeysAndCloseFromTheXServerReachTheirSinks)
{
    Launch(apiOpenGLES2, true);
    app.CreateViewHierarchy();
    InitGraphics();
    Engine().clearColor[0] = 1.0f;
    Engine().clearColor[1] = 0.0f;
    Engine().clearColor[2] = 0.0f;
    app.ShowGameUI();
    s_Input.clear();
    SetPointerTouchSink([](UIWindow* window, int phase, float x, float y) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %d %g,%g", window == UIWindow::KeyWindow() ? "key window" : "other", phase, x, y);
        s_Input.push_back(line);
    });
    SetKeyEventSink([](const char* name, bool pressed) { s_Input.push_back(std::string(name) + (pressed ? " down" : " up")); });

    ::Display* x = XOpenDisplay(m_Server.Display().c_str());
    ASSERT_NE(x, nullptr);
    NativeWindowHandle handle;
    ASSERT_TRUE(GetUIKitBackend().nativeWindow(app._window, &handle));
    auto send = [&](int type, unsigned detail, unsigned state) {
        XEvent event{};
        event.type = type;
        if (type == KeyPress || type == KeyRelease)
        {
            event.xkey = XKeyEvent{type, 0, True, x, handle.window, DefaultRootWindow(x), None, CurrentTime, 320, 568, 320, 568, state, detail, True};
        }
        else if (type == MotionNotify)
        {
            event.xmotion = XMotionEvent{type, 0, True, x, handle.window, DefaultRootWindow(x), None, CurrentTime, 320, 568, 320, 568, state, 0, True};
        }
        else
        {
            event.xbutton = XButtonEvent{type, 0, True, x, handle.window, DefaultRootWindow(x), None, CurrentTime, 320, 568, 320, 568, state, detail, True};
        }
        XSendEvent(x, handle.window, False, NoEventMask, &event);
    };
    XImage* image = XGetImage(x, handle.window, 0, 0, 640, 1136, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    for (const auto& [px, py] : {std::pair{320, 568}, std::pair{1, 1}, std::pair{638, 1134}})
        EXPECT_EQ(XGetPixel(image, px, py) & 0xFFFFFF, 0xFF0000ul) << px << "," << py;
    XDestroyImage(image);

    const unsigned keyA = XKeysymToKeycode(x, XK_a);
    send(MotionNotify, 0, 0);
    send(ButtonPress, 3, 0);
    send(ButtonRelease, 3, Button3Mask);
    send(ButtonPress, 1, 0);
    send(ButtonRelease, 1, Button1Mask);
    send(KeyPress, keyA, 0);
    send(KeyRelease, keyA, 0);
    XSync(x, False);

    const std::vector<std::string> expected = {"key window 0 160,284", "key window 3 160,284", "a down", "a up"};
    bool closed = false;
    // Bounded by passes, not time: the events are already queued for the window's connection.
    for (int pass = 0; pass < 10000 && s_Input.size() < expected.size(); ++pass)
        closed |= GetUIKitBackend().pumpEvents();
    EXPECT_EQ(s_Input, expected);
    EXPECT_FALSE(closed);

    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = handle.window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, handle.window, False, NoEventMask, &close);
    XSync(x, False);
    for (int pass = 0; pass < 10000 && !closed; ++pass)
        closed = GetUIKitBackend().pumpEvents();
    EXPECT_TRUE(closed);

    XCloseDisplay(x);
}
} // namespace
