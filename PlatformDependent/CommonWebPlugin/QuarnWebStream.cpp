/*
 * Moves a download from the feeding thread to a decompression thread and on to a storage object.
 * FeedDownloadData packs bytes into counted buffers on m_Pending, and RunDecompression takes them
 * off in order, parses the header from the first one and feeds the rest to a disk-cache or memory
 * storage. UpdateProgress compares the storage's processed bytes with the entry ends to decide
 * what is ready. Streams sit in a global list until all entries are ready or they are destroyed.
 * Results cross threads through atomic flags, with m_Error written before m_Failed is raised.
 */
#include "PlatformDependent/CommonWebPlugin/QuarnWebStream.h"

#include <algorithm>
#include <cstring>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// The head of s_WebStreamList: a sentinel whose links point at the first and last streams.
struct WebStreamList
{
    QuarnWebStream* first = nullptr;
    QuarnWebStream* last = nullptr;
};

WebStreamList* s_WebStreamList = nullptr;
// Guards the list links, and also each stream's storage pointer, cache URL and reference count.
// UpdateAllQuarnWebStreams holds it while UpdateProgress and Unlink lock it again, so the mutex
// has to be recursive.
Mutex s_WebStreamListLock;
QuarnWebStream::SleepFunction s_Sleep = nullptr;
QuarnWebStream::DiskCacheStorageFactory s_DiskCacheFactory = CreateDiskCacheStorage;
ReleaseOwnerDownloadFunction s_ReleaseOwner = nullptr;

void Sleep(double seconds)
{
    if (s_Sleep != nullptr)
        s_Sleep(seconds);
    else
        Thread::Sleep(seconds);
}

// The waits of the thread and of the feeder: the single-precision 0.05 widened.
const double kWaitSeconds = double(0.05f);

RegisterRuntimeInitializeAndCleanup s_WebStreamCallbacks(InitializeQuarnWebStreams, CleanupQuarnWebStreams, 0);
RegisterRuntimeInitializeAndCleanup s_DownloadBufferCallbacks(CacheDownloadBuffers::StaticInitialize,
                                                              CacheDownloadBuffers::StaticDestroy, 0);
} // namespace

// ---- Download buffer pool ----------------------------------------------------------------------

CacheDownloadBuffers* CacheDownloadBuffers::m_Singleton = nullptr;

void CacheDownloadBuffers::StaticInitialize()
{
    if (m_Singleton == nullptr)
        m_Singleton = QUARN_NEW(CacheDownloadBuffers, kMemManager)();
}

void CacheDownloadBuffers::StaticDestroy()
{
    if (m_Singleton == nullptr)
        return;
    for (void* buffer : m_Singleton->m_Spares)
        QUARN_FREE(kMemFile, buffer);
    QUARN_DELETE(m_Singleton, kMemManager);
}

int CacheDownloadBuffers::GetSpareCount()
{
    if (m_Singleton == nullptr)
        return 0;
    Mutex::AutoLock lock(m_Singleton->m_Mutex);
    return m_Singleton->m_SpareCount;
}

void* CacheDownloadBuffers::AllocateBuffer(std::atomic<int>& outstanding, std::atomic<bool>& abort)
{
    // The count is raised first and taken back if it went over the limit. With 8 buffers out it
    // becomes 9 and passes; with 9 out it becomes 10, drops back to 9 and the caller sleeps. The
    // abort flag is looked at only in that second case, and it ends a wait that a stopped
    // decompression thread would never satisfy.
    while (++outstanding > kMaxOutstandingDownloadBuffers)
    {
        --outstanding;
        if (abort.load())
            return nullptr;
        Sleep(kWaitSeconds);
    }
    if (m_Singleton != nullptr)
    {
        Mutex::AutoLock lock(m_Singleton->m_Mutex);
        if (!m_Singleton->m_Spares.empty())
        {
            void* buffer = m_Singleton->m_Spares.back();
            m_Singleton->m_Spares.pop_back();
            m_Singleton->m_SpareCount--;
            return buffer;
        }
    }
    return QUARN_MALLOC_ALIGNED(kMemFile, kDownloadBufferSize, 16);
}

