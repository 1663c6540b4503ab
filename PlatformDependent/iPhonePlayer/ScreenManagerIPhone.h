#pragma once
// The device's screen manager: answers size and orientation from the view record, turns
// resolution and orientation requests to the requested shape, and maps the screen timeout onto
// the system idle timer.

#include "Runtime/Graphics/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone() {}
    ~ScreenManagerIPhone() override {}

    void RequestResolution(int width, int height, bool fullScreen, int refreshRate) override;
    void SetResolutionImmediate(int, int, bool, int) override {}
    Resolution GetCurrentResolution() const override;
    int GetScreenTimeout() const override;
    void SetScreenTimeout(int timeout) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    // Not for this platform: prints a warning and changes nothing.
    void SetScreenOrientation(int orientation) override;
};

// The system idle timer (enabled: the screen may sleep).
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
