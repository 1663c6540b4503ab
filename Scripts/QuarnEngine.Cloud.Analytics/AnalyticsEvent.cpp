/*
 * Builds analytics events as dictionaries of named parameters and turns them into text. The base
 * constructor records the event's type and time; the derived events add their own parameters
 * through AppendParameter, and some set bits in m_Flags. ToDataString puts non-zero flags in front
 * of the JSON as a hexadecimal prefix, and ExtractEventData splits such a string into flags and
 * JSON again, so the two must keep to the same format. GetUrlParams is a separate output that
 * writes the same parameters as a query string.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/AnalyticsEvent.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/LogRedaction.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;

namespace
{
Ref<String> Key(const char* key)
{
    return String::New(key);
}

// The hexadecimal number of `text` (an optional "0x" first, at most eight digits, as a 32-bit
// conversion reads them); false for anything else.
bool ParseFlags(std::u16string_view text, int32_t& value)
{
    // Removed before the length test, so "0x" alone counts as empty and fails, and the prefix does
    // not use up any of the eight digits.
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 8)
        return false;
    uint32_t result = 0;
    for (char16_t c : text)
    {
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 16 + 15 = 31.
        // Eight digits fill the 32 bits exactly, so none is shifted out.
        result = result << 4 | digit;
    }
    // Written only on success. With the top bit set the number turns negative: "FFFFFFFF" gives
    // -1.
    value = static_cast<int32_t>(result);
    return true;
}

// URI-string escaping: characters legal in a URI, reserved ones included, stay; the rest become
// "%XX" of their UTF-8 bytes.
Ref<String> EscapeUriString(Ref<String> text)
{
    // The percent sign is not in the list, so text that is already escaped gets escaped again:
    // "%20" becomes "%2520".
    static constexpr std::string_view kKept = "-_.~!*'();:@&=+$,/?#[]";
    const std::string utf8 = text->ToUTF8();
    std::string escaped;
    // The bytes are read as unsigned because c >> 4 indexes kHex; a negative char would index
    // outside it. A two-byte character such as "é" comes out as "%C3%A9".
    for (unsigned char c : utf8)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || kKept.find(static_cast<char>(c)) != std::string_view::npos)
            escaped += static_cast<char>(c);
        else
        {
            static constexpr char kHex[] = "0123456789ABCDEF";
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return String::New(escaped);
}
} // namespace

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, AnalyticsEvent)

void AnalyticsEvent::Bind(ClassBuilder<AnalyticsEvent>& c)
{
    c.Abstract();
    c.Field("m_Parameters", &AnalyticsEvent::m_Parameters, Access::Private);
    c.Field("m_Flags", &AnalyticsEvent::m_Flags, Access::Private);
    c.Field("m_EventTimeStamp", &AnalyticsEvent::m_EventTimeStamp, Access::Private);
    // Each concrete event overrides GetEventName, which GetUrlParams uses to open its text.
    c.Abstract("GetEventName", &AnalyticsEvent::GetEventName);
    c.Method("AppendParameter", &AnalyticsEvent::AppendParameter);
    c.Method("GetParams", &AnalyticsEvent::GetParams);
    c.Method("ToStringJSON", &AnalyticsEvent::ToStringJSON);
    c.Method("ToDataString", &AnalyticsEvent::ToDataString);
    c.Method("GetUrlParams", &AnalyticsEvent::GetUrlParams);
    c.Property("EventTimeStamp", &AnalyticsEvent::get_EventTimeStamp, &AnalyticsEvent::set_EventTimeStamp);
    c.Property("HighPriority", &AnalyticsEvent::get_HighPriority);
    c.Property("CacheImmediately", &AnalyticsEvent::get_CacheImmediately);
}

// The clock is read once, so the m_EventTimeStamp field and the time stamp parameter start out
// with the same moment. The dictionary exists before the body runs, as AppendParameter needs it.
AnalyticsEvent::AnalyticsEvent(const char* eventName)
    : m_Parameters(New<ValueDictionary>()), m_EventTimeStamp(EpochTime::CreateFromNow())
{
    AppendParameter(Key(EventType), String::New(eventName));
    AppendParameter(Key(TimeStamp), Box(m_EventTimeStamp->get_UnixMilliseconds()));
}

void AnalyticsEvent::AppendParameter(Ref<String> key, Ref<Object> value)
{
    // Setting by key replaces an earlier value, so a setter called twice leaves only the last one.
    m_Parameters->set_Item(key, value);
}

Ref<String> AnalyticsEvent::ToStringJSON()
{
    return Json::Serialize(m_Parameters);
}

Ref<String> AnalyticsEvent::ToDataString()
{
    Ref<String> json = ToStringJSON();
    // Without flags the result is plain JSON. Flags of 2 give "<0x2>" directly followed by the
    // JSON.
    if (json == nullptr || m_Flags == 0)
        return json;
    return String::Concat(String::Format("<0x{0:X}>", m_Flags), json);
}

// Returns true with textStart 0 when there is no prefix, true with textStart just past the '>'
// when one was read, and false when the text between the brackets is not a flag number. For
// "<0x2>{}" the '>' is at 4, so the flags are 2 and textStart is 5.
bool AnalyticsEvent::ReadFlagPrefix(std::u16string_view text, int32_t& eventFlags, size_t& textStart)
{
    eventFlags = 0;
    textStart = 0;
    if (text.empty() || text[0] != u'<')
        return true;
    const size_t close = text.find(u'>');
    // An opening bracket that is never closed is taken as ordinary text, not as an error.
    if (close == std::u16string_view::npos)
        return true;
    if (!ParseFlags(text.substr(1, close - 1), eventFlags))
        return false;
    textStart = close + 1;
    return true;
}

// Never fails: text without a readable prefix comes back whole with flags 0, and null comes back
// as null.
Ref<String> AnalyticsEvent::ExtractEventData(Ref<String> dataString, int32_t& eventFlags)
{
    eventFlags = 0;
    if (dataString == nullptr)
        return dataString;
    const std::u16string_view text = dataString->View();
    size_t start = 0;
    if (!ReadFlagPrefix(text, eventFlags, start))
    {
        eventFlags = 0;
        return dataString;
    }
    // A prefix that was read leaves start above 0, so 0 can only mean that there was none.
    if (start == 0)
        return dataString;
    // When nothing follows the prefix, the entire input is returned, prefix included, while the
    // flags that were read stay set.
    Ref<String> result = start < text.size() ? String::NewUtf16(text.substr(start)) : dataString;
    // The line is put together only when logging is on, and the event data goes through Redact
    // before it is written.
    if (Logger::EnableLogging)
    {
        Ref<System::Text::StringBuilder> line = New<System::Text::StringBuilder>();
        line->Append(" >>>> eventFlags ")->Append(eventFlags)->Append(" <<<< ")->Append(LogRedaction::Redact(result));
        Logger::Info(line->ToString());
    }
    return result;
}

// Yields the event name followed by key=value pairs. firstParam tells whether these pairs open the
// query, with "?", or continue one, with "&".
Ref<String> AnalyticsEvent::GetUrlParams(bool firstParam)
{
    Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
    text->Append(GetEventName());
    if (m_Parameters->get_Count() == 0)
        return text->ToString();
    const char* separator = firstParam ? "?" : "&";
    for (KeyValuePair<String, Object> entry : *m_Parameters)
    {
        // Null values have no text to write, and the type is left out because the event name
        // already opens the result. The separator is untouched here, so the first pair actually
        // written still gets the opening one.
        if (entry.Value == nullptr || entry.Key == EventType)
            continue;
        // Booleans are spelled out as "True" and "False" here; other values give their own
        // ToString.
        Ref<String> value = Is<bool>(entry.Value) ? (Unbox<bool>(entry.Value) ? "True"_s : "False"_s) : entry.Value->ToString();
        text->Append(separator)->Append(EscapeUriString(entry.Key))->Append(u'=')->Append(EscapeUriString(value));
        separator = "&";
    }
    return text->ToString();
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, AppStartEvent)

void AppStartEvent::Bind(ClassBuilder<AppStartEvent>& c)
{
    c.Sealed();
    c.Override("GetEventName", &AppStartEvent::GetEventName);
}

AppStartEvent::AppStartEvent() : AnalyticsEvent(EventAppStart)
{
    // Or-ed in, so other bits survive. Any set bit makes ToDataString add its prefix.
    m_Flags |= 1;
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, AppRunningEvent)

void AppRunningEvent::Bind(ClassBuilder<AppRunningEvent>& c)
{
    c.Sealed();
    c.Override("GetEventName", &AppRunningEvent::GetEventName);
}

AppRunningEvent::AppRunningEvent(int64_t runningDuration, int64_t keyStrokes, int64_t clicks) : AnalyticsEvent(EventAppRunning)
{
    // Counts of zero or below are left out, so a missing entry means no such input; the duration
    // is written whatever its value.
    if (clicks > 0)
        AppendParameter(Key(Clicks), Box(clicks));
    if (keyStrokes > 0)
        AppendParameter(Key(KeyPresses), Box(keyStrokes));
    AppendParameter(Key(Duration), Box(runningDuration));
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, DeviceInfoEvent)

void DeviceInfoEvent::Bind(ClassBuilder<DeviceInfoEvent>& c)
{
    c.Sealed();
    c.Override("GetEventName", &DeviceInfoEvent::GetEventName);
    c.Method("SetDeviceMake", &DeviceInfoEvent::SetDeviceMake);
    c.Method("SetDeviceModel", &DeviceInfoEvent::SetDeviceModel);
    c.Method("SetOSVersion", &DeviceInfoEvent::SetOSVersion);
    c.Method("SetGameEngineVersion", &DeviceInfoEvent::SetGameEngineVersion);
    c.Method("SetProcessorType", &DeviceInfoEvent::SetProcessorType);
    c.Method("SetSystemMemorySize", &DeviceInfoEvent::SetSystemMemorySize);
    c.Method("SetDeviceId", &DeviceInfoEvent::SetDeviceId);
    c.Method("SetAppVersion", &DeviceInfoEvent::SetAppVersion);
    c.Method("SetAppName", &DeviceInfoEvent::SetAppName);
    c.Method("SetAppInstallMode", &DeviceInfoEvent::SetAppInstallMode);
    c.Method("SetIsRootedOrJailbroken", &DeviceInfoEvent::SetIsRootedOrJailbroken);
    c.Method("SetTimezone", &DeviceInfoEvent::SetTimezone);
    c.Method("SetChanged", &DeviceInfoEvent::SetChanged);
}

DeviceInfoEvent::DeviceInfoEvent() : AnalyticsEvent(EventDeviceInfo)
{
    // A different bit from the one AppStartEvent sets, so the flags can tell the two apart.
    m_Flags |= 2;
}

// This group stores its argument without a test: a null still makes an entry, which GetUrlParams
// then skips.
void DeviceInfoEvent::SetDeviceMake(Ref<String> deviceMake) { AppendParameter(Key(DeviceMake), deviceMake); }
void DeviceInfoEvent::SetDeviceModel(Ref<String> deviceModel) { AppendParameter(Key(DeviceModel), deviceModel); }
void DeviceInfoEvent::SetOSVersion(Ref<String> osVer) { AppendParameter(Key(OSVer), osVer); }
void DeviceInfoEvent::SetGameEngineVersion(Ref<String> engineVer) { AppendParameter(Key(GameEngineVer), engineVer); }
void DeviceInfoEvent::SetProcessorType(Ref<String> processorType) { AppendParameter(Key(ProcessorType), processorType); }
void DeviceInfoEvent::SetSystemMemorySize(Ref<String> systemMemorySize) { AppendParameter(Key(SystemMemorySize), systemMemorySize); }
void DeviceInfoEvent::SetDeviceId(Ref<String> devId) { AppendParameter(Key(DeviceId), devId); }
void DeviceInfoEvent::SetTimezone(Ref<String> timezone) { AppendParameter(Key(Timezone), timezone); }
void DeviceInfoEvent::SetChanged(Ref<Oxbind::List<String>> changed) { AppendParameter(Key(Changed), changed); }

void DeviceInfoEvent::SetAppVersion(Ref<String> ver)
{
    // Null is ignored here and in the two setters below, so the entry stays absent or keeps the
    // value set earlier.
    if (ver != nullptr)
        AppendParameter(Key(AppVer), ver);
}

void DeviceInfoEvent::SetAppName(Ref<String> appName)
{
    if (appName != nullptr)
        AppendParameter(Key(AppName), appName);
}

void DeviceInfoEvent::SetAppInstallMode(Ref<String> installMode)
{
    if (installMode != nullptr)
        AppendParameter(Key(AppInstallMode), installMode);
}

void DeviceInfoEvent::SetIsRootedOrJailbroken(bool rootedJailBroken)
{
    // Only true is recorded: absence stands for false, and a later call with false does not take
    // back an earlier true.
    if (rootedJailBroken)
        AppendParameter(Key(RootedJailbroken), Box(true));
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, TransactionEvent)

void TransactionEvent::Bind(ClassBuilder<TransactionEvent>& c)
{
    c.Sealed();
    c.Override("GetEventName", &TransactionEvent::GetEventName);
}

TransactionEvent::TransactionEvent(Ref<String> productId, System::Decimal amount, Ref<String> currency, Ref<String> receiptPurchaseData,
                                   Ref<String> signature, int64_t transactionId)
    : AnalyticsEvent(EventTransaction)
{
    // The receipt is a nested dictionary holding whichever of the two parts is present; with
    // neither, the parameter is left out instead of being an empty object.
    if (receiptPurchaseData != nullptr || signature != nullptr)
    {
        Ref<ValueDictionary> receipt = New<ValueDictionary>();
        if (receiptPurchaseData != nullptr)
            receipt->set_Item(Key(TransactionReceiptData), receiptPurchaseData);
        if (signature != nullptr)
            receipt->set_Item(Key(TransactionSignature), signature);
        AppendParameter(Key(TransactionReceipt), receipt);
    }
    AppendParameter(Key(TransactionProductId), productId);
    // The amount is boxed as a Decimal, which spares it the rounding of a binary floating-point
    // number.
    AppendParameter(Key(TransactionAmount), Box(amount));
    AppendParameter(Key(TransactionCurrency), currency);
    AppendParameter(Key(TransactionId), Box(transactionId));
    // The same bit as AppStartEvent sets.
    m_Flags |= 1;
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, UserInfoEvent)

void UserInfoEvent::Bind(ClassBuilder<UserInfoEvent>& c)
{
    c.Sealed();
    c.Override("GetEventName", &UserInfoEvent::GetEventName);
    c.Method("SetCustomUserId", &UserInfoEvent::SetCustomUserId);
    c.Method("SetUserGender", &UserInfoEvent::SetUserGender);
    c.Method("SetUserBirthYear", &UserInfoEvent::SetUserBirthYear);
}

UserInfoEvent::UserInfoEvent() : AnalyticsEvent(EventUserInfo)
{
    // The same bit as DeviceInfoEvent sets.
    m_Flags |= 2;
}

void UserInfoEvent::SetCustomUserId(Ref<String> userId) { AppendParameter(Key(CustomUserId), userId); }
void UserInfoEvent::SetUserGender(Ref<String> gender) { AppendParameter(Key(Gender), gender); }
void UserInfoEvent::SetUserBirthYear(int32_t birthyear) { AppendParameter(Key(BirthYear), Box(birthyear)); }

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, CustomEvent)

void CustomEvent::Bind(ClassBuilder<CustomEvent>& c)
{
    c.Sealed();
    c.Override("GetEventName", &CustomEvent::GetEventName);
    c.Method("SetEventData", &CustomEvent::SetEventData);
}

CustomEvent::CustomEvent(Ref<String> customEventName) : AnalyticsEvent(EventCustom)
{
    // The caller's name is an ordinary parameter; the event type remains the fixed one for custom
    // events.
    AppendParameter(Key(CustomEventName), customEventName);
}

void CustomEvent::SetEventData(Ref<ValueDictionary> eventData)
{
    // The caller's dictionary is nested under a single key, not merged, so its keys cannot
    // overwrite the event's type, time stamp or name. Null leaves earlier data in place.
    if (eventData != nullptr)
        AppendParameter(Key(CustomParams), eventData);
}
