#pragma once
// The store's in-app product sheet: a view controller that loads a product by its item id and is
// presented over the application.
//
// Implements: whether the sheet is available, loading with scripted results (per item id, else a
// default) answered through the main queue, the delegate's finish call, and a locked record of
// loads, presentations and dismissals.
// Does not implement: the store itself, purchases, any network.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/ViewController.h"

class SKStoreProductViewController;

class SKStoreProductViewControllerDelegate
{
public:
    virtual ~SKStoreProductViewControllerDelegate() = default;
    // The user closed the sheet.
    virtual void ProductViewControllerDidFinish(SKStoreProductViewController* controller) = 0;
};

class SKStoreProductViewController : public UIViewController
{
public:
    // Whether the system has the sheet (a test may say it has not).
    static bool IsAvailable();
    static void SetAvailableForTests(bool available);
    // What loading the item answers from now on; items without a result of their own get the default.
    static void ScriptLoadResult(int64_t itemIdentifier, bool succeeds);
    static void SetDefaultLoadResult(bool succeeds);
    // "load <id>", "present <id>", "dismiss <id>" in the order they happened.
    static std::vector<std::string> Record();
    // Forgets results, availability and the record (tests).
    static void Reset();

    SKStoreProductViewController() = default;

    SKStoreProductViewControllerDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(SKStoreProductViewControllerDelegate* delegate) { m_Delegate = delegate; }
    int64_t ItemIdentifier() const { return m_Item; }

    // Any thread. `completion` (loaded, error text) runs later on the main thread; the caller
    // keeps the sheet until then (the completion may hold it).
    void LoadProductWithParameters(int64_t itemIdentifier, std::function<void(bool, const std::string&)> completion);
    // The user's tap on the sheet's close button: the delegate is told.
    void Finish();
    void CloseAsPerson() override { Finish(); }

    void ViewDidAppear(bool animated) override;
    void ViewDidDisappear(bool animated) override;

private:
    SKStoreProductViewControllerDelegate* m_Delegate = nullptr;
    int64_t m_Item = 0;
};
