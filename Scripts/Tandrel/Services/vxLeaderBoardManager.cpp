/*
 * Sends scores and achievements to the platform's social service and holds back what cannot go
 * yet. Awake builds lookup tables from the configured lists and starts a sign-in. A report is
 * found by its game key and sent under the platform identifier; when it cannot go, it waits in a
 * table under that key until the sign-in or achievement-load callback replays it. Two flags steer
 * this: one stops a second sign-in while the first is running, the other holds achievements until
 * a load has answered.
 */
#include "Scripts/Tandrel/Services/vxLeaderBoardManager.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/SocialPlatforms/Social.h"
#include "Scripts/Tandrel/Services/vxNativePopUpManager.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::New;
using Oxbind::NewDelegate;
using Oxbind::ToObject;
using QuarnEngine::Debug;
using QuarnEngine::Social;
using System::String;
using namespace Oxbind::Literals;
using namespace vx;

namespace
{
// Boxes the bool so that the log shows the run time's own text for it.
Ref<String> TextOf(bool value)
{
    return ToObject(value)->ToString();
}

// Asked afresh at each call: the sign-in state belongs to the social service and is not cached
// here.
bool Authenticated()
{
    return Social::get_localUser()->get_authenticated();
}
} // namespace

Ref<vxLeaderBoardManager> vxLeaderBoardManager::ms_oInstance;

void vxLeaderBoardManager::Awake()
{
    if (QuarnEngine::Object::op_Equality(ms_oInstance, nullptr))
    {
        ms_oInstance = this;
        // The service outlives scene changes, so waiting reports and the flags carry over into the
        // next scene.
        QuarnEngine::Object::DontDestroyOnLoad(this);
        // The tables must be full before the sign-in starts. Its callback replays waiting reports,
        // and a key not yet in the tables would be logged as a configuration error and its report
        // dropped.
        FillLeaderBoardByID();
        FillAchievementID();
        StartAuthentication(NewDelegate<System::Action<bool>>(this, &vxLeaderBoardManager::OnAuthentication));
        return;
    }
    // A duplicate takes its whole game object with it, other components included, and starts no
    // sign-in.
    QuarnEngine::Object::Destroy(get_gameObject());
}

// The keys must be unique and not null, since Add on a Dictionary throws otherwise. The table is
// filled once, so a board added to the list after Awake is not found by reports.
void vxLeaderBoardManager::FillLeaderBoardByID()
{
    for (const Ref<LeaderBoardID>& board : *leaderBoards)
        m_oLeaderBoardByID->Add(board->quarnID, board);
}

// Same rules as for the boards: unique keys, read once from the list.
void vxLeaderBoardManager::FillAchievementID()
{
    for (const Ref<AchievementID>& achievement : *achievements)
        m_oAchievementByID->Add(achievement->quarnID, achievement);
}

// While a sign-in is running the new callback is dropped, and the answer goes to the callback that
// sign-in was started with. ShowAchievements called during the sign-in from Awake thus ends in
// OnAuthentication, which shows no alert.
void vxLeaderBoardManager::StartAuthentication(Ref<System::Action<bool>> a_rOnAuthentication)
{
    if (m_bAuthenticationInProgress)
        return;
    // Raised before the call: a callback that came back at once would clear the flag, and raising
    // it afterwards would then block later sign-ins.
    m_bAuthenticationInProgress = true;
    Debug::Log("StartAuthentication"_s);
    Social::get_localUser()->Authenticate(a_rOnAuthentication);
}

void vxLeaderBoardManager::ShowLeaderBoards()
{
    // Read once, so that the log and the branch agree.
    const bool authenticated = Authenticated();
    Debug::Log("Authenticated ? : "_s + TextOf(authenticated));
    if (authenticated)
        Social::ShowLeaderboardUI();
    else
        StartAuthentication(NewDelegate<System::Action<bool>>(this, &vxLeaderBoardManager::OnAuthenticationToShowLeaderboard));
}

// Same choice as for the boards, but the sign-in callback carries its own failure text.
void vxLeaderBoardManager::ShowAchievements()
{
    if (Authenticated())
        Social::ShowAchievementsUI();
    else
        StartAuthentication(NewDelegate<System::Action<bool>>(this, &vxLeaderBoardManager::OnAuthenticationToShowAchievements));
}

