// Web connections against a loopback server: report order and thread, header text, lengths,
// status errors, URL credentials, cancellation and destruction; HTTPS to a self-signed loopback server.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <typeinfo>

#include "Classes/Quarn/WWWConnection.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NSObject.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/LoopbackTLSServer.h"
#include "Tests/Support/RecordingEngine.h"

using QuarnTest::Engine;
using QuarnTest::LoopbackHTTPServer;
using QuarnTest::WWWReport;

namespace
{
// Kept outside the fixture because the assertion handler is a plain function with no argument to
// carry an object. SetUp empties it for each test.
std::vector<std::string> s_Assertions;
void RecordAssertion(const char* text, const char*, int)
{
    s_Assertions.push_back(text);
}

// Starts connections and replays what they report. Each report lands in Engine().www with its
// kind, thread and user pointer, but only while the test runs the main queue, so a test starts a
// connection, calls RunUntil and then inspects the list. Connections started through Get are owned
// by m_Connections and destroyed at the end of the test unless Destroy took them out earlier.
class WWWConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QuarnTest::ResetRecordingEngine();
        s_Assertions.clear();
        // The test body runs on this thread and runs the main queue there, so Sequence can compare
        // each report's thread with it.
        m_Main = std::this_thread::get_id();
    }
    void TearDown() override
    {
        // Destroys what the test left open, then runs the queue once so that blocks already
        // waiting run while m_Record still exists.
        for (void* connection : m_Connections)
            QuarnDestroyWWWConnection(connection);
        RunMainQueueOnce();
    }

    void* Get(const std::string& url, const URLHeaderFields* headers = nullptr)
    {
        // The address of m_Record is the user pointer that comes back in each report, where
        // Sequence checks it. The value it holds does not matter.
        m_Connections.push_back(QuarnStartWWWConnectionGet(&m_Record, headers, url.c_str()));
        return m_Connections.back();
    }
    // Takes the connection out of the list as well, so TearDown does not destroy it a second time.
    // The connection must be in the list, because erasing the end iterator is undefined.
    void Destroy(void* connection)
    {
        QuarnDestroyWWWConnection(connection);
        m_Connections.erase(std::find(m_Connections.begin(), m_Connections.end(), connection));
    }
    // Runs the main run loop's queue until the condition holds.
    void RunUntil(const std::function<bool()>& done)
    {
        // The condition is tested before waiting, so one that already holds returns at once. There
        // is no time limit, so pass only a condition that the connection is bound to reach.
        while (!done())
        {
            WaitForMainQueueBlocks();
            RunMainQueueOnce();
        }
    }
    // Looks only for "finished" and "failed". A connection ended by a status error or by a cancel
    // reports neither, so those tests wait for "response" or "data" instead.
    static bool Ended()
    {
        for (const WWWReport& report : Engine().www)
            if (report.kind == "finished" || report.kind == "failed")
                return true;
        return false;
    }
    // Adds the comparison itself, which counts as 1 for a match and 0 otherwise.
    int Reports(const std::string& kind) const
    {
        int count = 0;
        for (const WWWReport& report : Engine().www)
            count += report.kind == kind;
        return count;
    }
    // The kinds in order, with runs of data reports folded into one.
    std::string Sequence() const
    {
        // The number of data reports depends on how the bytes arrive, so a run of them counts as
        // one. Reports response, data, data, finished give " response data finished". Each kind is
        // added with a space in front, which is why the expected strings start with one and why
        // the last five characters are compared with " data".
        std::string out;
        for (const WWWReport& report : Engine().www)
        {
            // Checked before the folding below, so data reports that get folded away are verified
            // too.
            EXPECT_EQ(report.thread, m_Main) << report.kind;
            EXPECT_EQ(report.udata, &m_Record);
            if (report.kind == "data" && out.size() >= 5 && out.compare(out.size() - 5, 5, " data") == 0)
                continue;
            out += " " + report.kind;
        }
        return out;
    }
    const WWWReport& Last(const std::string& kind) const
    {
        for (auto it = Engine().www.rbegin(); it != Engine().www.rend(); ++it)
            if (it->kind == kind)
                return *it;
        static WWWReport none;
        // Marks the test as failed but lets it go on. The static empty report gives the returned
        // reference something to refer to.
        ADD_FAILURE() << "no " << kind << " report";
        return none;
    }
    static std::string Body(void* connection)
    {
        // Copies by the reported length, so a zero byte in the body would not cut it short.
        return std::string(static_cast<const char*>(QuarnGetWWWData(connection)), size_t(QuarnGetWWWDataLength(connection)));
    }
    // The handle given out by the start functions is the delegate pointer itself, so a plain cast
    // gets it back.
    static QuarnWWWConnectionDelegate* Delegate(void* connection) { return static_cast<QuarnWWWConnectionDelegate*>(connection); }

    LoopbackHTTPServer m_Server;
    int m_Record = 0;
    std::thread::id m_Main;
    std::vector<void*> m_Connections;
};

