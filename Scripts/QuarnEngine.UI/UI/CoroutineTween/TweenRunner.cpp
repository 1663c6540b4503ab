/*
 * Holds the tween runner's helpers that do not depend on the tweened type, so the template header
 * needs no logging, time or maths headers. StartTween uses the host tests before it starts a
 * coroutine, and the coroutine uses DeltaTime and Clamp01 on each step.
 */
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/TweenRunner.h"

#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Time.h"

Oxbind::TypeInfo* QuarnEngine::UI::CoroutineTween::TweenRunnerDefinition()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericDefinition("QuarnEngine::UI::CoroutineTween", "TweenRunner`1", 1, System::Object::StaticClass());
    return s_Class;
}

void QuarnEngine::UI::CoroutineTween::TweenRunnerSupport::LogNoContainer()
{
    QuarnEngine::Debug::LogWarning(System::String::New("Coroutine container not configured... did you forget to call Init?"));
}

bool QuarnEngine::UI::CoroutineTween::TweenRunnerSupport::IsAbsent(Oxbind::Ref<MonoBehaviour> container)
{
    return QuarnEngine::Object::op_Equality(container, nullptr);
}

bool QuarnEngine::UI::CoroutineTween::TweenRunnerSupport::IsActiveInHierarchy(Oxbind::Ref<MonoBehaviour> container)
{
    // Dereferences the host without a test, so IsAbsent has to come first, as it does in
    // StartTween.
    return container->get_gameObject()->get_activeInHierarchy();
}

float QuarnEngine::UI::CoroutineTween::TweenRunnerSupport::DeltaTime(bool ignoreTimeScale)
{
    return ignoreTimeScale ? QuarnEngine::Time::get_unscaledDeltaTime() : QuarnEngine::Time::get_deltaTime();
}

float QuarnEngine::UI::CoroutineTween::TweenRunnerSupport::Clamp01(float value)
{
    // An elapsed 0.12 s of a 0.1 s tween gives 1.2, which becomes 1.
    return QuarnEngine::Mathf::Clamp01(value);
}
