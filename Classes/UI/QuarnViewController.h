#pragma once
// The shell's view controllers: the base that follows rotations for the game view, the
// automatically rotating default controller and the four fixed-orientation controllers.
// The platform's run-time added default methods are overrides here.

#include "Platform/UIKit/ViewController.h"

class QuarnView;

// Names of the main view's appearance notifications.
extern const char* const kQuarnMainViewDidDisappear;
extern const char* const kQuarnMainViewWillDisappear;
extern const char* const kQuarnMainViewDidAppear;
extern const char* const kQuarnMainViewWillAppear;

class QuarnViewControllerBase : public UIViewController
{
public:
    void AssignQuarnView(QuarnView* view) { _quarnView = view; }
    QuarnView* GetQuarnView() const { return _quarnView; }

    // Status-bar defaults.
    bool PrefersStatusBarHidden() override;
    int PreferredStatusBarStyle() override;

    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int from) override;
    void ViewDidDisappear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillAppear(bool animated) override;

protected:
    QuarnView* _quarnView = nullptr; // not retained
};

// Automatic rotation: the default orientation methods.
class QuarnDefaultViewController : public QuarnViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() override;
    bool ShouldAutorotate() override { return true; }
    bool ShouldAutorotateToInterfaceOrientation(int orientation) override;
};

class QuarnPortraitOnlyViewController : public QuarnViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() override { return 2; }
};

class QuarnPortraitUpsideDownOnlyViewController : public QuarnViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() override { return 4; }
};

class QuarnLandscapeLeftOnlyViewController : public QuarnViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() override { return 8; }
};

class QuarnLandscapeRightOnlyViewController : public QuarnViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() override { return 16; }
};
