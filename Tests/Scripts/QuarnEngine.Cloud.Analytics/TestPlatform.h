// The client's surroundings for tests and their child programs (no test framework): a platform that
// answers plain facts, with a switch for the network, and settings a test sets member by member.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/PlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"

namespace AnalyticsTests
{
// The facts the configuration asks for; everything else is a plain default.
class ConfigTestPlatform final : public System::Object, public QuarnEngine::Cloud::Analytics::IPlatformWrapper
{
    OXBIND_CLASS(ConfigTestPlatform, System::Object)
public:
    // Read afresh by get_isWebPlayer on each call, so a test may flip it after handing the
    // platform over. The iPhone answer does not follow it: with this set, both get_isWebPlayer and
    // get_isIPhonePlayer return true.
    bool webPlayer = false;
    // The network switch: set it to false to make the platform report no connection from the next
    // query on.
    bool reachable = true;
    // Each platform object starts with its own string; a test that needs another directory
    // replaces the reference before the path is asked for.
    Oxbind::Ref<System::String> persistentDataPath = System::String::New("/data");

    Oxbind::Ref<System::String> get_deviceMake() override { return System::String::New("IPhonePlayer"); }
    bool get_isNetworkReachable() override { return reachable; }
    bool get_isWebPlayer() override { return webPlayer; }
    bool get_isAndroidPlayer() override { return false; }
    bool get_isIPhonePlayer() override { return true; }
    bool get_isWebGLPlayer() override { return false; }
    bool get_isEditor() override { return false; }
    int32_t get_levelCount() override { return 1; }
    // With a level count of 1, index 0 is the only level there is, so the two answers agree.
    int32_t get_loadedLevel() override { return 0; }
    Oxbind::Ref<System::String> get_loadedLevelName() override { return System::String::New("Main"); }
    Oxbind::Ref<System::String> get_persistentDataPath() override { return persistentDataPath; }
    Oxbind::Ref<System::String> get_platformName() override { return System::String::New("IPhonePlayer"); }
    Oxbind::Ref<System::String> get_quarnVersion() override { return System::String::New("4.6.9"); }
    // A constant instead of a random number, which keeps results derived from it the same from run
    // to run.
    int64_t GetLongRandom() override { return 7; }
    // The same text on each call, so ids made through this platform cannot be told apart by value.
    Oxbind::Ref<System::String> NewGuid() override { return System::String::New("00000000-0000-0000-0000-000000000000"); }
    Oxbind::Ref<System::String> get_deviceModel() override { return System::String::New("iPhone"); }
    Oxbind::Ref<System::String> get_deviceUniqueIdentifier() override { return System::String::New("device"); }
    Oxbind::Ref<System::String> get_operatingSystem() override { return System::String::New("iOS"); }
    Oxbind::Ref<System::String> get_processorType() override { return System::String::New("arm"); }
    int32_t get_systemMemorySize() override { return 1024; }
    // Ignores its arguments and makes no request. Tests that need request objects get them from
    // RecordingWWWFactory instead.
    Oxbind::Ref<QuarnEngine::Cloud::Analytics::IWWW> newWWW(Oxbind::Ref<System::String>, Oxbind::Ref<Oxbind::Array<uint8_t>>, Oxbind::Ref<QuarnEngine::Cloud::Analytics::HeaderDictionary>) override { return nullptr; }
    // This and the next two answers are null, not empty strings, so they exercise the caller's
    // handling of absent application facts.
    Oxbind::Ref<System::String> get_appVersion() override { return nullptr; }
    Oxbind::Ref<System::String> get_appBundleIdentifier() override { return nullptr; }
    Oxbind::Ref<System::String> get_appInstallMode() override { return nullptr; }
    bool get_isRootedOrJailbroken() override { return false; }
};

// Settings backed by public members that the getters read on each call, so a change made in
// mid-test is seen at the next read. Whether analytics is enabled and the resume timeout are fixed
// in their getters.
class TestSessionConfig final : public System::Object, public QuarnEngine::Cloud::Analytics::ISessionConfig
{
    OXBIND_CLASS(TestSessionConfig, System::Object)
public:
    Oxbind::Ref<System::String> eventsEndPoint = System::String::New("http://127.0.0.1/v1/events");
    int64_t requestNumbOfEvents = 1;
    // With the defaults, 300 queued events make ten full groups of 30.
    int64_t maxNumbOfEventInGroup = 30;
    int64_t maxTimeoutForGrouping = 300;
    int64_t maxNumbOfEventInQueue = 300;
    // The getter returns this reference, not a copy, so writing to an element also changes what
    // earlier callers hold; assign a new array to leave theirs alone.
    Oxbind::Ref<Oxbind::Array<int64_t>> dispatcherWaitTimeInSeconds = Oxbind::Array<int64_t>::New({1, 2, 2});
    bool debugDevice = false;

    bool get_analyticsEnabled() override { return true; }
    Oxbind::Ref<System::String> get_eventsEndPoint() override { return eventsEndPoint; }
    int64_t get_requestNumbOfEvents() override { return requestNumbOfEvents; }
    int64_t get_maxNumbOfEventInGroup() override { return maxNumbOfEventInGroup; }
    int64_t get_maxTimeoutForGrouping() override { return maxTimeoutForGrouping; }
    int64_t get_maxNumbOfEventInQueue() override { return maxNumbOfEventInQueue; }
    // In milliseconds, unlike the dispatcher's waits in seconds: 1800000 / 1000 / 60 is 30
    // minutes.
    int64_t get_resumeTimeoutInMillSeconds() override { return 1800000; }
    Oxbind::Ref<Oxbind::Array<int64_t>> get_dispatcherWaitTimeInSeconds() override { return dispatcherWaitTimeInSeconds; }
    bool get_debugDevice() override { return debugDevice; }
    void set_debugDevice(bool value) override { debugDevice = value; }
};

} // namespace AnalyticsTests
