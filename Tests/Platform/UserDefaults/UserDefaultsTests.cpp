#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/SearchPaths/WriterFiles.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Tests/Support/FileSizeLimit.h"
#include "Tests/Support/FolderFiles.h"
#include "Tests/Support/TemporaryPreferences.h"

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

std::string U32(uint32_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// A clock the test moves by hand. The writer's waits end only when the clock reaches their deadline
// or the writer is woken; the test can wait for the writer to be asleep again and learn its deadline,
// so nothing depends on how fast the threads run.
class StepClock final : public UserDefaultsClock
{
public:
    int64_t Now() override
    {
        std::lock_guard<std::mutex> own(m_Lock);
        return m_Now;
    }
    void Wait(std::unique_lock<std::mutex>& outer, int64_t deadline) override
    {
        std::unique_lock<std::mutex> own(m_Lock);
        ++m_Sleeps;
        m_Deadline = deadline;
        m_Asleep = true;
        m_Woken = false;
        m_Changed.notify_all();
        outer.unlock();
        m_Changed.wait(own, [&] { return m_Woken || m_Now >= deadline; });
        m_Asleep = false;
        own.unlock();
        outer.lock();
    }
    void Wake() override
    {
        std::lock_guard<std::mutex> own(m_Lock);
        m_Woken = true;
        m_Changed.notify_all();
    }
    void Advance(int64_t ns)
    {
        std::lock_guard<std::mutex> own(m_Lock);
        m_Now += ns;
        m_Changed.notify_all();
    }
    // Waits until the writer has gone to sleep since the last call and stays asleep (neither woken
    // nor due); the deadline it sleeps until.
    int64_t NextSleep()
    {
        std::unique_lock<std::mutex> own(m_Lock);
        // A minute only keeps a broken writer from holding the test forever.
        if (!m_Changed.wait_for(own, std::chrono::minutes(1), [&] { return m_Asleep && !m_Woken && m_Now < m_Deadline && m_Sleeps > m_Seen; }))
        {
            ADD_FAILURE() << "the writer did not go to sleep";
            return -1;
        }
        m_Seen = m_Sleeps;
        return m_Deadline;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    int64_t m_Now = 0;
    int64_t m_Deadline = 0;
    int m_Sleeps = 0;
    int m_Seen = 0;
    bool m_Asleep = false;
    bool m_Woken = false;
};

constexpr int64_t kDelay = kUserDefaultsWriteDelayNs;

// What the user defaults reported, from any thread.
std::mutex s_ReportLock;
std::vector<std::string> s_Reports;
void RecordReport(const std::string& message)
{
    std::lock_guard<std::mutex> lock(s_ReportLock);
    s_Reports.push_back(message);
}

class UserDefaultsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Reports.clear();
        SetUserDefaultsReporter(&RecordReport);
    }
    void TearDown() override { SetUserDefaultsReporter(nullptr); }
    std::string Path() const { return m_Folder.GetFilePath(); }
    static std::vector<std::string> Reports()
    {
        std::lock_guard<std::mutex> lock(s_ReportLock);
        return s_Reports;
    }

    TemporaryPreferences m_Folder;
};

