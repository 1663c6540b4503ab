// QuarnEngine.Application (levels, play state, platform, paths, version, URLs, frame rate, language,
// reachability, screenshots, the log callback), PlayerPrefs with its exception, SystemInfo, iPhone,
// the value types Resolution and CacheIndex, and the platform enumerations.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/AsyncResult.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/String.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class AsyncOperation;
class UserAuthorizationDialog;

enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4
};

enum class RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    OSXWebPlayer = 3,
    OSXDashboardPlayer = 4,
    WindowsWebPlayer = 5,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    XBOX360 = 10,
    PS3 = 9,
    Android = 11,
    NaCl = 12,
    LinuxPlayer = 13,
    FlashPlayer = 15,
    MetroPlayerX86 = 18,
    MetroPlayerX64 = 19,
    MetroPlayerARM = 20,
    WP8Player = 21,
    BB10Player = 22,
    BlackBerryPlayer = 22,
    TizenPlayer = 23,
    PSP2 = 24,
    PS4 = 25,
    PSMPlayer = 26,
    XboxOne = 27,
    SamsungTVPlayer = 28
};

#define QUARN_SYSTEM_LANGUAGES(L)                                                                                      \
    L(Afrikaans, 0) L(Arabic, 1) L(Basque, 2) L(Belarusian, 3) L(Bulgarian, 4) L(Catalan, 5) L(Chinese, 6) L(Czech, 7)  \
    L(Danish, 8) L(Dutch, 9) L(English, 10) L(Estonian, 11) L(Faroese, 12) L(Finnish, 13) L(French, 14) L(German, 15)   \
    L(Greek, 16) L(Hebrew, 17) L(Hugarian, 18) L(Icelandic, 19) L(Indonesian, 20) L(Italian, 21) L(Japanese, 22)        \
    L(Korean, 23) L(Latvian, 24) L(Lithuanian, 25) L(Norwegian, 26) L(Polish, 27) L(Portuguese, 28) L(Romanian, 29)     \
    L(Russian, 30) L(SerboCroatian, 31) L(Slovak, 32) L(Slovenian, 33) L(Spanish, 34) L(Swedish, 35) L(Thai, 36)         \
    L(Turkish, 37) L(Ukrainian, 38) L(Vietnamese, 39) L(Unknown, 40) L(Hungarian, 18)
#define QUARN_SYSTEM_LANGUAGE_MEMBER(Name, Code) Name = Code,
enum class SystemLanguage : int32_t
{
    QUARN_SYSTEM_LANGUAGES(QUARN_SYSTEM_LANGUAGE_MEMBER)
};
#undef QUARN_SYSTEM_LANGUAGE_MEMBER

enum class NetworkReachability : int32_t
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

#define QUARN_IPHONE_GENERATIONS(G)                                                                                    \
    G(Unknown, 0) G(iPhone, 1) G(iPhone3G, 2) G(iPhone3GS, 3) G(iPodTouch1Gen, 4) G(iPodTouch2Gen, 5)                 \
    G(iPodTouch3Gen, 6) G(iPad1Gen, 7) G(iPhone4, 8) G(iPodTouch4Gen, 9) G(iPad2Gen, 10) G(iPhone4S, 11)             \
    G(iPad3Gen, 12) G(iPhone5, 13) G(iPodTouch5Gen, 14) G(iPadMini1Gen, 15) G(iPad4Gen, 16) G(iPhone5C, 17)           \
    G(iPhone5S, 18) G(iPad5Gen, 19) G(iPadMini2Gen, 20) G(iPhone6, 21) G(iPhone6Plus, 22) G(iPadMini3Gen, 23)         \
    G(iPadAir2, 24) G(iPhoneUnknown, 10001) G(iPadUnknown, 10002) G(iPodTouchUnknown, 10003)
#define QUARN_IPHONE_GENERATION_MEMBER(Name, Code) Name = Code,
enum class iPhoneGeneration : int32_t
{
    QUARN_IPHONE_GENERATIONS(QUARN_IPHONE_GENERATION_MEMBER)
};
#undef QUARN_IPHONE_GENERATION_MEMBER

enum class UserAuthorization : int32_t
{
    WebCam = 1,
    Microphone = 2
};

class Application : public System::Object
{
    OXBIND_CLASS(Application, System::Object)
public:
    // delegate void LogCallback(string condition, string stackTrace, LogType type);
    class LogCallback final : public System::MulticastDelegate
    {
        OXBIND_CLASS(LogCallback, System::MulticastDelegate)
    public:
        void Invoke(Ref<System::String> condition, Ref<System::String> stackTrace, LogType type)
        {
            InvokeTyped<void>(condition, stackTrace, type);
        }
        // The run time's asynchronous call of the handler: on a worker thread, `type` boxed.
        Ref<System::IAsyncResult> BeginInvoke(Ref<System::String> condition, Ref<System::String> stackTrace, LogType type,
                                              Ref<System::AsyncCallback> callback, Ref<System::Object> object)
        {
            return Oxbind::BeginInvoke(this, callback, object, condition, stackTrace, type);
        }
        void EndInvoke(Ref<System::IAsyncResult> result) { Oxbind::EndInvoke<void>(this, result); }
    };

