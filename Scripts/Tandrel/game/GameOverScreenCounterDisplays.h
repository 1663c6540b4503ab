// Tandrel.GameOverScreenScoreCounterDisplay and Tandrel.GameOverScreenBestScoreCounterDisplay: the
// level's score and the best score on the game-over screen, written each time the screen is shown.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngine::UI
{
class Text;
}

namespace Tandrel
{
using Oxbind::Ref;

class GameOverScreenScoreCounterDisplay : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(GameOverScreenScoreCounterDisplay, QuarnEngine::MonoBehaviour)
public:
    Ref<QuarnEngine::UI::Text> uiText;

private:
    void OnEnable();
};

class GameOverScreenBestScoreCounterDisplay : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(GameOverScreenBestScoreCounterDisplay, QuarnEngine::MonoBehaviour)
public:
    Ref<QuarnEngine::UI::Text> uiText;

private:
    void OnEnable();
};
} // namespace Tandrel
