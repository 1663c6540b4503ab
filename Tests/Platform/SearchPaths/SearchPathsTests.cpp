/*
 * Tests where the game's folders are looked for, and how temporary files for whole-file writes are
 * named, created and cleaned up. The root tests feed a fake environment to
 * ComputeDefaultSearchPathRoots, or change the roots and application name through their setters
 * and read the paths back. The writer tests work on real files in a fresh folder per test and swap
 * the random source, so that name collisions happen on demand. Roots, name and random source
 * outlast a single call, so a test that changes one can affect later tests unless it is set again.
 */
#include <gtest/gtest.h>

#include "Platform/SearchPaths/SearchPaths.h"
#include "Platform/SearchPaths/WriterFiles.h"
#include "Tests/Support/FolderFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::map<std::string, std::string> gEnvironment;

// Returns null for an unset name but an empty string for a variable set to nothing, and the cases
// include both. The pointer leads into the map and holds only until the entry changes.
const char* FakeEnvironment(const char* name)
{
    auto it = gEnvironment.find(name);
    return it == gEnvironment.end() ? nullptr : it->second.c_str();
}

struct DefaultRootsCase
{
    const char* name;
    std::map<std::string, std::string> environment;
    // Home folder to use when HOME gives none; null and an empty string both leave the case
    // without a home.
    const char* homeFallback;
    SearchPathRoots expected;
};
} // namespace

TEST(SearchPaths, DefaultRootsFollowXdgAndFallBackToHome)
{
    // A relative or empty value is passed over as if unset, and a trailing slash doesn't double
    // up, so /cfg/ yields /cfg/game. With no home the roots that need one are empty rather than
    // relative, while the temporary root falls back to /tmp and carries the number passed in,
    // 1000.
    const DefaultRootsCase cases[] = {
        {"home only", {{"HOME", "/home/ann"}}, nullptr,
         {"/home/ann/.local/share/game", "/home/ann/.config/game", "/home/ann/.cache/game", "/tmp/game-1000"}},
        {"xdg variables win",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/cfg/"},
          {"XDG_CACHE_HOME", "/var/cache"}, {"TMPDIR", "/scratch"}},
         nullptr, {"/data/game", "/cfg/game", "/var/cache/game", "/scratch/game-1000"}},
        {"relative values are ignored",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", ""}, {"TMPDIR", "tmp"}},
         nullptr,
         {"/home/ann/.local/share/game", "/home/ann/.config/game", "/home/ann/.cache/game", "/tmp/game-1000"}},
        {"no HOME: the password database's home", {}, "/srv/ann",
         {"/srv/ann/.local/share/game", "/srv/ann/.config/game", "/srv/ann/.cache/game", "/tmp/game-1000"}},
        {"no home at all", {{"HOME", "relative"}}, "", {"", "", "", "/tmp/game-1000"}},
        {"xdg without home", {{"XDG_CACHE_HOME", "/c"}}, nullptr, {"", "", "/c/game", "/tmp/game-1000"}},
    };
    for (const DefaultRootsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gEnvironment = c.environment;
        SearchPathRoots roots = ComputeDefaultSearchPathRoots(FakeEnvironment, c.homeFallback, 1000, "game");
        EXPECT_EQ(c.expected.documents, roots.documents);
        EXPECT_EQ(c.expected.library, roots.library);
        EXPECT_EQ(c.expected.caches, roots.caches);
        EXPECT_EQ(c.expected.temporary, roots.temporary);
    }
}

