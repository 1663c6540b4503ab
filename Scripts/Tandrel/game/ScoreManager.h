// Tandrel.ScoreManager: the score of the level (one point per bar rebound), the best score in the
// preferences, written at the very rebound that beats it, and the post at the game over; the game-over
// screen.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/String.h"
#include "Scripts/Tandrel/game/GameBehaviour.h"
#include "Scripts/Tandrel/game/GameEvents.h"

namespace QuarnEngine
{
class GameObject;
}

namespace Tandrel
{
class ScoreManager : public GameBehaviour
{
    OXBIND_CLASS(ScoreManager, GameBehaviour)
public:
    Ref<GameEvent> onScoreChange;
    // Test switch: every increment also multiplies the score by 11.
    bool incrementScoreFasterForTest = false;

    int32_t get_Score() { return score; }
    int32_t get_BestScore();
    void set_BestScore(int32_t value);
    void IncrementScore();
    void OnStartLevel() override;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    int32_t score = 0;
    Ref<System::String> bestScoreKeyName = System::String::New("BestScore", 9);

    void OnGameOver();
    void OnScoreChange() { Raise(onScoreChange); }
};

// `value` in decimal digits, as Int32.ToString() writes it: what the counters show.
Ref<System::String> DecimalText(int32_t value);

// Tandrel.GameOverScreenController: the game-over screen is hidden from each level start to the game
// over and shown from then on.
class GameOverScreenController : public GameBehaviour
{
    OXBIND_CLASS(GameOverScreenController, GameBehaviour)
public:
    Ref<QuarnEngine::GameObject> gameOverScreenRoot;

    void OnStartLevel() override;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    void OnGameOver();
};
} // namespace Tandrel
