#pragma once
// The download cache: one folder per downloaded URL and version under the cache root, an index of
// the entries built on a thread of its own, a space limit with oldest-first eviction, expiry of old
// entries, and temporary folders in which downloads are written before they are published.
//
// An empty Library folder means there is no cache: every path is then empty and nothing is
// written relative to the working directory.
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class Cache
{
public:
    struct CachedFile
    {
        std::string path;
        unsigned int size = 0;
        int version = 0;
        int time = 0;
        bool operator<(const CachedFile& other) const { return time < other.time; }
    };

    Cache();
    ~Cache();

    std::string URLToPath(const std::string& url, int version) const;
    std::string GetFolder(const std::string& name, bool create) const;
    void AddToCache(const std::string& path, int size);
    bool FreeSpace(unsigned int bytes);
    bool ReadCacheIndex(const std::string& name, bool startThread);
    static void* ReadCacheIndexThreaded(void* cache);
    static bool ReadCacheInfoFile(const std::string& folder, int* expiration, int* oldest);
    void WriteCacheInfoFile(bool renewExpiration);

    // Read without the mutex for the writers' quick pre-check (FreeSpace decides under it).
    long long GetBytesUsed() const { return m_BytesUsed; }
    long long GetMaximumBytes() const { return m_MaximumBytes; }
    void SetMaximumBytes(long long bytes) { m_MaximumBytes = bytes; }
    void SetPerApplication(bool perApplication) { m_PerApplication = perApplication; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetName() const { return m_Name; }
    int GetExpirationTime() const { return m_ExpirationTime; }
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    bool IsIndexComplete();
    // Waits for the index thread (tests and shutdown).
    void WaitForIndex();
    std::vector<CachedFile> GetIndex();

private:
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    bool m_PerApplication;
    std::string m_Name;
    int m_ExpirationTime;
    std::atomic<long long> m_BytesUsed; // read without the mutex for the quick pre-check
    long long m_MaximumBytes;
    int m_ExpirationDelay;
    Thread m_Thread;
    Mutex m_Mutex;
    bool m_IndexComplete;
    std::multiset<CachedFile> m_Index;
};

class CachingManager
{
public:
    CachingManager() = default;
    ~CachingManager() { Dispose(); }
    void Reset();
    void Dispose();
    void SetCurrentCache(const std::string& name, long long maximumBytes, bool perApplication);
    Cache& GetCurrentCache() { return *m_Current; }
    static std::string GetTempFolder();
    static void ClearTempFolder();
    static bool MoveTempFolder(const std::string& from, const std::string& to);
    // Returns the bytes written, 0 on failure. A negative time means now.
    static int WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int time = -1);
    static bool ReadInfoFile(const std::string& folder, int* time, std::vector<std::string>* names);

private:
    Cache* m_Current = nullptr;
};

CachingManager& GetCachingManager();
// Frees the manager (tests; the player keeps it for the life of the process).
void CleanupCachingManager();

std::string GetPlatformCachePath();
// Where the Library folder comes from (the platform's search by default; null restores it).
typedef std::string (*LibraryFolderSource)();
void SetLibraryFolderSource(LibraryFolderSource source);
std::string GetCachingManagerPath(const std::string& name, bool create);
int GetFolderSizeRecursive(const std::string& path);

// Seconds since 1970 on the device clock; tests set their own (null restores the system's).
typedef int (*CacheClock)();
void SetCacheClock(CacheClock clock);
int GetCacheTime();

// Marks a file as excluded from device backups: a best-effort user attribute.
void SetNoBackupFlag(const std::string& path);
