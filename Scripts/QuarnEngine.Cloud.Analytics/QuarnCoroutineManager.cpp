/*
 * Runs each task through two parties: the base class makes the wrapper that callers hold, and a
 * script component on a hidden object has the engine step the task. The constructor builds that
 * object once, and the waits that tasks yield come from a dictionary kept beside it.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnCoroutineManager.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/HideFlags.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::Collections::IEnumerator;

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, CoroutineHost)
void CoroutineHost::Bind(ClassBuilder<CoroutineHost>& c)
{
    c.Sealed();
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, QuarnCoroutineManager)

void QuarnCoroutineManager::Bind(ClassBuilder<QuarnCoroutineManager>& c)
{
    c.Field("m_GameObject", &QuarnCoroutineManager::m_GameObject, Access::Private);
    c.Field("m_CoroutineHost", &QuarnCoroutineManager::m_CoroutineHost, Access::Private);
    c.Field("m_PooledWaitForSeconds", &QuarnCoroutineManager::m_PooledWaitForSeconds, Access::Private);
    c.Override("StartCoroutine", &QuarnCoroutineManager::StartCoroutine);
    c.Override("newWaitForSeconds", &QuarnCoroutineManager::newWaitForSeconds);
    c.Override("onStopped", &QuarnCoroutineManager::onStopped);
}

QuarnCoroutineManager::QuarnCoroutineManager()
{
    m_GameObject = New<QuarnEngine::GameObject>("Quarn CloudRegistration Coroutine Host"_s);
    m_GameObject->set_hideFlags(QuarnEngine::HideFlags::HideAndDontSave);
    m_CoroutineHost = m_GameObject->AddComponent<CoroutineHost>();
    QuarnEngine::Object::DontDestroyOnLoad(m_GameObject);
    m_PooledWaitForSeconds = New<Dictionary<int64_t, QuarnEngine::WaitForSeconds>>();
}

Ref<ICoroutine> QuarnCoroutineManager::StartCoroutine(Ref<IEnumerator> task)
{
    Ref<ICoroutine> wrapper = CoroutineManager::StartCoroutine(task);
    // The engine's own comparison also counts a destroyed object as null, which a plain pointer
    // test would miss. With the host gone, the caller still gets its wrapper.
    if (QuarnEngine::Object::op_Inequality(m_CoroutineHost, nullptr))
        m_CoroutineHost->StartCoroutine(task);
    return wrapper;
}

// The first request for 60 builds a wait and stores it under 60, and later requests for 60 return
// that same object. Entries are not removed, so the pool grows by one for each distinct timeout.
Ref<Object> QuarnCoroutineManager::newWaitForSeconds(int64_t timeout)
{
    Ref<QuarnEngine::WaitForSeconds> wait;
    if (m_PooledWaitForSeconds->TryGetValue(timeout, wait))
        return wait;
    wait = New<QuarnEngine::WaitForSeconds>(static_cast<float>(timeout));
    m_PooledWaitForSeconds->Add(timeout, wait);
    return wait;
}
