/*
 * Shows a web page with a close button over the player: load adds both views to the key window,
 * and close takes them off and unpauses the player. The controller is the web view's delegate, so
 * a failed load comes back to it and is replaced by the page WebViewErrorPage builds.
 */
#include "PlatformDependent/iPhonePlayer/WebViewController.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Window.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMovie.h"

WebViewController::WebViewController()
{
    // The page spans y 16 to 448 and the button 448 to 480, so the two rectangles have to change
    // together.
    m_webView = std::make_shared<UIWebView>(CGRectMake(0, 16, 320, 432));
    m_webView->SetBackgroundColor(1, 1, 1, 1);
    m_webView->SetScalesPageToFit(true);
    m_webView->SetDelegate(this);

    m_closeButton = std::make_shared<UIButton>(CGRectMake(0, 448, 320, 32));
    m_closeButton->SetTitle("Close");
    m_closeButton->SetBackgroundColor(0, 0, 0, 0);
    m_closeButton->SetTouchUpInsideAction([this] { close(); });
}

WebViewController::~WebViewController()
{
    // The views are shared and may outlive this object, so the raw delegate pointer and the action
    // that captured this are cleared.
    m_webView->SetDelegate(nullptr);
    m_closeButton->SetTouchUpInsideAction(nullptr);
}

void WebViewController::load(const std::string& url)
{
    if (UIWindow* window = UIWindow::KeyWindow())
    {
        window->AddSubview(m_webView);
        window->AddSubview(m_closeButton);
    }
    UIApplication::SharedApplication().SetStatusBarHidden(false);
    m_webView->LoadRequest(url);
}

void WebViewController::close()
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    UIApplication::SharedApplication().SetStatusBarHidden(true);
    SetPlayerPause(0);
}

void WebViewController::WebViewDidFailLoadWithError(UIWebView* webView, const std::string& description)
{
    if (webView)
        webView->LoadHTMLString(WebViewErrorPage(description));
}

std::string WebViewErrorPage(const std::string& description)
{
    std::string escaped;
    escaped.reserve(description.size());
    // Each input character is handled once, so the ampersand of an inserted entity is not escaped
    // again.
    for (char c : description)
    {
        switch (c)
        {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c; break;
        }
    }
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + escaped + "</font></center></html>";
}
