/*
 * Forwards the script-side animation types to the engine's internal calls and registers them with
 * the class system. Objects cross that border as raw pointers, so arguments are unwrapped on the
 * way in and results wrapped on the way out, while numbers pass unchanged. Walking the states of a
 * component is done here, on top of the native count and index calls. Curves and events hold
 * native data: their constructors have it created, and their finalisers have it released.
 */
#include "Scripts/QuarnEngine/Animation.h"

#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Internal/DefaultValueAttribute.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Animation;
using QuarnEngine::AnimationClip;
using QuarnEngine::AnimationCurve;
using QuarnEngine::AnimationEvent;
using QuarnEngine::AnimationState;
using QuarnEngine::Keyframe;
using QuarnEngine::PlayMode;
using QuarnEngine::SendMessageOptions;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Turns a raw object pointer into a counted or tracked reference as Ref defines it. The cast goes
// up to System::Object, so T has to be a complete type derived from it.
template <class T>
Ref<T> Wrap(T* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(object));
}

// The reverse direction for strings. The downcast is unchecked and relies on a Ref<String> holding
// nothing but a String.
String* Raw(const Ref<String>& text)
{
    return static_cast<String*>(text.GetObject());
}
} // namespace

// ---- Clips and states -----------------------------------------------------------------------------

float AnimationClip::get_length()
{
    return ICalls::AnimationClip_get_length(this);
}

void AnimationState::set_normalizedTime(float value)
{
    ICalls::AnimationState_set_normalizedTime(this, value);
}

void AnimationState::set_speed(float value)
{
    ICalls::AnimationState_set_speed(this, value);
}

float AnimationState::get_length()
{
    return ICalls::AnimationState_get_length(this);
}

Ref<String> AnimationState::get_name()
{
    return Wrap(ICalls::AnimationState_get_name(this));
}

// ---- The component --------------------------------------------------------------------------------

Ref<AnimationClip> Animation::get_clip()
{
    return Wrap(ICalls::Animation_get_clip(this));
}

bool Animation::Play(Ref<String> animation, PlayMode mode)
{
    // The result is the native call's own answer, and the name is not checked beforehand.
    return ICalls::Animation_Play(this, Raw(animation), mode);
}

bool Animation::Play(Ref<String> animation)
{
    // The default mode is written twice: here, and as text in the DefaultValue attribute in Bind.
    // Change both together, or the declared default and the real one will differ.
    return Play(animation, PlayMode::StopSameLayer);
}

Ref<AnimationState> Animation::get_Item(Ref<String> name)
{
    // Adds no check of its own, so an unknown name gives whatever GetState gives.
    return GetState(name);
}

Ref<System::Collections::IEnumerator> Animation::GetEnumerator()
{
    // Every call makes a new enumerator with its own index, so nested or repeated walks do not
    // disturb one another. The enumerator holds a reference to this component, not a copy of its
    // states.
    return Oxbind::New<Enumerator>(Wrap(this));
}

Ref<AnimationState> Animation::GetState(Ref<String> name)
{
    return Wrap(ICalls::Animation_GetState(this, Raw(name)));
}

Ref<AnimationState> Animation::GetStateAtIndex(int32_t index)
{
    // The index goes to the engine as it is; callers keep it from 0 up to, but not including,
    // GetStateCount.
    return Wrap(ICalls::Animation_GetStateAtIndex(this, index));
}

int32_t Animation::GetStateCount()
{
    return ICalls::Animation_GetStateCount(this);
}

Ref<System::Object> Animation::Enumerator::get_Current()
{
    // Meaningful only after MoveNext has returned true, because the index starts at -1. The state
    // is fetched anew on each read.
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}

