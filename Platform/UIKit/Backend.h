#pragma once
// The UIKit stand-in's back ends, chosen from one table indexed by UIKitBackendKind. The
// headless back end (entry 0, the default) needs no display; the SDL2 back end opens a native
// window for every shown window and hands EGL the X11 display.

class UIWindow;

enum class UIKitBackendKind
{
    kHeadless = 0,
    kSDL2 = 1,
    kCount
};

// What EGL needs to draw into a window: the X11 display and window.
struct NativeWindowHandle
{
    void* display = nullptr;
    unsigned long window = 0;
    int pixelWidth = 0, pixelHeight = 0;
};

struct UIKitBackend
{
    const char* name;
    bool (*initialize)(); // false when the back end cannot run here
    void (*shutdown)();
    void (*windowVisibilityChanged)(UIWindow* window);
    void (*windowDestroyed)(UIWindow* window);
    bool (*nativeWindow)(UIWindow* window, NativeWindowHandle* handle);
    // The native display for EGL and its EGL platform; null means Mesa's surfaceless platform.
    void* (*eglNativeDisplay)(int* eglPlatform);
    // Delivers pending native events; answers whether the user asked to close.
    bool (*pumpEvents)();
};

// Where a window back end sends its pointer: the left mouse button as one finger, in the window's
// points (phase as UITouchPhase). Null: pointer events are dropped.
typedef void (*PointerTouchSink)(UIWindow* window, int phase, float x, float y);
void SetPointerTouchSink(PointerTouchSink sink);
PointerTouchSink GetPointerTouchSink();

// Where a window back end sends keys: the key's name in lower case ("space", "a", "left shift"),
// pressed or released; repeats are not sent. Null: keys are dropped.
typedef void (*KeyEventSink)(const char* name, bool pressed);
void SetKeyEventSink(KeyEventSink sink);
KeyEventSink GetKeyEventSink();

const UIKitBackend& GetUIKitBackend();
UIKitBackendKind GetUIKitBackendKind();
// Shuts the current back end down and starts the given one; false (and headless) when it cannot run.
bool SetUIKitBackend(UIKitBackendKind kind);
// The window back end when a display is present (DISPLAY is set), else headless.
UIKitBackendKind PreferredUIKitBackendKind();

extern const UIKitBackend kHeadlessUIKitBackend;
extern const UIKitBackend kSDL2UIKitBackend;
