/*
 * Puts a local HTTP server behind the analytics client's web transfers, so a test can run the
 * client and read back what it sent. Serve starts the server first because its port goes into the
 * hosts given to the client; Stop runs the queued main-queue blocks, puts the defaults back and
 * closes the server last. In between, RunUntil drives the frames and CustomParams searches the
 * requests the server recorded.
 */
#include "Tests/Scripts/Tandrel/AnalyticsLoopback.h"

#include "Libraries/QuarnEngineCloudiOS/QuarnEngineCloudiOS.h"
#include "Platform/Oxbind/DateTime.h"
#include "Platform/UIKit/MainQueue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Export/WWW.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalytics.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"
#include "Tests/Support/ListedWWW.h"

namespace Analytics = QuarnEngine::Cloud::Analytics;
using namespace Oxbind::Literals;

void AnalyticsLoopback::RegisterNatives()
{
    QuarnEngineCloud::RegisterNativeFunctions();
}

void AnalyticsLoopback::FixClock()
{
    Analytics::EpochTime::set_UtcNow(System::DateTime(2024, 1, 1, 0, 0, 0, 0, System::DateTimeKind::Utc));
    Analytics::EpochTime::set_TimeZoneStringInGMT("GMT+0:00"_s);
}

void AnalyticsLoopback::Serve(const std::string& projectId)
{
    m_Server = std::make_unique<QuarnTest::LoopbackHTTPServer>();
    RegisterIPhoneWWW();
    WWW::SetPlatformFactory(&ListedWWW::Make);
    const std::string host = "127.0.0.1:" + std::to_string(m_Server->Port());
    Analytics::SessionConfig::SetServiceHostsForTests(System::String::New(host), System::String::New(host));
    m_Server->Script("/" + projectId + ".json", {QuarnTest::ScriptedReply::Kind::Answer, "200 OK", "", "{}"});
    m_Server->Script("/v1/events", {QuarnTest::ScriptedReply::Kind::Answer, "200 OK", "", "{}"});
}

void AnalyticsLoopback::Stop()
{
    RunMainQueueOnce();
    WWW::SetPlatformFactory(nullptr);
    Analytics::SessionConfig::SetServiceHostsForTests(nullptr, nullptr);
    Analytics::QuarnAnalytics::set_ImplementationForTests(nullptr);
    m_Server.reset();
}

void AnalyticsLoopback::ResetProcessState()
{
    Analytics::EpochTime::ResetProcessState();
    Analytics::Logger::ResetProcessState();
}

bool AnalyticsLoopback::RunUntil(const std::function<bool()>& done, const std::function<void()>& frame)
{
    for (int i = 0; i < 3000; ++i)
    {
        if (done() && ListedWWW::Live().empty())
            return true;
        // Blocks for the main queue when a transfer is under way and nothing is queued yet; with
        // no transfer under way the wait could have nothing to end it.
        if (ListedWWW::AnyUnderWay() && PendingMainQueueBlocks() == 0)
            WaitForMainQueueBlocks();
        RunMainQueueOnce();
        frame();
    }
    return false;
}

std::vector<std::string> AnalyticsLoopback::CustomParams(const std::string& eventName)
{
    const std::string name = "\"name\":\"" + eventName + "\",\"custom_params\":";
    std::vector<std::string> found;
    for (const QuarnTest::RecordedRequest& request : m_Server->Requests())
    {
        if (request.target != "/v1/events")
            continue;
        for (size_t at = request.body.find(name); at != std::string::npos; at = request.body.find(name, at + 1))
        {
            const size_t open = at + name.size();
            // Copies from just after the colon through the first closing brace, both braces
            // included: {"level":3} comes out whole. An object nested inside, or a brace within a
            // string value, would end the copy early.
            found.push_back(request.body.substr(open, request.body.find('}', open) + 1 - open));
        }
    }
    return found;
}
