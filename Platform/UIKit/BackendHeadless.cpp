// Headless back end.
// Implements: every operation as a no-op; windows exist only as objects; EGL uses Mesa's
// surfaceless platform, so drawing stays in framebuffer objects that tests read back.
// Does not implement: native windows, events.
#include "Platform/UIKit/Backend.h"

namespace
{
bool HeadlessInitialize()
{
    return true;
}
void HeadlessShutdown() {}
void WindowChanged(UIWindow*) {}
bool NoNativeWindow(UIWindow*, NativeWindowHandle*)
{
    return false;
}
void* SurfacelessDisplay(int* platform)
{
    *platform = 0;
    return nullptr;
}
bool NoEvents()
{
    return false;
}
} // namespace

const UIKitBackend kHeadlessUIKitBackend = {"headless", HeadlessInitialize, HeadlessShutdown, WindowChanged, WindowChanged, NoNativeWindow, SurfacelessDisplay, NoEvents};
