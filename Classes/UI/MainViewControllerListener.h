#pragma once
// Plug-ins observing the appearance of the main view. Optional methods are virtuals with empty
// defaults: calling one that a listener does not implement does what not calling it would.

struct NSNotification;

class MainViewControllerListener
{
public:
    virtual ~MainViewControllerListener() = default;
    virtual void ViewDidDisappear(const NSNotification&) {}
    virtual void ViewWillDisappear(const NSNotification&) {}
    virtual void ViewDidAppear(const NSNotification&) {}
    virtual void ViewWillAppear(const NSNotification&) {}
};

void QuarnRegisterMainViewControllerListener(MainViewControllerListener* listener);
void QuarnUnregisterMainViewControllerListener(MainViewControllerListener* listener);
