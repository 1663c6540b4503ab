/*
 * Keeps downloaded content on disk, with one folder per entry, and tracks its size and age. The
 * manager owns the current Cache; selecting one renews its expiry file and starts a thread that
 * walks the folder, deletes expired entries and adds the others to an index ordered by time.
 * FreeSpace later evicts from the old end of that index. The thread and its callers share the
 * index, the byte count and the completion flag under the cache's mutex. Both the cache folder and
 * each entry keep their facts in a small text file of the same name, told apart by the sign of its
 * first line.
 */
#include "Runtime/Misc/CachingManager.h"

#include <sys/xattr.h>

#include <cstdio>
#include <ctime>

#include "Platform/SearchPaths/SearchPaths.h"
#include "PlatformDependent/CommonWebPlugin/Verification.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/QuarnGUID.h"
#include "Runtime/Utilities/Word.h"

namespace
{
CacheClock s_Clock = nullptr;
LibraryFolderSource s_LibraryFolder = nullptr;
CachingManager* s_Manager = nullptr;
const char kInfoFileName[] = "__info";
const char kLockFileName[] = "__lock";
const int kDefaultExpirationDelay = 12960000; // 150 days

// Empty lines are dropped, so a line's position counts only the lines with text.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ReadInfoLines(const std::string& folder, std::vector<std::string>& lines)
{
    TempString text;
    if (!ReadStringFromFile(&text, AppendPathName(folder, kInfoFileName)))
        return false;
    lines = SplitLines(std::string(text.data(), text.size()));
    return true;
}

bool WriteWholeInfoFile(const std::string& folder, const std::string& text)
{
    File file;
    const std::string path = AppendPathName(folder, kInfoFileName);
    if (!file.Open(path, File::kWritePermission, File::kSilentReturnOnOpenFail | File::kRetryOnOpenFail))
        return false;
    // The attribute attaches to an existing path, so this has to follow the open. Its outcome does
    // not affect the result.
    SetNoBackupFlag(path);
    const bool written = file.Write(text.data(), int(text.size()));
    file.Close();
    return written;
}
} // namespace

void SetCacheClock(CacheClock clock)
{
    s_Clock = clock;
}

int GetCacheTime()
{
    return s_Clock != nullptr ? s_Clock() : int(time(nullptr));
}

void SetNoBackupFlag(const std::string& path)
{
    const char value = 1;
    // Best effort: file systems without user attributes refuse it, and that is no failure.
    setxattr(path.c_str(), "user.quarn.nobackup", &value, 1, 0);
}

void SetLibraryFolderSource(LibraryFolderSource source)
{
    s_LibraryFolder = source;
}

std::string GetPlatformCachePath()
{
    const std::string library = s_LibraryFolder != nullptr ? s_LibraryFolder() : SearchPathForDirectory(kSearchPathLibraryDirectory);
    if (library.empty())
        return std::string();
    return AppendPathName(library, "QuarnCache");
}

std::string GetCachingManagerPath(const std::string& name, bool create)
{
    const std::string root = GetPlatformCachePath();
    if (root.empty())
        return std::string();
    // An empty name without create just asks for the root. With create set it goes on, so that the
    // folder gets made.
    if (name.empty() && !create)
        return root;
    const std::string path = AppendPathName(root, name);
    // With create set, a returned path means the folder could be made; without it the path may
    // name nothing on disk.
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

int GetFolderSizeRecursive(const std::string& path)
{
    if (!IsDirectoryCreated(path))
        return 0;
    std::set<std::string> contents;
    if (!GetFolderContentsAtPath(path, contents))
        return 0;
    unsigned int size = 0;
    for (const std::string& item : contents)
    {
        if (IsDirectoryCreated(item))
            size += (unsigned int)GetFolderSizeRecursive(item);
        else
            size += (unsigned int)GetFileLength(item);
    }
    return int(size);
}

// ---- Cache -------------------------------------------------------------------------------------

Cache::Cache()
    : m_PerApplication(true), m_ExpirationTime(2147483647), m_BytesUsed(0), m_MaximumBytes(0),
      m_ExpirationDelay(kDefaultExpirationDelay), m_IndexComplete(false)
{
}

Cache::~Cache()
{
    {
        // The index thread polls this flag and stops once it is true. The lock is released before
        // the wait below, because the thread needs the mutex to finish and would otherwise block
        // forever.
        Mutex::AutoLock lock(m_Mutex);
        m_IndexComplete = true;
    }
    // The thread works on this object's members, so it must have ended before they are destroyed.
    m_Thread.WaitForExit(true);
}

bool Cache::IsIndexComplete()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IndexComplete;
}

