// QuarnEngine.Cloud.Analytics.ICoroutine, ICoroutineManager, Coroutine and CoroutineManager: how the
// client runs its long operations (requests, the upload loop, waits) as coroutines without knowing who
// steps them. A wrapper records a state; the manager keeps every started wrapper until it is stopped
// (a task that ends by itself stays listed). Main thread only; nothing is locked.
#pragma once

#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/List.h"

namespace QuarnEngine::Cloud::Analytics
{
using Oxbind::Ref;

enum class CoroutineState : int32_t
{
    Stopped = 0,
    Running = 1,
    Paused = 2,
};

class ICoroutine : public System::Collections::IEnumerator
{
    OXBIND_INTERFACE(ICoroutine)
public:
    virtual CoroutineState getState() = 0;
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
};

class ICoroutineManager : public Oxbind::Interface
{
    OXBIND_INTERFACE(ICoroutineManager)
public:
    virtual Ref<Oxbind::List<ICoroutine>> get_coroutines() = 0;
    virtual Ref<ICoroutine> StartCoroutine(Ref<System::Collections::IEnumerator> task) = 0;
    // What a task yields to wait `timeout` seconds.
    virtual Ref<System::Object> newWaitForSeconds(int64_t timeout) = 0;
};

class CoroutineManager;

class Coroutine : public System::Object, public ICoroutine
{
    OXBIND_CLASS(Coroutine, System::Object)
public:
    Coroutine(Ref<CoroutineManager> coroutineManager, Ref<System::Collections::IEnumerator> task);

    virtual void Start() override;
    virtual void Pause() override;
    virtual void Stop() override;
    virtual CoroutineState getState() override { return m_State; }
    virtual Ref<System::Object> get_Current() override;
    // A paused wrapper waits in place (true, the task not stepped); a stopped one ends (false).
    virtual bool MoveNext() override;
    // NotSupportedException.
    virtual void Reset() override;

private:
    Ref<CoroutineManager> m_CoroutineManager;
    Ref<System::Collections::IEnumerator> m_Task;
    CoroutineState m_State = CoroutineState::Stopped;
};

class CoroutineManager : public System::Object, public ICoroutineManager
{
    OXBIND_CLASS(CoroutineManager, System::Object)
public:
    CoroutineManager();

    virtual Ref<ICoroutine> StartCoroutine(Ref<System::Collections::IEnumerator> task) override;
    virtual Ref<System::Object> newWaitForSeconds(int64_t timeout) override = 0;
    // The list itself, not a copy.
    virtual Ref<Oxbind::List<ICoroutine>> get_coroutines() override { return m_Coroutines; }
    virtual void onStarted(Ref<ICoroutine> coroutine);
    // Removes the first occurrence.
    virtual void onStopped(Ref<ICoroutine> coroutine);

protected:
    Ref<Oxbind::List<ICoroutine>> m_Coroutines;
};
} // namespace QuarnEngine::Cloud::Analytics

OXBIND_ENUM(QuarnEngine::Cloud::Analytics::CoroutineState)
