/*
 * Provides a screen-sized view and puts an interstitial into it once that interstitial reports
 * that it has loaded.
 */
#include "Libraries/AdsViewController/AdsViewController.h"

#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/View.h"

std::shared_ptr<AdsViewController> AdsViewController::Create()
{
    auto controller = std::make_shared<AdsViewController>();
    SystemLog("AdsViewController : init <AdsViewController: %p>\n", static_cast<const void*>(controller.get()));
    controller->SetView(std::make_shared<UIView>(UIScreen::MainScreen()->Bounds()));
    return controller;
}

void AdsViewController::CreateAds()
{
    SystemLog("AdsViewController : createAds <AdsViewController: %p>\n", static_cast<const void*>(this));
    // The weak reference lets the controller go while an interstitial is loading. It is empty
    // unless a shared_ptr owns the controller, as with Create.
    Interstitiel::Create(UIScreen::MainScreen()->Bounds(), weak_from_this());
}

void AdsViewController::InterstitielDidLoad(Interstitiel* interstitiel)
{
    if (interstitiel)
        View()->AddSubview(interstitiel->shared_from_this());
}
