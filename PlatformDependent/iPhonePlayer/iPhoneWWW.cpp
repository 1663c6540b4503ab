#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"

#include <cstdio>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/WWWConnection.h"
#include "PlatformDependent/CommonWebPlugin/QuarnWebStream.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
// The error a request cancelled by the engine ends with.
const char kCancelledError[] = "Cancelled";

URLHeaderFields CreateDictFromMap(const WWWHeaders& headers)
{
    URLHeaderFields fields;
    fields.reserve(headers.size());
    for (const auto& entry : headers)
        fields.emplace_back(entry.first, entry.second);
    return fields;
}

WWW* MakeIPhoneWWW(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion,
                   unsigned int crc)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion, crc);
}

iPhoneWWW* Request(void* udata)
{
    return static_cast<iPhoneWWW*>(udata);
}
} // namespace

void RegisterIPhoneWWW()
{
    InitializeWWW();
    WWW::SetPlatformFactory(MakeIPhoneWWW);
}

iPhoneWWW::iPhoneWWW(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion,
                     unsigned int crc)
    : WWW(cached, cacheVersion, crc)
{
    m_StartTime = GetTimeSinceStartup();
    const URLHeaderFields fields = CreateDictFromMap(headers);
    if (postData != nullptr && postLength > 0)
        m_Connection = QuarnStartWWWConnectionPost(this, &fields, url, postData, postLength);
    else
        m_Connection = QuarnStartWWWConnectionGet(this, &fields, url);
    // A URL the shell cannot start leaves no connection and no report will come: end it here.
    if (m_Connection == nullptr)
    {
        m_Done = true;
        m_OwnError = std::string("Could not start the transfer of ") + url;
    }
}

iPhoneWWW::~iPhoneWWW()
{
    QuarnDestroyWWWConnection(m_Connection);
}

const unsigned char* iPhoneWWW::GetData()
{
    return GetPartialData();
}

const unsigned char* iPhoneWWW::GetPartialData() const
{
    return m_Connection ? static_cast<const unsigned char*>(QuarnGetWWWData(m_Connection)) : nullptr;
}

int iPhoneWWW::GetSize()
{
    return GetPartialSize();
}

int iPhoneWWW::GetPartialSize() const
{
    return m_Connection ? QuarnGetWWWDataLength(m_Connection) : 0;
}

double iPhoneWWW::GetETA() const
{
    return m_Done ? 0.0 : m_TimeLeft;
}

void iPhoneWWW::Cancel()
{
    if (m_Done)
        return;
    QuarnShouldCancelWWW(m_Connection);
    // The shell stops at the next piece of data and reports nothing more: end the request now, so
    // that whoever waits for it is released.
    m_Done = true;
    m_OwnError = kCancelledError;
    FeedQuarnWebStream(true);
}

float iPhoneWWW::GetProgress() const
{
    if (m_Done)
        return 1.0F;
    if (m_ExpectedLength == 0)
        return 0.0F;
    return float(GetPartialSize()) / float(m_ExpectedLength);
}

float iPhoneWWW::GetUploadProgress() const
{
    return m_ResponseReceived ? 1.0F : float(m_UploadProgress);
}

const char* iPhoneWWW::GetError()
{
    if (!m_OwnError.empty())
        return m_OwnError.c_str();
    return WWW::GetError();
}

const char* iPhoneWWW::GetUrl() const
{
    return m_Connection ? QuarnGetWWWURL(m_Connection) : "";
}

std::string iPhoneWWW::GetResponseHeaders()
{
    return m_Headers;
}

void iPhoneWWW::BlockUntilDone()
{
    if (QuarnWebStream* stream = GetQuarnWebStream())
        stream->WaitForThreadDecompression();
}

void iPhoneWWW::FeedQuarnWebStream(bool isDone)
{
    FeedQuarnWebStreamBase(isDone);
}

int iPhoneWWW::GetEstimatedDownloadSize() const
{
    return m_ExpectedLength != 0 ? int(m_ExpectedLength) : GetEstimatedDownloadSizeBase();
}

void iPhoneWWW::OnResponse(unsigned long expectedLength, const char* headers)
{
    m_ResponseReceived = true;
    m_ExpectedLength = (unsigned int)expectedLength;
    if (headers != nullptr)
        m_Headers = headers;
}

void iPhoneWWW::OnStatusError(int status, const char* statusText)
{
    if (m_Done)
        return;
    m_Done = true;
    char code[9];
    snprintf(code, sizeof(code), "%d: ", status);
    m_OwnError = std::string(code) + (statusText ? statusText : "");
    // No further report follows: a stream fed by this request learns here that its data ended.
    FeedQuarnWebStream(true);
}

void iPhoneWWW::OnReceivedData(unsigned long received, unsigned long expected)
{
    if (m_Done)
        return;
    m_TimeLeft = CalculateEta(int(received), int(expected), m_StartTime);
    FeedQuarnWebStream(false);
}

void iPhoneWWW::OnSentData(unsigned long sent, unsigned long toSend)
{
    m_UploadProgress = toSend != 0 ? double(float(sent) / float(toSend)) : 0.0;
}

void iPhoneWWW::OnFinished()
{
    if (m_Done)
        return;
    m_Done = true;
    FeedQuarnWebStream(true);
}

void iPhoneWWW::OnFailed(const char* error)
{
    if (m_Done)
        return;
    m_Done = true;
    m_OwnError = error ? error : "";
    FeedQuarnWebStream(true);
}

extern "C" {
void QuarnReportWWWReceivedResponse(void* udata, int, unsigned long expectedLength, const char* responseHeader)
{
    Request(udata)->OnResponse(expectedLength, responseHeader);
}
void QuarnReportWWWStatusError(void* udata, int status, const char* statusText)
{
    Request(udata)->OnStatusError(status, statusText);
}
void QuarnReportWWWReceivedData(void* udata, unsigned long totalRead, unsigned long expectedTotal)
{
    Request(udata)->OnReceivedData(totalRead, expectedTotal);
}
void QuarnReportWWWSentData(void* udata, unsigned long totalWritten, unsigned long expectedTotal)
{
    Request(udata)->OnSentData(totalWritten, expectedTotal);
}
void QuarnReportWWWFinishedLoadingData(void* udata)
{
    Request(udata)->OnFinished();
}
void QuarnReportWWWFailedWithError(void* udata, const char* error)
{
    Request(udata)->OnFailed(error);
}
}
