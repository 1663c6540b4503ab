/*
 * Wraps the engine's Awake, Start and OnDestroy messages so that repeated calls do nothing and the
 * end hooks run in reverse order of the begin hooks. The awaken and started flags record which
 * half has completed, and OnDestroy undoes just those halves. While the application plays, Awake
 * also enters the component in the Game's list, through which level starts reach it.
 */
#include "Scripts/Tandrel/game/GameBehaviour.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/SceneManagers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Application;
using namespace Oxbind::Literals;

namespace Tandrel
{
Ref<Game> GameBehaviour::get_Game()
{
    return LookUp(&SceneManagers::game);
}

bool GameBehaviour::get_FirstLevelStart()
{
    return get_Game()->get_FirstLevelStart();
}

void GameBehaviour::Awake()
{
    if (awaken)
        return;
    if (Application::get_isPlaying())
        get_Game()->Register(this);
    OnAwake();
    awaken = true;
    // With a level already running, the start walk has either passed or is leaving this component
    // parked, so the hook is called here, after OnAwake has prepared the component.
    if (Application::get_isPlaying() && get_Game()->get_LevelStarted())
        OnStartLevel();
}

void GameBehaviour::Start()
{
    if (started)
        return;
    OnStart();
    started = true;
}

void GameBehaviour::OnDestroy()
{
    // The two halves have separate flags because a component can be destroyed after its Awake but
    // before its Start.
    if (started)
    {
        OnStartEnd();
        started = false;
    }
    if (awaken)
    {
        Ref<Game> game = get_Game();
        // The lookup gives null without a live SceneManagers, as can happen while a scene is torn
        // down; there is then no list to leave, but OnAwakeEnd still runs.
        if (QuarnEngine::Object::op_Inequality(game, nullptr))
            game->Unregister(this);
        OnAwakeEnd();
        awaken = false;
    }
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, GameBehaviour)
void Tandrel::GameBehaviour::Bind(ClassBuilder<GameBehaviour>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/GameBehaviour"_s);
    c.Field("awaken", &GameBehaviour::awaken, Access::Private);
    c.Field("started", &GameBehaviour::started, Access::Private);
    c.Virtual("OnStartLevel", &GameBehaviour::OnStartLevel);
    c.Virtual("OnAwake", &GameBehaviour::OnAwake, Access::Protected);
    c.Virtual("OnAwakeEnd", &GameBehaviour::OnAwakeEnd, Access::Protected);
    c.Virtual("OnStart", &GameBehaviour::OnStart, Access::Protected);
    c.Virtual("OnStartEnd", &GameBehaviour::OnStartEnd, Access::Protected);
    c.Property("Game", &GameBehaviour::get_Game);
    c.Property("FirstLevelStart", &GameBehaviour::get_FirstLevelStart);
    c.Property("Started", &GameBehaviour::get_Started);
    c.Property("Awaken", &GameBehaviour::get_Awaken);
    c.Method("NotifyStartLevel", &GameBehaviour::NotifyStartLevel);
    c.Method("Awake", &GameBehaviour::Awake, Access::Private);
    c.Method("Start", &GameBehaviour::Start, Access::Private);
    c.Method("OnDestroy", &GameBehaviour::OnDestroy, Access::Private);
}
