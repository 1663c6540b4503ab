// The event records and their data strings, the session info's two forms and its restore, the
// redaction of logged texts.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/DateTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/AnalyticsEvent.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/GameSessionInfo.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/LogRedaction.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/EventTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::DateTime;
using System::DateTimeKind;
using System::Object;
using System::String;

namespace AnalyticsTests
{
// A value whose text form is null: the JSON writer cannot write it.
class NoText final : public Object
{
    OXBIND_CLASS(NoText, Object)
public:
    Ref<String> ToString() override { return nullptr; }
};
} // namespace AnalyticsTests

OXBIND_DEFINE_CLASS(AnalyticsTests, NoText)
void AnalyticsTests::NoText::Bind(ClassBuilder<NoText>&) {}

namespace
{
using EventTest = PinnedClockTest;

// The pinned clock makes each "ts" 1704067200000, so whole strings can be compared, key order
// included. The prefix carries the flags in hex: 1 goes with high priority (app start,
// transaction) and 2 with immediate caching (device and user info). Custom and app running events
// have no flags and therefore no prefix.
TEST_F(EventTest, EachKindWritesItsDataStringExactly)
{
    Ref<ValueDictionary> data = New<ValueDictionary>();
    data->set_Item("level"_s, Box(int64_t{3}));
    Ref<CustomEvent> withData = New<CustomEvent>("won"_s);
    withData->SetEventData(data);
    Ref<DeviceInfoEvent> device = New<DeviceInfoEvent>();
    device->SetDeviceModel("iPhone5,2"_s);
    device->SetAppVersion(nullptr);
    device->SetIsRootedOrJailbroken(false);
    device->SetDeviceId(nullptr);
    Ref<DeviceInfoEvent> jailbroken = New<DeviceInfoEvent>();
    jailbroken->SetIsRootedOrJailbroken(true);
    jailbroken->SetAppName("Game"_s);
    Ref<UserInfoEvent> user = New<UserInfoEvent>();
    user->SetUserGender("F"_s);
    user->SetUserBirthYear(1990);
    // Every setter, in an order other than the keys' table, each under its own key.
    Ref<DeviceInfoEvent> everything = New<DeviceInfoEvent>();
    Ref<Oxbind::List<System::String>> changed = New<Oxbind::List<System::String>>();
    changed->Add("os_ver"_s);
    // Keys are written in the order of the calls, so the expected string of this case lists them
    // as set here. Swapping two of these calls changes the text.
    everything->SetChanged(changed);
    everything->SetTimezone("+0100"_s);
    everything->SetAppInstallMode("store"_s);
    everything->SetAppVersion("1.2"_s);
    everything->SetSystemMemorySize("1024"_s);
    everything->SetProcessorType("ARM"_s);
    everything->SetGameEngineVersion("4.6"_s);
    everything->SetOSVersion("iOS 8"_s);
    everything->SetDeviceMake("Maker"_s);
    everything->SetDeviceId("d1"_s);
    Ref<UserInfoEvent> namedUser = New<UserInfoEvent>();
    namedUser->SetCustomUserId("u7"_s);
    // The parts are low, middle and high words, sign and scale: 1999 with scale 2 is 19.99, which
    // must appear in the JSON as a bare number.
    const System::Decimal amount(1999, 0, 0, false, 2);

    // AppRunningEvent takes duration, keys and clicks but writes them the other way round, and
    // leaves out a key count of zero: (120, 0, 5) gives clicks 5 and duration 120. The receipt
    // object of a transaction holds just the parts that are not null, and with both null the
    // "receipt" key is absent. The transaction id is written even when it is -1.
    struct Case
    {
        const char* what;
        Ref<AnalyticsEvent> event;
        const char* dataString;
    } cases[] = {
        {"app start", New<AppStartEvent>(), "<0x1>{\"type\":\"appStart\",\"ts\":1704067200000}"},
        {"app running without keys", New<AppRunningEvent>(120, 0, 5),
         "{\"type\":\"appRunning\",\"ts\":1704067200000,\"clicks\":5,\"duration\":120}"},
        {"app running, all counted", New<AppRunningEvent>(7, 2, 1),
         "{\"type\":\"appRunning\",\"ts\":1704067200000,\"clicks\":1,\"keys\":2,\"duration\":7}"},
        {"custom without data", New<CustomEvent>("tap"_s), "{\"type\":\"custom\",\"ts\":1704067200000,\"name\":\"tap\"}"},
        {"custom with data", withData,
         "{\"type\":\"custom\",\"ts\":1704067200000,\"name\":\"won\",\"custom_params\":{\"level\":3}}"},
        {"transaction with a signature only", New<TransactionEvent>("sword"_s, amount, "EUR"_s, nullptr, "sig"_s, 42),
         "<0x1>{\"type\":\"transaction\",\"ts\":1704067200000,\"receipt\":{\"signature\":\"sig\"},\"productid\":\"sword\","
         "\"amount\":19.99,\"currency\":\"EUR\",\"transactionid\":42}"},
        {"transaction without a receipt", New<TransactionEvent>("p"_s, System::Decimal(int64_t{5}), "USD"_s, nullptr, nullptr, -1),
         "<0x1>{\"type\":\"transaction\",\"ts\":1704067200000,\"productid\":\"p\",\"amount\":5,\"currency\":\"USD\",\"transactionid\":-1}"},
        {"device info: null version and false flag add nothing, a null id is null", device,
         "<0x2>{\"type\":\"deviceInfo\",\"ts\":1704067200000,\"model\":\"iPhone5,2\",\"deviceid\":null}"},
        {"device info, jailbroken", jailbroken,
         "<0x2>{\"type\":\"deviceInfo\",\"ts\":1704067200000,\"rooted_jailbroken\":true,\"app_name\":\"Game\"}"},
        {"user info", user, "<0x2>{\"type\":\"userInfo\",\"ts\":1704067200000,\"sex\":\"F\",\"birth_year\":1990}"},
        {"device info, every setter", everything,
         "<0x2>{\"type\":\"deviceInfo\",\"ts\":1704067200000,\"changed\":[\"os_ver\"],\"timezone\":\"+0100\",\"app_install_mode\":\"store\","
         "\"app_ver\":\"1.2\",\"system_memory_size\":\"1024\",\"processor_type\":\"ARM\",\"engine_ver\":\"4.6\",\"os_ver\":\"iOS 8\","
         "\"make\":\"Maker\",\"deviceid\":\"d1\"}"},
        {"user info, custom id", namedUser, "<0x2>{\"type\":\"userInfo\",\"ts\":1704067200000,\"custom_userid\":\"u7\"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dataString, Utf8(c.event->ToDataString())) << c.what;

    // "ts" is taken once, at construction; the flags are the kinds'.
    Ref<AppStartEvent> start = New<AppStartEvent>();
    start->set_EventTimeStamp(New<EpochTime>(int64_t{5}));
    EXPECT_EQ("<0x1>{\"type\":\"appStart\",\"ts\":1704067200000}", Utf8(start->ToDataString()));
    EXPECT_TRUE(start->get_HighPriority());
    EXPECT_FALSE(start->get_CacheImmediately());
    EXPECT_TRUE(user->get_CacheImmediately());
    EXPECT_FALSE(user->get_HighPriority());

    // An event whose parameters cannot be written has no data string, with or without flags.
    Ref<ValueDictionary> bad = New<ValueDictionary>();
    // NoText returns null from ToString, which makes the JSON writer fail. ToDataString must then
    // report null and not a partial text.
    bad->set_Item("k"_s, New<NoText>());
    Ref<CustomEvent> broken = New<CustomEvent>("x"_s);
    broken->SetEventData(bad);
    EXPECT_EQ(nullptr, broken->ToDataString());
    Ref<UserInfoEvent> brokenFlagged = New<UserInfoEvent>();
    brokenFlagged->AppendParameter("k"_s, New<NoText>());
    // A prefix joined to a null text would read "<0x2>", which ExtractEventData accepts as flags 2
    // with the string left whole, so the failure would go unnoticed.
    EXPECT_EQ(nullptr, brokenFlagged->ToDataString()) << "not the prefix alone";
}

TEST_F(EventTest, ExtractEventDataSplitsThePrefixOrLeavesTheStringWhole)
{
    // The number between the angle brackets may be hex or plain: "<0x2>" gives 2 and "<3>" gives
    // 3. Without a closing bracket, or with something that is no number between them, the flags
    // are 0 and the text comes back unchanged. A prefix with nothing after it still gives its
    // flags, but the text stays "<0x2>" and does not become empty.
    struct Case
    {
        const char* dataString;
        int32_t flags;
        const char* text;
    } cases[] = {
        {"<0x2>{\"a\":1}", 2, "{\"a\":1}"},
        {"<0x2>", 2, "<0x2>"},
        {"<0x1>{}", 1, "{}"},
        {"<3>{}", 3, "{}"},
        {"{\"a\":1}", 0, "{\"a\":1}"},
        {"<0x2{\"a\":1}", 0, "<0x2{\"a\":1}"},
        {"<zz>{}", 0, "<zz>{}"},
        {"<>{}", 0, "<>{}"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
    {
        // The flags start at -1, a value no case expects, so a 0 afterwards proves that the call
        // wrote the out parameter even where it found no prefix. The null string below is held to
        // the same rule.
        int32_t flags = -1;
        EXPECT_EQ(c.text, Utf8(AnalyticsEvent::ExtractEventData(String::New(c.dataString), flags))) << c.dataString;
        EXPECT_EQ(c.flags, flags) << c.dataString;
    }
    int32_t flags = -1;
    EXPECT_EQ(nullptr, AnalyticsEvent::ExtractEventData(nullptr, flags));
    EXPECT_EQ(0, flags);
}

TEST_F(EventTest, UrlFormSkipsTypeAndNullsAndEscapesIllegalCharacters)
{
    // The event's type becomes the head of the URL text, followed by "?" or "&" as the argument
    // says. In the name, the space turns into %20 and the two UTF-8 bytes of the accented letter
    // into %C3%A9, while "&" and "=" are legal in a URL and stay as they are. A boxed bool is
    // written "True" here, unlike the lower-case true of the JSON form.
    Ref<CustomEvent> event = New<CustomEvent>("a b&c=\xc3\xa9"_s);
    event->AppendParameter("flag"_s, Box(true));
    event->AppendParameter("none"_s, nullptr);
    EXPECT_EQ("custom?ts=1704067200000&name=a%20b&c=%C3%A9&flag=True", Utf8(event->GetUrlParams(true)));
    EXPECT_EQ("custom&ts=1704067200000&name=a%20b&c=%C3%A9&flag=True", Utf8(event->GetUrlParams(false)));
}

Ref<GameSessionInfo> SampleInfo()
{
    Ref<GameSessionInfo> info = GameSessionInfo::CreateGameSessionInfo("app"_s, "user"_s, 7, "IPhonePlayer"_s);
    // Neither value is zero, so the next test can see that a restore does not bring the archive
    // time back and that ResetNonSessionData clears both.
    info->set_archivedTime(1704067200000);
    info->set_countHighPriority(3);
    return info;
}

TEST_F(EventTest, SessionInfoWritesItsHeaderAndFullFormsAndRestoresTheFullOne)
{
    Ref<GameSessionInfo> info = SampleInfo();
    // The session members are added to a dictionary that already has an entry, which must survive
    // and stay in front. With false as the second argument the high priority count is left out;
    // ToStringJson includes it.
    Ref<ValueDictionary> header = New<ValueDictionary>();
    header->set_Item("kept"_s, Box(true));
    info->SaveSessionInfo(header, false);
    EXPECT_EQ("{\"kept\":true,\"appid\":\"app\",\"userid\":\"user\",\"sessionid\":7,\"platform\":\"IPhonePlayer\",\"sdk_ver\":\"1.8.2\"}",
              Utf8(Json::Serialize(header)));
    EXPECT_EQ("{\"appid\":\"app\",\"userid\":\"user\",\"sessionid\":7,\"platform\":\"IPhonePlayer\",\"sdk_ver\":\"1.8.2\","
              "\"count_high_priority\":3}",
              Utf8(info->ToStringJson()));
    // The texts above were made before this flag was set and have no "debug_device" key, so the
    // key appears only after this call. It goes between "sdk_ver" and the count.
    info->set_debugDevice(true);
    Ref<String> text = info->ToStringJson();
    EXPECT_NE(std::string::npos, Utf8(text).find("\"sdk_ver\":\"1.8.2\",\"debug_device\":true,\"count_high_priority\":3"));

    // The target starts blank, so the values checked below can come only from the text. The text
    // is the one with the debug flag, which covers that optional member too.
    Ref<GameSessionInfo> restored = New<GameSessionInfo>();
    ASSERT_TRUE(restored->RestoreFromJson(text));
    EXPECT_EQ("app", Utf8(restored->get_appId()));
    EXPECT_EQ("user", Utf8(restored->get_userId()));
    EXPECT_EQ(7, restored->get_sessionId());
    EXPECT_EQ("IPhonePlayer", Utf8(restored->get_platformName()));
    EXPECT_EQ("1.8.2", Utf8(restored->get_sdkVersion()));
    EXPECT_TRUE(restored->get_debugDevice());
    EXPECT_EQ(3, restored->get_countHighPriority());
    EXPECT_EQ(0, restored->get_archivedTime()) << "the archive time lives in the archive's names";

    // The copy is reset and given another user before the original is read again. The original
    // must keep its user id and archive time, which shows that changes to the copy do not reach
    // it.
    Ref<IGameSessionInfo> copy = info->DeepCopy();
    copy->ResetNonSessionData();
    copy->set_userId("other"_s);
    EXPECT_EQ("user", Utf8(info->get_userId()));
    EXPECT_EQ(1704067200000, info->get_archivedTime());
    EXPECT_EQ(0, copy->get_archivedTime());
    EXPECT_EQ(0, copy->get_countHighPriority());
}

TEST_F(EventTest, SessionInfoRestoreFailsOnMissingOrMistypedMembersKeepingWhatItRead)
{
    // The expected columns follow from the reading order: app id, user id, session id, then the
    // others, with the count at the end. The first bad member stops the restore and what was read
    // before it stays. A numeric user id thus leaves app id "a" but session id -1, while a missing
    // platform is met after session id 2 was stored. Texts that are no JSON object change nothing.
    struct Case
    {
        const char* what;
        const char* text;
        bool result;
        const char* appId;    // after the restore
        int64_t sessionId;
        bool debugDevice;
        int64_t count;
    } cases[] = {
        {"a decimal session id", "{\"appid\":\"a\",\"userid\":\"u\",\"sessionid\":1.0,\"platform\":\"p\",\"sdk_ver\":\"v\"}", false, "a", -1, false, -1},
        {"optional members absent", "{\"appid\":\"a\",\"userid\":\"u\",\"sessionid\":2,\"platform\":\"p\",\"sdk_ver\":\"v\"}", true, "a", 2, false, 0},
        {"a null app id", "{\"appid\":null,\"userid\":\"u\",\"sessionid\":2,\"platform\":\"p\",\"sdk_ver\":\"v\"}", true, "<null>", 2, false, 0},
        {"debug flag as text", "{\"appid\":\"a\",\"userid\":\"u\",\"sessionid\":2,\"platform\":\"p\",\"sdk_ver\":\"v\",\"debug_device\":\"true\"}",
         false, "a", 2, false, -1},
        {"no platform", "{\"appid\":\"a\",\"userid\":\"u\",\"sessionid\":2,\"sdk_ver\":\"v\"}", false, "a", 2, false, -1},
        {"a numeric user id", "{\"appid\":\"a\",\"userid\":5,\"sessionid\":2,\"platform\":\"p\",\"sdk_ver\":\"v\"}", false, "a", -1, false, -1},
        {"an array", "[1,2]", false, "old", -1, false, -1},
        {"not JSON", "appid", false, "old", -1, false, -1},
    };
    for (const Case& c : cases)
    {
        Ref<GameSessionInfo> info = New<GameSessionInfo>();
        // The seeds differ from both the texts' values and the defaults, so a member left alone
        // can be told from one set to 0. An absent count in a successful restore becomes 0,
        // whereas a failed one leaves -1. A null app id is accepted and replaces "old"; Utf8 shows
        // it as "<null>".
        info->set_appId("old"_s);
        info->set_sessionId(-1);
        info->set_countHighPriority(-1);
        EXPECT_EQ(c.result, info->RestoreFromJson(String::New(c.text))) << c.what;
        EXPECT_EQ(c.appId, Utf8(info->get_appId())) << c.what;
        EXPECT_EQ(c.sessionId, info->get_sessionId()) << c.what;
        EXPECT_EQ(c.debugDevice, info->get_debugDevice()) << c.what;
        EXPECT_EQ(c.count, info->get_countHighPriority()) << c.what;
    }
    EXPECT_FALSE(New<GameSessionInfo>()->RestoreFromJson(nullptr));

    // Session id 0 is accepted, with an error line.
    Logger::EnableLogging = true;
    // The logger's settings are static, so the test sets the switch, the level and the target
    // itself. Clearing the log then leaves only lines from the restore to search.
    Logger::SetLogLevel(3);
    Logger::set_loggerInstance(New<QuarnLogger>());
    EngineLog().clear();
    EXPECT_TRUE(New<GameSessionInfo>()->RestoreFromJson("{\"appid\":\"a\",\"userid\":\"u\",\"sessionid\":0,\"platform\":\"p\",\"sdk_ver\":\"v\"}"_s));
    bool errorLine = false;
    // Other lines may be logged around it, so the loop looks for one match at level 2. The message
    // ends with the session, app and user ids, here "0 a u".
    for (const LoggedLine& line : EngineLog())
        errorLine = errorLine || (line.level == 2 && line.message.find("RestoreSessionInfo sessionId==0 << ----- ===== ****** 0 a u") != std::string::npos);
    EXPECT_TRUE(errorLine);
}

TEST_F(EventTest, LoggedTextsShowReceiptsSignaturesAndDeviceIdsRedacted)
{
    // A name is redacted only as a key, so the fourth case, with the same words as values, is
    // unchanged. The whole value is replaced, be it an object, a string with an escaped quote or
    // null, and spacing after the colon stays. The text need not be pure JSON, as the "body:" case
    // shows. In the last case the brace sits inside a string and does not close the object, so
    // everything to the end of the cut text is replaced.
    struct Case
    {
        const char* text;
        const char* logged;
    } cases[] = {
        {"{\"receipt\":{\"data\":\"d\",\"signature\":\"s\"},\"productid\":\"p\"}", "{\"receipt\":\"<redacted>\",\"productid\":\"p\"}"},
        {"body:{\"deviceid\":\"abc\\\"def\",\"model\":\"m\"}\nurl:x", "body:{\"deviceid\":\"<redacted>\",\"model\":\"m\"}\nurl:x"},
        {"[{\"signature\": null}, {\"signature\":\"x\"}]", "[{\"signature\": \"<redacted>\"}, {\"signature\":\"<redacted>\"}]"},
        {"{\"name\":\"receipt\",\"v\":\"deviceid\"}", "{\"name\":\"receipt\",\"v\":\"deviceid\"}"},
        {"{\"receipt\":{\"data\":\"}\"", "{\"receipt\":\"<redacted>\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.logged, Utf8(LogRedaction::Redact(String::New(c.text)))) << c.text;
    EXPECT_EQ(nullptr, LogRedaction::Redact(nullptr));
}
} // namespace
