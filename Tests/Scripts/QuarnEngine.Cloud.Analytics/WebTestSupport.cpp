#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/WebTestSupport.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

OXBIND_DEFINE_CLASS(AnalyticsTests, DisposeCountingWWW)
void AnalyticsTests::DisposeCountingWWW::Bind(ClassBuilder<DisposeCountingWWW>& c)
{
    c.Sealed();
    c.Override("Dispose", &DisposeCountingWWW::Dispose);
}

OXBIND_DEFINE_CLASS(AnalyticsTests, RecordingWWWFactory)
void AnalyticsTests::RecordingWWWFactory::Bind(ClassBuilder<RecordingWWWFactory>& c)
{
    c.Implements<IWWWFactory>();
    c.Method("newWWW", &RecordingWWWFactory::newWWW);
}

OXBIND_DEFINE_CLASS(AnalyticsTests, ResponseRecorder)
void AnalyticsTests::ResponseRecorder::Bind(ClassBuilder<ResponseRecorder>& c)
{
    c.Method("Record", &ResponseRecorder::Record);
}


OXBIND_DEFINE_CLASS(AnalyticsTests, ConfigTestPlatform)
void AnalyticsTests::ConfigTestPlatform::Bind(ClassBuilder<ConfigTestPlatform>& c)
{
    c.Implements<IPlatformWrapper>();
    c.Method("get_deviceMake", &ConfigTestPlatform::get_deviceMake);
    c.Method("get_isNetworkReachable", &ConfigTestPlatform::get_isNetworkReachable);
    c.Method("get_isWebPlayer", &ConfigTestPlatform::get_isWebPlayer);
    c.Method("get_isAndroidPlayer", &ConfigTestPlatform::get_isAndroidPlayer);
    c.Method("get_isIPhonePlayer", &ConfigTestPlatform::get_isIPhonePlayer);
    c.Method("get_isWebGLPlayer", &ConfigTestPlatform::get_isWebGLPlayer);
    c.Method("get_isEditor", &ConfigTestPlatform::get_isEditor);
    c.Method("get_levelCount", &ConfigTestPlatform::get_levelCount);
    c.Method("get_loadedLevel", &ConfigTestPlatform::get_loadedLevel);
    c.Method("get_loadedLevelName", &ConfigTestPlatform::get_loadedLevelName);
    c.Method("get_persistentDataPath", &ConfigTestPlatform::get_persistentDataPath);
    c.Method("get_platformName", &ConfigTestPlatform::get_platformName);
    c.Method("get_quarnVersion", &ConfigTestPlatform::get_quarnVersion);
    c.Method("GetLongRandom", &ConfigTestPlatform::GetLongRandom);
    c.Method("NewGuid", &ConfigTestPlatform::NewGuid);
    c.Method("get_deviceModel", &ConfigTestPlatform::get_deviceModel);
    c.Method("get_deviceUniqueIdentifier", &ConfigTestPlatform::get_deviceUniqueIdentifier);
    c.Method("get_operatingSystem", &ConfigTestPlatform::get_operatingSystem);
    c.Method("get_processorType", &ConfigTestPlatform::get_processorType);
    c.Method("get_systemMemorySize", &ConfigTestPlatform::get_systemMemorySize);
    c.Method("newWWW", &ConfigTestPlatform::newWWW);
    c.Method("get_appVersion", &ConfigTestPlatform::get_appVersion);
    c.Method("get_appBundleIdentifier", &ConfigTestPlatform::get_appBundleIdentifier);
    c.Method("get_appInstallMode", &ConfigTestPlatform::get_appInstallMode);
    c.Method("get_isRootedOrJailbroken", &ConfigTestPlatform::get_isRootedOrJailbroken);
}

OXBIND_DEFINE_CLASS(AnalyticsTests, CountingConfigListener)
void AnalyticsTests::CountingConfigListener::Bind(ClassBuilder<CountingConfigListener>& c)
{
    c.Implements<ISessionConfigListener>();
    c.Method("OnDownloadConfig", &CountingConfigListener::OnDownloadConfig);
}


namespace AnalyticsTests
{
Ref<IWWW> RecordingWWWFactory::newWWW(Ref<String> url, Ref<Array<uint8_t>> body, Ref<HeaderDictionary> headers)
{
    std::string call = Utf8(url) + "|" + BytesText(body);
    for (KeyValuePair<String, String> header : *headers)
        call += "|" + header.Key->ToUTF8() + ": " + header.Value->ToUTF8();
    calls->Add(String::New(call));
    Ref<DisposeCountingWWW> www = New<DisposeCountingWWW>();
    made->Add(www);
    return www;
}

void ResponseRecorder::Record(Ref<IWWW> response)
{
    std::string record =
        std::to_string(response->get_statusCode()) + "|" + Utf8(response->get_error()) + "|" + BytesText(response->get_bytes());
    if (alsoHeader != nullptr)
        record += "|" + Utf8(response->GetHeader(alsoHeader));
    received->Add(String::New(record));
    if (failAfterRecording)
        ThrowNew<System::InvalidOperationException>("callback failed");
}

Ref<RestParams::ResultCallback> ResponseRecorder::Callback()
{
    return NewDelegate<RestParams::ResultCallback>(this, &ResponseRecorder::Record);
}

Ref<HeaderDictionary> Headers(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Ref<HeaderDictionary> headers = New<HeaderDictionary>();
    for (const auto& [name, value] : entries)
        headers->Add(String::New(name), String::New(value));
    return headers;
}
} // namespace AnalyticsTests
