#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/UserDefaults/UserDefaults.h"
#include "Tests/Support/FileSizeLimit.h"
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

// The names in the folder, the file's own among them.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
    EXPECT_EQ(Names(m_Folder.GetFolder()), std::vector<std::string>{kUserDefaultsFileName});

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
    EXPECT_EQ(Names(m_Folder.GetFolder()), std::vector<std::string>{kUserDefaultsFileName});
    ASSERT_TRUE(defaults.Synchronize()) << "room again";
    std::string text;
    EXPECT_TRUE(UserDefaults(Path()).GetString("key", &text));
    EXPECT_EQ(text, std::string(4096, 'x'));
}

// Writers of one file in several processes (here instances on threads of their own) never break each
// other's writes: each writes through a temporary file of its own, every write succeeds, and the
// file is always one writer's whole write.
TEST_F(UserDefaultsTest, WritersOfOneFileNeverBreakEachOthersWrites)
{
    constexpr int kWriters = 4, kWrites = 100;
    std::vector<std::thread> writers;
    std::vector<int> failures(kWriters, 0);
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            UserDefaults defaults(Path());
            for (int i = 0; i < kWrites; ++i)
            {
                defaults.SetInteger("writer", w);
                defaults.SetString("text", std::string(size_t(100 + w * 50), char('a' + w)));
                failures[size_t(w)] += defaults.Synchronize() ? 0 : 1;
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0)) << Reports().size() << " reports, the first: " << (Reports().empty() ? "" : Reports()[0]);
    UserDefaults loaded(Path());
    EXPECT_EQ(loaded.GetLoadError(), "");
    int64_t writer = -1;
    std::string text;
    ASSERT_TRUE(loaded.GetInteger("writer", &writer));
    ASSERT_TRUE(loaded.GetString("text", &text));
    EXPECT_EQ(text, std::string(size_t(100 + writer * 50), char('a' + writer)));
    EXPECT_EQ(Names(m_Folder.GetFolder()), std::vector<std::string>{kUserDefaultsFileName});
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
    EXPECT_FALSE(StandardUserDefaultsHaveUnsavedChanges()) << "none made, none loaded";
    StopStandardUserDefaultsWrites();
    StandardUserDefaults().SetString("k", "v");
    ASSERT_TRUE(StandardUserDefaults().Synchronize());
    EXPECT_EQ(StandardUserDefaults().GetPath(), m_Folder.GetFolder() + "/" + kUserDefaultsFileName);
    EXPECT_TRUE(std::filesystem::exists(Path()));
    EXPECT_FALSE(StandardUserDefaultsHaveUnsavedChanges());
}
} // namespace
