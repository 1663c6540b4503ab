#include "Platform/UIKit/ActivityViewController.h"

#include <algorithm>
#include "Platform/UIKit/Device.h"

namespace
{
std::vector<std::shared_ptr<UIPopoverController>>& Visible()
{
    static std::vector<std::shared_ptr<UIPopoverController>> popovers;
    return popovers;
}
} // namespace

bool UIActivityViewController::RespondsToPopoverPresentationController()
{
    const char* version = UIDevice::CurrentDevice().SystemVersion();
    return version != nullptr && CompareSystemVersions(version, "8.0") >= 0;
}

void UIPopoverController::PresentPopoverFromRect(const std::shared_ptr<UIPopoverController>& popover, const CGRect& rect, UIView* view,
                                                 unsigned arrowDirections, bool animated)
{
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
}

void UIPopoverController::DismissPopoverAnimated(bool animated)
{
    if (!m_Visible)
        return;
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
    while (!Visible().empty())
        Visible().front()->DismissPopoverAnimated(false);
}
