// The device wrapper's native functions bound by name, its random numbers and identifiers, and the
// facade's calls into a recording session: no engine.
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/BasePlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalytics.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

namespace AnalyticsTests
{
// Every session call as "name:arguments"; each answers `result`.
class RecordingSession final : public System::Object, public IQuarnAnalyticsSession
{
    OXBIND_CLASS(RecordingSession, System::Object)
public:
    // Grows by one entry for each call, in call order, and Last reads the end of it.
    Ref<Oxbind::List<String>> calls = New<Oxbind::List<String>>();
    // The raw number given back to the facade. Tests change it between calls to see which
    // AnalyticsResult member it turns into.
    int32_t result = 0;

    // Like the other overrides, this turns its arguments into text and passes them to Note, which
    // records the call and supplies the answer. A null string shows up as "<null>", so it can be
    // told from an empty one.
    int32_t StartWithAppId(Ref<String> appId) override { return Note("start:" + Utf8(appId)); }
    int32_t SetUserId(Ref<String> userId) override { return Note("user:" + Utf8(userId)); }
    int32_t SetUserGender(Ref<String> userGender) override { return Note("gender:" + Utf8(userGender)); }
    int32_t SetUserBirthYear(int32_t birthYear) override { return Note("birth:" + std::to_string(birthYear)); }
    int32_t Transaction(Ref<String> productId, System::Decimal amount, Ref<String> currency, Ref<String> receipt,
                        Ref<String> signature) override
    {
        // std::to_string writes six decimals, so 3 is "3.000000" and the first three characters
        // are "3.0". This suits amounts with one digit before the point; 12.5 would be cut to
        // "12.".
        return Note("transaction:" + Utf8(productId) + "," + std::to_string(System::Decimal::ToDouble(amount)).substr(0, 3) + "," + Utf8(currency) + "," + Utf8(receipt) +
                    "," + Utf8(signature));
    }
    int32_t CustomEvent(Ref<String> name, Ref<ValueDictionary> data) override
    {
        // Records the number of entries and not their content, and keeps a null dictionary
        // ("null") apart from an empty one ("0").
        return Note("custom:" + Utf8(name) + "," + (data == nullptr ? "null" : std::to_string(data->get_Count())));
    }
    // Gives an empty string while nothing has been recorded, so a call that never arrived fails
    // the comparison instead of reading past the list.
    std::string Last() { return calls->get_Count() == 0 ? "" : Utf8(calls->get_Item(calls->get_Count() - 1)); }

private:
    int32_t Note(const std::string& call)
    {
        calls->Add(String::New(call));
        return result;
    }
};

class RecordingLogger final : public System::Object, public ILogger
{
    OXBIND_CLASS(RecordingLogger, System::Object)
public:
    Ref<Oxbind::List<String>> lines = New<Oxbind::List<String>>();
    // Ignores the level: the test asks only which messages the Logger let through.
    void Log(int32_t, Ref<String> message) override { lines->Add(message); }
    std::string Text()
    {
        std::string text;
        for (int32_t i = 0; i < lines->get_Count(); ++i)
            text += (i > 0 ? "," : "") + Utf8(lines->get_Item(i));
        return text;
    }
};
} // namespace AnalyticsTests

OXBIND_DEFINE_CLASS(AnalyticsTests, RecordingLogger)
void AnalyticsTests::RecordingLogger::Bind(ClassBuilder<RecordingLogger>& c)
{
    c.Implements<ILogger>();
    c.Method("Log", &RecordingLogger::Log);
}

OXBIND_DEFINE_CLASS(AnalyticsTests, RecordingSession)
void AnalyticsTests::RecordingSession::Bind(ClassBuilder<RecordingSession>& c)
{
    c.Implements<IQuarnAnalyticsSession>();
    c.Method("StartWithAppId", &RecordingSession::StartWithAppId);
    c.Method("SetUserId", &RecordingSession::SetUserId);
    c.Method("SetUserGender", &RecordingSession::SetUserGender);
    c.Method("SetUserBirthYear", &RecordingSession::SetUserBirthYear);
    c.Method("Transaction", &RecordingSession::Transaction);
    c.Method("CustomEvent", &RecordingSession::CustomEvent);
}

