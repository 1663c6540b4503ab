#pragma once
// Screens: the main one made from the device profile, external ones attached by tests or by the
// window back end. Attaching and detaching post "UIScreenDidConnectNotification" and
// "UIScreenDidDisconnectNotification" with the screen as object.

#include <memory>
#include <vector>
#include "Platform/UIKit/CoreGraphics.h"
#include "Platform/UIKit/NSObject.h"

extern const char* const UIScreenDidConnectNotification;
extern const char* const UIScreenDidDisconnectNotification;

enum UIScreenOverscanCompensation
{
    UIScreenOverscanCompensationScale = 0,
    UIScreenOverscanCompensationInsetBounds = 1,
    UIScreenOverscanCompensationNone = 2,
};

struct UIScreenMode
{
    CGSize size; // pixels
};

struct UIScreenDescription
{
    CGSize points;
    float scale = 1;
    bool offersNativeScale = false;
    float nativeScale = 1;
    bool hasModes = true;
    bool offersOverscan = true;
};

class UIScreen : public NSObject
{
public:
    explicit UIScreen(const UIScreenDescription& description);

    static UIScreen* MainScreen();
    // Main screen first, then the attached ones in attaching order.
    static std::vector<UIScreen*> Screens();
    static void Attach(std::shared_ptr<UIScreen> screen);
    // Posts the notification, then drops the list's reference (the object may go with it).
    static void Detach(UIScreen* screen);

    CGRect Bounds() const { return CGRect{{0, 0}, m_Description.points}; }
    float Scale() const { return m_Description.scale; }
    bool RespondsToNativeScale() const { return m_Description.offersNativeScale; }
    float NativeScale() const { return m_Description.nativeScale; }

    bool HasPreferredMode() const { return m_Description.hasModes; }
    UIScreenMode PreferredMode() const;
    bool HasCurrentMode() const { return m_Description.hasModes && m_HasCurrentMode; }
    UIScreenMode CurrentMode() const { return m_CurrentMode; }
    void SetCurrentMode(const UIScreenMode& mode);

    bool RespondsToOverscanCompensation() const { return m_Description.offersOverscan; }
    int OverscanCompensation() const { return m_Overscan; }
    void SetOverscanCompensation(int value) { m_Overscan = value; }

private:
    UIScreenDescription m_Description;
    UIScreenMode m_CurrentMode;
    bool m_HasCurrentMode = false;
    int m_Overscan = 0;
};

// Rebuilds the main screen from the device profile (SetDeviceProfile calls it).
void ResetMainScreenFromProfile();
