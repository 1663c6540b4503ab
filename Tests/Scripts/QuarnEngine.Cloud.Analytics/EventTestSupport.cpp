/*
 * Builds the fixtures that the event tests run on. A request handed to Execute is flattened into
 * one line of text, and its body and callback are stored at the same index, so a test can read the
 * request and answer it through Reply when it chooses. The storage half wires a file store, an
 * archive manager and an event manager over one folder, and reads that folder straight from disk
 * to list what was archived.
 */
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/EventTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/DateTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;
namespace fs = std::filesystem;

OXBIND_DEFINE_CLASS(AnalyticsTests, RecordingRest)
void AnalyticsTests::RecordingRest::Bind(ClassBuilder<RecordingRest>& c)
{
    c.Implements<IRest>();
    c.Method("Execute", &RecordingRest::Execute);
}

namespace AnalyticsTests
{
void PinnedClockTest::SetUp()
{
    // The base set-up goes first, so the pinned time is what the clock gives when the test body
    // starts.
    AnalyticsTest::SetUp();
    EpochTime::set_UtcNow(System::DateTime(2024, 1, 1, 0, 0, 0, 0, System::DateTimeKind::Utc));
}

void RecordingRest::Execute(Ref<RestParams> restParams)
{
    // The failure is raised before anything is recorded, so a refused request leaves no entry and
    // Count() does not move.
    if (failExecute)
        ThrowNew<System::InvalidOperationException>("no transport");
    std::string request = Utf8(restParams->get_url()) + "|" + Utf8(restParams->get_body());
    for (KeyValuePair<String, String> header : *restParams->get_customHeaders())
        request += "|" + Utf8(header.Key) + "=" + Utf8(header.Value);
    // The three lists grow together: index n must name the same request in each, which Body and
    // Reply rely on.
    requests->Add(String::New(request));
    bodies->Add(restParams->get_body());
    callbacks->Add(restParams->get_resultCallback());
}

std::string RecordingRest::Body(int index)
{
    return Utf8(bodies->get_Item(index));
}

void RecordingRest::Reply(int index, const char* error)
{
    Ref<TestWWW> www = New<TestWWW>();
    if (error == nullptr)
        www->setResponse("{}"_s);
    else
        www->setResponse(500, "Internal Server Error"_s, Ref<Array<uint8_t>>(), String::New(error), New<HeaderDictionary>());
    // The callback stays in its list, so a second Reply to the same index invokes it again.
    callbacks->get_Item(index)->Invoke(www);
}

// Members are initialised in the order of their declaration: folder before store, which needs its
// path, and store before archives.
EventStorage::EventStorage()
    : store(New<FileStore>(New<FileSystem>(), String::New(folder.Path() + "/Analytics"))), config(New<TestSessionConfig>()),
      platform(New<ConfigTestPlatform>()),
      archives(New<ArchiveManager>(store, New<FileSystem>(), New<GameSessionInfoFactory>(), New<SessionEventQueueFactory>()))
{
}

Ref<EventManager> EventStorage::NewManager()
{
    // The archive manager is replaced as well, so the new manager finds earlier events through the
    // shared store and not through the old manager's memory.
    archives = New<ArchiveManager>(store, New<FileSystem>(), New<GameSessionInfoFactory>(), New<SessionEventQueueFactory>());
    return New<EventManager>(platform, config, archives, New<GameSessionInfoFactory>(), New<SessionEventQueueFactory>());
}

std::vector<std::string> EventStorage::EventLines(const std::string& name) const
{
    std::vector<std::string> lines;
    // A missing file gives a stream that fails at once, hence an empty list. Archives checks for
    // the file itself to tell "missing" from "empty".
    std::ifstream in(Root() + "/" + name + "/e" + name);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> EventStorage::Archives() const
{
    std::vector<std::string> names;
    if (!fs::exists(Root()))
        return names;
    for (const fs::directory_entry& e : fs::directory_iterator(Root()))
        if (e.is_directory())
            names.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to give a listing that tests
    // can compare.
    std::sort(names.begin(), names.end());
    std::vector<std::string> listing;
    for (const std::string& name : names)
    {
        const bool hasEvents = fs::exists(Root() + "/" + name + "/e" + name);
        // A folder "17" with two lines in e17 and no s17 gives "17:2!s"; one with s17 but no e17
        // gives "17:-".
        std::string entry = name + ":" + (hasEvents ? std::to_string(EventLines(name).size()) : "-");
        if (!fs::exists(Root() + "/" + name + "/s" + name))
            entry += "!s";
        listing.push_back(entry);
    }
    return listing;
}

Ref<CustomEvent> Numbered(int n)
{
    return New<CustomEvent>(String::New("e" + std::to_string(n)));
}
} // namespace AnalyticsTests
