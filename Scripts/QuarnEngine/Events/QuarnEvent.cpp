/*
 * Implements raising an event and finding the methods its stored calls name. QuarnEventBase keeps
 * one list of call records with two sources: listeners added from code through AddCall, and stored
 * calls from the PersistentCallGroup. The stored ones are built late: DirtyPersistentCalls sets a
 * flag, and the next Invoke rebuilds them before running the list. FindMethod turns a call's mode
 * into a parameter list, and GetValidMethodInfo searches the target's class chain for it. A
 * concrete event such as QuarnEvent<> supplies FindMethod_Impl, GetDelegate and the typed entry
 * points.
 */
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"

#include <cstring>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Object.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::New;
using Oxbind::Ref;
using Oxbind::TypeInfo;
using QuarnEngine::Serialization::FormerlySerializedAsAttribute;
using namespace QuarnEngine::Events;
using System::Reflection::BindingFlags;

namespace
{
// Instance, Public, NonPublic.
constexpr BindingFlags kInstanceMethods = static_cast<BindingFlags>(52);
} // namespace

// The first call declares all four generic definitions. Slot 0 is null because QuarnEvent<> is
// declared as an ordinary class, and arity must lie between 0 and 4.
Oxbind::TypeInfo* QuarnEngine::Events::EventsInternal::EventDefinition(int arity)
{
    static TypeInfo* const s_Definitions[] = {
        nullptr,
        Oxbind::Internal::DeclareGenericDefinition("QuarnEngine::Events", "QuarnEvent`1", 1, QuarnEventBase::StaticClass()),
        Oxbind::Internal::DeclareGenericDefinition("QuarnEngine::Events", "QuarnEvent`2", 2, QuarnEventBase::StaticClass()),
        Oxbind::Internal::DeclareGenericDefinition("QuarnEngine::Events", "QuarnEvent`3", 3, QuarnEventBase::StaticClass()),
        Oxbind::Internal::DeclareGenericDefinition("QuarnEngine::Events", "QuarnEvent`4", 4, QuarnEventBase::StaticClass()),
    };
    return s_Definitions[arity];
}

// Keeps the order of the classes, which matters wherever the result serves as a parameter list. An
// empty list gives an array of length 0, not null.
Ref<Oxbind::Array<System::Type>> QuarnEngine::Events::EventsInternal::TypesOf(std::initializer_list<TypeInfo*> classes)
{
    Ref<Oxbind::Array<System::Type>> types = Oxbind::Array<System::Type>::New(static_cast<int32_t>(classes.size()));
    int32_t i = 0;
    for (TypeInfo* klass : classes)
        (*types)[i++] = Oxbind::TypeOf(klass);
    return types;
}