void CacheDownloadBuffers::DeallocateBuffer(std::atomic<int>& outstanding, void* buffer)
{
    --outstanding;
    if (m_Singleton != nullptr)
    {
        Mutex::AutoLock lock(m_Singleton->m_Mutex);
        // At most four buffers are kept for reuse by any stream; with four already spare, the next
        // one goes back to the allocator.
        if (m_Singleton->m_SpareCount < kMaxSpareDownloadBuffers)
        {
            m_Singleton->m_Spares.push_back(buffer);
            m_Singleton->m_SpareCount++;
            return;
        }
    }
    QUARN_FREE(kMemFile, buffer);
}

// ---- Stream list -------------------------------------------------------------------------------

void InitializeQuarnWebStreams()
{
    Mutex::AutoLock lock(s_WebStreamListLock);
    if (s_WebStreamList == nullptr)
        s_WebStreamList = QUARN_NEW(WebStreamList, kMemFile)();
}

void CleanupQuarnWebStreams()
{
    Mutex::AutoLock lock(s_WebStreamListLock);
    if (s_WebStreamList == nullptr)
        return;
    for (QuarnWebStream* stream = s_WebStreamList->first; stream != nullptr; stream = stream->m_Next)
    {
        stream->m_Stop = true;
        stream->m_Thread.WaitForExit();
    }
    while (s_WebStreamList->first != nullptr)
        s_WebStreamList->first->Unlink();
    QUARN_DELETE(s_WebStreamList, kMemFile);
}

void SetReleaseOwnerDownloadFunction(ReleaseOwnerDownloadFunction release)
{
    s_ReleaseOwner = release;
}

void QuarnWebStream::SetSleepFunction(SleepFunction sleep)
{
    s_Sleep = sleep;
}

void QuarnWebStream::SetDiskCacheStorageFactory(DiskCacheStorageFactory factory)
{
    s_DiskCacheFactory = factory != nullptr ? factory : CreateDiskCacheStorage;
}

bool QuarnWebStream::IsListed() const
{
    Mutex::AutoLock lock(s_WebStreamListLock);
    return s_WebStreamList != nullptr && (s_WebStreamList->first == this || m_Previous != nullptr);
}

void QuarnWebStream::Unlink()
{
    Mutex::AutoLock lock(s_WebStreamListLock);
    // The first stream has no m_Previous, so it is recognised by the list head instead. An
    // unlisted stream is left alone, which lets the destructor call this after UpdateProgress has
    // already unlinked the stream.
    if (s_WebStreamList == nullptr || (s_WebStreamList->first != this && m_Previous == nullptr))
        return;
    (m_Previous ? m_Previous->m_Next : s_WebStreamList->first) = m_Next;
    (m_Next ? m_Next->m_Previous : s_WebStreamList->last) = m_Previous;
    m_Previous = m_Next = nullptr;
}

// ---- Stream ------------------------------------------------------------------------------------

QuarnWebStream::QuarnWebStream(const char* cacheURL, int cacheVersion, unsigned int expectedCRC)
    : m_CacheURL(cacheURL ? cacheURL : ""), m_CacheVersion(cacheVersion), m_ExpectedCRC(expectedCRC)
{
    // The member initialisers have all run by now, so the thread can use the object at once. It
    // does not need the stream to be in the list.
    m_Thread.Run(RunDecompression, this, 0, -1);
    Mutex::AutoLock lock(s_WebStreamListLock);
    if (s_WebStreamList == nullptr)
        return;
    m_Previous = s_WebStreamList->last;
    (m_Previous ? m_Previous->m_Next : s_WebStreamList->first) = this;
    s_WebStreamList->last = this;
}

QuarnWebStream::~QuarnWebStream()
{
    // The thread must have exited before the storage and the pending buffers go, because it uses
    // both without holding a lock throughout.
    m_Stop = true;
    m_Thread.WaitForExit();
    DestroyStorage();
    {
        Mutex::AutoLock lock(m_PendingLock);
        for (auto& pending : m_Pending)
            CacheDownloadBuffers::DeallocateBuffer(m_OutstandingBuffers, pending.second);
        m_Pending.clear();
    }
    if (m_OwnerDownload != nullptr && s_ReleaseOwner != nullptr)
        s_ReleaseOwner(m_OwnerDownload);
    Unlink();
}

void QuarnWebStream::DestroyStorage()
{
    Mutex::AutoLock lock(s_WebStreamListLock);
    if (m_Storage != nullptr)
        QUARN_DELETE(m_Storage, kMemFile);
}