// Sends the score now or leaves it waiting. The latest report wins, not the highest: with 500
// waiting under a key, a report of 300 leaves 300 there.
void vxLeaderBoardManager::ReportScore(Ref<String> leaderboardQuarnID, int32_t a_iScore)
{
    // Removed even when the new score goes out directly, so that an older one is not replayed
    // after it. It also keeps the Add below from meeting a key already in use.
    m_oScoreReportByLeaderBoardQuarnID->Remove(leaderboardQuarnID);
    Ref<ScoreReport> report = New<ScoreReport>();
    report->leaderboardQuarnID = leaderboardQuarnID;
    report->score = a_iScore;
    if (!TryToReport(report))
        m_oScoreReportByLeaderBoardQuarnID->Add(leaderboardQuarnID, report);
}

// Reporting the same achievement twice while it waits leaves one entry, because the earlier one is
// removed first.
void vxLeaderBoardManager::ReportAchievement(Ref<String> achievementQuarnID)
{
    m_oAchievementReportByLeaderboardQuarnID->Remove(achievementQuarnID);
    Ref<AchievementReport> report = New<AchievementReport>();
    report->achievementQuarnID = achievementQuarnID;
    if (!TryToReport(report))
        m_oAchievementReportByLeaderboardQuarnID->Add(achievementQuarnID, report);
}

// A key the configured lists lack is a configuration error: it is named and the report dropped
// (counted as handled), never kept pending for ever.
bool vxLeaderBoardManager::TryToReport(Ref<ScoreReport> a_rScoreReport)
{
    // False tells the caller to keep the report. True means it was handed over or dropped, not
    // that the service accepted it.
    if (!Authenticated())
        return false;
    Ref<LeaderBoardID> board;
    if (!m_oLeaderBoardByID->TryGetValue(a_rScoreReport->leaderboardQuarnID, board))
    {
        Debug::LogError("No leaderboard configured for the key : "_s + a_rScoreReport->leaderboardQuarnID);
        return true;
    }
    Debug::Log("Report Score : "_s + ToObject(a_rScoreReport->score)->ToString() + " on " + board->iosID);
    // The score is widened to 64 bits for the service, whose answer arrives in
    // OnReportScoreResult.
    Social::ReportScore(int64_t(a_rScoreReport->score), board->iosID,
                        NewDelegate<System::Action<bool>>(this, &vxLeaderBoardManager::OnReportScoreResult));
    return true;
}

bool vxLeaderBoardManager::TryToReport(Ref<AchievementReport> a_rAchievementReport)
{
    // OnLoadAchievements raises the flag, so even a signed-in player's achievement waits until a
    // load has answered.
    if (!Authenticated() || !m_bCanPostAchievements)
        return false;
    Ref<AchievementID> achievement;
    if (!m_oAchievementByID->TryGetValue(a_rAchievementReport->achievementQuarnID, achievement))
    {
        Debug::LogError("No achievement configured for the key : "_s + a_rAchievementReport->achievementQuarnID);
        return true;
    }
    Debug::Log("Report Achievement : "_s + achievement->iosID);
    // The progress is the constant 100.0: a report carries a key and no partial value.
    Social::ReportProgress(achievement->iosID, 100.0,
                           NewDelegate<System::Action<bool>>(this, &vxLeaderBoardManager::OnReportProgressResult));
    return true;
}

// Ends a sign-in whichever request started it, as the two callbacks that can show an alert pass
// through here too.
void vxLeaderBoardManager::OnAuthentication(bool a_bSuccess)
{
    Debug::Log("Authentication : "_s + TextOf(a_bSuccess));
    // Cleared on failure as well, so that a later request can try again.
    m_bAuthenticationInProgress = false;
    // Asked for before the success check, so a load may answer after a failed sign-in.
    // Achievements still wait in that case, because TryToReport checks the sign-in itself.
    Social::LoadAchievements(
        NewDelegate<System::Action<Oxbind::Array<QuarnEngine::SocialPlatforms::IAchievement>>>(this, &vxLeaderBoardManager::OnLoadAchievements));
    if (!a_bSuccess)
        return;
    // TryToReport does not change this table, so it can run inside the loop. Clearing the table
    // afterwards keeps the next sign-in from sending the same scores again.
    for (auto pair : *m_oScoreReportByLeaderBoardQuarnID)
        TryToReport(pair.Value);
    m_oScoreReportByLeaderBoardQuarnID->Clear();
}

