/*
 * Writes the share sheet's items to the console as it appears, and keeps the process-wide list of
 * shown popovers. Presenting a popover adds it to that list, which then shares its ownership;
 * dismissing it notifies the content and takes it out again. When views are set to be closed as by
 * a person, presenting also queues the dismissal on the main queue.
 */
#include "Platform/UIKit/ActivityViewController.h"

#include <algorithm>
#include "Platform/UIKit/Console.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/MainQueue.h"

namespace
{
std::vector<std::shared_ptr<UIPopoverController>>& Visible()
{
    static std::vector<std::shared_ptr<UIPopoverController>> popovers;
    return popovers;
}
} // namespace

void UIActivityViewController::ViewDidAppear(bool)
{
    std::string items;
    for (const UIActivityItem& item : m_Items)
    {
        // Each item adds some text, so the list is empty just for the first one. A text Hi and an
        // unreadable image give "Hi", the image (unreadable).
        items += items.empty() ? "" : ", ";
        if (item.kind == UIActivityItemKind::Image)
        {
            items += "the image " + (item.image ? item.image->Path() : std::string("(unreadable)"));
            continue;
        }
        // One console line: a line break of the text shows as \n.
        std::string text;
        for (char c : item.text)
            text += c == '\n' ? std::string("\\n") : std::string(1, c);
        items += "\"" + text + "\"";
    }
    UIConsoleLine("UIKit: the share sheet shows %s", items.c_str());
}

void UIActivityViewController::CloseAsPerson()
{
    if (UIViewController* presenting = PresentingViewController())
        presenting->DismissModalViewController(true);
}

bool UIActivityViewController::RespondsToPopoverPresentationController()
{
    const char* version = UIDevice::CurrentDevice().SystemVersion();
    return version != nullptr && CompareSystemVersions(version, "8.0") >= 0;
}

void UIPopoverController::PresentPopoverFromRect(const std::shared_ptr<UIPopoverController>& popover, const CGRect& rect, UIView* view,
                                                 unsigned arrowDirections, bool animated)
{
    // A popover already shown is left alone: a second entry would outlive its dismissal, which
    // erases one.
    if (!popover || popover->m_Visible)
        return;
    popover->m_Anchor = rect;
    popover->m_InView = view;
    popover->m_Arrows = arrowDirections;
    popover->m_Visible = true;
    Visible().push_back(popover);
    if (popover->m_Content)
    {
        popover->m_Content->ViewWillAppear(animated);
        popover->m_Content->ViewDidAppear(animated);
    }
    if (UIViewController::PersonClosesViews())
        DispatchAsyncMain([weak = std::weak_ptr<UIPopoverController>(popover)] {
            if (std::shared_ptr<UIPopoverController> shown = weak.lock())
                shown->DismissPopoverAnimated(true);
        });
}

void UIPopoverController::DismissPopoverAnimated(bool animated)
{
    if (!m_Visible)
        return;
    // Cleared before the content is told, so a dismissal made from its callbacks returns at once.
    m_Visible = false;
    if (m_Content)
    {
        m_Content->ViewWillDisappear(animated);
        m_Content->ViewDidDisappear(animated);
    }
    // Last: the list may hold the last reference to this popover.
    std::vector<std::shared_ptr<UIPopoverController>>& visible = Visible();
    auto it = std::find_if(visible.begin(), visible.end(), [this](const std::shared_ptr<UIPopoverController>& p) { return p.get() == this; });
    if (it != visible.end())
    {
        // Moving the reference out first puts off the destruction until the list is whole again;
        // no member may be touched after this block.
        std::shared_ptr<UIPopoverController> keep = std::move(*it);
        visible.erase(it);
    }
}

const std::vector<std::shared_ptr<UIPopoverController>>& UIPopoverController::VisiblePopovers()
{
    return Visible();
}

void UIPopoverController::DismissAll()
{
    // Each dismissal erases from the list, so the front is fetched afresh instead of iterating.
    while (!Visible().empty())
        Visible().front()->DismissPopoverAnimated(false);
}
