/*
 * Holds requests to change resolution or orientation and applies a pending resolution change when
 * SetRequestedResolution is called. The base class only keeps state: the calls that would touch a
 * real screen are empty virtuals, so the methods here go through the virtual getters and setters
 * and pick up a derived class's overrides. The process-wide instance is created by
 * InitScreenManager and deleted by ReleaseScreenManager, and GetScreenManager may only be used
 * between the two.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
ScreenManager* gScreenManager = nullptr;
}

// The request fields start at -1, so SetRequestedResolution returns false until something is
// requested.
ScreenManager::ScreenManager()
    : m_RequestedWidth(-1)
    , m_RequestedHeight(-1)
    , m_RequestedFullscreen(-1)
    , m_RequestedRefreshRate(-1)
    , m_AllowCursorLock(true)
    , m_CursorInWindow(false)
    , m_IsFullscreen(false)
    , m_Width(0)
    , m_Height(0)
    , m_EnabledOrientations(0)
    , m_ScreenOrientation(kPortrait)
    , m_RequestedOrientation(kScreenOrientationUnknown)
    , m_BlitTexture(nullptr)
{
}

// The blit texture is an engine object: engine clean-up destroys it with all the others.
ScreenManager::~ScreenManager() {}

// Only records the values, and a second call before they are applied replaces the first.
void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullScreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::SetRequestedResolution()
{
    // Both sizes must be set for a full change. RequestResolution(-1, -1, true, 0) skips this
    // branch and switches only the full-screen state below.
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullscreen == 1, m_RequestedRefreshRate);
        m_RequestedWidth = -1;
        m_RequestedHeight = -1;
        m_RequestedFullscreen = -1;
        m_RequestedRefreshRate = -1;
        return true;
    }
    if (m_RequestedFullscreen != -1)
    {
        SetIsFullScreenImmediate(m_RequestedFullscreen != 0);
        m_RequestedFullscreen = -1;
        return true;
    }
    return false;
}

// Does nothing in the base class, yet SetRequestedResolution still clears the request and returns
// true.
void ScreenManager::SetResolutionImmediate(int, int, bool, int) {}

std::vector<Resolution> ScreenManager::GetResolutions(int, bool)
{
    return std::vector<Resolution>();
}

Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInWindow = inside;
    // Hands the current visibility back to SetShowCursor, so an override can reapply it for the
    // new cursor position.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetupScreenManagerEditor(float width, float height)
{
    // Adding 0.5 before truncation rounds to the nearest pixel: 319.6 becomes 320.
    m_Width = int(unsigned(width + 0.5f));
    m_Height = int(unsigned(height + 0.5f));
}

void ScreenManager::SetIsOrientationEnabled(int orientationBit, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientationBit;
    else
        m_EnabledOrientations &= ~orientationBit;
    NotifyAutoOrientationChange();
}

void ScreenManager::SetIsFullScreenImmediate(bool fullScreen)
{
    // Nothing is called when the mode already matches; otherwise the current size is kept.
    if (fullScreen != IsFullScreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, 0);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Withdrawing permission also drops a lock already held; granting it does not take one.
    if (!allow)
        SetLockCursor(false);
}

LowerResBlitTexture* ScreenManager::GetBlitTexture()
{
    if (m_BlitTexture == nullptr)
    {
        m_BlitTexture = CreateObjectFromCode<LowerResBlitTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_BlitTexture->SetHideFlags(Object::kHideAndDontSave);
    }
    return m_BlitTexture;
}

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    const PlayerSettings& settings = GetPlayerSettings();
    SetIsOrientationEnabled(kAutorotateToPortrait, settings.GetAutoRotationAllowed(0));
    SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, settings.GetAutoRotationAllowed(1));
    // Index 2 of the player settings is landscape right, index 3 landscape left.
    SetIsOrientationEnabled(kAutorotateToLandscapeRight, settings.GetAutoRotationAllowed(2));
    SetIsOrientationEnabled(kAutorotateToLandscapeLeft, settings.GetAutoRotationAllowed(3));
}

void ScreenManager::RequestConcreteOrientationFromPlayerSettings(int defaultOrientation)
{
    // The index order differs from ScreenOrientation: 2 gives kLandscapeRight, whose value is 4,
    // and 3 gives kLandscapeLeft, whose value is 3.
    switch (defaultOrientation)
    {
        case 0: RequestOrientation(kPortrait); break;
        case 1: RequestOrientation(kPortraitUpsideDown); break;
        case 2: RequestOrientation(kLandscapeRight); break;
        case 3: RequestOrientation(kLandscapeLeft); break;
        default: break; // automatic rotation: the start-up entry point requests it itself
    }
}

void InitScreenManager()
{
    gScreenManager = CreatePlatformScreenManager();
}

void ReleaseScreenManager()
{
    QUARN_DELETE(gScreenManager, kMemManager);
}

ScreenManager& GetScreenManager()
{
    // Dereferences without a check; code that may run before InitScreenManager can test
    // GetScreenManagerPtr for null.
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return gScreenManager;
}
