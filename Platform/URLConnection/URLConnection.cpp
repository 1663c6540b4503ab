#include "Platform/URLConnection/URLConnection.h"

#include <curl/curl.h>
#include <strings.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "Platform/URLConnection/CurlTransfer.h"
#include "Platform/URLConnection/URL.h"
#include "Platform/UIKit/MainQueue.h"

namespace
{
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

void AddField(URLHeaderFields& fields, const std::string& name, const std::string& value)
{
    for (auto& field : fields)
        if (SameName(field.first, name))
        {
            field.second += ", " + value;
            return;
        }
    fields.emplace_back(name, value);
}

bool HasField(const URLHeaderFields& fields, const char* name)
{
    for (const auto& field : fields)
        if (SameName(field.first, name))
            return true;
    return false;
}

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool IsHTTP(const std::string& url)
{
    const URLParts parts = ParseURL(url);
    return parts.scheme == "http" || parts.scheme == "https";
}

bool IsFollowedRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

namespace curltransfer
{
void InitializeOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void SetCommonOptions(CURL* easy, const char* url, const char* protocols, char* errorBuffer)
{
    curl_easy_setopt(easy, CURLOPT_URL, url);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
}
} // namespace curltransfer

void URLRequest::SetHeader(const std::string& name, const std::string& value)
{
    for (auto& field : headers)
        if (SameName(field.first, name))
        {
            field.second = value;
            return;
        }
    headers.emplace_back(name, value);
}

struct URLConnection::Shared
{
    URLRequest request;
    bool http = false;
    // Main thread only.
    URLConnectionDelegate* delegate = nullptr;
    URLConnection* owner = nullptr;
    // A synchronous send: events reach the delegate at once, on the sending thread.
    bool direct = false;

    std::atomic<bool> cancelled{false};
    CURLM* multi = nullptr;
    std::thread worker;

    // Events waiting for the main thread; one drain block is queued while the list is not empty.
    // Received bytes that follow each other are joined into one event, so a fast transfer does
    // not wake the main thread once per chunk.
    struct Event
    {
        std::function<void(URLConnection*, URLConnectionDelegate*)> call; // null: received bytes
        std::string bytes;
    };
    std::mutex eventLock;
    std::deque<Event> events;
    bool drainQueued = false;

    // A challenge's answer, handed from the main thread to the waiting worker.
    std::mutex lock;
    std::condition_variable answered;
    bool hasAnswer = false;
    URLChallengeAnswer answer;
};

namespace
{
typedef std::shared_ptr<URLConnection::Shared> SharedPtr;

// Every event goes through the main queue in order; a cancelled connection's events are dropped
// there, on the thread that cancels, so nothing arrives after Cancel().
void Drain(const SharedPtr& shared)
{
    std::deque<URLConnection::Shared::Event> events;
    {
        std::lock_guard<std::mutex> lock(shared->eventLock);
        events.swap(shared->events);
        shared->drainQueued = false;
    }
    for (auto& event : events)
    {
        if (shared->cancelled.load())
            return;
        if (event.call)
            event.call(shared->owner, shared->delegate);
        else
            shared->delegate->DidReceiveData(shared->owner, event.bytes.data(), event.bytes.size());
    }
}

void Queue(const SharedPtr& shared, std::function<void(URLConnection*, URLConnectionDelegate*)> call, const char* bytes = nullptr, size_t length = 0)
{
    if (shared->direct)
    {
        if (call)
            call(shared->owner, shared->delegate);
        else
            shared->delegate->DidReceiveData(shared->owner, bytes, length);
        return;
    }
    std::lock_guard<std::mutex> lock(shared->eventLock);
    auto& events = shared->events;
    if (!call && !events.empty() && !events.back().call)
        events.back().bytes.append(bytes, length);
    else
    {
        events.emplace_back();
        events.back().call = std::move(call);
        if (!events.back().call)
            events.back().bytes.assign(bytes, length);
    }
    if (!shared->drainQueued)
    {
        shared->drainQueued = true;
        DispatchAsyncMain([shared] { Drain(shared); });
    }
}

void Post(const SharedPtr& shared, std::function<void(URLConnection*, URLConnectionDelegate*)> event)
{
    Queue(shared, std::move(event));
}

struct Attempt
{
    SharedPtr shared;
    CURL* easy = nullptr;
    bool acceptChallenge = true;
    URLHeaderFields block;
    std::string statusLine;
    bool swallowBody = false; // a 401 answered through a challenge
    bool challenged = false;
    std::string challengeURL;
    bool responseSent = false;
    curl_off_t uploaded = 0;
    char error[CURL_ERROR_SIZE] = {};

    void SendResponse(long status)
    {
        URLResponse response;
        response.isHTTP = shared->http;
        response.status = shared->http ? int(status) : 200;
        if (shared->http)
        {
            curl_off_t length = -1;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            response.expectedLength = length;
            response.headers = block;
            response.statusLine = statusLine;
        }
        char* url = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
        response.url = url ? url : "";
        responseSent = true;
        Post(shared, [response](URLConnection* c, URLConnectionDelegate* d) { d->DidReceiveResponse(c, response); });
    }

