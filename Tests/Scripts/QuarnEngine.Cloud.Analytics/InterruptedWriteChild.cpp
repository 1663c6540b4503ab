// A run of the analytics storage that is killed at its n-th file write, after half of that write's
// bytes: interrupted-write-child <store folder> <n>. Without a kill it exits 0.
// With "events <count>" after them it queues that many numbered cache-immediately events ("n0",
// "n1", ...) in a started event manager and pauses it, writing each number on standard output once
// its queueing has returned.
#include <csignal>
#include <string>
#include <cstdlib>
#include <unistd.h>

#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/String.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EventManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionValues.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/InterruptedWriteScenario.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/TestPlatform.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

namespace
{
// Counted from 1. A value of 0, or one beyond the last write, never matches `s_Writes`, and the
// run ends normally.
int s_KillAt = 0;
// Calls of `WriteOrDie` so far, the current one included once it has started.
int s_Writes = 0;

// Writes the whole block, except in the chosen call, where it writes half and kills the process.
// For the 11 bytes of {"first":1}, 5 reach the file.
void WriteOrDie(int fd, const uint8_t* data, size_t size)
{
    const bool last = ++s_Writes == s_KillAt;
    size_t left = last ? size / 2 : size;
    while (left > 0)
    {
        // `write` may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, data, left);
        if (n <= 0)
            std::_Exit(3);
        data += n;
        left -= static_cast<size_t>(n);
    }
    // SIGKILL can't be caught, so no destructor or handler gets to tidy up the half-written file.
    // Raising it after the loop makes sure that the half is there.
    if (last)
        std::raise(SIGKILL);
}

// Returns the exit code of the process: 0 when all events are queued, 3 when standard output
// fails, 4 when the manager refuses an event.
int QueueEvents(const char* folder, int count)
{
    Ref<FileStore> root = New<FileStore>(New<FileSystem>(), String::New(folder));
    Ref<EventManager> manager =
        New<EventManager>(New<AnalyticsTests::ConfigTestPlatform>(), New<AnalyticsTests::TestSessionConfig>(),
                          New<ArchiveManager>(root, New<FileSystem>(), New<GameSessionInfoFactory>(), New<SessionEventQueueFactory>()),
                          New<GameSessionInfoFactory>(), New<SessionEventQueueFactory>());
    manager->Start("app"_s, "user"_s, 5);
    for (int i = 0; i < count; ++i)
    {
        Ref<UserInfoEvent> event = New<UserInfoEvent>();
        event->SetCustomUserId(String::New("n" + std::to_string(i)));
        if (!manager->QueueEvent(event))
            return 4;
        // Sent with `write` and not through a buffered stream, so a number already reported isn't
        // lost if the process is killed during the next event.
        const std::string line = std::to_string(i) + "\n";
        if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 3;
    }
    manager->Pause();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 stands for wrong arguments or a runtime that didn't start, apart from the codes
    // 3 and 4 above.
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "events"))
        return 2;
    s_KillAt = std::atoi(argv[2]);
    oxbind_register_assembly(kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly);
    if (oxbind_init("Interrupted write") == nullptr ||
        oxbind_domain_assembly_open(oxbind_domain_get(), kQuarnEngineCloudAnalyticsAssemblyName) == nullptr)
        return 2;
    // Set once the runtime is up and before any store is opened, so the count starts with the
    // storage's own writes.
    System::IO::File::s_ReplaceWriteHook = &WriteOrDie;
    if (argc == 5)
        return QueueEvents(argv[1], std::atoi(argv[4]));

    Ref<FileStore> root = New<FileStore>(New<FileSystem>(), String::New(argv[1]));
    Ref<SessionValues> values = New<SessionValues>(root, "values"_s);
    // Created at the first write that needs it, so a run killed during one of the two writes
    // before that leaves no folder for it.
    Ref<IFileStore> sub;
    for (const AnalyticsTests::ScenarioWrite& w : AnalyticsTests::kInterruptedWriteScenario)
    {
        if (w.store == AnalyticsTests::ScenarioStore::Values)
        {
            values->PutItem(String::New(w.name), String::New(w.text), true);
            continue;
        }
        if (w.store == AnalyticsTests::ScenarioStore::Sub && sub == nullptr)
            sub = root->CreateSubFileStore(String::New(AnalyticsTests::kScenarioSubStore));
        Ref<IFileStore> store = w.store == AnalyticsTests::ScenarioStore::Sub ? sub : Ref<IFileStore>(root);
        // The split gives the store separate lines: "event 1\nevent 2" is passed as two elements.
        if (w.asLines)
            store->PutItem(String::New(w.name), String::New(w.text)->Split(u'\n'));
        else
            store->PutItem(String::New(w.name), String::New(w.text));
    }
    return 0;
}
