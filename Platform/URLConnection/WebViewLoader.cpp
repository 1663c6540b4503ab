/*
 * Fetches a page for a web view through a URL connection and hands the collected result to a
 * callback. Load starts the transfer with the loader as its delegate, the delegate calls fill
 * m_Page, and failure, completion or an oversized body all end in Finish. A new Load or a Cancel
 * drops the earlier transfer without calling its callback.
 */
#include "Platform/URLConnection/WebViewLoader.h"

#include "Platform/UIKit/WebView.h"
#include "Platform/URLConnection/URLConnection.h"

namespace
{
class ConnectionLoader final : public UIWebViewLoader, public URLConnectionDelegate
{
public:
    explicit ConnectionLoader(size_t maxBytes) : m_MaxBytes(maxBytes) {}

    void Load(const std::string& url, std::function<void(const UIWebViewPage&)> done) override
    {
        // Cancel must come first: it clears m_Done and drops the old connection, so the earlier
        // request can't report into the new page.
        Cancel();
        m_Page = UIWebViewPage();
        m_Page.url = url;
        m_Done = std::move(done);
        URLRequest request;
        request.url = url;
        m_Connection = URLConnection::Start(std::move(request), this);
    }

    void Cancel() override
    {
        if (m_Connection)
            m_Connection->Cancel();
        m_Connection.reset();
        m_Done = nullptr;
    }

    void DidReceiveResponse(URLConnection*, const URLResponse& response) override
    {
        // The address in the response replaces the requested one; a response without an address
        // leaves the requested one standing.
        if (!response.url.empty())
            m_Page.url = response.url;
    }
    void DidReceiveData(URLConnection*, const char* bytes, size_t length) override
    {
        // The body never grows past m_MaxBytes, so the subtraction can't wrap. With a limit of 10
        // and 8 bytes held, 2 more are accepted and 3 end the load.
        if (length > m_MaxBytes - m_Page.body.size())
            return Finish(false, "the page is too large");
        m_Page.body.append(bytes, length);
    }
    void DidSendBodyData(URLConnection*, long long, long long) override {}
    void DidFailWithError(URLConnection*, const std::string& description) override { Finish(false, description); }
    void DidFinishLoading(URLConnection*) override { Finish(true, std::string()); }
    URLChallengeAnswer WillSendRequestForAuthenticationChallenge(URLConnection*, const URLAuthenticationChallenge&) override
    {
        return URLChallengeAnswer();
    }

private:
    void Finish(bool loaded, const std::string& error)
    {
        // The connection is done or cut short: nothing more of it reaches the page.
        std::function<void(const UIWebViewPage&)> done = std::move(m_Done);
        // Page and callback are moved to locals before Cancel clears the members, so the callback
        // may start another Load on this loader.
        UIWebViewPage page = std::move(m_Page);
        Cancel();
        page.loaded = loaded;
        page.error = error;
        if (!loaded)
            page.body.clear();
        if (done)
            done(page);
    }

    size_t m_MaxBytes;
    std::unique_ptr<URLConnection> m_Connection;
    std::function<void(const UIWebViewPage&)> m_Done;
    UIWebViewPage m_Page;
};
} // namespace

std::shared_ptr<UIWebViewLoader> MakeURLConnectionWebViewLoader(size_t maxBytes)
{
    return std::make_shared<ConnectionLoader>(maxBytes);
}
