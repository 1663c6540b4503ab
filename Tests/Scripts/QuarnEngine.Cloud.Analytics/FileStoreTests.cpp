/*
 * Runs the file store over two kinds of backing: a real folder, where results are also checked by
 * reading the disk directly, and an in-memory tree behind a recorder that can fail a chosen call.
 * The fixture turns logging on, so a test can compare the log as well as the files. The last test
 * takes a table of operations and repeats each one, failing a later file-system call every time,
 * to pin which failures are absorbed and which reach the caller.
 */
#include <algorithm>
#include <filesystem>
#include <functional>

#include "Platform/Oxbind/File.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/VirtualFileSystem.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"
#include "Tests/Support/FolderFiles.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;
namespace fs = std::filesystem;

namespace
{
class FileStoreTest : public AnalyticsTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the logger is configured. With these settings the store's
        // path messages reach EngineLog, which the first test compares line by line.
        AnalyticsTest::SetUp();
        Logger::EnableLogging = true;
        Logger::SetLogLevel(3);
        Logger::set_loggerInstance(New<QuarnLogger>());
    }
    Ref<FileStore> DeviceStore(const std::string& name = "root")
    {
        // Opening the store creates its folder, including the parents of a nested name such as
        // "root/inner".
        return New<FileStore>(New<FileSystem>(), String::New(m_Folder.Path() + "/" + name));
    }
    StoreFolder m_Folder;
};



// The steps share one store and depend on their order: an empty store, then items, a sub-store,
// and the three kinds of delete. The log is cleared between blocks so that each comparison covers
// one block alone.
TEST_F(FileStoreTest, ItemsAndSubStoresOnTheDevice)
{
    Ref<FileStore> store = DeviceStore();
    const std::string root = m_Folder.Path() + "/root";
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ((std::vector<LoggedLine>{{0, "FileStore path " + root}}), EngineLog());
    EngineLog().clear();

    // Never written: null three ways, false, and not a line logged.
    EXPECT_EQ(nullptr, store->GetItem("never"_s));
    EXPECT_EQ(nullptr, store->GetStringItems("never"_s));
    EXPECT_EQ(nullptr, store->GetStringItem("never"_s));
    EXPECT_FALSE(store->HasItem("never"_s));
    store->DeleteItem("never"_s);
    EXPECT_TRUE(EngineLog().empty());

    store->PutItem("text"_s, "caf\u00e9"_s);
    EXPECT_EQ("caf\u00e9", BytesText(store->GetItem("text"_s)));
    EXPECT_EQ("caf\u00e9", FileBytes(root + "/text")); // no byte-order mark
    // These two bytes are the UTF-8 form of the letter expected below, so an item written as bytes
    // can be read as text.
    store->PutItem("bytes"_s, Array<uint8_t>::New({0xC3, 0xA9}));
    EXPECT_EQ("\u00e9", Utf8(store->GetStringItem("bytes"_s)));
    store->PutItem("lines"_s, Array<String>::New({"a"_s, "b"_s}));
    // Each line is ended by a newline, the last one too, yet reading the lines back gives two
    // elements and no empty third.
    EXPECT_EQ("a\nb\n", Utf8(store->GetStringItem("lines"_s)));
    EXPECT_EQ("[a|b]", Joined(store->GetStringItems("lines"_s)));
    EXPECT_TRUE(store->HasItem("lines"_s));
    // The text and line writes each log their path; the byte write between them logs nothing.
    EXPECT_EQ((std::vector<LoggedLine>{{0, "Cache path " + root + "/text"}, {0, "Cache path " + root + "/lines"}}), EngineLog());
    EngineLog().clear();

    EXPECT_EQ("[]", Joined(store->GetSubStorePath()));
    Ref<IFileStore> sub = store->CreateSubFileStore("123"_s);
    EXPECT_EQ(root + "/123", Utf8(sub->GetCachePath()));
    EXPECT_EQ("123", Utf8(sub->GetStoreName()));
    EXPECT_TRUE(fs::is_directory(root + "/123"));
    EXPECT_TRUE(store->HasSubStore("123"_s));
    // "text" exists, but as a file: a sub-store has to be a folder.
    EXPECT_FALSE(store->HasSubStore("text"_s));
    EXPECT_EQ("[" + root + "/123]", Joined(store->GetSubStorePath()));
    sub->PutItem("e123"_s, "x"_s);

    // DeleteAll clears the files in the store's own folder and leaves sub-stores with their
    // content.
    store->DeleteAll();
    EXPECT_EQ("[]", Joined(New<FileSystem>()->GetFiles(String::New(root))));
    EXPECT_EQ("x", FileBytes(root + "/123/e123"));

    store->DeleteSubStore("123"_s);
    EXPECT_FALSE(fs::exists(root + "/123"));
    EXPECT_EQ("==== DeleteSubStore === " + root + "/123", EngineLog().back().message);

    store->PutItem("again"_s, "1"_s);
    store->Delete();
    EXPECT_FALSE(fs::exists(root));
    // Null means that the folder is gone, as opposed to the empty list given earlier for a folder
    // without sub-stores.
    EXPECT_EQ(nullptr, store->GetSubStorePath());
    store->PutItem("after"_s, "1"_s); // no folder: nothing happens
    EXPECT_FALSE(fs::exists(root));
    // Delete lists the folder first and that call is not guarded, so a second Delete raises. A
    // result of 0 from rfind with position 0 means the failure text starts with this type name;
    // the message after it is left open.
    EXPECT_EQ(0u, Failure([&] { store->Delete(); }).rfind("System.IO.DirectoryNotFoundException", 0));
}

