/*
 * Subscribes a listener to six application notifications and forwards each to the matching virtual
 * method. The listener's address serves as the observer key, so a single removal call ends all six
 * subscriptions. The callbacks hold a raw pointer and do not keep the listener alive, so it must
 * be unregistered before it is destroyed.
 */
#include "Classes/PluginBase/LifeCycleListener.h"

#include "Platform/UIKit/NotificationCenter.h"

void QuarnRegisterLifeCycleListener(LifeCycleListener* l)
{
    NSNotificationCenter& c = NSNotificationCenter::DefaultCenter();
    // The null third argument sets no sender filter.
    c.AddObserver(l, UIApplicationDidFinishLaunchingNotification, nullptr, [l](const NSNotification& n) { l->DidFinishLaunching(n); });
    c.AddObserver(l, UIApplicationDidBecomeActiveNotification, nullptr, [l](const NSNotification& n) { l->DidBecomeActive(n); });
    c.AddObserver(l, UIApplicationWillResignActiveNotification, nullptr, [l](const NSNotification& n) { l->WillResignActive(n); });
    c.AddObserver(l, UIApplicationDidEnterBackgroundNotification, nullptr, [l](const NSNotification& n) { l->DidEnterBackground(n); });
    c.AddObserver(l, UIApplicationWillEnterForegroundNotification, nullptr, [l](const NSNotification& n) { l->WillEnterForeground(n); });
    c.AddObserver(l, UIApplicationWillTerminateNotification, nullptr, [l](const NSNotification& n) { l->WillTerminate(n); });
}

void QuarnUnregisterLifeCycleListener(LifeCycleListener* listener)
{
    NSNotificationCenter::DefaultCenter().RemoveObserver(listener);
}
