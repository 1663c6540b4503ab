#pragma once
// The engine's download object: one transfer performed by a platform subclass, with the engine's
// request header, reference counting, the hand-over of a container download to a web stream,
// callbacks run when the download is done, the time-left estimate and the error text.
#include <atomic>
#include <map>
#include <string>

#include "Runtime/Threads/Thread.h"

class Object;
class QuarnWebStream;

typedef std::map<std::string, std::string> WWWHeaders;

class WWW
{
public:
    static WWW* Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool crossDomainChecked,
                       bool cached, int cacheVersion, unsigned int crc);

    virtual const unsigned char* GetData() = 0;
    virtual const unsigned char* GetPartialData() const = 0;
    virtual int GetSize() = 0;
    virtual int GetPartialSize() const = 0;
    virtual double GetETA() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const = 0;
    virtual const char* GetError();
    virtual void SetError(const std::string& error);
    virtual const char* GetUrl() const = 0;
    virtual std::string GetResponseHeaders();
    virtual bool HasDownloadedOrMayBlock() = 0;
    virtual void BlockUntilDone() = 0;
    virtual int GetSecurityPolicy() const { return 1; }
    virtual int GetType() const = 0;
    virtual QuarnWebStream* GetQuarnWebStream() const { return m_WebStream; }
    virtual bool IsCached() const;
    virtual void SetThreadPriority(ThreadPriority priority);
    virtual ~WWW();
    virtual bool IsDownloadingDone() const = 0;
    // The platform transfer calls it after each received chunk, and once with true at the end.
    virtual void FeedQuarnWebStream(bool isDone) = 0;
    virtual int GetEstimatedDownloadSize() const = 0;

    void Retain();
    void Release();
    bool IsDone() const;
    const char* GetCachedErrorString();
    // Runs the callback (about the object, which may be null) from the next frame on, once the
    // download is done; the clean-up always runs, also when the object is destroyed first.
    void CallWhenDone(void (*callback)(Object*, void*), Object* object, void* userData, void (*cleanup)(void*));

    typedef WWW* (*PlatformFactory)(const char* url, const char* postData, int postLength, const WWWHeaders& headers,
                                    bool cached, int cacheVersion, unsigned int crc);
    // The platform download's maker (the device's web request registers itself at start-up).
    static void SetPlatformFactory(PlatformFactory factory);

protected:
    WWW(bool cached, int cacheVersion, unsigned int crc);
    // What the platform subclass calls from its FeedQuarnWebStream and GetEstimatedDownloadSize.
    void FeedQuarnWebStreamBase(bool isDone);
    int GetEstimatedDownloadSizeBase() const;

    QuarnWebStream* m_WebStream = nullptr;
    bool m_StreamDecided = false;
    int m_BytesFed = 0;
    std::string m_Error;
    bool m_Cached;
    int m_CacheVersion;
    unsigned int m_CRC;
    ThreadPriority m_ThreadPriority = kNormalPriority;
    std::string m_ResponseHeaders;
    std::atomic<int> m_ReferenceCount{1};

private:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;
};

// Seconds left: bytes received, bytes expected, transfer start in seconds since start-up.
double CalculateEta(int received, int expected, double startTime);

// Registers the owner-download release with the web streams.
void InitializeWWW();
// The delayed call CallWhenDone registers: it runs the callback once the download is done (callers
// cancel pending ones by it).
void WWWDelayCallback(Object* object, void* userData);
