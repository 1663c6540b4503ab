// The file functions: text decoding with byte-order marks, line splitting, and the failure kinds.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "Platform/Oxbind/File.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

using namespace Oxbind;

namespace OxbindTests
{
namespace
{
class ClassLibraryFileTest : public OxbindTest
{
protected:
    void SetUp() override
    {
        OxbindTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "oxbind-file-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        m_Folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }
    Ref<String> Put(const std::string& bytes)
    {
        std::ofstream(m_Folder + "/f", std::ios::binary) << bytes;
        return String::New(m_Folder + "/f");
    }
    std::string m_Folder;
};

std::string Describe(const Ref<Array<String>>& lines)
{
    std::string text;
    for (const Ref<String>& line : *lines)
        text += "[" + line->ToUTF8() + "]";
    return text;
}

std::string Kind(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ScriptException& e)
    {
        const std::string text = e.Describe();
        return text.substr(0, text.find(':'));
    }
    return "none";
}

TEST_F(ClassLibraryFileTest, TextDecodesByItsMarkAndLinesEndAtAnyLineBreak)
{
    const struct
    {
        std::string bytes;
        const char* text;
        const char* lines;
    } cases[] = {
        {"a\nb\n", "a\nb\n", "[a][b]"},
        {"a\r\nb\rc", "a\r\nb\rc", "[a][b][c]"},
        {"\n\n", "\n\n", "[][]"},
        {"", "", ""},
        {"\xEF\xBB\xBF" "caf\xC3\xA9", "caf\u00e9", "[caf\u00e9]"},
        {std::string("\xFF\xFE" "h\0i\0", 6), "hi", "[hi]"},
        {std::string("\xFE\xFF\0h\0i", 6), "hi", "[hi]"},
        {std::string("\xFF\xFE\0\0" "h\0\0\0", 8), "h", "[h]"},
        {"\xC3", "\ufffd", "[\ufffd]"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.text, System::IO::File::ReadAllText(Put(c.bytes))->ToUTF8()) << c.text;
        EXPECT_EQ(c.lines, Describe(System::IO::File::ReadAllLines(Put(c.bytes)))) << c.text;
    }
    System::IO::File::WriteAllLines(String::New(m_Folder + "/l"), Array<String>::New({"x"_s, nullptr}));
    EXPECT_EQ("[x][]", Describe(System::IO::File::ReadAllLines(String::New(m_Folder + "/l"))));
}

TEST_F(ClassLibraryFileTest, FailuresHaveTheClassLibrarysKinds)
{
    using namespace System::IO;
    const Ref<String> folder = String::New(m_Folder);
    const Ref<String> missing = String::New(m_Folder + "/missing");
    const Ref<String> inMissing = String::New(m_Folder + "/missing/f");
    EXPECT_EQ("System.IO.FileNotFoundException", Kind([&] { File::ReadAllBytes(missing); }));
    EXPECT_EQ("System.IO.DirectoryNotFoundException", Kind([&] { File::ReadAllBytes(inMissing); }));
    EXPECT_EQ("System.IO.DirectoryNotFoundException", Kind([&] { File::WriteAllText(inMissing, "x"_s); }));
    EXPECT_EQ("System.UnauthorizedAccessException", Kind([&] { File::ReadAllBytes(folder); }));
    EXPECT_EQ("System.UnauthorizedAccessException", Kind([&] { File::WriteAllText(folder, "x"_s); }));
    EXPECT_EQ("System.ArgumentNullException", Kind([&] { File::ReadAllText(nullptr); }));
    EXPECT_EQ("System.ArgumentException", Kind([&] { File::ReadAllText(String::NewUtf16(u"a\0b", 3)); }));
    EXPECT_EQ("System.IO.DirectoryNotFoundException", Kind([&] { Directory::Delete(missing, true); }));
    EXPECT_EQ("System.IO.DirectoryNotFoundException", Kind([&] { Directory::GetFiles(missing); }));
    EXPECT_EQ("none", Kind([&] { File::Delete(missing); }));
    EXPECT_EQ("none", Kind([&] { Directory::CreateDirectory(String::New(m_Folder + "/a/b/c")); }));
    EXPECT_EQ("none", Kind([&] { Directory::CreateDirectory(String::New(m_Folder + "/a/b")); }));
    EXPECT_FALSE(File::Exists(folder) || File::Exists(nullptr) || Directory::Exists(nullptr));

    // A replacing write leaves no temporary file and keeps the target when the rename fails.
    const Ref<String> target = String::New(m_Folder + "/a");
    EXPECT_EQ("System.UnauthorizedAccessException",
              Kind([&] { File::ReplaceAllBytes(target, String::New(m_Folder + "/tmp"), Array<uint8_t>::New({1})); }));
    EXPECT_TRUE(Directory::Exists(target));
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/tmp"));
}
} // namespace
} // namespace OxbindTests
