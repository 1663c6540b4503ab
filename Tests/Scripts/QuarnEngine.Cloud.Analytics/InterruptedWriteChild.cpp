// A run of the analytics storage that is killed at its n-th file write, after half of that write's
// bytes: interrupted-write-child <store folder> <n>. Without a kill it exits 0.
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionValues.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/InterruptedWriteScenario.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

namespace
{
int s_KillAt = 0;
int s_Writes = 0;

void WriteOrDie(int fd, const uint8_t* data, size_t size)
{
    const bool last = ++s_Writes == s_KillAt;
    size_t left = last ? size / 2 : size;
    while (left > 0)
    {
        const ssize_t n = ::write(fd, data, left);
        if (n <= 0)
            std::_Exit(3);
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (last)
        std::raise(SIGKILL);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    s_KillAt = std::atoi(argv[2]);
    oxbind_register_assembly(kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly);
    if (oxbind_init("Interrupted write") == nullptr ||
        oxbind_domain_assembly_open(oxbind_domain_get(), kQuarnEngineCloudAnalyticsAssemblyName) == nullptr)
        return 2;
    System::IO::File::s_ReplaceWriteHook = &WriteOrDie;

    Ref<FileStore> root = New<FileStore>(New<FileSystem>(), String::New(argv[1]));
    Ref<SessionValues> values = New<SessionValues>(root, "values"_s);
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
        if (w.asLines)
            store->PutItem(String::New(w.name), String::New(w.text)->Split(u'\n'));
        else
            store->PutItem(String::New(w.name), String::New(w.text));
    }
    return 0;
}
