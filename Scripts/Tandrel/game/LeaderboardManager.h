// Tandrel.LeaderboardManager: the game's keys of its board and achievements; posts the score at
// every game over and unlocks the score achievements at their thresholds, each with its analytics
// event.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Dictionary.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace Tandrel
{
using Oxbind::Ref;

class LeaderboardManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(LeaderboardManager, QuarnEngine::MonoBehaviour)
public:
    Ref<System::String> leaderboard_HighScore = System::String::New("HighScore", 9);
    Ref<System::String> achievement_Score10 = System::String::New("Score10", 7);
    Ref<System::String> achievement_Score20 = System::String::New("Score20", 7);
    Ref<System::String> achievement_Score30 = System::String::New("Score30", 7);
    Ref<System::String> achievement_Score50 = System::String::New("Score50", 7);
    Ref<System::String> achievement_Score100 = System::String::New("Score100", 8);

    void PostScore(int32_t score);
    void PostScore(Ref<System::String> leaderboardID, int32_t score);
    void CheckForScoreAchievement(int32_t score);
    void ReportScoreAchievement(Ref<System::String> achievementID);
    void ReportAchievement(Ref<System::String> achievementID);
    void ShowLeaderboard();
    void ShowAchievements();

private:
    using EventData = System::Collections::Generic::Dictionary<System::String, System::Object>;
};
} // namespace Tandrel
