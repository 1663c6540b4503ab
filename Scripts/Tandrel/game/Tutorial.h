// Tandrel.Tutorial: until completed once on the device, every level locks the bar while the launched
// ball first falls towards it, freezes time when the ball passes the bar line, and lets time run again
// at the rebound the player's press gives; the next bar rebound stores the completion.
// Tandrel.TutorialText animates the tutorial's text in and out from the state changes.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/Tandrel/game/GameBehaviour.h"

namespace QuarnEngine
{
class Animator;
}

namespace Tandrel
{
class Ball;
class BallManager;
class BounceZone;
class BounceZoneBarController;

enum class EState : int32_t
{
    None = 0,
    WaitingForFreeze = 1,
    Frozen = 2,
    WaitForPlayerToUnderstand = 3
};

// delegate void TutorialStateEvent(EState state);
class TutorialStateEvent final : public System::MulticastDelegate
{
    OXBIND_CLASS(TutorialStateEvent, System::MulticastDelegate)
public:
    void Invoke(EState state) { InvokeTyped<void>(state); }
};

class Tutorial : public GameBehaviour
{
    OXBIND_CLASS(Tutorial, GameBehaviour)
public:
    Ref<TutorialStateEvent> onTutorialStateChange;
    Ref<Ball> ball;
    Ref<BounceZoneBarController> bounceZoneBarController;

    // Whether "TutorialCompleted" is still 0 (or missing); writing stores 0 for true, 1 for false.
    static bool get_NeedTutorial();
    static void set_NeedTutorial(bool value);
    EState get_TutorialState() { return tutorialState; }
    // Raises onTutorialStateChange on a real change only.
    void set_TutorialState(EState value);
    void OnStartLevel() override;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    EState tutorialState = EState::None;

    static Ref<System::String> tutorialCompletedKeyName();

    Ref<BounceZone> get_BounceZone();
    Ref<BallManager> get_BallManager();
    void LateUpdate();
    void OnBallBounce(int32_t bounceCount, int32_t bounceBackCount, bool bottomBar);
};

class TutorialText : public GameBehaviour
{
    OXBIND_CLASS(TutorialText, GameBehaviour)
public:
    Ref<Tutorial> tutorial;
    Ref<QuarnEngine::Animator> animator;

protected:
    void OnAwake() override;
    void OnAwakeEnd() override;

private:
    void OnTutorialStateChange(EState state);
};
} // namespace Tandrel
OXBIND_ENUM(Tandrel::EState)