TEST(SearchPaths, SetRootsReplaceDefaultsPerKindUntilReset)
{
    SetSearchPathApplicationName("game");
    // Read after the name is set, since the name is part of the default paths.
    SearchPathRoots defaults = GetSearchPathRoots();

    // The library and temporary fields stay empty here, and an empty root means the default for
    // that kind, not an empty path.
    SearchPathRoots roots;
    roots.documents = "/sandbox/Documents";
    roots.caches = "/sandbox/Library/Caches";
    SetSearchPathRoots(roots);
    EXPECT_EQ("/sandbox/Documents", SearchPathForDirectory(kSearchPathDocumentDirectory));
    EXPECT_EQ("/sandbox/Library/Caches", SearchPathForDirectory(kSearchPathCachesDirectory));
    EXPECT_EQ(defaults.library, SearchPathForDirectory(kSearchPathLibraryDirectory));
    EXPECT_EQ(defaults.temporary, SearchPathTemporaryDirectory());

    ResetSearchPathRoots();
    EXPECT_EQ(defaults.documents, SearchPathForDirectory(kSearchPathDocumentDirectory));
    EXPECT_EQ(defaults.caches, SearchPathForDirectory(kSearchPathCachesDirectory));
}

TEST(SearchPaths, DefaultsAreNamedAfterTheApplication)
{
    // An empty name falls back to the executable's, so the expectation below is tied to the name
    // of the test binary.
    SetSearchPathApplicationName("");
    std::string executable = GetSearchPathApplicationName();
    EXPECT_EQ("SearchPathsTests", executable);

    SetSearchPathApplicationName("game");
    std::string temporary = SearchPathTemporaryDirectory();
    EXPECT_NE(std::string::npos, temporary.find("/game-")) << temporary;
    EXPECT_EQ('/', temporary[0]);
}

namespace
{
class WriterFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, which afterwards
        // holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "writer-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        // Drops a fake source a test may have installed, so the next test doesn't draw from it.
        SetWriterRandomSource(nullptr);
        std::filesystem::remove_all(m_Folder);
    }
    std::string m_Folder;
};

uint64_t s_Draw = 0;
uint64_t SameDraw()
{
    return s_Draw;
}

// Counts up before returning, so after s_Draw = 0 the first draw is 1.
uint64_t NextDraw()
{
    return ++s_Draw;
}

// A temporary file is "<file>.writing." and 16 hex digits of a random draw, made exclusively: a name
// that is taken (another writer's file, whatever its age) is passed over and never opened, the next
// draw is tried, and a source that gives only taken names ends with EEXIST, not with another writer's
// file. The system's draws differ from each other.
TEST_F(WriterFilesTest, ATemporaryFileGetsANameNoOtherWriterHolds)
{
    const std::string path = m_Folder + "/UserDefaults.dat";
    std::string first, second;
    const int a = CreateWriterTemporaryFile(path, &first);
    const int b = CreateWriterTemporaryFile(path, &second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    close(a);
    close(b);
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second})
    {
        EXPECT_EQ(name.substr(0, path.size() + 9), path + ".writing.") << name;
        EXPECT_EQ(name.size(), path.size() + 9 + 16) << name;
        EXPECT_TRUE(IsWriterTemporaryName(std::filesystem::path(name).filename().string())) << name;
    }

    SetWriterRandomSource(&NextDraw);
    // The next draws will be 1 and 2. The name for 1 is taken by a file that is closed, and so
    // flushed, at the end of its statement; creation must move on to 2.
    s_Draw = 0;
    std::ofstream(path + ".writing.0000000000000001") << "another writer's";
    std::string created;
    const int c = CreateWriterTemporaryFile(path, &created, 0600);
    ASSERT_GE(c, 0) << std::strerror(errno);
    EXPECT_EQ(write(c, "mine", 4), 4);
    close(c);
    EXPECT_EQ(created, path + ".writing.0000000000000002");
    std::ifstream taken(path + ".writing.0000000000000001");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), std::istreambuf_iterator<char>()), "another writer's");

    SetWriterRandomSource(&SameDraw);
    // Each draw now gives the name that is still taken, so the attempts must come to an end. errno
    // is cleared first so that EEXIST can only come from this call, and the output string must
    // keep its old value on failure.
    s_Draw = 1;
    created = "untouched";
    errno = 0;
    EXPECT_EQ(CreateWriterTemporaryFile(path, &created), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(created, "untouched");
    // A missing folder is not a taken name: its own error, ENOENT, comes through.
    EXPECT_EQ(CreateWriterTemporaryFile(m_Folder + "/no such folder/file", &created), -1);
    EXPECT_EQ(errno, ENOENT);
}

