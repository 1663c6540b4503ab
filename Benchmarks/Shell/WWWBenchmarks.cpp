// A GET of a 16 MiB loopback body through the shell's web connection (worker thread, reports on
// the main run loop, the delegate's buffer) against libcurl's own transfer of the same URL into a
// buffer of the body's size. Both report bytes per second; compare the two in the same run.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include "Classes/Quarn/WWWConnection.h"
#include "Platform/UIKit/MainQueue.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
QuarnTest::LoopbackHTTPServer& Server()
{
    static QuarnTest::LoopbackHTTPServer s_Server;
    QuarnTest::LoopbackHTTPServer::BigBody(); // made before the first timed transfer
    return s_Server;
}

void BM_WWWConnectionGet16MiB(benchmark::State& state)
{
    const std::string url = Server().URL("/big");
    const size_t size = QuarnTest::LoopbackHTTPServer::BigBody().size();
    int record = 0;
    for (auto _ : state)
    {
        QuarnTest::ResetRecordingEngine();
        void* connection = QuarnStartWWWConnectionGet(&record, nullptr, url.c_str());
        bool ended = false;
        while (!ended)
        {
            WaitForMainQueueBlocks();
            RunMainQueueOnce();
            for (const QuarnTest::WWWReport& report : QuarnTest::Engine().www)
                ended = ended || report.kind == "finished" || report.kind == "failed";
        }
        if (size_t(QuarnGetWWWDataLength(connection)) != size)
        {
            state.SkipWithError("short body");
            QuarnDestroyWWWConnection(connection);
            break;
        }
        QuarnDestroyWWWConnection(connection);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

size_t Append(char* bytes, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(bytes, size * count);
    return size * count;
}

void BM_LibcurlGet16MiBBaseline(benchmark::State& state)
{
    const std::string url = Server().URL("/big");
    const size_t size = QuarnTest::LoopbackHTTPServer::BigBody().size();
    for (auto _ : state)
    {
        // The connection sizes its buffer from the announced length; so does the baseline.
        std::string body;
        body.reserve(size);
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK || body.size() != size)
        {
            state.SkipWithError("libcurl transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
} // namespace

BENCHMARK(BM_LibcurlGet16MiBBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WWWConnectionGet16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
