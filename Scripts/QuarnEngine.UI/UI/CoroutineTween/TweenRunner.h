// QuarnEngine.UI.CoroutineTween.TweenRunner<T>: runs at most one tween of T at a time as a coroutine
// of a host component; starting another stops the one in flight, whose last value stays.
#pragma once

#include "Platform/Oxbind/Coroutine.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngine::UI::CoroutineTween
{
Oxbind::TypeInfo* TweenRunnerDefinition();

namespace TweenRunnerSupport
{
// Logs "Coroutine container not configured... did you forget to call Init?" (Debug.LogWarning).
void LogNoContainer();
// The engine's null test of the host.
bool IsAbsent(Oxbind::Ref<MonoBehaviour> container);
bool IsActiveInHierarchy(Oxbind::Ref<MonoBehaviour> container);
float DeltaTime(bool ignoreTimeScale);
// The engine's Clamp01: a NaN gives 0.
float Clamp01(float value);
} // namespace TweenRunnerSupport

template <class T>
class TweenRunner : public System::Object
{
public:
    using Super = System::Object;
    using Super::Super;
    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<TweenRunner>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    TweenRunner() = default;

    void Init(Oxbind::Ref<MonoBehaviour> coroutineContainer) { m_CoroutineContainer = coroutineContainer; }

    void StartTween(T info)
    {
        if (TweenRunnerSupport::IsAbsent(m_CoroutineContainer))
        {
            TweenRunnerSupport::LogNoContainer();
            return;
        }
        if (m_Tween != nullptr)
        {
            m_CoroutineContainer->StopCoroutine(m_Tween);
            m_Tween = nullptr;
        }
        // A coroutine cannot run on an inactive object: the end state at once.
        if (!TweenRunnerSupport::IsActiveInHierarchy(m_CoroutineContainer))
        {
            info.TweenValue(1.0f);
            return;
        }
        m_Tween = Start(info);
        m_CoroutineContainer->StartCoroutine(m_Tween);
    }

protected:
    Oxbind::Ref<MonoBehaviour> m_CoroutineContainer;
    Oxbind::Ref<System::Collections::IEnumerator> m_Tween;

private:
    // One step per frame; the first runs inside StartCoroutine with the current frame's delta.
    static Oxbind::Ref<System::Collections::IEnumerator> Start(T tweenInfo)
    {
        if (!tweenInfo.ValidTarget())
            co_return;
        float elapsedTime = 0.0f;
        while (elapsedTime < tweenInfo.get_duration())
        {
            elapsedTime += TweenRunnerSupport::DeltaTime(tweenInfo.get_ignoreTimeScale());
            tweenInfo.TweenValue(TweenRunnerSupport::Clamp01(elapsedTime / tweenInfo.get_duration()));
            co_yield nullptr;
        }
        tweenInfo.TweenValue(1.0f);
    }
};

template <class T>
Oxbind::TypeInfo* TweenRunner<T>::StaticClass()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericClass<TweenRunner>(TweenRunnerDefinition(), {Oxbind::ClassOf<T>::Get()});
    return s_Class;
}

template <class T>
void TweenRunner<T>::Bind(Oxbind::ClassBuilder<TweenRunner>& c)
{
    c.Field("m_CoroutineContainer", &TweenRunner::m_CoroutineContainer, Oxbind::Access::Protected);
    c.Field("m_Tween", &TweenRunner::m_Tween, Oxbind::Access::Protected);
    c.Method("Start", &TweenRunner::Start, Oxbind::Access::Private);
    c.Method("Init", &TweenRunner::Init);
    c.Method("StartTween", &TweenRunner::StartTween);
}
} // namespace QuarnEngine::UI::CoroutineTween
