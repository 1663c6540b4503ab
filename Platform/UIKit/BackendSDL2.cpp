// SDL2 window back end (X11).
// Implements: one native window per shown window, sized to the window's bounds in pixels of its
// screen; hiding hides it; the X11 display for EGL (EGL_PLATFORM_X11_KHR); close requests.
// Does not implement: mouse or key events as touches (they come with the application object),
// resizing by the user, other video drivers than X11.
#include "Platform/UIKit/Backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <map>
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/Window.h"

namespace
{
const int kEGLPlatformX11 = 0x31D5; // EGL_PLATFORM_X11_KHR

std::map<UIWindow*, SDL_Window*> s_Windows;
Display* s_EGLDisplay = nullptr;
bool s_Up = false;

bool Initialize()
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SIGINT and SIGTERM are the run loop's (ApplicationMain.cpp), not quit events of SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        fprintf(stderr, "SDL2 back end: %s\n", SDL_GetError());
        return false;
    }
    s_Up = true;
    return true;
}

void Shutdown()
{
    for (auto& [window, native] : s_Windows)
        SDL_DestroyWindow(native);
    s_Windows.clear();
    if (s_Up)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_Up = false;
    // The EGL display may still refer to the X connection; it stays open for the process.
}

void PixelSize(UIWindow* window, int& w, int& h)
{
    UIScreen* screen = window->Screen() ? window->Screen() : UIScreen::MainScreen();
    const float scale = screen->Scale();
    w = int(window->Bounds().size.width * scale);
    h = int(window->Bounds().size.height * scale);
}

void WindowVisibilityChanged(UIWindow* window)
{
    auto it = s_Windows.find(window);
    if (window->IsHidden())
    {
        if (it != s_Windows.end())
            SDL_HideWindow(it->second);
        return;
    }
    if (it != s_Windows.end())
    {
        SDL_ShowWindow(it->second);
        return;
    }
    int w = 0, h = 0;
    PixelSize(window, w, h);
    SDL_Window* native = SDL_CreateWindow("Quarn", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w > 0 ? w : 1, h > 0 ? h : 1, SDL_WINDOW_SHOWN);
    if (!native)
    {
        fprintf(stderr, "SDL2 back end: %s\n", SDL_GetError());
        return;
    }
    s_Windows[window] = native;
}

void WindowDestroyed(UIWindow* window)
{
    auto it = s_Windows.find(window);
    if (it == s_Windows.end())
        return;
    SDL_DestroyWindow(it->second);
    s_Windows.erase(it);
}

bool NativeWindow(UIWindow* window, NativeWindowHandle* handle)
{
    auto it = s_Windows.find(window);
    if (it == s_Windows.end())
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(it->second, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    handle->display = info.info.x11.display;
    handle->window = info.info.x11.window;
    SDL_GetWindowSize(it->second, &handle->pixelWidth, &handle->pixelHeight);
    return true;
}

void* EGLNativeDisplay(int* platform)
{
    // A connection of our own: X window ids are valid on any connection to the same server.
    if (!s_EGLDisplay)
        s_EGLDisplay = XOpenDisplay(nullptr);
    *platform = s_EGLDisplay ? kEGLPlatformX11 : 0;
    return s_EGLDisplay;
}

// The left button as one finger, from native pixels to the window's points.
void SendPointer(Uint32 windowId, int phase, int x, int y)
{
    PointerTouchSink sink = GetPointerTouchSink();
    if (!sink)
        return;
    for (auto& [window, native] : s_Windows)
    {
        if (SDL_GetWindowID(native) != windowId)
            continue;
        UIScreen* screen = window->Screen() ? window->Screen() : UIScreen::MainScreen();
        const float scale = screen->Scale() > 0 ? screen->Scale() : 1.0f;
        sink(window, phase, float(x) / scale, float(y) / scale);
        return;
    }
}

void SendKey(SDL_Keycode key, bool pressed)
{
    KeyEventSink sink = GetKeyEventSink();
    if (!sink)
        return;
    std::string name = SDL_GetKeyName(key);
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!name.empty())
        sink(name.c_str(), pressed);
}

bool PumpEvents()
{
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            quit = true;
        else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
            SendPointer(event.button.windowID, UITouchPhaseBegan, event.button.x, event.button.y);
        else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT)
            SendPointer(event.button.windowID, UITouchPhaseEnded, event.button.x, event.button.y);
        else if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && !event.key.repeat)
            SendKey(event.key.keysym.sym, event.type == SDL_KEYDOWN);
        else if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK))
            SendPointer(event.motion.windowID, UITouchPhaseMoved, event.motion.x, event.motion.y);
    }
    return quit;
}
} // namespace

const UIKitBackend kSDL2UIKitBackend = {"sdl2", Initialize, Shutdown, WindowVisibilityChanged, WindowDestroyed, NativeWindow, EGLNativeDisplay, PumpEvents};
