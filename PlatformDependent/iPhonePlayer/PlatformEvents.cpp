/*
 * Collects what the shell reports between frames and hands it to scripts at one point of the
 * frame. Notifications, the device token and the error are copied into records, while view events
 * and the capture answer only raise flags in gPending. DeliverPlatformEvents later lowers each
 * raised flag and makes the call that belongs to it. The capture request also has an operation,
 * shared with the caller by reference count. The calendar maps are independent of all this and
 * stay empty until InitializeCalendarMaps has run.
 */
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

#include "Platform/UIKit/Device.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

std::unique_ptr<NSData> iPhoneRemoteNotification::m_DeviceToken;
std::string iPhoneRemoteNotification::m_Error;

std::vector<std::unique_ptr<iPhoneLocalNotification>> iphone::gLocalNotifications;
std::vector<std::unique_ptr<iPhoneRemoteNotification>> iphone::gRemoteNotifications;

namespace
{
// Flags rather than counts: two banner clicks before the next delivery give one script call.
struct PendingEvents
{
    bool displaysUpdated = false;
    bool bannerClicked = false;
    bool bannerLoaded = false;
    bool interstitialLoaded = false;
    bool captureAuthorizationAnswered = false;
};
PendingEvents gPending;

// The operation of the capture-authorisation request: the base behaviour for priority and scene
// activation.
class CaptureAuthorizationOperation : public AsyncOperation
{
public:
    // Reads the one shared flag, so an operation reports the answer state of the latest request.
    bool IsDone() override { return iphone::IsCaptureAuthorizationAnswered(); }
    float GetProgress() override { return IsDone() ? 1.0f : 0.0f; }
};

bool gAuthorizationAnswered = false;
// Holds a reference of its own until the answer is delivered, a new request takes its place or a
// reset drops it.
AsyncOperation* gPendingAuthorization = nullptr;

std::map<int, std::string> gCalendarByInteger;
std::map<std::string, int> gIntegerByCalendar;

void FireAVCaptureAuth()
{
    // Set before the coroutine is invoked, so that a script resumed by it already sees the
    // operation as done.
    gAuthorizationAnswered = true;
    if (AsyncOperation* operation = gPendingAuthorization)
    {
        // Cleared before the call because a resumed script may request authorisation again, which
        // releases whatever is stored here; this operation would then be released twice.
        gPendingAuthorization = nullptr;
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void InvokeStatic(ScriptingMethodOxbind method)
{
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

// Runs the call when the flag is set, clearing it first.
void Fire(bool& flag, ScriptingMethodOxbind method)
{
    if (!flag)
        return;
    // Lowered before the call, so an event raised while the script runs is kept for the next
    // delivery. The event is also used up when the method is null.
    flag = false;
    InvokeStatic(method);
}
} // namespace

// Fills the fields from the "aps" entry and copies the other entries, in their order, into the
// user info. A payload with aps {alert "Hi", badge 3} and id 7 gives the body "Hi", badge 3, an
// empty sound name, HasAction true and a user info holding only id.
iPhoneRemoteNotification::iPhoneRemoteNotification(const NSDictionary& payload)
{
    for (const auto& [key, value] : payload.dictionary)
    {
        if (key != "aps")
        {
            if (!m_UserInfo)
                m_UserInfo = std::make_unique<NSDictionary>(NSDictionaryNew());
            m_UserInfo->dictionary.emplace_back(key, value);
            continue;
        }
        if (const PlistValue* alert = value.Find("alert"))
        {
            // The alert is either a dictionary with the text under "body" or the text itself.
            if (alert->kind == PlistValue::kDictionary)
            {
                if (const PlistValue* body = alert->Find("body"))
                    m_AlertBody = body->text;
                // A value that is not a boolean counts as true when its integer is not zero;
                // without the key the default of true stays.
                if (const PlistValue* showView = alert->Find("show-view"))
                    m_HasAction = showView->kind == PlistValue::kBoolean ? showView->boolean : showView->integer != 0;
            }
            else
                m_AlertBody = alert->text;
        }
        if (const PlistValue* badge = value.Find("badge"))
            m_Badge = int(badge->integer);
        if (const PlistValue* sound = value.Find("sound"))
            m_SoundName = sound->text;
    }
}

void iPhoneRemoteNotification::SetDeviceToken(const NSData& token)
{
    m_DeviceToken = std::make_unique<NSData>(token);
}

void iPhoneRemoteNotification::SetError(const NSError& error)
{
    // An earlier token is left in place, and SetDeviceToken leaves the last error, so both can be
    // set at once.
    m_Error = error.localizedDescription ? *error.localizedDescription : "unknown error";
}

void iphone::OnProcessLocalNotification(const UILocalNotification& notification)
{
    gLocalNotifications.push_back(std::make_unique<iPhoneLocalNotification>(notification));
}

void iphone::OnProcessRemoteNotification(const NSDictionary& payload)
{
    gRemoteNotifications.push_back(std::make_unique<iPhoneRemoteNotification>(payload));
}

void iphone::OnProcessDeviceToken(const NSData& token)
{
    iPhoneRemoteNotification::SetDeviceToken(token);
}

void iphone::OnProcessRemoteNotificationError(const NSError& error)
{
    iPhoneRemoteNotification::SetError(error);
}

void iphone::ShouldFireDisplaysUpdated() { gPending.displaysUpdated = true; }
void iphone::ShouldFireAdBannerWasClicked() { gPending.bannerClicked = true; }
void iphone::ShouldFireAdBannerWasLoaded() { gPending.bannerLoaded = true; }
void iphone::ShouldFireAdInterstitialWasLoaded() { gPending.interstitialLoaded = true; }
// The one flag that leads to no static script call: its delivery completes the pending operation
// instead.
void iphone::ShouldFireAVCaptureAuth() { gPending.captureAuthorizationAnswered = true; }

AsyncOperation* iphone::RequestCaptureAuthorization()
{
    // Only the latest request is tracked, so the reference kept for an earlier, unanswered one is
    // given back here.
    if (gPendingAuthorization != nullptr)
        gPendingAuthorization->Release();
    gAuthorizationAnswered = false;
    gPendingAuthorization = new CaptureAuthorizationOperation();
    // This reference belongs to gPendingAuthorization. Without it, a caller releasing its own
    // before the answer could leave that pointer dangling.
    gPendingAuthorization->Retain();
    return gPendingAuthorization;
}

bool iphone::IsCaptureAuthorizationAnswered()
{
    return gAuthorizationAnswered;
}

void iphone::DeliverPlatformEvents()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The flags stay raised, so a later call delivers them once there is a manager.
    if (manager == nullptr)
        return;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    Fire(gPending.displaysUpdated, common.display_FireDisplaysUpdated);
    Fire(gPending.bannerClicked, common.adBannerView_FireBannerWasClicked);
    Fire(gPending.bannerLoaded, common.adBannerView_FireBannerWasLoaded);
    Fire(gPending.interstitialLoaded, common.adInterstitialAd_FireInterstitialWasLoaded);
    if (gPending.captureAuthorizationAnswered)
    {
        gPending.captureAuthorizationAnswered = false;
        FireAVCaptureAuth();
    }
}

void iphone::InitializeCalendarMaps(const char* systemVersion)
{
    // The index is the calendar's number in both maps, so the order must not change, and the
    // entries that need the newer system must stay last.
    static const char* const kCalendars[] = {NSGregorianCalendar, NSBuddhistCalendar,       NSChineseCalendar, NSHebrewCalendar,
                                             NSIslamicCalendar,   NSIslamicCivilCalendar,   NSJapaneseCalendar, NSRepublicOfChinaCalendar,
                                             NSPersianCalendar,   NSIndianCalendar,         NSISO8601Calendar};
    const char* version = systemVersion != nullptr ? systemVersion : UIDevice::CurrentDevice().SystemVersion();
    // Version 4.0 reaches NSISO8601Calendar as 10; 3.2, or a version that is still null, stops at
    // NSJapaneseCalendar as 6.
    const int count = version != nullptr && CompareSystemVersions(version, "4.0") >= 0 ? 11 : 7;
    // Emptied first so that a repeated call with an older version leaves no entry beyond its
    // count.
    gCalendarByInteger.clear();
    gIntegerByCalendar.clear();
    for (int i = 0; i < count; ++i)
    {
        gCalendarByInteger[i] = kCalendars[i];
        gIntegerByCalendar[kCalendars[i]] = i;
    }
}

int iphone::CalendarIdentifierToInteger(const std::string& identifier)
{
    auto found = gIntegerByCalendar.find(identifier);
    return found != gIntegerByCalendar.end() ? found->second : -1;
}

std::string iphone::CalendarIntegerToIdentifier(int value)
{
    auto found = gCalendarByInteger.find(value);
    return found != gCalendarByInteger.end() ? found->second : std::string();
}

// The calendar maps are not touched, so lookups go on working after a reset.
void iphone::ResetPlatformEvents()
{
    gLocalNotifications.clear();
    gRemoteNotifications.clear();
    iPhoneRemoteNotification::m_DeviceToken.reset();
    iPhoneRemoteNotification::m_Error.clear();
    gPending = PendingEvents();
    gAuthorizationAnswered = false;
    if (gPendingAuthorization != nullptr)
    {
        // Cleaned up rather than invoked, since no answer came that a waiting script could act on.
        gPendingAuthorization->CleanupCoroutine();
        gPendingAuthorization->Release();
        gPendingAuthorization = nullptr;
    }
}