void Cache::WaitForIndex()
{
    m_Thread.WaitForExit();
}

std::vector<Cache::CachedFile> Cache::GetIndex()
{
    Mutex::AutoLock lock(m_Mutex);
    // A copy, oldest first, which the caller can walk without the mutex while the thread goes on
    // inserting.
    return std::vector<CachedFile>(m_Index.begin(), m_Index.end());
}

std::string Cache::URLToPath(const std::string& url, int version) const
{
    // Only the file name takes part, without its query: the same file from two hosts or folders
    // shares one entry.
    std::string text = GetLastPathNameComponent(url);
    // Without a '?' the search gives npos and the whole name stays.
    text = text.substr(0, text.find('?'));
    if (m_PerApplication)
        text += ""; // the application's own string: nothing fills it on this player
    // Version 0 adds nothing, so "pack" and "pack" at version 3 are hashed as different texts, the
    // latter ending in "@3".
    if (version != 0)
        text += "@" + std::to_string(version);
    return GenerateHash(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string Cache::GetFolder(const std::string& name, bool create) const
{
    if (name.empty())
        return GetCachingManagerPath(m_Name, create);
    return GetCachingManagerPath(AppendPathName(m_Name, name), create);
}

void Cache::AddToCache(const std::string& path, int size)
{
    // Stays 0 when the entry's info file gives no time. Such an entry skips the expiry test and
    // sorts to the front of the index, which makes it the first to be evicted.
    int time = 0;
    CachingManager::ReadInfoFile(path, &time, nullptr);
    // With the default delay of 12960000 and a clock at 20000000, entries stamped 1 to 7039999 are
    // deleted and never indexed.
    if (time >= 1 && time < GetCacheTime() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(path);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    m_BytesUsed += (long long)size;
    CachedFile file;
    file.path = path;
    file.size = (unsigned int)size;
    const std::string last = GetLastPathNameComponent(path);
    const size_t at = last.rfind('@');
    // "x@7" gives 7; a folder name without '@' counts as version 0.
    file.version = at == std::string::npos ? 0 : int(StringToInt(last.substr(at + 1)));
    file.time = time;
    // Entries compare by time alone, so the index is a multiset: a plain set would drop the second
    // of two entries with the same time.
    m_Index.insert(file);
}

bool Cache::FreeSpace(unsigned int bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    // With a maximum of 100, 80 used and 30 asked for, only 20 are left, so eviction runs until 30
    // are free or the index ends.
    auto fits = [&] { return m_MaximumBytes - m_BytesUsed >= (long long)bytes; };
    for (auto it = m_Index.begin(); !fits() && it != m_Index.end();)
    {
        // Steps on before the erase, which invalidates only the iterator of the erased entry.
        auto current = it++;
        // A folder that is already gone only needs its bytes given back. One that is in use or
        // cannot be deleted stays indexed and counted, and the walk moves to the next oldest.
        if (!IsDirectoryCreated(current->path) ||
            (!IsFileOrDirectoryInUse(current->path) && DeleteFileOrDirectory(current->path)))
        {
            m_BytesUsed -= current->size;
            m_Index.erase(current);
        }
    }
    return fits();
}

bool Cache::ReadCacheIndex(const std::string& name, bool startThread)
{
    m_Name = name;
    // The fallback for a cache without a readable info file; the read below overwrites it when
    // there is one.
    m_ExpirationTime = GetCacheTime() + m_ExpirationDelay;
    ReadCacheInfoFile(GetFolder("", false), &m_ExpirationTime, nullptr);
    if (!startThread)
    {
        Mutex::AutoLock lock(m_Mutex);
        // Without the thread the index is not built, only declared complete so that nobody waits
        // for it.
        m_IndexComplete = true;
        return true;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        // Must be false before the thread starts, since the thread takes true as a request to stop
        // and would index nothing.
        m_IndexComplete = false;
        m_BytesUsed = 0;
        m_Index.clear();
    }
    m_Thread.Run(ReadCacheIndexThreaded, this, 0, -1);
    return true;
}

void* Cache::ReadCacheIndexThreaded(void* argument)
{
    Cache& cache = *static_cast<Cache*>(argument);
    const std::string folder = cache.GetFolder("", false);
    std::set<std::string> contents;
    if (!folder.empty())
        GetFolderContentsAtPath(folder, contents);
    for (const std::string& path : contents)
    {
        // The completion flag doubles as the stop signal set by the destructor.
        if (cache.IsIndexComplete())
            break;
        // Plain files beside the entries, such as the cache's own info file, are not entries.
        if (IsDirectoryCreated(path))
            cache.AddToCache(path, GetFolderSizeRecursive(path));
        if (cache.m_Thread.IsQuitSignaled())
            break;
    }
    // Held across the write and the flag, so whoever sees the index complete also finds the info
    // file already dealt with. WriteCacheInfoFile takes the same mutex again, which needs a Mutex
    // that its owner can lock twice.
    Mutex::AutoLock lock(cache.m_Mutex);
    cache.WriteCacheInfoFile(false);
    cache.m_IndexComplete = true;
    return nullptr;
}

bool Cache::ReadCacheInfoFile(const std::string& folder, int* expiration, int* oldest)
{
    std::vector<std::string> lines;
    if (folder.empty() || !ReadInfoLines(folder, lines) || lines.empty())
        return false;
    if (expiration != nullptr)
        *expiration = int(StringToInt(lines[0]));
    if (lines.size() == 1)
        return true;
    // The expiration has been handed out by now, so a false result can still come with a changed
    // expiration.
    if (StringToInt(lines[1]) < 1 || lines.size() < 3)
        return false;
    if (oldest != nullptr)
        *oldest = int(StringToInt(lines[2]));
    return true;
}

void Cache::WriteCacheInfoFile(bool renewExpiration)
{
    const std::string folder = GetFolder("", false);
    if (folder.empty() || !IsDirectoryCreated(folder))
        return;
    Mutex::AutoLock lock(m_Mutex);
    if (renewExpiration)
        m_ExpirationTime = GetCacheTime() + m_ExpirationDelay;
    // The index is sorted by time, so its first entry is the oldest; 0 stands for an empty index.
    const int oldest = m_Index.empty() ? 0 : m_Index.begin()->time;
    char text[96];
    // Each 64-bit number takes at most 20 digits, so the text needs no more than 45 bytes with its
    // terminator.
    snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", (unsigned long long)(long long)m_ExpirationTime, 1,
             (unsigned long long)(long long)oldest);
    WriteWholeInfoFile(folder, text);
}

// ---- Manager -----------------------------------------------------------------------------------

CachingManager& GetCachingManager()
{
    if (s_Manager == nullptr)
    {
        s_Manager = QUARN_NEW(CachingManager, kMemFile)();
        // Reset selects the first cache; until then GetCurrentCache would dereference null.
        s_Manager->Reset();
    }
    return *s_Manager;
}

void CleanupCachingManager()
{
    if (s_Manager != nullptr)
        QUARN_DELETE(s_Manager, kMemFile);
}

void CachingManager::Reset()
{
    Dispose();
    SetCurrentCache("Shared", 9223372036854775807LL, false);
    ClearTempFolder();
}

void CachingManager::Dispose()
{
    // Reset gets here twice, directly and through SetCurrentCache, so this test counts on
    // QUARN_DELETE leaving the pointer null.
    if (m_Current != nullptr)
        QUARN_DELETE(m_Current, kMemFile);
}

void CachingManager::SetCurrentCache(const std::string& name, long long maximumBytes, bool perApplication)
{
    Dispose();
    m_Current = QUARN_NEW(Cache, kMemFile)();
    const std::string folder = GetCachingManagerPath(name, false);
    if (!folder.empty() && IsDirectoryCreated(folder))
    {
        // The name comes first because WriteCacheInfoFile finds its folder through it. The renewed
        // expiry must be on disk before ReadCacheIndex below, which reads it back.
        m_Current->SetName(name);
        m_Current->WriteCacheInfoFile(true);
    }
    m_Current->SetMaximumBytes(maximumBytes);
    m_Current->SetPerApplication(perApplication);
    m_Current->ReadCacheIndex(name, true);
}

std::string CachingManager::GetTempFolder()
{
    // A fresh GUID per call keeps simultaneous downloads in separate folders.
    QuarnGUID guid;
    guid.Init();
    return GetCachingManagerPath(AppendPathName("Temp", GUIDToString(guid)), true);
}

void CachingManager::ClearTempFolder()
{
    const std::string root = GetCachingManagerPath("", false);
    if (root.empty())
        return;
    const std::string temp = AppendPathName(root, "Temp");
    std::set<std::string> contents;
    if (!IsDirectoryCreated(temp) || !GetFolderContentsAtPath(temp, contents))
        return;
    for (const std::string& item : contents)
    {
        // A folder survives only when it has a lock file and is also in use; leftovers of finished
        // or broken downloads fail one of the two.
        if (!IsFileCreated(AppendPathName(item, kLockFileName)) || !IsFileOrDirectoryInUse(item))
            DeleteFileOrDirectory(item);
    }
}

bool CachingManager::MoveTempFolder(const std::string& from, const std::string& to)
{
    return MoveFileOrDirectory(from, to);
}

int CachingManager::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int time)
{
    // The leading -1 marks an entry's file, and ReadInfoFile refuses a first value of 0 or more.
    // Names "a" and "b" at time 100 give the lines -1, 100, 2, a, b and a result of 13 bytes.
    std::string text = "-1\n" + std::to_string(time < 0 ? GetCacheTime() : time) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    return WriteWholeInfoFile(folder, text) ? int(text.size()) : 0;
}

bool CachingManager::ReadInfoFile(const std::string& folder, int* time, std::vector<std::string>* names)
{
    std::vector<std::string> lines;
    if (!ReadInfoLines(folder, lines) || lines.empty() || StringToInt(lines[0]) >= 0)
        return false;
    if (lines.size() < 2)
        return false;
    // Delivered before the remaining checks, so AddToCache gets the time even from a file that is
    // cut off after it.
    if (time != nullptr)
        *time = int(StringToInt(lines[1]));
    if (lines.size() < 3)
        return false;
    if (names == nullptr)
        return true;
    const long count = StringToInt(lines[2]);
    // The count comes from a file: never sized beyond the lines that are there.
    const size_t available = lines.size() - 3;
    names->assign(count > 0 ? std::min(size_t(count), available) : 0, std::string());
    if (lines.size() < 4)
        return false;
    if (count < 1)
        return true;
    for (size_t i = 0; i < names->size(); i++)
        (*names)[i] = lines[3 + i];
    // A count of 5 with two lines present fills two names and returns false.
    return size_t(count) <= available;
}
