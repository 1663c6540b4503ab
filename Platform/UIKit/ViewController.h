#pragma once
// View controllers: a view, the interface orientation, the orientation and status-bar queries
// (virtual: the platform's run-time added methods become overrides), rotation callbacks and
// appearance callbacks. RotateTo plays the system's part of a device rotation.

#include <memory>
#include "Platform/UIKit/NSObject.h"

class UIView;
struct UITouchSet;
struct UIEvent;

enum UIInterfaceOrientation
{
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

enum UIStatusBarStyle
{
    UIStatusBarStyleDefault = 0,
    UIStatusBarStyleLightContent = 1,
};

class UIViewController : public NSObject
{
public:
    // A new controller finds the interface in the status bar's orientation.
    UIViewController();
    ~UIViewController() override;

    // Made on first use (a plain view) unless one was set.
    UIView* View();
    std::shared_ptr<UIView> ViewPtr();
    bool IsViewLoaded() const { return m_View != nullptr; }
    void SetView(std::shared_ptr<UIView> view);

    int InterfaceOrientation() const { return m_Orientation; }
    bool WantsFullScreenLayout() const { return m_FullScreenLayout; }
    void SetWantsFullScreenLayout(bool value) { m_FullScreenLayout = value; }

    virtual unsigned SupportedInterfaceOrientations() { return 30; }
    virtual bool ShouldAutorotate() { return true; }
    virtual bool ShouldAutorotateToInterfaceOrientation(int orientation) { return orientation == UIInterfaceOrientationPortrait; }
    virtual bool PrefersStatusBarHidden() { return false; }
    virtual int PreferredStatusBarStyle() { return UIStatusBarStyleDefault; }

    virtual void WillRotateToInterfaceOrientation(int /*orientation*/, double /*duration*/) {}
    virtual void DidRotateFromInterfaceOrientation(int /*from*/) {}
    virtual void ViewWillAppear(bool /*animated*/) {}
    virtual void ViewDidAppear(bool /*animated*/) {}
    virtual void ViewWillDisappear(bool /*animated*/) {}
    virtual void ViewDidDisappear(bool /*animated*/) {}
    virtual void TouchesBegan(const UITouchSet* /*touches*/, const UIEvent* /*event*/) {}

    // The system rotating the interface: when the controller supports the orientation, the
    // will-rotate callback, the new orientation (a quarter turn swaps the view's width and
    // height; the key window's root controller turns the status bar with it), a layout pass, the
    // did-rotate callback. Returns whether it rotated.
    bool RotateTo(int orientation);
    // Sets the orientation without callbacks (what the controller finds at creation).
    void SetInterfaceOrientation(int orientation) { m_Orientation = orientation; }
    // A controller becoming the root of a window: when it does not support the current
    // orientation the interface turns, without callbacks, to the first one it supports, and a
    // quarter turn swaps its view's width and height.
    void AdoptSupportedOrientation();

    // Modal presentation: the presented controller appears (its appearance methods run) and is
    // held until dismissed, when it disappears. A presenting controller whose view is in a window
    // disappears behind it meanwhile. A controller presents one at a time.
    void PresentModalViewController(std::shared_ptr<UIViewController> controller, bool animated);
    void DismissModalViewController(bool animated);
    UIViewController* ModalViewController() const { return m_Presented.get(); }
    UIViewController* PresentingViewController() const { return m_Presenting; }

    // What a person does with a system view shown over the application: closes it as its Done,
    // Cancel or close button would. A controller of the application's own has no such button (its
    // code closes it), so the base does nothing.
    virtual void CloseAsPerson() {}
    // Whether a person at the device closes each view presented modally or in a popover once the
    // main run loop's pass that showed it is over (the blocks queued on the main queue then run).
    // Off unless the application's main loop runs, so a test can look at a presented view.
    static void SetPersonClosesViews(bool closes);
    static bool PersonClosesViews();

    // Asks the system to re-evaluate the device orientation for the key window's root controller.
    static void AttemptRotationToDeviceOrientation();
    static int AttemptRotationCount();

private:
    // Whether the controller's view is in a window.
    bool IsOnScreen() const;
    static void QueuePersonClose(const std::shared_ptr<UIViewController>& shown);

    std::shared_ptr<UIView> m_View;
    std::shared_ptr<UIViewController> m_Presented;
    UIViewController* m_Presenting = nullptr;
    int m_Orientation = UIInterfaceOrientationPortrait;
    bool m_FullScreenLayout = false;
};
