/*
 * Holds the global view record that the screen manager reads and writes, and brings it up to date
 * on a resize. A view resize settles the orientation, then turns the requested size to match and
 * derives the current size from it. A backbuffer resize overwrites the current size and passes it
 * to the render manager.
 */
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"

#include <utility>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

ViewInfo g_ViewInfo;

namespace
{
// Whether a width × height request has the other shape than `orientation`.
bool ShapeDisagrees(int orientation, int width, int height)
{
    return (IsPortraitShaped(orientation) && height < width) || (IsLandscapeShaped(orientation) && width < height);
}
} // namespace

bool IsPortraitShaped(int orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

bool IsLandscapeShaped(int orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

void ViewInfo_OnViewResized(int width, int height, int orientation)
{
    ViewInfo& v = g_ViewInfo;
    v.viewWidth = width;
    v.viewHeight = height;
    // The view's shape overrules a contradicting orientation: portrait with a 1024 x 768 view
    // becomes landscape left. A square view keeps the reported one, and the else-if chain prevents
    // a corrected value from being corrected again.
    if (orientation == kPortrait && height < width)
        orientation = kLandscapeLeft;
    else if (orientation == kPortraitUpsideDown && height < width)
        orientation = kLandscapeRight;
    else if (orientation == kLandscapeLeft && width < height)
        orientation = kPortraitUpsideDown;
    else if (orientation == kLandscapeRight && width < height)
        orientation = kPortrait;
    v.orientation = orientation;

    // Must follow the correction above: in a view settled as landscape, a request of 640 x 960
    // becomes 960 x 640.
    if (v.requestedWidth >= 1 && v.requestedHeight >= 1 && ShapeDisagrees(orientation, v.requestedWidth, v.requestedHeight))
        std::swap(v.requestedWidth, v.requestedHeight);
    // Each dimension falls back by itself, so a request of 0 x 0 takes the view's size.
    v.width = v.requestedWidth > 0 ? v.requestedWidth : width;
    v.height = v.requestedHeight > 0 ? v.requestedHeight : height;
}

void ViewInfo_OnBackbufferResized(int width, int height)
{
    g_ViewInfo.width = width;
    g_ViewInfo.height = height;
    SetRenderWindowRect(0, 0, width, height);
}

void RequestRenderingResolution(unsigned width, unsigned height)
{
    printf_console("Requesting Resolution: %ux%u\n", width, height);
    GetScreenManager().RequestResolution(static_cast<int>(width), static_cast<int>(height), true, -1);
}

void SetRenderWindowRect(int x, int y, int width, int height)
{
    // With no render manager the rectangle is dropped, not kept for later.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetWindowRect(Rectf(float(x), float(y), float(width), float(height)));
}
