#pragma once
// The in-app web page: a web view with a close button over the key window. Closing removes both,
// hides the status bar and resumes the player; a failed load shows an error page.

#include <memory>
#include <string>

#include "Platform/UIKit/WebView.h"

class UIButton;

class WebViewController : public UIWebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;

    // Adds the views to the key window, shows the status bar and loads the URL.
    void load(const std::string& url);
    void close();

    void WebViewDidFailLoadWithError(UIWebView* webView, const std::string& description) override;

    std::shared_ptr<UIWebView> m_webView;
    std::shared_ptr<UIButton> m_closeButton;
};

// The error page with the description escaped for HTML.
std::string WebViewErrorPage(const std::string& description);