    void EndOfHeaders()
    {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200)
            return;
        if (IsFollowedRedirect(status) && HasField(block, "Location"))
            return; // libcurl follows it
        if (status == 401 && acceptChallenge && HasField(block, "WWW-Authenticate"))
        {
            swallowBody = challenged = true;
            char* url = nullptr;
            curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
            challengeURL = url ? url : "";
            return;
        }
        SendResponse(status);
    }

    static size_t Header(char* bytes, size_t size, size_t count, void* user)
    {
        Attempt* self = static_cast<Attempt*>(user);
        size_t total = size * count;
        if (!self->shared->http)
            return total;
        std::string line(bytes, total);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.compare(0, 5, "HTTP/") == 0)
        {
            self->block.clear();
            self->statusLine = line;
            self->swallowBody = false;
        }
        else if (line.empty())
            self->EndOfHeaders();
        else if ((line[0] == ' ' || line[0] == '\t') && !self->block.empty())
            self->block.back().second += " " + Trim(line);
        else
        {
            size_t colon = line.find(':');
            if (colon != std::string::npos)
                AddField(self->block, Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        return total;
    }

    static size_t Write(char* bytes, size_t size, size_t count, void* user)
    {
        Attempt* self = static_cast<Attempt*>(user);
        size_t total = size * count;
        if (self->shared->cancelled.load())
            return CURL_WRITEFUNC_ERROR;
        if (self->swallowBody)
            return total;
        if (!self->responseSent)
            self->SendResponse(200);
        Queue(self->shared, nullptr, bytes, total);
        return total;
    }

    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
    {
        Attempt* self = static_cast<Attempt*>(user);
        if (self->shared->cancelled.load())
            return 1;
        if (uploadTotal > 0 && uploaded > self->uploaded)
        {
            self->uploaded = uploaded;
            long long written = uploaded, expected = uploadTotal;
            Post(self->shared, [written, expected](URLConnection* c, URLConnectionDelegate* d) { d->DidSendBodyData(c, written, expected); });
        }
        return 0;
    }
};

curl_slist* HeaderList(const URLRequest& request)
{
    curl_slist* list = nullptr;
    for (const auto& field : request.headers)
    {
        // libcurl's form for a field with an empty value is "Name;".
        std::string line = field.second.empty() ? field.first + ";" : field.first + ": " + field.second;
        list = curl_slist_append(list, line.c_str());
    }
    if (!HasField(request.headers, "Expect"))
        list = curl_slist_append(list, "Expect:");
    return list;
}

// One transfer of the request; answers the libcurl result (CURLE_ABORTED_BY_CALLBACK when cancelled).
CURLcode Perform(Attempt& attempt, curl_slist* headers, const URLChallengeAnswer* credential)
{
    URLConnection::Shared& s = *attempt.shared;
    CURL* easy = curl_easy_init();
    if (!easy)
        return CURLE_OUT_OF_MEMORY;
    attempt.easy = easy;
    curltransfer::SetCommonOptions(easy, s.request.url.c_str(), "http,https,file", attempt.error);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Attempt::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &attempt);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Attempt::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &attempt);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Attempt::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &attempt);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    if (!s.request.extraAnchorsFile.empty())
    {
        // The application's anchors are trusted together with the system's directory of anchors.
        curl_easy_setopt(easy, CURLOPT_CAINFO, s.request.extraAnchorsFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    if (s.request.method == "POST")
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(s.request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, s.request.body.data());
    }
    else if (s.request.method != "GET")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, s.request.method.c_str());
    if (credential)
    {
        // Never sent to another host after a redirect (libcurl's default without unrestricted auth).
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, credential->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, credential->password.c_str());
    }

    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    curl_multi_add_handle(s.multi, easy);
    int running = 1;
    while (!s.cancelled.load())
    {
        if (curl_multi_perform(s.multi, &running) != CURLM_OK || !running)
            break;
        curl_multi_poll(s.multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(s.multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    curl_multi_remove_handle(s.multi, easy);
    curl_easy_cleanup(easy);
    attempt.easy = nullptr;
    return s.cancelled.load() ? CURLE_ABORTED_BY_CALLBACK : result;
}

std::string Describe(CURLcode result, const char* error)
{
    return error[0] ? std::string(error) : std::string(curl_easy_strerror(result));
}

void Run(SharedPtr shared)
{
    URLConnection::Shared& s = *shared;
    curl_slist* headers = HeaderList(s.request);
    URLChallengeAnswer credential;
    bool haveCredential = false, acceptChallenge = true;
    for (int failures = 0;; ++failures)
    {
        Attempt attempt;
        attempt.shared = shared;
        attempt.acceptChallenge = acceptChallenge;
        CURLcode result = Perform(attempt, headers, haveCredential ? &credential : nullptr);
        if (s.cancelled.load())
            break;
        if (result == CURLE_OK && attempt.challenged)
        {
            URLParts where = ParseURL(attempt.challengeURL);
            URLAuthenticationChallenge challenge;
            challenge.scheme = where.scheme;
            challenge.host = where.host;
            challenge.port = URLEffectivePort(where);
            challenge.previousFailureCount = failures;
            {
                std::lock_guard<std::mutex> lock(s.lock);
                s.hasAnswer = false;
            }
            // A cancelled connection drops this event; the wait below then ends on the cancel flag.
            URLConnection::Shared* waiting = &s; // alive while its events are delivered
            Post(shared, [waiting, challenge](URLConnection* c, URLConnectionDelegate* d) {
                URLChallengeAnswer answer = d->WillSendRequestForAuthenticationChallenge(c, challenge);
                std::lock_guard<std::mutex> lock(waiting->lock);
                waiting->answer = answer;
                waiting->hasAnswer = true;
                waiting->answered.notify_all();
            });
            URLChallengeAnswer answer;
            {
                std::unique_lock<std::mutex> lock(s.lock);
                s.answered.wait(lock, [&] { return s.hasAnswer || s.cancelled.load(); });
                answer = s.answer;
            }
            if (s.cancelled.load())
                break;
            if (answer.kind == URLChallengeAnswer::UseCredential)
            {
                credential = answer;
                haveCredential = true;
                continue;
            }
            if (answer.kind == URLChallengeAnswer::DefaultHandling)
            {
                // Without a credential the unauthorised response itself is delivered.
                haveCredential = false;
                acceptChallenge = false;
                continue;
            }
            Post(shared, [](URLConnection* c, URLConnectionDelegate* d) { d->DidFailWithError(c, "The user cancelled authentication."); });
            break;
        }
        if (result == CURLE_OK)
        {
            if (!attempt.responseSent)
            {
                attempt.easy = nullptr;
                URLResponse response;
                response.status = 200;
                response.url = s.request.url;
                Post(shared, [response](URLConnection* c, URLConnectionDelegate* d) { d->DidReceiveResponse(c, response); });
            }
            Post(shared, [](URLConnection* c, URLConnectionDelegate* d) { d->DidFinishLoading(c); });
        }
        else
        {
            std::string description = Describe(result, attempt.error);
            Post(shared, [description](URLConnection* c, URLConnectionDelegate* d) { d->DidFailWithError(c, description); });
        }
        break;
    }
    curl_slist_free_all(headers);
}
} // namespace

namespace
{
// A transfer's state before it runs, for the connection's worker or a synchronous send.
SharedPtr NewTransfer(URLRequest request, URLConnectionDelegate* delegate)
{
    curltransfer::InitializeOnce();
    auto shared = std::make_shared<URLConnection::Shared>();
    shared->http = IsHTTP(request.url);
    shared->request = std::move(request);
    shared->delegate = delegate;
    shared->multi = curl_multi_init();
    return shared;
}
} // namespace

std::unique_ptr<URLConnection> URLConnection::Start(URLRequest request, URLConnectionDelegate* delegate)
{
    std::unique_ptr<URLConnection> connection(new URLConnection());
    SharedPtr shared = NewTransfer(std::move(request), delegate);
    shared->owner = connection.get();
    connection->m_Shared = shared;
    shared->worker = std::thread(Run, shared);
    return connection;
}

namespace
{
// What a synchronous send returns: the last response, the data after it, the failure.
class SynchronousCollector : public URLConnectionDelegate
{
public:
    URLResponse response;
    std::vector<char> data;
    std::string error;
    bool failed = false;

    void DidReceiveResponse(URLConnection*, const URLResponse& received) override
    {
        response = received;
        data.clear();
    }
    void DidReceiveData(URLConnection*, const char* bytes, size_t length) override { data.insert(data.end(), bytes, bytes + length); }
    void DidSendBodyData(URLConnection*, long long, long long) override {}
    void DidFailWithError(URLConnection*, const std::string& description) override
    {
        failed = true;
        error = description;
    }
    void DidFinishLoading(URLConnection*) override {}
    URLChallengeAnswer WillSendRequestForAuthenticationChallenge(URLConnection*, const URLAuthenticationChallenge&) override
    {
        URLChallengeAnswer answer;
        answer.kind = URLChallengeAnswer::DefaultHandling;
        return answer;
    }
};
} // namespace

bool URLConnection::SendSynchronousRequest(const URLRequest& request, URLResponse& response, std::vector<char>& data,
                                           std::string& error)
{
    SynchronousCollector collector;
    SharedPtr shared = NewTransfer(request, &collector);
    shared->direct = true;
    Run(shared);
    curl_multi_cleanup(shared->multi);
    response = collector.response;
    data.swap(collector.data);
    error = collector.error;
    return !collector.failed;
}

URLConnection::~URLConnection()
{
    Cancel();
    if (m_Shared->worker.joinable())
        m_Shared->worker.join();
    curl_multi_cleanup(m_Shared->multi);
    m_Shared->multi = nullptr;
}

void URLConnection::Cancel()
{
    Shared& s = *m_Shared;
    if (s.cancelled.exchange(true))
        return;
    curl_multi_wakeup(s.multi);
    std::lock_guard<std::mutex> lock(s.lock);
    s.answered.notify_all();
}

bool URLConnection::IsCancelled() const
{
    return m_Shared->cancelled.load();
}
