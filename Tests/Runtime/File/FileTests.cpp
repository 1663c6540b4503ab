/*
 * Exercises the File class and the free file functions on real files in a temporary folder made
 * for each test. Helpers write and read contents through the standard streams, so a result does
 * not rest on File alone. The current directory and the retry sleep function are global to File,
 * and the fixture's TearDown resets them. Tests of locked files fork a child that holds the lock,
 * because the answer depends on another process; the check of an unreadable file runs in a child
 * that has given up root.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/FileSizeLimit.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProcessTemporaryFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Repeats the alphabet, so each offset has a known letter: Bytes(50) from offset 10 starts with
// 'k', and offset 26 is 'a' again.
std::string Bytes(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

class FileFixture : public testing::Test
{
protected:
    void TearDown() override
    {
        File::CleanupClass();
        File::SetRetrySleepFunction(nullptr);
    }

    TempFolder m_Temp;
};

// ---------------------------------------------------------------------------------------
// Open and its retry rule

struct OpenRetryState
{
    std::vector<double> sleeps;
    int createOnSleep = -1; // the file appears during this sleep (1-based); -1 never
    std::string path;
} gOpenRetry;

// The sleep hook takes no user data, so the state it works on is global. It records the wait
// first, which makes createOnSleep count from 1: with 2, the file is written during the second
// sleep and the next attempt opens it.
void CountingSleep(double seconds)
{
    gOpenRetry.sleeps.push_back(seconds);
    if (static_cast<int>(gOpenRetry.sleeps.size()) == gOpenRetry.createOnSleep)
        WriteText(gOpenRetry.path, "late");
}

TEST_F(FileFixture, OpenRetriesFourTimesAtFifthsOfASecondAndReportsUnlessSilent)
{
    struct Case
    {
        int behavior;
        int createOnSleep;
        bool opened;
        size_t sleeps;
        bool reported;
    };
    // With the retry flag each attempt after the first follows a sleep, so a missing file costs
    // one try and four more. A file that appears in the fourth sleep is still opened, and a late
    // success reports nothing.
    const Case cases[] = {
        {File::kNormalBehavior, -1, false, 0, true},
        {File::kSilentReturnOnOpenFail, -1, false, 0, false},
        {File::kRetryOnOpenFail, -1, false, 4, true},
        {File::kSilentReturnOnOpenFail | File::kRetryOnOpenFail, -1, false, 4, false},
        {File::kRetryOnOpenFail, 2, true, 2, false},
        {File::kRetryOnOpenFail, 4, true, 4, false},
    };
    File::SetRetrySleepFunction(CountingSleep);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "behavior " << c.behavior << ", appears at sleep " << c.createOnSleep);
        gOpenRetry = OpenRetryState();
        gOpenRetry.createOnSleep = c.createOnSleep;
        gOpenRetry.path = m_Temp / "missing";
        // A file written by the case before would let this one open at once.
        unlink(gOpenRetry.path.c_str());

        LogCapture capture;
        File file;
        EXPECT_EQ(c.opened, file.Open(gOpenRetry.path, File::kReadPermission, static_cast<File::AutoBehavior>(c.behavior)));
        EXPECT_EQ(c.sleeps, gOpenRetry.sleeps.size());
        for (double s : gOpenRetry.sleeps)
            EXPECT_EQ(0.2, s);
        if (c.reported)
            EXPECT_THAT(capture.Messages(), testing::ElementsAre("Failed to open file at path: " + gOpenRetry.path));
        else
            EXPECT_EQ(0u, capture.EntryCount());
        EXPECT_EQ(c.opened, file.IsOpen());
        file.Close();
    }
}

TEST_F(FileFixture, OpenWithAnUnknownPermissionFails)
{
    LogCapture capture;
    File file;
    WriteText(m_Temp / "a", "x");
    EXPECT_FALSE(file.Open(m_Temp / "a", static_cast<File::Permission>(4), File::kSilentReturnOnOpenFail));
    EXPECT_FALSE(file.IsOpen());
}

// ---------------------------------------------------------------------------------------
// Positioned reads and writes

TEST_F(FileFixture, ReadsReturnTheCountAndStopCleanlyAtTheEnd)
{
    std::string path = m_Temp / "fifty";
    WriteText(path, Bytes(50));
    File file;
    ASSERT_TRUE(file.Open(path, File::kReadPermission));

    char buffer[100];
    // 100 bytes are asked for at offset 10 of a 50-byte file, so 40 come back and the position
    // ends at 50.
    EXPECT_EQ(40, file.Read(10, buffer, 100));
    EXPECT_EQ(Bytes(50).substr(10), std::string(buffer, 40));
    EXPECT_EQ(50, file.GetPosition());

    // At the end: nothing, and no error state; the next positioned read still works.
    EXPECT_EQ(0, file.Read(50, buffer, 10));
    EXPECT_EQ(50, file.GetPosition());
    EXPECT_EQ(5, file.Read(0, buffer, 5));
    EXPECT_EQ("abcde", std::string(buffer, 5));
    file.Close();
}

TEST_F(FileFixture, WritesAtPositionsAndAtTheStreamPosition)
{
    std::string path = m_Temp / "w";
    File file;
    ASSERT_TRUE(file.Open(path, File::kWritePermission));
    EXPECT_TRUE(file.Write("hello", 5));
    EXPECT_TRUE(file.Write(" world", 6));
    // A positioned write moves the stream position with it: one byte at 0 leaves it at 1, one byte
    // at 6 leaves it at 7.
    EXPECT_TRUE(file.Write(0, "J", 1));
    EXPECT_EQ(1, file.GetPosition());
    EXPECT_TRUE(file.Write(6, "W", 1));
    // An empty block, even without a buffer, writes nothing and succeeds.
    EXPECT_TRUE(file.Write(nullptr, 0));
    EXPECT_TRUE(file.Write(7, nullptr, 0));
    EXPECT_EQ(7, file.GetPosition());
    file.Close();
    EXPECT_EQ("Jello World", ReadText(path));

    // Read-write keeps the content; append starts at the end.
    ASSERT_TRUE(file.Open(path, File::kReadWritePermission));
    EXPECT_TRUE(file.Write(5, "_", 1));
    char buffer[11];
    EXPECT_EQ(11, file.Read(0, buffer, 11));
    EXPECT_EQ("Jello_World", std::string(buffer, 11));
    file.Close();

    ASSERT_TRUE(file.Open(path, File::kAppendPermission));
    EXPECT_EQ(11, file.GetPosition());
    EXPECT_TRUE(file.Write("!", 1));
    file.Close();
    EXPECT_EQ("Jello_World!", ReadText(path));
}

TEST_F(FileFixture, ClosedFilesReportReadsAndWrites)
{
    LogCapture capture;
    File file;
    char buffer[4];
    EXPECT_EQ(0, file.Read(0, buffer, 4));
    EXPECT_FALSE(file.Write(0, "x", 1));
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_TRUE(file.Close());
    EXPECT_THAT(capture.Messages(), testing::ElementsAre("Reading failed because the file was not opened",
                                                         "Writing failed because the file was not opened",
                                                         "Writing failed because the file was not opened"));
    EXPECT_TRUE(capture.HasEntry("Reading failed because the file was not opened", kError));
}

TEST_F(FileFixture, ReadOnlyStreamsRefuseWritesSilently)
{
    std::string path = m_Temp / "r";
    WriteText(path, "abc");
    LogCapture capture;
    File file;
    ASSERT_TRUE(file.Open(path, File::kReadPermission));
    EXPECT_FALSE(file.Write(0, "x", 1));
    // The refused write leaves the position unknown, given as -1, so the read after it cannot rely
    // on where the stream stands.
    EXPECT_EQ(-1, file.GetPosition());
    char buffer[3];
    EXPECT_EQ(3, file.Read(0, buffer, 3)); // the next positioned call seeks again
    file.Close();
    EXPECT_EQ(0u, capture.EntryCount());
    EXPECT_EQ("abc", ReadText(path));
}

// ---------------------------------------------------------------------------------------
// Whole files

TEST_F(FileFixture, WholeFileRoutines)
{
    std::string path = m_Temp / "ninety-nine";
    EXPECT_TRUE(WriteBytesToFile(Bytes(99).data(), 99, path));
    EXPECT_EQ(Bytes(99), ReadText(path));
    EXPECT_EQ(99, GetFileLength(path));
    // An empty block without a buffer makes an empty file.
    EXPECT_TRUE(WriteBytesToFile(nullptr, 0, m_Temp / "empty"));
    EXPECT_TRUE(IsFileCreated(m_Temp / "empty"));
    EXPECT_EQ(0, GetFileLength(m_Temp / "empty"));

    std::vector<char> buffer(100, '#');
    // The file has 99 bytes. A request for 100 fails as a whole and leaves the buffer untouched,
    // instead of giving the 99 that exist.
    EXPECT_FALSE(ReadFromFile(path, buffer.data(), 0, 100));
    EXPECT_EQ(std::string(100, '#'), std::string(buffer.begin(), buffer.end())); // nothing read
    EXPECT_TRUE(ReadFromFile(path, buffer.data(), 0, 99));
    EXPECT_EQ(Bytes(99), std::string(buffer.data(), 99));

    TempString text;
    EXPECT_TRUE(ReadStringFromFile(&text, path));
    EXPECT_EQ(Bytes(99), std::string(text.c_str(), text.size()));

    WriteText(m_Temp / "empty", "");
    // The string still holds 99 bytes from the read above, so this shows that an empty file
    // empties it.
    EXPECT_TRUE(ReadStringFromFile(&text, m_Temp / "empty"));
    EXPECT_TRUE(text.empty());

    // Missing files and folders: nothing to read, no length, no report.
    LogCapture capture;
    EXPECT_FALSE(ReadStringFromFile(&text, m_Temp / "missing"));
    EXPECT_FALSE(ReadStringFromFile(&text, m_Temp.Path()));
    EXPECT_FALSE(ReadFromFile(m_Temp.Path(), buffer.data(), 0, 1));
    EXPECT_EQ(0, GetFileLength(m_Temp / "missing"));
    EXPECT_EQ(0, GetFileLength(m_Temp.Path()));
    EXPECT_FALSE(WriteBytesToFile("x", 1, m_Temp / "no/such/folder/file"));
    EXPECT_THAT(capture.Messages(), testing::ElementsAre("Failed to open file at path: " + (m_Temp / "no/such/folder/file")));
}

// A whole-file write that fails part way (the disk full after its first bytes) or cannot replace
// what stands there leaves the earlier file, and nothing of its own beside it.
TEST_F(FileFixture, AWholeFileWriteThatFailsLeavesTheEarlierFileAndNothingBesideIt)
{
    const std::string path = m_Temp / "kept";
    ASSERT_TRUE(WriteBytesToFile("earlier", 7, path));
    {
        // Limits files to 16 bytes for this block, so a write of 4096 starts and then fails with
        // EFBIG.
        FileSizeLimit full(16);
        // Cleared first, so the value checked below comes from this call. The errno of the failure
        // must also survive the removal of what had been written.
        errno = 0;
        EXPECT_FALSE(WriteBytesToFile(Bytes(4096).data(), 4096, path));
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ("earlier", ReadText(path));
    ASSERT_TRUE(CreateDirectory(m_Temp / "folder"));
    errno = 0;
    EXPECT_FALSE(WriteBytesToFile("x", 1, m_Temp / "folder"));
    EXPECT_EQ(errno, EISDIR);
    // The folder is read with std::filesystem because GetFolderContentsAtPath skips hidden, backup
    // and .tmp names, and a leftover could have such a name.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Temp.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "kept"}));
}

// ---------------------------------------------------------------------------------------
// Current directory and existence tests

TEST_F(FileFixture, RelativePathsResolveAgainstTheCurrentDirectory)
{
    WriteText(m_Temp / "mainData", "x");
    File::SetCurrentDirectory(m_Temp.Path());

    EXPECT_EQ(m_Temp / "mainData", PathToAbsolutePath("mainData"));
    EXPECT_EQ("/tmp/x", PathToAbsolutePath("/tmp/x"));
    // An empty path stands for the current directory itself, without a trailing slash.
    EXPECT_EQ(m_Temp.Path(), PathToAbsolutePath(""));
    EXPECT_TRUE(IsFileCreated("mainData"));
    EXPECT_FALSE(IsDirectoryCreated("mainData"));
    EXPECT_TRUE(IsDirectoryCreated(""));
    EXPECT_EQ(1, GetFileLength("mainData"));

    File::CleanupClass();
    EXPECT_EQ("", File::GetCurrentDirectory());
    EXPECT_EQ("mainData", PathToAbsolutePath("mainData"));
}

TEST_F(FileFixture, CreateDirectory)
{
    WriteText(m_Temp / "file", "x");
    EXPECT_TRUE(CreateDirectory(m_Temp / "dir"));
    EXPECT_TRUE(IsDirectoryCreated(m_Temp / "dir"));
    EXPECT_TRUE(CreateDirectory(m_Temp / "dir")); // already there
    EXPECT_FALSE(CreateDirectory(m_Temp / "file"));
    EXPECT_FALSE(CreateDirectory(m_Temp / "missing/child"));

    struct stat status;
    ASSERT_EQ(0, stat((m_Temp / "dir").c_str(), &status));
    // The mask can only be read by setting a new one, so it is set to 0 and put straight back.
    mode_t mask = umask(0);
    umask(mask);
    // The folder asks for 0755 and the process mask takes bits away: a mask of 027 leaves 0750.
    EXPECT_EQ(0755 & ~mask, status.st_mode & 0777);
}

// ---------------------------------------------------------------------------------------
// Listing

TEST(FileListing, ShouldIgnoreFile)
{
    struct Case
    {
        const char* name;
        bool ignored;
    };
    // Ignored are an empty name, a leading dot, CVS as the whole name in any case, a trailing ~,
    // and a .tmp ending in any case. The near misses cvsx, ~x, tmp and x.tmpl are kept.
    const Case cases[] = {
        {"", true},         {".hidden", true},  {".", true},          {"CVS", true},       {"cvs", true},
        {"CvS", true},      {"cvsx", false},    {"backup~", true},    {"~x", false},       {"notes.TMP", true},
        {"a.tmp", true},    {".tmp", true},     {"tmp", false},       {"x.tmpl", false},   {"data.bytes", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ignored, ShouldIgnoreFile(c.name, strlen(c.name))) << "'" << c.name << "'";
}

TEST_F(FileFixture, ListingSkipsIgnoredNamesAndIsSorted)
{
    for (const char* name : {".hidden", "CVS", "backup~", "notes.TMP", "b.txt", "Z", "a"})
        WriteText(m_Temp / name, "x");
    mkdir((m_Temp / "sub").c_str(), 0755);

    std::set<std::string> paths;
    ASSERT_TRUE(GetFolderContentsAtPath(m_Temp.Path(), paths));
    EXPECT_THAT(paths, testing::ElementsAre(m_Temp / "Z", m_Temp / "a", m_Temp / "b.txt", m_Temp / "sub"));

    // Relative folders give relative paths, as the caller wrote them.
    File::SetCurrentDirectory(m_Temp.Path());
    std::set<std::string> relative;
    // An empty folder succeeds with no paths, which sets it apart from the missing one below. The
    // trailing slash is not doubled later: the result is sub/inner.
    ASSERT_TRUE(GetFolderContentsAtPath("sub/", relative));
    EXPECT_TRUE(relative.empty());
    WriteText(m_Temp / "sub/inner", "x");
    ASSERT_TRUE(GetFolderContentsAtPath("sub/", relative));
    EXPECT_THAT(relative, testing::ElementsAre("sub/inner"));

    EXPECT_FALSE(GetFolderContentsAtPath("missing", relative));
}

// ---------------------------------------------------------------------------------------
// Deleting and moving

TEST_F(FileFixture, DeletingATreeRemovesLinksButNotTheirTargets)
{
    std::string outside = m_Temp / "outside";
    mkdir(outside.c_str(), 0755);
    WriteText(outside + "/kept.txt", "kept");

    std::string tree = m_Temp / "tree";
    mkdir(tree.c_str(), 0755);
    mkdir((tree + "/a").c_str(), 0755);
    mkdir((tree + "/a/b").c_str(), 0755);
    WriteText(tree + "/top.txt", "1");
    WriteText(tree + "/a/b/deep.txt", "2");
    // The three links cover a folder, a file and a target that does not exist. Following the first
    // would delete kept.txt; testing the last with a call that follows links would miss it and
    // leave its folder not empty.
    ASSERT_EQ(0, symlink(outside.c_str(), (tree + "/a/link-to-folder").c_str()));
    ASSERT_EQ(0, symlink((outside + "/kept.txt").c_str(), (tree + "/link-to-file").c_str()));
    ASSERT_EQ(0, symlink("/nonexistent/target", (tree + "/a/b/dangling").c_str()));

    EXPECT_TRUE(DeleteFileOrDirectory(tree));
    struct stat status;
    EXPECT_NE(0, lstat(tree.c_str(), &status));
    EXPECT_EQ("kept", ReadText(outside + "/kept.txt"));

    EXPECT_FALSE(DeleteFileOrDirectory(tree));
    EXPECT_NE(0, DeleteFilesAndDirsRecursive(tree));

    // A single file, through the current directory.
    File::SetCurrentDirectory(outside);
    EXPECT_TRUE(DeleteFileOrDirectory("kept.txt"));
    EXPECT_FALSE(IsFileCreated("kept.txt"));
}

TEST_F(FileFixture, MoveFileOrDirectory)
{
    WriteText(m_Temp / "from", "data");
    EXPECT_TRUE(MoveFileOrDirectory(m_Temp / "from", m_Temp / "to"));
    EXPECT_FALSE(IsFileCreated(m_Temp / "from"));
    EXPECT_EQ("data", ReadText(m_Temp / "to"));
    EXPECT_FALSE(MoveFileOrDirectory(m_Temp / "from", m_Temp / "again"));
}

// ---------------------------------------------------------------------------------------
// In use: another process holds an exclusive advisory lock

class LockingChild
{
public:
    // Starts a child that takes an exclusive lock on path and holds it until Release.
    explicit LockingChild(const std::string& path)
    {
        // Two pipes carry one byte each way: the child answers L when it has the lock or E when it
        // failed, then blocks until the parent writes its byte. In each pair index 0 is read and
        // index 1 is written.
        int toChild[2], toParent[2];
        // On failure m_Pid stays -1: Locked is false and Release has nothing to end.
        if (pipe(toChild) != 0 || pipe(toParent) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // The child must drop its copy of the write end; otherwise that copy would keep the
            // pipe open and the read below would not end when the parent dies.
            close(toChild[1]);
            close(toParent[0]);
            int fd = open(path.c_str(), O_RDONLY);
            char ok = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 'L' : 'E';
            if (write(toParent[1], &ok, 1) != 1)
                _exit(2);
            char done;
            ssize_t ignored = read(toChild[0], &done, 1); // until the parent says so (or dies)
            (void)ignored;
            _exit(0);
        }
        close(toChild[0]);
        // With the parent's copy closed, a child that dies without answering ends the read below
        // with 0 bytes instead of blocking it.
        close(toParent[1]);
        m_ToChild = toChild[1];
        char answer = 0;
        // The constructor waits here, so the lock is held or has failed by the time it returns.
        m_Locked = read(toParent[0], &answer, 1) == 1 && answer == 'L';
        close(toParent[0]);
    }

    ~LockingChild() { Release(); }

    bool Locked() const { return m_Locked; }

    void Release()
    {
        // A second call, such as the destructor's after an explicit Release, finds -1 and does
        // nothing.
        if (m_Pid <= 0)
            return;
        char done = 'x';
        ssize_t ignored = write(m_ToChild, &done, 1);
        (void)ignored;
        close(m_ToChild);
        int status = 0;
        // Waits for the child to end, since the kernel drops its lock when its descriptor closes;
        // without this the test could look while the file is still locked.
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
    }

private:
    pid_t m_Pid = -1;
    int m_ToChild = -1;
    bool m_Locked = false;
};

TEST_F(FileFixture, AFileLockedByAnotherProcessIsInUseAndSoAreItsFolders)
{
    std::string outer = m_Temp / "outer";
    std::string inner = outer + "/inner";
    mkdir(outer.c_str(), 0755);
    mkdir(inner.c_str(), 0755);
    std::string locked = inner + "/locked.bin";
    WriteText(locked, "payload");
    WriteText(outer + "/free.bin", "x");

    EXPECT_FALSE(IsFileOrDirectoryInUse(locked));
    EXPECT_FALSE(IsFileOrDirectoryInUse(outer));

    LockingChild child(locked);
    ASSERT_TRUE(child.Locked());
    EXPECT_TRUE(IsFileOrDirectoryInUse(locked));
    EXPECT_TRUE(IsFileOrDirectoryInUse(inner));
    // The lock lies two levels down, so the walk must go through subfolders.
    EXPECT_TRUE(IsFileOrDirectoryInUse(outer));
    EXPECT_FALSE(IsFileOrDirectoryInUse(outer + "/free.bin"));

    child.Release();
    EXPECT_FALSE(IsFileOrDirectoryInUse(locked));
    EXPECT_FALSE(IsFileOrDirectoryInUse(outer));
    EXPECT_FALSE(IsFileOrDirectoryInUse(m_Temp / "missing"));
}

TEST_F(FileFixture, ALockedFileBelowAnIgnoredNameIsNotSeen)
{
    // The folder walk lists like GetFolderContentsAtPath, so ignored names are skipped.
    std::string hidden = m_Temp / ".cache";
    mkdir(hidden.c_str(), 0755);
    WriteText(hidden + "/locked", "x");
    LockingChild child(hidden + "/locked");
    ASSERT_TRUE(child.Locked());
    // A name given directly is not filtered; the rule applies to names met during the walk, so the
    // parent folder appears free.
    EXPECT_TRUE(IsFileOrDirectoryInUse(hidden));
    EXPECT_FALSE(IsFileOrDirectoryInUse(m_Temp.Path()));
}

TEST_F(FileFixture, ALinkBackUpTheTreeIsWalkedOnce)
{
    std::string dir = m_Temp / "dir";
    mkdir(dir.c_str(), 0755);
    WriteText(dir + "/a", "x");
    // The link points back to its own folder, so a walk that did not remember where it had been
    // would go round dir/loop/loop and on.
    ASSERT_EQ(0, symlink(dir.c_str(), (dir + "/loop").c_str()));
    EXPECT_FALSE(IsFileOrDirectoryInUse(dir));

    LockingChild child(dir + "/a");
    ASSERT_TRUE(child.Locked());
    // A link given as the starting point is followed to dir, where the locked file is found.
    EXPECT_TRUE(IsFileOrDirectoryInUse(dir + "/loop"));
}

// Root reads every file, so the check runs in a child process that has given root up (to the
// conventional "nobody" ids) before it looks.
void DropRootPrivileges()
{
    if (geteuid() != 0)
        return;
    const gid_t nobodyGroup = 65534;
    const uid_t nobody = 65534;
    // Groups go first and the user last: once setuid has given up root, the process may no longer
    // change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(nobodyGroup) != 0 || setuid(nobody) != 0)
    {
        perror("dropping root");
        _exit(2);
    }
}

TEST_F(FileFixture, AnUnreadableFileCountsAsInUse)
{
    std::string path = m_Temp / "secret";
    WriteText(path, "x");
    // With mode 0 the open fails for an ordinary user but not for root, hence the change of user
    // in the child.
    chmod(path.c_str(), 0);
    chmod(m_Temp.Path().c_str(), 0755); // the child reaches the file; only the file refuses it
    // The test program's own temporary folder is private to root: the child may pass through it.
    const std::filesystem::path programFolder = std::filesystem::path(m_Temp.Path()).parent_path();
    if (IsProcessTemporaryFolder(programFolder))
        chmod(programFolder.c_str(), 0711);
    const std::vector<std::string> expected{"Failed to open file at path: " + path};
    // The block runs in a child process, so its log has to be captured there. It exits with 0 when
    // the file counts as in use and exactly the expected message was logged; the messages go to
    // stderr to explain a failing run.
    EXPECT_EXIT(
        {
            DropRootPrivileges();
            LogCapture capture;
            const bool inUse = IsFileOrDirectoryInUse(path);
            const std::vector<std::string> messages = capture.Messages();
            for (const std::string& message : messages)
                fprintf(stderr, "logged: %s\n", message.c_str());
            _exit(inUse && messages == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
