// QuarnEngine.MonoBehaviour: the base of every script component; delayed calls of its own methods
// by name, and coroutines.
#pragma once

#include "Platform/Oxbind/Collections.h"
#include "Scripts/QuarnEngine/Component.h"

namespace QuarnEngine
{
class Coroutine;

class MonoBehaviour : public Behaviour
{
    OXBIND_CLASS(MonoBehaviour, Behaviour)
public:
    // Script components are made by the engine (scenes, AddComponent); the engine's side of the
    // constructor does nothing.
    MonoBehaviour();

    void Invoke(Ref<System::String> methodName, float time);
    void CancelInvoke(Ref<System::String> methodName);
    Ref<Coroutine> StartCoroutine(Ref<System::Collections::IEnumerator> routine);
    Ref<Coroutine> StartCoroutine_Auto(Ref<System::Collections::IEnumerator> routine);
    Ref<Coroutine> StartCoroutine(Ref<System::String> methodName, Ref<System::Object> value);
    Ref<Coroutine> StartCoroutine(Ref<System::String> methodName);
    void StopCoroutine(Ref<System::String> methodName);
    void StopCoroutine(Ref<System::Collections::IEnumerator> routine);
    void StopCoroutine(Ref<Coroutine> routine);

private:
    // Internal to the assembly in C#.
    void StopCoroutineViaEnumerator_Auto(Ref<System::Collections::IEnumerator> routine);
    void StopCoroutine_Auto(Ref<Coroutine> routine);
};
} // namespace QuarnEngine
