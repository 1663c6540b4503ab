// QuarnEngine.Cloud.Analytics.QuarnAnalytics: the game's entry point. Every call but SetLogLevel goes
// to the one session, built on first use with the device wrapper, the real file system, the engine's
// coroutine manager and the hidden observer; building starts nothing. Main thread only.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/SessionImpl.h"

namespace QuarnEngine::Cloud::Analytics
{
enum class AnalyticsResult : int32_t
{
    Ok = 0,
    NotInitialized = 1,
    AnalyticsDisabled = 2,
    TooManyItems = 3,
    SizeLimitReached = 4,
    TooManyRequests = 5,
    InvalidData = 6,
    UnsupportedPlatform = 7,
};

enum class SexEnum : int32_t
{
    M = 0,
    F = 1,
    U = 2,
};

enum class LogLevel : int32_t
{
    None = 0,
    Error = 1,
    Warning = 2,
    Info = 3,
};

class QuarnAnalytics final : public System::Object
{
    OXBIND_CLASS(QuarnAnalytics, System::Object)
public:
    static AnalyticsResult StartSDK(Ref<System::String> appId);
    static void SetLogLevel(LogLevel logLevel, bool enableLogging);
    static AnalyticsResult SetUserId(Ref<System::String> userId);
    static AnalyticsResult SetUserGender(SexEnum gender);
    static AnalyticsResult SetUserBirthYear(int32_t birthYear);
    static AnalyticsResult Transaction(Ref<System::String> productId, System::Decimal amount, Ref<System::String> currency);
    static AnalyticsResult Transaction(Ref<System::String> productId, System::Decimal amount, Ref<System::String> currency,
                                       Ref<System::String> receiptPurchaseData, Ref<System::String> signature);
    static AnalyticsResult CustomEvent(Ref<System::String> customEventName, Ref<ValueDictionary> eventData);

    // Tests: the session built so far (null before the first call that needs it), and one to use
    // in its place.
    static Ref<IQuarnAnalyticsSession> get_ImplementationForTests() { return s_Implementation; }
    static void set_ImplementationForTests(Ref<IQuarnAnalyticsSession> session) { s_Implementation = session; }

private:
    static Ref<IQuarnAnalyticsSession> s_Implementation;

    static Ref<IQuarnAnalyticsSession> GetSingleton();
};
} // namespace QuarnEngine::Cloud::Analytics

OXBIND_ENUM(QuarnEngine::Cloud::Analytics::AnalyticsResult)
OXBIND_ENUM(QuarnEngine::Cloud::Analytics::SexEnum)
OXBIND_ENUM(QuarnEngine::Cloud::Analytics::LogLevel)
