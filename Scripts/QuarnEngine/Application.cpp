/*
 * Forwards application, preference, system and device queries to the engine's internal calls and
 * registers these classes and their enums for scripts. Most methods are one-line calls that pass
 * raw pointers and keep nothing. State is held in one place, the static log handler:
 * RegisterLogCallback stores it and tells the engine whether one exists, and CallLogCallback hands
 * each message to it. The preference setters turn a false result into an exception, and LoadLevel
 * releases the handle of the asynchronous load it starts. The second half holds the bindings,
 * whose strings are the names scripts use.
 */
#include "Scripts/QuarnEngine/Application.h"

#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/AsyncOperation.h"
#include "Scripts/QuarnEngine/Internal/DefaultValueAttribute.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using System::String;
using namespace Oxbind::Literals;
using namespace QuarnEngine;
namespace ICalls = QuarnEngine::ICalls;

// One handler for the whole program: registering a second replaces the first, it does not add to
// it. The Ref keeps the delegate alive while nothing else in the script refers to it.
Ref<Application::LogCallback> Application::s_LogCallback;

// These getters cache nothing; each read is a fresh call into the engine, so a loop that needs the
// value many times may want a local copy.
int32_t Application::get_loadedLevel() { return ICalls::Application_get_loadedLevel(); }
Ref<String> Application::get_loadedLevelName() { return ICalls::Application_get_loadedLevelName(); }
int32_t Application::get_levelCount() { return ICalls::Application_get_levelCount(); }
bool Application::get_isPlaying() { return ICalls::Application_get_isPlaying(); }
bool Application::get_isEditor() { return ICalls::Application_get_isEditor(); }
bool Application::get_isWebPlayer() { return ICalls::Application_get_isWebPlayer(); }
RuntimePlatform Application::get_platform() { return ICalls::Application_get_platform(); }
Ref<String> Application::get_persistentDataPath() { return ICalls::Application_get_persistentDataPath(); }
Ref<String> Application::get_quarnVersion() { return ICalls::Application_get_quarnVersion(); }
// Get hands over the raw string pointer; the by-value Ref parameter holds the string until the
// call returns. The same holds for the other string parameters in these wrappers.
void Application::OpenURL(Ref<String> url) { ICalls::Application_OpenURL(url.Get()); }
void Application::set_targetFrameRate(int32_t value) { ICalls::Application_set_targetFrameRate(value); }
SystemLanguage Application::get_systemLanguage() { return ICalls::Application_get_systemLanguage(); }
NetworkReachability Application::get_internetReachability() { return ICalls::Application_get_internetReachability(); }

// Shared entry for level loads, private to scripts. The caller picks the level by name or index,
// and the returned operation is a handle that somebody has to release, as LoadLevel does.
Ref<AsyncOperation> Application::LoadLevelAsync(Ref<String> monoLevelName, int32_t index, bool additive, bool mustCompleteNextFrame)
{
    return ICalls::Application_LoadLevelAsync(monoLevelName.Get(), index, additive, mustCompleteNextFrame);
}

// Passes the name with -1 in the index slot, not additive, and with mustCompleteNextFrame set. A
// null operation skips the release. The method returns after the request, so code following it in
// the same script should not count on the new level being there.
void Application::LoadLevel(Ref<String> name)
{
    // Nobody can reach the handle: its reference goes now, not whenever the collector finalises the
    // wrapper (the queue keeps its own until the load is done).
    if (Ref<AsyncOperation> operation = LoadLevelAsync(name, -1, false, true))
        ICalls::AsyncOperation_InternalDestroy(operation.Get());
}

void Application::CaptureScreenshot(Ref<String> filename, int32_t superSize)
{
    ICalls::Application_CaptureScreenshot(filename.Get(), superSize);
}

// Supplies 0 as superSize and leaves the rest to the two-argument form.
void Application::CaptureScreenshot(Ref<String> filename)
{
    CaptureScreenshot(filename, 0);
}

