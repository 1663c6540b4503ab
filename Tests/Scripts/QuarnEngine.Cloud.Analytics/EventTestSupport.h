// Event fixtures: settings that a test sets member by member, a REST client that records each request
// (URL, body, custom headers) and answers it when the test says, and the storage of the event
// manager over a fresh folder with a listing of its archives.
#pragma once

#include <string>
#include <vector>

#include "Scripts/QuarnEngine.Cloud.Analytics/DataDispatcher.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EventManager.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/WebTestSupport.h"

namespace AnalyticsTests
{
// Each case with the client's clock pinned at 2024-01-01 00:00 UTC (1704067200000).
class PinnedClockTest : public AnalyticsTest
{
protected:
    void SetUp() override;
};

// Each Execute: "url|body|name=value|name=value" (custom headers in order); replies go to the
// callback of the request they name.
class RecordingRest final : public System::Object, public QuarnEngine::Cloud::Analytics::IRest
{
    OXBIND_CLASS(RecordingRest, System::Object)
public:
    Oxbind::Ref<Oxbind::List<System::String>> requests = Oxbind::New<Oxbind::List<System::String>>();
    Oxbind::Ref<Oxbind::List<System::String>> bodies = Oxbind::New<Oxbind::List<System::String>>();
    Oxbind::Ref<Oxbind::List<QuarnEngine::Cloud::Analytics::RestParams::ResultCallback>> callbacks =
        Oxbind::New<Oxbind::List<QuarnEngine::Cloud::Analytics::RestParams::ResultCallback>>();
    bool failExecute = false;

    void Execute(Oxbind::Ref<QuarnEngine::Cloud::Analytics::RestParams> restParams) override;
    int Count() { return requests->get_Count(); }
    std::string Request(int index) { return requests->get_Item(index)->ToUTF8(); }
    // The body of request `index`.
    std::string Body(int index);
    // Answers request `index`: accepted (null error) or failed.
    void Reply(int index, const char* error);
};

// The analytics store in a fresh folder with the event manager's parts over it.
struct EventStorage
{
    StoreFolder folder;
    Oxbind::Ref<QuarnEngine::Cloud::Analytics::IFileStore> store;
    Oxbind::Ref<TestSessionConfig> config;
    Oxbind::Ref<ConfigTestPlatform> platform;
    Oxbind::Ref<QuarnEngine::Cloud::Analytics::ArchiveManager> archives;

    EventStorage();
    std::string Root() const { return folder.Path() + "/Analytics"; }
    // A new event manager over the same store (a fresh process would make one so).
    Oxbind::Ref<QuarnEngine::Cloud::Analytics::EventManager> NewManager();
    // "<name>:<lines of e<name>>" for each archive folder, by name; "-" for a missing "e" item, and
    // "!s" after the count when "s<name>" is missing.
    std::vector<std::string> Archives() const;
    std::vector<std::string> EventLines(const std::string& name) const;
};

// A custom event named "e<n>".
Oxbind::Ref<QuarnEngine::Cloud::Analytics::CustomEvent> Numbered(int n);
} // namespace AnalyticsTests