TEST_F(WWWConnectionTest, GetAndPostReportResponseDataAndCompletionInOrderOnTheMainThread)
{
    URLHeaderFields getHeaders = {{"X-Extra", "yes"}};
    URLHeaderFields postHeaders = {{"X-Extra", "yes"}, {"Content-Length", "999"}};
    struct Case
    {
        bool post;
        const char* path;
        std::string sequence, body, headerText;
    } cases[] = {
        {false, "/hello", " response data finished", "Hello, world!", "HTTP/1.1 200 OK\nContent-Length: 13\nContent-Type: text/plain\nX-Test: one\nConnection: close\n"},
        // The body's own length replaces the caller's "Content-Length".
        {true, "/echo", " sent response data finished", "5:abcde", "HTTP/1.1 200 OK\nContent-Length: 7\nConnection: close\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        QuarnTest::ResetRecordingEngine();
        std::string url = m_Server.URL(c.path);
        // The post is started directly because Get handles only the other kind. It is then added
        // to the list by hand so that TearDown destroys it.
        void* connection = c.post ? QuarnStartWWWConnectionPost(&m_Record, &postHeaders, url.c_str(), "abcde", 5) : Get(url, &getHeaders);
        if (c.post)
            m_Connections.push_back(connection);
        // The main queue has not run since the start, so no data can have been delivered yet: the
        // pointer is null and the length 0.
        EXPECT_EQ(QuarnGetWWWData(connection), nullptr);
        EXPECT_EQ(QuarnGetWWWDataLength(connection), 0);
        RunUntil(Ended);
        EXPECT_EQ(Sequence(), c.sequence);
        EXPECT_EQ(Body(connection), c.body);
        const WWWReport& response = Last("response");
        EXPECT_EQ(response.a, 200);
        EXPECT_EQ(response.b, (long long)c.body.size());
        EXPECT_EQ(response.text, c.headerText);
        // In the last data report, a equals the size of the whole body and b the length the
        // response announced. That is 13 for "Hello, world!" and 7 for "5:abcde".
        EXPECT_EQ(Last("data").a, (long long)c.body.size());
        EXPECT_EQ(Last("data").b, (long long)c.body.size());
        if (c.post)
        {
            // Five bytes is the size of the posted "abcde", not the 999 the caller's header
            // claimed.
            EXPECT_EQ(Last("sent").a, 5);
        }
        EXPECT_EQ(m_Server.Requests().back().Header("X-Extra"), "yes");
        EXPECT_EQ(QuarnGetWWWURL(connection), url);
    }
}

TEST_F(WWWConnectionTest, UnknownLengthReportsZeroAndStartsA1024ByteBuffer)
{
    void* connection = Get(m_Server.URL("/chunked"));
    RunUntil(Ended);
    EXPECT_EQ(Sequence(), " response data finished");
    // The server sends the body in chunks without a length, so both reports carry 0 as the
    // expected length. The body has 13 characters, so the capacity of 1024 checked below does not
    // come from its size.
    EXPECT_EQ(Last("response").b, 0);
    EXPECT_EQ(Last("data").b, 0);
    EXPECT_EQ(Body(connection), "hello, world!");
    EXPECT_EQ(Delegate(connection)->data()->capacity(), 1024u);
}

TEST_F(WWWConnectionTest, StatusErrorComesBeforeTheResponseAndEndsTheConnection)
{
    void* connection = Get(m_Server.URL("/missing"));
    // Waits for the response and not for Ended, since a 404 yields neither "finished" nor "failed"
    // and the wait would not end.
    RunUntil([&] { return Reports("response") > 0; });
    EXPECT_EQ(Sequence(), " status response");
    EXPECT_EQ(Last("status").a, 404);
    EXPECT_EQ(Last("status").text, "not found");
    EXPECT_EQ(Last("response").a, 404);
    EXPECT_TRUE(Delegate(connection)->connection()->IsCancelled());
    Destroy(connection);
    RunMainQueueOnce();
    // All three counts are 0 even after the connection is destroyed and the queue has run again,
    // so nothing follows the response once a status error has cancelled the connection.
    EXPECT_EQ(Reports("finished") + Reports("failed") + Reports("data"), 0);
}

TEST_F(WWWConnectionTest, UrlCredentialsAnswerTheFirstChallengeOfTheirOriginOnly)
{
    // A second server on its own port is a different origin although the host is the same, which
    // the redirect case depends on.
    LoopbackHTTPServer elsewhere;
    std::string origin = "127.0.0.1:" + std::to_string(m_Server.Port());
    struct Case
    {
        std::string url, requestedURL, sequence;
        int requestsHere, requestsElsewhere;
        bool authorisedHere;
    } cases[] = {
        {"http://quarn:secret@" + origin + "/auth?page=2#top", "http://" + origin + "/auth?page=2#top", " response data finished", 2, 0, true},
        // Wrong credentials: the second challenge is cancelled.
        {"http://quarn:wrong@" + origin + "/auth", "http://" + origin + "/auth", " failed", 2, 0, false},
        // Redirected to another port: the challenge there is not answered.
        {"http://quarn:secret@" + origin + "/redirect-to/" + std::to_string(elsewhere.Port()) + "/auth",
         "http://" + origin + "/redirect-to/" + std::to_string(elsewhere.Port()) + "/auth", " failed", 1, 1, false},
    };
    // The servers keep all their requests, so these remember how many had been seen before the
    // current row. For m_Server the count goes from 0 to 2, then 4, then 5; for the other server
    // it stays 0 until the last row makes it 1.
    size_t here = 0, there = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        QuarnTest::ResetRecordingEngine();
        void* connection = Get(c.url);
        EXPECT_EQ(QuarnGetWWWURL(connection), c.requestedURL);
        RunUntil(Ended);
        EXPECT_EQ(Sequence(), c.sequence);
        auto requests = m_Server.Requests();
        auto away = elsewhere.Requests();
        // These have to stop the test on failure, because the lines below index into the lists and
        // rely on the new requests being there.
        ASSERT_EQ(requests.size() - here, size_t(c.requestsHere));
        ASSERT_EQ(away.size() - there, size_t(c.requestsElsewhere));
        EXPECT_EQ(requests[here].Header("Authorization"), "") << "the first request goes without credentials";
        // The user name from the URL must not reach the server as part of the request target.
        EXPECT_EQ(requests[here].target.find("quarn"), std::string::npos);
        if (c.authorisedHere)
        {
            // The fragment "#top" stays in the URL the connection reports but is not sent, so the
            // target ends after the query.
            EXPECT_EQ(requests.back().target, "/auth?page=2");
            EXPECT_EQ(Body(connection), "welcome");
        }
        // The request that follows the redirect must arrive without credentials, even though the
        // first server's URL carried them.
        for (size_t i = there; i < away.size(); ++i)
            EXPECT_EQ(away[i].Header("Authorization"), "");
        here = requests.size();
        there = away.size();
    }
}