void Application::RegisterLogCallback(Ref<LogCallback> handler)
{
    // The handler is stored before the engine is told, so a message arriving right after the
    // switch already finds it. Passing null clears the handler first; a message that still comes
    // in between is dropped by the null check in CallLogCallback.
    s_LogCallback = handler;
    // The first argument is derived from the handler: true for a delegate, false for null, which
    // switches the reports off. The second is fixed to false, so this path does not ask for
    // threaded delivery.
    SetLogCallbackDefined(handler != nullptr, false);
}

void Application::SetLogCallbackDefined(bool defined, bool threaded)
{
    ICalls::Application_SetLogCallbackDefined(defined, threaded);
}

void Application::ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    ICalls::Application_ReplyToUserAuthorizationRequest(reply, remember);
}

// Casts the plain int of the internal call to the enum for callers; the cast does not check that
// the number is one of the named values.
UserAuthorization Application::GetUserAuthorizationRequestMode()
{
    return static_cast<UserAuthorization>(GetUserAuthorizationRequestMode_Internal());
}

// Kept apart from the typed method so that the internal call deals in a bare int32_t.
int32_t Application::GetUserAuthorizationRequestMode_Internal()
{
    return ICalls::Application_GetUserAuthorizationRequestMode_Internal();
}

void Application::CallLogCallback(Ref<String> logString, Ref<String> stackTrace, LogType type)
{
    // A local copy, because the handler may itself call RegisterLogCallback: the static could then
    // be replaced or cleared while the delegate is still running, and this reference keeps it
    // alive until Invoke returns.
    Ref<LogCallback> handler = s_LogCallback;
    if (handler != nullptr)
        handler->Invoke(logString, stackTrace, type);
}

void PlayerPrefs::SetInt(Ref<String> key, int32_t value)
{
    // The internal call reports failure with false, which a script would easily ignore; here it
    // becomes a PlayerPrefsException. A caller that gets past this line knows the value was
    // accepted.
    if (!TrySetInt(key, value))
        Oxbind::ThrowNew<PlayerPrefsException>("Could not store preference value"_s);
}

void PlayerPrefs::SetString(Ref<String> key, Ref<String> value)
{
    // Same rule and same message as SetInt, so the exception text does not tell which kind of
    // value failed.
    if (!TrySetSetString(key, value))
        Oxbind::ThrowNew<PlayerPrefsException>("Could not store preference value"_s);
}

bool PlayerPrefs::TrySetInt(Ref<String> key, int32_t value) { return ICalls::PlayerPrefs_TrySetInt(key.Get(), value); }
// The doubled Set is part of the name in the internal-call table and in the binding below; all
// three have to change together.
bool PlayerPrefs::TrySetSetString(Ref<String> key, Ref<String> value) { return ICalls::PlayerPrefs_TrySetSetString(key.Get(), value.Get()); }
// The default travels with the key, so the choice between stored value and default is made by the
// engine and no separate lookup for the key is needed here.
int32_t PlayerPrefs::GetInt(Ref<String> key, int32_t defaultValue) { return ICalls::PlayerPrefs_GetInt(key.Get(), defaultValue); }
Ref<String> PlayerPrefs::GetString(Ref<String> key, Ref<String> defaultValue)
{
    return ICalls::PlayerPrefs_GetString(key.Get(), defaultValue.Get());
}

// The SystemInfo getters are static and read-only, and like the Application ones they ask the
// engine on each read.
Ref<String> SystemInfo::get_operatingSystem() { return ICalls::SystemInfo_get_operatingSystem(); }
Ref<String> SystemInfo::get_processorType() { return ICalls::SystemInfo_get_processorType(); }
int32_t SystemInfo::get_systemMemorySize() { return ICalls::SystemInfo_get_systemMemorySize(); }
Ref<String> SystemInfo::get_deviceUniqueIdentifier() { return ICalls::SystemInfo_get_deviceUniqueIdentifier(); }
Ref<String> SystemInfo::get_deviceModel() { return ICalls::SystemInfo_get_deviceModel(); }

iPhoneGeneration iPhone::get_generation() { return ICalls::iPhone_get_generation(); }
void iPhone::SetNoBackupFlag(Ref<String> path) { ICalls::iPhone_SetNoBackupFlag(path.Get()); }

// ---- Records ------------------------------------------------------------------------------------

