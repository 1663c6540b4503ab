/*
 * Registers the listener records with the reflection layer and turns stored calls into records an
 * event can run. PersistentCallGroup::Initialize walks the stored list, skips entries that fail
 * IsValid, and passes the event to GetRuntimeCall. That method has the event find the target's
 * method, then picks the record type from the call's mode. Mode Object goes through GetObjectCall,
 * since its parameter type is known only by name at run time. ObjectParameterType serves both the
 * method search and GetObjectCall, which keeps the two in agreement.
 */
#include "Scripts/QuarnEngine/Events/PersistentCall.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Scripts/QuarnEngine/Object.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::New;
using Oxbind::Ref;
using Oxbind::TypeInfo;
using QuarnEngine::SerializeField;
using QuarnEngine::Serialization::FormerlySerializedAsAttribute;
using namespace QuarnEngine::Events;

// QuarnEventBase::FindMethod searches with this type and GetObjectCall closes its generic call
// over it. Both must get the same fallback, or a method found for one parameter type would be
// wrapped in a call made for another.
Ref<System::Type> QuarnEngine::Events::EventsInternal::ObjectParameterType(Ref<ArgumentCache> arguments)
{
    Ref<System::String> name = arguments->get_quarnObjectArgumentAssemblyTypeName();
    Ref<System::Type> type;
    // Passing false makes a type that cannot be found come back as null instead of an exception,
    // so the call falls back to QuarnEngine.Object.
    if (name != nullptr && name->get_Length() > 0)
        type = System::Type::GetType(name, false);
    return type != nullptr ? type : Oxbind::TypeOf<QuarnEngine::Object>();
}

// A new mode needs an entry here and in the enum, plus a case in both
// PersistentCall::GetRuntimeCall and QuarnEventBase::FindMethod. Their default branches return
// null, so a mode left out there silently drops the call.
OXBIND_DEFINE_ENUM(QuarnEngine::Events, PersistentListenerMode)
{
    c.Value("EventDefined", PersistentListenerMode::EventDefined);
    c.Value("Void", PersistentListenerMode::Void);
    c.Value("Object", PersistentListenerMode::Object);
    c.Value("Int", PersistentListenerMode::Int);
    c.Value("Float", PersistentListenerMode::Float);
    c.Value("String", PersistentListenerMode::String);
    c.Value("Bool", PersistentListenerMode::Bool);
}

OXBIND_DEFINE_ENUM(QuarnEngine::Events, QuarnEventCallState)
{
    c.Value("Off", QuarnEventCallState::Off);
    c.Value("EditorAndRuntime", QuarnEventCallState::EditorAndRuntime);
    c.Value("RuntimeOnly", QuarnEventCallState::RuntimeOnly);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Events, ArgumentCache)
