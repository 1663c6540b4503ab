// QuarnEngine.Cloud.Analytics.IApplication, ISystem, ISystemInfo and IPlatformWrapper: the client's
// only access to application, device and system facts, random numbers, identifiers and web requests.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/Web.h"

namespace QuarnEngine::Cloud::Analytics
{
// Facts about the running application and its player. The platform tests are separate booleans,
// and nothing in the interface makes them exclude one another, so a caller should not infer one
// from another.
class IApplication : public Oxbind::Interface
{
    OXBIND_INTERFACE(IApplication)
public:
    virtual Ref<System::String> get_deviceMake() = 0;
    virtual bool get_isNetworkReachable() = 0;
    virtual bool get_isWebPlayer() = 0;
    virtual bool get_isAndroidPlayer() = 0;
    virtual bool get_isIPhonePlayer() = 0;
    virtual bool get_isWebGLPlayer() = 0;
    virtual bool get_isEditor() = 0;
    virtual int32_t get_levelCount() = 0;
    virtual int32_t get_loadedLevel() = 0;
    virtual Ref<System::String> get_loadedLevelName() = 0;
    virtual Ref<System::String> get_persistentDataPath() = 0;
    virtual Ref<System::String> get_platformName() = 0;
    virtual Ref<System::String> get_quarnVersion() = 0;
};

// Source of random numbers and identifiers, kept behind an interface so that callers can be given
// fixed values. The signature of GetLongRandom promises no range: its signed result may be
// negative as far as a caller can tell.
class ISystem : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISystem)
public:
    virtual int64_t GetLongRandom() = 0;
    virtual Ref<System::String> NewGuid() = 0;
};

class ISystemInfo : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISystemInfo)
public:
    virtual Ref<System::String> get_deviceModel() = 0;
    virtual Ref<System::String> get_deviceUniqueIdentifier() = 0;
    virtual Ref<System::String> get_operatingSystem() = 0;
    virtual Ref<System::String> get_processorType() = 0;
    virtual int32_t get_systemMemorySize() = 0;
};

// One object answers for all four base interfaces, so a single wrapper can be handed to everything
// that needs platform facts or web requests. IWWWFactory comes in through Web.h. A concrete
// wrapper must override every inherited pure virtual method before it can be created.
class IPlatformWrapper : public IApplication, public ISystem, public ISystemInfo, public IWWWFactory
{
    OXBIND_INTERFACE(IPlatformWrapper)
public:
    virtual Ref<System::String> get_appVersion() = 0;
    virtual Ref<System::String> get_appBundleIdentifier() = 0;
    virtual Ref<System::String> get_appInstallMode() = 0;
    virtual bool get_isRootedOrJailbroken() = 0;
};
} // namespace QuarnEngine::Cloud::Analytics
