#pragma once

// Recording stand-ins for what the settings managers and the screen manager call until their
// subsystems exist: the graphics device's
// existence and the shell's orientation call. Each keeps what it was handed in a process-wide
// record that tests read and set.

#include <utility>
#include <vector>

#include "Runtime/Graphics/ScreenManager.h"

struct PlatformSeam
{
    // What IsGfxDevice answers.
    // Calls of NotifyAutoOrientationChange.
    int orientationNotifications = 0;
};

PlatformSeam& GetPlatformSeam();

// The screen manager InitScreenManager makes in tests: the base class, with the size and full-screen
// state tests set, recording resolution requests and immediate changes.
class RecordingScreenManager : public ScreenManager
{
public:
    struct Call
    {
        int width;
        int height;
        bool fullScreen;
        int refreshRate;
        bool operator==(const Call& o) const
        {
            return width == o.width && height == o.height && fullScreen == o.fullScreen && refreshRate == o.refreshRate;
        }
    };

    void RequestResolution(int width, int height, bool fullScreen, int refreshRate) override
    {
        requests.push_back(Call{width, height, fullScreen, refreshRate});
        ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    }
    void SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override
    {
        immediateChanges.push_back(Call{width, height, fullScreen, refreshRate});
    }
    void SetScreen(int width, int height, bool fullScreen)
    {
        m_Width = width;
        m_Height = height;
        m_IsFullscreen = fullScreen;
    }

    bool GetLockCursor() const override { return lockCursor; }
    void SetLockCursor(bool lock) override { lockCursor = lock; }

    std::vector<Call> requests;
    std::vector<Call> immediateChanges;
    bool lockCursor = false;
};

// The one InitScreenManager made, or null.
RecordingScreenManager* GetRecordingScreenManager();

// Clears every record above.
void ResetSettingsSeams();
