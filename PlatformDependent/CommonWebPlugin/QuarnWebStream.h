#pragma once
// Turns the bytes of a downloading container into stored container data while the download
// runs: received bytes go into pooled 131,072-byte buffers, one decompression thread per stream
// parses the stream header, creates the storage and feeds it; the main thread tracks once per
// frame how many stream entries are ready.
#include <atomic>
#include <list>
#include <string>
#include <utility>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class WWW;

enum
{
    kDownloadBufferSize = 0x20000,
    kMaxOutstandingDownloadBuffers = 9,
    kMaxSpareDownloadBuffers = 4,
};

class CacheDownloadBuffers
{
public:
    static void StaticInitialize();
    static void StaticDestroy();
    // Null once the abort flag is raised while the stream already holds the most buffers.
    static void* AllocateBuffer(std::atomic<int>& outstanding, std::atomic<bool>& abort);
    static void DeallocateBuffer(std::atomic<int>& outstanding, void* buffer);
    static int GetSpareCount();

private:
    int m_SpareCount = 0;
    std::list<void*> m_Spares;
    Mutex m_Mutex;
    static CacheDownloadBuffers* m_Singleton;
};

class QuarnWebStream
{
public:
    // A null cache URL keeps the container in memory.
    QuarnWebStream(const char* cacheURL, int cacheVersion, unsigned int expectedCRC);
    ~QuarnWebStream();

    void Retain();
    void Release();

    void FeedDownloadData(const unsigned char* data, int length, bool downloadComplete);
    bool IsFinished() const;
    void UpdateProgress();
    static void UpdateAllQuarnWebStreams();
    void WaitForThreadDecompression();

    bool IsHeaderParsed() const { return m_HeaderParsed.load(); }
    bool HasFailed() const { return m_Failed.load(); }
    bool IsDecompressionFinished() const { return m_DecompressionFinished.load(); }
    bool IsMinimumReadyReached() const { return m_MinimumReadyReached; }
    int GetEntriesReady() const { return m_EntriesReady; }
    // Valid once the header is parsed or the stream has failed (the thread has written them).
    std::string GetError();
    std::string GetCacheURL();
    const QuarnWebStreamHeader& GetHeader() const { return m_Header; }
    FileStream* GetStorage() const { return m_Storage; }
    void SetThreadPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }
    void SetRegisterWithPersistentManager(bool enable) { m_RegisterWithPersistentManager = enable; }
    // Counted reference to the download this stream loads for; released with the stream.
    void SetOwnerDownload(WWW* owner);
    int GetOutstandingBuffers() const { return m_OutstandingBuffers.load(); }
    bool IsListed() const;

    // Decompression thread side.
    static void* RunDecompression(void* stream);
    static bool DecompressBuffer(QuarnWebStream& stream, unsigned char* buffer, unsigned long length);
    unsigned char* ParseQuarnHeaders(unsigned char* buffer, unsigned long& length);
    static void CreateCompressedStream(QuarnWebStream& stream);
    static void FinishDecompression(QuarnWebStream& stream);
    static bool CheckCompletedStreamForError(QuarnWebStream& stream);

    // The thread's 0.05-second waits go through this function; null restores Thread::Sleep.
    typedef void (*SleepFunction)(double seconds);
    static void SetSleepFunction(SleepFunction sleep);

    // Creates the download-cache storages (kinds 1 and 3) for a URL and version; when it gives
    // none (no cache folder), a caching stream keeps its container in memory and its cache URL
    // is emptied. Tests replace it; null restores the download cache's.
    typedef FileStream* (*DiskCacheStorageFactory)(bool compressed, const std::string& url, int version);
    static void SetDiskCacheStorageFactory(DiskCacheStorageFactory factory);

private:
    friend void InitializeQuarnWebStreams();
    friend void CleanupQuarnWebStreams();
    QuarnWebStream(const QuarnWebStream&) = delete;
    QuarnWebStream& operator=(const QuarnWebStream&) = delete;
    void Unlink();
    void DestroyStorage();

    QuarnWebStream* m_Previous = nullptr;
    QuarnWebStream* m_Next = nullptr;
    std::atomic<int> m_OutstandingBuffers{0};
    std::string m_CacheURL; // written by the decompression thread on the fallback, under the list lock
    int m_CacheVersion;
    int m_EntriesReady = 0;
    int m_ReferenceCount = 0;
    unsigned int m_ExpectedCRC;
    bool m_RegisterWithPersistentManager = false;
    bool m_MinimumReadyReached = false;
    std::atomic<bool> m_HeaderParsed{false};
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_DecompressionFinished{false};
    std::atomic<bool> m_Failed{false};
    std::string m_Error; // written by the decompression thread before it raises m_Failed
    QuarnWebStreamHeader m_Header;
    Thread m_Thread;
    FileStream* m_Storage = nullptr;
    std::list<std::pair<int, unsigned char*>> m_Pending;
    Mutex m_PendingLock;
    WWW* m_OwnerDownload = nullptr;
};

void InitializeQuarnWebStreams();
void CleanupQuarnWebStreams();
// The release of a download a stream holds; set by the download objects' module.
typedef void (*ReleaseOwnerDownloadFunction)(WWW* download);
void SetReleaseOwnerDownloadFunction(ReleaseOwnerDownloadFunction release);