TEST_F(UserDefaultsTest, TypedValuesSurviveSynchronizeAndAreNeverConverted)
{
    {
        UserDefaults defaults(Path());
        EXPECT_EQ(defaults.GetLoadError(), "");
        defaults.SetInteger("int", -5000000000LL);
        defaults.SetReal("real", 2.5);
        defaults.SetString("text", std::string("a\0b\xC3\xA9", 5));
        defaults.SetStringList("list", {"pt_BR", "", "en"});
        defaults.SetString("", "empty key");
        defaults.SetInteger("gone", 1);
        defaults.Remove("gone");
        ASSERT_TRUE(defaults.Synchronize()) << defaults.GetSyncError();
    }
    UserDefaults loaded(Path());
    EXPECT_EQ(loaded.GetLoadError(), "");
    int64_t integer = 0;
    double real = 0;
    std::string text;
    std::vector<std::string> list;
    EXPECT_TRUE(loaded.GetInteger("int", &integer));
    EXPECT_EQ(integer, -5000000000LL);
    EXPECT_TRUE(loaded.GetReal("real", &real));
    EXPECT_EQ(real, 2.5);
    EXPECT_TRUE(loaded.GetString("text", &text));
    EXPECT_EQ(text, std::string("a\0b\xC3\xA9", 5));
    EXPECT_TRUE(loaded.GetStringList("list", &list));
    EXPECT_EQ(list, (std::vector<std::string>{"pt_BR", "", "en"}));
    EXPECT_TRUE(loaded.GetString("", &text));
    EXPECT_EQ(text, "empty key");
    EXPECT_EQ(loaded.GetType("gone"), UserDefaults::kNoValue);

    // A read of another type fails and leaves the output alone.
    integer = 7;
    text = "kept";
    EXPECT_FALSE(loaded.GetInteger("real", &integer));
    EXPECT_FALSE(loaded.GetInteger("text", &integer));
    EXPECT_FALSE(loaded.GetString("int", &text));
    EXPECT_FALSE(loaded.GetString("list", &text));
    EXPECT_EQ(integer, 7);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(loaded.GetType("real"), UserDefaults::kRealValue);
}

