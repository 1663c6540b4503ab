#pragma once

// Notifications and view events the shell receives at moments when scripts must not run. The
// notifications are stored as records; the view events raise flags that the player loop's
// platform-event step turns into one static script call each, once per frame, on the main thread.
// Main thread only: the shell's callbacks arrive between frames.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/LocalNotification.h"

class AsyncOperation;

class iPhoneLocalNotification
{
public:
    explicit iPhoneLocalNotification(const UILocalNotification& notification) : m_Notification(notification) {}
    const UILocalNotification& GetNotification() const { return m_Notification; }

private:
    UILocalNotification m_Notification;
};

class iPhoneRemoteNotification
{
public:
    explicit iPhoneRemoteNotification(const NSDictionary& payload);

    const std::string& GetAlertBody() const { return m_AlertBody; }
    bool HasAction() const { return m_HasAction; }
    int GetBadge() const { return m_Badge; }
    const std::string& GetSoundName() const { return m_SoundName; }
    // Every top-level payload entry other than "aps"; null when there was none.
    const NSDictionary* GetUserInfo() const { return m_UserInfo.get(); }

    // Keeps a copy of the token in place of the previous one.
    static void SetDeviceToken(const NSData& token);
    // The error's description, or "unknown error".
    static void SetError(const NSError& error);
    static std::unique_ptr<NSData> m_DeviceToken;
    static std::string m_Error;

private:
    std::string m_AlertBody;
    bool m_HasAction = true;
    int m_Badge = 0;
    std::string m_SoundName;
    std::unique_ptr<NSDictionary> m_UserInfo;
};

// The shell's entry points (PlatformEventsEntryPoints.cpp); a null notification, payload or token is
// ignored, a null error stored as one without description.
extern "C" {
void QuarnSendLocalNotification(const UILocalNotification* notification);
void QuarnSendRemoteNotification(const NSDictionary* payload);
void QuarnSendDeviceToken(const NSData* token);
void QuarnSendRemoteNotificationError(const NSError* error);
void QuarnADBannerViewWasClicked();
void QuarnADBannerViewWasLoaded();
void QuarnADInterstitialADWasLoaded();
}

namespace iphone
{
extern std::vector<std::unique_ptr<iPhoneLocalNotification>> gLocalNotifications;
extern std::vector<std::unique_ptr<iPhoneRemoteNotification>> gRemoteNotifications;

void OnProcessLocalNotification(const UILocalNotification& notification);
void OnProcessRemoteNotification(const NSDictionary& payload);
void OnProcessDeviceToken(const NSData& token);
void OnProcessRemoteNotificationError(const NSError& error);

void ShouldFireDisplaysUpdated();
void ShouldFireAdBannerWasClicked();
void ShouldFireAdBannerWasLoaded();
void ShouldFireAdInterstitialWasLoaded();
void ShouldFireAVCaptureAuth();

// The operation a script waits on until the user answers the capture-authorisation request (one
// reference is the caller's); done once the answer came.
AsyncOperation* RequestCaptureAuthorization();
bool IsCaptureAuthorizationAnswered();

// The player loop's platform-event step: after the frame's delayed calls, before the fixed steps.
void DeliverPlatformEvents();

// The calendar identifier maps (0 to 6, and 7 to 10 from system version 4.0), built once at
// start-up; from the device's system version when none is given.
void InitializeCalendarMaps(const char* systemVersion = nullptr);
// -1 / empty for an unknown identifier or number.
int CalendarIdentifierToInteger(const std::string& identifier);
std::string CalendarIntegerToIdentifier(int value);

// Forgets every record, flag and the pending operation (engine clean-up and tests).
void ResetPlatformEvents();
} // namespace iphone
