/*
 * Runs the same file operations on a `FileSystem` working on real folders and on a
 * `VirtualFileSystem` that keeps its tree in memory, and compares what each gives with a table of
 * expected texts. Where the two differ on purpose, the table holds one expectation for each.
 * Separate tests cover what the table can't: the in-memory tree shared by the instances in a
 * process, the joining of path parts, links that lead out of a folder, and helpers that must leave
 * the disk alone. Thrown failures are compared as text, often cut down to the exception type.
 */
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "Platform/Oxbind/File.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileSystem.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/VirtualFileSystem.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

namespace
{
class FileSystemTest : public AnalyticsTest
{
protected:
    // The device cases and the link test work below this folder's `Path()`. googletest builds a
    // new fixture object for each test, so tests don't share it.
    StoreFolder m_Folder;
};

// Fills a managed array of exactly as many elements as the list has, in the list's order.
Ref<Array<String>> Lines(std::initializer_list<const char*> lines)
{
    Ref<Array<String>> array = Array<String>::New(static_cast<int32_t>(lines.size()));
    int32_t i = 0;
    for (const char* line : lines)
        (*array)[i++] = String::New(line);
    return array;
}



// One behaviour, run on a file system whose root folder `r` exists; gives the observed text.
struct BehaviourCase
{
    // Printed when an expectation fails, so that a row can be found without counting.
    const char* what;
    // May throw: `observe` below turns an escaping exception into a "FAIL <type>" text, so a row
    // can expect a failure as easily as a result.
    std::function<std::string(IFileSystem&, const std::string& r)> run;
    // Null leaves the device out of this case.
    const char* onDevice;
    // Must not be null, since the comparison with it is made for every case.
    const char* inMemory;
};

// Shortens the conversion of `r + "/name"` paths in the table.
Ref<String> S(const std::string& text)
{
    return String::New(text);
}

TEST_F(FileSystemTest, BothFileSystemsBehaveAsTheDeviceWithTheInMemoryDeviations)
{
    // A case's position is its number and gives its root folder. The two-line case must stay
    // first, because its file is read again as "/1/l" after the loop.
    const BehaviourCase cases[] = {
        {"two lines written and read back",
         [](IFileSystem& f, const std::string& r) {
             f.WriteAllLines(S(r + "/l"), Lines({"a", "b"}));
             // The raw bytes show what the lines hide: the device ends every line with a break and
             // gives "a\nb\n", while the in-memory system puts breaks only between lines and gives
             // "a\nb". Both read back as [a|b].
             return BytesText(f.ReadAllBytes(S(r + "/l"))) + "/" + Joined(f.ReadAllLines(S(r + "/l")));
         },
         "a\nb\n/[a|b]", "a\nb/[a|b]"},
        {"lines of a text with an empty line and a final line break",
         [](IFileSystem& f, const std::string& r) {
             // The text ends in a break. The device takes it as the end of line "b" and reads
             // three lines; the in-memory system splits at it and reads a fourth, empty line.
             f.WriteAllText(S(r + "/t"), S("a\n\nb\n"));
             return Joined(f.ReadAllLines(S(r + "/t")));
         },
         "[a||b]", "[a||b|]"},
        {"a missing file in an existing folder",
         [](IFileSystem& f, const std::string& r) { return Utf8(f.ReadAllText(S(r + "/missing"))); },
         "FAIL System.IO.FileNotFoundException", "<null>"},
        {"a file in a missing folder",
         [](IFileSystem& f, const std::string& r) { return Utf8(f.ReadAllText(S(r + "/none/x"))); },
         "FAIL System.IO.DirectoryNotFoundException", "FAIL System.IO.DirectoryNotFoundException"},
        {"listing an empty folder",
         [](IFileSystem& f, const std::string& r) {
             // An existing folder without entries must give empty arrays, as opposed to the
             // failure for a missing folder in the next case.
             f.CreateDirectory(S(r + "/empty"));
             return Joined(f.GetFiles(S(r + "/empty"))) + Joined(f.GetDirectories(S(r + "/empty")));
         },
         "[][]", "[][]"},
        {"listing a missing folder", [](IFileSystem& f, const std::string& r) { return Joined(f.GetFiles(S(r + "/none"))); },
         "FAIL System.IO.DirectoryNotFoundException", "FAIL System.IO.DirectoryNotFoundException"},
        {"listing files and folders apart",
         [](IFileSystem& f, const std::string& r) {
             f.WriteAllText(S(r + "/t"), S("x"));
             // Creates "d" and "e" below it in one call. Only "d" may be listed for `r`, so a
             // listing that went into subfolders would fail here.
             f.CreateDirectory(S(r + "/d/e"));
             const std::string files = Joined(f.GetFiles(S(r)));
             const std::string dirs = Joined(f.GetDirectories(S(r)));
             // The listed entries are full paths, and the root differs between the two systems.
             // Replacing a matching list by "ok" lets both share one expected text, while a wrong
             // list is shown in full.
             return std::string(files == "[" + r + "/t]" ? "files ok" : files) + ", " + (dirs == "[" + r + "/d]" ? "dirs ok" : dirs);
         },
         "files ok, dirs ok", "files ok, dirs ok"},
        {"deleting a missing file in an existing folder",
         [](IFileSystem& f, const std::string& r) {
             // Nothing is thrown when only the file itself is missing. The next case shows that a
             // missing parent folder does throw.
             f.FileDelete(S(r + "/missing"));
             return std::string("ok");
         },
         "ok", "ok"},
        {"deleting a file in a missing folder",
         [](IFileSystem& f, const std::string& r) {
             f.FileDelete(S(r + "/none/x"));
             return std::string("ok");
         },
         "FAIL System.IO.DirectoryNotFoundException", "FAIL System.IO.DirectoryNotFoundException"},
        {"a non-recursive delete of a folder with entries",
         [](IFileSystem& f, const std::string& r) {
             f.CreateDirectory(S(r + "/x"));
             f.WriteAllText(S(r + "/x/f"), S("1"));
             // The refused delete must leave the content as it was, so the file is looked up after
             // the failure.
             std::string outcome = Failure([&] { f.DirectoryDelete(S(r + "/x"), false); });
             // A failure reads "<type>: <message>". Cutting at the first ':' keeps the type alone,
             // because the messages of the two systems need not agree.
             return outcome.substr(0, outcome.find(':')) + (f.FileExists(S(r + "/x/f")) ? ", kept" : ", lost");
         },
         "System.IO.IOException, kept", "System.IO.IOException, kept"},
        {"the in-memory text of that failure",
         [](IFileSystem& f, const std::string& r) {
             f.CreateDirectory(S(r + "/x/y"));
             // Here the message is compared as well. It names the folder by its last part, "x",
             // and not by its path.
             return Failure([&] { f.DirectoryDelete(S(r + "/x"), false); });
         },
         nullptr, "System.IO.IOException: Directory x is not empty"},
        {"deleting folders, empty and not",
         [](IFileSystem& f, const std::string& r) {
             f.CreateDirectory(S(r + "/e"));
             f.CreateDirectory(S(r + "/x/y"));
             // Puts a file two levels down, so the recursive delete has to clear "x/y" before "x"
             // can go. "e" is empty and goes without the recursive flag.
             f.WriteAllText(S(r + "/x/y/f"), S("1"));
             f.DirectoryDelete(S(r + "/e"), false);
             f.DirectoryDelete(S(r + "/x"), true);
             return std::string(f.DirectoryExists(S(r + "/e")) ? "e " : "") + (f.DirectoryExists(S(r + "/x")) ? "x" : "gone");
         },
         "gone", "gone"},
        {"a write over a folder",
         [](IFileSystem& f, const std::string& r) {
             f.CreateDirectory(S(r + "/d"));
             // A folder must not be replaced by a file of the same name: the write fails and the
             // folder is still there afterwards.
             std::string outcome = Failure([&] { f.WriteAllText(S(r + "/d"), S("x")); });
             return outcome.substr(0, outcome.find(':')) + (f.DirectoryExists(S(r + "/d")) ? ", kept" : ", lost");
         },
         "System.UnauthorizedAccessException, kept", "System.UnauthorizedAccessException, kept"},
        {"a write replaces the whole file",
         [](IFileSystem& f, const std::string& r) {
             f.WriteAllText(S(r + "/t"), S("long text"));
             // The second text is shorter than the first, two bytes after nine, so a write that
             // didn't cut the file to its new length would leave the end of "long text" behind.
             f.WriteAllText(S(r + "/t"), S("\u00e9"));
             return BytesText(f.ReadAllBytes(S(r + "/t"))) + "/" + Utf8(f.ReadAllText(S(r + "/t")));
         },
         "\u00e9/\u00e9", "\u00e9/\u00e9"},
        {"bytes read back as text and the reverse",
         [](IFileSystem& f, const std::string& r) {
             // The bytes are "h" and the two-byte UTF-8 form of U+00E9. Writing bytes and reading
             // text, then the other way round, shows that both paths use the same encoding and
             // that no byte order mark is added.
             f.WriteAllBytes(S(r + "/b"), Array<uint8_t>::New({0x68, 0xC3, 0xA9}));
             f.WriteAllText(S(r + "/t"), S("h\u00e9"));
             return Utf8(f.ReadAllText(S(r + "/b"))) + "/" + BytesText(f.ReadAllBytes(S(r + "/t")));
         },
         "h\u00e9/h\u00e9", "h\u00e9/h\u00e9"},
        {"null contents",
         [](IFileSystem& f, const std::string& r) {
             // The device creates the file even for a null text, while the in-memory system
             // creates none.
             f.WriteAllText(S(r + "/n"), nullptr);
             return std::string(f.FileExists(S(r + "/n")) ? "written" : "nothing");
         },
         "written", "nothing"},
        {"existence of files and folders",
         [](IFileSystem& f, const std::string& r) {
             // An empty text still makes a file that exists, unlike the null text of the case
             // before.
             f.WriteAllText(S(r + "/t"), S(""));
             std::string text;
             // Each path gives two marks, file then folder: "F-" for the file, "-D" for the root
             // and "--" for a path whose parent is missing. No path may be both.
             for (const std::string& p : {r + "/t", r, r + "/none/t"})
                 text += std::string(f.FileExists(S(p)) ? "F" : "-") + (f.DirectoryExists(S(p)) ? "D" : "-") + " ";
             return text;
         },
         "F- -D -- ", "F- -D -- "},
        {"an empty path", [](IFileSystem& f, const std::string&) { return Failure([&] { f.ReadAllText(S("")); }); },
         "System.ArgumentException: Empty file name is not legal.\nParameter name: path", "System.ArgumentException: Path is empty"},
        {"creating a folder through a file",
         [](IFileSystem& f, const std::string& r) {
             f.WriteAllText(S(r + "/t"), S("x"));
             // The device refuses to make a folder below a file. The in-memory system throws
             // nothing, so `outcome` is empty, the cut at ':' leaves it empty, and the text is
             // just "kept".
             std::string outcome = Failure([&] { f.CreateDirectory(S(r + "/t/sub")); });
             return outcome.substr(0, outcome.find(':')) + (f.FileExists(S(r + "/t")) ? "kept" : "lost");
         },
         "System.IO.IOExceptionkept", "kept"},
    };

    Ref<FileSystem> device = New<FileSystem>();
    Ref<VirtualFileSystem> memory = New<VirtualFileSystem>();
    int round = 0;
    for (const BehaviourCase& c : cases)
    {
        ++round;
        // Every case gets a root of its own, so files left by one case can't show up in the
        // listings of another.
        const std::string deviceRoot = m_Folder.Path() + "/" + std::to_string(round);
        const std::string memoryRoot = "/root" + std::to_string(round);
        device->CreateDirectory(S(deviceRoot));
        memory->CreateDirectory(S(memoryRoot));
        // An empty `failure` means that `run` returned and `result` is set. Otherwise the type is
        // kept without its message: "System.IO.FileNotFoundException: ..." becomes "FAIL
        // System.IO.FileNotFoundException".
        const auto observe = [&](IFileSystem& f, const std::string& r) {
            std::string result;
            const std::string failure = Failure([&] { result = c.run(f, r); });
            return failure.empty() ? result : "FAIL " + failure.substr(0, failure.find(':'));
        };
        if (c.onDevice != nullptr)
        {
            EXPECT_EQ(c.onDevice, observe(*device, deviceRoot)) << "device: " << c.what;
        }
        EXPECT_EQ(c.inMemory, observe(*memory, memoryRoot)) << "memory: " << c.what;
    }
    // The write of two lines is exactly these four bytes on the device.
    EXPECT_EQ("a\nb\n", FileBytes(m_Folder.Path() + "/1/l")) << "the first case's file";
}

// The first check needs a tree without absolute paths. A leading '/' puts a path under a folder
// with an empty name, so "/top/sub" is "", "top", "sub", and that folder exists only once such a
// path has been created.
TEST_F(FileSystemTest, TheInMemoryTreeIsOneForTheProcessWithAbsolutePathsUnderAnEmptyName)
{
    Ref<VirtualFileSystem> first = New<VirtualFileSystem>();
    EXPECT_FALSE(first->DirectoryExists(""_s));
    first->CreateDirectory("/top/sub"_s);
    first->WriteAllText("/top/sub/f"_s, "shared"_s);
    EXPECT_TRUE(first->DirectoryExists(""_s));
    EXPECT_EQ(1, first->GetDirectories(""_s)->get_Length());
    // A path of white space alone is refused, though the empty name was accepted by
    // `DirectoryExists` above.
    EXPECT_EQ("System.ArgumentException: Path is empty", Failure([&] { first->FileExists(" \t"_s); }));
    first->CreateDirectory("plain"_s);
    // The list has two entries, the empty name that holds "/top" and then "plain", which has no
    // leading '/' and so stands beside it.
    EXPECT_EQ("[|plain]", Joined(first->GetDirectories(""_s)));

    // A second instance starts with what the first one wrote, not with an empty tree.
    Ref<VirtualFileSystem> second = New<VirtualFileSystem>();
    EXPECT_EQ("shared", Utf8(second->ReadAllText("/top/sub/f"_s)));
    EXPECT_EQ("[/top/sub/f]", Joined(second->GetFiles("/top/sub"_s)));
    // A directory part with doubled separators is the same folder.
    EXPECT_EQ("shared", Utf8(second->ReadAllText("/top//sub/f"_s)));
    // The delete through one instance is seen through the other, and it takes "sub" without its
    // parent "top".
    second->DirectoryDelete("/top/sub"_s, true);
    EXPECT_FALSE(first->DirectoryExists("/top/sub"_s));
    EXPECT_TRUE(first->DirectoryExists("/top"_s));
}

TEST_F(FileSystemTest, PathCombineJoinsPartsWithoutNormalising)
{
    // A later part that starts with '/' drops what came before it, so {"a", "/b"} gives "/b". An
    // empty part adds no separator, a separator already there isn't doubled, and "." and ".." stay
    // as written.
    const struct
    {
        std::vector<const char*> parts;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{"a"}, "a"},
        {{"a", "b", "c"}, "a/b/c"},
        {{"a/", "b"}, "a/b"},
        {{"a", "/b"}, "/b"},
        {{"", "b"}, "b"},
        {{"a", ""}, "a"},
        {{"a", ".", "..", "b"}, "a/./../b"},
        {{"/r", "x/", "y"}, "/r/x/y"},
    };
    Ref<FileSystem> device = New<FileSystem>();
    Ref<VirtualFileSystem> memory = New<VirtualFileSystem>();
    for (const auto& c : cases)
    {
        Ref<Array<String>> parts = Array<String>::New(static_cast<int32_t>(c.parts.size()));
        for (size_t i = 0; i < c.parts.size(); ++i)
            (*parts)[static_cast<int32_t>(i)] = String::New(c.parts[i]);
        EXPECT_EQ(c.expected, Utf8(device->PathCombine(parts))) << c.expected;
        EXPECT_EQ(c.expected, Utf8(memory->PathCombine(parts))) << c.expected;
    }
    // A null part is refused even when it is the only one. `rfind(prefix, 0)` gives 0 only if the
    // text starts with the prefix, so the rest of the message is left open.
    for (Ref<Array<String>> withNull : {Array<String>::New({"a"_s, nullptr}), Array<String>::New({nullptr})})
    {
        EXPECT_EQ(0u, Failure([&] { device->PathCombine(withNull); }).rfind("System.ArgumentNullException", 0));
        EXPECT_EQ(0u, Failure([&] { memory->PathCombine(withNull); }).rfind("System.ArgumentNullException", 0));
    }
    // The length 3 is passed because the string holds a NUL in the middle, where a reading up to
    // the terminator would stop after "b". Only the device is held to refusing it.
    Ref<Array<String>> withNul = Array<String>::New({"a"_s, String::NewUtf16(u"b\0c", 3)});
    EXPECT_EQ(0u, Failure([&] { device->PathCombine(withNul); }).rfind("System.ArgumentException", 0));
}

