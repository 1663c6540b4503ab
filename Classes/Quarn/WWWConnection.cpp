/*
 * Carries web transfers between the engine's C interface and the platform's URL connection. A
 * start call creates a delegate by class name, has a provider build the request, and hands that
 * request to the connection. Connection events then gather header and body in the delegate and are
 * reported with the engine's udata. The handle given to the engine is the delegate itself, which
 * lives until QuarnDestroyWWWConnection deletes it.
 */
#include "Classes/Quarn/WWWConnection.h"

#include <cstdio>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Platform/URLConnection/HTTPStatusText.h"
#include "Platform/URLConnection/URL.h"

const char* WWWDelegateClassName = "QuarnWWWConnectionDelegate";
const char* WWWRequestProviderClassName = "QuarnWWWRequestDefaultProvider";
std::string gWWWAnchorCertificatesFile;

namespace
{
// A length the server announces only sizes the first reservation up to this; the buffer still
// grows to whatever arrives.
const unsigned long kMaxInitialReserve = 64ul << 20;

// One instantiation per class gives the registry a plain function that creates it; whoever asks
// for the object owns it.
template <class T>
NSObject* Make()
{
    return new T();
}
} // namespace

void RegisterWWWClasses()
{
    NSRegisterClass("QuarnWWWConnectionDelegate", &Make<QuarnWWWConnectionDelegate>);
    NSRegisterClass("QuarnWWWConnectionSelfSignedCertDelegate", &Make<QuarnWWWConnectionSelfSignedCertDelegate>);
    NSRegisterClass("QuarnWWWRequestDefaultProvider", &Make<QuarnWWWRequestDefaultProvider>);
}

// The caller owns the returned request. Null headers mean no extra fields.
URLRequest* QuarnWWWRequestDefaultProvider::allocRequestForHTTPMethod(const std::string& method, const std::string& url, const URLHeaderFields* headers)
{
    URLRequest* request = new URLRequest();
    request->url = url;
    request->method = method;
    if (headers)
        for (const auto& field : *headers)
            request->SetHeader(field.first, field.second);
    return request;
}

QuarnWWWConnectionDelegate* QuarnWWWConnectionDelegate::newDelegateWithCStringURL(const char* url, void* udata)
{
    return newDelegateWithURL(url ? url : "", udata);
}

QuarnWWWConnectionDelegate* QuarnWWWConnectionDelegate::newDelegateWithURL(const std::string& url, void* udata)
{
    // Registration comes before the lookup, since the delegate is created by name only.
    RegisterWWWClasses();
    NSObject* object = NSNewInstanceOfClass(WWWDelegateClassName);
    // The name may lead to an object of another type or to nothing. Both end in the failure
    // branch, where deleting null does nothing.
    QuarnWWWConnectionDelegate* delegate = dynamic_cast<QuarnWWWConnectionDelegate*>(object);
    if (!delegate)
    {
        delete object;
        PlatformAssertionFailure("You MUST subclass QuarnWWWConnectionDelegate", __FILE__, __LINE__);
        return nullptr;
    }
    // Virtual and called after construction, so a subclass's override runs.
    delegate->initWithURL(url, udata);
    return delegate;
}

URLRequest* QuarnWWWConnectionDelegate::newRequestForHTTPMethod(const std::string& method, const std::string& url, const URLHeaderFields* headers)
{
    // Made once and shared by later requests, so changing the provider's name after a success has
    // no effect.
    static std::unique_ptr<NSObject> targetClass;
    if (!targetClass)
    {
        RegisterWWWClasses();
        targetClass.reset(NSNewInstanceOfClass(WWWRequestProviderClassName));
    }
    // A cross-cast from NSObject to the interface: the named class must derive from both.
    QuarnWWWRequestProvider* provider = dynamic_cast<QuarnWWWRequestProvider*>(targetClass.get());
    if (!provider)
    {
        // Drops the unsuitable object so that the next call looks the name up again.
        targetClass.reset();
        PlatformAssertionFailure("You MUST implement QuarnWWWRequestProvider protocol", __FILE__, __LINE__);
        return nullptr;
    }
    return provider->allocRequestForHTTPMethod(method, url, headers);
}

QuarnWWWConnectionDelegate::~QuarnWWWConnectionDelegate()
{
    cleanup();
}

void QuarnWWWConnectionDelegate::initWithURL(const std::string& url, void* requestRecord)
{
    m_RetryCount = 0;
    m_URL = url;
    URLParts parts = ParseURL(url);
    m_Scheme = parts.scheme;
    m_Host = parts.host;
    m_Port = URLEffectivePort(parts);
    if (parts.hasUser)
        extractUserPassFromUrl(url);
    udata = requestRecord;
}

