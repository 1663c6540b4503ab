#pragma once
// Windows: the top of a view tree, placed on a screen, with a root view controller. Showing
// and hiding a window is reported to the active back end (the window back end opens a native
// window for it).

#include <memory>
#include "Platform/UIKit/View.h"

class UIScreen;
class UIViewController;

class UIWindow : public UIView
{
public:
    explicit UIWindow(const CGRect& frame = CGRect());
    ~UIWindow() override;

    UIWindow* Window() override { return this; }

    UIScreen* Screen() const { return m_Screen; }
    void SetScreen(UIScreen* screen) { m_Screen = screen; }

    UIViewController* RootViewController() const { return m_RootViewController.get(); }
    // The new controller appears and the old one disappears (their appearance methods run).
    void SetRootViewController(std::shared_ptr<UIViewController> controller);

    void MakeKeyAndVisible();
    void SetHidden(bool hidden) override;
    static UIWindow* KeyWindow();

private:
    UIScreen* m_Screen = nullptr;
    std::shared_ptr<UIViewController> m_RootViewController;
};
