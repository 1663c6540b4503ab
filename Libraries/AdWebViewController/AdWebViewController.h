#pragma once
// The in-app browser of the cross-promotion interstitial: a view with a web view and a toolbar
// (back, next, stop). Links to store items are never loaded as pages: they open the store's
// product sheet over the game, or the system opens them when the product cannot be loaded.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/StoreKit/StoreKit.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/WebView.h"

class UIActivityIndicatorView;
class UIBarButtonItem;
class UIToolbar;

// Loads the store item into the sheet; when the answer comes, presents the sheet from what
// `presenter` then finds, or, when the product cannot be loaded or nothing can present it, runs
// `failed` and has the system open `url`. The functions hold what they need until then.
void LoadProductSheet(std::shared_ptr<SKStoreProductViewController> sheet, int64_t itemID, const std::string& url,
                      std::function<UIViewController*()> presenter, std::function<void()> failed);

class AdWebViewController : public UIView,
                            public UIWebViewDelegate,
                            public SKStoreProductViewControllerDelegate,
                            public std::enable_shared_from_this<AdWebViewController>
{
public:
    // The host of store-item links (a build setting; "itunes.apple.com" unless set).
    static const std::string& StoreItemHost();
    static void SetStoreItemHost(const std::string& host);
    // The item id of a store-item link: its query's "id" value, or -1 when the link is not on the
    // store host or has no decimal "id".
    static int64_t StoreItemID(const std::string& url);

    // Builds the views for a frame of width w and height h.
    explicit AdWebViewController(const CGRect& frame);
    ~AdWebViewController() override;

    std::string therequest;
    std::shared_ptr<UIWebView> theWebView;
    std::shared_ptr<UIBarButtonItem> backButton;
    std::shared_ptr<UIBarButtonItem> nextButton;
    // Each browser owns its own toolbar and indicator.
    std::shared_ptr<UIToolbar> toolbar;
    std::shared_ptr<UIActivityIndicatorView> loadingAlert;

    void DisplaySite();
    // The stop button.
    void GoBack();
    void PageBack();
    void PageNext();
    void ChangeSize(const CGRect& frame);

    bool WebViewShouldStartLoadWithRequest(UIWebView* webView, const std::string& url, int navigationType) override;
    void WebViewDidStartLoad(UIWebView* webView) override;
    void WebViewDidFinishLoad(UIWebView* webView) override;
    void WebViewDidFailLoadWithError(UIWebView* webView, const std::string& description) override;

    void PresentAppStoreForID(int64_t itemID, SKStoreProductViewControllerDelegate* delegate, const std::string& url);
    void BackgroundStore(std::shared_ptr<SKStoreProductViewController> sheet, int64_t itemID, const std::string& url);
    void ProductViewControllerDidFinish(SKStoreProductViewController* controller) override;
    UIViewController* ViewController() const { return NextViewController(); }

private:
    void Layout(const CGRect& frame);
};
