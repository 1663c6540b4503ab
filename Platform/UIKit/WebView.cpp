#include "Platform/UIKit/WebView.h"

#include "Platform/UIKit/Button.h"

namespace
{
void SetRGBA(float* colour, float r, float g, float b, float a)
{
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}
} // namespace

void UIButton::SetBackgroundColor(float r, float g, float b, float a)
{
    SetRGBA(m_Background, r, g, b, a);
}

void UIButton::SendTouchUpInside()
{
    if (m_Action)
        m_Action();
}

void UIWebView::SetBackgroundColor(float r, float g, float b, float a)
{
    SetRGBA(m_Background, r, g, b, a);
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