// ---- QuarnEventBase ---------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine::Events, QuarnEventBase)
void QuarnEventBase::Bind(ClassBuilder<QuarnEventBase>& c)
{
    c.Abstract();
    c.Serializable();
    c.Implements<ISerializationCallbackReceiver>();
    // The records are not stored, because they can be rebuilt from m_PersistentCalls. Listeners
    // added from code live only in this list and so are not saved with the event.
    c.Field("m_Calls", &QuarnEventBase::m_Calls, Access::Private).NotSerialized();
    c.Field("m_PersistentCalls", &QuarnEventBase::m_PersistentCalls, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("m_PersistentListeners")
        .Attribute<QuarnEngine::SerializeField>();
    c.Field("m_TypeName", &QuarnEventBase::m_TypeName, Access::Private).Attribute<QuarnEngine::SerializeField>();
    c.Field("m_CallsDirty", &QuarnEventBase::m_CallsDirty, Access::Private).NotSerialized();
    c.Override("ToString", &QuarnEventBase::ToString);
    c.Method("OnBeforeSerialize", &QuarnEventBase::OnBeforeSerialize, Access::Private);
    c.Method("OnAfterDeserialize", &QuarnEventBase::OnAfterDeserialize, Access::Private);
    c.Abstract("FindMethod_Impl", &QuarnEventBase::FindMethod_Impl, Access::Protected);
    c.Abstract("GetDelegate", &QuarnEventBase::GetDelegate, Access::Internal);
    // FindMethod has two overloads, so a bare member pointer would be ambiguous. Overload selects
    // one by its signature.
    c.Method("FindMethod", Oxbind::Overload<Ref<MethodInfo>(Ref<PersistentCall>)>(&QuarnEventBase::FindMethod), Access::Internal);
    c.Method("FindMethod",
             Oxbind::Overload<Ref<MethodInfo>(Ref<System::String>, Ref<System::Object>, PersistentListenerMode, Ref<System::Type>)>(
                 &QuarnEventBase::FindMethod),
             Access::Internal);
    c.Method("GetValidMethodInfo", &QuarnEventBase::GetValidMethodInfo);
    c.Method("DirtyPersistentCalls", &QuarnEventBase::DirtyPersistentCalls, Access::Private);
    c.Method("RebuildPersistentCallsIfNeeded", &QuarnEventBase::RebuildPersistentCallsIfNeeded, Access::Private);
    c.Method("AddCall", &QuarnEventBase::AddCall, Access::Internal);
    c.Method("RemoveListener", &QuarnEventBase::RemoveListener, Access::Protected);
    c.Method("Invoke", &QuarnEventBase::Invoke, Access::Protected);
}

QuarnEventBase::QuarnEventBase()
    : m_Calls(New<InvokableCallList>()), m_PersistentCalls(New<PersistentCallGroup>()), m_TypeName(GetType()->get_AssemblyQualifiedName())
{
}

Ref<System::String> QuarnEventBase::ToString()
{
    return System::String::Concat(System::Object::ToString(), System::String::New(" "), GetType()->get_FullName());
}

// Loading can replace the stored calls, so records built earlier are dropped and the next Invoke
// builds new ones. The type name is taken from the actual object again, overriding whatever was
// loaded.
void QuarnEventBase::OnAfterDeserialize()
{
    DirtyPersistentCalls();
    m_TypeName = GetType()->get_AssemblyQualifiedName();
}

// ObjectParameterType runs for every mode, although only mode Object uses its result, so the
// call's argument cache must not be null in any mode.
Ref<System::Reflection::MethodInfo> QuarnEventBase::FindMethod(Ref<PersistentCall> call)
{
    return FindMethod(call->get_methodName(), call->get_target(), call->get_mode(), EventsInternal::ObjectParameterType(call->get_arguments()));
}

// Maps the mode to the parameter list to search for: Float asks for one float, Void for none.
// EventDefined leaves the choice to the concrete event, and an unknown mode finds nothing.
Ref<System::Reflection::MethodInfo> QuarnEventBase::FindMethod(Ref<System::String> name, Ref<System::Object> listener, PersistentListenerMode mode,
                                           Ref<System::Type> argumentType)
{
    auto one = [](Ref<System::Type> type) { return Oxbind::Array<System::Type>::New({type}); };
    switch (mode)
    {
    case PersistentListenerMode::EventDefined: return FindMethod_Impl(name, listener);
    case PersistentListenerMode::Void: return GetValidMethodInfo(listener, name, Oxbind::Array<System::Type>::New(0));
    case PersistentListenerMode::Object:
        return GetValidMethodInfo(listener, name, one(argumentType != nullptr ? argumentType : Oxbind::TypeOf<QuarnEngine::Object>()));
    case PersistentListenerMode::Int: return GetValidMethodInfo(listener, name, one(Oxbind::TypeOf<int32_t>()));
    case PersistentListenerMode::Float: return GetValidMethodInfo(listener, name, one(Oxbind::TypeOf<float>()));
    case PersistentListenerMode::String: return GetValidMethodInfo(listener, name, one(Oxbind::TypeOf<System::String>()));
    case PersistentListenerMode::Bool: return GetValidMethodInfo(listener, name, one(Oxbind::TypeOf<bool>()));
    default: return nullptr;
    }
}

// Starts at the object's own class and moves up, so the most derived match wins. The walk is
// needed because reflection on a derived class does not return private methods of its bases. It
// ends before System::Object and returns null if nothing fits; obj must not be null.
Ref<System::Reflection::MethodInfo> QuarnEventBase::GetValidMethodInfo(Ref<System::Object> obj, Ref<System::String> functionName,
                                                   Ref<Oxbind::Array<System::Type>> argumentTypes)
{
    Ref<System::Type> root = Oxbind::TypeOf<System::Object>();
    for (Ref<System::Type> type = obj->GetType(); type != nullptr && type != root; type = type->get_BaseType())
    {
        Ref<MethodInfo> candidate = type->GetMethod(functionName, kInstanceMethods, nullptr, argumentTypes, nullptr);
        if (candidate == nullptr)
            continue;
        Ref<Oxbind::Array<System::Reflection::ParameterInfo>> parameters = candidate->GetParameters();
        bool fits = true;
        // GetMethod may accept a parameter the argument merely converts to. A search for int32_t
        // could return a method taking System::Object; one is primitive and the other is not, so
        // that candidate is refused and the search goes on in the base class. Two types that are
        // both primitive, or both not, pass.
        for (int32_t i = 0; i < parameters->get_Length() && fits; ++i)
            fits = (*argumentTypes)[i]->get_IsPrimitive() == (*parameters)[i]->get_ParameterType()->get_IsPrimitive();
        if (fits)
            return candidate;
    }
    return nullptr;
}

// Clears only the persistent records. Listeners added from code must stay, since a rebuild could
// not bring them back.
void QuarnEventBase::DirtyPersistentCalls()
{
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
}

void QuarnEventBase::RebuildPersistentCallsIfNeeded()
{
    if (!m_CallsDirty)
        return;
    // A build an exception cut short starts again from empty instead of appending behind its records.
    m_Calls->ClearPersistent();
    // The group needs this event to look up methods and, for mode EventDefined, to create the
    // record.
    m_PersistentCalls->Initialize(m_Calls, Ref<QuarnEventBase>(this));
    // Reset last, so that an exception during the build leaves the flag set and the next Invoke
    // tries again.
    m_CallsDirty = false;
}

// Leaves m_CallsDirty alone: a listener added from code does not depend on the stored calls and
// forces no rebuild.
void QuarnEventBase::AddCall(Ref<BaseInvokableCall> call)
{
    m_Calls->AddListener(call);
}

void QuarnEventBase::RemoveListener(Ref<System::Object> targetObj, Ref<MethodInfo> method)
{
    m_Calls->RemoveListener(targetObj, method);
}

// The rebuild has to come first, or a raise right after loading would run without the stored
// listeners.
void QuarnEventBase::Invoke(Ref<Oxbind::Array<System::Object>> parameters)
{
    RebuildPersistentCallsIfNeeded();
    m_Calls->Invoke(parameters);
}

// Puts a value into an argument array that is kept between raises, reusing the box already there
// when its class matches. Storing int32_t 3 and then 7 allocates one box and overwrites its four
// bytes the second time. Anyone still holding that box therefore sees 7. The value pointer must
// refer to a full value of klass, and index must lie inside the array.
void QuarnEventBase::StoreArgument(Oxbind::Array<System::Object>& arguments, int32_t index, TypeInfo* klass, const void* value)
{
    // Taken by reference, so the assignment in the else branch replaces the element in the array
    // itself.
    Ref<System::Object>& slot = arguments[index];
    if (slot != nullptr && slot->GetClass() == klass)
        std::memcpy(Oxbind::Internal::UnboxValue(slot.GetObject(), klass), value, static_cast<size_t>(oxbind_class_value_size(klass)));
    else
        slot = Ref<System::Object>::FromObject(Oxbind::Internal::BoxValue(klass, value));
}

// ---- QuarnEvent<> -----------------------------------------------------------------------------------

TypeInfo* QuarnEvent<>::StaticClass()
{
    static TypeInfo* const s_Class = Oxbind::Internal::DeclareClass<QuarnEvent<>>("QuarnEngine::Events", "QuarnEvent");
    return s_Class;
}

void QuarnEvent<>::Bind(ClassBuilder<QuarnEvent<>>& c)
{
    c.Serializable();
    c.Field("m_InvokeArray", &QuarnEvent::m_InvokeArray, Access::Private).ReadOnly().NotSerialized();
    c.Method("AddListener", &QuarnEvent::AddListener);
    // The base class has RemoveListener and Invoke with other parameters, so the signature meant
    // here is spelled out.
    c.Method("RemoveListener", Oxbind::Overload<void(Ref<QuarnAction<>>)>(&QuarnEvent::RemoveListener));
    c.Method("Invoke", Oxbind::Overload<void()>(&QuarnEvent::Invoke));
    c.Override("FindMethod_Impl", &QuarnEvent::FindMethod_Impl, Access::Protected);
    c.Override("GetDelegate", &QuarnEvent::GetDelegate, Access::Internal);
}

// One empty array serves every raise of this event. Having no elements, it can be shared even by a
// raise nested inside another.
QuarnEvent<>::QuarnEvent() : m_InvokeArray(Oxbind::Array<System::Object>::New(0))
{
}

// Makes a new record each time and does not look for an existing one with the same delegate.
void QuarnEvent<>::AddListener(Ref<QuarnAction<>> call)
{
    AddCall(New<InvokableCall<>>(call));
}

// Removal goes by target and method, not by the delegate object, so a newly made delegate for the
// same pair will do. The argument must not be null.
void QuarnEvent<>::RemoveListener(Ref<QuarnAction<>> call)
{
    QuarnEventBase::RemoveListener(call->get_Target(), call->get_Method());
}

void QuarnEvent<>::Invoke()
{
    QuarnEventBase::Invoke(m_InvokeArray);
}

// PersistentCall::GetRuntimeCall uses this for mode EventDefined. As this event has no arguments,
// the record is of the same type as for mode Void.
Ref<BaseInvokableCall> QuarnEvent<>::GetDelegate(Ref<System::Object> target, Ref<MethodInfo> theFunction)
{
    return New<InvokableCall<>>(target, theFunction);
}

// The event's own signature has no parameters, so EventDefined searches here exactly as Void does.
Ref<System::Reflection::MethodInfo> QuarnEvent<>::FindMethod_Impl(Ref<System::String> name, Ref<System::Object> targetObj)
{
    return GetValidMethodInfo(targetObj, name, Oxbind::Array<System::Type>::New(0));
}
