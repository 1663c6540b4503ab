#pragma once
// The engine's social layer over the game service: results of its completion handlers reach the
// script-side platform class (GameCenterPlatform) on the main thread, either as a call made while
// the handler's result runs, or as a queued call of which one is delivered per frame.
#include <functional>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct GKError;
struct GKImage;

namespace GameCenter
{
// One queued call: a static method of GameCenterPlatform and its integer argument.
struct GcCallback
{
    const char* methodName;
    int argument;
};
enum { kNoArgument = -1000 };

// The one-time lookup of the service's classes.
void InitGCClasses();
bool IsGCClassFound(const char* name);

// Queue a call (any thread); delivered one per frame by ExecuteGameCenterCallbacks.
void TriggerCallbackOnMainThread(const char* methodName, int argument);
void TriggerCallbackOnMainThread(const char* methodName);
// A completion handler's result (any thread); runs on the main thread at the next
// ExecuteGameCenterCallbacks, in the order they were posted, before the queued call of that frame.
void PostResultToMainThread(std::function<void()> result);
// Main thread, once per frame: runs the posted results, then delivers at most one queued call.
void ExecuteGameCenterCallbacks();
// Drops what is pending (tests and shut-down).
void ResetGameCenterQueues();

// Calls GameCenterPlatform's static method at once (main thread); a script exception is logged.
void InvokeGameCenterCallback(const char* methodName);
void InvokeGameCenterCallback(const char* methodName, int argument);
void InvokeGameCenterCallback(const char* methodName, ScriptingArray* array);
// `value` is a texture wrapper (isStruct false) or the address of a script value record.
void InvokeGameCenterCallback(const char* methodName, void* value, bool isStruct, int index);

// A new 76 x 76 ARGB32 texture without pixel data, as its wrapper.
ScriptingObject* CreateEmptyUserImage();
// A texture of the image's size filled from its PNG encoding, as its wrapper.
ScriptingObject* GCImageToTexture2D(const GKImage* image);
// The empty image for a failed photo, otherwise the photo.
ScriptingObject* CreateUserImage(const GKImage* photo, const GKError* error);

// Player ids of a script string array as texts (null array: none).
std::vector<std::string> ScriptingArrayToStrings(ScriptingArray* array);

// Player ids, scores and achievements go to the system log in debug builds only.
void LogPrivate(const char* format, ...) __attribute__((format(printf, 1, 2)));

class GcLocalUser
{
public:
    static GcLocalUser* GetInstance();
    void SetGameCenterSupported();

    void Authenticate();
    bool GetAuthenticated() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool GetIsUnderage() const;
    ScriptingObject* GetUserImage();
    void LoadFriends();
    void LoadUsers(ScriptingArray* userIds);
    void LoadUsers(const std::vector<std::string>& userIds);

    bool IsSupported() const { return m_IsSupported; }

private:
    GcLocalUser() = default;
    void SetUserImage(ScriptingObject* image);

    bool m_IsSupported = false;
    // GC handles: the photo of the authenticated player, and the one empty image handed out while
    // not authenticated.
    uint32_t m_UserImage = 0;
    uint32_t m_EmptyImage = 0;
};
} // namespace GameCenter
