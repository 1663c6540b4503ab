/*
 * Wraps an IEnumerator task in a small state machine and keeps the started wrappers in the
 * manager's list. StartCoroutine builds a wrapper and starts it; the wrapper reports back through
 * onStarted and onStopped, which add it to that list and take it out. Whoever steps a wrapper
 * calls MoveNext, and the state decides whether the task behind it moves. Nothing here steps a
 * task by itself.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/Coroutines.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::Collections::IEnumerator;

OXBIND_DEFINE_ENUM(QuarnEngine::Cloud::Analytics, CoroutineState)
{
    c.Value("Stopped", CoroutineState::Stopped);
    c.Value("Running", CoroutineState::Running);
    c.Value("Paused", CoroutineState::Paused);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ICoroutine)

void ICoroutine::Bind(ClassBuilder<ICoroutine>& c)
{
    c.Implements<IEnumerator>();
    c.Abstract("getState", &ICoroutine::getState);
    c.Abstract("Start", &ICoroutine::Start);
    c.Abstract("Pause", &ICoroutine::Pause);
    c.Abstract("Stop", &ICoroutine::Stop);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ICoroutineManager)

void ICoroutineManager::Bind(ClassBuilder<ICoroutineManager>& c)
{
    c.Abstract("get_coroutines", &ICoroutineManager::get_coroutines);
    c.Abstract("StartCoroutine", &ICoroutineManager::StartCoroutine);
    c.Abstract("newWaitForSeconds", &ICoroutineManager::newWaitForSeconds);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, Coroutine)

void Coroutine::Bind(ClassBuilder<Coroutine>& c)
{
    c.Implements<ICoroutine>();
    c.Field("m_CoroutineManager", &Coroutine::m_CoroutineManager, Access::Private);
    c.Field("m_Task", &Coroutine::m_Task, Access::Private);
    c.Field("m_State", &Coroutine::m_State, Access::Private);
    c.Virtual("Start", &Coroutine::Start);
    c.Virtual("Pause", &Coroutine::Pause);
    c.Virtual("Stop", &Coroutine::Stop);
    c.Virtual("getState", &Coroutine::getState);
    c.Virtual("get_Current", &Coroutine::get_Current);
    c.Virtual("MoveNext", &Coroutine::MoveNext);
    c.Virtual("Reset", &Coroutine::Reset);
}

Coroutine::Coroutine(Ref<CoroutineManager> coroutineManager, Ref<IEnumerator> task)
    : m_CoroutineManager(coroutineManager), m_Task(task)
{
}

// Leaving Stopped is the one change that lists the wrapper; resuming from Paused must not, or it
// would be listed twice. A running wrapper is left as it is. Starting again after Stop continues
// the task where it stood, because the task is not rewound.
void Coroutine::Start()
{
    if (m_State == CoroutineState::Stopped)
    {
        m_State = CoroutineState::Running;
        m_CoroutineManager->onStarted(this);
    }
    else if (m_State == CoroutineState::Paused)
        m_State = CoroutineState::Running;
}

void Coroutine::Pause()
{
    if (m_State == CoroutineState::Running)
        m_State = CoroutineState::Paused;
}

// The early return keeps a second Stop from reporting to the manager again. The state changes
// before the report, so onStopped already sees a stopped wrapper.
void Coroutine::Stop()
{
    if (m_State == CoroutineState::Stopped)
        return;
    m_State = CoroutineState::Stopped;
    m_CoroutineManager->onStopped(this);
}

// The state is not consulted: a paused wrapper still gives the object its task yielded last.
Ref<System::Object> Coroutine::get_Current()
{
    return m_Task->get_Current();
}

bool Coroutine::MoveNext()
{
    switch (m_State)
    {
    case CoroutineState::Paused:
        return true;
    // When the task ends, its false is passed on but the state stays Running, so a later Start
    // does nothing unless Stop comes first.
    case CoroutineState::Running:
        return m_Task->MoveNext();
    default:
        return false;
    }
}

void Coroutine::Reset()
{
    ThrowNew<System::NotSupportedException>();
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, CoroutineManager)

void CoroutineManager::Bind(ClassBuilder<CoroutineManager>& c)
{
    c.Implements<ICoroutineManager>();
    c.Field("m_Coroutines", &CoroutineManager::m_Coroutines, Access::Private);
    c.Virtual("StartCoroutine", &CoroutineManager::StartCoroutine);
    c.Abstract("newWaitForSeconds", &CoroutineManager::newWaitForSeconds);
    c.Virtual("get_coroutines", &CoroutineManager::get_coroutines);
    c.Virtual("onStarted", &CoroutineManager::onStarted);
    c.Virtual("onStopped", &CoroutineManager::onStopped);
}

CoroutineManager::CoroutineManager() : m_Coroutines(New<List<ICoroutine>>())
{
}

// Start only marks the wrapper as running and lists it through onStarted; the task moves when
// MoveNext is called on the returned wrapper.
Ref<ICoroutine> CoroutineManager::StartCoroutine(Ref<IEnumerator> task)
{
    Ref<Coroutine> coroutine = New<Coroutine>(Ref<CoroutineManager>(this), task);
    coroutine->Start();
    return coroutine;
}

void CoroutineManager::onStarted(Ref<ICoroutine> coroutine)
{
    m_Coroutines->Add(coroutine);
}

void CoroutineManager::onStopped(Ref<ICoroutine> coroutine)
{
    m_Coroutines->Remove(coroutine);
}
