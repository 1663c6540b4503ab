// QuarnEngine.Cloud.Analytics.BasePlatformWrapper, iOSWrapper and PlatformWrapper: the platform facts
// the client reads. The base answers from the engine's Application and SystemInfo; the device wrapper
// adds the four bundle facts of the native functions, which it binds by name: a function that is not
// there, like any failing call, gives "UNKNOWN" (false for the jailbreak probe). Main thread only.
#pragma once

#include "Platform/Oxbind/Random.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/PlatformWrapper.h"

namespace QuarnEngine::Cloud::Analytics
{
class BasePlatformWrapper : public System::Object, public IPlatformWrapper
{
    OXBIND_CLASS(BasePlatformWrapper, System::Object)
public:
    BasePlatformWrapper();

    Ref<System::String> get_appVersion() override { return nullptr; }
    Ref<System::String> get_appBundleIdentifier() override { return nullptr; }
    Ref<System::String> get_appInstallMode() override { return nullptr; }
    bool get_isRootedOrJailbroken() override { return false; }
    Ref<System::String> get_deviceMake() override;
    bool get_isNetworkReachable() override;
    bool get_isWebPlayer() override;
    bool get_isAndroidPlayer() override;
    bool get_isIPhonePlayer() override;
    bool get_isWebGLPlayer() override { return false; }
    bool get_isEditor() override;
    int32_t get_levelCount() override;
    int32_t get_loadedLevel() override;
    Ref<System::String> get_loadedLevelName() override;
    Ref<System::String> get_persistentDataPath() override;
    Ref<System::String> get_platformName() override;
    Ref<System::String> get_quarnVersion() override;
    // 0 to 2^63 - 1.
    int64_t GetLongRandom() override;
    Ref<System::String> NewGuid() override;
    Ref<System::String> get_deviceModel() override;
    Ref<System::String> get_deviceUniqueIdentifier() override;
    Ref<System::String> get_operatingSystem() override;
    Ref<System::String> get_processorType() override;
    int32_t get_systemMemorySize() override;
    Ref<IWWW> newWWW(Ref<System::String> url, Ref<Array<uint8_t>> body, Ref<HeaderDictionary> headers) override;

private:
    Ref<System::Random> m_Random;
};

class iOSWrapper : public BasePlatformWrapper
{
    OXBIND_CLASS(iOSWrapper, BasePlatformWrapper)
public:
    Ref<System::String> get_appVersion() override;
    Ref<System::String> get_appBundleIdentifier() override;
    Ref<System::String> get_appInstallMode() override;
    bool get_isRootedOrJailbroken() override;
};

class PlatformWrapper final : public System::Object
{
    OXBIND_CLASS(PlatformWrapper, System::Object)
public:
    // A new iOSWrapper.
    static Ref<IPlatformWrapper> get_platform();
};
} // namespace QuarnEngine::Cloud::Analytics
