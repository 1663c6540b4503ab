// The Game Center platform's internal calls: each starts work in the social layer, whose answers
// come back later as calls of the platform's script methods by name. GcLeaderboard's calls take
// the script leaderboard itself, whose native request the layer keeps in m_InternalLeaderboard.
#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "External/GameKit/GameCenter.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
using GameCenter::GcLocalUser;

ScriptingString* NewString(const std::string& text)
{
    // Only the pointer is passed, so the script string ends at the first zero character of the
    // text.
    return scripting_string_new(text.c_str());
}

// Returns nothing to the script: the outcome arrives later, and until then Authenticated simply
// reports what the local user object holds at that moment.
void GameCenterPlatform_CUSTOM_Internal_Authenticate()
{
    GcLocalUser::GetInstance()->Authenticate();
}

bool GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    return GcLocalUser::GetInstance()->GetAuthenticated();
}

ScriptingString* GameCenterPlatform_CUSTOM_Internal_UserName()
{
    // The user's name is read from the local user object on each call and turned into a new script
    // string; nothing is cached here.
    return NewString(GcLocalUser::GetInstance()->GetUserName());
}

ScriptingString* GameCenterPlatform_CUSTOM_Internal_UserID()
{
    return NewString(GcLocalUser::GetInstance()->GetUserID());
}

bool GameCenterPlatform_CUSTOM_Internal_Underage()
{
    return GcLocalUser::GetInstance()->GetIsUnderage();
}

ScriptingObject* GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    // The layer already hands back a script object, so unlike the name and id it needs no
    // conversion.
    return GcLocalUser::GetInstance()->GetUserImage();
}

void GameCenterPlatform_CUSTOM_Internal_LoadFriends()
{
    GcLocalUser::GetInstance()->LoadFriends();
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions()
{
    // Descriptions and achievements are loaded through static functions of their own types, not
    // through the local user as friends are.
    GameCenter::GcAchievementDescription::LoadAchievementDescriptions();
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievements()
{
    GameCenter::GcAchievement::LoadAchievements();
}

void GameCenterPlatform_CUSTOM_Internal_ReportProgress(ICallString id, double progress)
{
    // The progress value goes on exactly as the script gave it, without scaling or clamping.
    GameCenter::GcAchievement::ReportProgress(id.AsUTF8(), progress);
}

void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, ICallString category)
{
    // The score stays a 64-bit integer all the way, so large values are not narrowed.
    GameCenter::GcScore::ReportScore(score, category.AsUTF8());
}

void GameCenterPlatform_CUSTOM_Internal_LoadScores(ICallString category)
{
    GameCenter::GcScore::LoadScores(category.AsUTF8());
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    GameCenter::ShowAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    GameCenter::ShowLeaderboardUI();
}

void GameCenterPlatform_CUSTOM_Internal_LoadUsers(ScriptingObject* userIDs)
{
    // The script passes the ids as a plain object; the layer expects an array handle, hence the
    // cast. The caller must really pass an array.
    GcLocalUser::GetInstance()->LoadUsers(scripting_cast_object_to_array(userIDs));
}

void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements()
{
    GameCenter::GcAchievement::ResetAllAchievements();
}

void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(unsigned char value)
{
    GameCenter::GcAchievement::ShowDefaultAchievementBanner(value != 0);
}

void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(ICallString category, int timeScope)
{
    // The overload with a category and time scope; Internal_ShowLeaderboardUI calls the one
    // without arguments.
    GameCenter::ShowLeaderboardUI(category.AsUTF8(), timeScope);
}

void GcLeaderboard_CUSTOM_Internal_LoadScores(ScriptingObject* self, ICallString category, int from, int count, int playerScope,
                                               int timeScope)
{
    // Checked before the category is converted, so a null leaderboard raises without starting a
    // request.
    Scripting::RaiseIfNull(self);
    GameCenter::GcLeaderboard_LoadScores(self, category.AsUTF8(), from, count, playerScope, timeScope);
}

void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(ScriptingObject* self, ICallString category, int timeScope, ScriptingObject* userIDs)
{
    Scripting::RaiseIfNull(self);
    // Takes a list of users in place of the from, count and player scope of the plain load.
    GameCenter::GcLeaderboard_LoadScoresWithUsers(self, category.AsUTF8(), timeScope, scripting_cast_object_to_array(userIDs));
}

bool GcLeaderboard_CUSTOM_Loading(ScriptingObject* self)
{
    // Raises under the name "GetRef", the same one the GUI records use for a missing record, where
    // the neighbouring calls go through RaiseIfNull.
    if (self == nullptr)
        Scripting::RaiseNullException("GetRef");
    return GameCenter::GcLeaderboard_Loading(self);
}

void GcLeaderboard_CUSTOM_Dispose(ScriptingObject* self)
{
    // Passes the script object, not a native pointer, because the request to dispose of is found
    // through the object's own field.
    Scripting::RaiseIfNull(self);
    GameCenter::GcLeaderboard_Dispose(self);
}
} // namespace

QUARN_ICALLS_GAMECENTER(QUARN_DEFINE_ICALL_REGISTRAR)

void RegisterGameCenterInternalCalls()
{
// Expands the same list a second time, now into calls: a slot named Foo yields
// Register_QuarnEngine_Foo(). A binding added to the list is thus both defined and registered
// without a change here.
#define QUARN_ICALL_CALL_REGISTRAR(Slot, Name, Native, Result, Arguments) Register_QuarnEngine_##Slot();
    QUARN_ICALLS_GAMECENTER(QUARN_ICALL_CALL_REGISTRAR)
#undef QUARN_ICALL_CALL_REGISTRAR
}