void QuarnWebStream::SetOwnerDownload(WWW* owner)
{
    m_OwnerDownload = owner;
}

void QuarnWebStream::Retain()
{
    Mutex::AutoLock lock(s_WebStreamListLock);
    m_ReferenceCount++;
}

void QuarnWebStream::Release()
{
    bool destroy;
    {
        Mutex::AutoLock lock(s_WebStreamListLock);
        // The old value is compared, so a count of 1 leads to destruction, and so does releasing a
        // stream that was never retained.
        destroy = m_ReferenceCount-- <= 1;
    }
    // Deletion happens outside the lock: the destructor waits for the thread, which may itself
    // need this lock in CreateCompressedStream.
    if (destroy)
    {
        QuarnWebStream* self = this;
        QUARN_DELETE(self, kMemFile);
    }
}

std::string QuarnWebStream::GetError()
{
    return m_Failed.load() ? m_Error : std::string();
}

std::string QuarnWebStream::GetCacheURL()
{
    Mutex::AutoLock lock(s_WebStreamListLock);
    return m_CacheURL;
}

void QuarnWebStream::FeedDownloadData(const unsigned char* data, int length, bool downloadComplete)
{
    int remaining = length > 0 ? length : 0;
    while (remaining > 0)
    {
        int fill = 0;
        unsigned char* buffer = nullptr;
        {
            Mutex::AutoLock lock(m_PendingLock);
            // A partly filled last buffer is taken off the queue and topped up, keeping its place
            // in the outstanding count. For example, 300,000 bytes fed to an empty queue give two
            // full buffers and one of 37,856 bytes, and the next call can add 93,216 bytes to that
            // one.
            if (!m_Pending.empty() && m_Pending.back().first < kDownloadBufferSize)
            {
                fill = m_Pending.back().first;
                buffer = m_Pending.back().second;
                m_Pending.pop_back();
            }
        }
        if (buffer == nullptr)
        {
            buffer = static_cast<unsigned char*>(CacheDownloadBuffers::AllocateBuffer(m_OutstandingBuffers, m_Failed));
            if (buffer == nullptr)
                break;
        }
        const int copied = std::min(kDownloadBufferSize - fill, remaining);
        memcpy(buffer + fill, data, size_t(copied));
        data += copied;
        remaining -= copied;
        Mutex::AutoLock lock(m_PendingLock);
        m_Pending.emplace_back(fill + copied, buffer);
    }
    // Raised only after the last bytes are queued, since the thread treats an empty queue with
    // this flag set as the end of the data.
    if (downloadComplete)
        m_DownloadComplete = true;
}

void* QuarnWebStream::RunDecompression(void* argument)
{
    QuarnWebStream& stream = *static_cast<QuarnWebStream*>(argument);
    while (!stream.m_Stop.load())
    {
        // Read before the queue is examined. If it is true, all data was queued earlier, so an
        // empty queue really is the end; reading it afterwards could miss bytes queued in between.
        const bool complete = stream.m_DownloadComplete.load();
        bool wait = false;
        while (!wait)
        {
            stream.m_PendingLock.Lock();
            if (stream.m_Pending.empty())
            {
                stream.m_PendingLock.Unlock();
                if (!complete)
                {
                    wait = true;
                    break;
                }
                if (stream.m_Storage != nullptr && !CheckCompletedStreamForError(stream))
                    FinishDecompression(stream);
                return nullptr;
            }
            // A partial buffer stays queued while the download runs, because the feeder may still
            // take it back to append. It also means the first buffer is either full or the whole
            // download when the header is parsed from it.
            if (stream.m_Pending.front().first < kDownloadBufferSize && !complete)
            {
                stream.m_PendingLock.Unlock();
                wait = true;
                break;
            }
            std::pair<int, unsigned char*> entry = stream.m_Pending.front();
            stream.m_Pending.pop_front();
            // The lock is dropped before decompression so that the feeder can keep queueing
            // meanwhile.
            stream.m_PendingLock.Unlock();
            const bool goOn = DecompressBuffer(stream, entry.second, (unsigned long)entry.first);
            CacheDownloadBuffers::DeallocateBuffer(stream.m_OutstandingBuffers, entry.second);
            if (!goOn)
                return nullptr;
            if (stream.m_Stop.load())
                break;
        }
        if (wait)
            Sleep(kWaitSeconds);
    }
    // Reached only through m_Stop. The normal end and a storage failure return from inside the
    // loop, after finishing or aborting the storage themselves.
    if (stream.m_Storage != nullptr)
        stream.m_Storage->Abort();
    return nullptr;
}