// Both kinds of link are tried: one inside a folder that is deleted recursively, and one that is
// itself the path to delete. In each case the link goes and the folder it points to keeps its
// file.
TEST_F(FileSystemTest, RecursiveDeletesAndListingsNeverFollowLinksOutOfTheFolder)
{
    namespace fs = std::filesystem;
    const std::string outside = m_Folder.Path() + "/outside";
    const std::string store = m_Folder.Path() + "/store";
    fs::create_directories(outside + "/deep");
    fs::create_directories(store + "/sub");
    WriteFileBytes(outside + "/deep/keep", "keep");
    fs::create_directory_symlink(outside, store + "/sub/link");
    fs::create_directory_symlink(outside, store + "/linked");

    Ref<FileSystem> device = New<FileSystem>();
    // "linked" points to a folder but is not listed as one.
    EXPECT_EQ("[" + store + "/sub]", Joined(device->GetDirectories(S(store))));
    device->DirectoryDelete(S(store + "/sub"), true);
    device->DirectoryDelete(S(store + "/linked"), true);
    EXPECT_FALSE(fs::exists(store + "/sub"));
    // `is_symlink` looks at the link itself. `exists` follows it and would also be false for a
    // link left behind with its target gone.
    EXPECT_FALSE(fs::is_symlink(store + "/linked"));
    EXPECT_EQ("keep", FileBytes(outside + "/deep/keep"));
}

