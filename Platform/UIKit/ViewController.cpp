/*
 * Ties controllers to their views, presents and dismisses one controller over another, and turns
 * the interface. Links and state are changed around the callbacks in a fixed order, so overrides
 * can rely on what they read. The shared application object carries the status bar orientation:
 * new controllers copy it, and turning a root controller writes it. The application's URL calls
 * are here too.
 */
#include "Platform/UIKit/ViewController.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Console.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

namespace
{
int s_AttemptRotationCount = 0;
bool s_PersonClosesViews = false;

bool IsLandscape(int orientation)
{
    return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
}
} // namespace

UIApplication& UIApplication::SharedApplication()
{
    static UIApplication application;
    return application;
}

UIViewController::UIViewController()
    : m_Orientation(UIApplication::SharedApplication().StatusBarOrientation())
{
}

UIViewController::~UIViewController()
{
    // The view may have been given to another controller since; only a pointer that still names
    // this one is cleared.
    if (m_View && m_View->m_Controller == this)
        m_View->m_Controller = nullptr;
    // Someone else may hold the presented one (a delegate keeping its view); it must not point here.
    if (m_Presented)
        m_Presented->m_Presenting = nullptr;
}

// Records and logs the URL without asking CanOpenURL; only an empty one is refused.
bool UIApplication::OpenURL(const std::string& url)
{
    if (url.empty())
        return false;
    m_OpenedURLs.push_back(url);
    // What the device shows next is another application.
    UIConsoleLine("UIKit: opens the URL %s", url.c_str());
    return true;
}

// Compares the text before the first colon with the installed schemes: "tel:123" is looked up as
// "tel".
bool UIApplication::CanOpenURL(const std::string& url) const
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string scheme = url.substr(0, colon);
    for (const std::string& installed : m_InstalledURLSchemes)
        if (installed == scheme)
            return true;
    return false;
}

void UIViewController::PresentModalViewController(std::shared_ptr<UIViewController> controller, bool animated)
{
    if (!controller)
        return;
    if (m_Presented)
    {
        // As the platform does: the new one is not shown, and the console says so.
        UIConsoleLine("UIKit: a view controller is already presented here; the new one is not shown");
        return;
    }
    // A presenting controller on screen goes behind the presented one (it is full screen) and
    // comes back when it is dismissed, in the order a root controller swap runs them.
    const bool covers = IsOnScreen();
    // Both links are set before any callback, so overrides already see the presentation. `covers`
    // was read once beforehand, which keeps the will and did calls paired even if a callback takes
    // the view out of its window.
    m_Presented = std::move(controller);
    m_Presented->m_Presenting = this;
    if (covers)
        ViewWillDisappear(animated);
    m_Presented->ViewWillAppear(animated);
    if (covers)
        ViewDidDisappear(animated);
    m_Presented->ViewDidAppear(animated);
    QueuePersonClose(m_Presented);
}

void UIViewController::SetPersonClosesViews(bool closes)
{
    s_PersonClosesViews = closes;
}

bool UIViewController::PersonClosesViews()
{
    return s_PersonClosesViews;
}

// The switch is read when the view is shown; turning it off later does not withdraw a close
// already queued.
void UIViewController::QueuePersonClose(const std::shared_ptr<UIViewController>& shown)
{
    if (!s_PersonClosesViews || !shown)
        return;
    // Weak: a view the application dismissed and released meanwhile is gone for the person too; one
    // dismissed but kept is no longer on the screen.
    DispatchAsyncMain([weak = std::weak_ptr<UIViewController>(shown)] {
        if (std::shared_ptr<UIViewController> controller = weak.lock(); controller && controller->m_Presenting != nullptr)
            controller->CloseAsPerson();
    });
}

