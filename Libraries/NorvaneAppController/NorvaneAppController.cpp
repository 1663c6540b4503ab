/*
 * Supplies the application delegate by name through a registered factory and puts the
 * interstitials' view into the shell's view hierarchy.
 */
#include "Libraries/NorvaneAppController/NorvaneAppController.h"

#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/View.h"

namespace
{
// The made delegate is the process's, as the shell's own factory makes it.
UIApplicationDelegate* MakeNorvaneAppController()
{
    auto* controller = new NorvaneAppController();
    SetAppController(controller);
    return controller;
}
} // namespace

void NorvaneAppController::ClassLoad()
{
    // Both strings must match, as the name selects the factory registered under it.
    AppControllerClassName = "NorvaneAppController";
    RegisterApplicationDelegateClass("NorvaneAppController", &MakeNorvaneAppController);
}

void NorvaneAppController::CreateViewHierarchyImpl()
{
    // Runs first so that _rootView can exist before the ads view is added to it.
    QuarnAppController::CreateViewHierarchyImpl();
    adsViewController = AdsViewController::Create();
    if (_rootView)
        _rootView->AddSubview(adsViewController->ViewPtr());
    SystemLog("NorvaneAppController : createViewHierarchyImpl\n");
}

void NorvaneAppController::ProductViewControllerDidFinish(SKStoreProductViewController*)
{
    // Without a root controller there is nothing to dismiss.
    if (UIViewController* root = RootViewController())
        root->DismissModalViewController(true);
}
