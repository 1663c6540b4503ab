// Tandrel.Game: the controller of play. It holds the live game components, starts a level by calling
// their OnStartLevel hook, and ends it when the ball leaves the zone.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/Tandrel/game/GameBehaviour.h"
#include "Scripts/Tandrel/game/GameEvents.h"

namespace Tandrel
{
class BallManager;

class Game : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Game, QuarnEngine::MonoBehaviour)
public:
    using BehaviourList = System::Collections::Generic::List<GameBehaviour>;

    Ref<GameEvent> onStartLevel;
    Ref<GameEvent> onGameOver;

    bool get_FirstLevelStart() { return firstLevelStart; }
    bool get_LevelStarted() { return levelStarted; }

    void Register(Ref<GameBehaviour> gameBehaviour);
    void Unregister(Ref<GameBehaviour> gameBehaviour);
    void StartLevel();
    void Restart() { StartLevel(); }
    void NotifyFirstStartLevel() { StartLevel(); }
    void OnBallExit();

private:
    Ref<BehaviourList> gameBehaviours = Oxbind::New<BehaviourList>();
    bool loopingThroughGameBehaviours = false;
    Ref<BehaviourList> gamebehavioursToUnregister = Oxbind::New<BehaviourList>();
    Ref<BehaviourList> gamebehavioursToRegister = Oxbind::New<BehaviourList>();
    bool firstLevelStart = true;
    bool levelStarted = false;
    bool gameOver = false;

    Ref<BallManager> get_BallManager();
    void DelayedRegister();
    void Awake();
    void OnDestroy();
};
} // namespace Tandrel