// Moves the credentials out of the URL and rebuilds m_URL without them. Separators are added only
// for parts that are present: port 8080, path /a and query x=1 give the tail ":8080/a?x=1".
void QuarnWWWConnectionDelegate::extractUserPassFromUrl(const std::string& url)
{
    URLParts parts = ParseURL(url);
    m_User.reset(parts.hasUser ? new std::string(parts.user) : nullptr);
    m_Password.reset(parts.hasPassword ? new std::string(parts.password) : nullptr);
    // The query stays part of the request.
    m_URL = parts.scheme + "://" + parts.host + (parts.port.empty() ? "" : ":") + parts.port + parts.path +
            (parts.query.empty() ? "" : "?") + parts.query + (parts.fragment.empty() ? "" : "#") + parts.fragment;
}

// Cancels before releasing the connection. It can run twice, as it does on destruction: the second
// pass finds no connection and clears members that are already empty. Freeing m_Data ends any
// pointer obtained from QuarnGetWWWData.
void QuarnWWWConnectionDelegate::cleanup()
{
    if (m_Connection)
        m_Connection->Cancel();
    m_Connection.reset();
    m_URL.clear();
    m_ResponseHeader.clear();
    m_HaveResponseHeader = false;
    m_Data.reset();
}

// Owns the request from the first line, so it is freed on each path. With null, no connection is
// started. The prepareRequest hook must run before the request is moved away.
void QuarnWWWConnectionDelegate::startWithRequest(URLRequest* request)
{
    std::unique_ptr<URLRequest> owned(request);
    if (!owned)
        return;
    prepareRequest(*owned);
    m_Connection = URLConnection::Start(std::move(*owned), this);
}

void QuarnWWWConnectionDelegate::DidReceiveResponse(URLConnection* connection, const URLResponse& response)
{
    // A response that isn't HTTP carries no status here, so it counts as a success.
    m_Status = 200;
    if (response.isHTTP)
    {
        // Starts afresh, so a further response replaces the earlier header instead of adding to
        // it.
        m_ResponseHeader.clear();
        m_ResponseHeader.reserve(1024);
        // Scripts read the status from the first line ("STATUS").
        if (!response.statusLine.empty())
            m_ResponseHeader += response.statusLine + "\n";
        for (const auto& field : response.headers)
            m_ResponseHeader += field.first + ": " + field.second + "\n";
        m_HaveResponseHeader = true;
        m_Status = response.status;
        // An unknown length becomes 0, which DidReceiveData takes as "no estimate".
        m_EstimatedLength = response.expectedLength > 0 ? (unsigned long)response.expectedLength : 0;
        // A 404, for example, is reported as a status error and cancelled, and the response report
        // below still follows.
        if (m_Status < 200 || m_Status > 299)
        {
            QuarnReportWWWStatusError(udata, m_Status, LocalizedStringForHTTPStatusCode(m_Status));
            connection->Cancel();
        }
    }
    QuarnReportWWWReceivedResponse(udata, m_Status, m_EstimatedLength, m_HaveResponseHeader ? m_ResponseHeader.c_str() : nullptr);
}

void QuarnWWWConnectionDelegate::DidReceiveData(URLConnection* connection, const char* bytes, size_t length)
{
    // The buffer appears with the first bytes; until then data() is null and the length reads as
    // 0. Without an estimate 1024 bytes are reserved, while an announced 200 MB reserves only the
    // 64 MB cap.
    if (!m_Data)
    {
        m_Data.reset(new std::vector<char>());
        m_Data->reserve(m_EstimatedLength ? std::min(m_EstimatedLength, kMaxInitialReserve) : 1024);
    }
    m_Data->insert(m_Data->end(), bytes, bytes + length);
    QuarnReportWWWReceivedData(udata, m_Data->size(), m_EstimatedLength);
    // Checked after the chunk has been stored and reported, so the engine can set the flag during
    // that report and still stop here.
    if (shouldAbort)
        connection->Cancel();
}

void QuarnWWWConnectionDelegate::DidSendBodyData(URLConnection*, long long totalWritten, long long totalExpected)
{
    QuarnReportWWWSentData(udata, (unsigned long)totalWritten, (unsigned long)totalExpected);
}

void QuarnWWWConnectionDelegate::DidFailWithError(URLConnection*, const std::string& description)
{
    QuarnReportWWWFailedWithError(udata, description.c_str());
}