// Opening a store removes what writes cut short left in its folder once it is a minute old, in the
// store's form (".~<name>.<random>.tmp") and the earlier one (".~<name>.tmp"); a fresh one may be
// another run's write under way and stays, and so does every other file.
TEST_F(FileStoreTest, OpeningAStoreRemovesLeftoversOfCutWritesOnceAMinuteOld)
{
    // The ages lie on both sides of the one-minute limit: 61 seconds is removed, 30 stays. The
    // last three files are an hour old, so only their names, which lack the leading ".~", keep
    // them.
    const struct
    {
        const char* name;
        int ageSeconds;
        bool removed;
    } cases[] = {
        {".~values.0123456789abcdef.tmp", 61, true},
        {".~e1704067200000.tmp", 3600, true},
        {".~config.fedcba9876543210.tmp", 0, false},
        {".~config.tmp", 30, false},
        {"values", 3600, false},
        {"values.tmp", 3600, false},
        {"values.writing.0123456789abcdef", 3600, false},
    };
    const std::string root = m_Folder.Path() + "/root";
    fs::create_directories(root);
    std::vector<std::string> kept;
    for (const auto& c : cases)
    {
        const std::string path = root + "/" + c.name;
        WriteFileBytes(path, "x");
        // The age is set after the write, because writing would make the file new again.
        ASSERT_TRUE(SetFileAge(path, c.ageSeconds)) << c.name;
        if (!c.removed)
            kept.push_back(c.name);
    }
    std::sort(kept.begin(), kept.end());
    // The files had to be in place before this line: the clean-up is part of opening, and the
    // store itself is not needed afterwards.
    DeviceStore();
    EXPECT_EQ(kept, SortedNames(root));
}

TEST_F(FileStoreTest, NamesThatWouldLeaveTheStoreAreRefused)
{
    // The store sits one level down so that "../secret" names a file that really exists. A null
    // from the reader then shows a refusal and not just a missing item.
    Ref<FileStore> store = DeviceStore("root/inner");
    WriteFileBytes(m_Folder.Path() + "/root/secret", "secret");
    // "a/b" would stay below the store's folder and is refused all the same. Writers, deletes and
    // the creation of a sub-store raise, while readers and the Has checks answer null or false.
    for (const char* name : {"../secret", "/etc/passwd", "a/b", "..", "."})
    {
        const Ref<String> n = String::New(name);
        EXPECT_EQ(0u, Failure([&] { store->PutItem(n, "x"_s); }).rfind("System.ArgumentException", 0)) << name;
        EXPECT_EQ(0u, Failure([&] { store->DeleteItem(n); }).rfind("System.ArgumentException", 0)) << name;
        EXPECT_EQ(0u, Failure([&] { store->DeleteSubStore(n); }).rfind("System.ArgumentException", 0)) << name;
        EXPECT_EQ(0u, Failure([&] { store->CreateSubFileStore(n); }).rfind("System.ArgumentException", 0)) << name;
        EXPECT_EQ(nullptr, store->GetStringItem(n)) << name;
        EXPECT_FALSE(store->HasItem(n) || store->HasSubStore(n)) << name;
    }
    EXPECT_EQ("secret", FileBytes(m_Folder.Path() + "/root/secret"));
    // A null name fails the join: the writers raise it, the readers give their empty result.
    EXPECT_EQ(0u, Failure([&] { store->PutItem(nullptr, "x"_s); }).rfind("System.ArgumentNullException", 0));
    EXPECT_EQ(nullptr, store->GetItem(nullptr));
}

// Each operation on a store over the in-memory tree holding the item "a" and the sub-store "s", with
// the result it gives (or "RAISED <call>" when the failure of that call reached the caller).
struct StoreOperation
{
    const char* name;
    // The second argument is the recording file system; the constructor case uses it to open
    // another store whose calls are counted too.
    std::function<std::string(FileStore&, const Ref<IFileSystem>&)> run;
    // What run must return when the failure was absorbed. For the constructor this is "/r", since
    // the store keeps its path even if opening fails part way.
    const char* emptyResult;
    // Names of the file-system calls whose failure must pass through to the caller.
    std::vector<std::string> unguardedCalls;
};

