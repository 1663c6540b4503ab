/*
 * Passes delayed calls by method name and coroutine requests from script components to the engine
 * through ICalls functions. References are unwrapped to raw pointers on the way in, and the
 * coroutine the engine hands back is wrapped in a Ref on the way out. Overloads that take an
 * enumerator or a Coroutine go through a separate _Auto method, while those that take a name reach
 * the engine directly or through the two-argument form. No state is kept here, and Bind registers
 * the methods for scripts.
 */
#include "Scripts/QuarnEngine/MonoBehaviour.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using Oxbind::Overload;
using System::String;
using System::Collections::IEnumerator;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// The cast up to System::Object needs the complete Coroutine type, so the forward declaration in
// the header is not enough and Coroutine.h must stay included.
Ref<QuarnEngine::Coroutine> Wrap(QuarnEngine::Coroutine* coroutine)
{
    return Ref<QuarnEngine::Coroutine>::FromObject(static_cast<System::Object*>(coroutine));
}

// The downcast is unchecked and relies on the static type of the Ref; a null pointer stays null
// through it.
String* Raw(const Ref<String>& text)
{
    return static_cast<String*>(text.GetObject());
}
} // namespace

QuarnEngine::MonoBehaviour::MonoBehaviour()
{
    ICalls::MonoBehaviour__ctor(this);
}

void QuarnEngine::MonoBehaviour::Invoke(Ref<String> methodName, float time)
{
    ICalls::MonoBehaviour_Invoke(this, Raw(methodName), time);
}

void QuarnEngine::MonoBehaviour::CancelInvoke(Ref<String> methodName)
{
    ICalls::MonoBehaviour_CancelInvoke(this, Raw(methodName));
}

Ref<QuarnEngine::Coroutine> QuarnEngine::MonoBehaviour::StartCoroutine(Ref<IEnumerator> routine)
{
    return StartCoroutine_Auto(routine);
}

Ref<QuarnEngine::Coroutine> QuarnEngine::MonoBehaviour::StartCoroutine_Auto(Ref<IEnumerator> routine)
{
    // The enumerator is passed as the pointer GetObject returns, without the downcast that String
    // and Coroutine arguments get.
    return Wrap(ICalls::MonoBehaviour_StartCoroutine_Auto(this, routine.GetObject()));
}

Ref<QuarnEngine::Coroutine> QuarnEngine::MonoBehaviour::StartCoroutine(Ref<String> methodName, Ref<System::Object> value)
{
    return Wrap(ICalls::MonoBehaviour_StartCoroutine(this, Raw(methodName), value.GetObject()));
}

Ref<QuarnEngine::Coroutine> QuarnEngine::MonoBehaviour::StartCoroutine(Ref<String> methodName)
{
    // A missing value becomes null: starting "Fade" this way makes the same engine call as
    // starting "Fade" with a null value.
    return StartCoroutine(methodName, nullptr);
}

void QuarnEngine::MonoBehaviour::StopCoroutine(Ref<String> methodName)
{
    ICalls::MonoBehaviour_StopCoroutine(this, Raw(methodName));
}

void QuarnEngine::MonoBehaviour::StopCoroutine(Ref<IEnumerator> routine)
{
    StopCoroutineViaEnumerator_Auto(routine);
}

void QuarnEngine::MonoBehaviour::StopCoroutineViaEnumerator_Auto(Ref<IEnumerator> routine)
{
    ICalls::MonoBehaviour_StopCoroutineViaEnumerator_Auto(this, routine.GetObject());
}

void QuarnEngine::MonoBehaviour::StopCoroutine(Ref<Coroutine> routine)
{
    StopCoroutine_Auto(routine);
}

void QuarnEngine::MonoBehaviour::StopCoroutine_Auto(Ref<Coroutine> routine)
{
    ICalls::MonoBehaviour_StopCoroutine_Auto(this, static_cast<Coroutine*>(routine.GetObject()));
}

// Overload<...> picks one signature, since the bare address of an overloaded method would be
// ambiguous. WrapperlessIcall marks the methods whose bodies call ICalls directly; the overloads
// that only forward to another method go without it.
OXBIND_DEFINE_CLASS(QuarnEngine, MonoBehaviour)
void QuarnEngine::MonoBehaviour::Bind(ClassBuilder<MonoBehaviour>& c)
{
    // The constructor is the internal call that makes the native behaviour.
    c.Constructor<>().Attribute<WrapperlessIcall>();
    c.Method("Invoke", &MonoBehaviour::Invoke).Attribute<WrapperlessIcall>();
    c.Method("CancelInvoke", &MonoBehaviour::CancelInvoke).Attribute<WrapperlessIcall>();
    c.Method("StartCoroutine", Overload<Ref<Coroutine>(Ref<IEnumerator>)>(&MonoBehaviour::StartCoroutine));
    c.Method("StartCoroutine_Auto", &MonoBehaviour::StartCoroutine_Auto).Attribute<WrapperlessIcall>();
    c.Method("StartCoroutine", Overload<Ref<Coroutine>(Ref<String>, Ref<System::Object>)>(&MonoBehaviour::StartCoroutine))
        .Attribute<WrapperlessIcall>();
    c.Method("StartCoroutine", Overload<Ref<Coroutine>(Ref<String>)>(&MonoBehaviour::StartCoroutine));
    c.Method("StopCoroutine", Overload<void(Ref<String>)>(&MonoBehaviour::StopCoroutine)).Attribute<WrapperlessIcall>();
    c.Method("StopCoroutine", Overload<void(Ref<IEnumerator>)>(&MonoBehaviour::StopCoroutine));
    // Access::Internal gives the C# visibility, which differs from the C++ one: both _Auto stop
    // methods are private in the class.
    c.Method("StopCoroutineViaEnumerator_Auto", &MonoBehaviour::StopCoroutineViaEnumerator_Auto, Access::Internal)
        .Attribute<WrapperlessIcall>();
    c.Method("StopCoroutine", Overload<void(Ref<Coroutine>)>(&MonoBehaviour::StopCoroutine));
    c.Method("StopCoroutine_Auto", &MonoBehaviour::StopCoroutine_Auto, Access::Internal).Attribute<WrapperlessIcall>();
}
