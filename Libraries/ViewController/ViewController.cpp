/*
 * Builds the list of items to share and hands it to the platform's activity sheet. The C entries
 * that scripts call turn their texts into strings, make a short-lived controller and call one of
 * its share methods. Both methods end in PresentSheet; they differ in the items and in the rule
 * that picks popover or modal.
 */
#include "Libraries/ViewController/ViewController.h"

#include <memory>
#include <utility>
#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/UIKit/ActivityViewController.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

namespace
{
// The sheet in a popover pointing at (half width, quarter height) of the controller's view, shown in
// the view of the key window's root controller; or modal over that root. Without a key window or
// root there is nowhere to show it.
void PresentSheet(UIViewController& self, std::vector<UIActivityItem> items, bool inPopover)
{
    UIWindow* window = UIWindow::KeyWindow();
    UIViewController* root = window != nullptr ? window->RootViewController() : nullptr;
    if (root == nullptr)
        return;
    auto sheet = std::make_shared<UIActivityViewController>(std::move(items));
    if (inPopover)
    {
        const CGRect frame = self.View()->Frame();
        auto popover = std::make_shared<UIPopoverController>(sheet);
        // The zero-size rectangle makes the arrow aim at a point: a 768 x 1024 view gives (384,
        // 256).
        UIPopoverController::PresentPopoverFromRect(popover, CGRectMake(frame.size.width / 2, frame.size.height / 4, 0, 0), root->View(),
                                                    UIPopoverArrowDirectionAny, true);
    }
    else
        root->PresentModalViewController(sheet, true);
}

// A std::string must not be built from a null pointer, so null becomes an empty text.
std::string Text(const char* utf8)
{
    return utf8 != nullptr ? std::string(utf8) : std::string();
}
} // namespace

ViewController::ViewController()
{
    if (UIScreen* screen = UIScreen::MainScreen())
        SetView(std::make_shared<UIView>(screen->Bounds()));
}

void ViewController::ShareMethod(const std::string& path, const std::string& message)
{
    std::vector<UIActivityItem> items;
    items.push_back({UIActivityItemKind::Text, message, nullptr});
    if (std::shared_ptr<UIImage> image = UIImage::ImageWithContentsOfFile(path))
        items.push_back({UIActivityItemKind::Image, std::string(), std::move(image)});
    const UIDevice& device = UIDevice::CurrentDevice();
    const char* version = device.SystemVersion();
    // The order matters: the idiom is asked for only where the device answers it, and the version
    // is compared only when not null. A pad at "6.1" gets the popover; one at "7.0" compares equal
    // and goes modal.
    const bool oldPad = device.RespondsToUserInterfaceIdiom() && device.UserInterfaceIdiom() == UIUserInterfaceIdiomPad &&
                        version != nullptr && CompareSystemVersions(version, "7.0") < 0;
    PresentSheet(*this, std::move(items), oldPad);
}

void ViewController::ShareOnlyTextMethod(const std::string& message)
{
    PresentSheet(*this, {{UIActivityItemKind::Text, message, nullptr}}, UIActivityViewController::RespondsToPopoverPresentationController());
}

void sampleMethod(const char* iosPath, const char* message)
{
    // The controller is a temporary that ends with this statement. It only lends its view's frame;
    // the root controller does the presenting.
    ViewController().ShareMethod(Text(iosPath), Text(message));
}

void sampleTextMethod(const char* message)
{
    ViewController().ShareOnlyTextMethod(Text(message));
}

void ViewControllerPlugin::RegisterNativeFunctions()
{
    oxbind_add_internal_call("sampleMethod", reinterpret_cast<const void*>(&sampleMethod));
    oxbind_add_internal_call("sampleTextMethod", reinterpret_cast<const void*>(&sampleTextMethod));
}