// An instance without periodic writes writes only when synchronised; one with them (as the standard
// instance is) writes its pending changes by itself a delay after the first of them, a later change
// not putting it off, and synchronising before that writes at once. No temporary file remains.
TEST_F(UserDefaultsTest, PendingChangesReachTheFileByThemselvesADelayAfterTheFirst)
{
    {
        UserDefaults plain(Path());
        plain.SetInteger("a", 1);
        EXPECT_FALSE(std::filesystem::exists(Path()));
        EXPECT_TRUE(plain.HasUnsavedChanges());
        ASSERT_TRUE(plain.Synchronize());
        EXPECT_FALSE(plain.HasUnsavedChanges());
        plain.SetInteger("a", 2);
        int64_t value = 0;
        EXPECT_TRUE(UserDefaults(Path()).GetInteger("a", &value));
        EXPECT_EQ(value, 1);
    }
    const auto stored = [this](const char* key) {
        int64_t value = -1;
        UserDefaults(Path()).GetInteger(key, &value);
        return value;
    };

    StepClock clock;
    UserDefaults defaults(Path(), kDelay, &clock);
    defaults.SetInteger("a", 3);
    EXPECT_EQ(clock.NextSleep(), kDelay) << "asleep until the delay after the change";
    clock.Advance(kDelay / 2);
    defaults.SetInteger("b", 1);
    EXPECT_EQ(clock.NextSleep(), kDelay) << "the first change counts";
    clock.Advance(kDelay / 2 - 1);
    EXPECT_EQ(stored("a"), 1) << "not yet";
    clock.Advance(1);
    EXPECT_EQ(clock.NextSleep(), UserDefaultsClock::kNever) << "written; nothing pending";
    EXPECT_EQ(stored("a"), 3);
    EXPECT_EQ(stored("b"), 1);
    EXPECT_FALSE(defaults.HasUnsavedChanges());

    defaults.SetInteger("a", 4);
    EXPECT_EQ(clock.NextSleep(), 2 * kDelay);
    ASSERT_TRUE(defaults.Synchronize());
    EXPECT_EQ(stored("a"), 4) << "at once";
    clock.Advance(kDelay);
    EXPECT_EQ(clock.NextSleep(), UserDefaultsClock::kNever) << "nothing left to write";
    EXPECT_EQ(SortedNames(m_Folder.GetFolder()), std::vector<std::string>{kUserDefaultsFileName});

    // Stopped, the writer writes nothing more, however long it waits.
    defaults.SetInteger("a", 5);
    EXPECT_EQ(clock.NextSleep(), 3 * kDelay);
    defaults.StopPeriodicWrites();
    defaults.SetInteger("a", 6);
    clock.Advance(2 * kDelay);
    EXPECT_EQ(stored("a"), 4);
    EXPECT_TRUE(defaults.HasUnsavedChanges());
    EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(UserDefaultsTest, DamagedFilesAreSetAsideAndNeverOverwritten)
{
    std::string good;
    {
        UserDefaults defaults(Path());
        defaults.SetString("key", "value");
        defaults.SetStringList("list", {"x"});
        ASSERT_TRUE(defaults.Synchronize());
        good = ReadFile(Path());
    }
    std::string duplicate = std::string("QUDF") + U32(1) + U32(2);
    for (int i = 0; i < 2; ++i)
        duplicate += std::string(1, char(UserDefaults::kIntegerValue)) + U32(1) + "k" + std::string(8, '\0');

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + "x"},
        {"other magic", "XUDF" + good.substr(4)},
        {"other version", "QUDF" + U32(2) + good.substr(8)},
        {"count beyond the data", "QUDF" + U32(1) + U32(0x7FFFFFFF)},
        {"key length beyond the data", "QUDF" + U32(1) + U32(1) + "\x03" + U32(0xFFFFFFF0) + "abcd"},
        {"list count beyond the data", "QUDF" + U32(1) + U32(1) + "\x04" + U32(1) + "k" + U32(0x40000000) + "abcd"},
        {"unknown type", "QUDF" + U32(1) + U32(1) + "\x09" + U32(1) + "k" + std::string(8, '\0')},
        {"repeated key", duplicate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Path() + ".damaged");
        WriteFile(Path(), c.bytes);
        UserDefaults defaults(Path());
        EXPECT_EQ(defaults.GetLoadError(), "The user defaults file '" + Path() +
                                               "' is damaged; its values are ignored and the file was moved to '" + Path() +
                                               ".damaged'.");
        EXPECT_EQ(defaults.TakeLoadError(), defaults.GetLoadError());
        EXPECT_EQ(defaults.TakeLoadError(), "");
        EXPECT_EQ(defaults.GetType("key"), UserDefaults::kNoValue);
        EXPECT_EQ(ReadFile(Path() + ".damaged"), c.bytes);
        EXPECT_FALSE(std::filesystem::exists(Path()));
        // New values go to a fresh file; the damaged copy stays as it was.
        defaults.SetInteger("new", 1);
        ASSERT_TRUE(defaults.Synchronize());
        EXPECT_EQ(ReadFile(Path() + ".damaged"), c.bytes);
        EXPECT_EQ(UserDefaults(Path()).GetType("new"), UserDefaults::kIntegerValue);
    }

    // A second damaged file does not replace the first damaged copy.
    WriteFile(Path(), "garbage");
    UserDefaults second(Path());
    EXPECT_EQ(ReadFile(Path() + ".damaged.2"), "garbage");
    EXPECT_TRUE(std::filesystem::exists(Path() + ".damaged"));
}

