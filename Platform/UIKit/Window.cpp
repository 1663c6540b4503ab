#include "Platform/UIKit/Window.h"

#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/ViewController.h"

namespace
{
UIWindow* s_KeyWindow = nullptr;
} // namespace

UIWindow::UIWindow(const CGRect& frame)
    : UIView(frame)
{
    UIView::SetHidden(true);
}

UIWindow::~UIWindow()
{
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
    GetUIKitBackend().windowDestroyed(this);
}

void UIWindow::SetRootViewController(std::shared_ptr<UIViewController> controller)
{
    if (controller == m_RootViewController)
        return;
    std::shared_ptr<UIViewController> old = m_RootViewController;
    if (old)
        old->ViewWillDisappear(false);
    if (controller)
        controller->ViewWillAppear(false);
    m_RootViewController = controller;
    if (controller)
        controller->AdoptSupportedOrientation();
    if (old)
        old->ViewDidDisappear(false);
    if (controller)
        controller->ViewDidAppear(false);
}

void UIWindow::MakeKeyAndVisible()
{
    s_KeyWindow = this;
    SetHidden(false);
}

void UIWindow::SetHidden(bool hidden)
{
    const bool changed = hidden != IsHidden();
    UIView::SetHidden(hidden);
    if (changed)
        GetUIKitBackend().windowVisibilityChanged(this);
}

UIWindow* UIWindow::KeyWindow()
{
    return s_KeyWindow;
}