void QuarnWWWConnectionDelegate::DidFinishLoading(URLConnection*)
{
    QuarnReportWWWFinishedLoadingData(udata);
}

URLChallengeAnswer QuarnWWWConnectionDelegate::handleAuthenticationChallenge(URLConnection*, const URLAuthenticationChallenge&, bool* success)
{
    *success = false;
    return URLChallengeAnswer();
}

URLChallengeAnswer QuarnWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(URLConnection* connection, const URLAuthenticationChallenge& challenge)
{
    bool handled = false;
    // The subclass hook goes first. If it handles the challenge, the retry count stays untouched.
    URLChallengeAnswer answer = handleAuthenticationChallenge(connection, challenge, &handled);
    if (handled)
        return answer;
    // Discards anything an unsuccessful hook left in the answer.
    answer = URLChallengeAnswer();
    // The old value is compared, so only the first challenge sees 0. Rejected credentials are
    // therefore not sent again in an endless loop. A first challenge from another origin uses up
    // the attempt too.
    bool firstChallenge = m_RetryCount++ == 0;
    // The URL's credentials answer only their own origin: a challenge after a redirect elsewhere is cancelled.
    bool sameOrigin = challenge.scheme == m_Scheme && challenge.host == m_Host && challenge.port == m_Port;
    if (firstChallenge && sameOrigin && m_User && m_Password && !m_User->empty() && !m_Password->empty())
    {
        answer.kind = URLChallengeAnswer::UseCredential;
        answer.user = *m_User;
        answer.password = *m_Password;
    }
    return answer;
}

void QuarnWWWConnectionSelfSignedCertDelegate::prepareRequest(URLRequest& request)
{
    request.extraAnchorsFile = gWWWAnchorCertificatesFile;
}

namespace
{
void* Start(const char* method, void* udata, const URLHeaderFields* headers, const char* url, const void* body, int length)
{
    QuarnWWWConnectionDelegate* delegate = QuarnWWWConnectionDelegate::newDelegateWithCStringURL(url, udata);
    if (!delegate)
        return nullptr;
    // Uses the delegate's URL, from which any credentials have already been removed.
    URLRequest* request = QuarnWWWConnectionDelegate::newRequestForHTTPMethod(method, delegate->url(), headers);
    // A non-null pointer, not the length, marks a request with a body; GET passes null and gets no
    // Content-Length.
    if (request && body)
    {
        const char* bytes = static_cast<const char*>(body);
        // A negative length counts as 0.
        request->body.assign(bytes, bytes + (length > 0 ? length : 0));
        char text[16];
        snprintf(text, sizeof(text), "%d", int(request->body.size()));
        request->SetHeader("Content-Length", text);
    }
    delegate->startWithRequest(request);
    return delegate;
}

// The handle was converted to void* from exactly this type. With two base classes, casting it back
// to a different one could give a wrong address.
QuarnWWWConnectionDelegate* Delegate(void* connection)
{
    return static_cast<QuarnWWWConnectionDelegate*>(connection);
}
} // namespace

extern "C" {
void* QuarnStartWWWConnectionGet(void* udata, const URLHeaderFields* headers, const char* url)
{
    return Start("GET", udata, headers, url, nullptr, 0);
}

void* QuarnStartWWWConnectionPost(void* udata, const URLHeaderFields* headers, const char* url, const void* data, int length)
{
    // Stands in for a null body, so that an empty POST still passes the body test in Start and
    // sends "Content-Length: 0".
    static const char kEmpty = 0;
    return Start("POST", udata, headers, url, data ? data : &kEmpty, data ? length : 0);
}

void QuarnDestroyWWWConnection(void* connection)
{
    if (!connection)
        return;
    QuarnWWWConnectionDelegate* delegate = Delegate(connection);
    delegate->cleanup();
    delete delegate;
}

// The pointer holds only until more data arrives, since appending may move the buffer, or until
// the connection is destroyed.
const void* QuarnGetWWWData(void* connection)
{
    const std::vector<char>* data = Delegate(connection)->data();
    return data ? data->data() : nullptr;
}

int QuarnGetWWWDataLength(void* connection)
{
    const std::vector<char>* data = Delegate(connection)->data();
    return data ? int(data->size()) : 0;
}

// The text belongs to the delegate and must be copied if needed after its destruction.
const char* QuarnGetWWWURL(void* connection)
{
    return Delegate(connection)->url().c_str();
}

// Only sets a flag; DidReceiveData acts on it when the next chunk arrives.
void QuarnShouldCancelWWW(void* connection)
{
    Delegate(connection)->shouldAbort = true;
}
}
