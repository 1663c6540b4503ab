#pragma once
// Plug-ins observing the application's life cycle. Optional methods are virtuals with empty
// defaults: calling one that a listener does not implement does what not calling it would.

#include "Platform/UIKit/ApplicationMain.h" // the notification names

struct NSNotification;

class LifeCycleListener
{
public:
    virtual ~LifeCycleListener() = default;
    virtual void DidFinishLaunching(const NSNotification&) {}
    virtual void DidBecomeActive(const NSNotification&) {}
    virtual void WillResignActive(const NSNotification&) {}
    virtual void DidEnterBackground(const NSNotification&) {}
    virtual void WillEnterForeground(const NSNotification&) {}
    virtual void WillTerminate(const NSNotification&) {}
};


void QuarnRegisterLifeCycleListener(LifeCycleListener* listener);
void QuarnUnregisterLifeCycleListener(LifeCycleListener* listener);
