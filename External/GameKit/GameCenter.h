#pragma once
// The engine's social layer over the game service: results of its completion handlers reach the
// script-side platform class (GameCenterPlatform) on the main thread, either as a call made while
// the handler's result runs, or as a queued call of which one is delivered per frame.
#include <cstdint>
#include <functional>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class UIViewController;
struct CommonScriptingClasses;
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

// A script string of the text, or null for an empty text (the service gave none).
ScriptingString* ScriptStringOrNull(const std::string& text);
// A new array of `count` script value records of the class, zeroed, and the address of record i.
ScriptingArray* NewRecordArray(ScriptingClass* elementClass, size_t count);
void* RecordAt(ScriptingArray* array, size_t recordSize, int index);
// The common script classes of the social layer (null before the script manager exists).
ScriptingClass* GetCommonClass(ScriptingClass* CommonScriptingClasses::*member);

// Player ids, scores and achievements go to the system log in debug builds only.
void LogPrivate(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A date in seconds since 1970 as the platform's date description prints it: "1970-01-01 00:00:01 +0000".
std::string DateDescription(double secondsSince1970);
// The whole seconds of a date for the script records' int32 field, cut toward zero; a plain
// conversion of a date past 2038 (or of a NaN) is undefined, so NaN gives 0 and the rest saturates.
int32_t DateSeconds(double secondsSince1970);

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

// Achievements of the local player and the game's achievement descriptions.
class GcAchievement
{
public:
    static void LoadAchievements();
    // Sends the progress unless the cached achievement is complete or already that far; gives
    // exactly one ProgressCallbackWrapper.
    static void ReportProgress(const std::string& identifier, double progress);
    static void ResetAllAchievements();
    static void ShowDefaultAchievementBanner(bool show);
    static bool GetShowDefaultAchievementBanner();
    // Forgets the cache (tests).
    static void ResetCache();
};

class GcAchievementDescription
{
public:
    static void LoadAchievementDescriptions();
};

class GcScore
{
public:
    static void ReportScore(long long value, const std::string& category);
    // The first entry of all time of one category, to ScoreLoaderCallbackWrapper.
    static void LoadScores(const std::string& category);
};

// The native side of a script leaderboard (the script object's m_InternalLeaderboard).
class GcLeaderboard;

// The script leaderboard's internal calls: each load makes a new native object for the script
// object; a replaced or disposed one is destroyed once its own load has ended.
void GcLeaderboard_LoadScores(ScriptingObject* self, const std::string& category, int first, int count, int playerScope, int timeScope);
void GcLeaderboard_LoadScoresWithUsers(ScriptingObject* self, const std::string& category, int timeScope, ScriptingArray* userIds);
bool GcLeaderboard_Loading(ScriptingObject* self);
void GcLeaderboard_Dispose(ScriptingObject* self);
// Native leaderboards alive (tests).
int GcLeaderboardCount();

// The views open on the application's root view controller, which the shell's side supplies.
typedef UIViewController* (*RootViewControllerProvider)();
void SetRootViewControllerProvider(RootViewControllerProvider provider);
void ShowAchievementsUI();
// The controller's own default category and scope.
void ShowLeaderboardUI();
void ShowLeaderboardUI(const std::string& category, int timeScope);
} // namespace GameCenter
