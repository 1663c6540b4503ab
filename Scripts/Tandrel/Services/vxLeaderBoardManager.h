// vx.vxLeaderBoardManager: the leaderboard and achievement service over the platform's social
// interface. Reports that cannot be sent yet wait, one per key, until an authentication succeeds
// (scores) or the player's achievements have been loaded (achievements).
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Action.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/SocialPlatforms/SocialPlatforms.h"

namespace vx
{
using Oxbind::Ref;

// A board of the game's key and its identifier on each platform.
class LeaderBoardID : public System::Object
{
    OXBIND_CLASS(LeaderBoardID, System::Object)
public:
    // The key the game passes when it reports. The manager's table is built on it, so it must be
    // unique within the list.
    Ref<System::String> quarnID;
    // The identifier that reports send to the social service.
    Ref<System::String> iosID;
    Ref<System::String> androidID;

    // Gives iosID whichever platform is running.
    Ref<System::String> get_CurrentPlatformID() { return iosID; }
};

// An achievement's game key with its platform identifiers, looked up in the same way as a board.
class AchievementID : public System::Object
{
    OXBIND_CLASS(AchievementID, System::Object)
public:
    Ref<System::String> quarnID;
    Ref<System::String> iosID;
    Ref<System::String> androidID;

    Ref<System::String> get_CurrentPlatformID() { return iosID; }
};

// The pending records (nested in the manager in the original layout).
class ScoreReport : public System::Object
{
    OXBIND_CLASS(ScoreReport, System::Object)
public:
    // The same key the record waits under, so a replay needs the record alone.
    Ref<System::String> leaderboardQuarnID;
    int32_t score = 0;
};

// Holds just the key, because the progress sent is a fixed value.
class AchievementReport : public System::Object
{
    OXBIND_CLASS(AchievementReport, System::Object)
public:
    Ref<System::String> achievementQuarnID;
};

// The first instance to wake stays for the whole run and survives scene loads; later ones destroy
// their game objects.
class vxLeaderBoardManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxLeaderBoardManager, QuarnEngine::MonoBehaviour)
public:
    // Must be filled before Awake, which indexes the entries by key.
    Ref<System::Collections::Generic::List<LeaderBoardID>> leaderBoards = Oxbind::New<System::Collections::Generic::List<LeaderBoardID>>();
    Ref<System::Collections::Generic::List<AchievementID>> achievements = Oxbind::New<System::Collections::Generic::List<AchievementID>>();

    // Null until the first Awake: unlike the pop-up manager, this one is not built on demand.
    static Ref<vxLeaderBoardManager> get_Instance() { return ms_oInstance; }
    void ShowLeaderBoards();
    void ShowAchievements();
    void ReportScore(Ref<System::String> leaderboardQuarnID, int32_t a_iScore);
    void ReportAchievement(Ref<System::String> achievementQuarnID);

private:
    template <class V>
    using Table = System::Collections::Generic::Dictionary<System::String, V>;

    static Ref<vxLeaderBoardManager> ms_oInstance;
    Ref<Table<LeaderBoardID>> m_oLeaderBoardByID = Oxbind::New<Table<LeaderBoardID>>();
    // The latest unsent score for each key, emptied after a successful sign-in.
    Ref<Table<ScoreReport>> m_oScoreReportByLeaderBoardQuarnID = Oxbind::New<Table<ScoreReport>>();
    Ref<Table<AchievementID>> m_oAchievementByID = Oxbind::New<Table<AchievementID>>();
    // Replaced by a new table at each load answer, so a reference to the old one goes stale.
    Ref<Table<AchievementReport>> m_oAchievementReportByLeaderboardQuarnID = Oxbind::New<Table<AchievementReport>>();
    // Starts false and goes up with the first load answer.
    bool m_bCanPostAchievements = false;
    // True from the start of a sign-in until its callback, on success or failure.
    bool m_bAuthenticationInProgress = false;

    void Awake();
    void StartAuthentication(Ref<System::Action<bool>> a_rOnAuthentication);
    // True when the report need not be kept, whether it was sent or its key is unknown.
    bool TryToReport(Ref<ScoreReport> a_rScoreReport);
    bool TryToReport(Ref<AchievementReport> a_rAchievementReport);
    void FillLeaderBoardByID();
    void FillAchievementID();
    void OnAuthentication(bool a_bSuccess);
    void OnAuthenticationToShowLeaderboard(bool a_bSuccess);
    void OnAuthenticationToShowAchievements(bool a_bSuccess);
    void OnAuthenticationBeforeUsingLeaderboard(bool a_bSuccess, Ref<System::String> a_rErrorMessage);
    void OnLoadAchievements(Ref<Oxbind::Array<QuarnEngine::SocialPlatforms::IAchievement>> a_rAchievements);
    void OnReportScoreResult(bool a_bSuccess);
    void OnReportProgressResult(bool a_bSuccess);
};
} // namespace vx
