/*
 * Shows a web page with a toolbar and diverts store links to the product sheet. The caller sets
 * therequest and calls DisplaySite, which makes this object the web view's delegate and starts the
 * load. Page requests then pass through WebViewShouldStartLoadWithRequest, where StoreItemID
 * decides between loading the page and PresentAppStoreForID. The load callbacks drive the
 * indicator and the back and next buttons, and GoBack takes the browser down. The object must be
 * held by a shared_ptr, since GoBack and BackgroundStore call shared_from_this.
 */
#include "Libraries/AdWebViewController/AdWebViewController.h"

#include <strings.h>

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/Toolbar.h"
#include "Platform/URLConnection/WebViewLoader.h"

#ifndef QUARN_STORE_ITEM_HOST
#define QUARN_STORE_ITEM_HOST "itunes.apple.com"
#endif

namespace
{
const float kToolbarHeight = 45;

// One host string for all browsers, built on first use, so it is ready even for code that runs
// during static initialization.
std::string& Host()
{
    static std::string host = QUARN_STORE_ITEM_HOST;
    return host;
}

std::shared_ptr<UIImage> BundleImage(const char* name)
{
    return UIImage::ImageWithContentsOfFile(NSBundle::MainBundle().PathForResource(name, "png"));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes "%" followed by two hex digits and copies anything else as it stands: "%69d" gives 6 *
// 16 + 9 = 105, the letter i, and so "id". A cut-off "%6" or a "%zz" stays literal, and "+" is not
// turned into a space.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0)
        {
            out.push_back(char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        }
        else
            out.push_back(text[i]);
    }
    return out;
}
} // namespace

const std::string& AdWebViewController::StoreItemHost()
{
    return Host();
}

void AdWebViewController::SetStoreItemHost(const std::string& host)
{
    Host() = host;
}

int64_t AdWebViewController::StoreItemID(const std::string& url)
{
    size_t at;
    if (url.size() >= 7 && strncasecmp(url.c_str(), "http://", 7) == 0)
        at = 7;
    else if (url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0)
        at = 8;
    else
        return -1;
    // The authority ends at the path, query or fragment; a user part or port does not count.
    size_t end = url.find_first_of("/?#", at);
    if (end == std::string::npos)
        end = url.size();
    std::string host = url.substr(at, end - at);
    if (size_t user = host.rfind('@'); user != std::string::npos)
        host.erase(0, user + 1);
    if (size_t port = host.find(':'); port != std::string::npos)
        host.erase(port);
    // The whole host must match, ignoring case; a subdomain of the store host does not count.
    if (host.size() != Host().size() || strncasecmp(host.c_str(), Host().c_str(), host.size()) != 0)
        return -1;
    const size_t fragment = url.find('#', end);
    const size_t query = url.find('?', end);
    // A "?" behind the "#" belongs to the fragment. With no fragment the position is npos, the
    // largest value, so the comparison lets the query through.
    if (query == std::string::npos || query > fragment)
        return -1;
    const std::string params = url.substr(query + 1, fragment == std::string::npos ? std::string::npos : fragment - query - 1);
    // The last pair sets p to one past the size, which ends the loop.
    for (size_t p = 0; p <= params.size();)
    {
        size_t amp = params.find('&', p);
        if (amp == std::string::npos)
            amp = params.size();
        const std::string pair = params.substr(p, amp - p);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && Unescape(pair.substr(0, eq)) == "id")
        {
            const std::string value = Unescape(pair.substr(eq + 1));
            // The first "id" decides: if its value is unfit, a later one is not tried. Twelve
            // digits at most also keep stoll from overflowing.
            if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos)
                return -1;
            return std::stoll(value);
        }
        p = amp + 1;
    }
    return -1;
}

void LoadProductSheet(std::shared_ptr<SKStoreProductViewController> sheet, int64_t itemID, const std::string& url,
                      std::function<UIViewController*()> presenter, std::function<void()> failed)
{
    // The kit answers on the main queue.
    SKStoreProductViewController* raw = sheet.get();
    // The closure shares ownership of the sheet, so it lives until the answer. The presenter is
    // asked at that time, because the view may have been taken off the screen since the request.
    raw->LoadProductWithParameters(itemID, [sheet, url, presenter = std::move(presenter), failed = std::move(failed)](bool loaded, const std::string&) {
        UIViewController* from = presenter();
        if (loaded && from)
        {
            from->PresentModalViewController(sheet, true);
            return;
        }
        failed();
        UIApplication::SharedApplication().OpenURL(url);
    });
}

