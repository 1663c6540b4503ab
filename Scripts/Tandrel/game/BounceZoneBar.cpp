/*
 * Runs the bar as a small state machine driven by events, the Action button and two named timers.
 * A ball launch grants permission to raise, through canActiveBarNextFrame and then canActiveBar; a
 * press spends it, sets barActive on the shared BounceZone and normally starts one timer to lower
 * the bar and another to give the permission back. Game over and the start of a level withdraw the
 * permission. The sprite outlasts barActive, staying until the lowering animation has ended. A
 * second, smaller class holds an animation still until the ball is launched.
 */
#include "Scripts/Tandrel/game/BounceZoneBar.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/SceneManagers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::NewDelegate;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace Tandrel
{
Ref<BallManager> BounceZoneBarController::get_BallManager()
{
    return LookUp(&SceneManagers::ballManager);
}

Ref<BounceZoneBarManager> BounceZoneBarController::get_BounceZoneBarManager()
{
    return LookUp(&SceneManagers::bounceZoneBarManager);
}

Ref<BounceZone> BounceZoneBarController::get_BounceZone()
{
    return LookUp(&SceneManagers::bounceZone);
}

void BounceZoneBarController::OnAwake()
{
    // The events are read off the ball manager and the game without a null test, so both must be
    // available when OnAwake runs.
    Subscribe(get_BallManager()->onBallLaunch, NewDelegate<GameEvent>(this, &BounceZoneBarController::OnBallLaunch));
    Subscribe(get_Game()->onGameOver, NewDelegate<GameEvent>(this, &BounceZoneBarController::OnGameOver));
}

void BounceZoneBarController::OnAwakeEnd()
{
    Ref<BallManager> ballManager = get_BallManager();
    // The manager can already be gone at teardown, hence the test. Each delegate names the same
    // target and method as in OnAwake, so change both places together.
    if (Object::op_Inequality(ballManager, nullptr))
        Unsubscribe(ballManager->onBallLaunch, NewDelegate<GameEvent>(this, &BounceZoneBarController::OnBallLaunch));
    Ref<Game> game = get_Game();
    if (Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, NewDelegate<GameEvent>(this, &BounceZoneBarController::OnGameOver));
}

void BounceZoneBarController::OnStartLevel()
{
    canActiveBar = false;
    canActiveBarNextFrame = false;
    deactivateBar = false;
    // Left running, this timer from the last level would set canActiveBar and allow a raise before
    // the new launch.
    CancelInvoke("EndWaitForCanActiveBar"_s);
    CancelInvoke("LaunchDeactiveBar"_s);
    OnDeactiveBar();
    // With its lowering timer dropped a raised bar would stay up, unseen, into the new level.
    get_BounceZone()->barActive = false;
}

void BounceZoneBarController::OnBallLaunch()
{
    canActiveBarNextFrame = true;
}

void BounceZoneBarController::OnGameOver()
{
    // A pending lowering still runs: a bar raised at the end of the level goes down.
    canActiveBar = false;
    // Otherwise the timer would hand the permission back after the game is over.
    CancelInvoke("EndWaitForCanActiveBar"_s);
}

void BounceZoneBarController::Update()
{
    // Checked before the early returns below, so the sprite is hidden at the end of the lowering
    // animation even while no raise is allowed. A normalized time of 1 means one full
    // play-through.
    if (waitForDeactiveBar && animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() >= 1.0F)
        OnDeactiveBar();
    // The press that launched the ball is not also a raise.
    if (!canActiveBar)
    {
        if (canActiveBarNextFrame)
        {
            canActiveBar = true;
            canActiveBarNextFrame = false;
        }
        return;
    }
    // A blocked press does not spend canActiveBar, and setting deactivateBar does not lower a bar
    // that is already up.
    if (deactivateBar || !QuarnEngine::Input::GetButtonDown("Action"_s))
        return;
    // With the default durations, a press at 0 s has the bar lowered at about 0.1 s and the next
    // raise allowed at about 0.2 s.
    canActiveBar = false;
    Invoke("EndWaitForCanActiveBar"_s, barReactivationDuration);
    // Has to be set before OnActiveChange, which reads it to choose between raising and lowering.
    get_BounceZone()->barActive = true;
    OnActiveChange();
    // Matters when barActiveDuration is the longer of the two: with 0.3 and 0.2, a second press at
    // 0.2 s drops the lowering due at 0.3 s and sets a new one for 0.5 s. In the test mode no
    // lowering is scheduled.
    CancelInvoke("LaunchDeactiveBar"_s);
    if (!infiniteActivationForTestPurpose)
        Invoke("LaunchDeactiveBar"_s, barActiveDuration);
}

void BounceZoneBarController::EndWaitForCanActiveBar()
{
    canActiveBar = true;
}

void BounceZoneBarController::LaunchDeactiveBar()
{
    // The flag falls at once, but the sprite stays visible until Update sees the animation end.
    get_BounceZone()->barActive = false;
    OnActiveChange();
}

void BounceZoneBarController::OnActiveChange()
{
    const bool raised = get_BounceZone()->barActive;
    // Both cases restart the animation, so a raise during a lowering goes back to the first frame
    // and the time already played cannot hide the sprite.
    animator->Play(0, 0, 0.0F);
    if (raised)
    {
        // The animation holds its first frame, the raised pose.
        animator->set_speed(0.0F);
        OnActiveBar();
    }
    else
    {
        animator->set_speed(1.0F);
        waitForDeactiveBar = true;
    }
}

// Also runs when the bar is raised again while still up, so listeners may hear two raises with no
// lowering between them.
void BounceZoneBarController::OnActiveBar()
{
    closedBorder->set_enabled(true);
    get_BounceZoneBarManager()->NotifyActiveBar();
}

void BounceZoneBarController::OnDeactiveBar()
{
    closedBorder->set_enabled(false);
    waitForDeactiveBar = false;
}

Ref<BallManager> PlayAnimationOnBallLaunch::get_BallManager()
{
    return LookUp(&SceneManagers::ballManager);
}

void PlayAnimationOnBallLaunch::OnAwake()
{
    Subscribe(get_BallManager()->onBallLaunch, NewDelegate<GameEvent>(this, &PlayAnimationOnBallLaunch::OnBallLaunch));
    animator->set_speed(0.0F);
}

void PlayAnimationOnBallLaunch::OnAwakeEnd()
{
    Ref<BallManager> ballManager = get_BallManager();
    if (Object::op_Inequality(ballManager, nullptr))
        Unsubscribe(ballManager->onBallLaunch, NewDelegate<GameEvent>(this, &PlayAnimationOnBallLaunch::OnBallLaunch));
}

// Nothing here sets the speed back to 0, so later launches leave the running animation as it is.
void PlayAnimationOnBallLaunch::OnBallLaunch()
{
    animator->set_speed(1.0F);
}
} // namespace Tandrel

