// QuarnEngine.Cloud.Analytics.AnalyticsEvent and its kinds: one analytics record (kind name, ordered
// parameters, creation time, priority flags), queued and archived as its data string: the flags as
// "<0x1>"/"<0x2>" (none when 0) followed by the parameters' compact JSON on one line. Main thread
// only; an event is not changed after it has been queued.
#pragma once

#include "Platform/Oxbind/Decimal.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionValues.h"

namespace QuarnEngine::Cloud::Analytics
{
class AnalyticsEvent : public System::Object
{
    OXBIND_CLASS(AnalyticsEvent, System::Object)
public:
    static constexpr const char* CommonHeader = "header";
    static constexpr const char* Events = "events";
    static constexpr const char* ApplicationId = "appid";
    static constexpr const char* UserId = "userid";
    static constexpr const char* SessionId = "sessionid";
    static constexpr const char* PlatformName = "platform";
    static constexpr const char* SdkVersion = "sdk_ver";
    static constexpr const char* DebugDevice = "debug_device";
    static constexpr const char* EventType = "type";
    static constexpr const char* TimeStamp = "ts";
    static constexpr const char* EventAppStart = "appStart";
    static constexpr const char* EventAppRunning = "appRunning";
    static constexpr const char* EventDeviceInfo = "deviceInfo";
    static constexpr const char* EventTransaction = "transaction";
    static constexpr const char* EventUserInfo = "userInfo";
    static constexpr const char* EventCustom = "custom";
    static constexpr const char* Duration = "duration";
    static constexpr const char* Clicks = "clicks";
    static constexpr const char* KeyPresses = "keys";
    static constexpr const char* TransactionReceipt = "receipt";
    static constexpr const char* TransactionReceiptData = "data";
    static constexpr const char* TransactionSignature = "signature";
    static constexpr const char* TransactionAmount = "amount";
    static constexpr const char* TransactionCurrency = "currency";
    static constexpr const char* TransactionId = "transactionid";
    static constexpr const char* TransactionProductId = "productid";
    static constexpr const char* CustomUserId = "custom_userid";
    static constexpr const char* Gender = "sex";
    static constexpr const char* BirthYear = "birth_year";
    static constexpr const char* CustomEventName = "name";
    static constexpr const char* CustomParams = "custom_params";
    static constexpr const char* CustomEventId = "eventid";
    static constexpr const char* CustomEventCount = "custom_event_count";
    static constexpr const char* CustomEventTime = "custom_event_time";
    static constexpr const char* QuarnCustomEventNamePrefix = "quarn.";
    static constexpr const char* AppVer = "app_ver";
    static constexpr const char* OSVer = "os_ver";
    static constexpr const char* DeviceModel = "model";
    static constexpr const char* Manufacturer = "manufacturer";
    static constexpr const char* DeviceMake = "make";
    static constexpr const char* GameEngineVer = "engine_ver";
    static constexpr const char* ProcessorType = "processor_type";
    static constexpr const char* SystemMemorySize = "system_memory_size";
    static constexpr const char* DeviceId = "deviceid";
    static constexpr const char* Timezone = "timezone";
    static constexpr const char* Changed = "changed";
    static constexpr const char* AppName = "app_name";
    static constexpr const char* AppInstallMode = "app_install_mode";
    static constexpr const char* RootedJailbroken = "rooted_jailbroken";
    static constexpr const char* EventSceneLoad = "quarn.sceneLoad";
    static constexpr const char* SceneLevelNumber = "level_num";
    static constexpr const char* SceneLevelName = "level_name";
    static constexpr const char* SceneTotalLevels = "total_levels";

    virtual Ref<System::String> GetEventName() = 0;

    // A new key goes last; an existing one keeps its place.
    void AppendParameter(Ref<System::String> key, Ref<System::Object> value);
    Ref<ValueDictionary> GetParams() { return m_Parameters; }
    Ref<System::String> ToStringJSON();
    // Null when the parameters cannot be written (then the event is not queued).
    Ref<System::String> ToDataString();
    // The flags of a data string's "<0x..>" prefix and the text after it. A string without a prefix,
    // or whose prefix is not a hexadecimal number, is returned unchanged with flags 0.
    static Ref<System::String> ExtractEventData(Ref<System::String> dataString, int32_t& eventFlags);
    // The split without logging: false for a "<...>" prefix that is not a hexadecimal number; else the
    // flags and where the text after the prefix starts (0 without a prefix).
    static bool ReadFlagPrefix(std::u16string_view dataString, int32_t& eventFlags, size_t& textStart);
    Ref<System::String> GetUrlParams(bool firstParam);