    static int32_t get_loadedLevel();
    static Ref<System::String> get_loadedLevelName();
    // Through the asynchronous loader: the level is in place at the next frame; an unknown name loads
    // nothing (the engine logs why).
    static void LoadLevel(Ref<System::String> name);
    static int32_t get_levelCount();
    static bool get_isPlaying();
    static bool get_isEditor();
    static bool get_isWebPlayer();
    static RuntimePlatform get_platform();
    // Queued: the player writes the PNG under persistentDataPath after the frame is drawn.
    static void CaptureScreenshot(Ref<System::String> filename, int32_t superSize);
    static void CaptureScreenshot(Ref<System::String> filename);
    static Ref<System::String> get_persistentDataPath();
    static Ref<System::String> get_quarnVersion();
    static void OpenURL(Ref<System::String> url);
    static void set_targetFrameRate(int32_t value);
    static SystemLanguage get_systemLanguage();
    static NetworkReachability get_internetReachability();
    // Replaces the one handler scripts registered; null removes it.
    static void RegisterLogCallback(Ref<LogCallback> handler);

    static Ref<LogCallback> s_LogCallback;

private:
    // The rights answers are the dialog's alone (C# internal: no other assembly reaches them).
    friend class UserAuthorizationDialog;
    static void ReplyToUserAuthorizationRequest(bool reply, bool remember);
    static void ReplyToUserAuthorizationRequest(bool reply) { ReplyToUserAuthorizationRequest(reply, false); }
    // The pending request's rights (1 web camera, 2 microphone, 3 both); 0 while none is pending.
    static UserAuthorization GetUserAuthorizationRequestMode();
    static int32_t GetUserAuthorizationRequestMode_Internal();

    static Ref<AsyncOperation> LoadLevelAsync(Ref<System::String> monoLevelName, int32_t index, bool additive, bool mustCompleteNextFrame);
    static void SetLogCallbackDefined(bool defined, bool threaded);
    static void CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, LogType type);
};

class PlayerPrefsException : public System::Exception
{
    OXBIND_CLASS(PlayerPrefsException, System::Exception)
public:
    PlayerPrefsException() = default;
    explicit PlayerPrefsException(Ref<System::String> error) : Exception(error) {}
};

class PlayerPrefs : public System::Object
{
    OXBIND_CLASS(PlayerPrefs, System::Object)
public:
    // PlayerPrefsException "Could not store preference value" when the store refuses.
    static void SetInt(Ref<System::String> key, int32_t value);
    static void SetString(Ref<System::String> key, Ref<System::String> value);
    static int32_t GetInt(Ref<System::String> key, int32_t defaultValue);
    static int32_t GetInt(Ref<System::String> key) { return GetInt(key, 0); }
    static Ref<System::String> GetString(Ref<System::String> key, Ref<System::String> defaultValue);

private:
    static bool TrySetInt(Ref<System::String> key, int32_t value);
    static bool TrySetSetString(Ref<System::String> key, Ref<System::String> value);
};

class SystemInfo : public System::Object
{
    OXBIND_CLASS(SystemInfo, System::Object)
public:
    static Ref<System::String> get_operatingSystem();
    static Ref<System::String> get_processorType();
    static int32_t get_systemMemorySize();
    static Ref<System::String> get_deviceUniqueIdentifier();
    static Ref<System::String> get_deviceModel();
};

class iPhone : public System::Object
{
    OXBIND_CLASS(iPhone, System::Object)
public:
    static iPhoneGeneration get_generation();
    static void SetNoBackupFlag(Ref<System::String> path);
};

struct Resolution
{
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0;

    int32_t get_width() const { return m_Width; }
    void set_width(int32_t value) { m_Width = value; }
    int32_t get_height() const { return m_Height; }
    void set_height(int32_t value) { m_Height = value; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
    void set_refreshRate(int32_t value) { m_RefreshRate = value; }

    OXBIND_STRUCT(Resolution)
};

// Not for public use (obsolete on the script side).
struct CacheIndex
{
    Ref<System::String> name;
    int32_t bytesUsed = 0;
    int32_t expires = 0;

    OXBIND_STRUCT(CacheIndex)
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::LogType)
OXBIND_ENUM(QuarnEngine::RuntimePlatform)
OXBIND_ENUM(QuarnEngine::SystemLanguage)
OXBIND_ENUM(QuarnEngine::NetworkReachability)
OXBIND_ENUM(QuarnEngine::iPhoneGeneration)
OXBIND_ENUM(QuarnEngine::UserAuthorization)
