/*
 * Runs the level cycle over a list of registered components: StartLevel calls their OnStartLevel
 * hooks and then raises onStartLevel, and the first ball exit after that raises onGameOver. The
 * list is walked by index, so changes that a hook makes are parked in two side lists, which
 * DelayedRegister applies once the walk is over. Awake ties OnBallExit to the ball manager's event
 * and OnDestroy unties it.
 */
#include "Scripts/Tandrel/game/Game.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/SceneManagers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace Tandrel
{
void Game::Register(Ref<GameBehaviour> gameBehaviour)
{
    // The list never changes while StartLevel walks it.
    if (loopingThroughGameBehaviours)
        gamebehavioursToRegister->Add(gameBehaviour);
    else
        gameBehaviours->Add(gameBehaviour);
}

void Game::Unregister(Ref<GameBehaviour> gameBehaviour)
{
    // Removing an entry during the walk would shift the later ones down: with A, B, C and A
    // removed at i = 0, B moves to index 0 and the next step, i = 1, calls C.
    if (loopingThroughGameBehaviours)
        gamebehavioursToUnregister->Add(gameBehaviour);
    else
        gameBehaviours->Remove(gameBehaviour);
}

void Game::DelayedRegister()
{
    // Additions go first, so a component that registered and then unregistered during the same
    // walk is in the list when its removal comes and does not stay behind.
    for (int32_t i = 0; i < gamebehavioursToRegister->get_Count(); ++i)
        gameBehaviours->Add((*gamebehavioursToRegister)[i]);
    gamebehavioursToRegister->Clear();
    for (int32_t i = 0; i < gamebehavioursToUnregister->get_Count(); ++i)
        gameBehaviours->Remove((*gamebehavioursToUnregister)[i]);
    gamebehavioursToUnregister->Clear();
}

void Game::StartLevel()
{
    gameOver = false;
    // Set before the walk: a component that awakes inside a hook is parked by Register and passed
    // over by the walk, and GameBehaviour::Awake calls its OnStartLevel itself because it sees
    // this flag.
    levelStarted = true;
    loopingThroughGameBehaviours = true;
    for (int32_t i = 0; i < gameBehaviours->get_Count(); ++i)
    {
        Ref<GameBehaviour> gameBehaviour = (*gameBehaviours)[i];
        // A throwing hook is logged and the walk goes on: stopping here would leave the walk flag
        // set and defer every later registration for the rest of the run.
        try
        {
            gameBehaviour->OnStartLevel();
        }
        catch (const Oxbind::ScriptException& failure)
        {
            LogListenerFailure(failure.Object(), gameBehaviour);
        }
    }
    loopingThroughGameBehaviours = false;
    DelayedRegister();
    Raise(onStartLevel);
    // Cleared last, so the hooks and listeners of the first start still read get_FirstLevelStart
    // as true.
    firstLevelStart = false;
}

void Game::OnBallExit()
{
    if (gameOver)
        return;
    // Set before the raise: if a listener restarts at once, StartLevel clears the flag, and
    // setting it afterwards would make the next ball exit go unheard.
    gameOver = true;
    Raise(onGameOver);
}

Ref<BallManager> Game::get_BallManager()
{
    return LookUp(&SceneManagers::ballManager);
}

void Game::Awake()
{
    Ref<BallManager> ballManager = get_BallManager();
    Subscribe(ballManager->onBallExit, Oxbind::NewDelegate<GameEvent>(this, &Game::OnBallExit));
}

void Game::OnDestroy()
{
    Ref<BallManager> ballManager = get_BallManager();
    // The new delegate need not be the object that Awake subscribed; removal matches by target and
    // method.
    if (Object::op_Inequality(ballManager, nullptr))
        Unsubscribe(ballManager->onBallExit, Oxbind::NewDelegate<GameEvent>(this, &Game::OnBallExit));
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, Game)
void Tandrel::Game::Bind(ClassBuilder<Game>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("Tandrel/Game"_s);
    c.Field("onStartLevel", &Game::onStartLevel);
    c.Field("onGameOver", &Game::onGameOver);
    c.Field("gameBehaviours", &Game::gameBehaviours, Access::Private);
    c.Field("loopingThroughGameBehaviours", &Game::loopingThroughGameBehaviours, Access::Private);
    c.Field("gamebehavioursToUnregister", &Game::gamebehavioursToUnregister, Access::Private);
    c.Field("gamebehavioursToRegister", &Game::gamebehavioursToRegister, Access::Private);
    c.Field("firstLevelStart", &Game::firstLevelStart, Access::Private);
    c.Field("levelStarted", &Game::levelStarted, Access::Private);
    c.Field("gameOver", &Game::gameOver, Access::Private);
    c.Property("FirstLevelStart", &Game::get_FirstLevelStart);
    c.Property("LevelStarted", &Game::get_LevelStarted);
    c.Property("BallManager", &Game::get_BallManager, Access::Private);
    c.Method("Register", &Game::Register);
    c.Method("Unregister", &Game::Unregister);
    c.Method("StartLevel", &Game::StartLevel);
    c.Method("Restart", &Game::Restart);
    c.Method("NotifyFirstStartLevel", &Game::NotifyFirstStartLevel);
    c.Method("OnBallExit", &Game::OnBallExit);
    c.Method("DelayedRegister", &Game::DelayedRegister, Access::Private);
    c.Method("Awake", &Game::Awake, Access::Private);
    c.Method("OnDestroy", &Game::OnDestroy, Access::Private);
}
