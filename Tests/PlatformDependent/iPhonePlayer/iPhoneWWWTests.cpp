// The device's web requests over the shell's connection, against a loopback server: progress,
// upload progress, errors, time left, headers and cancellation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Platform/UIKit/MainQueue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Tests/Support/LoopbackHTTPServer.h"

using QuarnTest::LoopbackHTTPServer;

namespace
{
// Holds one request at a time against its own server. The request moves forward only when the main
// queue runs, so a test can look at any state between two passes.
class iPhoneWWWTest : public ::testing::Test
{
protected:
    // WWW::Create builds its requests through the registered platform factory, so this has to come
    // before the first Start. TearDown removes the factory again.
    void SetUp() override { RegisterIPhoneWWW(); }
    void TearDown() override
    {
        if (m_Request)
            m_Request->Release();
        // Runs blocks that are still queued after the release, so they don't spill into the next
        // test.
        RunMainQueueOnce();
        WWW::SetPlatformFactory(nullptr);
    }

    // Replaces m_Request without releasing the old one. A test that starts a second request must
    // release the first itself.
    WWW& Start(const std::string& path, const char* body = nullptr, int length = 0, const WWWHeaders& headers = WWWHeaders())
    {
        m_Request = WWW::Create(m_Server.URL(path).c_str(), body, length, headers, false, false, 0, 0);
        return *m_Request;
    }
    // Drains the main queue, calling the probe after every pass, until the request is done.
    void RunUntilDone(const std::function<void()>& probe = [] {})
    {
        // Each round waits for queued blocks before running them, so the loop doesn't spin while
        // the server is working. The probe also runs after the pass that finishes the request.
        while (!m_Request->IsDownloadingDone())
        {
            WaitForMainQueueBlocks();
            RunMainQueueOnce();
            probe();
        }
    }
    std::string Body() const
    {
        // Built from pointer and size, so the data needs no terminating zero and may contain
        // zeros.
        return std::string(reinterpret_cast<const char*>(m_Request->GetData()), size_t(m_Request->GetSize()));
    }

