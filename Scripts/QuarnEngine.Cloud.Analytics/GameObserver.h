// QuarnEngine.Cloud.Analytics.GameObserver: the hidden component, on a game object that outlives
// level loads, that turns the frame's first new touch (or, in a web player or the editor, a mouse
// press), level loads, pauses, resumes and the quit into calls on the session. Main thread only.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/PlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionImpl.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngine::Cloud::Analytics
{
class GameObserver final : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(GameObserver, QuarnEngine::MonoBehaviour)
public:
    static Ref<GameObserver> CreateComponent(Ref<IApplication> application, Ref<IGameObserverListener> listener);

    void Update();
    void OnLevelWasLoaded(int32_t level);
    void OnApplicationPause(bool didPause);
    void OnApplicationQuit();
    void OnDestroy();

private:
    Ref<QuarnEngine::GameObject> m_GameObject;
    Ref<IGameObserverListener> m_GameObserverListener;
    bool m_IsWebPlayerOrEditor = false;

    void OnClick();
};
} // namespace QuarnEngine::Cloud::Analytics
