#pragma once
// The in-app web view: a view that loads URLs and HTML text and tells its delegate how a load
// went.
//
// Implements: load requests and HTML text (recorded), the background colour, page scaling,
// the delegate's start, finish and failure callbacks (tests raise them).
// Does not implement: networking, HTML layout, scripts.

#include <string>
#include <vector>
#include "Platform/UIKit/View.h"

class UIWebView;

class UIWebViewDelegate
{
public:
    virtual ~UIWebViewDelegate() = default;
    virtual void WebViewDidStartLoad(UIWebView*) {}
    virtual void WebViewDidFinishLoad(UIWebView*) {}
    // `description` is the platform's localized description of the error.
    virtual void WebViewDidFailLoadWithError(UIWebView*, const std::string& /*description*/) {}
};

class UIWebView : public UIView
{
public:
    explicit UIWebView(const CGRect& frame = CGRect()) : UIView(frame) {}

    void SetDelegate(UIWebViewDelegate* delegate) { m_Delegate = delegate; }
    UIWebViewDelegate* Delegate() const { return m_Delegate; }
    void SetScalesPageToFit(bool value) { m_ScalesPageToFit = value; }
    bool ScalesPageToFit() const { return m_ScalesPageToFit; }
    void SetBackgroundColor(float r, float g, float b, float a);
    const float* BackgroundColor() const { return m_Background; }

    void LoadRequest(const std::string& url) { m_Requests.push_back(url); }
    void LoadHTMLString(const std::string& html) { m_HTML.push_back(html); }
    const std::vector<std::string>& Requests() const { return m_Requests; }
    const std::vector<std::string>& HTMLStrings() const { return m_HTML; }

    // Test hooks: the load outcomes a network would report.
    void RaiseDidStartLoad();
    void RaiseDidFinishLoad();
    void RaiseDidFailLoad(const std::string& description);

private:
    UIWebViewDelegate* m_Delegate = nullptr;
    bool m_ScalesPageToFit = false;
    float m_Background[4] = {0, 0, 0, 0};
    std::vector<std::string> m_Requests;
    std::vector<std::string> m_HTML;
};