unsigned char* QuarnWebStream::ParseQuarnHeaders(unsigned char* buffer, unsigned long& length)
{
    // The header must fit in this one buffer, since a header that is merely incomplete fails the
    // stream too. m_Error is set before m_Failed so that GetError never reads it half written.
    if (ParseStreamHeader(m_Header, buffer, buffer + length) != kStreamHeaderComplete)
    {
        m_Error = "Invalid Quarn Web File (Can't parse header).";
        m_Stop = true;
        m_Failed = true;
        return nullptr;
    }
    // The caller's length shrinks to the container data: a full buffer of 131,072 bytes with a
    // 64-byte header leaves 131,008.
    length -= m_Header.headerSize;
    m_HeaderParsed = true;
    return buffer + m_Header.headerSize;
}

void QuarnWebStream::CreateCompressedStream(QuarnWebStream& stream)
{
    if (!stream.m_HeaderParsed.load())
        return;
    // Held until m_Storage is assigned, so UpdateProgress sees either no storage or one with its
    // total size and expected CRC set.
    Mutex::AutoLock lock(s_WebStreamListLock);
    const QuarnWebStreamHeader& header = stream.m_Header;
    FileStream* storage = nullptr;
    if (!stream.m_CacheURL.empty() && s_DiskCacheFactory != nullptr)
        storage = s_DiskCacheFactory(header.compressed, stream.m_CacheURL, stream.m_CacheVersion);
    if (storage == nullptr)
    {
        // An empty URL marks the stream as kept in memory, and DecompressBuffer then no longer
        // tries the fallback.
        stream.m_CacheURL.clear();
        if (header.compressed)
            storage = QUARN_NEW(CompressedFileStreamMemory, kMemFile)();
        else
            storage = QUARN_NEW(UncompressedFileStream, kMemFile)();
    }
    if (!header.compressed)
    {
        // A raw container needs its complete size (version 2 and up) to know its data length.
        if (header.streamVersion < 2 || header.completeSize < header.headerSize)
            storage->SetError("Invalid Quarn Web File (Can't parse header).");
        else
            static_cast<UncompressedFileStream*>(storage)->SetTotalSize(header.completeSize - header.headerSize);
    }
    storage->SetExpectedCRC(stream.m_ExpectedCRC);
    stream.m_Storage = storage;
}

bool QuarnWebStream::DecompressBuffer(QuarnWebStream& stream, unsigned char* buffer, unsigned long length)
{
    unsigned char* data = buffer;
    if (!stream.m_HeaderParsed.load())
        data = stream.ParseQuarnHeaders(buffer, length);
    // Falling back to memory is possible only with the buffer that created the storage. Later on,
    // the earlier buffers have been handed back and could not be fed again.
    bool created = false;
    if (stream.m_Storage == nullptr)
    {
        CreateCompressedStream(stream);
        created = true;
    }
    // The header failed to parse and m_Stop is already set. Returning true lets the caller give
    // the buffer back and leave through its stop check.
    if (data == nullptr)
        return true;
    FileStream* storage = stream.m_Storage;
    if (!storage->HasError())
        storage->Feed(data, length);
    if (!storage->HasError())
        return true;
    if (created && !stream.GetCacheURL().empty())
    {
        // A cache that cannot take the container: the download goes on in memory.
        storage->Abort();
        // The old storage goes first and the URL is cleared before the second creation, which
        // therefore skips the cache factory and builds a memory storage for the same bytes.
        stream.DestroyStorage();
        {
            Mutex::AutoLock lock(s_WebStreamListLock);
            stream.m_CacheURL.clear();
        }
        CreateCompressedStream(stream);
        storage = stream.m_Storage;
        if (!storage->HasError())
            storage->Feed(data, length);
        if (!storage->HasError())
            return true;
    }
    if (stream.m_Error.empty())
        stream.m_Error = storage->GetError();
    stream.m_Failed = true;
    storage->Abort();
    return false;
}