OXBIND_DEFINE_ENUM(QuarnEngine, LogType)
{
    // Each line pairs the name scripts see with the C++ enumerator, whose number comes from the
    // enum's own definition. A value added to the enum needs a line here too.
    c.Value("Error", LogType::Error);
    c.Value("Assert", LogType::Assert);
    c.Value("Warning", LogType::Warning);
    c.Value("Log", LogType::Log);
    c.Value("Exception", LogType::Exception);
}

OXBIND_DEFINE_ENUM(QuarnEngine, RuntimePlatform)
{
    // The strings are the script-side names and are independent of the C++ spelling; a mismatch
    // between string and enumerator on one line would compile without complaint.
    c.Value("OSXEditor", RuntimePlatform::OSXEditor);
    c.Value("OSXPlayer", RuntimePlatform::OSXPlayer);
    c.Value("WindowsPlayer", RuntimePlatform::WindowsPlayer);
    c.Value("OSXWebPlayer", RuntimePlatform::OSXWebPlayer);
    c.Value("OSXDashboardPlayer", RuntimePlatform::OSXDashboardPlayer);
    c.Value("WindowsWebPlayer", RuntimePlatform::WindowsWebPlayer);
    c.Value("WindowsEditor", RuntimePlatform::WindowsEditor);
    c.Value("IPhonePlayer", RuntimePlatform::IPhonePlayer);
    c.Value("XBOX360", RuntimePlatform::XBOX360);
    c.Value("PS3", RuntimePlatform::PS3);
    c.Value("Android", RuntimePlatform::Android);
    c.Value("NaCl", RuntimePlatform::NaCl);
    c.Value("LinuxPlayer", RuntimePlatform::LinuxPlayer);
    c.Value("FlashPlayer", RuntimePlatform::FlashPlayer);
    c.Value("MetroPlayerX86", RuntimePlatform::MetroPlayerX86);
    c.Value("MetroPlayerX64", RuntimePlatform::MetroPlayerX64);
    c.Value("MetroPlayerARM", RuntimePlatform::MetroPlayerARM);
    c.Value("WP8Player", RuntimePlatform::WP8Player);
    c.Value("BB10Player", RuntimePlatform::BB10Player);
    c.Value("BlackBerryPlayer", RuntimePlatform::BlackBerryPlayer);
    c.Value("TizenPlayer", RuntimePlatform::TizenPlayer);
    c.Value("PSP2", RuntimePlatform::PSP2);
    c.Value("PS4", RuntimePlatform::PS4);
    c.Value("PSMPlayer", RuntimePlatform::PSMPlayer);
    c.Value("XboxOne", RuntimePlatform::XboxOne);
    c.Value("SamsungTVPlayer", RuntimePlatform::SamsungTVPlayer);
}

OXBIND_DEFINE_ENUM(QuarnEngine, SystemLanguage)
{
// Turns each entry of the language list into one Value call. An entry (Foo, 7) expands to
// c.Value("Foo", SystemLanguage::Foo); the code 7 is not used here, since the enumerator already
// carries its number. Generating the lines from the list keeps names and enum from drifting apart.
#define QUARN_SYSTEM_LANGUAGE_VALUE(Name, Code) c.Value(#Name, SystemLanguage::Name);
    QUARN_SYSTEM_LANGUAGES(QUARN_SYSTEM_LANGUAGE_VALUE)
#undef QUARN_SYSTEM_LANGUAGE_VALUE
}