    Ref<EpochTime> get_EventTimeStamp() { return m_EventTimeStamp; }
    void set_EventTimeStamp(Ref<EpochTime> value) { m_EventTimeStamp = value; }
    bool get_HighPriority() const { return (m_Flags & 1) != 0; }
    bool get_CacheImmediately() const { return ((m_Flags >> 1) & 1) != 0; }

protected:
    // The kind name is the concrete class's: a base constructor cannot ask a virtual for it.
    explicit AnalyticsEvent(const char* eventName);
    Ref<ValueDictionary> m_Parameters;
    int32_t m_Flags = 0;

private:
    Ref<EpochTime> m_EventTimeStamp;
};

class AppStartEvent final : public AnalyticsEvent
{
    OXBIND_CLASS(AppStartEvent, AnalyticsEvent)
public:
    AppStartEvent();
    Ref<System::String> GetEventName() override { return System::String::New(EventAppStart); }
};

class AppRunningEvent final : public AnalyticsEvent
{
    OXBIND_CLASS(AppRunningEvent, AnalyticsEvent)
public:
    AppRunningEvent(int64_t runningDuration, int64_t keyStrokes, int64_t clicks);
    Ref<System::String> GetEventName() override { return System::String::New(EventAppRunning); }
};

class DeviceInfoEvent final : public AnalyticsEvent
{
    OXBIND_CLASS(DeviceInfoEvent, AnalyticsEvent)
public:
    DeviceInfoEvent();
    Ref<System::String> GetEventName() override { return System::String::New(EventDeviceInfo); }
    void SetDeviceMake(Ref<System::String> deviceMake);
    void SetDeviceModel(Ref<System::String> deviceModel);
    void SetOSVersion(Ref<System::String> osVer);
    void SetGameEngineVersion(Ref<System::String> engineVer);
    void SetProcessorType(Ref<System::String> processorType);
    void SetSystemMemorySize(Ref<System::String> systemMemorySize);
    void SetDeviceId(Ref<System::String> devId);
    // These three add nothing for null.
    void SetAppVersion(Ref<System::String> ver);
    void SetAppName(Ref<System::String> appName);
    void SetAppInstallMode(Ref<System::String> installMode);
    // False adds nothing.
    void SetIsRootedOrJailbroken(bool rootedJailBroken);
    void SetTimezone(Ref<System::String> timezone);
    void SetChanged(Ref<Oxbind::List<System::String>> changed);
};

class TransactionEvent final : public AnalyticsEvent
{
    OXBIND_CLASS(TransactionEvent, AnalyticsEvent)
public:
    TransactionEvent(Ref<System::String> productId, System::Decimal amount, Ref<System::String> currency,
                     Ref<System::String> receiptPurchaseData, Ref<System::String> signature, int64_t transactionId);
    Ref<System::String> GetEventName() override { return System::String::New(EventTransaction); }
};

class UserInfoEvent final : public AnalyticsEvent
{
    OXBIND_CLASS(UserInfoEvent, AnalyticsEvent)
public:
    UserInfoEvent();
    Ref<System::String> GetEventName() override { return System::String::New(EventUserInfo); }
    void SetCustomUserId(Ref<System::String> userId);
    void SetUserGender(Ref<System::String> gender);
    void SetUserBirthYear(int32_t birthyear);
};

class CustomEvent final : public AnalyticsEvent
{
    OXBIND_CLASS(CustomEvent, AnalyticsEvent)
public:
    explicit CustomEvent(Ref<System::String> customEventName);
    Ref<System::String> GetEventName() override { return System::String::New(EventCustom); }
    // Nothing for null data.
    void SetEventData(Ref<ValueDictionary> eventData);
};
} // namespace QuarnEngine::Cloud::Analytics