bool QuarnWebStream::CheckCompletedStreamForError(QuarnWebStream& stream)
{
    FileStream& storage = *stream.m_Storage;
    // All queued data has been consumed here, so a shortfall means a truncated download: 900 bytes
    // processed of 1,000 announced fails the stream.
    if (storage.GetProcessedBytes() == storage.GetTotalSize() || stream.m_Failed.load())
        return false;
    if (stream.m_Error.empty())
        stream.m_Error = "Bad file length.";
    stream.m_DecompressionFinished = true;
    stream.m_Failed = true;
    storage.Abort();
    return true;
}

void QuarnWebStream::FinishDecompression(QuarnWebStream& stream)
{
    stream.m_Storage->Finish();
    // Finish can itself raise an error, for example from the CRC check of a raw memory stream, so
    // the result is read only afterwards. m_Failed is set before m_DecompressionFinished.
    if (stream.m_Storage->HasError())
    {
        if (stream.m_Error.empty())
            stream.m_Error = stream.m_Storage->GetError();
        stream.m_Failed = true;
    }
    stream.m_DecompressionFinished = true;
}

bool QuarnWebStream::IsFinished() const
{
    // Failure counts as finished. With an expected CRC the answer waits for the end of
    // decompression, where the check is made; with a CRC of 0 the minimum number of ready entries
    // is enough.
    if (m_Failed.load())
        return true;
    if (m_ExpectedCRC != 0 && !m_DecompressionFinished.load())
        return false;
    return m_MinimumReadyReached;
}

void QuarnWebStream::UpdateProgress()
{
    Mutex::AutoLock listLock(s_WebStreamListLock);
    if (m_Failed.load() || m_Storage == nullptr)
        return;
    const int count = int(m_Header.entries.size());
    int ready = m_EntriesReady;
    if (ready == count)
        return;
    const unsigned int processed = (unsigned int)m_Storage->GetProcessedBytes();
    // Entries are taken in order up to the first whose end is not reached. With ends at 1,000,
    // 2,500 and 4,000 and 2,600 bytes processed, two are ready.
    while (ready < count && processed >= m_Header.entries[size_t(ready)].second)
        ready++;
    if (ready == m_EntriesReady)
        return;

    const int type = m_Storage->GetType();
    if (type == kCompressedFileStreamMemory || type == kUncompressedFileStream)
    {
        const bool loaded = type == kCompressedFileStreamMemory ? static_cast<CompressedFileStreamMemory*>(m_Storage)->LoadFiles(true)
                                                                : static_cast<UncompressedFileStream*>(m_Storage)->LoadFiles(true);
        // m_EntriesReady is still unchanged, so the next update tries again.
        if (!loaded)
            return;
        if (m_RegisterWithPersistentManager)
        {
            PersistentManager& manager = GetPersistentManager();
            manager.Lock();
            {
                Mutex::AutoLock directoryLock(m_Storage->GetDirectoryMutex());
                for (const FileStream::Data& file : m_Storage->GetFiles())
                {
                    // The file list still holds the files registered by earlier updates, and these
                    // are skipped.
                    if (!manager.IsStreamLoaded(file.name))
                        manager.LoadMemoryBlockStream(file.name, file.blocks, int(file.start), int(file.end), nullptr);
                }
            }
            manager.Unlock();
        }
    }
    else if (!m_DecompressionFinished.load())
    {
        // Other storages, such as the disk-cache ones, report no entries until Finish has run,
        // however many bytes are processed.
        return;
    }
    m_EntriesReady = ready;
    m_MinimumReadyReached = unsigned(ready) >= m_Header.minimumReadyEntries;
    if (ready == count)
        Unlink();
}

void QuarnWebStream::UpdateAllQuarnWebStreams()
{
    Mutex::AutoLock lock(s_WebStreamListLock);
    if (s_WebStreamList == nullptr)
        return;
    for (QuarnWebStream* stream = s_WebStreamList->first; stream != nullptr;)
    {
        // Fetched first, because UpdateProgress may unlink the stream and clear its m_Next.
        QuarnWebStream* next = stream->m_Next;
        stream->UpdateProgress();
        stream = next;
    }
}

// Blocks until the thread exits, so the download must have been fed to completion, or the stream
// have failed or been stopped. The extra update then counts entries that became ready since the
// last frame.
void QuarnWebStream::WaitForThreadDecompression()
{
    m_Thread.WaitForExit();
    UpdateProgress();
}
