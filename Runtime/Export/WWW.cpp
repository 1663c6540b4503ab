/*
 * Carries a download from request to callback, leaving the transfer itself to the object the
 * registered factory makes. Received bytes pass through FeedQuarnWebStreamBase, which first
 * decides whether they are a container and, if so, forwards them to a web stream. From then on
 * that stream, not the transfer, answers whether the download is done or cached, and its failure
 * becomes the error text. CallWhenDone parks a record with the delayed calls, which poll until the
 * download is done; the record holds a reference, so the download outlives the wait.
 */
#include "Runtime/Export/WWW.h"

#include <cstring>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/QuarnWebStream.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
WWW::PlatformFactory s_Factory = nullptr;

struct WWWDelayCall
{
    WWW* download;
    void (*callback)(Object*, void*);
    Object* object;
    void* userData;
    void (*cleanup)(void*);
};

// Compares record addresses, so a finished call cancels only itself and not others waiting on the
// same object.
bool MatchForCancel(void* callUserData, void* matchData)
{
    return callUserData == matchData;
}

// Ends the record's life: it gives back the reference CallWhenDone took, then runs the caller's
// clean-up, which therefore cannot count on the download still existing.
void DelayCleanup(void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    if (record->download != nullptr)
        record->download->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    QUARN_DELETE(record, kMemFile);
}

void ReleaseOwner(WWW* download)
{
    download->Release();
}
} // namespace

void WWWDelayCallback(Object* object, void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    if (record->download != nullptr)
    {
        QuarnWebStream* stream = record->download->GetQuarnWebStream();
        // Returning early leaves the call registered, to be tried again. With a stream, the end of
        // the transfer is not enough: the stream must have finished too.
        if (stream != nullptr ? !stream->IsFinished() : !record->download->IsDownloadingDone())
            return;
    }
    record->callback(record->object, record->userData);
    // Must come last, since cancelling leads to DelayCleanup, which frees the record.
    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(object), WWWDelayCallback, MatchForCancel, record);
}

void InitializeWWW()
{
    SetReleaseOwnerDownloadFunction(ReleaseOwner);
}

void WWW::SetPlatformFactory(PlatformFactory factory)
{
    s_Factory = factory;
}

WWW* WWW::Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool, bool cached,
                 int cacheVersion, unsigned int crc)
{
    WWWHeaders copied = headers;
    // The prefix also matches https. The header goes into a copy, so the caller's map stays as it
    // was.
    if (strncmp(url, "http", 4) == 0)
        copied["X-Quarn-Version"] = kQuarnVersion;
    if (s_Factory == nullptr)
        return nullptr;
    return s_Factory(url, postData, postLength, copied, cached, cacheVersion, crc);
}

WWW::WWW(bool cached, int cacheVersion, unsigned int crc) : m_Cached(cached), m_CacheVersion(cacheVersion), m_CRC(crc)
{
}

WWW::~WWW()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

void WWW::Retain()
{
    ++m_ReferenceCount;
}

void WWW::Release()
{
    // The count starts at 1 for the creator, who owes one Release without a Retain.
    if (--m_ReferenceCount == 0)
        delete this;
}

const char* WWW::GetError()
{
    return GetCachedErrorString();
}

void WWW::SetError(const std::string& error)
{
    m_Error = error;
}

std::string WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

bool WWW::IsCached() const
{
    if (m_WebStream != nullptr)
        return !m_WebStream->GetCacheURL().empty();
    return m_Cached;
}

void WWW::SetThreadPriority(ThreadPriority priority)
{
    // Kept as well as passed on, because a stream made later takes its priority from here.
    m_ThreadPriority = priority;
    if (m_WebStream != nullptr)
        m_WebStream->SetThreadPriority(priority);
}

bool WWW::IsDone() const
{
    if (m_WebStream != nullptr)
        return m_WebStream->IsFinished();
    return IsDownloadingDone();
}

void WWW::FeedQuarnWebStreamBase(bool isDone)
{
    // Runs again on each feed while the header is incomplete; an invalid header settles it as a
    // plain download, and no stream is ever made.
    if (!m_StreamDecided)
    {
        LockPartialData();
        QuarnWebStreamHeader header;
        const unsigned char* data = GetPartialData();
        const int result = ParseStreamHeader(header, data, data + GetPartialSize());
        UnlockPartialData();
        if (result == kStreamHeaderInvalid)
        {
            m_StreamDecided = true;
        }
        else if (result == kStreamHeaderComplete)
        {
            m_WebStream = QUARN_NEW(QuarnWebStream, kMemFile)(m_Cached ? GetUrl() : nullptr, m_Cached ? m_CacheVersion : 0, m_CRC);
            m_WebStream->SetThreadPriority(m_ThreadPriority);
            m_WebStream->Retain();
            m_StreamDecided = true;
        }
    }
    if (m_WebStream != nullptr)
    {
        LockPartialData();
        const int size = GetPartialSize();
        // Passes only what is new: with 1000 bytes fed and 1500 present, 500 go on from offset
        // 1000. The first feed starts at 0 and includes the header, so the partial data must stay
        // whole from its beginning.
        m_WebStream->FeedDownloadData(GetPartialData() + m_BytesFed, size - m_BytesFed, isDone);
        m_BytesFed = size;
        UnlockPartialData();
    }
}

int WWW::GetEstimatedDownloadSizeBase() const
{
    if (m_WebStream != nullptr && m_WebStream->IsHeaderParsed())
        return int(m_WebStream->GetHeader().completeSize);
    return 0;
}

const char* WWW::GetCachedErrorString()
{
    // An error set directly wins over the stream's. The stream's text is stored in m_Error so that
    // the returned pointer stays valid after the call.
    if (!m_Error.empty())
        return m_Error.c_str();
    if (m_WebStream != nullptr && m_WebStream->HasFailed())
    {
        m_Error = m_WebStream->GetError() + " URL: " + GetUrl();
        return m_Error.c_str();
    }
    return nullptr;
}

void WWW::CallWhenDone(void (*callback)(Object*, void*), Object* object, void* userData, void (*cleanup)(void*))
{
    WWWDelayCall* record = QUARN_NEW(WWWDelayCall, kMemFile)();
    record->download = this;
    Retain();
    record->callback = callback;
    record->object = object;
    record->userData = userData;
    record->cleanup = cleanup;
    // Without an object the call is keyed on id 0: its first pass drops it, running only the clean-up.
    CallDelayed(WWWDelayCallback, PPtr<Object>(object), 0.0F, record, -1.0F, DelayCleanup, kDelayedCallNextFrame | kDelayedCallAfterUpdate);
}

double CalculateEta(int received, int expected, double startTime)
{
    double elapsed = GetTimeSinceStartup() - startTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    // Uses the average rate since the start: 500 of 2000 bytes after 5 seconds is 100 per second,
    // so 15 seconds are left. The 0.1 second floor keeps the first moments from giving a huge
    // rate.
    const double rate = received / elapsed;
    double left = double(expected - received);
    if (left < 0.0)
        left = 0.0;
    return left / rate;
}
