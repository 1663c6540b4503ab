#include "Platform/UIKit/WebView.h"

#include "Platform/UIKit/Button.h"

void UIButton::SetBackgroundColor(float r, float g, float b, float a)
{
    m_Background[0] = r;
    m_Background[1] = g;
    m_Background[2] = b;
    m_Background[3] = a;
}

void UIButton::SendTouchUpInside()
{
    if (m_Action)
        m_Action();
}

void UIWebView::SetBackgroundColor(float r, float g, float b, float a)
{
    m_Background[0] = r;
    m_Background[1] = g;
    m_Background[2] = b;
    m_Background[3] = a;
}

void UIWebView::RaiseDidStartLoad()
{
    if (m_Delegate)
        m_Delegate->WebViewDidStartLoad(this);
}

void UIWebView::RaiseDidFinishLoad()
{
    if (m_Delegate)
        m_Delegate->WebViewDidFinishLoad(this);
}

void UIWebView::RaiseDidFailLoad(const std::string& description)
{
    if (m_Delegate)
        m_Delegate->WebViewDidFailLoadWithError(this, description);
}
