#pragma once
// The share sheet and the popover that can hold it. The sheet keeps its items in order (a text or
// an image each); presenting it is the view controllers' modal presentation. A popover records where
// it points (the anchor rectangle, the view it is shown in, the permitted arrow directions); the
// system keeps a visible popover until it is dismissed.

#include <memory>
#include <string>
#include <vector>
#include "Platform/UIKit/CoreGraphics.h"
#include "Platform/UIKit/ViewController.h"

class UIImage;
class UIView;

enum class UIActivityItemKind
{
    Text,
    Image,
};

struct UIActivityItem
{
    UIActivityItemKind kind = UIActivityItemKind::Text;
    std::string text;
    std::shared_ptr<UIImage> image; // may be null: an image that could not be read
};

class UIActivityViewController : public UIViewController
{
public:
    explicit UIActivityViewController(std::vector<UIActivityItem> items) : m_Items(std::move(items)) {}

    const std::vector<UIActivityItem>& ActivityItems() const { return m_Items; }
    // Systems from 8.0 on answer popoverPresentationController.
    static bool RespondsToPopoverPresentationController();
    // On the console: the sheet and its items.
    void ViewDidAppear(bool animated) override;
    // The person's Cancel: the sheet, presented without a completion handler, dismisses itself.
    void CloseAsPerson() override;

private:
    std::vector<UIActivityItem> m_Items;
};

enum UIPopoverArrowDirection : unsigned
{
    UIPopoverArrowDirectionUp = 1,
    UIPopoverArrowDirectionDown = 2,
    UIPopoverArrowDirectionLeft = 4,
    UIPopoverArrowDirectionRight = 8,
    UIPopoverArrowDirectionAny = 15,
};

class UIPopoverController : public NSObject
{
public:
    explicit UIPopoverController(std::shared_ptr<UIViewController> content) : m_Content(std::move(content)) {}

    UIViewController* ContentViewController() const { return m_Content.get(); }
    // Shows the popover (the content appears) and keeps it among the visible ones. A person closing
    // views taps outside it: the system dismisses it.
    static void PresentPopoverFromRect(const std::shared_ptr<UIPopoverController>& popover, const CGRect& rect, UIView* view,
                                       unsigned arrowDirections, bool animated);
    void DismissPopoverAnimated(bool animated);

    bool IsPopoverVisible() const { return m_Visible; }
    const CGRect& AnchorRect() const { return m_Anchor; }
    UIView* PresentedInView() const { return m_InView; }
    unsigned PermittedArrowDirections() const { return m_Arrows; }

    // The popovers shown and not dismissed, oldest first.
    static const std::vector<std::shared_ptr<UIPopoverController>>& VisiblePopovers();
    // Dismisses every visible popover (between tests).
    static void DismissAll();

private:
    std::shared_ptr<UIViewController> m_Content;
    CGRect m_Anchor;
    UIView* m_InView = nullptr;
    unsigned m_Arrows = 0;
    bool m_Visible = false;
};
