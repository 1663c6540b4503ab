// The shell's C entry points for notifications and view events; alone in their file so that a
// program with entry points of its own (the tests' recording engine) does not pull these in.

#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

extern "C" {
void QuarnSendLocalNotification(const UILocalNotification* notification)
{
    if (notification != nullptr)
        iphone::OnProcessLocalNotification(*notification);
}

void QuarnSendRemoteNotification(const NSDictionary* payload)
{
    if (payload != nullptr)
        iphone::OnProcessRemoteNotification(*payload);
}

void QuarnSendDeviceToken(const NSData* token)
{
    if (token != nullptr)
        iphone::OnProcessDeviceToken(*token);
}

void QuarnSendRemoteNotificationError(const NSError* error)
{
    iphone::OnProcessRemoteNotificationError(error != nullptr ? *error : NSError{});
}

void QuarnADBannerViewWasClicked()
{
    iphone::ShouldFireAdBannerWasClicked();
}

void QuarnADBannerViewWasLoaded()
{
    iphone::ShouldFireAdBannerWasLoaded();
}

void QuarnADInterstitialADWasLoaded()
{
    iphone::ShouldFireAdInterstitialWasLoaded();
}
}