// The writes aim at a path that doesn't exist and the deletes at the folder that does, so any real
// effect would show on disk.
TEST_F(FileSystemTest, TheOtherPlatformsHelpersDoNothing)
{
    using namespace QuarnEngine::Cloud::Analytics::Util;
    const Ref<String> path = S(m_Folder.Path() + "/w");
    WindowsFile::WriteAllText(path, "x"_s);
    WindowsFile::WriteAllBytes(path, Array<uint8_t>::New({1}));
    WindowsFile::WriteAllLines(path, Lines({"a"}));
    WindowsDirectory::Create(path);
    WindowsFile::Delete(S(m_Folder.Path()));
    WindowsDirectory::Delete(S(m_Folder.Path()));
    // The folder does exist at this point; the helper answers false all the same.
    EXPECT_FALSE(WindowsFile::Exists(path) || WindowsDirectory::Exists(S(m_Folder.Path())));
    EXPECT_EQ(nullptr, WindowsFile::ReadAllText(path));
    EXPECT_EQ(nullptr, WindowsFile::ReadAllBytes(path));
    EXPECT_EQ(nullptr, WindowsFile::ReadAllLines(path));
    EXPECT_EQ(nullptr, WindowsDirectory::GetFiles(path));
    EXPECT_EQ(nullptr, WindowsDirectory::GetDirectories(path));
    // Covers both directions: a file or folder created at `path` would make this false, and a
    // deleted `m_Folder` would make `is_empty` throw.
    EXPECT_TRUE(std::filesystem::is_empty(m_Folder.Path()));
}
} // namespace
