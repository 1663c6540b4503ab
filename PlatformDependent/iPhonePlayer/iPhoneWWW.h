#pragma once
// The device's web request: a WWW whose transfer runs over the shell's URL connection. The shell
// reports progress through the QuarnReportWWW... entry points (main thread only).
#include "Runtime/Export/WWW.h"

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion,
              unsigned int crc);
    ~iPhoneWWW() override;

    const unsigned char* GetData() override;
    const unsigned char* GetPartialData() const override;
    int GetSize() override;
    int GetPartialSize() const override;
    double GetETA() const override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() const override;
    float GetUploadProgress() const override;
    const char* GetError() override;
    const char* GetUrl() const override;
    std::string GetResponseHeaders() override;
    bool HasDownloadedOrMayBlock() override { return m_Done; }
    void BlockUntilDone() override;
    int GetType() const override { return 1; }
    bool IsDownloadingDone() const override { return m_Done; }
    void FeedQuarnWebStream(bool isDone) override;
    int GetEstimatedDownloadSize() const override;

    // What the shell's reports do (the C entry points forward here).
    void OnResponse(unsigned long expectedLength, const char* headers);
    void OnStatusError(int status, const char* statusText);
    void OnReceivedData(unsigned long received, unsigned long expected);
    void OnSentData(unsigned long sent, unsigned long toSend);
    void OnFinished();
    void OnFailed(const char* error);

private:
    void* m_Connection = nullptr;
    std::string m_Headers;
    std::string m_OwnError;
    double m_StartTime = 0.0;
    double m_TimeLeft = 0.0;
    double m_UploadProgress = 0.0;
    unsigned int m_ExpectedLength = 0;
    bool m_Done = false;
    bool m_ResponseReceived = false;
};

// Makes iPhoneWWW the maker of the engine's web requests.
void RegisterIPhoneWWW();
