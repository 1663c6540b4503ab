/*
 * Answers the engine's screen questions from g_ViewInfo and records requests there. The requested
 * size and orientation can arrive in either order, so both request methods turn the stored size to
 * the shape of the orientation. The record's current width, height and orientation are only read
 * here; the functions in ViewInfo update them.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include <utility>

#include "Classes/Quarn/DeviceSettings.h"
#include "Platform/UIKit/Application.h"
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
enum { kRefreshRate = 60, kIdleTimeout = 15, kNeverSleep = -1 };
}

bool IsIdleTimerEnabled()
{
    return !UIApplication::SharedApplication().IsIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled)
{
    UIApplication::SharedApplication().SetIdleTimerDisabled(!enabled);
}

void ScreenManagerIPhone::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    ViewInfo& v = g_ViewInfo;
    // ViewInfo_OnViewResized replaces a dimension below 1 with the view's own, so such a pair is
    // stored as given and not turned.
    if (width < 1 || height < 1)
    {
        v.requestedWidth = width;
        v.requestedHeight = height;
        return;
    }
    // Under auto-rotation the current orientation decides the shape. When portrait is requested,
    // 960 x 640 is stored as 640 x 960; a square size is not swapped.
    const int orientation = v.requestedOrientation == kAutoRotation ? v.orientation : v.requestedOrientation;
    const bool swap = (IsLandscapeShaped(orientation) && width < height) || (IsPortraitShaped(orientation) && height < width);
    v.requestedWidth = swap ? height : width;
    v.requestedHeight = swap ? width : height;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    Resolution r;
    r.width = g_ViewInfo.width;
    r.height = g_ViewInfo.height;
    r.refreshRate = kRefreshRate;
    return r;
}

int ScreenManagerIPhone::GetScreenTimeout() const
{
    return IsIdleTimerEnabled() ? kIdleTimeout : kNeverSleep;
}

void ScreenManagerIPhone::SetScreenTimeout(int timeout)
{
    // The value itself is not kept: after a timeout of 30, GetScreenTimeout returns 15. Only -1
    // turns the idle timer off.
    SetIdleTimerEnabled(timeout != kNeverSleep);
}

int ScreenManagerIPhone::GetWidth() const
{
    return g_ViewInfo.width;
}

int ScreenManagerIPhone::GetHeight() const
{
    return g_ViewInfo.height;
}

float ScreenManagerIPhone::GetDPI() const
{
    return QuarnDeviceDPI();
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    ViewInfo& v = g_ViewInfo;
    v.requestedOrientation = orientation;
    // Auto-rotation names no shape to turn to; ViewInfo_OnViewResized turns the size once the view
    // reports its orientation.
    if (orientation == kAutoRotation || v.requestedWidth < 1 || v.requestedHeight < 1)
        return;
    if ((IsPortraitShaped(orientation) && v.requestedHeight < v.requestedWidth) ||
        (IsLandscapeShaped(orientation) && v.requestedWidth < v.requestedHeight))
        std::swap(v.requestedWidth, v.requestedHeight);
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return g_ViewInfo.orientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    printf_console("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}