// A write that fails keeps the values pending and is reported once per fault: the periodic writer
// tries again a delay later without a word, until the write succeeds or fails for another reason,
// which is reported in turn; after a write that succeeds the same fault is new again.
TEST_F(UserDefaultsTest, AFailedWriteIsReportedOncePerFaultAndTriedAgain)
{
    // A regular file where the folder should be: the folder cannot be made.
    const std::string blocker = m_Folder.GetFolder() + "/blocker";
    const std::string path = blocker + "/prefs/" + kUserDefaultsFileName;
    WriteFile(blocker, "x");
    const std::string notAFolder = "The user defaults could not be written to '" + path + "': Not a directory";
    StepClock clock;
    UserDefaults defaults(path, kDelay, &clock);
    defaults.SetInteger("a", 1);
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_EQ(defaults.GetSyncError(), notAFolder);
    EXPECT_TRUE(defaults.HasUnsavedChanges());
    EXPECT_EQ(clock.NextSleep(), kDelay) << "tried again a delay after the failure";
    clock.Advance(kDelay);
    EXPECT_EQ(clock.NextSleep(), 2 * kDelay);
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_EQ(Reports(), std::vector<std::string>{notAFolder}) << "the same fault, tried three times";

    // Another fault: the folder stands, the file's place is taken by a folder.
    std::filesystem::remove(blocker);
    std::filesystem::create_directories(path);
    clock.Advance(kDelay);
    EXPECT_EQ(clock.NextSleep(), 3 * kDelay);
    const std::string isAFolder = "The user defaults could not be written to '" + path + "': Is a directory";
    EXPECT_EQ(Reports(), (std::vector<std::string>{notAFolder, isAFolder}));

    std::filesystem::remove(path);
    clock.Advance(kDelay);
    EXPECT_EQ(clock.NextSleep(), UserDefaultsClock::kNever);
    EXPECT_EQ(UserDefaults(path).GetType("a"), UserDefaults::kIntegerValue);
    EXPECT_FALSE(defaults.HasUnsavedChanges());
    EXPECT_EQ(defaults.GetSyncError(), "");

    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    defaults.SetInteger("a", 2);
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_EQ(Reports(), (std::vector<std::string>{notAFolder, isAFolder, isAFolder})) << "new after the write that succeeded";
}

// A write cut short (the disk full after its first bytes) leaves the file stored before as it was and
// nothing beside it.
TEST_F(UserDefaultsTest, AWriteCutShortLeavesTheEarlierFileWholeAndNothingBesideIt)
{
    UserDefaults defaults(Path());
    defaults.SetString("key", "first");
    ASSERT_TRUE(defaults.Synchronize());
    const std::string earlier = ReadFile(Path());
    defaults.SetString("key", std::string(4096, 'x'));
    {
        FileSizeLimit full(earlier.size() + 8);
        EXPECT_FALSE(defaults.Synchronize());
    }
    EXPECT_EQ(defaults.GetSyncError(), "The user defaults could not be written to '" + Path() + "': File too large");
    EXPECT_EQ(ReadFile(Path()), earlier);
    EXPECT_EQ(SortedNames(m_Folder.GetFolder()), std::vector<std::string>{kUserDefaultsFileName});
    ASSERT_TRUE(defaults.Synchronize()) << "room again";
    std::string text;
    EXPECT_TRUE(UserDefaults(Path()).GetString("key", &text));
    EXPECT_EQ(text, std::string(4096, 'x'));
}

// Each thread draws 1, 2, 3 ... for its temporary names: what processes with equal ids (each one
// process 1 of a PID namespace of its own) and equal counts gave every writer.
uint64_t AlikeInEveryThread()
{
    thread_local uint64_t draws = 0;
    return ++draws;
}