TEST_F(WWWConnectionTest, CancelActsAtTheNextChunk)
{
    void* connection = Get(m_Server.URL("/slow"));
    RunUntil([&] { return Reports("response") > 0; });
    // The cancel only takes effect when data next arrives. Running the queue right after it leaves
    // the connection alive, and the first released chunk is what triggers the cancellation. That
    // chunk is still reported.
    QuarnShouldCancelWWW(connection);
    RunMainQueueOnce();
    EXPECT_FALSE(Delegate(connection)->connection()->IsCancelled()) << "nothing happens before a chunk arrives";
    m_Server.ReleaseSlowChunk();
    RunUntil([&] { return Reports("data") > 0; });
    EXPECT_TRUE(Delegate(connection)->connection()->IsCancelled());
    m_Server.ReleaseSlowChunk();
    m_Server.ReleaseSlowChunk();
    Destroy(connection);
    RunMainQueueOnce();
    EXPECT_EQ(Sequence(), " response data");
    // Sequence would fold a second data report into the first, so the size on the last one is
    // checked as well: it is still the 6 bytes of the first chunk.
    EXPECT_EQ(Last("data").a, 6);
}

TEST_F(WWWConnectionTest, NoReportArrivesAfterDestruction)
{
    void* connection = Get(m_Server.URL("/slow"));
    RunUntil([&] { return Reports("response") > 0; });
    m_Server.ReleaseSlowChunk();
    WaitForMainQueueBlocks(); // the chunk's report is queued
    // Destroying at this point puts the destruction between the queueing of the report and its
    // delivery. The queue run that follows must then drop the chunk, so the sequence stays at "
    // response".
    Destroy(connection);
    RunMainQueueOnce();
    EXPECT_EQ(Sequence(), " response");
    m_Server.ReleaseSlowChunk();
    m_Server.ReleaseSlowChunk();
}

