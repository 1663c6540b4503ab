/*
 * Drives a short lesson about the bar through a small state machine, and a text animation that
 * follows it. OnStartLevel arms the lesson, LateUpdate watches the ball and turns the armed state
 * into a freeze, and OnBallBounce takes it through the two bar rebounds that end it. The states
 * run None, WaitingForFreeze, Frozen, WaitForPlayerToUnderstand and back to None. Changes pass
 * through set_TutorialState, whose event is the one link to TutorialText. Completion is kept in
 * PlayerPrefs, while the state lives in the component.
 */
#include "Scripts/Tandrel/game/Tutorial.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/Tandrel/game/Ball.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/BounceZoneBar.h"
#include "Scripts/Tandrel/game/GameEvents.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/VX/Time/vxTime.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::NewDelegate;
using QuarnEngine::Object;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

namespace Tandrel
{
namespace
{
// Every pause of the tutorial goes under its own name, never stacked.
void PauseTime(bool pause)
{
    vx::vxTime::Pause("Tutorial"_s, pause, false);
}
} // namespace

Ref<System::String> Tutorial::tutorialCompletedKeyName()
{
    return "TutorialCompleted"_s;
}

bool Tutorial::get_NeedTutorial()
{
    return QuarnEngine::PlayerPrefs::GetInt(tutorialCompletedKeyName(), 0) == 0;
}

void Tutorial::set_NeedTutorial(bool value)
{
    QuarnEngine::PlayerPrefs::SetInt(tutorialCompletedKeyName(), value ? 0 : 1);
}

void Tutorial::set_TutorialState(EState value)
{
    // Setting the same state again is silent: a level start after completion goes from None to
    // None and raises nothing.
    if (value == tutorialState)
        return;
    // Stored before the raise, so a listener that reads the state back sees the new one.
    tutorialState = value;
    Raise(onTutorialStateChange, value);
}

Ref<BounceZone> Tutorial::get_BounceZone()
{
    return LookUp(&SceneManagers::bounceZone);
}

Ref<BallManager> Tutorial::get_BallManager()
{
    return LookUp(&SceneManagers::ballManager);
}

void Tutorial::OnAwake()
{
    Subscribe(get_BallManager()->onBallBounce, NewDelegate<BallBounceEvent>(this, &Tutorial::OnBallBounce));
}

void Tutorial::OnAwakeEnd()
{
    // The manager is looked up anew and may be gone by now, in which case there is nothing left to
    // unsubscribe from. The fresh delegate matches the subscribed one because delegates compare by
    // target and method.
    Ref<BallManager> ballManager = get_BallManager();
    if (Object::op_Inequality(ballManager, nullptr))
        Unsubscribe(ballManager->onBallBounce, NewDelegate<BallBounceEvent>(this, &Tutorial::OnBallBounce));
}

void Tutorial::OnStartLevel()
{
    // Read again at each level start, so a lesson finished in one level stays off in the next.
    if (!get_NeedTutorial())
    {
        set_TutorialState(EState::None);
        return;
    }
    set_TutorialState(EState::WaitingForFreeze);
    // Holds only when the bar controller's own level start, which clears it, ran before this one.
    bounceZoneBarController->set_DeactivateBar(true);
}

void Tutorial::LateUpdate()
{
    // Only the armed state is polled; once Frozen is set below, the pause is not requested again.
    if (tutorialState != EState::WaitingForFreeze)
        return;
    Ref<BounceZone> zone = get_BounceZone();
    Ref<Transform> zoneTransform = zone->get_transform();
    Ref<Transform> ballTransform = ball->get_transform();
    // Heights are compared in the zone's local space, so the zone's own position, rotation and
    // scale drop out of the test.
    const float y = zoneTransform->InverseTransformPoint(ballTransform->get_position()).y;
    // The radius through the ball's own transform, as the ball measures it for its bar test, so the
    // freeze falls on the very line the ball rebounds from whatever object carries the tutorial.
    const float r = zoneTransform->InverseTransformVector(ballTransform->TransformVector(Vector3(0.0F, ball->radius, 0.0F))).get_magnitude();
    // The zone's lower edge, plus the bar's height, plus the radius, because y is the ball's
    // centre and its underside touches first. With zoneSize.y 10, barHeight 1 and r 0.5 the line
    // is -5 + 1 + 0.5 = -3.5: a ball at -3.5 still waits, one at -3.6 freezes.
    const float barLine = r + (-0.5F * zone->zoneSize.y + zone->barHeight);
    if (y >= barLine)
        return;
    // Time stands still and the bar is released before the state changes, so listeners to Frozen
    // find both already done.
    PauseTime(true);
    bounceZoneBarController->set_DeactivateBar(false);
    set_TutorialState(EState::Frozen);
}

void Tutorial::OnBallBounce(int32_t, int32_t, bool bottomBar)
{
    // Tested before Frozen, so the bounce that ends the freeze cannot fall into this branch as
    // well and complete the lesson at once. Bounces off anything but the bottom bar leave the
    // state as it is.
    if (tutorialState == EState::WaitForPlayerToUnderstand)
    {
        if (bottomBar)
        {
            // Stored before the event, so a listener that asks get_NeedTutorial on the change to
            // None gets false.
            set_NeedTutorial(false);
            set_TutorialState(EState::None);
        }
        return;
    }
    if (bottomBar && tutorialState == EState::Frozen)
    {
        PauseTime(false);
        set_TutorialState(EState::WaitForPlayerToUnderstand);
    }
}

void TutorialText::OnAwake()
{
    Subscribe(tutorial->onTutorialStateChange, NewDelegate<TutorialStateEvent>(this, &TutorialText::OnTutorialStateChange));
    animator->Play(0, 0);
    // Speed 0 holds the text at the start of its animation until the first state change gives it a
    // direction.
    animator->set_speed(0.0F);
}

void TutorialText::OnAwakeEnd()
{
    Unsubscribe(tutorial->onTutorialStateChange, NewDelegate<TutorialStateEvent>(this, &TutorialText::OnTutorialStateChange));
}

void TutorialText::OnTutorialStateChange(EState state)
{
    QuarnEngine::Debug::Log(System::String::Concat("OnTutorialStateChange : "_s, Oxbind::Box(state)));
    // From where the text stands, so showing and hiding reverse at any moment without a jump.
    const float t = QuarnEngine::Mathf::Clamp01(animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime());
    // The clamp matters once the animation has run past its end: a time of 3.2 becomes 1, so
    // hiding starts from the last frame instead of first running back through the excess.
    animator->Play(0, 0, t);
    // Frozen alone plays forwards. The other states play backwards, so the text leaves as soon as
    // time runs again.
    animator->set_speed(state == EState::Frozen ? 1.0F : -1.0F);
}
} // namespace Tandrel

