/*
 * Holds the current score in memory and the best one in PlayerPrefs, and announces score changes
 * through onScoreChange. A level starts at 0, IncrementScore raises the value, and the game-over
 * event sends it to the leaderboard manager. The score is not cleared at that point, so
 * ShareManager can still put it in its message until the next level start.
 * GameOverScreenController follows the same event on its own and shares no state with
 * ScoreManager.
 */
#include "Scripts/Tandrel/game/ScoreManager.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ServiceManagers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::PlayerPrefs;
using namespace Oxbind::Literals;

namespace Tandrel
{
int32_t ScoreManager::get_BestScore()
{
    // A missing key reads as 0, so on a fresh install the first point already counts as a new
    // best.
    return PlayerPrefs::GetInt(bestScoreKeyName, 0);
}

// Stores whatever it is given; the test for a higher value is in IncrementScore.
void ScoreManager::set_BestScore(int32_t value)
{
    PlayerPrefs::SetInt(bestScoreKeyName, value);
}

void ScoreManager::IncrementScore()
{
    // With the test switch on, the point is added before the multiplication: 0 becomes 11, then 12
    // * 11 = 132. The multiplied value is also the one compared with the best score.
    ++score;
    if (incrementScoreFasterForTest)
        score *= 11;
    // Equal does not write.
    if (score > get_BestScore())
        set_BestScore(score);
    // Raised last, so a listener that reads Score or BestScore gets the updated values.
    OnScoreChange();
}

void ScoreManager::OnStartLevel()
{
    score = 0;
    // Lets the counters drop back to 0; the stored best score is left alone.
    OnScoreChange();
}

void ScoreManager::OnAwake()
{
    Subscribe(get_Game()->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &ScoreManager::OnGameOver));
}

void ScoreManager::OnAwakeEnd()
{
    Ref<Game> game = get_Game();
    if (QuarnEngine::Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &ScoreManager::OnGameOver));
}

void ScoreManager::OnGameOver()
{
    // Posts the score of the level just ended, whether or not it beat the best.
    SceneManagers::get_Instance()->leaderboardManager->PostScore(score);
}

// Gives no digit grouping, and a minus sign for negatives, so the string's length is the character
// count that ScoreCounterDisplay scales by.
Ref<System::String> DecimalText(int32_t value)
{
    return System::String::New(std::to_string(value));
}

void GameOverScreenController::OnAwake()
{
    // Only the showing needs a subscription; the hiding comes through the OnStartLevel override.
    Subscribe(get_Game()->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &GameOverScreenController::OnGameOver));
}

void GameOverScreenController::OnAwakeEnd()
{
    // The game may already be gone at this stage, hence the test before its event is used.
    Ref<Game> game = get_Game();
    if (QuarnEngine::Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &GameOverScreenController::OnGameOver));
}

void GameOverScreenController::OnStartLevel()
{
    gameOverScreenRoot->SetActive(false);
}

void GameOverScreenController::OnGameOver()
{
    gameOverScreenRoot->SetActive(true);
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, ScoreManager)
void Tandrel::ScoreManager::Bind(ClassBuilder<ScoreManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/ScoreManager"_s);
    c.Field("onScoreChange", &ScoreManager::onScoreChange);
    c.Field("incrementScoreFasterForTest", &ScoreManager::incrementScoreFasterForTest);
    c.Field("score", &ScoreManager::score, Access::Private);
    c.Field("bestScoreKeyName", &ScoreManager::bestScoreKeyName, Access::Private);
    c.Property("Score", &ScoreManager::get_Score);
    // Bound with both accessors, unlike Score, which has a getter only and changes through
    // IncrementScore and OnStartLevel.
    c.Property("BestScore", &ScoreManager::get_BestScore, &ScoreManager::set_BestScore);
    c.Method("IncrementScore", &ScoreManager::IncrementScore);
    c.Override("OnStartLevel", &ScoreManager::OnStartLevel);
    c.Override("OnAwake", &ScoreManager::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &ScoreManager::OnAwakeEnd, Access::Protected);
    c.Method("OnGameOver", &ScoreManager::OnGameOver, Access::Private);
    c.Method("OnScoreChange", &ScoreManager::OnScoreChange, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, GameOverScreenController)
void Tandrel::GameOverScreenController::Bind(ClassBuilder<GameOverScreenController>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/GameOverScreenController"_s);
    c.Field("gameOverScreenRoot", &GameOverScreenController::gameOverScreenRoot);
    c.Override("OnStartLevel", &GameOverScreenController::OnStartLevel);
    c.Override("OnAwake", &GameOverScreenController::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &GameOverScreenController::OnAwakeEnd, Access::Protected);
    c.Method("OnGameOver", &GameOverScreenController::OnGameOver, Access::Private);
}