// The text given here becomes the title of the failure alert.
void vxLeaderBoardManager::OnAuthenticationToShowLeaderboard(bool a_bSuccess)
{
    OnAuthenticationBeforeUsingLeaderboard(a_bSuccess, "Leaderboards unavailable"_s);
}

void vxLeaderBoardManager::OnAuthenticationToShowAchievements(bool a_bSuccess)
{
    OnAuthenticationBeforeUsingLeaderboard(a_bSuccess, "Achievements unavailable"_s);
}

void vxLeaderBoardManager::OnAuthenticationBeforeUsingLeaderboard(bool a_bSuccess, Ref<String> a_rErrorMessage)
{
    // Read before OnAuthentication, which clears the flag; read after it, the alert below would
    // not be shown.
    const bool wasInProgress = m_bAuthenticationInProgress;
    Debug::Log("OnAuthenticationBeforeUsingLeaderboard : "_s + TextOf(a_bSuccess) + ". If error message : " + a_rErrorMessage);
    Social::LoadAchievements(
        NewDelegate<System::Action<Oxbind::Array<QuarnEngine::SocialPlatforms::IAchievement>>>(this, &vxLeaderBoardManager::OnLoadAchievements));
    OnAuthentication(a_bSuccess);
    // A repeated failure callback finds the flag already down and shows no second alert. The alert
    // has one button and no result callback.
    if (wasInProgress && !a_bSuccess)
        vxNativePopUpManager::get_Instance()->ShowPopUp(a_rErrorMessage, ""_s, "Ok"_s, nullptr);
}

// Achievements that could not be sent stay pending for the next load instead of being dropped.
void vxLeaderBoardManager::OnLoadAchievements(Ref<Oxbind::Array<QuarnEngine::SocialPlatforms::IAchievement>> a_rAchievements)
{
    // Raised by the first answer, even one with an empty array, and not lowered again.
    m_bCanPostAchievements = true;
    for (const Ref<QuarnEngine::SocialPlatforms::IAchievement>& achievement : *a_rAchievements)
        Debug::Log(Ref<System::Object>::FromObject(achievement.GetObject()));
    // What still cannot go is gathered in a new table, so the one being walked is not changed
    // under the loop. With two reports waiting and no sign-in, both move to the new table; with a
    // sign-in, it stays empty.
    Ref<Table<AchievementReport>> unsent = New<Table<AchievementReport>>();
    for (auto pair : *m_oAchievementReportByLeaderboardQuarnID)
        if (!TryToReport(pair.Value))
            unsent->Add(pair.Key, pair.Value);
    m_oAchievementReportByLeaderboardQuarnID = unsent;
}

// Logs the answer and no more: a score handed to the service is not kept, so a refusal leads to no
// new attempt.
void vxLeaderBoardManager::OnReportScoreResult(bool a_bSuccess)
{
    Debug::Log("Report Score : "_s + TextOf(a_bSuccess));
}

// As with scores, the answer changes no pending table.
void vxLeaderBoardManager::OnReportProgressResult(bool a_bSuccess)
{
    Debug::Log("Report Progress : "_s + TextOf(a_bSuccess));
}

OXBIND_DEFINE_CLASS(vx, LeaderBoardID)
void LeaderBoardID::Bind(ClassBuilder<LeaderBoardID>& c)
{
    c.Serializable();
    c.Field("quarnID", &LeaderBoardID::quarnID);
    c.Field("iosID", &LeaderBoardID::iosID);
    c.Field("androidID", &LeaderBoardID::androidID);
    c.Property("CurrentPlatformID", &LeaderBoardID::get_CurrentPlatformID);
}

OXBIND_DEFINE_CLASS(vx, AchievementID)
void AchievementID::Bind(ClassBuilder<AchievementID>& c)
{
    c.Serializable();
    c.Field("quarnID", &AchievementID::quarnID);
    c.Field("iosID", &AchievementID::iosID);
    c.Field("androidID", &AchievementID::androidID);
    c.Property("CurrentPlatformID", &AchievementID::get_CurrentPlatformID);
}

