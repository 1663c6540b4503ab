/*
 * Connects a listener's four virtual methods to the main view's appearance notifications, one
 * observer per notification name. The two functions mirror each other, so a notification added to
 * one belongs in the other too.
 */
#include "Classes/UI/MainViewControllerListener.h"

#include "Classes/UI/QuarnViewController.h"
#include "Platform/UIKit/NotificationCenter.h"

void QuarnRegisterMainViewControllerListener(MainViewControllerListener* listener)
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    // The lambda holds the bare pointer, so the listener must be unregistered before it is
    // destroyed. The null sender accepts the notification from any object.
    center.AddObserver(listener, kQuarnMainViewDidDisappear, nullptr, [listener](const NSNotification& n) { listener->ViewDidDisappear(n); });
    center.AddObserver(listener, kQuarnMainViewWillDisappear, nullptr, [listener](const NSNotification& n) { listener->ViewWillDisappear(n); });
    center.AddObserver(listener, kQuarnMainViewDidAppear, nullptr, [listener](const NSNotification& n) { listener->ViewDidAppear(n); });
    center.AddObserver(listener, kQuarnMainViewWillAppear, nullptr, [listener](const NSNotification& n) { listener->ViewWillAppear(n); });
}

void QuarnUnregisterMainViewControllerListener(MainViewControllerListener* listener)
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    center.RemoveObserver(listener, kQuarnMainViewDidDisappear);
    center.RemoveObserver(listener, kQuarnMainViewWillDisappear);
    center.RemoveObserver(listener, kQuarnMainViewDidAppear);
    center.RemoveObserver(listener, kQuarnMainViewWillAppear);
}
