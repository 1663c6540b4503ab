/*
 * Hosts a hidden component that passes engine events on to one listener. CreateComponent builds
 * the host object, attaches the observer and then hands it the listener, which the forwarding
 * handlers check for null before each call. Update decides whether a press began in this frame and
 * sends it through OnClick. Pause and quit both end in the listener's OnAppPause, so the listener
 * cannot tell them apart.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/GameObserver.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine/HideFlags.h"
#include "Scripts/QuarnEngine/Input.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, GameObserver)

void GameObserver::Bind(ClassBuilder<GameObserver>& c)
{
    c.Sealed();
    c.Field("m_GameObject", &GameObserver::m_GameObject, Access::Private);
    c.Field("m_GameObserverListener", &GameObserver::m_GameObserverListener, Access::Private);
    c.Field("m_IsWebPlayerOrEditor", &GameObserver::m_IsWebPlayerOrEditor, Access::Private);
    c.Method("CreateComponent", &GameObserver::CreateComponent);
    c.Method("Update", &GameObserver::Update, Access::Private);
    c.Method("OnLevelWasLoaded", &GameObserver::OnLevelWasLoaded, Access::Private);
    c.Method("OnApplicationPause", &GameObserver::OnApplicationPause, Access::Private);
    c.Method("OnApplicationQuit", &GameObserver::OnApplicationQuit, Access::Private);
    c.Method("OnDestroy", &GameObserver::OnDestroy, Access::Private);
    c.Method("OnClick", &GameObserver::OnClick, Access::Private);
}

// The listener is assigned after AddComponent returns, so a handler that runs before that finds
// null and forwards nothing.
Ref<GameObserver> GameObserver::CreateComponent(Ref<IApplication> application, Ref<IGameObserverListener> listener)
{
    Ref<QuarnEngine::GameObject> host = New<QuarnEngine::GameObject>("Quarn CloudRegistration GameObserver Host"_s);
    host->set_hideFlags(QuarnEngine::HideFlags::HideAndDontSave);
    Ref<GameObserver> observer = host->AddComponent<GameObserver>();
    QuarnEngine::Object::DontDestroyOnLoad(host);
    // Decided once here, so Update need not ask the application again in each frame.
    observer->m_IsWebPlayerOrEditor = application->get_isWebPlayer() || application->get_isEditor();
    observer->set_hideFlags(static_cast<QuarnEngine::HideFlags>(static_cast<int32_t>(QuarnEngine::HideFlags::HideInHierarchy) |
                                                                 static_cast<int32_t>(QuarnEngine::HideFlags::HideInInspector)));
    observer->m_GameObject = host;
    observer->m_GameObserverListener = listener;
    return observer;
}

void GameObserver::Update()
{
    // One input source is consulted, not both. The touch count is tested before GetTouch(0) so
    // that index 0 exists, and the Began phase makes a finger held down over many frames count
    // once. With two fingers down, index 0 alone is looked at.
    if (m_IsWebPlayerOrEditor)
    {
        if (QuarnEngine::Input::GetMouseButtonDown(0))
            OnClick();
    }
    else if (QuarnEngine::Input::get_touchCount() >= 1 && QuarnEngine::Input::GetTouch(0).get_phase() == QuarnEngine::TouchPhase::Began)
        OnClick();
}

void GameObserver::OnClick()
{
    if (m_GameObserverListener != nullptr)
        m_GameObserverListener->OnClick();
}

void GameObserver::OnLevelWasLoaded(int32_t level)
{
    if (m_GameObserverListener != nullptr)
        m_GameObserverListener->OnLevelWasLoaded(level);
}

void GameObserver::OnApplicationPause(bool didPause)
{
    // Logged ahead of the null check, so the message appears even when no listener is set.
    if (Logger::EnableLogging)
        Logger::Info(String::Concat("======= GameObserver OnApplicationPause "_s, didPause ? "True"_s : "False"_s));
    if (m_GameObserverListener == nullptr)
        return;
    if (didPause)
        m_GameObserverListener->OnAppPause();
    else
        m_GameObserverListener->OnAppResume();
}

void GameObserver::OnApplicationQuit()
{
    if (Logger::EnableLogging)
        Logger::Info("=*=*=*=*=*=* GameObserver OnApplicationQuit"_s);
    // A quit is reported as a pause.
    if (m_GameObserverListener != nullptr)
        m_GameObserverListener->OnAppPause();
}

// Writes a log line and nothing else; the listener is not told that the component is gone.
void GameObserver::OnDestroy()
{
    if (Logger::EnableLogging)
        Logger::Info("=*=*=*=*=*=* <<<< GameObserver OnDestroy >>>>"_s);
}