TEST_F(WWWConnectionTest, NonHttpResponseHasStatus200NoHeaderTextAndNoLength)
{
    std::string path = ::testing::TempDir() + "www-file.txt";
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("local bytes", file);
    fclose(file);
    void* connection = Get("file://" + path);
    RunUntil(Ended);
    EXPECT_EQ(Sequence(), " response data finished");
    // A file URL has no HTTP status, so 200 stands in for it. The length is reported as 0 although
    // the file holds 11 bytes, and hasText tells missing header text apart from empty text.
    EXPECT_EQ(Last("response").a, 200);
    EXPECT_EQ(Last("response").b, 0);
    EXPECT_FALSE(Last("response").hasText);
    EXPECT_EQ(Body(connection), "local bytes");
    remove(path.c_str());
}

TEST_F(WWWConnectionTest, TransportFailureReportsTheError)
{
    // Starting a server and deleting it yields a port on which nothing listens any more, so
    // connecting fails. The URL has to be taken before the deletion.
    LoopbackHTTPServer* gone = new LoopbackHTTPServer();
    std::string url = gone->URL("/hello");
    delete gone;
    Get(url);
    RunUntil(Ended);
    EXPECT_EQ(Sequence(), " failed");
    EXPECT_FALSE(Last("failed").text.empty());
}

