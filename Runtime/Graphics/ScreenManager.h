#pragma once

// The screen manager: the engine's one record of the screen (size, full-screen state, current and
// requested orientation, the orientations automatic rotation may use), a resolution change
// requested at run time and applied between frames, fixed cursor answers, and the texture through
// which a frame rendered at a lower resolution reaches the screen. This is the engine's base
// class; the platform layer derives the screen manager of the device from it.

#include <vector>

#include "Runtime/Graphics/Texture.h"

struct Resolution
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

// Stands for a colour buffer owned by the drawing surface (the off-screen target), only ever the
// source of the final blit: nothing to upload, extract or unload.
class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    void SetDataSize(int width, int height)
    {
        m_DataWidth = width;
        m_DataHeight = height;
    }
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }

protected:
    ~LowerResBlitTexture() override {}

private:
    int m_DataWidth = 0;
    int m_DataHeight = 0;
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // The virtual operations, in slot order.
    virtual void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
    // Applies a pending request; true when something was applied.
    virtual bool SetRequestedResolution();
    virtual void SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate);
    virtual std::vector<Resolution> GetResolutions(int, bool);
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool) {}
    virtual bool GetAllowLayeredRendering() const { return true; }
    virtual void SetAllowLayeredRendering(bool) {}
    virtual int GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int) {}
    virtual bool GetIsFocused() const { return true; }
    virtual void SetIsFocused(bool) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInWindow; }
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullscreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool IsMultiDisplayEnabled() const { return false; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
    virtual void SetupScreenManagerEditor(float width, float height);
    // Sets or clears an enabled-orientation bit (1, 2, 4, 8), then has the platform look at the
    // device orientation again, changed or not.
    virtual void SetIsOrientationEnabled(int orientationBit, bool enabled);

    void SetIsFullScreenImmediate(bool fullScreen);
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    // Made on first use (hide and don't save) and kept for the manager's life.
    LowerResBlitTexture* GetBlitTexture();
    bool IsOrientationEnabled(int orientationBit) const { return (m_EnabledOrientations & orientationBit) != 0; }
    int GetEnabledOrientations() const { return m_EnabledOrientations; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }

    // Enables portrait, upside down, landscape right and landscape left from the player settings'
    // autorotation permissions 0, 1, 2 and 3.
    void EnableOrientationsFromPlayerSettings();
    // Requests the concrete orientation of a player-settings default orientation (0 portrait,
    // 1 upside down, 2 landscape right, 3 landscape left); automatic rotation requests nothing.
    void RequestConcreteOrientationFromPlayerSettings(int defaultOrientation);

    // A pending request: -1 where nothing is requested (full screen: 0 windowed, 1 full screen).
    int m_RequestedWidth;
    int m_RequestedHeight;
    int m_RequestedFullscreen;
    int m_RequestedRefreshRate;

protected:
    bool m_AllowCursorLock;
    bool m_CursorInWindow;
    bool m_IsFullscreen;
    int m_Width;
    int m_Height;
    int m_EnabledOrientations;
    int m_ScreenOrientation;
    int m_RequestedOrientation;
    LowerResBlitTexture* m_BlitTexture;
};

enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

enum EnabledOrientation
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

// Makes the platform's screen manager the process singleton (the platform layer supplies it).
void InitScreenManager();
void ReleaseScreenManager();
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();

// The platform's part: its screen manager (made with QUARN_NEW under the manager label; released
// by ReleaseScreenManager; PlatformDependent/iPhonePlayer/PlatformScreenManager.cpp), and looking
// at the device orientation again (the shell's view controllers).
ScreenManager* CreatePlatformScreenManager();
void NotifyAutoOrientationChange();
