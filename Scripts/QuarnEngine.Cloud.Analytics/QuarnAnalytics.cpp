/*
 * Static front door of the analytics client: the calls forward to one shared session and turn its
 * result into an AnalyticsResult. GetSingleton builds that session with its platform, file and
 * coroutine services on first use, so whichever session call comes first creates it, not only
 * StartSDK. Setting the log level is the exception, as it touches only Logger and creates nothing.
 * Arguments are not checked here; null or empty ones reach the session as they are.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalytics.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/BasePlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileSystem.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/GameObserver.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnCoroutineManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

// Null until the first GetSingleton call, which is the only place here that assigns it.
Ref<IQuarnAnalyticsSession> QuarnAnalytics::s_Implementation;

OXBIND_DEFINE_ENUM(QuarnEngine::Cloud::Analytics, AnalyticsResult)
{
    c.Value("Ok", AnalyticsResult::Ok);
    c.Value("NotInitialized", AnalyticsResult::NotInitialized);
    c.Value("AnalyticsDisabled", AnalyticsResult::AnalyticsDisabled);
    c.Value("TooManyItems", AnalyticsResult::TooManyItems);
    c.Value("SizeLimitReached", AnalyticsResult::SizeLimitReached);
    c.Value("TooManyRequests", AnalyticsResult::TooManyRequests);
    c.Value("InvalidData", AnalyticsResult::InvalidData);
    c.Value("UnsupportedPlatform", AnalyticsResult::UnsupportedPlatform);
}

OXBIND_DEFINE_ENUM(QuarnEngine::Cloud::Analytics, SexEnum)
{
    c.Value("M", SexEnum::M);
    c.Value("F", SexEnum::F);
    c.Value("U", SexEnum::U);
}

OXBIND_DEFINE_ENUM(QuarnEngine::Cloud::Analytics, LogLevel)
{
    c.Value("None", LogLevel::None);
    c.Value("Error", LogLevel::Error);
    c.Value("Warning", LogLevel::Warning);
    c.Value("Info", LogLevel::Info);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, QuarnAnalytics)

void QuarnAnalytics::Bind(ClassBuilder<QuarnAnalytics>& c)
{
    c.Sealed();
    c.StaticField("s_Implementation", &QuarnAnalytics::s_Implementation, Access::Private);
    c.Method("StartSDK", &QuarnAnalytics::StartSDK);
    c.Method("SetLogLevel", &QuarnAnalytics::SetLogLevel);
    c.Method("SetUserId", &QuarnAnalytics::SetUserId);
    c.Method("SetUserGender", &QuarnAnalytics::SetUserGender);
    c.Method("SetUserBirthYear", &QuarnAnalytics::SetUserBirthYear);
    // Transaction is overloaded, so its address is ambiguous without a cast to the exact
    // signature. Both overloads are bound under one name and differ only in their parameters.
    c.Method("Transaction", static_cast<AnalyticsResult (*)(Ref<String>, System::Decimal, Ref<String>)>(&QuarnAnalytics::Transaction));
    c.Method("Transaction", static_cast<AnalyticsResult (*)(Ref<String>, System::Decimal, Ref<String>, Ref<String>, Ref<String>)>(
                                &QuarnAnalytics::Transaction));
    c.Method("CustomEvent", &QuarnAnalytics::CustomEvent);
    c.Method("GetSingleton", &QuarnAnalytics::GetSingleton, Access::Private);
}

Ref<IQuarnAnalyticsSession> QuarnAnalytics::GetSingleton()
{
    if (s_Implementation == nullptr)
    {
        // The sink is installed before the other objects are made, so anything they log through
        // Logger while being constructed can already reach it.
        Logger::set_loggerInstance(New<QuarnLogger>());
        Ref<IPlatformWrapper> platformWrapper = New<iOSWrapper>();
        Ref<IFileSystem> fileSystem = New<FileSystem>();
        Ref<ICoroutineManager> coroutineManager = New<QuarnCoroutineManager>();
        Ref<SessionImpl> session = New<SessionImpl>(platformWrapper, coroutineManager, fileSystem);
        // Stored before the observer is created, so a call back into GetSingleton from there would
        // get this session instead of building a second one. Session and observer share the same
        // platform wrapper.
        s_Implementation = session;
        GameObserver::CreateComponent(platformWrapper, session);
    }
    return s_Implementation;
}

AnalyticsResult QuarnAnalytics::StartSDK(Ref<String> appId)
{
    // The cast does not check its input, so the session's result codes must use the same numbers
    // as AnalyticsResult. The same holds for the other forwarding methods.
    return static_cast<AnalyticsResult>(GetSingleton()->StartWithAppId(appId));
}

void QuarnAnalytics::SetLogLevel(LogLevel logLevel, bool enableLogging)
{
    // GetSingleton replaces only the sink, so a level and switch set before StartSDK stay in
    // force. The cast hands over the bare number, which Logger reads as 1 error, 2 warning, 3
    // information.
    Logger::EnableLogging = enableLogging;
    Logger::SetLogLevel(static_cast<int32_t>(logLevel));
}

AnalyticsResult QuarnAnalytics::SetUserId(Ref<String> userId)
{
    return static_cast<AnalyticsResult>(GetSingleton()->SetUserId(userId));
}

AnalyticsResult QuarnAnalytics::SetUserGender(SexEnum gender)
{
    // Any value other than M and F, including one outside the enum, is sent as "U".
    const char* text = gender == SexEnum::M ? "M" : gender == SexEnum::F ? "F" : "U";
    return static_cast<AnalyticsResult>(GetSingleton()->SetUserGender(String::New(text)));
}

AnalyticsResult QuarnAnalytics::SetUserBirthYear(int32_t birthYear)
{
    return static_cast<AnalyticsResult>(GetSingleton()->SetUserBirthYear(birthYear));
}

AnalyticsResult QuarnAnalytics::Transaction(Ref<String> productId, System::Decimal amount, Ref<String> currency)
{
    // Five arguments select the other overload, so this does not call itself. A purchase without
    // receipt data reaches the session with null for both receipt and signature.
    return Transaction(productId, amount, currency, nullptr, nullptr);
}

AnalyticsResult QuarnAnalytics::Transaction(Ref<String> productId, System::Decimal amount, Ref<String> currency,
                                            Ref<String> receiptPurchaseData, Ref<String> signature)
{
    return static_cast<AnalyticsResult>(GetSingleton()->Transaction(productId, amount, currency, receiptPurchaseData, signature));
}

AnalyticsResult QuarnAnalytics::CustomEvent(Ref<String> customEventName, Ref<ValueDictionary> eventData)
{
    // The dictionary is handed on by reference, with no copy made here.
    return static_cast<AnalyticsResult>(GetSingleton()->CustomEvent(customEventName, eventData));
}
