/*
 * Checks that values stored through PlayerPrefs come back under the right key and type, survive a
 * restart, and are handled in a defined way when the file on disk is damaged or unreadable. The
 * tests share the store behind GetEngineUserDefaults, which they also use directly, to plant
 * values of other types and to look at what is stored. A restart is played by
 * ResetStandardUserDefaults, after which the next access loads the file again, or by a forked
 * child that stores values and exits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryPreferences.h"

namespace
{
class PlayerPrefsTest : public testing::Test
{
protected:
    // The framework builds a new fixture for each test, so each one starts with its own
    // preferences; its file path is where tests plant broken files.
    TemporaryPreferences m_Preferences;
};

TEST_F(PlayerPrefsTest, AtSignsAndUnderscoresNameTheSameValue)
{
    EXPECT_EQ(GetPreferencesKey("a@b@"), "a_b_");
    PlayerPrefs::SetInt("a@b", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("a_b", 0), 3);
    PlayerPrefs::SetString("x_y", "text");
    EXPECT_EQ(PlayerPrefs::GetString("x@y", ""), "text");
    // The empty key is a key like any other.
    EXPECT_TRUE(PlayerPrefs::SetInt("", 9));
    EXPECT_EQ(PlayerPrefs::GetInt("", 0), 9);
}

TEST_F(PlayerPrefsTest, AValueOfAnotherTypeReadsAsTheDefaultAndStays)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("number", 5));
    EXPECT_TRUE(PlayerPrefs::SetString("word", "five"));
    // Real and list values go in through the store itself, standing for entries that other code
    // wrote.
    GetEngineUserDefaults().SetReal("real", 5.5);
    GetEngineUserDefaults().SetStringList("list", {"5"});
    struct Case
    {
        const char* key;
        int expectedInt;
        const char* expectedString;
    };
    // A row matches at most one getter. The integer 5 is not turned into the text "5", and the
    // list holding "5" gives both defaults.
    const Case cases[] = {
        {"number", 5, "default"},
        {"word", -1, "five"},
        {"real", -1, "default"},
        {"list", -1, "default"},
        {"absent", -1, "default"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.expectedInt);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "default"), c.expectedString);
    }
    // Reads never replace what is stored.
    EXPECT_EQ(GetEngineUserDefaults().GetType("real"), UserDefaults::kRealValue);
    EXPECT_EQ(GetEngineUserDefaults().GetType("word"), UserDefaults::kStringValue);
}

TEST_F(PlayerPrefsTest, WideIntegersFromOtherCodeKeepTheirLow32Bits)
{
    // 0x100000005 is 2^32 + 5, so dropping the upper half leaves 5.
    GetEngineUserDefaults().SetInteger("wide", 0x100000005LL);
    EXPECT_EQ(PlayerPrefs::GetInt("wide", 0), 5);
    // As 64 bits this is 4294967295; its low 32 bits, all set, read as a signed int give -1.
    GetEngineUserDefaults().SetInteger("wide", 0xFFFFFFFFLL);
    EXPECT_EQ(PlayerPrefs::GetInt("wide", 0), -1);
}

// A child process stands for an earlier run of the game.
void RunEarlierProcess(bool sync)
{
    pid_t child = fork();
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // A run that ends before the platform's own write comes.
        if (!sync)
            GetEngineUserDefaults().StopPeriodicWrites();
        PlayerPrefs::SetInt("best", 42);
        PlayerPrefs::SetString("name", "ann");
        if (sync)
            PlayerPrefs::Sync();
        // _exit skips exit handlers and static destructors, so no clean-up writes the pending
        // values and only an explicit Sync can have saved them.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The engine's clean-up (at termination, on the quit path before its exit, at exit) ends the
// periodic writes, so none runs while the process goes, with a last write of what is pending.
TEST_F(PlayerPrefsTest, TheEnginesCleanUpEndsThePeriodicWrites)
{
    // The block runs in a process of its own, so the clean-up does not end the writes for later
    // tests. A second UserDefaults on the same path reads the file rather than the memory of the
    // first, and the exit code is 0 only if all three conditions hold.
    EXPECT_EXIT(
        {
            PlayerPrefs::SetInt("best", 3);
            const bool before = GetEngineUserDefaults().WritesPeriodically();
            RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
            int64_t stored = 0;
            const bool written = UserDefaults(m_Preferences.GetFilePath()).GetInteger("best", &stored) && stored == 3;
            _exit(before && !GetEngineUserDefaults().WritesPeriodically() && written ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PlayerPrefsTest, ValuesSurviveARestartAfterSync)
{
    RunEarlierProcess(false);
    EXPECT_EQ(PlayerPrefs::GetInt("best", 0), 0);
    // The read above loaded the store in this process; without the reset the second child's file
    // would not be seen.
    ResetStandardUserDefaults();
    RunEarlierProcess(true);
    EXPECT_EQ(PlayerPrefs::GetInt("best", 0), 42);
    EXPECT_EQ(PlayerPrefs::GetString("name", ""), "ann");
}

TEST_F(PlayerPrefsTest, ADamagedFileGivesOneErrorAndReadsAsEmpty)
{
    {
        std::ofstream(m_Preferences.GetFilePath(), std::ios::binary) << "QUDF broken";
    }
    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("best", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("name", "none"), "none");
    PlayerPrefs::SetInt("best", 1);
    PlayerPrefs::Sync();
    // Two reads, a write and a Sync give one entry, because the error belongs to the load and not
    // to each access.
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].type, LogType_Error);
    EXPECT_EQ(log.Entries()[0].message, "The user defaults file '" + m_Preferences.GetFilePath() +
                                            "' is damaged; its values are ignored and the file was moved to '" +
                                            m_Preferences.GetFilePath() + ".damaged'.");
    EXPECT_TRUE(std::filesystem::exists(m_Preferences.GetFilePath() + ".damaged"));
    // Drops the values in memory, so the 1 read next must come from the new file.
    ResetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs::GetInt("best", 7), 1);
}

TEST_F(PlayerPrefsTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder where the file should be.
    std::filesystem::create_directory(m_Preferences.GetFilePath());
    LogCapture log;
    PlayerPrefs::SetInt("best", 1);
    PlayerPrefs::Sync();
    // The first entry comes from the failed load, the second from the write that Sync refused.
    ASSERT_EQ(log.EntryCount(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "The user defaults file '" + m_Preferences.GetFilePath() +
                                            "' could not be read: Is a directory");
    EXPECT_EQ(log.Entries()[1].message, "The user defaults could not be written to '" + m_Preferences.GetFilePath() +
                                            "': the file there could not be loaded and is kept.");
    EXPECT_TRUE(std::filesystem::is_directory(m_Preferences.GetFilePath()));
    // The values of the run stay readable.
    EXPECT_EQ(PlayerPrefs::GetInt("best", 0), 1);
}
} // namespace
