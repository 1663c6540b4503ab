// The publisher's application delegate: the shell's, with the view controller of the
// cross-promotion interstitials over the game view.
#pragma once

#include <memory>

#include "Classes/QuarnAppController.h"
#include "Libraries/AdsViewController/AdsViewController.h"
#include "Platform/StoreKit/StoreKit.h"

class NorvaneAppController : public QuarnAppController, public SKStoreProductViewControllerDelegate, public AdsViewControllerHost
{
public:
    // Puts "NorvaneAppController" in AppControllerClassName and registers its factory under that
    // name. The player calls it first thing in main (a static initialiser in a library the
    // program never references would be dropped by the linker).
    static void ClassLoad();

    // The shell's hierarchy, then the AdsViewController's view over the game view.
    void CreateViewHierarchyImpl() override;
    void ProductViewControllerDidFinish(SKStoreProductViewController* controller) override;
    AdsViewController* AdsViewControllerForInterstitials() override { return adsViewController.get(); }

    std::shared_ptr<AdsViewController> adsViewController;
};