// Writers of one file in several processes (here instances on threads of their own) never break each
// other's writes: each writes through a temporary file no other writer holds, every write succeeds,
// and the file is always one writer's whole write; also when their temporary names come out alike,
// where a name another writer holds is passed over. Each write stores new values, so each is a write.
TEST_F(UserDefaultsTest, WritersOfOneFileNeverBreakEachOthersWrites)
{
    const struct
    {
        const char* name;
        WriterRandomSource source;
    } sources[] = {{"the system's random source", nullptr}, {"names alike in every writer", &AlikeInEveryThread}};
    constexpr int kWriters = 4, kWrites = 100;
    for (const auto& source : sources)
    {
        SCOPED_TRACE(source.name);
        m_Folder.Clear();
        s_Reports.clear();
        SetWriterRandomSource(source.source);
        std::vector<std::thread> writers;
        std::vector<int> failures(kWriters, 0);
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                UserDefaults defaults(Path());
                for (int i = 0; i < kWrites; ++i)
                {
                    defaults.SetInteger("writer", w);
                    defaults.SetInteger("write", i);
                    defaults.SetString("text", std::string(size_t(100 + w * 50 + i), char('a' + w)));
                    failures[size_t(w)] += defaults.Synchronize() ? 0 : 1;
                }
            });
        for (std::thread& writer : writers)
            writer.join();
        SetWriterRandomSource(nullptr);
        EXPECT_EQ(failures, std::vector<int>(kWriters, 0)) << Reports().size() << " reports, the first: " << (Reports().empty() ? "" : Reports()[0]);
        UserDefaults loaded(Path());
        EXPECT_EQ(loaded.GetLoadError(), "");
        int64_t writer = -1, write = -1;
        std::string text;
        ASSERT_TRUE(loaded.GetInteger("writer", &writer));
        ASSERT_TRUE(loaded.GetInteger("write", &write));
        ASSERT_TRUE(loaded.GetString("text", &text));
        EXPECT_EQ(text, std::string(size_t(100 + writer * 50 + write), char('a' + writer)));
        EXPECT_EQ(SortedNames(m_Folder.GetFolder()), std::vector<std::string>{kUserDefaultsFileName});
    }
}