// Builds the subviews but loads nothing and sets no delegate; DisplaySite does both.
AdWebViewController::AdWebViewController(const CGRect& frame) : UIView(frame)
{
    theWebView = std::make_shared<UIWebView>();
    theWebView->SetUserInteractionEnabled(true);
    theWebView->SetMultipleTouchEnabled(true);
    theWebView->SetScalesPageToFit(true);
    theWebView->SetLoader(MakeURLConnectionWebViewLoader());
    AddSubview(theWebView);

    toolbar = std::make_shared<UIToolbar>();
    toolbar->SetBarStyle(UIBarStyleDefault);
    toolbar->SetTranslucent(false);
    // The view owns its items, so they may act on it directly.
    auto act = [this](void (AdWebViewController::*step)()) {
        return [this, step] { (this->*step)(); };
    };
    backButton = std::make_shared<UIBarButtonItem>(BundleImage("up"), UIBarButtonItemStylePlain, act(&AdWebViewController::PageBack));
    nextButton = std::make_shared<UIBarButtonItem>(BundleImage("down"), UIBarButtonItemStylePlain, act(&AdWebViewController::PageNext));
    auto stop = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemStop, act(&AdWebViewController::GoBack));
    backButton->SetEnabled(false);
    nextButton->SetEnabled(false);
    // Makes a new spacer at each call, so the toolbar gets three separate items.
    auto space = [] { return std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace, nullptr); };
    toolbar->SetItems({space(), backButton, space(), nextButton, space(), stop});
    AddSubview(toolbar);

    loadingAlert = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
    // Added last, so that the indicator is drawn above the web view and the toolbar.
    AddSubview(loadingAlert);
    Layout(frame);
}

AdWebViewController::~AdWebViewController()
{
    // The web view may be held elsewhere and outlive this object, so it must not keep pointing to
    // it.
    if (theWebView)
        theWebView->SetDelegate(nullptr);
}

// The toolbar takes the bottom 45 units and the web view the rest: a 320 by 480 frame gives a page
// of 320 by 435, a toolbar at y = 435 and an indicator centred at (160, 240).
void AdWebViewController::Layout(const CGRect& frame)
{
    const float w = frame.size.width, h = frame.size.height;
    theWebView->SetFrame(CGRectMake(0, 0, w, h - kToolbarHeight));
    toolbar->SetFrame(CGRectMake(0, h - kToolbarHeight, w, kToolbarHeight));
    loadingAlert->SetCenter(CGPoint{w * 0.5f, h * 0.5f});
}

void AdWebViewController::ChangeSize(const CGRect& frame)
{
    SetFrame(frame);
    Layout(frame);
}

void AdWebViewController::DisplaySite()
{
    // Set before the load, so that the very first request is already checked for a store link.
    // Call this before GoBack, which drops the web view.
    theWebView->SetDelegate(this);
    theWebView->LoadRequest(therequest);
}

void AdWebViewController::GoBack()
{
    // Removing the view may drop the last reference to it.
    std::shared_ptr<AdWebViewController> keep = shared_from_this();
    if (theWebView)
    {
        // The delegate goes first, so that stopping the load calls nothing back into a browser
        // that is closing. Once the pointer is reset, PageBack and PageNext do nothing.
        theWebView->SetDelegate(nullptr);
        theWebView->StopLoading();
        theWebView->RemoveFromSuperview();
        theWebView.reset();
    }
    RemoveFromSuperview();
}

void AdWebViewController::PageBack()
{
    if (theWebView)
        theWebView->GoBack();
}

void AdWebViewController::PageNext()
{
    if (theWebView)
        theWebView->GoForward();
}

bool AdWebViewController::WebViewShouldStartLoadWithRequest(UIWebView*, const std::string& url, int)
{
    loadingAlert->StartAnimating();
    const int64_t item = StoreItemID(url);
    // Only negative means "not a store link", so an id of 0 still opens the sheet. Returning false
    // leaves the current page in place, while the indicator keeps turning until the sheet closes
    // or the product fails to load.
    if (item < 0)
        return true;
    PresentAppStoreForID(item, this, url);
    return false;
}

void AdWebViewController::WebViewDidStartLoad(UIWebView*)
{
    loadingAlert->StartAnimating();
}

void AdWebViewController::WebViewDidFinishLoad(UIWebView* webView)
{
    backButton->SetEnabled(webView->CanGoBack());
    nextButton->SetEnabled(webView->CanGoForward());
    loadingAlert->StopAnimating();
}

void AdWebViewController::WebViewDidFailLoadWithError(UIWebView*, const std::string&)
{
    loadingAlert->StopAnimating();
}

void AdWebViewController::PresentAppStoreForID(int64_t itemID, SKStoreProductViewControllerDelegate* delegate, const std::string& url)
{
    // Without the product sheet the system opens the link, and the indicator started for this
    // request is stopped here, as no later callback would do it.
    if (!SKStoreProductViewController::IsAvailable())
    {
        loadingAlert->StopAnimating();
        UIApplication::SharedApplication().OpenURL(url);
        return;
    }
    auto sheet = std::make_shared<SKStoreProductViewController>();
    sheet->SetDelegate(delegate);
    BackgroundStore(std::move(sheet), itemID, url);
}

void AdWebViewController::BackgroundStore(std::shared_ptr<SKStoreProductViewController> sheet, int64_t itemID, const std::string& url)
{
    // Both functions hold this reference, so the browser outlives a close that comes before the
    // store's answer.
    std::shared_ptr<AdWebViewController> self = shared_from_this();
    LoadProductSheet(
        std::move(sheet), itemID, url, [self] { return self->ViewController(); }, [self] { self->loadingAlert->StopAnimating(); });
}

void AdWebViewController::ProductViewControllerDidFinish(SKStoreProductViewController* controller)
{
    // A missing controller, or one that nothing presents, skips the dismissal, but the indicator
    // stops in either case.
    if (UIViewController* presenter = controller ? controller->PresentingViewController() : nullptr)
        presenter->DismissModalViewController(true);
    loadingAlert->StopAnimating();
}
