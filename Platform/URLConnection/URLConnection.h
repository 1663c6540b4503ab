#pragma once
// The platform's URL connection: an HTTP(S) or file transfer run by libcurl on a worker thread of
// its own. Every event reaches the delegate on the main run loop (MainQueue), in the order the
// transfer produced it; after Cancel() nothing more is delivered.
//
// Implements: GET and POST with header fields, redirects (http/https only), response headers in
// arrival order, body chunks, upload progress, basic authentication answered through a challenge,
// extra anchor certificates for server trust.
// Does not implement: caching, cookies, time-outs (but the synchronous request's), digest or NTLM
// authentication.

#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> URLHeaderFields;

struct URLRequest
{
    std::string url;
    std::string method = "GET";
    URLHeaderFields headers; // unique names (compared without case)
    std::vector<char> body;
    // Anchor certificates trusted together with the system's (empty: the system's only).
    std::string extraAnchorsFile;

    void SetHeader(const std::string& name, const std::string& value); // replaces a field of that name
};

struct URLResponse
{
    bool isHTTP = false;
    int status = 0;
    std::string statusLine; // "HTTP/1.1 200 OK" of the final answer, without its line end
    long long expectedLength = -1; // -1 when unknown
    URLHeaderFields headers; // arrival order; repeated names joined with ", "
    std::string url; // the URL that answered (after redirects)
};

struct URLAuthenticationChallenge
{
    std::string scheme, host;
    int port = 0;
    int previousFailureCount = 0;
};

struct URLChallengeAnswer
{
    enum Kind { Cancel, UseCredential, DefaultHandling } kind = Cancel;
    std::string user, password;
};

class URLConnection;

class URLConnectionDelegate
{
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void DidReceiveResponse(URLConnection* connection, const URLResponse& response) = 0;
    virtual void DidReceiveData(URLConnection* connection, const char* bytes, size_t length) = 0;
    virtual void DidSendBodyData(URLConnection* connection, long long totalWritten, long long totalExpected) = 0;
    virtual void DidFailWithError(URLConnection* connection, const std::string& description) = 0;
    virtual void DidFinishLoading(URLConnection* connection) = 0;
    virtual URLChallengeAnswer WillSendRequestForAuthenticationChallenge(URLConnection* connection, const URLAuthenticationChallenge& challenge) = 0;
};

class URLConnection
{
public:
    // Starts at once; the delegate is not owned and must outlive the connection or cancel it.
    static std::unique_ptr<URLConnection> Start(URLRequest request, URLConnectionDelegate* delegate);
    // Any thread: a GET of an http(s) URL, waiting for the whole answer (redirects followed, http(s)
    // only), given up after 15 s without a connection or 60 s in all. False with `error` set when it
    // fails, answers a status of 400 or more, or its body would pass `maxBytes`.
    static bool SendSynchronousRequest(const std::string& url, size_t maxBytes, std::string& body, std::string& error);
    // Any thread: sends the request as Start does and waits for the whole answer; a challenge gets
    // the default handling. True with the last response and its data when the transfer completed
    // (whatever the status); false with `error` set when it failed.
    static bool SendSynchronousRequest(const URLRequest& request, URLResponse& response, std::vector<char>& data,
                                       std::string& error);
    ~URLConnection(); // cancels and waits for the worker

    // Main thread: stops the transfer; no event is delivered afterwards.
    void Cancel();
    bool IsCancelled() const;

    struct Shared;

private:
    URLConnection() = default;
    std::shared_ptr<Shared> m_Shared;
};
