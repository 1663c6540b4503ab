// Tandrel.BounceZoneBarController: each press, once the ball is in play, raises the bar along the
// zone's bottom edge for barActiveDuration, at most once per barReactivationDuration, and drives its
// animator and sprite. Tandrel.BounceZoneBarManager carries the bar's event;
// Tandrel.PlayAnimationOnBallLaunch starts an animation at the scene's first launch.
#pragma once

#include "Scripts/Tandrel/game/GameBehaviour.h"
#include "Scripts/Tandrel/game/GameEvents.h"

namespace QuarnEngine
{
class Animator;
class SpriteRenderer;
}

namespace Tandrel
{
class BallManager;
class BounceZone;
class BounceZoneBarManager;

class BounceZoneBarController : public GameBehaviour
{
    OXBIND_CLASS(BounceZoneBarController, GameBehaviour)
public:
    Ref<QuarnEngine::SpriteRenderer> closedBorder;
    bool infiniteActivationForTestPurpose = false;
    Ref<QuarnEngine::Animator> animator;
    float barActiveDuration = 0.1F;
    float barReactivationDuration = 0.2F;

    bool get_DeactivateBar() { return deactivateBar; }
    void set_DeactivateBar(bool value) { deactivateBar = value; }
    void OnStartLevel() override;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    bool canActiveBar = false;
    bool canActiveBarNextFrame = false;
    bool waitForDeactiveBar = false;
    bool deactivateBar = false;

    Ref<BallManager> get_BallManager();
    Ref<BounceZoneBarManager> get_BounceZoneBarManager();
    Ref<BounceZone> get_BounceZone();
    void OnBallLaunch();
    void OnGameOver();
    void Update();
    void EndWaitForCanActiveBar();
    void LaunchDeactiveBar();
    void OnActiveChange();
    void OnActiveBar();
    void OnDeactiveBar();
};

class BounceZoneBarManager : public GameBehaviour
{
    OXBIND_CLASS(BounceZoneBarManager, GameBehaviour)
public:
    Ref<GameEvent> onActiveBar;

    void NotifyActiveBar() { Raise(onActiveBar); }
};

class PlayAnimationOnBallLaunch : public GameBehaviour
{
    OXBIND_CLASS(PlayAnimationOnBallLaunch, GameBehaviour)
public:
    Ref<QuarnEngine::Animator> animator;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    Ref<BallManager> get_BallManager();
    void OnBallLaunch();
};
} // namespace Tandrel
