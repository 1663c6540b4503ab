// QuarnEngine.Cloud.Analytics.QuarnCoroutineManager: hands the client's tasks to the engine's coroutine
// runner through a bare script component on a hidden host that survives level loads, and pools the
// engine's waits by timeout. The engine steps the task itself: Pause and Stop on the returned wrapper
// change only its state and the list. Main thread only.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Coroutines.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngine::Cloud::Analytics
{
// The host's component: runs coroutines and nothing else.
class CoroutineHost final : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(CoroutineHost, QuarnEngine::MonoBehaviour)
};

class QuarnCoroutineManager : public CoroutineManager
{
    OXBIND_CLASS(QuarnCoroutineManager, CoroutineManager)
public:
    // Creates the hidden host "Quarn CloudRegistration Coroutine Host".
    QuarnCoroutineManager();

    // The wrapper is listed and running; the task runs on the host unless the host is gone.
    Ref<ICoroutine> StartCoroutine(Ref<System::Collections::IEnumerator> task) override;
    // One engine wait per timeout value, shared by every task.
    Ref<System::Object> newWaitForSeconds(int64_t timeout) override;
    void onStopped(Ref<ICoroutine> coroutine) override { CoroutineManager::onStopped(coroutine); }

private:
    Ref<QuarnEngine::GameObject> m_GameObject;
    Ref<QuarnEngine::MonoBehaviour> m_CoroutineHost;
    Ref<Oxbind::Dictionary<int64_t, QuarnEngine::WaitForSeconds>> m_PooledWaitForSeconds;
};
} // namespace QuarnEngine::Cloud::Analytics