namespace
{
class PlatformWrapperTest : public AnalyticsTest
{
protected:
    void TearDown() override
    {
        // The table of native functions outlives a test. Setting the names to null again lets a
        // later test find them missing, as the first expectations of the wrapper test require.
        for (const char* name : {"QuarnEngine_Cloud_GetAppVersion", "QuarnEngine_Cloud_GetBundleIdentifier",
                                 "QuarnEngine_Cloud_GetAppInstallMode", "QuarnEngine_Cloud_IsJailbroken"})
            oxbind_add_internal_call(name, nullptr);
        AnalyticsTest::TearDown();
    }
};

char* Copy(const char* text)
{
    // The wrapper frees the buffers it is given, so each call needs its own heap block and a
    // string literal would not do. The extra byte is for the terminator: "2.1" takes 4 bytes.
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}
char* Version() { return Copy("2.1"); }
char* Identifier() { return Copy("com.example.game"); }
// A function that is registered but returns NULL, which is a different case from a function that
// is not registered at all.
char* NoMode() { return nullptr; }
int Jailbroken() { return 1; }
int NotJailbroken() { return 0; }

template <class F>
void Register(const char* name, F function)
{
    // The cast drops the function's type, so nothing here checks that its signature is the one the
    // wrapper will call it with.
    oxbind_add_internal_call(name, reinterpret_cast<const void*>(function));
}

TEST_F(PlatformWrapperTest, TheDeviceWrapperBindsTheNativeFunctionsByNameAndAMissingOneGivesUnknown)
{
    Ref<IPlatformWrapper> wrapper = PlatformWrapper::get_platform();
    ASSERT_TRUE(Is<iOSWrapper>(wrapper));
    // Nothing has been registered at this point, so these expectations cover the missing
    // functions: a fixed word for the texts and false for the flag.
    EXPECT_EQ("UNKNOWN", Utf8(wrapper->get_appVersion()));
    EXPECT_EQ("UNKNOWN", Utf8(wrapper->get_appBundleIdentifier()));
    EXPECT_EQ("UNKNOWN", Utf8(wrapper->get_appInstallMode()));
    EXPECT_FALSE(wrapper->get_isRootedOrJailbroken());

    // The returned buffers are freed (the leak check of the sanitizer build sees any that is not).
    Register("QuarnEngine_Cloud_GetAppVersion", &Version);
    // The wrapper object is the same one that has just failed to find these functions. The
    // expectations below hold only if a failed lookup is not remembered.
    Register("QuarnEngine_Cloud_GetBundleIdentifier", &Identifier);
    Register("QuarnEngine_Cloud_GetAppInstallMode", &NoMode);
    Register("QuarnEngine_Cloud_IsJailbroken", &Jailbroken);
    EXPECT_EQ("2.1", Utf8(wrapper->get_appVersion()));
    EXPECT_EQ("com.example.game", Utf8(wrapper->get_appBundleIdentifier()));
    EXPECT_EQ(nullptr, wrapper->get_appInstallMode()) << "NULL is null, not \"UNKNOWN\"";
    EXPECT_TRUE(wrapper->get_isRootedOrJailbroken());
    // Replaces a function that has already been called, so the next expectation fails if the
    // wrapper keeps its earlier answer or the old pointer.
    Register("QuarnEngine_Cloud_IsJailbroken", &NotJailbroken);
    EXPECT_FALSE(wrapper->get_isRootedOrJailbroken());

    // The base wrapper has no bundle facts at all.
    Ref<BasePlatformWrapper> base = New<BasePlatformWrapper>();
    // The base class answers null here, where the device wrapper answers "UNKNOWN" for a missing
    // function.
    EXPECT_EQ(nullptr, base->get_appVersion());
    EXPECT_EQ(nullptr, base->get_appInstallMode());
    EXPECT_FALSE(base->get_isRootedOrJailbroken());
}

TEST_F(PlatformWrapperTest, LongRandomsAreNeverNegativeAndUseAll63BitsGuidsAreHyphenatedText)
{
    Ref<BasePlatformWrapper> wrapper = New<BasePlatformWrapper>();
    bool highBit = false;
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i)
    {
        const int64_t value = wrapper->GetLongRandom();
        ASSERT_GE(value, 0);
        // The value is known not to be negative, so shifting by 62 leaves 1 exactly when bit 62 is
        // set. With random bits, 2000 draws without it are practically impossible.
        highBit = highBit || (value >> 62) != 0;
        seen.insert(value);
    }
    EXPECT_TRUE(highBit) << "bit 62 is never set: fewer than 63 random bits";
    // Repeats among 2000 draws from 63 bits are extremely unlikely. The bound leaves room for a
    // few and still catches a generator with a small range.
    EXPECT_GT(seen.size(), 1990u);

    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    const std::string first = Utf8(wrapper->NewGuid());
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    // Two identifiers in a row must differ, which rules out a fixed text that merely has the right
    // form.
    EXPECT_NE(first, Utf8(wrapper->NewGuid()));
}

