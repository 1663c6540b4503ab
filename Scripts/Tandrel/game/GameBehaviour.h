// Tandrel.GameBehaviour: the base of the game's components. It registers the component with the level
// controller when it awakes and turns the engine's Awake, Start and OnDestroy into five hooks.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace Tandrel
{
using Oxbind::Ref;
class Game;

class GameBehaviour : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(GameBehaviour, QuarnEngine::MonoBehaviour)
public:
    // At every level start; at once from Awake when a level already runs.
    virtual void OnStartLevel() {}
    void NotifyStartLevel() { OnStartLevel(); }

    // SceneManagers.Instance.game, or null without a live SceneManagers.
    Ref<Game> get_Game();
    bool get_FirstLevelStart();
    bool get_Started() { return started; }
    bool get_Awaken() { return awaken; }

protected:
    virtual void OnAwake() {}
    virtual void OnAwakeEnd() {}
    virtual void OnStart() {}
    virtual void OnStartEnd() {}

private:
    bool awaken = false;
    bool started = false;

    void Awake();
    void Start();
    void OnDestroy();
};
} // namespace Tandrel
