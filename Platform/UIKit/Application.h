#pragma once
// The application object's status bar and the device orientation the system reports.
//
// Implements: status-bar orientation, hidden flag and style; the physical device orientation
// tests turn the device to; the idle-timer switch; URLs handed to the system (recorded, never
// opened) and whether an installed application answers a scheme.
// Does not implement: the application delegate and its main loop (later, with the display link).

#include <string>
#include <utility>
#include <vector>

class UIApplication
{
public:
    static UIApplication& SharedApplication();

    int StatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }
    bool IsStatusBarHidden() const { return m_StatusBarHidden; }
    void SetStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; }

    // The status bar's frame: its height is 0 while hidden.
    float StatusBarHeight() const { return m_StatusBarHidden ? 0.0f : m_StatusBarHeight; }
    void SetStatusBarHeight(float height) { m_StatusBarHeight = height; }

    int DeviceOrientation() const { return m_DeviceOrientation; }
    void SetDeviceOrientation(int orientation) { m_DeviceOrientation = orientation; }

    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

    // Records the URL and opens nothing; true when it is not empty.
    bool OpenURL(const std::string& url);
    const std::vector<std::string>& OpenedURLs() const { return m_OpenedURLs; }
    void ClearOpenedURLs() { m_OpenedURLs.clear(); }
    // Whether an installed application answers the URL's scheme (the text before ':'); none is
    // installed unless a test lists schemes.
    bool CanOpenURL(const std::string& url) const;
    void SetInstalledURLSchemes(std::vector<std::string> schemes) { m_InstalledURLSchemes = std::move(schemes); }

private:
    std::vector<std::string> m_OpenedURLs;
    std::vector<std::string> m_InstalledURLSchemes;
    bool m_IdleTimerDisabled = false;
    int m_StatusBarOrientation = 1;
    bool m_StatusBarHidden = false;
    float m_StatusBarHeight = 20;
    int m_DeviceOrientation = 1;
};