    LoopbackHTTPServer m_Server;
    WWW* m_Request = nullptr;
};

TEST_F(iPhoneWWWTest, GetEndsWithDataHeadersNoErrorAndNoTimeLeft)
{
    WWW& request = Start("/hello");
    EXPECT_EQ(request.GetType(), 1);
    // The main queue has not run yet, so these starting values hold however fast the server
    // answers.
    EXPECT_EQ(request.GetSize(), 0);
    EXPECT_EQ(request.GetProgress(), 0.0F);
    EXPECT_FALSE(request.HasDownloadedOrMayBlock());
    RunUntilDone();
    EXPECT_EQ(Body(), "Hello, world!");
    EXPECT_EQ(request.GetProgress(), 1.0F);
    EXPECT_EQ(request.GetUploadProgress(), 1.0F);
    EXPECT_EQ(request.GetETA(), 0.0);
    EXPECT_EQ(request.GetError(), nullptr);
    // The 13 bytes of "Hello, world!".
    EXPECT_EQ(request.GetEstimatedDownloadSize(), 13);
    EXPECT_EQ(request.GetUrl(), m_Server.URL("/hello"));
    EXPECT_NE(request.GetResponseHeaders().find("X-Test: one\n"), std::string::npos);
    // The engine's header reaches the server through the shell.
    EXPECT_FALSE(m_Server.Requests().back().Header("X-Quarn-Version").empty());
    EXPECT_EQ(m_Server.Requests().back().method, "GET");
}

TEST_F(iPhoneWWWTest, TheHeaderTextOpensWithTheFinalStatusLine)
{
    // A second server on its own port, so the redirect leads to a different origin.
    LoopbackHTTPServer target;
    const struct
    {
        std::string path;
        const char* first;
    } cases[] = {
        {"/hello", "HTTP/1.1 200 OK\n"},
        {"/missing", "HTTP/1.1 404 Not Found\n"},
        // The redirect's own status line is dropped with its fields.
        {"/redirect-to/" + std::to_string(target.Port()) + "/hello", "HTTP/1.1 200 OK\n"},
    };
    for (const auto& c : cases)
    {
        if (m_Request)
            m_Request->Release();
        WWW& request = Start(c.path);
        RunUntilDone();
        // The header text may still be empty when the request is done, so the queue is run until
        // it is there.
        while (request.GetResponseHeaders().empty())
        {
            WaitForMainQueueBlocks();
            RunMainQueueOnce();
        }
        const std::string headers = request.GetResponseHeaders();
        EXPECT_EQ(headers.substr(0, std::string(c.first).size()), c.first) << c.path << ": " << headers;
        // The search starts at 1 to skip the opening status line. Any further "HTTP/" would be the
        // status line of an earlier response.
        EXPECT_EQ(headers.find("HTTP/", 1), std::string::npos) << c.path << ": " << headers;
    }
}

TEST_F(iPhoneWWWTest, ProgressFollowsTheKnownLengthAndStaysZeroWithoutOne)
{
    struct Case
    {
        const char* path;
        bool lengthKnown;
    } cases[] = {{"/big", true}, {"/chunked", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        WWW& request = Start(c.path);
        float last = 0.0F;
        RunUntilDone([&] {
            // After the last pass progress is already 1, which the checks for a running request
            // would reject when the length is unknown.
            if (request.IsDownloadingDone())
                return;
            const float progress = request.GetProgress();
            if (!c.lengthKnown || request.GetSize() == 0)
            {
                EXPECT_EQ(progress, 0.0F);
            }
            EXPECT_GE(progress, last);
            // The small margin allows a progress of exactly 1 when all the data is in but the
            // request is not yet marked done.
            EXPECT_LT(progress, 1.0F + 1e-6F);
            last = progress;
        });
        EXPECT_EQ(request.GetProgress(), 1.0F);
        if (c.lengthKnown)
        {
            EXPECT_EQ(request.GetSize(), int(LoopbackHTTPServer::BigBody().size()));
            EXPECT_EQ(request.GetEstimatedDownloadSize(), int(LoopbackHTTPServer::BigBody().size()));
        }
        m_Request->Release();
        // Cleared after the release, so TearDown doesn't release the last request a second time.
        m_Request = nullptr;
    }
}

TEST_F(iPhoneWWWTest, PostSendsTheBodyAndUploadProgressJumpsToOneAtTheResponse)
{
    WWW& request = Start("/echo", "abcde", 5, {{"Content-Type", "text/plain"}});
    // A body report before any response counts as it says.
    QuarnReportWWWSentData(&request, 1, 4);
    EXPECT_EQ(request.GetUploadProgress(), 0.25F);
    QuarnReportWWWReceivedResponse(&request, 200, 0, nullptr);
    EXPECT_EQ(request.GetUploadProgress(), 1.0F);
    RunUntilDone();
    EXPECT_EQ(Body(), "5:abcde");
    EXPECT_EQ(m_Server.Requests().back().method, "POST");
    EXPECT_EQ(m_Server.Requests().back().Header("Content-Type"), "text/plain");

    // An empty body starts a GET.
    m_Request->Release();
    // The body pointer is set but its length is 0, so it is the length that decides between GET
    // and POST.
    Start("/hello", "abcde", 0);
    RunUntilDone();
    EXPECT_EQ(m_Server.Requests().back().method, "GET");
}

TEST_F(iPhoneWWWTest, StatusOutsideTwoHundredsEndsTheRequestWithTheStatusAsError)
{
    WWW& request = Start("/missing");
    RunUntilDone();
    ASSERT_NE(request.GetError(), nullptr);
    EXPECT_EQ(std::string(request.GetError()), "404: not found");
    // The server's error page is not kept as data, yet progress still reaches 1 because the
    // request is over.
    EXPECT_EQ(request.GetSize(), 0);
    EXPECT_EQ(request.GetProgress(), 1.0F);
    EXPECT_EQ(request.GetETA(), 0.0);
    // Nothing more arrives and the error stays.
    RunMainQueueOnce();
    EXPECT_EQ(request.GetSize(), 0);
    EXPECT_EQ(std::string(request.GetError()), "404: not found");
}

TEST_F(iPhoneWWWTest, FailureAndErrorSetThroughTheBaseAreReported)
{
    WWW& request = Start("/hello");
    RunUntilDone();
    // The request has ended without an error of its own, so the text can only come from the base
    // class.
    request.SetError("decoding failed");
    ASSERT_NE(request.GetError(), nullptr);
    EXPECT_STREQ(request.GetError(), "decoding failed");

    m_Request->Release();
    // Nothing listens on the port of a server that has gone.
    int port;
    {
        // The server is destroyed at the end of the block, which frees a port number that was in
        // use a moment ago.
        LoopbackHTTPServer gone;
        port = gone.Port();
    }
    m_Request = WWW::Create(("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), nullptr, 0, WWWHeaders(), false, false, 0, 0);
    RunUntilDone();
    ASSERT_NE(m_Request->GetError(), nullptr);
    // The wording comes from the system, so only its presence is checked.
    EXPECT_STRNE(m_Request->GetError(), "");
    EXPECT_EQ(m_Request->GetSize(), 0);
}

TEST_F(iPhoneWWWTest, CancelEndsTheRequestAtOnceWithAnErrorAndLaterDataChangesNothing)
{
    WWW& request = Start("/slow");
    // The cancel has to hit a transfer that is under way, so chunks are let out until the first
    // bytes have arrived.
    while (request.GetSize() == 0)
    {
        m_Server.ReleaseSlowChunk();
        WaitForMainQueueBlocks();
        RunMainQueueOnce();
    }
    request.Cancel();
    EXPECT_TRUE(request.IsDownloadingDone());
    EXPECT_TRUE(request.IsDone());
    ASSERT_NE(request.GetError(), nullptr);
    EXPECT_STREQ(request.GetError(), "Cancelled");
    EXPECT_EQ(request.GetETA(), 0.0);
    // The shell stops at the next piece of data; the request stays as cancelled.
    m_Server.ReleaseSlowChunk();
    m_Server.ReleaseSlowChunk();
    // Runs every block still queued, so late data has had its chance to change the cancelled
    // request.
    while (PendingMainQueueBlocks() > 0)
        RunMainQueueOnce();
    EXPECT_STREQ(request.GetError(), "Cancelled");
    // Cancelling a finished request changes nothing.
    m_Request->Release();
    WWW& done = Start("/hello");
    RunUntilDone();
    // A cancel that ignored the finished state would leave "Cancelled" on a successful request.
    done.Cancel();
    EXPECT_EQ(done.GetError(), nullptr);
}
} // namespace