OXBIND_DEFINE_ENUM(Tandrel, EState)
{
    c.Value("None", Tandrel::EState::None);
    c.Value("WaitingForFreeze", Tandrel::EState::WaitingForFreeze);
    c.Value("Frozen", Tandrel::EState::Frozen);
    c.Value("WaitForPlayerToUnderstand", Tandrel::EState::WaitForPlayerToUnderstand);
}

OXBIND_DEFINE_CLASS(Tandrel, TutorialStateEvent)
void Tandrel::TutorialStateEvent::Bind(ClassBuilder<TutorialStateEvent>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, EState>();
}

OXBIND_DEFINE_CLASS(Tandrel, Tutorial)
void Tandrel::Tutorial::Bind(ClassBuilder<Tutorial>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/Tutorial"_s);
    c.Field("onTutorialStateChange", &Tutorial::onTutorialStateChange);
    c.Field("ball", &Tutorial::ball);
    c.Field("bounceZoneBarController", &Tutorial::bounceZoneBarController);
    c.Field("tutorialState", &Tutorial::tutorialState, Access::Private);
    c.Constant("tutorialCompletedKeyName", tutorialCompletedKeyName(), Access::Private);
    c.Property("NeedTutorial", &Tutorial::get_NeedTutorial, &Tutorial::set_NeedTutorial);
    c.Property("TutorialState", &Tutorial::get_TutorialState, &Tutorial::set_TutorialState);
    c.Override("OnStartLevel", &Tutorial::OnStartLevel);
    c.Override("OnAwake", &Tutorial::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &Tutorial::OnAwakeEnd, Access::Protected);
    c.Property("BounceZone", &Tutorial::get_BounceZone, Access::Private);
    c.Property("BallManager", &Tutorial::get_BallManager, Access::Private);
    c.Method("LateUpdate", &Tutorial::LateUpdate, Access::Private);
    c.Method("OnBallBounce", &Tutorial::OnBallBounce, Access::Private);
}

OXBIND_DEFINE_CLASS(Tandrel, TutorialText)
void Tandrel::TutorialText::Bind(ClassBuilder<TutorialText>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/TutorialText"_s);
    c.Field("tutorial", &TutorialText::tutorial);
    c.Field("animator", &TutorialText::animator);
    c.Override("OnAwake", &TutorialText::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &TutorialText::OnAwakeEnd, Access::Protected);
    c.Method("OnTutorialStateChange", &TutorialText::OnTutorialStateChange, Access::Private);
}
