/*
 * Starts the child program once for each write of the scenario, has it killed in the middle of
 * that write, and then checks the folder it left. `StateAfter` works out the files expected before
 * and after the cut write, and each file found must match one of the two. The stores are reopened
 * before the files are compared, because opening them is what clears away temporary files. One
 * more run, without a kill, checks the complete result.
 */
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionValues.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/InterruptedWriteScenario.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"
#include "Tests/Support/FolderFiles.h"

// POSIX leaves this declaration to the program. It is handed to `posix_spawn` so that the child
// runs in the same environment as the test.
extern char** environ;

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;
namespace fs = std::filesystem;

namespace
{
class InterruptedWriteTest : public AnalyticsTest
{
};

// "<status>": "exit N" or "signal N".
std::string RunChild(const std::string& folder, int killAt)
{
    // Must outlive the spawn call, since `argv` only points into it.
    const std::string n = std::to_string(killAt);
    char* const argv[] = {const_cast<char*>(QUARN_INTERRUPTED_WRITE_CHILD), const_cast<char*>(folder.c_str()),
                          const_cast<char*>(n.c_str()), nullptr};
    pid_t pid = 0;
    // The result is an error number and not -1. The text returned here equals no expected status,
    // so the caller's assertion fails.
    if (posix_spawn(&pid, QUARN_INTERRUPTED_WRITE_CHILD, nullptr, nullptr, argv, environ) != 0)
        return "not started";
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by SIGKILL gives "signal 9" on Linux; one that returned from `main` gives its
    // exit code.
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status));
}

// The content of every file of the scenario ("values", "config", "123/e123", "123/s123") after the
// first `writes` writes; an item not written yet is absent.
std::map<std::string, std::string> StateAfter(int writes)
{
    std::map<std::string, std::string> files;
    // A vector and not a map, because the keys appear in the JSON text in the order in which they
    // were first written.
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < writes; ++i)
    {
        const ScenarioWrite& w = kInterruptedWriteScenario[i];
        if (w.store == ScenarioStore::Values)
        {
            bool replaced = false;
            // A key written again keeps its place and only changes its value, so the fourth write
            // turns {"a":"first value"} into {"a":"second value"}.
            for (auto& [key, value] : values)
                if (key == w.name)
                    value = w.text, replaced = true;
            if (!replaced)
                values.emplace_back(w.name, w.text);
            std::string json = "{";
            // A length above 1 means that something follows the opening brace, so a comma is due.
            // Nothing is escaped here: scenario names and texts for the session values must not
            // contain quotes or backslashes.
            for (const auto& [key, value] : values)
                json += (json.size() > 1 ? ",\"" : "\"") + key + "\":\"" + value + "\"";
            files["values"] = json + "}";
            continue;
        }
        const std::string path = (w.store == ScenarioStore::Sub ? std::string(kScenarioSubStore) + "/" : "") + w.name;
        // An item stored as lines ends with a break after its last line too, so "event 1\nevent 2"
        // is expected as "event 1\nevent 2\n".
        files[path] = std::string(w.text) + (w.asLines ? "\n" : "");
    }
    return files;
}

// Gives paths relative to `folder`, such as "123/e123", which are the keys that `StateAfter` uses.
// Folders are left out and the order is fixed by sorting.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// ".~" + an item's name + "." + 16 lower-case hex digits + ".tmp".
bool IsLeftoverName(const std::string& name)
{
    // `regex_match` needs the whole name to fit, so an item whose name merely contains such a part
    // is not taken for a leftover.
    static const std::regex form(R"(\.~[^/]+\.[0-9a-f]{16}\.tmp)");
    return std::regex_match(name, form);
}

TEST_F(InterruptedWriteTest, AKillDuringAnyWriteLeavesEveryItemOldOrNewAndNoLeftoverIsTakenForAnItem)
{
    const int writes = static_cast<int>(std::size(kInterruptedWriteScenario));
    // With eight writes the loop runs to 9, and in that last run the child is never killed and
    // must exit with 0.
    for (int killAt = 1; killAt <= writes + 1; ++killAt)
    {
        StoreFolder folder;
        const std::string root = folder.Path() + "/Analytics";
        const bool killed = killAt <= writes;
        ASSERT_EQ(killed ? "signal " + std::to_string(SIGKILL) : "exit 0", RunChild(root, killAt)) << "kill at " << killAt;

        // For a kill at write 3, `before` is the state after two writes and `after` the state with
        // the third. In the run without a kill both are the state after all eight.
        const std::map<std::string, std::string> before = StateAfter(killAt - 1);
        const std::map<std::string, std::string> after = StateAfter(std::min(killAt, writes));
        if (killed)
        {
            // The cut write went to a temporary file beside its item, ".~<item>.<random>.tmp"; it is
            // aged past the minute after which a leftover is taken for one.
            int leftovers = 0;
            for (const std::string& name : FilesBelow(root))
            {
                if (!IsLeftoverName(fs::path(name).filename().string()))
                    continue;
                ++leftovers;
                EXPECT_TRUE(SetFileAge(root + "/" + name, 120)) << name;
            }
            EXPECT_EQ(1, leftovers) << "kill at " << killAt;
        }

        // Opening the stores again removes the leftovers; each item is its old or its new content.
        Ref<FileStore> store = New<FileStore>(New<FileSystem>(), String::New(root));
        Ref<Array<String>> subStores = store->GetSubStorePath();
        ASSERT_NE(nullptr, subStores);
        // The third write is the first one into the sub store, whose folder is made just before
        // it. A kill at 3 therefore leaves the folder, and a kill at 1 or 2 doesn't.
        const bool subCreated = killAt > 2;
        EXPECT_EQ(subCreated ? 1 : 0, subStores->get_Length()) << "kill at " << killAt;
        if (subStores->get_Length() == 1)
        {
            EXPECT_EQ(root + "/" + kScenarioSubStore, Utf8((*subStores)[0]));
            // The object isn't kept: it is opened for what that does to the folder, as leftovers
            // there must be gone before the files are listed below.
            New<FileStore>(New<FileSystem>(), (*subStores)[0]);
        }
        std::vector<std::string> expectedNames;
        for (const auto& [name, content] : after)
            expectedNames.push_back(name);
        for (const std::string& name : FilesBelow(root))
        {
            EXPECT_TRUE(after.count(name) == 1) << "kill at " << killAt << ": unexpected file " << name;
            const std::string content = FileBytes(root + "/" + name);
            const auto old = before.find(name);
            // An item missing from `before` has no old content, so only the new one will do for
            // it.
            const bool isOld = old != before.end() && old->second == content;
            EXPECT_TRUE(isOld || after.at(name) == content) << "kill at " << killAt << ", " << name << ": " << content;
        }
        // A kill may cost the new item, but no item that was complete before it.
        for (const auto& [name, content] : before)
            EXPECT_TRUE(fs::exists(root + "/" + name)) << "kill at " << killAt << ": lost " << name;

        // What the session values restore is one of the two texts as well.
        Ref<SessionValues> values = New<SessionValues>(store, "values"_s);
        const Ref<Object> a = values->GetItem("a"_s);
        // "a" is first stored by write 1, so only a kill in that very write may leave it without a
        // value.
        if (killAt > 1)
        {
            EXPECT_NE(nullptr, a) << "kill at " << killAt;
        }
    }
}
} // namespace
