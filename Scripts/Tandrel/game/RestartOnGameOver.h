// Tandrel.RestartOnGameOver: a press of the one button starts the next level, from 0.2 s after the
// game over on, unless it came down on a button of the interface: that press is the button's.
#pragma once

#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace Tandrel
{
class RestartOnGameOver : public GameBehaviour
{
    OXBIND_CLASS(RestartOnGameOver, GameBehaviour)
public:
    void OnStartLevel() override;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    bool canRestart = false;

    void OnGameOver();
    void CanRestart();
    void Update();
    static bool PressedOnAButton();
};
} // namespace Tandrel