void UIViewController::DismissModalViewController(bool animated)
{
    if (!m_Presented)
        return;
    // Moving it out empties the member, so a callback may present another controller at once, and
    // the local reference keeps this one alive through its last callback.
    std::shared_ptr<UIViewController> presented = std::move(m_Presented);
    presented->m_Presenting = nullptr;
    const bool uncovers = IsOnScreen();
    presented->ViewWillDisappear(animated);
    if (uncovers)
        ViewWillAppear(animated);
    presented->ViewDidDisappear(animated);
    if (uncovers)
        ViewDidAppear(animated);
}

// Reads m_View directly, so asking does not create a view.
bool UIViewController::IsOnScreen() const
{
    return m_View && m_View->Window() != nullptr;
}

// Orientation n is bit n of the mask. From portrait (1) with mask 24, bits 3 and 4, the loop
// settles on 3 and a 320 by 568 view becomes 568 by 320. A mask with none of bits 1 to 4 changes
// nothing.
void UIViewController::AdoptSupportedOrientation()
{
    const unsigned mask = SupportedInterfaceOrientations();
    if (mask & (1u << m_Orientation))
        return;
    for (int o = 1; o <= 4; ++o)
    {
        if (!(mask & (1u << o)))
            continue;
        if (m_View && IsLandscape(o) != IsLandscape(m_Orientation))
        {
            // Swapping the bounds rather than the frame leaves the centre where it is; the changed
            // size also requests a layout.
            CGRect bounds = m_View->Bounds();
            bounds.size = CGSize{bounds.size.height, bounds.size.width};
            m_View->SetBounds(bounds);
        }
        m_Orientation = o;
        UIApplication::SharedApplication().SetStatusBarOrientation(o);
        return;
    }
}

UIView* UIViewController::View()
{
    return ViewPtr().get();
}

std::shared_ptr<UIView> UIViewController::ViewPtr()
{
    if (!m_View)
        SetView(std::make_shared<UIView>());
    return m_View;
}

void UIViewController::SetView(std::shared_ptr<UIView> view)
{
    // Unlinks the old view before the new one is linked, which also makes setting the same view
    // again work.
    if (m_View && m_View->m_Controller == this)
        m_View->m_Controller = nullptr;
    m_View = std::move(view);
    if (m_View)
        m_View->m_Controller = this;
}

bool UIViewController::RotateTo(int orientation)
{
    // The range is tested first because it guards the shift. The current orientation is not
    // refused: the callbacks then run again.
    if (orientation < 1 || orientation > 4 || !(SupportedInterfaceOrientations() & (1u << orientation)) || !ShouldAutorotate())
        return false;
    const int from = m_Orientation;
    // Runs while InterfaceOrientation() still answers the old value; the did-rotate callback sees
    // the new one, with the layout done.
    WillRotateToInterfaceOrientation(orientation, 0.3);
    m_Orientation = orientation;
    // The interface turned: controllers made from now on find it in the new orientation.
    if (UIWindow* key = UIWindow::KeyWindow(); key != nullptr && key->RootViewController() == this)
        UIApplication::SharedApplication().SetStatusBarOrientation(orientation);
    if (m_View && IsLandscape(from) != IsLandscape(orientation))
    {
        CGRect bounds = m_View->Bounds();
        bounds.size = CGSize{bounds.size.height, bounds.size.width};
        // Must come before the layout pass, which would otherwise work with the old size.
        m_View->SetBounds(bounds);
    }
    if (m_View)
        m_View->LayoutIfNeeded();
    DidRotateFromInterfaceOrientation(from);
    return true;
}

void UIViewController::AttemptRotationToDeviceOrientation()
{
    // Counts each request, even when there is no key window or root controller to turn.
    ++s_AttemptRotationCount;
    UIWindow* key = UIWindow::KeyWindow();
    if (UIViewController* root = key ? key->RootViewController() : nullptr)
    {
        const int device = UIApplication::SharedApplication().DeviceOrientation();
        // Spares the root the rotation callbacks when it already matches; an unknown orientation
        // (0) is turned down by RotateTo.
        if (device != root->InterfaceOrientation())
            root->RotateTo(device);
    }
}

int UIViewController::AttemptRotationCount()
{
    return s_AttemptRotationCount;
}
