/*
 * Answers the client's questions about the app, the device and the engine, mostly by passing them
 * straight to Application and SystemInfo. BasePlatformWrapper gives fixed null or false answers
 * for the bundle facts, and iOSWrapper replaces just those with calls to native functions,
 * inheriting the rest. Nothing is cached: an answer is fetched anew on each call, and the one
 * piece of state is the random generator behind GetLongRandom. Callers start at
 * PlatformWrapper::get_platform, which hands out the wrapper as an IPlatformWrapper.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/BasePlatformWrapper.h"

#include <cstdlib>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Guid.h"
#include "Platform/Oxbind/NativeFunction.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnWWW.h"
#include "Scripts/QuarnEngine/Application.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using QuarnEngine::Application;
using QuarnEngine::RuntimePlatform;
using QuarnEngine::SystemInfo;
using System::String;

namespace
{
// The function's malloc'ed UTF-8 text as a string (NULL gives null), the buffer freed; "UNKNOWN"
// when the call throws.
Ref<String> NativeString(const char* name)
{
    try
    {
        // Binding and calling share the try, so a script exception from either one ends in the
        // catch.
        char* text = NativeFunction<char* (*)()>(name)();
        // Null stays distinct from "UNKNOWN": the function did answer, but had no text to give.
        if (text == nullptr)
            return nullptr;
        Ref<String> result = String::New(text);
        // The buffer came from malloc, so it goes back with free and not delete, and only after
        // the string has been built from it.
        std::free(text);
        return result;
    }
    catch (const ScriptException&)
    {
        return "UNKNOWN"_s;
    }
}

// Serves both get_deviceMake and get_platformName, which therefore give the same text. The value
// is boxed because a C++ enum has no ToString of its own.
Ref<String> PlatformText()
{
    return Box(Application::get_platform())->ToString();
}
} // namespace

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, BasePlatformWrapper)

void BasePlatformWrapper::Bind(ClassBuilder<BasePlatformWrapper>& c)
{
    c.Implements<IPlatformWrapper>();
    c.Field("m_Random", &BasePlatformWrapper::m_Random, Access::Private);
    // This and the next three, like get_isWebGLPlayer, have their bodies in the header, as fixed
    // answers.
    c.Virtual("get_appVersion", &BasePlatformWrapper::get_appVersion);
    c.Virtual("get_appBundleIdentifier", &BasePlatformWrapper::get_appBundleIdentifier);
    c.Virtual("get_appInstallMode", &BasePlatformWrapper::get_appInstallMode);
    c.Virtual("get_isRootedOrJailbroken", &BasePlatformWrapper::get_isRootedOrJailbroken);
    c.Virtual("get_deviceMake", &BasePlatformWrapper::get_deviceMake);
    c.Virtual("get_isNetworkReachable", &BasePlatformWrapper::get_isNetworkReachable);
    c.Virtual("get_isWebPlayer", &BasePlatformWrapper::get_isWebPlayer);
    c.Virtual("get_isAndroidPlayer", &BasePlatformWrapper::get_isAndroidPlayer);
    c.Virtual("get_isIPhonePlayer", &BasePlatformWrapper::get_isIPhonePlayer);
    c.Virtual("get_isWebGLPlayer", &BasePlatformWrapper::get_isWebGLPlayer);
    c.Virtual("get_isEditor", &BasePlatformWrapper::get_isEditor);
    c.Virtual("get_levelCount", &BasePlatformWrapper::get_levelCount);
    c.Virtual("get_loadedLevel", &BasePlatformWrapper::get_loadedLevel);
    c.Virtual("get_loadedLevelName", &BasePlatformWrapper::get_loadedLevelName);
    c.Virtual("get_persistentDataPath", &BasePlatformWrapper::get_persistentDataPath);
    c.Virtual("get_platformName", &BasePlatformWrapper::get_platformName);
    c.Virtual("get_quarnVersion", &BasePlatformWrapper::get_quarnVersion);
    c.Virtual("GetLongRandom", &BasePlatformWrapper::GetLongRandom);
    c.Virtual("NewGuid", &BasePlatformWrapper::NewGuid);
    c.Virtual("get_deviceModel", &BasePlatformWrapper::get_deviceModel);
    c.Virtual("get_deviceUniqueIdentifier", &BasePlatformWrapper::get_deviceUniqueIdentifier);
    c.Virtual("get_operatingSystem", &BasePlatformWrapper::get_operatingSystem);
    c.Virtual("get_processorType", &BasePlatformWrapper::get_processorType);
    c.Virtual("get_systemMemorySize", &BasePlatformWrapper::get_systemMemorySize);
    c.Virtual("newWWW", &BasePlatformWrapper::newWWW);
}

// One generator serves the wrapper for its whole life, so successive GetLongRandom calls draw from
// one sequence.
BasePlatformWrapper::BasePlatformWrapper() : m_Random(New<System::Random>()) {}

Ref<String> BasePlatformWrapper::get_deviceMake() { return PlatformText(); }
bool BasePlatformWrapper::get_isNetworkReachable()
{
    // Everything but NotReachable counts as reachable; the kind of connection makes no difference.
    return Application::get_internetReachability() != QuarnEngine::NetworkReachability::NotReachable;
}
bool BasePlatformWrapper::get_isWebPlayer() { return Application::get_isWebPlayer(); }
// This and the iPhone test compare the running platform, while the web player and editor tests use
// flags that Application keeps itself.
bool BasePlatformWrapper::get_isAndroidPlayer() { return Application::get_platform() == RuntimePlatform::Android; }
bool BasePlatformWrapper::get_isIPhonePlayer() { return Application::get_platform() == RuntimePlatform::IPhonePlayer; }
bool BasePlatformWrapper::get_isEditor() { return Application::get_isEditor(); }
int32_t BasePlatformWrapper::get_levelCount() { return Application::get_levelCount(); }
int32_t BasePlatformWrapper::get_loadedLevel() { return Application::get_loadedLevel(); }
Ref<String> BasePlatformWrapper::get_loadedLevelName() { return Application::get_loadedLevelName(); }
Ref<String> BasePlatformWrapper::get_persistentDataPath() { return Application::get_persistentDataPath(); }
Ref<String> BasePlatformWrapper::get_platformName() { return PlatformText(); }
Ref<String> BasePlatformWrapper::get_quarnVersion() { return Application::get_quarnVersion(); }

int64_t BasePlatformWrapper::GetLongRandom()
{
    // Eight random bytes fill all 64 bits of the value.
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(8);
    m_Random->NextBytes(bytes);
    // Unsigned, so that shifting bytes up into the top bit raises no question of sign.
    uint64_t value = 0;
    // Byte 7 goes in first and ends up highest, byte 0 lowest, whatever the machine's byte order:
    // the bytes 1, 2 and six zeros give 0x0201, which is 513.
    for (int32_t i = 7; i >= 0; --i)
        value = value << 8 | (*bytes)[i];
    // Clearing the top bit keeps the result from being negative: eight bytes of 0xFF give 2^63 - 1
    // instead of -1.
    return static_cast<int64_t>(value & 0x7FFFFFFFFFFFFFFFull);
}

Ref<String> BasePlatformWrapper::NewGuid() { return System::Guid::NewGuid().ToString(); }
Ref<String> BasePlatformWrapper::get_deviceModel() { return SystemInfo::get_deviceModel(); }
Ref<String> BasePlatformWrapper::get_deviceUniqueIdentifier() { return SystemInfo::get_deviceUniqueIdentifier(); }
Ref<String> BasePlatformWrapper::get_operatingSystem() { return SystemInfo::get_operatingSystem(); }
Ref<String> BasePlatformWrapper::get_processorType() { return SystemInfo::get_processorType(); }
int32_t BasePlatformWrapper::get_systemMemorySize() { return SystemInfo::get_systemMemorySize(); }

Ref<IWWW> BasePlatformWrapper::newWWW(Ref<String> url, Ref<Array<uint8_t>> body, Ref<HeaderDictionary> headers)
{
    // The engine's request is wrapped so that callers depend on IWWW alone; url, body and headers
    // are passed on unchecked.
    return New<QuarnWWW>(New<QuarnEngine::WWW>(url, body, headers));
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, iOSWrapper)

void iOSWrapper::Bind(ClassBuilder<iOSWrapper>& c)
{
    // The base binds these four names as virtuals; other names keep the base's answers.
    c.Override("get_appVersion", &iOSWrapper::get_appVersion);
    c.Override("get_appBundleIdentifier", &iOSWrapper::get_appBundleIdentifier);
    c.Override("get_appInstallMode", &iOSWrapper::get_appInstallMode);
    c.Override("get_isRootedOrJailbroken", &iOSWrapper::get_isRootedOrJailbroken);
}

// These names are resolved at run time, so a misspelt one still builds and shows up only as
// "UNKNOWN" in the data.
Ref<String> iOSWrapper::get_appVersion() { return NativeString("QuarnEngine_Cloud_GetAppVersion"); }
Ref<String> iOSWrapper::get_appBundleIdentifier() { return NativeString("QuarnEngine_Cloud_GetBundleIdentifier"); }
Ref<String> iOSWrapper::get_appInstallMode() { return NativeString("QuarnEngine_Cloud_GetAppInstallMode"); }

bool iOSWrapper::get_isRootedOrJailbroken()
{
    try
    {
        // The native function answers with a C int, of which any nonzero value means yes.
        return NativeFunction<int (*)()>("QuarnEngine_Cloud_IsJailbroken")() != 0;
    }
    catch (const ScriptException&)
    {
        // A probe that fails looks the same to the caller as a device that is not jailbroken.
        return false;
    }
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, PlatformWrapper)

void PlatformWrapper::Bind(ClassBuilder<PlatformWrapper>& c)
{
    c.Sealed();
    c.Property("platform", &PlatformWrapper::get_platform);
}

// Each call builds a new wrapper with its own random generator, so a caller that wants one
// continuing sequence must keep the wrapper it got.
Ref<IPlatformWrapper> PlatformWrapper::get_platform() { return New<iOSWrapper>(); }