// Invoke and CancelInvoke above name EndWaitForCanActiveBar and LaunchDeactiveBar by string, so a
// rename has to reach those calls as well as this list.
OXBIND_DEFINE_CLASS(Tandrel, BounceZoneBarController)
void Tandrel::BounceZoneBarController::Bind(ClassBuilder<BounceZoneBarController>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/BounceZoneBarController"_s);
    c.Field("closedBorder", &BounceZoneBarController::closedBorder);
    c.Field("infiniteActivationForTestPurpose", &BounceZoneBarController::infiniteActivationForTestPurpose);
    c.Field("animator", &BounceZoneBarController::animator);
    c.Field("barActiveDuration", &BounceZoneBarController::barActiveDuration);
    c.Field("barReactivationDuration", &BounceZoneBarController::barReactivationDuration);
    c.Field("canActiveBar", &BounceZoneBarController::canActiveBar, Access::Private);
    c.Field("canActiveBarNextFrame", &BounceZoneBarController::canActiveBarNextFrame, Access::Private);
    c.Field("waitForDeactiveBar", &BounceZoneBarController::waitForDeactiveBar, Access::Private);
    c.Field("deactivateBar", &BounceZoneBarController::deactivateBar, Access::Private);
    c.Property("DeactivateBar", &BounceZoneBarController::get_DeactivateBar, &BounceZoneBarController::set_DeactivateBar);
    c.Override("OnStartLevel", &BounceZoneBarController::OnStartLevel);
    c.Override("OnAwake", &BounceZoneBarController::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &BounceZoneBarController::OnAwakeEnd, Access::Protected);
    c.Property("BallManager", &BounceZoneBarController::get_BallManager, Access::Private);
    c.Property("BounceZoneBarManager", &BounceZoneBarController::get_BounceZoneBarManager, Access::Private);
    c.Property("BounceZone", &BounceZoneBarController::get_BounceZone, Access::Private);
    c.Method("OnBallLaunch", &BounceZoneBarController::OnBallLaunch, Access::Private);
    c.Method("OnGameOver", &BounceZoneBarController::OnGameOver, Access::Private);
    c.Method("Update", &BounceZoneBarController::Update, Access::Private);
    c.Method("EndWaitForCanActiveBar", &BounceZoneBarController::EndWaitForCanActiveBar, Access::Private);
    c.Method("LaunchDeactiveBar", &BounceZoneBarController::LaunchDeactiveBar, Access::Private);
    c.Method("OnActiveChange", &BounceZoneBarController::OnActiveChange, Access::Private);
    c.Method("OnActiveBar", &BounceZoneBarController::OnActiveBar, Access::Private);
    c.Method("OnDeactiveBar", &BounceZoneBarController::OnDeactiveBar, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, BounceZoneBarManager)
void Tandrel::BounceZoneBarManager::Bind(ClassBuilder<BounceZoneBarManager>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/BounceZoneBarManager"_s);
    c.Field("onActiveBar", &BounceZoneBarManager::onActiveBar);
    c.Method("NotifyActiveBar", &BounceZoneBarManager::NotifyActiveBar);
}

OXBIND_DEFINE_CLASS(Tandrel, PlayAnimationOnBallLaunch)
void Tandrel::PlayAnimationOnBallLaunch::Bind(ClassBuilder<PlayAnimationOnBallLaunch>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/PlayAnimationOnBallLaunch"_s);
    c.Field("animator", &PlayAnimationOnBallLaunch::animator);
    c.Override("OnAwake", &PlayAnimationOnBallLaunch::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &PlayAnimationOnBallLaunch::OnAwakeEnd, Access::Protected);
    c.Property("BallManager", &PlayAnimationOnBallLaunch::get_BallManager, Access::Private);
    c.Method("OnBallLaunch", &PlayAnimationOnBallLaunch::OnBallLaunch, Access::Private);
}