// Unlike the two identifier classes this record is not marked serializable: the report methods
// create it while the game runs.
OXBIND_DEFINE_CLASS(vx, ScoreReport)
void ScoreReport::Bind(ClassBuilder<ScoreReport>& c)
{
    c.Field("leaderboardQuarnID", &ScoreReport::leaderboardQuarnID);
    c.Field("score", &ScoreReport::score);
}

OXBIND_DEFINE_CLASS(vx, AchievementReport)
void AchievementReport::Bind(ClassBuilder<AchievementReport>& c)
{
    c.Field("achievementQuarnID", &AchievementReport::achievementQuarnID);
}

OXBIND_DEFINE_CLASS(vx, vxLeaderBoardManager)
void vxLeaderBoardManager::Bind(ClassBuilder<vxLeaderBoardManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/LeaderBoard/vxLeaderBoardManager"_s);
    c.Field("leaderBoards", &vxLeaderBoardManager::leaderBoards);
    c.Field("achievements", &vxLeaderBoardManager::achievements);
    c.StaticField("ms_oInstance", &vxLeaderBoardManager::ms_oInstance, Access::Private);
    c.Field("m_oLeaderBoardByID", &vxLeaderBoardManager::m_oLeaderBoardByID, Access::Private);
    c.Field("m_oScoreReportByLeaderBoardQuarnID", &vxLeaderBoardManager::m_oScoreReportByLeaderBoardQuarnID, Access::Private);
    c.Field("m_oAchievementByID", &vxLeaderBoardManager::m_oAchievementByID, Access::Private);
    c.Field("m_oAchievementReportByLeaderboardQuarnID", &vxLeaderBoardManager::m_oAchievementReportByLeaderboardQuarnID, Access::Private);
    c.Field("m_bCanPostAchievements", &vxLeaderBoardManager::m_bCanPostAchievements, Access::Private);
    c.Field("m_bAuthenticationInProgress", &vxLeaderBoardManager::m_bAuthenticationInProgress, Access::Private);
    c.Property("Instance", &vxLeaderBoardManager::get_Instance);
    c.Method("Awake", &vxLeaderBoardManager::Awake, Access::Private);
    c.Method("ShowLeaderBoards", &vxLeaderBoardManager::ShowLeaderBoards);
    c.Method("ShowAchievements", &vxLeaderBoardManager::ShowAchievements);
    c.Method("ReportScore", &vxLeaderBoardManager::ReportScore);
    c.Method("ReportAchievement", &vxLeaderBoardManager::ReportAchievement);
    c.Method("StartAuthentication", &vxLeaderBoardManager::StartAuthentication, Access::Private);
    // Two methods share this name, so the parameter type picks the pointer for each entry.
    c.Method("TryToReport", Oxbind::Overload<bool(Ref<ScoreReport>)>(&vxLeaderBoardManager::TryToReport), Access::Private);
    c.Method("TryToReport", Oxbind::Overload<bool(Ref<AchievementReport>)>(&vxLeaderBoardManager::TryToReport), Access::Private);
    c.Method("FillLeaderBoardByID", &vxLeaderBoardManager::FillLeaderBoardByID, Access::Private);
    c.Method("FillAchievementID", &vxLeaderBoardManager::FillAchievementID, Access::Private);
    c.Method("OnAuthentication", &vxLeaderBoardManager::OnAuthentication, Access::Private);
    c.Method("OnAuthenticationToShowLeaderboard", &vxLeaderBoardManager::OnAuthenticationToShowLeaderboard, Access::Private);
    c.Method("OnAuthenticationToShowAchievements", &vxLeaderBoardManager::OnAuthenticationToShowAchievements, Access::Private);
    c.Method("OnAuthenticationBeforeUsingLeaderboard", &vxLeaderBoardManager::OnAuthenticationBeforeUsingLeaderboard, Access::Private);
    c.Method("OnLoadAchievements", &vxLeaderBoardManager::OnLoadAchievements, Access::Private);
    c.Method("OnReportScoreResult", &vxLeaderBoardManager::OnReportScoreResult, Access::Private);
    c.Method("OnReportProgressResult", &vxLeaderBoardManager::OnReportProgressResult, Access::Private);
}
