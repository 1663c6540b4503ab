// QuarnEngine.Cloud.Analytics.IGameSessionInfo, GameSessionInfo and their factory: the identity of one
// analytics session, written as the upload header (five keys, "debug_device" on a debug device) or in
// full for the archive (with "count_high_priority"). Restoring reads stored text: every failure gives
// false, with the members read before it already overwritten. Main thread only.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/SessionValues.h"

namespace QuarnEngine::Cloud::Analytics
{
// The view of a session that does not depend on its concrete class. The platform name is absent
// from it, so code that needs the name must hold a GameSessionInfo.
class IGameSessionInfo : public Oxbind::Interface
{
    OXBIND_INTERFACE(IGameSessionInfo)
public:
    virtual Ref<System::String> get_appId() = 0;
    virtual void set_appId(Ref<System::String> value) = 0;
    virtual Ref<System::String> get_userId() = 0;
    virtual void set_userId(Ref<System::String> value) = 0;
    virtual int64_t get_sessionId() = 0;
    virtual void set_sessionId(int64_t value) = 0;
    virtual Ref<System::String> get_sdkVersion() = 0;
    virtual void set_sdkVersion(Ref<System::String> value) = 0;
    // Kept in memory alone: SaveSessionInfo does not write it, so a restore leaves whatever value
    // the object had.
    virtual int64_t get_archivedTime() = 0;
    virtual void set_archivedTime(int64_t value) = 0;
    virtual int64_t get_countHighPriority() = 0;
    virtual void set_countHighPriority(int64_t value) = 0;
    virtual bool get_debugDevice() = 0;
    virtual void set_debugDevice(bool value) = 0;
    // Returns an independent object whose setters do not affect this one.
    virtual Ref<IGameSessionInfo> DeepCopy() = 0;
    virtual void ResetNonSessionData() = 0;
    // Pass allFields as true for the full form with the high priority count, false for the header
    // form without it.
    virtual void SaveSessionInfo(Ref<ValueDictionary> fields, bool allFields) = 0;
    virtual Ref<System::String> ToStringJson() = 0;
    // On false the object may be partly overwritten, so use a fresh one or a copy when the old
    // state matters.
    virtual bool RestoreFromJson(Ref<System::String> jsonString) = 0;
};

// Plain storage behind the interface: the setters take any value, null included, without checks.
// Checks on kind happen on restore.
class GameSessionInfo : public System::Object, public IGameSessionInfo
{
    OXBIND_CLASS(GameSessionInfo, System::Object)
public:
    // Shared by the saving and restoring code, so both use the same key.
    static constexpr const char* k_CountHighPriority = "count_high_priority";

    GameSessionInfo() = default;
    static Ref<GameSessionInfo> CreateGameSessionInfo(Ref<System::String> appId, Ref<System::String> userId, int64_t sessionId,
                                                      Ref<System::String> platformName);

    Ref<System::String> get_appId() override { return appId; }
    void set_appId(Ref<System::String> value) override { appId = value; }
    Ref<System::String> get_userId() override { return userId; }
    void set_userId(Ref<System::String> value) override { userId = value; }
    int64_t get_sessionId() override { return sessionId; }
    void set_sessionId(int64_t value) override { sessionId = value; }
    Ref<System::String> get_sdkVersion() override { return sdkVersion; }
    void set_sdkVersion(Ref<System::String> value) override { sdkVersion = value; }
    int64_t get_archivedTime() override { return archivedTime; }
    void set_archivedTime(int64_t value) override { archivedTime = value; }
    int64_t get_countHighPriority() override { return countHighPriority; }
    void set_countHighPriority(int64_t value) override { countHighPriority = value; }
    bool get_debugDevice() override { return debugDevice; }
    void set_debugDevice(bool value) override { debugDevice = value; }
    Ref<System::String> get_platformName() { return platformName; }
    void set_platformName(Ref<System::String> value) { platformName = value; }

    Ref<IGameSessionInfo> DeepCopy() override;
    void ResetNonSessionData() override;
    void SaveSessionInfo(Ref<ValueDictionary> fields, bool allFields) override;
    Ref<System::String> ToStringJson() override;
    bool RestoreFromJson(Ref<System::String> jsonString) override;
    // The dictionary must not be null. Call it directly when the values have already been read;
    // RestoreFromJson adds the parsing and the null checks.
    bool RestoreSessionInfo(Ref<ValueDictionary> fields);
    // The value under `name` when the key is present (even a null one), else `defaultVal`.
    static Ref<System::Object> GetTryValue(Ref<ValueDictionary> fields, Ref<System::String> name, Ref<System::Object> defaultVal);

private:
    // The strings start as null and are written to JSON as null until they are set.
    Ref<System::String> appId;
    Ref<System::String> userId;
    int64_t sessionId = 0;
    Ref<System::String> sdkVersion;
    // ResetNonSessionData sets this and the count below back to 0.
    int64_t archivedTime = 0;
    int64_t countHighPriority = 0;
    // Saved only when true, and read as false when its key is missing.
    bool debugDevice = false;
    Ref<System::String> platformName;
};

// Lets callers obtain sessions without naming GameSessionInfo.
class IGameSessionInfoFactory : public Oxbind::Interface
{
    OXBIND_INTERFACE(IGameSessionInfoFactory)
public:
    // Gives a blank session, meant to be filled by RestoreFromJson or the setters.
    virtual Ref<IGameSessionInfo> CreateSessionInfo() = 0;
    // Gives a filled session that already carries the current SDK version.
    virtual Ref<IGameSessionInfo> CreateSessionInfo(Ref<System::String> appId, Ref<System::String> userId, int64_t sessionId,
                                                    Ref<System::String> platformName) = 0;
};

// Holds no state, so one instance can serve any number of calls.
class GameSessionInfoFactory : public System::Object, public IGameSessionInfoFactory
{
    OXBIND_CLASS(GameSessionInfoFactory, System::Object)
public:
    Ref<IGameSessionInfo> CreateSessionInfo() override;
    Ref<IGameSessionInfo> CreateSessionInfo(Ref<System::String> appId, Ref<System::String> userId, int64_t sessionId,
                                            Ref<System::String> platformName) override;
};
} // namespace QuarnEngine::Cloud::Analytics