TEST_F(WWWConnectionTest, ClassesAreFoundByNameAndTheAnchorDelegateOnlyWhenNamed)
{
    SetPlatformAssertionHandler(RecordAssertion);
    // The provider is looked up at the first request and kept.
    WWWRequestProviderClassName = "QuarnWWWConnectionDelegate";
    void* connection = Get(m_Server.URL("/hello"));
    EXPECT_EQ(Delegate(connection)->connection(), nullptr);
    WWWRequestProviderClassName = "QuarnWWWRequestDefaultProvider";
    connection = Get(m_Server.URL("/hello"));
    // typeid on the dereferenced pointer gives the object's real class, so a subclass such as the
    // self-signed one would not pass for the plain delegate.
    EXPECT_EQ(typeid(*Delegate(connection)), typeid(QuarnWWWConnectionDelegate));

    WWWDelegateClassName = "QuarnWWWConnectionSelfSignedCertDelegate";
    connection = Get(m_Server.URL("/hello"));
    EXPECT_EQ(typeid(*Delegate(connection)), typeid(QuarnWWWConnectionSelfSignedCertDelegate));

    WWWDelegateClassName = "QuarnWWWRequestDefaultProvider";
    // The named class exists but is not a delegate, so the result is null. The start function is
    // called directly and not through Get, which would put the null into the list that TearDown
    // destroys.
    EXPECT_EQ(QuarnStartWWWConnectionGet(&m_Record, nullptr, m_Server.URL("/hello").c_str()), nullptr);
    // The class name and the assertion handler are global, so both are put back before the test
    // ends. Otherwise later tests would start with them.
    WWWDelegateClassName = "QuarnWWWConnectionDelegate";
    EXPECT_EQ(s_Assertions, (std::vector<std::string>{"You MUST implement QuarnWWWRequestProvider protocol", "You MUST subclass QuarnWWWConnectionDelegate"}));
    SetPlatformAssertionHandler(nullptr);
}

// HTTPS to a loopback server whose certificate no system anchor vouches for: refused unless the
// anchor delegate is named and the application's anchors hold that certificate.
TEST_F(WWWConnectionTest, ASelfSignedServerIsTrustedOnlyThroughTheAnchorDelegateWithItsCertificate)
{
    TempFolder folder; // not the working folder: the certificate would be left behind there
    QuarnTest::LoopbackTLSServer server(folder / "loopback-tls.pem");
    ASSERT_TRUE(server.IsRunning());
    // The rows try both delegates with and without the anchors. Only the last one, which has the
    // anchor delegate and the certificate together, may succeed; either one alone is refused.
    const struct
    {
        const char* delegate;
        bool anchors, trusted;
    } cases[] = {
        {"QuarnWWWConnectionDelegate", false, false},
        {"QuarnWWWConnectionDelegate", true, false},
        {"QuarnWWWConnectionSelfSignedCertDelegate", false, false},
        {"QuarnWWWConnectionSelfSignedCertDelegate", true, true},
    };
    int served = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.delegate << (c.anchors ? " with the anchors" : " without anchors"));
        // The delegate class and the anchor file are set before the connection starts, so that the
        // request runs with this row's settings.
        WWWDelegateClassName = c.delegate;
        gWWWAnchorCertificatesFile = c.anchors ? server.CertificateFile() : std::string();
        QuarnTest::ResetRecordingEngine();
        void* connection = Get(server.URL("/hello"));
        ASSERT_NE(connection, nullptr);
        RunUntil(&Ended);
        if (c.trusted)
        {
            EXPECT_EQ(Sequence(), " response data finished");
            EXPECT_EQ(Body(connection), "Hello, world!");
            ++served;
        }
        else
        {
            EXPECT_EQ(Sequence(), " failed");
            // A refused server must leave no body bytes behind, besides reporting the failure.
            EXPECT_EQ(QuarnGetWWWDataLength(connection), 0);
        }
        Destroy(connection);
    }
    // Only one row is trusted, so the server must have answered exactly one request. This shows
    // from the server's side that the refused connections ended before any request was served.
    EXPECT_EQ(server.ServedRequests(), served);
    // Puts the global settings back to the plain delegate and no anchors for the tests that
    // follow.
    WWWDelegateClassName = "QuarnWWWConnectionDelegate";
    gWWWAnchorCertificatesFile.clear();
}
} // namespace