TEST_F(FileStoreTest, EveryFileSystemFailureIsAbsorbedButTheJoinOfWritersAndTheListingOfDeletes)
{
    const auto text = [](const Ref<String>& s) { return s == nullptr ? std::string("<null>") : s->ToUTF8(); };
    const StoreOperation operations[] = {
        {"PutItem bytes", [](FileStore& s, const Ref<IFileSystem>&) { s.PutItem("a"_s, Array<uint8_t>::New({1})); return std::string(); }, "", {"PathCombine"}},
        {"PutItem lines", [](FileStore& s, const Ref<IFileSystem>&) { s.PutItem("a"_s, Array<String>::New({"l"_s})); return std::string(); }, "", {"PathCombine"}},
        {"PutItem text", [](FileStore& s, const Ref<IFileSystem>&) { s.PutItem("a"_s, "t"_s); return std::string(); }, "", {"PathCombine"}},
        {"GetItem", [](FileStore& s, const Ref<IFileSystem>&) { return BytesText(s.GetItem("a"_s)); }, "<null>", {}},
        {"GetStringItems", [](FileStore& s, const Ref<IFileSystem>&) { return Joined(s.GetStringItems("a"_s)); }, "<null>", {}},
        {"GetStringItem", [&](FileStore& s, const Ref<IFileSystem>&) { return text(s.GetStringItem("a"_s)); }, "<null>", {}},
        {"DeleteItem", [](FileStore& s, const Ref<IFileSystem>&) { s.DeleteItem("a"_s); return std::string(); }, "", {"PathCombine"}},
        {"DeleteSubStore", [](FileStore& s, const Ref<IFileSystem>&) { s.DeleteSubStore("s"_s); return std::string(); }, "", {"PathCombine"}},
        {"DeleteAll", [](FileStore& s, const Ref<IFileSystem>&) { s.DeleteAll(); return std::string(); }, "", {"GetFiles"}},
        {"Delete", [](FileStore& s, const Ref<IFileSystem>&) { s.Delete(); return std::string(); }, "", {"GetFiles"}},
        {"HasItem", [](FileStore& s, const Ref<IFileSystem>&) { return std::string(s.HasItem("a"_s) ? "true" : "false"); }, "false", {}},
        {"HasSubStore", [](FileStore& s, const Ref<IFileSystem>&) { return std::string(s.HasSubStore("s"_s) ? "true" : "false"); }, "false", {}},
        {"GetSubStorePath", [](FileStore& s, const Ref<IFileSystem>&) { return Joined(s.GetSubStorePath()); }, "<null>", {}},
        {"constructor", [&](FileStore&, const Ref<IFileSystem>& f) { return text(New<FileStore>(f, "/r"_s)->GetCachePath()); }, "/r", {}},
    };
    for (const StoreOperation& op : operations)
    {
        // Fails call 1, then call 2, and so on, until the operation ends before reaching the
        // chosen call. An operation that makes three calls is run four times: three failures are
        // checked, and the fourth run ends the loop.
        for (int failAt = 1;; ++failAt)
        {
            // Each round starts from a new tree, since the round before may have deleted or
            // overwritten part of the old one.
            VirtualFileSystem::ResetProcessState();
            Ref<VirtualFileSystem> memory = New<VirtualFileSystem>();
            Ref<RecordingFileSystem> recording = New<RecordingFileSystem>(memory);
            Ref<FileStore> store = New<FileStore>(recording, "/r"_s);
            store->PutItem("a"_s, "item"_s);
            store->PutItem("b"_s, "item"_s);
            store->CreateSubFileStore("s"_s)->PutItem("x"_s, "in s"_s);
            // The calls made while filling the store are dropped and the failure is armed last, so
            // the count covers the operation alone and the preparation cannot be hit.
            recording->calls->Clear();
            recording->callCount = 0;
            recording->failAt = failAt;

            std::string result;
            const std::string failure = Failure([&] { result = op.run(*store, recording); });
            if (failAt > recording->callCount)
                break; // every call of the operation has failed once
            // failAt counts from 1 and the list from 0.
            const std::string failed = Utf8(recording->calls->get_Item(failAt - 1));
            const bool unguarded = std::find(op.unguardedCalls.begin(), op.unguardedCalls.end(), failed) != op.unguardedCalls.end();
            if (unguarded)
            {
                EXPECT_EQ("System.IO.IOException: injected", failure) << op.name << ", failing " << failed;
            }
            else
            {
                EXPECT_EQ("", failure) << op.name << ", failing " << failed;
                EXPECT_EQ(op.emptyResult, result) << op.name << ", failing " << failed;
            }
            // DeleteAll goes on after a failed delete.
            if (std::string(op.name) == "DeleteAll" && failAt == 2)
            {
                // By the second call the listing has succeeded and the delete of "a" is the one
                // that fails. "a" must remain while "b", which comes after it, is still deleted.
                EXPECT_TRUE(memory->FileExists("/r/a"_s));
                EXPECT_FALSE(memory->FileExists("/r/b"_s));
            }
        }
    }
}
} // namespace
