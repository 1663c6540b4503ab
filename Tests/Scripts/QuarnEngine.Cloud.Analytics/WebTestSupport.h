// Web fixtures: a request maker that records what it was asked for and hands out scripted requests
// (TestWWW) that count their disposals, a recorder of what result callbacks received, and helpers to
// make header dictionaries; a platform that answers what the configuration asks, and a counting
// configuration listener.
#pragma once

#include <string>

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/PlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Rest.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Simulation.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

namespace AnalyticsTests
{
class DisposeCountingWWW final : public QuarnEngine::Cloud::Analytics::TestWWW
{
    OXBIND_CLASS(DisposeCountingWWW, TestWWW)
public:
    int disposals = 0;
    void Dispose() override { ++disposals; }
};

// One recorded newWWW call: "url|body|Name: value|Name: value"; body "<null>" or the bytes as text.
class RecordingWWWFactory final : public System::Object, public QuarnEngine::Cloud::Analytics::IWWWFactory
{
    OXBIND_CLASS(RecordingWWWFactory, System::Object)
public:
    Oxbind::Ref<Oxbind::List<System::String>> calls = Oxbind::New<Oxbind::List<System::String>>();
    Oxbind::Ref<Oxbind::List<DisposeCountingWWW>> made = Oxbind::New<Oxbind::List<DisposeCountingWWW>>();

    Oxbind::Ref<QuarnEngine::Cloud::Analytics::IWWW> newWWW(Oxbind::Ref<System::String> url, Oxbind::Ref<Oxbind::Array<uint8_t>> body,
                                                          Oxbind::Ref<QuarnEngine::Cloud::Analytics::HeaderDictionary> headers) override;
    std::string Call(int index) { return calls->get_Item(index)->ToUTF8(); }
};

// What each callback received: "status|error|body", and optionally fails after recording.
class ResponseRecorder final : public System::Object
{
    OXBIND_CLASS(ResponseRecorder, System::Object)
public:
    Oxbind::Ref<Oxbind::List<System::String>> received = Oxbind::New<Oxbind::List<System::String>>();
    bool failAfterRecording = false;
    // When set, "|" and that response header's value (GetHeader) end each record.
    Oxbind::Ref<System::String> alsoHeader;

    void Record(Oxbind::Ref<QuarnEngine::Cloud::Analytics::IWWW> response);
    Oxbind::Ref<QuarnEngine::Cloud::Analytics::RestParams::ResultCallback> Callback();
};

// The facts the configuration asks for; everything else is a plain default.
class ConfigTestPlatform final : public System::Object, public QuarnEngine::Cloud::Analytics::IPlatformWrapper
{
    OXBIND_CLASS(ConfigTestPlatform, System::Object)
public:
    bool webPlayer = false;
    bool reachable = true;

    Oxbind::Ref<System::String> get_deviceMake() override { return System::String::New("IPhonePlayer"); }
    bool get_isNetworkReachable() override { return reachable; }
    bool get_isWebPlayer() override { return webPlayer; }
    bool get_isAndroidPlayer() override { return false; }
    bool get_isIPhonePlayer() override { return true; }
    bool get_isWebGLPlayer() override { return false; }
    bool get_isEditor() override { return false; }
    int32_t get_levelCount() override { return 1; }
    int32_t get_loadedLevel() override { return 0; }
    Oxbind::Ref<System::String> get_loadedLevelName() override { return System::String::New("Main"); }
    Oxbind::Ref<System::String> get_persistentDataPath() override { return System::String::New("/data"); }
    Oxbind::Ref<System::String> get_platformName() override { return System::String::New("IPhonePlayer"); }
    Oxbind::Ref<System::String> get_quarnVersion() override { return System::String::New("4.6.9"); }
    int64_t GetLongRandom() override { return 7; }
    Oxbind::Ref<System::String> NewGuid() override { return System::String::New("00000000-0000-0000-0000-000000000000"); }
    Oxbind::Ref<System::String> get_deviceModel() override { return System::String::New("iPhone"); }
    Oxbind::Ref<System::String> get_deviceUniqueIdentifier() override { return System::String::New("device"); }
    Oxbind::Ref<System::String> get_operatingSystem() override { return System::String::New("iOS"); }
    Oxbind::Ref<System::String> get_processorType() override { return System::String::New("arm"); }
    int32_t get_systemMemorySize() override { return 1024; }
    Oxbind::Ref<QuarnEngine::Cloud::Analytics::IWWW> newWWW(Oxbind::Ref<System::String>, Oxbind::Ref<Oxbind::Array<uint8_t>>, Oxbind::Ref<QuarnEngine::Cloud::Analytics::HeaderDictionary>) override { return nullptr; }
    Oxbind::Ref<System::String> get_appVersion() override { return nullptr; }
    Oxbind::Ref<System::String> get_appBundleIdentifier() override { return nullptr; }
    Oxbind::Ref<System::String> get_appInstallMode() override { return nullptr; }
    bool get_isRootedOrJailbroken() override { return false; }
};

class CountingConfigListener final : public System::Object, public QuarnEngine::Cloud::Analytics::ISessionConfigListener
{
    OXBIND_CLASS(CountingConfigListener, System::Object)
public:
    int downloads = 0;
    void OnDownloadConfig() override { ++downloads; }
};

Oxbind::Ref<QuarnEngine::Cloud::Analytics::HeaderDictionary> Headers(std::initializer_list<std::pair<const char*, const char*>> entries);
} // namespace AnalyticsTests
