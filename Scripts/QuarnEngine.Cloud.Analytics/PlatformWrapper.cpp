/*
 * Registers the platform interfaces with the Oxbind class builder; there is no behaviour here,
 * only the description of what an implementation must provide. Each Bind lists the pure virtual
 * methods of its interface by name, and the IPlatformWrapper one ties the others together. A
 * method added to, renamed in or removed from the header needs the same change here.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/PlatformWrapper.h"

#include "Platform/Oxbind/ClassBuilder.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IApplication)

void IApplication::Bind(ClassBuilder<IApplication>& c)
{
    // The getters are bound as abstract methods under their full get_ names, not as properties the
    // way Logger binds loggerInstance. The compiler checks the member pointer but not that the
    // string agrees with it, so the two must be kept in step by hand.
    c.Abstract("get_deviceMake", &IApplication::get_deviceMake);
    c.Abstract("get_isNetworkReachable", &IApplication::get_isNetworkReachable);
    c.Abstract("get_isWebPlayer", &IApplication::get_isWebPlayer);
    c.Abstract("get_isAndroidPlayer", &IApplication::get_isAndroidPlayer);
    c.Abstract("get_isIPhonePlayer", &IApplication::get_isIPhonePlayer);
    c.Abstract("get_isWebGLPlayer", &IApplication::get_isWebGLPlayer);
    c.Abstract("get_isEditor", &IApplication::get_isEditor);
    c.Abstract("get_levelCount", &IApplication::get_levelCount);
    c.Abstract("get_loadedLevel", &IApplication::get_loadedLevel);
    c.Abstract("get_loadedLevelName", &IApplication::get_loadedLevelName);
    c.Abstract("get_persistentDataPath", &IApplication::get_persistentDataPath);
    c.Abstract("get_platformName", &IApplication::get_platformName);
    c.Abstract("get_quarnVersion", &IApplication::get_quarnVersion);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ISystem)

void ISystem::Bind(ClassBuilder<ISystem>& c)
{
    c.Abstract("GetLongRandom", &ISystem::GetLongRandom);
    c.Abstract("NewGuid", &ISystem::NewGuid);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ISystemInfo)

void ISystemInfo::Bind(ClassBuilder<ISystemInfo>& c)
{
    c.Abstract("get_deviceModel", &ISystemInfo::get_deviceModel);
    c.Abstract("get_deviceUniqueIdentifier", &ISystemInfo::get_deviceUniqueIdentifier);
    c.Abstract("get_operatingSystem", &ISystemInfo::get_operatingSystem);
    c.Abstract("get_processorType", &ISystemInfo::get_processorType);
    c.Abstract("get_systemMemorySize", &ISystemInfo::get_systemMemorySize);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IPlatformWrapper)

void IPlatformWrapper::Bind(ClassBuilder<IPlatformWrapper>& c)
{
    // These four entries repeat the C++ base list of IPlatformWrapper and must match it. Only the
    // wrapper's own four getters follow, because the inherited methods are bound by their own
    // interfaces.
    c.Implements<IApplication>();
    c.Implements<ISystem>();
    c.Implements<ISystemInfo>();
    c.Implements<IWWWFactory>();
    c.Abstract("get_appVersion", &IPlatformWrapper::get_appVersion);
    c.Abstract("get_appBundleIdentifier", &IPlatformWrapper::get_appBundleIdentifier);
    c.Abstract("get_appInstallMode", &IPlatformWrapper::get_appInstallMode);
    c.Abstract("get_isRootedOrJailbroken", &IPlatformWrapper::get_isRootedOrJailbroken);
}
