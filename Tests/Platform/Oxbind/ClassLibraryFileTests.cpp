// The file functions: text decoding with byte-order marks, line splitting, and the failure kinds.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "Platform/Oxbind/File.h"
#include "Platform/SearchPaths/WriterFiles.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"
#include "Tests/Support/FolderFiles.h"

using namespace Oxbind;

namespace OxbindTests
{
namespace
{
// Runs the file functions against real files in a folder that each test gets fresh and TearDown
// removes. Input is written byte for byte with the standard library, so a reading test does not
// depend on the writing functions being right. Results and failures are reduced to short strings,
// which lets tables of cases be compared and printed. The source of random name parts belongs to
// the process and not to the fixture, so the test that replaces it also has to put it back.
class ClassLibraryFileTest : public OxbindTest
{
protected:
    void SetUp() override
    {
        OxbindTest::SetUp();
        // mkdtemp needs a name ending in six X's and overwrites them in place, so the string must
        // be writable and names the folder only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "oxbind-file-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        m_Folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }
    // Every call overwrites the same file "f". The stream is a temporary that closes at the end of
    // its statement, so the bytes are on file before the path is returned.
    Ref<String> Put(const std::string& bytes)
    {
        std::ofstream(m_Folder + "/f", std::ios::binary) << bytes;
        return String::New(m_Folder + "/f");
    }
    std::string m_Folder;
};

// Brackets keep empty lines countable: two empty lines give "[][]", while no lines at all give "".
std::string Describe(const Ref<Array<String>>& lines)
{
    std::string text;
    for (const Ref<String>& line : *lines)
        text += "[" + line->ToUTF8() + "]";
    return text;
}

// A caller's temporary name: "<path>.<random>.tmp".
Ref<String> TemporaryBeside(Ref<String> path, Ref<String> random)
{
    return String::New(path->ToUTF8() + "." + random->ToUTF8() + ".tmp");
}

// A file that cannot be opened reads as an empty string.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps what stands before the first colon, so "System.InvalidOperationException: work failed"
// gives the class name alone. Without a colon, find returns npos and the whole text stays.
// Exceptions other than ScriptException pass through.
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
    // Texts with embedded zero bytes give their length, since a plain literal would end at the
    // first zero. FF FE 00 00 also begins with the two-byte mark FF FE, so the longer mark has to
    // win: read as UTF-16, that case would yield zero characters around the "h". The lone C3
    // starts a sequence that never ends and becomes one replacement character.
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
    // A null element is written as an empty line, not left out, and the last terminator does not
    // add a third line on reading.
    System::IO::File::WriteAllLines(String::New(m_Folder + "/l"), Array<String>::New({"x"_s, nullptr}));
    EXPECT_EQ("[x][]", Describe(System::IO::File::ReadAllLines(String::New(m_Folder + "/l"))));
}

TEST_F(ClassLibraryFileTest, FailuresHaveTheClassLibrarysKinds)
{
    using namespace System::IO;
    // "missing" lacks only its last part, while "missing/f" lacks its parent folder. That
    // difference decides between the file-not-found and directory-not-found kinds.
    const Ref<String> folder = String::New(m_Folder);
    const Ref<String> missing = String::New(m_Folder + "/missing");
    const Ref<String> inMissing = String::New(m_Folder + "/missing/f");
    EXPECT_EQ("System.IO.FileNotFoundException", Kind([&] { File::ReadAllBytes(missing); }));
    EXPECT_EQ("System.IO.DirectoryNotFoundException", Kind([&] { File::ReadAllBytes(inMissing); }));
    EXPECT_EQ("System.IO.DirectoryNotFoundException", Kind([&] { File::WriteAllText(inMissing, "x"_s); }));
    EXPECT_EQ("System.UnauthorizedAccessException", Kind([&] { File::ReadAllBytes(folder); }));
    EXPECT_EQ("System.UnauthorizedAccessException", Kind([&] { File::WriteAllText(folder, "x"_s); }));
    EXPECT_EQ("System.ArgumentNullException", Kind([&] { File::ReadAllText(nullptr); }));
    // The string is three units long with a zero in the middle. A C path would stop there and name
    // "a", so the argument is refused.
    EXPECT_EQ("System.ArgumentException", Kind([&] { File::ReadAllText(String::NewUtf16(u"a\0b", 3)); }));
    EXPECT_EQ("System.IO.DirectoryNotFoundException", Kind([&] { Directory::Delete(missing, true); }));
    EXPECT_EQ("System.IO.DirectoryNotFoundException", Kind([&] { Directory::GetFiles(missing); }));
    // Deleting a file that is not there succeeds, unlike deleting a missing folder above.
    EXPECT_EQ("none", Kind([&] { File::Delete(missing); }));
    // Creates all three levels at once; the next call shows that an existing folder is accepted.
    // The folder "a" is used again below as a target that cannot be replaced.
    EXPECT_EQ("none", Kind([&] { Directory::CreateDirectory(String::New(m_Folder + "/a/b/c")); }));
    EXPECT_EQ("none", Kind([&] { Directory::CreateDirectory(String::New(m_Folder + "/a/b")); }));
    EXPECT_FALSE(File::Exists(folder) || File::Exists(nullptr) || Directory::Exists(nullptr));

    // A replacing write, flushed or not, leaves no temporary file and keeps the target when the rename
    // fails.
    const Ref<String> target = String::New(m_Folder + "/a");
    // The target is a folder with contents, so a file cannot be renamed over it.
    EXPECT_EQ("System.UnauthorizedAccessException", Kind([&] { File::ReplaceAllBytes(target, Array<uint8_t>::New({1}), &TemporaryBeside); }));
    EXPECT_EQ("System.UnauthorizedAccessException", Kind([&] { File::ReplaceAllBytesUnflushed(target, Array<uint8_t>::New({1})); }));
    EXPECT_TRUE(Directory::Exists(target));
    // Both forms put their temporary file beside the target, so a leftover would be listed next to
    // "a".
    EXPECT_EQ(SortedNames(m_Folder), std::vector<std::string>{"a"});
}

uint64_t s_Draws = 0;
// Counts up from 1, which makes the temporary names predictable: the first draw after a reset
// gives 0000000000000001.
uint64_t CountedDraw()
{
    return ++s_Draws;
}

// A replacing write goes through a temporary file no other writer holds: a name already taken (as by
// another process's write under way, which drew the same random part) is passed over, its file left as
// it was, and the next draw's name is written and renamed over the target. Both forms: the run time's
// own ("<name>.writing.<random>") and a caller's.
TEST_F(ClassLibraryFileTest, AReplacingWritePassesOverATemporaryNameAnotherWriterHolds)
{
    using namespace System::IO;
    const Ref<String> target = String::New(m_Folder + "/picture.png");
    // Each taken name is the one its form builds from draw 1, so the first attempt is sure to
    // collide.
    const struct
    {
        const char* name;
        std::string taken;
        std::function<void(Ref<Oxbind::Array<uint8_t>>)> write;
    } cases[] = {
        {"unflushed", m_Folder + "/picture.png.writing.0000000000000001", [&](Ref<Oxbind::Array<uint8_t>> b) { File::ReplaceAllBytesUnflushed(target, b); }},
        {"flushed, named by the caller", m_Folder + "/picture.png.0000000000000001.tmp",
         [&](Ref<Oxbind::Array<uint8_t>> b) { File::ReplaceAllBytes(target, b, &TemporaryBeside); }},
    };
    SetWriterRandomSource(&CountedDraw);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first case leaves the counter at 2. Without the reset the second would start with
        // draw 3, miss the taken name and never collide.
        s_Draws = 0;
        std::ofstream(c.taken, std::ios::binary) << "another writer's";
        c.write(Array<uint8_t>::New({'n', 'e', 'w'}));
        // Draw 1 meets the taken name and draw 2 finds a free one.
        EXPECT_EQ(s_Draws, 2u);
        EXPECT_EQ(FileText(target->ToUTF8()), "new");
        EXPECT_EQ(FileText(c.taken), "another writer's");
        EXPECT_EQ(SortedNames(m_Folder), (std::vector<std::string>{"picture.png", std::filesystem::path(c.taken).filename().string()}));
        // Leaves only picture.png, so the next case's listing holds just its own taken file. That
        // case then replaces an existing target, where the first one created it.
        std::filesystem::remove(c.taken);
    }
    // The source outlives this test, so the counter must not stay in place for later ones.
    SetWriterRandomSource(nullptr);
}
} // namespace
} // namespace OxbindTests
