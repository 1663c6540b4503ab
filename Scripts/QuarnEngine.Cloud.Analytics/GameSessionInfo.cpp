/*
 * Holds the identity of a session and moves it to and from JSON. SaveSessionInfo fills a
 * dictionary, which ToStringJson hands to Json::Serialize; RestoreFromJson goes the other way
 * through Json::Deserialize and RestoreSessionInfo, which checks the kind of each value before
 * storing it. The key names and value kinds of the two directions must therefore stay in step. The
 * archived time takes no part in either direction and survives only in memory and in DeepCopy. The
 * factory gives either a blank session, ready to be restored, or one filled from its arguments.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/GameSessionInfo.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/LogRedaction.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalyticsVersion.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IGameSessionInfo)

void IGameSessionInfo::Bind(ClassBuilder<IGameSessionInfo>& c)
{
    c.Abstract("get_appId", &IGameSessionInfo::get_appId);
    c.Abstract("set_appId", &IGameSessionInfo::set_appId);
    c.Abstract("get_userId", &IGameSessionInfo::get_userId);
    c.Abstract("set_userId", &IGameSessionInfo::set_userId);
    c.Abstract("get_sessionId", &IGameSessionInfo::get_sessionId);
    c.Abstract("set_sessionId", &IGameSessionInfo::set_sessionId);
    c.Abstract("get_sdkVersion", &IGameSessionInfo::get_sdkVersion);
    c.Abstract("set_sdkVersion", &IGameSessionInfo::set_sdkVersion);
    c.Abstract("get_archivedTime", &IGameSessionInfo::get_archivedTime);
    c.Abstract("set_archivedTime", &IGameSessionInfo::set_archivedTime);
    c.Abstract("get_countHighPriority", &IGameSessionInfo::get_countHighPriority);
    c.Abstract("set_countHighPriority", &IGameSessionInfo::set_countHighPriority);
    c.Abstract("get_debugDevice", &IGameSessionInfo::get_debugDevice);
    c.Abstract("set_debugDevice", &IGameSessionInfo::set_debugDevice);
    c.Abstract("DeepCopy", &IGameSessionInfo::DeepCopy);
    c.Abstract("ResetNonSessionData", &IGameSessionInfo::ResetNonSessionData);
    c.Abstract("SaveSessionInfo", &IGameSessionInfo::SaveSessionInfo);
    c.Abstract("ToStringJson", &IGameSessionInfo::ToStringJson);
    c.Abstract("RestoreFromJson", &IGameSessionInfo::RestoreFromJson);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, GameSessionInfo)

void GameSessionInfo::Bind(ClassBuilder<GameSessionInfo>& c)
{
    c.Implements<IGameSessionInfo>();
    c.Field("appId", &GameSessionInfo::appId, Access::Private);
    c.Field("userId", &GameSessionInfo::userId, Access::Private);
    c.Field("sessionId", &GameSessionInfo::sessionId, Access::Private);
    c.Field("sdkVersion", &GameSessionInfo::sdkVersion, Access::Private);
    c.Field("archivedTime", &GameSessionInfo::archivedTime, Access::Private);
    c.Field("countHighPriority", &GameSessionInfo::countHighPriority, Access::Private);
    c.Field("debugDevice", &GameSessionInfo::debugDevice, Access::Private);
    c.Field("platformName", &GameSessionInfo::platformName, Access::Private);
    // The platform name is not part of IGameSessionInfo, so it is registered as a property of this
    // class, while the other members are registered as virtual accessors.
    c.Property("platformName", &GameSessionInfo::get_platformName, &GameSessionInfo::set_platformName);
    c.Virtual("get_appId", &GameSessionInfo::get_appId);
    c.Virtual("set_appId", &GameSessionInfo::set_appId);
    c.Virtual("get_userId", &GameSessionInfo::get_userId);
    c.Virtual("set_userId", &GameSessionInfo::set_userId);
    c.Virtual("get_sessionId", &GameSessionInfo::get_sessionId);
    c.Virtual("set_sessionId", &GameSessionInfo::set_sessionId);
    c.Virtual("get_sdkVersion", &GameSessionInfo::get_sdkVersion);
    c.Virtual("set_sdkVersion", &GameSessionInfo::set_sdkVersion);
    c.Virtual("get_archivedTime", &GameSessionInfo::get_archivedTime);
    c.Virtual("set_archivedTime", &GameSessionInfo::set_archivedTime);
    c.Virtual("get_countHighPriority", &GameSessionInfo::get_countHighPriority);
    c.Virtual("set_countHighPriority", &GameSessionInfo::set_countHighPriority);
    c.Virtual("get_debugDevice", &GameSessionInfo::get_debugDevice);
    c.Virtual("set_debugDevice", &GameSessionInfo::set_debugDevice);
    c.Virtual("DeepCopy", &GameSessionInfo::DeepCopy);
    c.Virtual("ResetNonSessionData", &GameSessionInfo::ResetNonSessionData);
    c.Virtual("SaveSessionInfo", &GameSessionInfo::SaveSessionInfo);
    c.Virtual("ToStringJson", &GameSessionInfo::ToStringJson);
    c.Virtual("RestoreFromJson", &GameSessionInfo::RestoreFromJson);
    c.Method("RestoreSessionInfo", &GameSessionInfo::RestoreSessionInfo);
    c.Method("GetTryValue", &GameSessionInfo::GetTryValue);
    c.Method("CreateGameSessionInfo", &GameSessionInfo::CreateGameSessionInfo);
}

// Takes the SDK version from QuarnAnalyticsVersion, not from the caller. The archived time and the
// high priority count are left at the zero their declarations give them.
Ref<GameSessionInfo> GameSessionInfo::CreateGameSessionInfo(Ref<String> appId, Ref<String> userId, int64_t sessionId,
                                                            Ref<String> platformName)
{
    Ref<GameSessionInfo> info = New<GameSessionInfo>();
    info->appId = appId;
    info->userId = userId;
    info->sdkVersion = QuarnAnalyticsVersion::get_SDK_Version();
    info->sessionId = sessionId;
    info->debugDevice = false;
    info->platformName = platformName;
    return info;
}

// Copies all eight fields; a field added to the class must be added here too. The string
// references are shared, but a setter replaces the reference held by its own object, so changing
// the copy leaves the original as it was.
Ref<IGameSessionInfo> GameSessionInfo::DeepCopy()
{
    Ref<GameSessionInfo> copy = New<GameSessionInfo>();
    copy->appId = appId;
    copy->userId = userId;
    copy->sessionId = sessionId;
    copy->sdkVersion = sdkVersion;
    copy->archivedTime = archivedTime;
    copy->countHighPriority = countHighPriority;
    copy->debugDevice = debugDevice;
    copy->platformName = platformName;
    return copy;
}

// Clears the two values that do not identify the session. The ids, version, platform and debug
// flag stay, so the same session can go on being used.
void GameSessionInfo::ResetNonSessionData()
{
    archivedTime = 0;
    countHighPriority = 0;
}

// Adds to the caller's dictionary without clearing it first. With allFields false and no debug
// device, five keys are set; a debug device makes six, and allFields adds one more.
void GameSessionInfo::SaveSessionInfo(Ref<ValueDictionary> fields, bool allFields)
{
    fields->set_Item("appid"_s, appId);
    fields->set_Item("userid"_s, userId);
    fields->set_Item("sessionid"_s, Box(sessionId));
    fields->set_Item("platform"_s, platformName);
    fields->set_Item("sdk_ver"_s, sdkVersion);
    // The key is left out when the flag is false; RestoreSessionInfo reads a missing key as false,
    // so both states survive a round trip.
    if (debugDevice)
        fields->set_Item("debug_device"_s, Box(true));
    if (allFields)
        fields->set_Item(String::New(k_CountHighPriority), Box(countHighPriority));
}

// Gives null when Json::Serialize fails, since that method turns a script exception into null.
Ref<String> GameSessionInfo::ToStringJson()
{
    Ref<ValueDictionary> fields = New<ValueDictionary>();
    SaveSessionInfo(fields, true);
    return Json::Serialize(fields);
}

// Reports failure through the result instead of an exception: null text, text the reader refuses
// and a document that is not a dictionary all give false. The text is redacted before it is
// logged, because it carries the user and session ids.
bool GameSessionInfo::RestoreFromJson(Ref<String> jsonString)
{
    if (jsonString == nullptr)
        return false;
    if (Logger::EnableLogging)
        Logger::Info(String::Concat("***** ==== >> RestoreFromJson "_s, LogRedaction::Redact(jsonString)));
    try
    {
        // As gives null when the document is of another kind, such as a list, and the null test
        // then keeps RestoreSessionInfo from being called.
        Ref<ValueDictionary> fields = As<ValueDictionary>(Json::Deserialize(jsonString));
        return fields != nullptr && RestoreSessionInfo(fields);
    }
    catch (const ScriptException&)
    {
        return false;
    }
}

namespace
{
// Thrown by the helpers below and caught in RestoreSessionInfo. It is a plain C++ type apart from
// ScriptException, so RestoreFromJson would not catch it and it must not leave RestoreSessionInfo.
struct RestoreFailed
{
};

// Demands that the key exists, not that it holds something: a key stored with null returns null,
// and the caller decides whether that is acceptable.
Ref<Object> Required(const Ref<ValueDictionary>& fields, const char* key)
{
    Ref<Object> value;
    if (!fields->TryGetValue(String::New(key), value))
        throw RestoreFailed{};
    return value;
}

// Accepts null as well as a string, so an id that was null when saved comes back as null. A number
// or a bool under the key fails the restore.
Ref<String> RequiredString(const Ref<ValueDictionary>& fields, const char* key)
{
    Ref<Object> value = Required(fields, key);
    if (value != nullptr && !Is<String>(value))
        throw RestoreFailed{};
    return As<String>(value);
}
} // namespace

// Stores each member as soon as it has been read, with no rollback. If "platform" is missing, for
// example, the ids are already replaced while the platform name, version, debug flag and count
// keep their old values. On false, the object should not be taken for the earlier session.
bool GameSessionInfo::RestoreSessionInfo(Ref<ValueDictionary> fields)
{
    try
    {
        appId = RequiredString(fields, "appid");
        userId = RequiredString(fields, "userid");
        Ref<Object> id = Required(fields, "sessionid");
        // The JSON reader boxes a whole number such as 42 as int64_t but 42.0 as double, so the
        // second form is refused here.
        if (id == nullptr || !Is<int64_t>(id))
            throw RestoreFailed{};
        sessionId = Unbox<int64_t>(id);
        // A zero id is logged as an error but still accepted, and the restore goes on.
        if (sessionId == 0 && Logger::EnableLogging)
        {
            Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
            text->Append("***** ===== ----- >> RestoreSessionInfo sessionId==0 << ----- ===== ****** ")->Append(id->ToString());
            text->Append(u' ')->Append(appId)->Append(u' ')->Append(userId);
            Logger::Error(text->ToString());
        }
        platformName = RequiredString(fields, "platform");
        sdkVersion = RequiredString(fields, "sdk_ver");
        // Absent keys fall back to the default, but a key present with null does not: GetTryValue
        // returns that null and the test below fails the restore.
        Ref<Object> debug = GetTryValue(fields, "debug_device"_s, Box(false));
        if (debug == nullptr || !Is<bool>(debug))
            throw RestoreFailed{};
        debugDevice = Unbox<bool>(debug);
        // The default must be boxed as int64_t, because the type test that follows would refuse a
        // boxed int32_t. Upload headers lack this key and so restore with a count of 0.
        Ref<Object> count = GetTryValue(fields, String::New(k_CountHighPriority), Box(int64_t{0}));
        if (count == nullptr || !Is<int64_t>(count))
            throw RestoreFailed{};
        countHighPriority = Unbox<int64_t>(count);
        return true;
    }
    catch (const RestoreFailed&)
    {
        return false;
    }
    catch (const ScriptException&)
    {
        return false;
    }
}

Ref<Object> GameSessionInfo::GetTryValue(Ref<ValueDictionary> fields, Ref<String> name, Ref<Object> defaultVal)
{
    Ref<Object> value;
    return fields->TryGetValue(name, value) ? value : defaultVal;
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IGameSessionInfoFactory)

void IGameSessionInfoFactory::Bind(ClassBuilder<IGameSessionInfoFactory>& c)
{
    // CreateSessionInfo is overloaded, so the cast picks the overload without arguments; the bare
    // name would be ambiguous. The four-argument form is not registered here.
    c.Abstract("CreateSessionInfo", static_cast<Ref<IGameSessionInfo> (IGameSessionInfoFactory::*)()>(&IGameSessionInfoFactory::CreateSessionInfo));
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, GameSessionInfoFactory)

void GameSessionInfoFactory::Bind(ClassBuilder<GameSessionInfoFactory>& c)
{
    c.Implements<IGameSessionInfoFactory>();
    c.Virtual("CreateSessionInfo", static_cast<Ref<IGameSessionInfo> (GameSessionInfoFactory::*)()>(&GameSessionInfoFactory::CreateSessionInfo));
}

// The new session has null strings, including the SDK version, and zero numbers until it is
// restored or its setters are called.
Ref<IGameSessionInfo> GameSessionInfoFactory::CreateSessionInfo()
{
    return New<GameSessionInfo>();
}

Ref<IGameSessionInfo> GameSessionInfoFactory::CreateSessionInfo(Ref<String> appId, Ref<String> userId, int64_t sessionId,
                                                                Ref<String> platformName)
{
    return GameSessionInfo::CreateGameSessionInfo(appId, userId, sessionId, platformName);
}