bool Animation::Enumerator::MoveNext()
{
    const int32_t count = m_Outer->GetStateCount();
    // Steps first and compares afterwards, which is why the start is -1. With two states the index
    // goes to 0 and 1, both true, then to 2, which is false; with no states the first call gives 0
    // < 0 and ends the walk at once.
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

void Animation::Enumerator::Reset()
{
    // Starting over means asking GetEnumerator for a new object.
    Oxbind::ThrowNew<System::NotSupportedException>();
}

// ---- Curves ---------------------------------------------------------------------------------------

AnimationCurve::AnimationCurve(Ref<Array<Keyframe>> keys)
{
    Init(keys);
}

AnimationCurve::AnimationCurve()
{
    // Takes the same path as the other constructor, with null standing for a curve without keys.
    Init(nullptr);
}

void AnimationCurve::Init(Ref<Array<Keyframe>> keys)
{
    // The object itself is passed and nothing is returned, so the native side works on this
    // instance. The keys travel as the untyped array base class.
    ICalls::AnimationCurve_Init(this, static_cast<System::Array*>(keys.GetObject()));
}

void AnimationCurve::Cleanup()
{
    ICalls::AnimationCurve_Cleanup(this);
}

void AnimationCurve::Finalize()
{
    // The base finaliser runs whatever the release does.
    struct BaseFinalizer
    {
        // A plain pointer is enough, as the guard lives only inside this call.
        AnimationCurve* self;
        // The qualified name calls the base version directly; a virtual call would land in this
        // override again and never end.
        ~BaseFinalizer() { self->System::Object::Finalize(); }
    } base{this};
    // Runs before the guard's destructor, so the native curve is released first and the base
    // finaliser follows when the scope closes, also if this call throws.
    Cleanup();
}

// ---- Events ---------------------------------------------------------------------------------------

AnimationEvent::AnimationEvent()
{
    // Marks the record as made by this object, so that Finalize will destroy it. With 0, as for a
    // record that belongs to a clip, the finaliser leaves the native data alone.
    m_OwnsData = 1;
    Create();
}

void AnimationEvent::Create()
{
    ICalls::AnimationEvent_Create(this);
}

void AnimationEvent::Destroy()
{
    ICalls::AnimationEvent_Destroy(this);
}

void AnimationEvent::Finalize()
{
    // The same guard as for curves: the base finaliser follows on both paths, whether or not the
    // record is owned.
    struct BaseFinalizer
    {
        AnimationEvent* self;
        ~BaseFinalizer() { self->System::Object::Finalize(); }
    } base{this};
    // Destroying a record that is not owned would take it away from the clip that still uses it.
    if (m_OwnsData != 0)
        Destroy();
}

// Defines a getter and setter pair for a string member. Name forms the C++ accessor and Slot the
// internal call, so the two could differ; strings need Wrap and Raw, which is why plain values
// have a macro of their own further down.
#define QUARN_EVENT_STRING(Name, Slot)                                        \
    Ref<String> AnimationEvent::get_##Name()                                  \
    {                                                                         \
        return Wrap(ICalls::AnimationEvent_get_##Slot(this));                 \
    }                                                                         \
    void AnimationEvent::set_##Name(Ref<String> value)                        \
    {                                                                         \
        ICalls::AnimationEvent_set_##Slot(this, Raw(value));                  \
    }
QUARN_EVENT_STRING(data, data)
QUARN_EVENT_STRING(stringParameter, stringParameter)
QUARN_EVENT_STRING(functionName, functionName)
#undef QUARN_EVENT_STRING

#define QUARN_EVENT_VALUE(Type, Name)                                         \
    Type AnimationEvent::get_##Name()                                         \
    {                                                                         \
        return ICalls::AnimationEvent_get_##Name(this);                       \
    }                                                                         \
    void AnimationEvent::set_##Name(Type value)                               \
    {                                                                         \
        ICalls::AnimationEvent_set_##Name(this, value);                       \
    }
QUARN_EVENT_VALUE(float, floatParameter)
QUARN_EVENT_VALUE(int32_t, intParameter)
QUARN_EVENT_VALUE(float, time)
QUARN_EVENT_VALUE(SendMessageOptions, messageOptions)
#undef QUARN_EVENT_VALUE

Ref<QuarnEngine::Object> AnimationEvent::get_objectReferenceParameter()
{
    return Wrap(ICalls::AnimationEvent_get_objectReferenceParameter(this));
}

void AnimationEvent::set_objectReferenceParameter(Ref<QuarnEngine::Object> value)
{
    // The setter needs the engine's object type, so the stored base pointer is cast down; the
    // parameter type ensures that the cast fits.
    ICalls::AnimationEvent_set_objectReferenceParameter(this, static_cast<QuarnEngine::Object*>(value.GetObject()));
}

Ref<AnimationState> AnimationEvent::get_animationState()
{
    return Wrap(ICalls::AnimationEvent_get_animationState(this));
}

// ---- Records --------------------------------------------------------------------------------------

OXBIND_DEFINE_ENUM(QuarnEngine, PlayMode)
{
    // Play passes the mode to the engine as a number, so the values 0 and 4 in the enum must stay
    // as they are.
    c.Value("StopSameLayer", PlayMode::StopSameLayer);
    c.Value("StopAll", PlayMode::StopAll);
}

// Has no members to bind, but is still registered because AnimationClip names it as its base.
OXBIND_DEFINE_CLASS(QuarnEngine, Motion)
void QuarnEngine::Motion::Bind(ClassBuilder<Motion>&) {}

OXBIND_DEFINE_CLASS(QuarnEngine, AnimationClip)
void AnimationClip::Bind(ClassBuilder<AnimationClip>& c)
{
    // Attached to the accessor, since the getter and not the property is what forwards to the
    // engine.
    c.Property("length", &AnimationClip::get_length).AccessorAttribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, RuntimeAnimatorController)
void QuarnEngine::RuntimeAnimatorController::Bind(ClassBuilder<RuntimeAnimatorController>&) {}

OXBIND_DEFINE_CLASS(QuarnEngine, AnimationState)
void AnimationState::Bind(ClassBuilder<AnimationState>& c)
{
    // Bound as plain methods and not as properties, because these two values have setters only.
    c.Method("set_normalizedTime", &AnimationState::set_normalizedTime).Attribute<WrapperlessIcall>();
    c.Method("set_speed", &AnimationState::set_speed).Attribute<WrapperlessIcall>();
    c.Property("length", &AnimationState::get_length).AccessorAttribute<WrapperlessIcall>();
    c.Property("name", &AnimationState::get_name).AccessorAttribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine::Animation, Enumerator)
void Animation::Enumerator::Bind(ClassBuilder<Enumerator>& c)
{
    // Declaring the interface lets code that knows only IEnumerator drive this class.
    c.Implements<System::Collections::IEnumerator>();
    c.Field("m_Outer", &Enumerator::m_Outer, Access::Private);
    c.Field("m_CurrentIndex", &Enumerator::m_CurrentIndex, Access::Private);
    c.Property("Current", &Enumerator::get_Current);
    c.Method("MoveNext", &Enumerator::MoveNext);
    c.Method("Reset", &Enumerator::Reset);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Animation)
void Animation::Bind(ClassBuilder<Animation>& c)
{
    c.Implements<System::Collections::IEnumerable>();
    c.Property("clip", &Animation::get_clip).AccessorAttribute<WrapperlessIcall>();
    // Overload picks one of the two Play functions by signature, as the bare name would be
    // ambiguous. Parameter 1, counted from zero, is the mode.
    c.Method("Play", Overload<bool(Ref<String>, PlayMode), Animation>(&Animation::Play))
        .Attribute<WrapperlessIcall>()
        .ParameterAttribute<Internal::DefaultValueAttribute>(1, "PlayMode.StopSameLayer");
    c.Method("Play", Overload<bool(Ref<String>), Animation>(&Animation::Play)).Attribute<Internal::ExcludeFromDocsAttribute>();
    c.Method("get_Item", &Animation::get_Item);
    c.Method("GetEnumerator", &Animation::GetEnumerator);
    // These three serve the indexer and the enumerator, and are bound as internal to keep them out
    // of the public interface.
    c.Method("GetState", &Animation::GetState, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("GetStateAtIndex", &Animation::GetStateAtIndex, Access::Internal).Attribute<WrapperlessIcall>();
    c.Method("GetStateCount", &Animation::GetStateCount, Access::Internal).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Keyframe)
void Keyframe::Bind(ClassBuilder<Keyframe>& c)
{
    // The names follow the order of the struct's floats; arrays of these keys are handed to the
    // engine whole, so order and types must not change.
    c.Field("m_Time", &Keyframe::m_Time, Access::Private);
    c.Field("m_Value", &Keyframe::m_Value, Access::Private);
    c.Field("m_InTangent", &Keyframe::m_InTangent, Access::Private);
    c.Field("m_OutTangent", &Keyframe::m_OutTangent, Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngine, AnimationCurve)
void AnimationCurve::Bind(ClassBuilder<AnimationCurve>& c)
{
    // An address means nothing once saved and loaded again, so the pointer is kept out of
    // serialization.
    c.Field("m_Ptr", &AnimationCurve::m_Ptr, Access::Internal).NotSerialized();
    c.Constructor<Ref<Array<Keyframe>>>();
    c.Method("Init", &AnimationCurve::Init, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Cleanup", &AnimationCurve::Cleanup, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, AnimationEvent)
void AnimationEvent::Bind(ClassBuilder<AnimationEvent>& c)
{
    c.Field("m_Ptr", &AnimationEvent::m_Ptr, Access::Internal).NotSerialized().Attribute<NotRenamedAttribute>();
    // Also left out: a restored flag of 1 would claim a native record that the object never
    // created.
    c.Field("m_OwnsData", &AnimationEvent::m_OwnsData, Access::Private).NotSerialized();
    c.Method("Create", &AnimationEvent::Create, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Destroy", &AnimationEvent::Destroy, Access::Private).Attribute<WrapperlessIcall>();
    c.Property("data", &AnimationEvent::get_data, &AnimationEvent::set_data).AccessorAttribute<WrapperlessIcall>();
    c.Property("stringParameter", &AnimationEvent::get_stringParameter, &AnimationEvent::set_stringParameter)
        .AccessorAttribute<WrapperlessIcall>();
    c.Property("floatParameter", &AnimationEvent::get_floatParameter, &AnimationEvent::set_floatParameter)
        .AccessorAttribute<WrapperlessIcall>();
    c.Property("intParameter", &AnimationEvent::get_intParameter, &AnimationEvent::set_intParameter).AccessorAttribute<WrapperlessIcall>();
    c.Property("objectReferenceParameter", &AnimationEvent::get_objectReferenceParameter,
               &AnimationEvent::set_objectReferenceParameter).AccessorAttribute<WrapperlessIcall>();
    c.Property("functionName", &AnimationEvent::get_functionName, &AnimationEvent::set_functionName).AccessorAttribute<WrapperlessIcall>();
    c.Property("time", &AnimationEvent::get_time, &AnimationEvent::set_time).AccessorAttribute<WrapperlessIcall>();
    c.Property("messageOptions", &AnimationEvent::get_messageOptions, &AnimationEvent::set_messageOptions)
        .AccessorAttribute<WrapperlessIcall>();
    // Has no setter; a script can read which state belongs to the event but cannot assign it.
    c.Property("animationState", &AnimationEvent::get_animationState).AccessorAttribute<WrapperlessIcall>();
}
