#pragma once
// The engine's record of the shell's view: the size and orientation the shell reports, the
// screen size the engine uses and what scripts requested. The shell reports view and drawing-
// surface changes; the screen manager answers from this record.

struct ViewInfo
{
    int viewWidth = 0, viewHeight = 0; // last reported for the shell's view
    int width = 0, height = 0; // the screen size the engine uses, pixels
    int requestedWidth = -1, requestedHeight = -1; // below 1: none
    int orientation = 0; // ScreenOrientation
    int requestedOrientation = 0;
};

extern ViewInfo g_ViewInfo;

// The shell's view changed size or orientation: the orientation is corrected to the view's shape,
// a requested resolution turned to it, and the screen size taken from the request or the view.
void ViewInfo_OnViewResized(int width, int height, int orientation);
// The drawing surface changed size.
void ViewInfo_OnBackbufferResized(int width, int height);
// The shell asks for its rendering resolution: prints "Requesting Resolution: WxH" and requests
// it from the screen manager (full screen, no refresh rate).
void RequestRenderingResolution(unsigned width, unsigned height);

// Hands the drawing surface's rectangle to the render manager (nothing before it exists).
void SetRenderWindowRect(int x, int y, int width, int height);

bool IsPortraitShaped(int orientation);
bool IsLandscapeShaped(int orientation);
