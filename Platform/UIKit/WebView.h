#pragma once
// The in-app web view: a view that loads URLs and HTML text, keeps a page history, and asks and
// tells its delegate about each load.
//
// Implements: load requests (each first offered to the delegate, then recorded), HTML text
// (recorded), pages fetched by a loader the owner gives (none: requests are only recorded), the
// history with back and forward, the links of the loaded page (href values, http and https only)
// and following one, the background colour, page scaling, the delegate's start, finish and
// failure callbacks (tests may raise them too).
// Does not implement: HTML layout, scripts, forms, redirects offered to the delegate.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Platform/UIKit/View.h"

class UIWebView;

enum UIWebViewNavigationType
{
    UIWebViewNavigationTypeLinkClicked = 0,
    UIWebViewNavigationTypeFormSubmitted = 1,
    UIWebViewNavigationTypeBackForward = 2,
    UIWebViewNavigationTypeReload = 3,
    UIWebViewNavigationTypeFormResubmitted = 4,
    UIWebViewNavigationTypeOther = 5,
};

class UIWebViewDelegate
{
public:
    virtual ~UIWebViewDelegate() = default;
    // Every load the view is about to start; false: it is not started.
    virtual bool WebViewShouldStartLoadWithRequest(UIWebView*, const std::string& /*url*/, int /*navigationType*/) { return true; }
    virtual void WebViewDidStartLoad(UIWebView*) {}
    virtual void WebViewDidFinishLoad(UIWebView*) {}
    // `description` is the platform's localized description of the error.
    virtual void WebViewDidFailLoadWithError(UIWebView*, const std::string& /*description*/) {}
};

// What a fetch answers: the page (the URL that answered and its text) or why there is none.
struct UIWebViewPage
{
    bool loaded = false;
    std::string url;
    std::string body;
    std::string error;
};

// Fetches pages for web views; the answer reaches `done` on the main thread, never after Cancel.
class UIWebViewLoader
{
public:
    virtual ~UIWebViewLoader() = default;
    virtual void Load(const std::string& url, std::function<void(const UIWebViewPage&)> done) = 0;
    virtual void Cancel() = 0;
};

class UIWebView : public UIView
{
public:
    explicit UIWebView(const CGRect& frame = CGRect()) : UIView(frame) {}
    ~UIWebView() override;

    void SetDelegate(UIWebViewDelegate* delegate) { m_Delegate = delegate; }
    UIWebViewDelegate* Delegate() const { return m_Delegate; }
    void SetLoader(std::shared_ptr<UIWebViewLoader> loader) { m_Loader = std::move(loader); }
    void SetScalesPageToFit(bool value) { m_ScalesPageToFit = value; }
    bool ScalesPageToFit() const { return m_ScalesPageToFit; }

    void LoadRequest(const std::string& url) { Navigate(url, UIWebViewNavigationTypeOther, -1); }
    void LoadHTMLString(const std::string& html) { m_HTML.push_back(html); }
    const std::vector<std::string>& Requests() const { return m_Requests; }
    const std::vector<std::string>& HTMLStrings() const { return m_HTML; }
    void StopLoading();
    bool IsLoading() const { return m_Loading; }

    bool CanGoBack() const { return m_Index > 0; }
    bool CanGoForward() const { return m_Index >= 0 && size_t(m_Index) + 1 < m_History.size(); }
    void GoBack();
    void GoForward();
    // The page shown (empty before the first load finished).
    const std::string& PageURL() const { return m_PageURL; }
    const std::string& PageText() const { return m_PageText; }
    // The page's links as absolute http(s) URLs, in document order.
    std::vector<std::string> Links() const;
    // The user taps the page's link `index`; false when there is no such link.
    bool FollowLink(size_t index);

    // Test hooks: the load outcomes a network would report.
    void RaiseDidStartLoad();
    void RaiseDidFinishLoad();
    void RaiseDidFailLoad(const std::string& description);

private:
    // `historyIndex` is the entry a back or forward load lands on, -1 for a new page.
    void Navigate(const std::string& url, int navigationType, int historyIndex);
    void Loaded(const UIWebViewPage& page, int historyIndex);

    UIWebViewDelegate* m_Delegate = nullptr;
    std::shared_ptr<UIWebViewLoader> m_Loader;
    bool m_ScalesPageToFit = false;
    bool m_Loading = false;
    std::vector<std::string> m_Requests;
    std::vector<std::string> m_HTML;
    std::vector<std::string> m_History;
    int m_Index = -1;
    std::string m_PageURL, m_PageText;
};
