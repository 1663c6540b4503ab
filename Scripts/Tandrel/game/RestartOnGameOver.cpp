/*
 * Turns a press after the game over into a restart. The game's onGameOver event schedules
 * CanRestart, which raises the canRestart flag, and Update polls for the press while that flag is
 * up. OnStartLevel lowers it again and drops a call still pending. Subscription lasts from OnAwake
 * to OnAwakeEnd, and OnAwake needs the Game to exist already.
 */
#include "Scripts/Tandrel/game/RestartOnGameOver.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/Tandrel/game/Game.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace Tandrel
{
void RestartOnGameOver::OnAwake()
{
    Subscribe(get_Game()->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &RestartOnGameOver::OnGameOver));
}

// The Game may be gone first at teardown, hence the check. The new delegate matches the subscribed
// one by target and method.
void RestartOnGameOver::OnAwakeEnd()
{
    Ref<Game> game = get_Game();
    if (Object::op_Inequality(game, nullptr))
        Unsubscribe(game->onGameOver, Oxbind::NewDelegate<GameEvent>(this, &RestartOnGameOver::OnGameOver));
}

void RestartOnGameOver::OnGameOver()
{
    Invoke("CanRestart"_s, 0.2F);
}

void RestartOnGameOver::CanRestart()
{
    canRestart = true;
}

void RestartOnGameOver::OnStartLevel()
{
    canRestart = false;
    // Without this, a level started 0.1 s after the game over would get the flag 0.1 s into play,
    // and the next press would restart it.
    CancelInvoke("CanRestart"_s);
}

void RestartOnGameOver::Update()
{
    // The raycast comes last in the test, so it runs just on frames with a press that could
    // restart.
    if (canRestart && QuarnEngine::Input::GetButtonDown("Action"_s) && !PressedOnAButton())
        get_Game()->Restart();
}

// Whether the event system hands this frame's press to something that clicks (a menu button): the
// front-most hit under the finger that came down, found as the event system finds it. Without an
// event system nothing takes presses.
bool RestartOnGameOver::PressedOnAButton()
{
    using namespace QuarnEngine;
    using namespace QuarnEngine::EventSystems;
    Ref<EventSystem> events = EventSystem::get_current();
    if (Object::op_Equality(events, nullptr))
        return false;
    const Vector3 mouse = Input::get_mousePosition();
    Vector2 at(mouse.x, mouse.y);
    // The mouse position serves when no touch began this frame. With finger 0 resting and finger 1
    // just down, finger 1's position is taken.
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
        if (Input::GetTouch(i).get_phase() == TouchPhase::Began)
        {
            at = Input::GetTouch(i).get_position();
            break;
        }
    Ref<PointerEventData> pointer = Oxbind::New<PointerEventData>(events);
    pointer->set_position(at);
    Ref<EventSystem::RaycastResults> hits = Oxbind::New<EventSystem::RaycastResults>();
    events->RaycastAll(pointer, hits);
    for (int32_t i = 0; i < hits->get_Count(); ++i)
    {
        Ref<QuarnEngine::GameObject> hit = (*hits)[i].get_gameObject();
        // The first live hit decides, whatever lies behind it. The handler is searched on the hit
        // object and then up its parents, so a press on a button's label counts as the button's.
        if (Object::op_Inequality(hit, nullptr))
            return Object::op_Inequality(ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit), nullptr);
    }
    return false;
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, RestartOnGameOver)
void Tandrel::RestartOnGameOver::Bind(ClassBuilder<RestartOnGameOver>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/RestartOnGameOver"_s);
    c.Field("canRestart", &RestartOnGameOver::canRestart, Access::Private);
    c.Override("OnStartLevel", &RestartOnGameOver::OnStartLevel);
    c.Override("OnAwake", &RestartOnGameOver::OnAwake, Access::Protected);
    c.Override("OnAwakeEnd", &RestartOnGameOver::OnAwakeEnd, Access::Protected);
    c.Method("OnGameOver", &RestartOnGameOver::OnGameOver, Access::Private);
    // Invoke and CancelInvoke find this method by its name, so the three strings must stay the
    // same.
    c.Method("CanRestart", &RestartOnGameOver::CanRestart, Access::Private);
    c.Method("Update", &RestartOnGameOver::Update, Access::Private);
}