// At a run's start the leftovers of whole-file writes a killed run left go once they are a minute old;
// a fresh one may be another run's write under way and stays. Only the writers' own forms go (the
// earlier "<file>.writing.<process id>.<count>" among them), only regular files, only in the folder
// itself.
TEST_F(WriterFilesTest, LeftoversOfKilledWritesGoWhenAMinuteOldAndNothingElse)
{
    // Ages lie on both sides of the one-minute limit: 61 goes, 30 stays. After a non-empty file
    // name and the marker, a name must end in exactly 16 lowercase hex digits or in two numbers
    // with a dot between; 15 digits, capitals, a missing number or a .bak suffix keep the file
    // even when it is old.
    const struct
    {
        const char* name;
        int ageSeconds;
        bool removed;
    } cases[] = {
        {"UserDefaults.dat.writing.0123456789abcdef", 61, true},
        {"Screenshot.png.writing.fedcba9876543210", 3600, true},
        {"UserDefaults.dat.writing.4242.7", 120, true},
        {"UserDefaults.dat.writing.0123456789abcdef.bak", 120, false},
        {"UserDefaults.dat.writing.00000000000000aa", 0, false},
        {"UserDefaults.dat.writing.00000000000000ab", 30, false},
        {"UserDefaults.dat.writing.1.1", 0, false},
        {"UserDefaults.dat", 3600, false},
        {"UserDefaults.dat.damaged", 3600, false},
        {"notes.writing.txt", 3600, false},
        {"a.writing.0123456789ABCDEF", 3600, false},
        {"a.writing.0123456789abcde", 3600, false},
        {"a.writing.12.", 3600, false},
        {"a.writing..3", 3600, false},
        {".writing.0123456789abcdef", 3600, false},
        {".~values.tmp", 3600, false},
    };
    for (const auto& c : cases)
    {
        const std::string path = m_Folder + "/" + c.name;
        std::ofstream(path) << "x";
        ASSERT_TRUE(SetFileAge(path, c.ageSeconds)) << c.name;
    }
    // A folder and a link of the form, and a leftover in a folder below, all old.
    std::filesystem::create_directory(m_Folder + "/folder.png.writing.0123456789abcdef");
    std::filesystem::create_directory(m_Folder + "/below");
    std::ofstream(m_Folder + "/below/shot.png.writing.0123456789abcdef") << "x";
    std::filesystem::create_symlink(m_Folder + "/UserDefaults.dat", m_Folder + "/link.writing.0123456789abcdef");
    for (const char* name : {"/folder.png.writing.0123456789abcdef", "/below/shot.png.writing.0123456789abcdef", "/link.writing.0123456789abcdef"})
        ASSERT_TRUE(SetFileAge(m_Folder + name, 3600)) << name;

    // Collects what must remain at the top level, folders and the link included. It is sorted
    // before the comparison because SortedNames returns its names in order.
    std::vector<std::string> kept = {"below", "folder.png.writing.0123456789abcdef", "link.writing.0123456789abcdef"};
    int removed = 0;
    for (const auto& c : cases)
    {
        if (c.removed)
            ++removed;
        else
            kept.push_back(c.name);
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(RemoveStaleWriterLeftovers(m_Folder), removed);
    EXPECT_EQ(SortedNames(m_Folder), kept);
    EXPECT_EQ(SortedNames(m_Folder + "/below"), std::vector<std::string>{"shot.png.writing.0123456789abcdef"});
    // A folder that doesn't exist counts as nothing removed.
    EXPECT_EQ(RemoveStaleWriterLeftovers(m_Folder + "/no such folder"), 0);
}
} // namespace