class QuarnAnalyticsTest : public AnalyticsTest
{
protected:
    void TearDown() override
    {
        // The session is held by the facade's static state, so a recording session left there
        // would receive the calls of the next test.
        QuarnAnalytics::set_ImplementationForTests(nullptr);
        AnalyticsTest::TearDown();
    }
};

TEST_F(QuarnAnalyticsTest, SetLogLevelChangesTheLoggerWithoutBuildingTheSession)
{
    Ref<RecordingLogger> sink = New<RecordingLogger>();
    Logger::set_loggerInstance(sink);
    // At level Warning the info message must be dropped and the warning kept, so the sink ends up
    // with "w" and not "i,w".
    QuarnAnalytics::SetLogLevel(LogLevel::Warning, true);
    EXPECT_TRUE(Logger::EnableLogging);
    Logger::Info("i"_s);
    Logger::Warning("w"_s);
    EXPECT_EQ("w", sink->Text());
    // Building the session here would need the engine: it was not built.
    EXPECT_EQ(nullptr, QuarnAnalytics::get_ImplementationForTests());
    QuarnAnalytics::SetLogLevel(LogLevel::Info, false);
    EXPECT_FALSE(Logger::EnableLogging);
}

TEST_F(QuarnAnalyticsTest, EveryOtherCallGoesToTheSessionAndItsResultComesBackAsTheSameMember)
{
    Ref<RecordingSession> session = New<RecordingSession>();
    // Installed before the first call, so the facade uses this session and does not build its own.
    QuarnAnalytics::set_ImplementationForTests(session);
    // The facade converts by number: 6 must come back as InvalidData, 1 as NotInitialized and 0 as
    // Ok.
    session->result = 6;
    EXPECT_EQ(AnalyticsResult::InvalidData, QuarnAnalytics::StartSDK("app1"_s));
    EXPECT_EQ("start:app1", session->Last());
    session->result = 1;
    EXPECT_EQ(AnalyticsResult::NotInitialized, QuarnAnalytics::SetUserId("u"_s));
    EXPECT_EQ("user:u", session->Last());
    EXPECT_EQ(AnalyticsResult::NotInitialized, QuarnAnalytics::SetUserBirthYear(1990));
    EXPECT_EQ("birth:1990", session->Last());
    session->result = 0;
    // The short form has no receipt or signature, and the session must see both as null, not as
    // empty strings.
    EXPECT_EQ(AnalyticsResult::Ok, QuarnAnalytics::Transaction("p"_s, System::Decimal(3), "EUR"_s));
    EXPECT_EQ("transaction:p,3.0,EUR,<null>,<null>", session->Last());
    EXPECT_EQ(AnalyticsResult::Ok, QuarnAnalytics::Transaction("p"_s, System::Decimal(3), "EUR"_s, "r"_s, "s"_s));
    EXPECT_EQ("transaction:p,3.0,EUR,r,s", session->Last());
    EXPECT_EQ(AnalyticsResult::Ok, QuarnAnalytics::CustomEvent("tap"_s, nullptr));
    EXPECT_EQ("custom:tap,null", session->Last());

    const struct
    {
        // Kept as a number because 7 and -1 are in the table on purpose: 0 gives "M", 1 gives "F",
        // and the other values tried, out-of-range ones included, give "U".
        int32_t gender;
        const char* sent;
    } genders[] = {{0, "M"}, {1, "F"}, {2, "U"}, {7, "U"}, {-1, "U"}};
    for (const auto& g : genders)
    {
        QuarnAnalytics::SetUserGender(static_cast<SexEnum>(g.gender));
        EXPECT_EQ(std::string("gender:") + g.sent, session->Last()) << g.gender;
    }
}
} // namespace
