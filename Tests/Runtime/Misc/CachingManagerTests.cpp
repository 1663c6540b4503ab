/*
 * Exercises the download cache against a fresh library folder and a fake clock. Entries come into
 * being in two ways: MakeEntry lays folders out by hand for the index and eviction tests, while
 * Download feeds a container built in memory through a QuarnWebStream, which publishes the entry.
 * The tests then read data and info files back from disk and compare them byte for byte. Index
 * building and decompression run on threads of their own, so results are read after WaitForIndex
 * or WaitForThreadDecompression.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/SearchPaths/SearchPaths.h"
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/QuarnWebStream.h"
#include "PlatformDependent/CommonWebPlugin/Verification.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Support/ContainerScenarios.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The time the cache sees through TestClock. SetUp puts it back to the same value, so tests can
// work with exact ages and exact info file text.
int s_Now = 1700000000;
int TestClock() { return s_Now; }

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A child process that holds an exclusive lock on a file until the test lets it go.
class LockHolder
{
public:
    // The child reports through the first pipe once it has the lock, and the constructor blocks
    // until that byte arrives. A test can therefore count on the lock from the next statement on.
    explicit LockHolder(const std::string& path)
    {
        int ready[2];
        EXPECT_EQ(0, pipe(ready));
        EXPECT_EQ(0, pipe(m_Release));
        m_Child = fork();
        if (m_Child == 0)
        {
            // The lock file is created if absent: MakeEntry writes none.
            const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
            flock(fd, LOCK_EX);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            // The child blocks here with the file still open. The lock lasts as long as that
            // descriptor, so it ends with the process.
            if (read(m_Release[0], &byte, 1) < 0)
                _exit(1);
            // _exit skips the exit handlers and unflushed stream buffers inherited from the test
            // process, which would otherwise run or be written a second time.
            _exit(0);
        }
        char byte;
        EXPECT_EQ(1, read(ready[0], &byte, 1));
        close(ready[0]);
        close(ready[1]);
    }
    ~LockHolder()
    {
        char byte = 1;
        EXPECT_EQ(1, write(m_Release[1], &byte, 1));
        // Sending the byte is not enough: only when the child has ended is the lock certain to be
        // gone. The wait also reaps the child.
        waitpid(m_Child, nullptr, 0);
        close(m_Release[0]);
        close(m_Release[1]);
    }

private:
    pid_t m_Child;
    int m_Release[2];
};

class CachingManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place, so it needs a writable string rather than a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-cache-XXXXXX").string();
        m_Library = mkdtemp(pattern.data());
        SearchPathRoots roots;
        roots.library = m_Library;
        SetSearchPathRoots(roots);
        SetCacheClock(TestClock);
        s_Now = 1700000000;
        InitializeQuarnWebStreams();
        CacheDownloadBuffers::StaticInitialize();
    }
    void TearDown() override
    {
        // Streams, buffers and the manager are shut down while the search roots still name the
        // test's folder. The folder itself is deleted last, after everything that may use files in
        // it.
        CleanupQuarnWebStreams();
        CacheDownloadBuffers::StaticDestroy();
        CleanupCachingManager();
        ResetSearchPathRoots();
        SetCacheClock(nullptr);
        DeleteFileOrDirectory(m_Library);
    }

    std::string Root() const { return AppendPathName(m_Library, "QuarnCache"); }
    std::string Shared() const { return AppendPathName(Root(), "Shared"); }

    // An entry folder with one data file of the given size and an info file with the given time.
    std::string MakeEntry(const std::string& name, int time, int size)
    {
        const std::string folder = AppendPathName(Shared(), name);
        CreateDirectoryRecursive(folder);
        WriteAll(AppendPathName(folder, "data"), std::string(size_t(size), 'x'));
        // The info file counts towards the entry's size. With a ten-digit time it has 21 bytes (3
        // + 11 + 2 + 5), so a size of 1000 makes an entry of 1021 bytes.
        CachingManager::WriteInfoFile(folder, {"data"}, time);
        return folder;
    }

    std::string m_Library;
};
} // namespace

TEST_F(CachingManagerTest, EntryNamesHashTheFileNameWithoutQueryAndTheVersion)
{
    Cache cache;
    cache.SetPerApplication(false);
    auto hash = [](const std::string& text) {
        return GenerateHash(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    };
    // Version 0 hashes the bare file name; another version, negative ones included, is appended
    // after an "@" first.
    EXPECT_EQ(hash("level.bundle"), cache.URLToPath("http://a.example/x/level.bundle?v=1", 0));
    EXPECT_EQ(hash("level.bundle@3"), cache.URLToPath("http://a.example/x/level.bundle", 3));
    EXPECT_EQ(hash("level.bundle@-2"), cache.URLToPath("http://a.example/x/level.bundle", -2));
    // A "?" before the last "/" belongs to the query too, but the file name is cut first.
    EXPECT_EQ(hash("b"), cache.URLToPath("http://a.example/a?x=/b", 0));
    EXPECT_EQ(hash("plain"), cache.URLToPath("plain", 0));
    // Two hosts and two folders share an entry for the same file name; two versions do not.
    EXPECT_EQ(cache.URLToPath("http://a.example/level.bundle", 0), cache.URLToPath("http://b.example/level.bundle", 0));
    EXPECT_EQ(cache.URLToPath("http://a.example/x/level.bundle", 0), cache.URLToPath("http://a.example/level.bundle", 0));
    EXPECT_NE(cache.URLToPath("http://a.example/level.bundle", 0), cache.URLToPath("http://a.example/level.bundle", 3));
    // The name has 40 characters even for a one-letter file, so its length does not depend on the
    // URL.
    EXPECT_EQ(40u, cache.URLToPath("x", 0).size());
}

TEST_F(CachingManagerTest, InfoFilesAreWrittenAndReadExactly)
{
    const std::string folder = AppendPathName(m_Library, "entry");
    CreateDirectory(folder);
    // The result is the number of bytes written: 3 for "-1", 5 for "1234", 2 for the count, 2 for
    // "a" and 6 for "sub/b", line ends included, make 18.
    EXPECT_EQ(18, CachingManager::WriteInfoFile(folder, {"a", "sub/b"}, 1234));
    EXPECT_EQ("-1\n1234\n2\na\nsub/b\n", ReadAll(AppendPathName(folder, "__info")));

    struct Case
    {
        const char* text;
        bool withNames;
        bool result;
        int time;
        std::vector<std::string> names;
    };
    // The rows pin down what a failed read leaves behind. Blank lines before the names are skipped
    // and names beyond the count ignored. A count larger than the names present fails but still
    // hands over the time and the names found, even for a count of 2000000000. A count of 0 fails
    // only when names are asked for, and a first line other than -1 fails before the time is set.
    const Case cases[] = {
        {"-1\n50\n2\na\nb\n", true, true, 50, {"a", "b"}},
        {"-1\n\n50\n\n2\na\nb\nc\n", true, true, 50, {"a", "b"}},
        {"-1\n50\n3\na\nb\n", true, false, 50, {"a", "b"}},
        {"-1\n50\n0\n", true, false, 50, {}},
        {"-1\n50\n0\n", false, true, 50, {}},
        {"1\n50\n0\nx\n", false, false, 0, {}},
        {"-1\n", false, false, 0, {}},
        {"-1\n50\n", false, false, 50, {}},
        {"-1\n50\n2000000000\na\n", true, false, 50, {"a"}},
    };
    for (const Case& c : cases)
    {
        WriteAll(AppendPathName(folder, "__info"), c.text);
        int time = 0;
        std::vector<std::string> names;
        // Rows without names pass a null pointer, so the local vector stays empty and matches
        // their empty list.
        EXPECT_EQ(c.result, CachingManager::ReadInfoFile(folder, &time, c.withNames ? &names : nullptr)) << c.text;
        EXPECT_EQ(c.time, time) << c.text;
        EXPECT_EQ(c.names, names) << c.text;
    }

    // The second line is 0 here, where the cache info file checked in the index test has 1.
    WriteAll(AppendPathName(folder, "__info"), "99\n0\n5\n");
    int expiration = 0, oldest = 0;
    EXPECT_FALSE(Cache::ReadCacheInfoFile(folder, &expiration, &oldest));
    EXPECT_EQ(99, expiration) << "an invalid cache info file still gives its first line";
}

TEST_F(CachingManagerTest, IndexIsBuiltOnItsThreadAndExpiredEntriesGo)
{
    // The limit is inclusive: an entry exactly this old stays, one that is a second older is
    // deleted from disk while the index is built.
    const int delay = 12960000;
    MakeEntry("b-exactly-delay", s_Now - delay, 30);
    MakeEntry("a-second-older", s_Now - delay - 1, 40);
    MakeEntry("c-no-time", 0, 10);
    MakeEntry("d-new", s_Now - 5, 20);
    WriteAll(AppendPathName(Shared(), "stray-file"), "ignored");

    CachingManager& manager = GetCachingManager();
    Cache& cache = manager.GetCurrentCache();
    // The index is filled on another thread, so neither its records nor the deletions can be
    // checked before this returns.
    cache.WaitForIndex();
    EXPECT_TRUE(cache.IsIndexComplete());
    const std::vector<Cache::CachedFile> index = cache.GetIndex();
    // Records run from the oldest time to the newest, whatever the folder names. A time of 0 sorts
    // first but does not count as expired, and the stray file gets no record.
    ASSERT_EQ(3u, index.size());
    EXPECT_EQ("c-no-time", GetLastPathNameComponent(index[0].path));
    EXPECT_EQ("b-exactly-delay", GetLastPathNameComponent(index[1].path));
    EXPECT_EQ("d-new", GetLastPathNameComponent(index[2].path));
    EXPECT_FALSE(IsDirectoryCreated(AppendPathName(Shared(), "a-second-older")));
    // Sizes are the folders' files, info files included.
    EXPECT_EQ(index[0].size + index[1].size + index[2].size, (unsigned long long)cache.GetBytesUsed());
    // The info file has 21 bytes, so this entry takes 51. With 22 for the entry without a time and
    // 41 for the new one, the cache uses 114 bytes.
    EXPECT_EQ(30 + ReadAll(AppendPathName(index[1].path, "__info")).size(), index[1].size);
    char expected[64];
    // The first line is the current time plus the delay, 1712960000. The last is 0 because the
    // first record is the entry without a time.
    snprintf(expected, sizeof(expected), "%d\n1\n0\n", s_Now + delay);
    EXPECT_EQ(expected, ReadAll(AppendPathName(Shared(), "__info"))) << "the oldest time is that of the first record";
}

TEST_F(CachingManagerTest, FreeSpaceEvictsOldestFirstAndPassesOverEntriesInUse)
{
    // Named against their age, so that the listing order is not the index order.
    const std::string oldest = MakeEntry("e4", s_Now - 40, 1000);
    const std::string held = MakeEntry("e3", s_Now - 30, 1000);
    const std::string third = MakeEntry("e2", s_Now - 20, 1000);
    const std::string newest = MakeEntry("e1", s_Now - 10, 1000);
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitForIndex();
    const long long used = cache.GetBytesUsed();
    const long long entry = used / 4;
    // Each entry takes 1021 bytes, so the limit becomes 4084 and the cache is exactly full. A
    // request for 0 bytes fits already and evicts nothing.
    cache.SetMaximumBytes(used);
    EXPECT_TRUE(cache.FreeSpace(0));
    EXPECT_EQ(4u, cache.GetIndex().size());

    // Declared in the test body, the holder is destroyed before TearDown deletes the library
    // folder.
    LockHolder lock(AppendPathName(held, "__lock"));
    // 2042 bytes are wanted. The oldest entry goes, the locked one is passed over, the third goes,
    // and the 2042 bytes left plus the request meet the limit of 4084.
    EXPECT_TRUE(cache.FreeSpace(unsigned(entry * 2)));
    EXPECT_FALSE(IsDirectoryCreated(oldest));
    EXPECT_TRUE(IsDirectoryCreated(held));
    EXPECT_FALSE(IsDirectoryCreated(third));
    EXPECT_TRUE(IsDirectoryCreated(newest)) << "eviction stops as soon as the request fits";
    EXPECT_EQ(used - 2 * entry, cache.GetBytesUsed());
    // Room for 4084 bytes would need an empty cache, which the locked entry prevents.
    EXPECT_FALSE(cache.FreeSpace(unsigned(used)));
    EXPECT_TRUE(IsDirectoryCreated(held));
}

TEST_F(CachingManagerTest, ClearTempFolderSparesAFolderWhoseLockIsHeld)
{
    const std::string held = AppendPathName(AppendPathName(Root(), "Temp"), "held");
    const std::string unheld = AppendPathName(AppendPathName(Root(), "Temp"), "unheld");
    const std::string noLock = AppendPathName(AppendPathName(Root(), "Temp"), "nolock");
    for (const std::string& folder : {held, unheld, noLock})
        CreateDirectoryRecursive(folder);
    // A lock file that nobody has locked does not protect its folder: the lock counts, not the
    // file's presence.
    WriteAll(AppendPathName(unheld, "__lock"), "");
    WriteAll(AppendPathName(noLock, "data"), "x");
    LockHolder lock(AppendPathName(held, "__lock"));
    CachingManager::ClearTempFolder();
    EXPECT_TRUE(IsDirectoryCreated(held));
    EXPECT_FALSE(IsDirectoryCreated(unheld));
    EXPECT_FALSE(IsDirectoryCreated(noLock));
}

TEST_F(CachingManagerTest, EmptyLibraryFolderMeansNoCache)
{
    SetLibraryFolderSource([] { return std::string(); });
    EXPECT_EQ("", GetPlatformCachePath());
    EXPECT_EQ("", GetCachingManagerPath("Shared", true));
    EXPECT_EQ("", CachingManager::GetTempFolder());
    EXPECT_FALSE(IsDirectoryCreated("QuarnCache")) << "nothing relative to the working directory";
    // A caching download then stays in memory.
    StreamHeaderFields fields;
    // 24 is the size of the container before compression: 4 bytes ahead of the directory, 10 for
    // the record of a one-letter name and 10 of content.
    fields.entries = {{0, 24}};
    const Bytes bytes = MakeStream(fields, LzmaCompress(MakeContainerData({{"a", Bytes(10, 1)}})));
    QuarnWebStream* stream = QUARN_NEW(QuarnWebStream, kMemFile)("http://host/a.bundle", 0, 0u);
    stream->Retain();
    stream->FeedDownloadData(bytes.data(), int(bytes.size()), true);
    stream->WaitForThreadDecompression();
    EXPECT_EQ("", stream->GetError());
    EXPECT_EQ("", stream->GetCacheURL());
    stream->Release();
    // SetUp and TearDown do not call SetLibraryFolderSource, so the test withdraws its own source.
    SetLibraryFolderSource(nullptr);
}

namespace
{
Bytes CachedContainer(bool compressed, const std::vector<ContainerFile>& files)
{
    StreamHeaderFields fields;
    fields.signature = compressed ? "QuarnWeb" : "QuarnRaw";
    const Bytes data = MakeContainerData(files);
    // The entry gives the size of the data before compression, for both signatures.
    fields.entries = {{0, uint32_t(data.size())}};
    return MakeStream(fields, compressed ? LzmaCompress(data) : data);
}

// Runs a whole download in one call and returns its error, empty on success. The version is 0, so
// callers find the entry with URLToPath(url, 0).
std::string Download(const Bytes& bytes, const char* url, unsigned int crc = 0)
{
    QuarnWebStream* stream = QUARN_NEW(QuarnWebStream, kMemFile)(url, 0, crc);
    stream->Retain();
    stream->FeedDownloadData(bytes.data(), int(bytes.size()), true);
    stream->WaitForThreadDecompression();
    const std::string error = stream->GetError();
    if (error.empty())
    {
        // A stream that fell back to memory also ends without an error, but its cache URL is
        // empty. This check tells the two apart.
        EXPECT_EQ(url, stream->GetCacheURL()) << "stayed a cached download";
    }
    stream->Release();
    return error;
}

// The CRC runs over the files' contents in list order, without header, directory or names, so a
// compressed and a raw container of the same files share one value.
unsigned int CRCOf(const std::vector<ContainerFile>& files)
{
    unsigned int crc = CRCBegin();
    for (const ContainerFile& file : files)
        crc = CRCFeed(crc, file.bytes.data(), file.bytes.size());
    return CRCDone(crc);
}
} // namespace

TEST_F(CachingManagerTest, DownloadsArePublishedIntoTheCache)
{
    const std::vector<ContainerFile> files = {{"level0", MakePatternBytes(200000, 1)}, {"shared0", MakePatternBytes(150000, 2)}};
    for (bool compressed : {true, false})
    {
        // A new capture for each pass, so the message found below belongs to this URL.
        LogCapture log;
        const char* url = compressed ? "http://host/c.bundle" : "http://host/r.bundle";
        ASSERT_EQ("", Download(CachedContainer(compressed, files), url, CRCOf(files)));
        Cache& cache = GetCachingManager().GetCurrentCache();
        const std::string entry = cache.GetFolder(cache.URLToPath(url, 0), false);
        EXPECT_EQ(std::string(files[0].bytes.begin(), files[0].bytes.end()), ReadAll(AppendPathName(entry, "level0")));
        EXPECT_EQ(std::string(files[1].bytes.begin(), files[1].bytes.end()), ReadAll(AppendPathName(entry, "shared0")));
        char info[64];
        // The time in the info file is the fake clock's, which makes the whole text predictable.
        snprintf(info, sizeof(info), "-1\n%d\n2\nlevel0\nshared0\n", s_Now);
        EXPECT_EQ(info, ReadAll(AppendPathName(entry, "__info")));
        EXPECT_FALSE(IsFileCreated(AppendPathName(entry, "__lock")));
        EXPECT_NE(std::string::npos, log.ConsoleText().find(std::string(url) + " cached to " + entry + "\n"));
    }
    EXPECT_EQ(2u, GetCachingManager().GetCurrentCache().GetIndex().size());
}

TEST_F(CachingManagerTest, FailedDownloadsLeaveTheEarlierEntryInPlace)
{
    const std::vector<ContainerFile> files = {{"level0", MakePatternBytes(1000, 1)}};
    const char* url = "http://host/c.bundle";
    ASSERT_EQ("", Download(CachedContainer(true, files), url));
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string entry = cache.GetFolder(cache.URLToPath(url, 0), false);

    const Bytes good = CachedContainer(true, files);
    // One byte short of the complete stream is enough to be refused.
    EXPECT_EQ("Bad file length.", Download(Bytes(good.begin(), good.end() - 1), url));
    char text[160];
    snprintf(text, sizeof(text), "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
             CRCOf(files) ^ 1u, CRCOf(files));
    // Flipping the lowest bit gives a value that is certain to differ from the real CRC.
    EXPECT_EQ(text, Download(good, url, CRCOf(files) ^ 1u)) << "a cached download checks its CRC";
    EXPECT_EQ(std::string(files[0].bytes.begin(), files[0].bytes.end()), ReadAll(AppendPathName(entry, "level0")));

    // Unsafe names never reach the file system.
    EXPECT_EQ("Invalid Quarn Web File (Can't read Directory).",
              Download(CachedContainer(false, {{"../escape", Bytes(10, 1)}}), "http://host/bad.bundle"));
    // Joined to a download's own folder inside Temp, "../escape" would land directly in Temp.
    EXPECT_FALSE(IsFileCreated(AppendPathName(AppendPathName(Root(), "Temp"), "escape")));
    std::set<std::string> temp;
    GetFolderContentsAtPath(AppendPathName(Root(), "Temp"), temp);
    EXPECT_TRUE(temp.empty()) << "temporary folders of failed downloads are removed";
}

TEST_F(CachingManagerTest, CacheWithoutRoomFallsBackToMemory)
{
    // With a limit of 100 bytes, even an empty cache has no room for the 5000-byte file.
    GetCachingManager().SetCurrentCache("Shared", 100, false);
    GetCachingManager().GetCurrentCache().WaitForIndex();
    for (bool compressed : {true, false})
    {
        const Bytes bytes = CachedContainer(compressed, {{"level0", MakePatternBytes(5000, 1)}});
        // Download is not used here because it expects a cached URL on success.
        QuarnWebStream* stream = QUARN_NEW(QuarnWebStream, kMemFile)("http://host/big.bundle", 0, 0u);
        stream->Retain();
        stream->FeedDownloadData(bytes.data(), int(bytes.size()), true);
        stream->WaitForThreadDecompression();
        EXPECT_EQ("", stream->GetError()) << compressed;
        EXPECT_EQ("", stream->GetCacheURL()) << compressed;
        // Storage in memory depends on the stream's kind, and the type is read through this
        // pointer, so a null one ends the test here.
        ASSERT_NE(nullptr, stream->GetStorage());
        EXPECT_EQ(compressed ? kCompressedFileStreamMemory : kUncompressedFileStream, stream->GetStorage()->GetType());
        stream->Release();
    }
}

TEST_F(CachingManagerTest, FilesListedAgainstTheirDataOrderAreWrittenWhole)
{
    // The directory names the second file first; chunks then end one file and begin the next in
    // the order opposite to the directory's.
    const std::vector<ContainerFile> files = {{"a", MakePatternBytes(200000, 3)}, {"b", MakePatternBytes(150000, 4)}};
    Bytes data = MakeContainerData(files);
    // Each directory record of a one-letter name takes 10 bytes, at 4 to 13 and 14 to 23. Swapping
    // them leaves the contents where they were, and works because both records have the same
    // length.
    std::swap_ranges(data.begin() + 4, data.begin() + 14, data.begin() + 14);
    for (bool compressed : {true, false})
    {
        StreamHeaderFields fields;
        fields.signature = compressed ? "QuarnWeb" : "QuarnRaw";
        fields.entries = {{0, uint32_t(data.size())}};
        const char* url = compressed ? "http://host/swapped-c.bundle" : "http://host/swapped-r.bundle";
        ASSERT_EQ("", Download(MakeStream(fields, compressed ? LzmaCompress(data) : data), url)) << url;
        Cache& cache = GetCachingManager().GetCurrentCache();
        const std::string entry = cache.GetFolder(cache.URLToPath(url, 0), false);
        for (const ContainerFile& file : files)
            EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), ReadAll(AppendPathName(entry, file.name))) << url << " " << file.name;
    }

    // A file of no bytes is there too, as its info file lists it.
    const char* url = "http://host/empty.bundle";
    // The empty file sits between two others, so the writer has to step over it within a single
    // chunk of data.
    ASSERT_EQ("", Download(CachedContainer(false, {{"x", Bytes(10, 1)}, {"empty", Bytes()}, {"y", Bytes(10, 2)}}), url));
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string entry = cache.GetFolder(cache.URLToPath(url, 0), false);
    EXPECT_TRUE(IsFileCreated(AppendPathName(entry, "empty")));
    // The file after the empty one must still get its own bytes.
    EXPECT_EQ(std::string(10, '\x02'), ReadAll(AppendPathName(entry, "y")));
}