OXBIND_DEFINE_ENUM(QuarnEngine, NetworkReachability)
{
    c.Value("NotReachable", NetworkReachability::NotReachable);
    c.Value("ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork);
    c.Value("ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork);
}

OXBIND_DEFINE_ENUM(QuarnEngine, iPhoneGeneration)
{
// Same technique for the device generations: the name is used twice, as text and as enumerator,
// and Code is ignored. The macro is undefined after use so that it does not leak into the rest of
// the file.
#define QUARN_IPHONE_GENERATION_VALUE(Name, Code) c.Value(#Name, iPhoneGeneration::Name);
    QUARN_IPHONE_GENERATIONS(QUARN_IPHONE_GENERATION_VALUE)
#undef QUARN_IPHONE_GENERATION_VALUE
}

OXBIND_DEFINE_ENUM(QuarnEngine, UserAuthorization)
{
    c.Value("WebCam", UserAuthorization::WebCam);
    c.Value("Microphone", UserAuthorization::Microphone);
}

// The first argument is the enclosing class, not just the namespace, because LogCallback is nested
// in Application.
OXBIND_DEFINE_CLASS(QuarnEngine::Application, LogCallback)
void Application::LogCallback::Bind(ClassBuilder<LogCallback>& c)
{
    c.Sealed();
    // This signature has to match the call in CallLogCallback: two strings, message then stack
    // trace, and the log type, with no result.
    c.DelegateInvoke<void, Ref<String>, Ref<String>, LogType>();
    c.Method("BeginInvoke", &LogCallback::BeginInvoke);
    c.Method("EndInvoke", &LogCallback::EndInvoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Application)
void Application::Bind(ClassBuilder<Application>& c)
{
    // Registers the static itself under its name, as private, so scripts change the handler only
    // through RegisterLogCallback.
    c.StaticField("s_LogCallback", &Application::s_LogCallback, Access::Private);
    c.Property("loadedLevel", &Application::get_loadedLevel).AccessorAttribute<WrapperlessIcall>();
    c.Property("loadedLevelName", &Application::get_loadedLevelName).AccessorAttribute<WrapperlessIcall>();
    c.Method("LoadLevel", &Application::LoadLevel);
    // Private here, so scripts start a load through LoadLevel and never hold the operation that it
    // releases.
    c.Method("LoadLevelAsync", &Application::LoadLevelAsync, Access::Private).Attribute<WrapperlessIcall>();
    c.Property("levelCount", &Application::get_levelCount).AccessorAttribute<WrapperlessIcall>();
    c.Property("isPlaying", &Application::get_isPlaying).AccessorAttribute<WrapperlessIcall>();
    c.Property("isEditor", &Application::get_isEditor).AccessorAttribute<WrapperlessIcall>();
    c.Property("isWebPlayer", &Application::get_isWebPlayer).AccessorAttribute<WrapperlessIcall>();
    c.Property("platform", &Application::get_platform).AccessorAttribute<WrapperlessIcall>();
    // Overload names the exact signature because CaptureScreenshot has two forms. Only the
    // two-argument form goes straight to the engine and is marked as an internal call; the shorter
    // one forwards in C++.
    c.Method("CaptureScreenshot", Overload<void(Ref<String>, int32_t)>(&Application::CaptureScreenshot)).Attribute<WrapperlessIcall>();
    c.Method("CaptureScreenshot", Overload<void(Ref<String>)>(&Application::CaptureScreenshot))
        .Attribute<Internal::ExcludeFromDocsAttribute>();
    c.Property("persistentDataPath", &Application::get_persistentDataPath).AccessorAttribute<WrapperlessIcall>();
    c.Property("quarnVersion", &Application::get_quarnVersion).AccessorAttribute<WrapperlessIcall>();
    c.Method("OpenURL", &Application::OpenURL).Attribute<WrapperlessIcall>();
    // Bound as a method with its set_ name and not as a property, and no getter is bound beside
    // it.
    c.Method("set_targetFrameRate", &Application::set_targetFrameRate).Attribute<WrapperlessIcall>();
    c.Property("systemLanguage", &Application::get_systemLanguage).AccessorAttribute<WrapperlessIcall>();
    c.Property("internetReachability", &Application::get_internetReachability).AccessorAttribute<WrapperlessIcall>();
    c.Method("RegisterLogCallback", &Application::RegisterLogCallback);
    c.Method("SetLogCallbackDefined", &Application::SetLogCallbackDefined, Access::Private).Attribute<WrapperlessIcall>();
    // No public access: it is the receiving end for log messages, not something scripts are meant
    // to call.
    c.Method("CallLogCallback", &Application::CallLogCallback, Access::Private);
    // Position 1 is remember, counting from 0, and its declared default is false. Both overloads
    // are internal, so ordinary script code does not see them.
    c.Method("ReplyToUserAuthorizationRequest", Overload<void(bool, bool)>(&Application::ReplyToUserAuthorizationRequest), Access::Internal)
        .Attribute<WrapperlessIcall>()
        .ParameterAttribute<Internal::DefaultValueAttribute>(1, "false");
    c.Method("ReplyToUserAuthorizationRequest", Overload<void(bool)>(&Application::ReplyToUserAuthorizationRequest), Access::Internal)
        .Attribute<Internal::ExcludeFromDocsAttribute>();
    c.Method("GetUserAuthorizationRequestMode_Internal", &Application::GetUserAuthorizationRequestMode_Internal, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("GetUserAuthorizationRequestMode", &Application::GetUserAuthorizationRequestMode, Access::Internal);
}

OXBIND_DEFINE_CLASS(QuarnEngine, PlayerPrefsException)
void PlayerPrefsException::Bind(ClassBuilder<PlayerPrefsException>& c)
{
    // The single string constructor is the one that fits the ThrowNew calls in SetInt and
    // SetString.
    c.Constructor<Ref<String>>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, PlayerPrefs)
void PlayerPrefs::Bind(ClassBuilder<PlayerPrefs>& c)
{
    // The two Try methods stay private so that scripts go through the setters that throw and
    // cannot miss a failed store.
    c.Method("TrySetInt", &PlayerPrefs::TrySetInt, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("TrySetSetString", &PlayerPrefs::TrySetSetString, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("SetInt", &PlayerPrefs::SetInt);
    c.Method("SetString", &PlayerPrefs::SetString);
    // Two forms of GetInt are bound, with and without a default, while GetString has only the form
    // that takes one.
    c.Method("GetInt", Overload<int32_t(Ref<String>, int32_t)>(&PlayerPrefs::GetInt)).Attribute<WrapperlessIcall>();
    c.Method("GetInt", Overload<int32_t(Ref<String>)>(&PlayerPrefs::GetInt)).Attribute<Internal::ExcludeFromDocsAttribute>();
    c.Method("GetString", &PlayerPrefs::GetString).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, SystemInfo)
void SystemInfo::Bind(ClassBuilder<SystemInfo>& c)
{
    c.Property("operatingSystem", &SystemInfo::get_operatingSystem).AccessorAttribute<WrapperlessIcall>();
    c.Property("processorType", &SystemInfo::get_processorType).AccessorAttribute<WrapperlessIcall>();
    c.Property("systemMemorySize", &SystemInfo::get_systemMemorySize).AccessorAttribute<WrapperlessIcall>();
    c.Property("deviceUniqueIdentifier", &SystemInfo::get_deviceUniqueIdentifier).AccessorAttribute<WrapperlessIcall>();
    c.Property("deviceModel", &SystemInfo::get_deviceModel).AccessorAttribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, iPhone)
void iPhone::Bind(ClassBuilder<iPhone>& c)
{
    c.Property("generation", &iPhone::get_generation).AccessorAttribute<WrapperlessIcall>();
    c.Method("SetNoBackupFlag", &iPhone::SetNoBackupFlag).Attribute<WrapperlessIcall>();
}

// Fields are private and each has a property with getter and setter, so a script can both read and
// change the three values of its copy.
OXBIND_DEFINE_STRUCT(QuarnEngine, Resolution)
void Resolution::Bind(ClassBuilder<Resolution>& c)
{
    c.Field("m_Width", &Resolution::m_Width, Access::Private);
    c.Field("m_Height", &Resolution::m_Height, Access::Private);
    c.Field("m_RefreshRate", &Resolution::m_RefreshRate, Access::Private);
    c.Property("width", &Resolution::get_width, &Resolution::set_width);
    c.Property("height", &Resolution::get_height, &Resolution::set_height);
    c.Property("refreshRate", &Resolution::get_refreshRate, &Resolution::set_refreshRate);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, CacheIndex)
void CacheIndex::Bind(ClassBuilder<CacheIndex>& c)
{
    // The marker makes the script compiler warn, with this text, wherever the type is used; the
    // fields stay public, so existing uses still work.
    c.Attribute<System::ObsoleteAttribute>("this API is not for public use.");
    c.Field("name", &CacheIndex::name);
    c.Field("bytesUsed", &CacheIndex::bytesUsed);
    c.Field("expires", &CacheIndex::expires);
}