void ArgumentCache::Bind(ClassBuilder<ArgumentCache>& c)
{
    // The argument slots exist side by side and the mode of the owning call decides which one is
    // read. Mode Int reads m_IntArgument, for instance, and whatever the other slots hold is
    // ignored.
    c.Serializable();
    // The attribute lets data stored under the name objectArgument load into this field. Without
    // it such data would leave the field at its default. The other attributes of this kind below
    // do the same for their fields.
    c.Field("m_ObjectArgument", &ArgumentCache::m_ObjectArgument, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("objectArgument")
        .Attribute<SerializeField>();
    c.Field("m_ObjectArgumentAssemblyTypeName", &ArgumentCache::m_ObjectArgumentAssemblyTypeName, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("objectArgumentAssemblyTypeName")
        .Attribute<SerializeField>();
    c.Field("m_IntArgument", &ArgumentCache::m_IntArgument, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("intArgument")
        .Attribute<SerializeField>();
    c.Field("m_FloatArgument", &ArgumentCache::m_FloatArgument, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("floatArgument")
        .Attribute<SerializeField>();
    c.Field("m_StringArgument", &ArgumentCache::m_StringArgument, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("stringArgument")
        .Attribute<SerializeField>();
    c.Field("m_BoolArgument", &ArgumentCache::m_BoolArgument, Access::Private).Attribute<SerializeField>();
    c.Property("quarnObjectArgument", &ArgumentCache::get_quarnObjectArgument);
    c.Property("quarnObjectArgumentAssemblyTypeName", &ArgumentCache::get_quarnObjectArgumentAssemblyTypeName);
    c.Property("intArgument", &ArgumentCache::get_intArgument);
    c.Property("floatArgument", &ArgumentCache::get_floatArgument);
    c.Property("stringArgument", &ArgumentCache::get_stringArgument);
    c.Property("boolArgument", &ArgumentCache::get_boolArgument);
}

// ---- PersistentCall ---------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine::Events, PersistentCall)
void PersistentCall::Bind(ClassBuilder<PersistentCall>& c)
{
    c.Serializable();
    c.Field("m_Target", &PersistentCall::m_Target, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("instance")
        .Attribute<SerializeField>();
    c.Field("m_MethodName", &PersistentCall::m_MethodName, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("methodName")
        .Attribute<SerializeField>();
    c.Field("m_Mode", &PersistentCall::m_Mode, Access::Private).Attribute<FormerlySerializedAsAttribute>("mode").Attribute<SerializeField>();
    c.Field("m_Arguments", &PersistentCall::m_Arguments, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("arguments")
        .Attribute<SerializeField>();
    // Two older names are accepted, and a value found under either is taken as a
    // QuarnEventCallState, where 0 is Off and 1 is EditorAndRuntime.
    c.Field("m_CallState", &PersistentCall::m_CallState, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("enabled")
        .Attribute<FormerlySerializedAsAttribute>("m_Enabled")
        .Attribute<SerializeField>();
    c.Property("target", &PersistentCall::get_target);
    c.Property("methodName", &PersistentCall::get_methodName);
    c.Property("mode", &PersistentCall::get_mode);
    c.Property("arguments", &PersistentCall::get_arguments);
    c.Method("IsValid", &PersistentCall::IsValid);
    c.Method("GetRuntimeCall", &PersistentCall::GetRuntimeCall);
    c.Method("GetObjectCall", &PersistentCall::GetObjectCall, Access::Private);
}

// The cache is created here because GetRuntimeCall and ObjectParameterType use it without a null
// test. Target and method name start out null, so a new call is not valid until both are filled.
PersistentCall::PersistentCall() : m_Arguments(New<ArgumentCache>())
{
}

// The target is tested through Object's own conversion to bool, not by comparing the reference
// with null, so that conversion decides what counts as live.
bool PersistentCall::IsValid()
{
    return QuarnEngine::Object::op_Implicit(m_Target) && m_MethodName != nullptr && m_MethodName->get_Length() > 0;
}

// Expects IsValid to have passed, as Initialize ensures: the method search asks the target for its
// type without testing it for null.
Ref<BaseInvokableCall> PersistentCall::GetRuntimeCall(Ref<QuarnEventBase> theEvent)
{
    if (m_CallState == QuarnEventCallState::Off || theEvent == nullptr)
        return nullptr;
    // The event derives the wanted signature from the same m_Mode as the switch below, so method
    // and record type match. With mode Int and a stored 5, it looks for a method taking one
    // int32_t, and the switch makes a CachedInvokableCall<int32_t> holding 5.
    Ref<MethodInfo> method = theEvent->FindMethod(Ref<PersistentCall>(this));
    if (method == nullptr)
        return nullptr;
    switch (m_Mode)
    {
    // Only the event knows its own signature, so it makes the record. The stored argument plays no
    // part in this mode.
    case PersistentListenerMode::EventDefined: return theEvent->GetDelegate(m_Target, method);
    case PersistentListenerMode::Void: return New<InvokableCall<>>(m_Target, method);
    case PersistentListenerMode::Object: return GetObjectCall(m_Target, method, m_Arguments);
    // The number is read now, while the record is built. A later change to m_IntArgument shows
    // only once the event rebuilds its persistent records.
    case PersistentListenerMode::Int: return New<CachedInvokableCall<int32_t>>(m_Target, method, m_Arguments->get_intArgument());
    case PersistentListenerMode::Float: return New<CachedInvokableCall<float>>(m_Target, method, m_Arguments->get_floatArgument());
    case PersistentListenerMode::String:
        return New<CachedInvokableCall<System::String>>(m_Target, method, m_Arguments->get_stringArgument());
    case PersistentListenerMode::Bool: return New<CachedInvokableCall<bool>>(m_Target, method, m_Arguments->get_boolArgument());
    default: return nullptr;
    }
}

// The template argument is not known when this is compiled, so the call is built by reflection. If
// the stored name resolves to a class Door, the result is a CachedInvokableCall<Door>.
Ref<BaseInvokableCall> PersistentCall::GetObjectCall(Ref<QuarnEngine::Object> target, Ref<MethodInfo> method, Ref<ArgumentCache> arguments)
{
    Ref<System::Type> argumentType = EventsInternal::ObjectParameterType(arguments);
    Ref<System::Type> closed =
        Oxbind::TypeOf(CachedInvokableCallBody::Definition())->MakeGenericType(Oxbind::Array<System::Type>::New({argumentType}));
    // This list must mirror the parameters of the CachedInvokableCall constructor, and the Invoke
    // below must pass its values in the same order. The compiler cannot check either, so a
    // mismatch shows only at run time.
    Ref<System::Reflection::ConstructorInfo> constructor = closed->GetConstructor(Oxbind::Array<System::Type>::New(
        {Oxbind::TypeOf<QuarnEngine::Object>(), Oxbind::TypeOf<System::Reflection::MethodInfo>(), argumentType}));
    Ref<QuarnEngine::Object> value = arguments->get_quarnObjectArgument();
    // An object of another class than the parameter's is passed as null.
    if (QuarnEngine::Object::op_Implicit(value) && !argumentType->IsAssignableFrom(value->GetType()))
        value = nullptr;
    Ref<System::Object> call = constructor->Invoke(Oxbind::Array<System::Object>::New({target, method, value}));
    return Oxbind::As<BaseInvokableCall>(call);
}

// ---- PersistentCallGroup ----------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine::Events, PersistentCallGroup)
void PersistentCallGroup::Bind(ClassBuilder<PersistentCallGroup>& c)
{
    c.Serializable();
    c.Field("m_Calls", &PersistentCallGroup::m_Calls, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("m_Listeners")
        .Attribute<SerializeField>();
    c.Method("Initialize", &PersistentCallGroup::Initialize);
}

// Starts with an empty list, so an event without stored listeners passes through Initialize and
// adds nothing.
PersistentCallGroup::PersistentCallGroup() : m_Calls(New<System::Collections::Generic::List<PersistentCall>>())
{
}

// Only appends and never clears. The caller has to remove earlier persistent records first, as
// RebuildPersistentCallsIfNeeded does, or a second run would add them all again.
void PersistentCallGroup::Initialize(Ref<InvokableCallList> invokableList, Ref<QuarnEventBase> quarnEventBase)
{
    for (Ref<PersistentCall> call : *m_Calls)
    {
        if (!call->IsValid())
            continue;
        Ref<BaseInvokableCall> record = call->GetRuntimeCall(quarnEventBase);
        // One unusable call does not stop the rest: of three valid calls whose second is Off, the
        // records of the first and third are added, in that order.
        if (record != nullptr)
            invokableList->AddPersistentInvokableCall(record);
    }
}
