// Tandrel.SceneManagers: the scene's single lookup object through which every component finds the
// level controller and the managers; ApplicationManagers, a second single-instance holder.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace Tandrel
{
using Oxbind::Ref;
class Game;
class BounceZone;
class BallManager;
class ScoreManager;
class SoundManager;
class BounceZoneBarManager;
class AdsManager;
class LeaderboardManager;
class ReviewManager;
class ShareManager;

class SceneManagers : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(SceneManagers, QuarnEngine::MonoBehaviour)
public:
    Ref<Game> game;
    Ref<BounceZone> bounceZone;
    Ref<BallManager> ballManager;
    Ref<ScoreManager> scoreManager;
    Ref<SoundManager> soundManager;
    Ref<BounceZoneBarManager> bounceZoneBarManager;
    Ref<AdsManager> adsManager;
    Ref<LeaderboardManager> leaderboardManager;
    Ref<ReviewManager> reviewManager;
    Ref<ShareManager> shareManager;

    static Ref<SceneManagers> get_Instance() { return instance; }

private:
    static Ref<SceneManagers> instance;

    void Awake();
    void OnDestroy();
};

// SceneManagers.Instance, or null when there is none or it was destroyed (engine equality): how every
// component reaches a manager, anew at each use.
Ref<SceneManagers> LiveSceneManagers();
// One manager of the live SceneManagers, or null without one: LookUp(&SceneManagers::ballManager).
template <class T>
Ref<T> LookUp(Ref<T> SceneManagers::*manager)
{
    Ref<SceneManagers> managers = LiveSceneManagers();
    return managers == nullptr ? nullptr : managers.operator->()->*manager;
}

class ApplicationManagers : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ApplicationManagers, QuarnEngine::MonoBehaviour)
public:
    static Ref<ApplicationManagers> get_Instance() { return instance; }

private:
    static Ref<ApplicationManagers> instance;

    void Awake();
    void OnDestroy();
};
} // namespace Tandrel
