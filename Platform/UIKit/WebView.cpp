/*
 * Drives page loads for the web view, from the delegate's consent through the loader to the
 * history. A request is recorded once the delegate agrees, and its answer comes back through
 * Loaded, which stores the page before telling the delegate. Links are found by scanning the
 * stored text, and following one starts the same path again. The button's few methods are here as
 * well.
 */
#include "Platform/UIKit/WebView.h"

#include <strings.h>

#include "Platform/UIKit/Button.h"

UIButton::UIButton(const CGRect& frame) : UIView(frame)
{
    // White, where a plain view starts out clear.
    SetBackgroundColor(1, 1, 1, 1);
}

void UIButton::SendTouchUpInside()
{
    // Calling an empty std::function would throw.
    if (m_Action)
        m_Action();
}

namespace
{
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

bool IsWebURL(const std::string& url)
{
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// A link's target against the page's URL: absolute, from the host's root, or beside the page.
std::string Resolve(const std::string& base, const std::string& link)
{
    if (IsWebURL(link))
        return link;
    const size_t scheme = base.find("://");
    // The empty answer makes Links() drop the target; any other link with a colon, such as a
    // mailto one, ends here.
    if (scheme == std::string::npos || link.empty() || link.find(':') != std::string::npos)
        return std::string();
    // Skips the three characters of "://" to find the path's first slash. With no path the result
    // is npos, and the whole base is the origin.
    const size_t pathStart = base.find('/', scheme + 3);
    const std::string origin = base.substr(0, pathStart);
    // A link starting with two slashes names its own host and takes only the page's scheme.
    if (link[0] == '/')
        return link.size() > 1 && link[1] == '/' ? base.substr(0, scheme + 1) + link : origin + link;
    // The query is cut first so that a slash in it is not taken for a directory: the path
    // /a/b.html?x=/y gives /a/, and the link c.html becomes /a/c.html on the same host.
    std::string directory = pathStart == std::string::npos ? "/" : base.substr(pathStart, base.find_first_of("?#", pathStart) - pathStart);
    directory.erase(directory.rfind('/') + 1);
    return origin + directory + link;
}
} // namespace

UIWebView::~UIWebView()
{
    if (m_Loader)
        m_Loader->Cancel();
}

void UIWebView::Navigate(const std::string& url, int navigationType, int historyIndex)
{
    if (m_Delegate && !m_Delegate->WebViewShouldStartLoadWithRequest(this, url, navigationType))
        return;
    m_Requests.push_back(url);
    if (!m_Loader)
        return;
    // Drops an earlier fetch still under way, so its answer cannot arrive as this one's.
    m_Loader->Cancel();
    m_Loading = true;
    if (m_Delegate)
        m_Delegate->WebViewDidStartLoad(this);
    // The loader answers on the main thread and never after Cancel, which the destructor calls.
    m_Loader->Load(url, [this, historyIndex](const UIWebViewPage& page) { Loaded(page, historyIndex); });
}

void UIWebView::Loaded(const UIWebViewPage& page, int historyIndex)
{
    m_Loading = false;
    // A failed load leaves the page, the history and the index as they were.
    if (!page.loaded)
    {
        if (m_Delegate)
            m_Delegate->WebViewDidFailLoadWithError(this, page.error);
        return;
    }
    if (historyIndex >= 0 && size_t(historyIndex) < m_History.size())
        m_Index = historyIndex;
    else
    {
        // A new page drops the entries ahead of the current one: at index 1 of A, B, C, loading D
        // leaves A, B, D and index 2. On the first load the index is -1, so the list is cut to
        // nothing and D becomes entry 0.
        m_History.resize(size_t(m_Index + 1));
        m_History.push_back(page.url);
        m_Index = int(m_History.size()) - 1;
    }
    m_PageURL = page.url;
    m_PageText = page.body;
    if (m_Delegate)
        m_Delegate->WebViewDidFinishLoad(this);
}

// The delegate is not told of the stop.
void UIWebView::StopLoading()
{
    if (m_Loader)
        m_Loader->Cancel();
    m_Loading = false;
}

void UIWebView::GoBack()
{
    // The index moves only in Loaded, so a refused or failed load keeps the current place.
    if (CanGoBack())
        Navigate(m_History[size_t(m_Index - 1)], UIWebViewNavigationTypeBackForward, m_Index - 1);
}

void UIWebView::GoForward()
{
    if (CanGoForward())
        Navigate(m_History[size_t(m_Index + 1)], UIWebViewNavigationTypeBackForward, m_Index + 1);
}

// A plain text search, not a parser: it wants lower-case href= with a quote right after it and
// skips unquoted values.
std::vector<std::string> UIWebView::Links() const
{
    std::vector<std::string> links;
    const std::string& text = m_PageText;
    for (size_t at = 0; (at = text.find("href=", at)) != std::string::npos;)
    {
        at += 5;
        if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
            continue;
        const size_t end = text.find(text[at], at + 1);
        // Without a closing quote the value has no end, so the scan stops with what it has.
        if (end == std::string::npos)
            break;
        const std::string target = Resolve(m_PageURL, text.substr(at + 1, end - at - 1));
        if (IsWebURL(target))
            links.push_back(target);
        at = end + 1;
    }
    return links;
}

// The index counts the filtered list from Links(), not every href in the text.
bool UIWebView::FollowLink(size_t index)
{
    const std::vector<std::string> links = Links();
    if (index >= links.size())
        return false;
    Navigate(links[index], UIWebViewNavigationTypeLinkClicked, -1);
    return true;
}

// Only the delegate hears of it; the loading flag, page and history stay unchanged.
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