// Storing the value a key holds (the same kind and the same stored bytes) is no change: nothing is
// pending, so no write follows, synchronised or periodic. A real is the same by its bits: the same NaN
// is the same value, -0 is not 0.
TEST_F(UserDefaultsTest, AValueStoredEqualToTheOneHeldIsNoChange)
{
    using Store = std::function<void(UserDefaults&)>;
    const auto integer = [](int64_t v) { return Store([v](UserDefaults& d) { d.SetInteger("k", v); }); };
    const auto real = [](double v) { return Store([v](UserDefaults& d) { d.SetReal("k", v); }); };
    const auto text = [](const char* v) { return Store([v](UserDefaults& d) { d.SetString("k", v); }); };
    const auto list = [](std::vector<std::string> v) { return Store([v](UserDefaults& d) { d.SetStringList("k", v); }); };
    double otherNaN = std::nan("");
    {
        uint64_t bits;
        std::memcpy(&bits, &otherNaN, sizeof bits);
        bits ^= 1;
        std::memcpy(&otherNaN, &bits, sizeof bits);
    }
    const struct
    {
        const char* name;
        Store held;
        Store stored;
        bool changed;
    } cases[] = {
        {"the same integer", integer(5), integer(5), false},
        {"another integer", integer(5), integer(6), true},
        {"the integer as a real", integer(5), real(5.0), true},
        {"the same real", real(0.25), real(0.25), false},
        {"the same NaN", real(std::nan("")), real(std::nan("")), false},
        {"another NaN", real(std::nan("")), real(otherNaN), true},
        {"-0 for 0", real(0.0), real(-0.0), true},
        {"the same string", text("caf\xC3\xA9"), text("caf\xC3\xA9"), false},
        {"the empty string", text(""), text(""), false},
        {"a string as a list", text("a"), list({"a"}), true},
        {"the same list", list({"a", ""}), list({"a", ""}), false},
        {"a list one item longer", list({"a", ""}), list({"a", "", ""}), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Folder.Clear();
        UserDefaults defaults(Path());
        c.held(defaults);
        ASSERT_TRUE(defaults.Synchronize());
        std::filesystem::remove(Path());
        c.stored(defaults);
        EXPECT_EQ(defaults.HasUnsavedChanges(), c.changed);
        ASSERT_TRUE(defaults.Synchronize());
        EXPECT_EQ(std::filesystem::exists(Path()), c.changed) << "written again";
    }

    // A setting kept in step every frame starts no periodic write: the delay runs from the first real
    // change only.
    m_Folder.Clear();
    StepClock clock;
    UserDefaults defaults(Path(), kDelay, &clock);
    defaults.SetInteger("volume", 5);
    EXPECT_EQ(clock.NextSleep(), kDelay);
    clock.Advance(kDelay);
    EXPECT_EQ(clock.NextSleep(), UserDefaultsClock::kNever) << "written";
    defaults.SetInteger("volume", 5);
    clock.Advance(kDelay / 2);
    defaults.SetInteger("volume", 5);
    defaults.SetInteger("best", 3);
    EXPECT_EQ(clock.NextSleep(), kDelay + kDelay / 2 + kDelay) << "a delay after the new best, not after the same volume";
}

// Changes made while the periodic writer writes, and synchronisations between its writes, all reach
// the file: the writer (on the monotonic clock, without a delay) and the changing thread share the
// values and never write at once.
TEST_F(UserDefaultsTest, ChangesWhileThePeriodicWriterWritesAllReachTheFile)
{
    {
        UserDefaults defaults(Path(), 0);
        for (int i = 0; i < 200; ++i)
        {
            defaults.SetInteger("count", i);
            defaults.SetStringList("list", std::vector<std::string>(size_t(i % 7), "item"));
            if (i % 50 == 0)
            {
                EXPECT_TRUE(defaults.Synchronize());
            }
        }
        defaults.StopPeriodicWrites();
        EXPECT_TRUE(defaults.Synchronize());
        EXPECT_FALSE(defaults.HasUnsavedChanges());
    }
    UserDefaults loaded(Path());
    int64_t count = 0;
    EXPECT_TRUE(loaded.GetInteger("count", &count));
    EXPECT_EQ(count, 199);
    std::vector<std::string> list;
    EXPECT_TRUE(loaded.GetStringList("list", &list));
    EXPECT_EQ(list.size(), size_t(199 % 7));
    EXPECT_EQ(Reports(), std::vector<std::string>{});
}

TEST_F(UserDefaultsTest, TheStandardInstanceLivesInThePersistentDataFolder)
{
    EndStandardUserDefaultsWrites();
    EXPECT_FALSE(StandardUserDefaultsWriteFailed()) << "none made by the end, none loaded";
    StandardUserDefaults().SetString("k", "v");
    ASSERT_TRUE(StandardUserDefaults().Synchronize());
    EXPECT_EQ(StandardUserDefaults().GetPath(), m_Folder.GetFolder() + "/" + kUserDefaultsFileName);
    EXPECT_TRUE(std::filesystem::exists(Path()));
    EXPECT_FALSE(StandardUserDefaultsWriteFailed());
}

// The standard instance's end (the engine's run-time clean-up, at the end of every run) writes what is
// still pending before the process goes and ends the periodic writes; a last write that fails is
// reported and is what StandardUserDefaultsWriteFailed tells.
TEST_F(UserDefaultsTest, TheStandardInstancesEndWritesWhatIsStillPending)
{
    StandardUserDefaults().SetInteger("stored at the end", 1);
    EndStandardUserDefaultsWrites();
    EXPECT_FALSE(StandardUserDefaults().WritesPeriodically());
    EXPECT_FALSE(StandardUserDefaultsWriteFailed());
    EXPECT_EQ(UserDefaults(Path()).GetType("stored at the end"), UserDefaults::kIntegerValue);
    EXPECT_EQ(Reports(), std::vector<std::string>{});

    ResetStandardUserDefaults();
    StandardUserDefaults().SetString("too large", std::string(4096, 'x'));
    {
        FileSizeLimit full(64);
        EndStandardUserDefaultsWrites();
    }
    EXPECT_TRUE(StandardUserDefaultsWriteFailed());
    EXPECT_EQ(Reports(), std::vector<std::string>{"The user defaults could not be written to '" + Path() + "': File too large"});
    EXPECT_EQ(UserDefaults(Path()).GetType("too large"), UserDefaults::kNoValue) << "the earlier file whole";
}
} // namespace
