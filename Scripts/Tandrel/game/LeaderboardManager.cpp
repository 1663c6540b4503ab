/*
 * Forwards scores and achievements to the leaderboard service and reports them as analytics
 * events. A finished score enters through PostScore(score), which posts it to the high-score
 * board, sends a "score" event and then has CheckForScoreAchievement report the thresholds it
 * reaches. The board and achievement keys are instance fields read at the time of the call, so
 * changed values take effect at the next report.
 */
#include "Scripts/Tandrel/game/LeaderboardManager.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/Tandrel/Services/vxLeaderBoardManager.h"
#include "Scripts/Tandrel/game/Ball.h"
#include "Scripts/Tandrel/game/ReviewManager.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ScoreManager.h"

using Oxbind::Box;
using Oxbind::ClassBuilder;
using Oxbind::New;
using Oxbind::Ref;
using System::String;
using Tandrel::LeaderboardManager;
using namespace Oxbind::Literals;

namespace
{
int32_t BestScore()
{
    // Reads through the SceneManagers instance without a null test, so the scene's managers must
    // be alive whenever a score or a score achievement is reported.
    return Tandrel::SceneManagers::get_Instance()->scoreManager->get_BestScore();
}
} // namespace

void LeaderboardManager::PostScore(int32_t score)
{
    PostScore(leaderboard_HighScore, score);
    Ref<EventData> data = New<EventData>();
    // The dictionary holds objects, so the integers have to be boxed. "Score" is the value just
    // posted, while "highScore" is whatever the score manager holds as best at this moment.
    data->Add("Score"_s, Box(score));
    data->Add("highScore"_s, Box(BestScore()));
    data->Add("tryCount"_s, Box(GameStatsForAnalytics::get_TryCount()));
    AnalyticsManager::CustomEvent("score"_s, data);
    CheckForScoreAchievement(score);
}

void LeaderboardManager::PostScore(Ref<String> leaderboardID, int32_t score)
{
    vx::vxLeaderBoardManager::get_Instance()->ReportScore(leaderboardID, score);
}

void LeaderboardManager::CheckForScoreAchievement(int32_t score)
{
    const struct
    {
        int32_t threshold;
        Ref<String> LeaderboardManager::*key;
    } rows[] = {{10, &LeaderboardManager::achievement_Score10},
                {20, &LeaderboardManager::achievement_Score20},
                {30, &LeaderboardManager::achievement_Score30},
                {50, &LeaderboardManager::achievement_Score50},
                {100, &LeaderboardManager::achievement_Score100}};
    for (const auto& row : rows)
    {
        // The rows must stay in ascending order, because the first threshold not reached ends the
        // check. A score of 35 reports the rows for 10, 20 and 30 and returns at 50; a score of
        // exactly 10 reaches the first row. Nothing remembers earlier reports, so a later score of
        // 35 reports the same three again.
        if (score < row.threshold)
            return;
        ReportScoreAchievement(this->*row.key);
    }
}

void LeaderboardManager::ReportScoreAchievement(Ref<String> achievementID)
{
    ReportAchievement(achievementID);
    Ref<EventData> data = New<EventData>();
    data->Add("highScore"_s, Box(BestScore()));
    data->Add("tryCount"_s, Box(GameStatsForAnalytics::get_TryCount()));
    // The achievement's key doubles as the name of the analytics event, so changing a key field
    // renames the event too.
    AnalyticsManager::CustomEvent(achievementID, data);
}

void LeaderboardManager::ReportAchievement(Ref<String> achievementID)
{
    // Reports to the service alone; ReportScoreAchievement is the route that adds the analytics
    // event.
    vx::vxLeaderBoardManager::get_Instance()->ReportAchievement(achievementID);
}

void LeaderboardManager::ShowLeaderboard()
{
    vx::vxLeaderBoardManager::get_Instance()->ShowLeaderBoards();
}

void LeaderboardManager::ShowAchievements()
{
    vx::vxLeaderBoardManager::get_Instance()->ShowAchievements();
}

OXBIND_DEFINE_CLASS(Tandrel, LeaderboardManager)
void LeaderboardManager::Bind(ClassBuilder<LeaderboardManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/LeaderboardManager"_s);
    c.Field("leaderboard_HighScore", &LeaderboardManager::leaderboard_HighScore);
    c.Field("achievement_Score10", &LeaderboardManager::achievement_Score10);
    c.Field("achievement_Score20", &LeaderboardManager::achievement_Score20);
    c.Field("achievement_Score30", &LeaderboardManager::achievement_Score30);
    c.Field("achievement_Score50", &LeaderboardManager::achievement_Score50);
    c.Field("achievement_Score100", &LeaderboardManager::achievement_Score100);
    // PostScore has two overloads, so the signature has to be spelled out to choose which one is
    // bound.
    c.Method("PostScore", Oxbind::Overload<void(int32_t)>(&LeaderboardManager::PostScore));
    c.Method("PostScore", Oxbind::Overload<void(Ref<String>, int32_t)>(&LeaderboardManager::PostScore));
    c.Method("CheckForScoreAchievement", &LeaderboardManager::CheckForScoreAchievement);
    c.Method("ReportScoreAchievement", &LeaderboardManager::ReportScoreAchievement);
    c.Method("ReportAchievement", &LeaderboardManager::ReportAchievement);
    c.Method("ShowLeaderboard", &LeaderboardManager::ShowLeaderboard);
    c.Method("ShowAchievements", &LeaderboardManager::ShowAchievements);
}
