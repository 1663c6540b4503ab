// Tandrel.ScoreCounterDisplay: the in-game counter. It shows the score, shrinks as the score gains
// digits, pops at every change and fades with the background's game-over progress.
#pragma once

#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace QuarnEngine
{
class Animator;
class CanvasRenderer;
namespace UI
{
class Text;
}
} // namespace QuarnEngine

namespace Tandrel
{
class ScoreManager;

class ScoreCounterDisplay : public GameBehaviour
{
    OXBIND_CLASS(ScoreCounterDisplay, GameBehaviour)
public:
    Ref<QuarnEngine::UI::Text> uiText;
    // Base of the shrink rule: n digits divide the scale by f + n - 2.
    float decreaseByCharacterCountFactor = 1.75F;
    Ref<QuarnEngine::Animator> animator;
    Ref<QuarnEngine::CanvasRenderer> canvasRenderer;

    // 1 shows the counter fully, 0 hides it.
    void ProgessivlyHide(float hidePercent);

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    Ref<ScoreManager> get_ScoreManager();
    void OnScoreChange();
};
} // namespace Tandrel
