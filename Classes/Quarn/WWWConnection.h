#pragma once
// The engine's web transfers over the platform's URL connection. The engine starts a connection
// with its request record (`udata`), reads the bytes received so far and asks for cancellation;
// the delegate pushes every event back through the engine's report functions, on the main thread.

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/NSObject.h"
#include "Platform/URLConnection/URLConnection.h"

// Class names read at first use; a plug-in may put a registered subclass's name in their place.
extern const char* WWWDelegateClassName;
extern const char* WWWRequestProviderClassName;

// Anchor certificates the self-signed-anchor delegate trusts besides the system's (a PEM file);
// empty by default, and no other delegate reads it.
extern std::string gWWWAnchorCertificatesFile;

// Makes the request of a connection; a provider must derive from this interface.
class QuarnWWWRequestProvider
{
public:
    virtual ~QuarnWWWRequestProvider() = default;
    virtual URLRequest* allocRequestForHTTPMethod(const std::string& method, const std::string& url, const URLHeaderFields* headers) = 0;
};

class QuarnWWWRequestDefaultProvider : public NSObject, public QuarnWWWRequestProvider
{
public:
    URLRequest* allocRequestForHTTPMethod(const std::string& method, const std::string& url, const URLHeaderFields* headers) override;
};

class QuarnWWWConnectionDelegate : public NSObject, public URLConnectionDelegate
{
public:
    static QuarnWWWConnectionDelegate* newDelegateWithCStringURL(const char* url, void* udata);
    static QuarnWWWConnectionDelegate* newDelegateWithURL(const std::string& url, void* udata);
    static URLRequest* newRequestForHTTPMethod(const std::string& method, const std::string& url, const URLHeaderFields* headers);

    ~QuarnWWWConnectionDelegate() override;
    virtual void initWithURL(const std::string& url, void* udata);
    void extractUserPassFromUrl(const std::string& url);
    void cleanup();
    // Starts the connection for a request made by newRequestForHTTPMethod (taken over).
    void startWithRequest(URLRequest* request);

    void* udata = nullptr;
    bool shouldAbort = false;
    const std::string& url() const { return m_URL; }
    const std::vector<char>* data() const { return m_Data.get(); }
    URLConnection* connection() const { return m_Connection.get(); }

    // Connection events.
    void DidReceiveResponse(URLConnection* connection, const URLResponse& response) override;
    void DidReceiveData(URLConnection* connection, const char* bytes, size_t length) override;
    void DidSendBodyData(URLConnection* connection, long long totalWritten, long long totalExpected) override;
    void DidFailWithError(URLConnection* connection, const std::string& description) override;
    void DidFinishLoading(URLConnection* connection) override;
    URLChallengeAnswer WillSendRequestForAuthenticationChallenge(URLConnection* connection, const URLAuthenticationChallenge& challenge) override;

protected:
    // Optional hook of a subclass: answers a challenge itself by setting `*success`.
    virtual URLChallengeAnswer handleAuthenticationChallenge(URLConnection*, const URLAuthenticationChallenge&, bool* success);
    // Lets a subclass adjust a request before the connection starts.
    virtual void prepareRequest(URLRequest&) {}

private:
    std::unique_ptr<URLConnection> m_Connection;
    std::string m_URL;
    // The origin the URL's credentials belong to; they answer only a challenge from it.
    std::string m_Scheme, m_Host;
    int m_Port = 0;
    std::unique_ptr<std::string> m_User, m_Password;
    std::string m_ResponseHeader;
    bool m_HaveResponseHeader = false;
    int m_Status = 200;
    unsigned long m_EstimatedLength = 0;
    int m_RetryCount = 0;
    std::unique_ptr<std::vector<char>> m_Data;
};

// For servers whose certificate comes from an authority the application supplies
// (gWWWAnchorCertificatesFile); used only when WWWDelegateClassName names it.
class QuarnWWWConnectionSelfSignedCertDelegate : public QuarnWWWConnectionDelegate
{
protected:
    void prepareRequest(URLRequest& request) override;
};

// Registers the shell's web classes by name (called before the first connection).
void RegisterWWWClasses();

extern "C" {
void* QuarnStartWWWConnectionGet(void* udata, const URLHeaderFields* headers, const char* url);
void* QuarnStartWWWConnectionPost(void* udata, const URLHeaderFields* headers, const char* url, const void* data, int length);
void QuarnDestroyWWWConnection(void* connection);
const void* QuarnGetWWWData(void* connection);
int QuarnGetWWWDataLength(void* connection);
const char* QuarnGetWWWURL(void* connection);
void QuarnShouldCancelWWW(void* connection);
}
