#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/UserDefaults/UserDefaults.h"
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

class UserDefaultsTest : public testing::Test
{
protected:
    std::string Path() const { return m_Folder.GetFilePath(); }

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

TEST_F(UserDefaultsTest, NothingReachesTheFileBeforeSynchronize)
{
    UserDefaults defaults(Path());
    defaults.SetInteger("a", 1);
    EXPECT_FALSE(std::filesystem::exists(Path()));
    ASSERT_TRUE(defaults.Synchronize());
    defaults.SetInteger("a", 2);
    int64_t value = 0;
    UserDefaults other(Path());
    EXPECT_TRUE(other.GetInteger("a", &value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(defaults.Synchronize());
    // The file is replaced by rename: no temporary remains beside it.
    EXPECT_FALSE(std::filesystem::exists(Path() + ".writing"));
    UserDefaults again(Path());
    EXPECT_TRUE(again.GetInteger("a", &value));
    EXPECT_EQ(value, 2);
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

TEST_F(UserDefaultsTest, AFailedWriteIsReportedAndKeepsTheValuesPending)
{
    // A regular file where the folder should be: the folder cannot be made.
    const std::string blocker = m_Folder.GetFolder() + "/blocker";
    WriteFile(blocker, "x");
    UserDefaults defaults(blocker + "/prefs/" + kUserDefaultsFileName);
    defaults.SetInteger("a", 1);
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_NE(defaults.GetSyncError().find("could not be written"), std::string::npos) << defaults.GetSyncError();
    std::filesystem::remove(blocker);
    EXPECT_TRUE(defaults.Synchronize()) << defaults.GetSyncError();
    EXPECT_EQ(UserDefaults(blocker + "/prefs/" + kUserDefaultsFileName).GetType("a"), UserDefaults::kIntegerValue);
}

TEST_F(UserDefaultsTest, TheStandardInstanceLivesInThePersistentDataFolder)
{
    StandardUserDefaults().SetString("k", "v");
    ASSERT_TRUE(StandardUserDefaults().Synchronize());
    EXPECT_EQ(StandardUserDefaults().GetPath(), m_Folder.GetFolder() + "/" + kUserDefaultsFileName);
    EXPECT_TRUE(std::filesystem::exists(Path()));
}
} // namespace
