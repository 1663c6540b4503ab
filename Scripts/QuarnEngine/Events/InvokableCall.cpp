/*
 * Implements the records that events use to call their listeners, and the list that runs them. A
 * record built from a target and a method binds a delegate once, in its constructor, and later
 * raises go through that delegate. InvokableCallList::Invoke copies the persistent and run-time
 * records into the execution list and calls each in turn; a record with arguments checks and
 * unpacks them first, while a cached one substitutes its stored argument. The generic bodies learn
 * their type arguments from the class of the object itself, so that class must be in place before
 * their constructors run.
 */
#include "Scripts/QuarnEngine/Events/InvokableCall.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/Object.h"
#include "Scripts/QuarnEngine/QuarnString.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::New;
using Oxbind::Ref;
using Oxbind::TypeInfo;
using namespace QuarnEngine::Events;
using Oxbind::operator""_s;

namespace
{
bool IsValueClass(TypeInfo* klass)
{
    return oxbind_class_is_valuetype(klass);
}

// The QuarnAction of the call record's own type arguments.
TypeInfo* ActionClassOf(const System::Object* call)
{
    TypeInfo* arguments[4];
    const int count = Oxbind::Internal::GenericArgumentCount(call);
    for (int i = 0; i < count; ++i)
        arguments[i] = Oxbind::Internal::GenericArgumentOf(call, i);
    return Oxbind::Internal::CloseGeneric(EventsInternal::ActionDefinition(count), arguments, count);
}
} // namespace

// ---- BaseInvokableCall ------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine::Events, BaseInvokableCall)
void BaseInvokableCall::Bind(ClassBuilder<BaseInvokableCall>& c)
{
    c.Abstract("Invoke", &BaseInvokableCall::Invoke);
    c.Abstract("Find", &BaseInvokableCall::Find);
}

// Runs before the derived constructors bind their delegate, so CreateDelegate is not reached with
// a null. The target is required even when the method is static. Constructors that take a
// ready-made action use the default base constructor and skip these checks.
BaseInvokableCall::BaseInvokableCall(Ref<System::Object> target, Ref<MethodInfo> function)
{
    if (target == nullptr)
        Oxbind::ThrowNew<System::ArgumentNullException>("target");
    if (function == nullptr)
        Oxbind::ThrowNew<System::ArgumentNullException>("function");
}

bool BaseInvokableCall::AllowInvoke(Ref<System::Delegate> delegate)
{
    return AllowInvoke(delegate.Get());
}

// A false result makes the callers skip the call silently; only a null delegate raises an
// exception.
bool BaseInvokableCall::AllowInvoke(System::Delegate* delegate)
{
    if (delegate == nullptr)
        Oxbind::Internal::ThrowNullReference();
    return delegate->IsStaticOrHasTarget();
}

// Null passes even when the expected class is a value type, so in that case it travels on to
// UnboxValue in InvokableCallBody::Invoke.
void BaseInvokableCall::ThrowOnInvalidArg(System::Object* arg, TypeInfo* expected)
{
    if (arg == nullptr || Oxbind::Internal::IsInstance(arg, expected))
        return;
    Ref<System::String> message = QuarnString::Format(
        "Passed argument 'args[0]' is of the wrong type. Type:{0} Expected:{1}"_s,
        Oxbind::Array<System::Object>::New({arg->GetType()->get_FullName(), Oxbind::TypeOf(expected)->get_FullName()}));
    Oxbind::ThrowNew<System::ArgumentException>(message, Ref<System::String>());
}

// ---- InvokableCall<> --------------------------------------------------------------------------------

TypeInfo* InvokableCall<>::StaticClass()
{
    static TypeInfo* const s_Class = Oxbind::Internal::DeclareClass<InvokableCall<>>("QuarnEngine::Events", "InvokableCall");
    return s_Class;
}

void InvokableCall<>::Bind(ClassBuilder<InvokableCall<>>& c)
{
    c.Field("Delegate", &InvokableCall::Delegate, Access::Private);
    c.Constructor<Ref<System::Object>, Ref<MethodInfo>>();
    c.Override("Invoke", &InvokableCall::Invoke);
    c.Override("Find", &InvokableCall::Find);
}

InvokableCall<>::InvokableCall(Ref<System::Object> target, Ref<MethodInfo> theFunction) : BaseInvokableCall(target, theFunction)
{
    Delegate = Oxbind::Cast<QuarnAction<>>(System::Delegate::CreateDelegate(Oxbind::TypeOf<QuarnAction<>>(), target, theFunction));
}

// The argument array is ignored, so its length and contents do not matter here.
void InvokableCall<>::Invoke(Ref<Oxbind::Array<System::Object>>)
{
    if (AllowInvoke(Delegate))
        Delegate->Invoke();
}

// Both parts must match, because one object can have several of its methods registered, and one
// method can be registered for several objects.
bool InvokableCall<>::Find(Ref<System::Object> targetObj, Ref<MethodInfo> method)
{
    return Delegate->get_Target() == targetObj && Delegate->get_Method() == method;
}

// ---- InvokableCall<T1...> ---------------------------------------------------------------------------

void InvokableCallBody::Bind(ClassBuilder<InvokableCallBody>& c)
{
    c.Field("Delegate", &InvokableCallBody::Delegate, Access::Private);
    c.Constructor<Ref<System::Object>, Ref<MethodInfo>>();
    c.Override("Invoke", &InvokableCallBody::Invoke);
    c.Override("Find", &InvokableCallBody::Find);
}

// The unused element 0 lets the arity serve directly as the index, so callers must pass 1 to 4.
// The first call declares all four definitions together, whichever one was asked for.
TypeInfo* InvokableCallBody::Definition(int arity)
{
    static TypeInfo* const s_Definitions[] = {
        nullptr,
        Oxbind::Internal::DeclareSharedGeneric<InvokableCallBody>("QuarnEngine::Events", "InvokableCall`1", 1, BaseInvokableCall::StaticClass()),
        Oxbind::Internal::DeclareSharedGeneric<InvokableCallBody>("QuarnEngine::Events", "InvokableCall`2", 2, BaseInvokableCall::StaticClass()),
        Oxbind::Internal::DeclareSharedGeneric<InvokableCallBody>("QuarnEngine::Events", "InvokableCall`3", 3, BaseInvokableCall::StaticClass()),
        Oxbind::Internal::DeclareSharedGeneric<InvokableCallBody>("QuarnEngine::Events", "InvokableCall`4", 4, BaseInvokableCall::StaticClass()),
    };
    return s_Definitions[arity];
}

// The argument types are not known at compile time here, so the delegate is held as a plain
// MulticastDelegate and its exact class comes from ActionClassOf.
InvokableCallBody::InvokableCallBody(Ref<System::Object> target, Ref<MethodInfo> theFunction) : BaseInvokableCall(target, theFunction)
{
    Delegate = Oxbind::Cast<System::MulticastDelegate>(
        System::Delegate::CreateDelegate(Oxbind::TypeOf(ActionClassOf(this)), target, theFunction));
}

// Works in stages: count, types, permission, then unpacking. A wrong argument therefore raises an
// exception even when AllowInvoke would have skipped the call.
void InvokableCallBody::Invoke(Ref<Oxbind::Array<System::Object>> args)
{
    const int32_t count = Oxbind::Internal::GenericArgumentCount(this);
    // The length must match exactly; surplus arguments are refused too. A record with two type
    // arguments given an array of one reports an expected size of 2.
    if (args->get_Length() != count)
    {
        std::string message = "Passed argument 'args' is invalid size. Expected size is " + std::to_string(count);
        Oxbind::ThrowNew<System::ArgumentException>(System::String::New(message), Ref<System::String>());
    }
    TypeInfo* types[4];
    System::Object* values[4];
    // All arguments are checked before the listener runs, so a bad last argument cannot leave a
    // call half done. The types and values are kept for the unpacking loop below.
    for (int32_t i = 0; i < count; ++i)
    {
        types[i] = Oxbind::Internal::GenericArgumentOf(this, i);
        values[i] = (*args)[i].GetObject();
        ThrowOnInvalidArg(values[i], types[i]);
    }
    if (!AllowInvoke(Delegate.Get()))
        return;
    void* params[4];
    // The delegate takes one pointer per parameter: for a value type the unboxed data, for a
    // reference type the object itself. Passing the box for a value type would hand over the wrong
    // pointer.
    for (int32_t i = 0; i < count; ++i)
        params[i] = IsValueClass(types[i]) ? Oxbind::Internal::UnboxValue(values[i], types[i]) : values[i];
    Delegate->InvokeWithParams(params);
}

bool InvokableCallBody::Find(Ref<System::Object> targetObj, Ref<MethodInfo> method)
{
    return Delegate->get_Target() == targetObj && Delegate->get_Method() == method;
}

// ---- CachedInvokableCall<T> -------------------------------------------------------------------------

void CachedInvokableCallBody::Bind(ClassBuilder<CachedInvokableCallBody>& c)
{
    c.Field("m_Arg1", &CachedInvokableCallBody::m_Arg1, Access::Private).ReadOnly();
    c.Constructor<Ref<QuarnEngine::Object>, Ref<MethodInfo>, Oxbind::GenericArgument<0>>();
    c.Override("Invoke", &CachedInvokableCallBody::Invoke);
}

// The parent is the open one-argument definition, so a cached record over T derives from the call
// record over the same T. Asking for it inside the initialiser ensures that it is declared first.
TypeInfo* CachedInvokableCallBody::Definition()
{
    static TypeInfo* const s_Class = Oxbind::Internal::DeclareSharedGeneric<CachedInvokableCallBody>(
        "QuarnEngine::Events", "CachedInvokableCall`1", 1, nullptr, InvokableCallBody::Definition(1));
    return s_Class;
}

// The argument is stored once the record is constructed: its class, which says how to box it, is
// read from the object.
CachedInvokableCallBody::CachedInvokableCallBody(Ref<QuarnEngine::Object> target, Ref<MethodInfo> theFunction, Oxbind::GenericValue argument)
    : CachedInvokableCallBody(target, theFunction, Ref<System::Object>())
{
    (*m_Arg1)[0] = Ref<System::Object>::FromObject(Oxbind::Internal::GenericValueToObject(Oxbind::Internal::GenericArgumentOf(this, 0), argument));
}

// The array always has exactly one element, even for a null argument, which matches the single
// type argument that InvokableCallBody::Invoke counts. The public constructor passes null as a
// placeholder and then overwrites element 0.
CachedInvokableCallBody::CachedInvokableCallBody(Ref<QuarnEngine::Object> target, Ref<MethodInfo> theFunction, Ref<System::Object> argument)
    : InvokableCallBody(Ref<System::Object>(target), theFunction), m_Arg1(Oxbind::Array<System::Object>::New({argument}))
{
}

// Swaps in the stored array and reuses the base path, so the count and type checks still run on
// each raise. The same array serves every raise, with no new boxing.
void CachedInvokableCallBody::Invoke(Ref<Oxbind::Array<System::Object>>)
{
    InvokableCallBody::Invoke(m_Arg1);
}

// ---- InvokableCallList ------------------------------------------------------------------------------

OXBIND_DEFINE_CLASS(QuarnEngine::Events, InvokableCallList)
void InvokableCallList::Bind(ClassBuilder<InvokableCallList>& c)
{
    c.Field("m_PersistentCalls", &InvokableCallList::m_PersistentCalls, Access::Private).ReadOnly();
    c.Field("m_RuntimeCalls", &InvokableCallList::m_RuntimeCalls, Access::Private).ReadOnly();
    c.Field("m_ExecutingCalls", &InvokableCallList::m_ExecutingCalls, Access::Private).ReadOnly();
    c.Method("AddPersistentInvokableCall", &InvokableCallList::AddPersistentInvokableCall);
    c.Method("AddListener", &InvokableCallList::AddListener);
    c.Method("RemoveListener", &InvokableCallList::RemoveListener);
    c.Method("ClearPersistent", &InvokableCallList::ClearPersistent);
    c.Method("Invoke", &InvokableCallList::Invoke);
}

InvokableCallList::InvokableCallList()
    : m_PersistentCalls(New<System::Collections::Generic::List<BaseInvokableCall>>()),
      m_RuntimeCalls(New<System::Collections::Generic::List<BaseInvokableCall>>()),
      m_ExecutingCalls(New<System::Collections::Generic::List<BaseInvokableCall>>())
{
}

void InvokableCallList::AddPersistentInvokableCall(Ref<BaseInvokableCall> call)
{
    m_PersistentCalls->Add(call);
}

void InvokableCallList::AddListener(Ref<BaseInvokableCall> call)
{
    m_RuntimeCalls->Add(call);
}

// Walks backwards because RemoveAt shifts the later elements down. With calls A, A, B, a forward
// loop removing A at index 0 would move the second A there and step past it.
void InvokableCallList::RemoveListener(Ref<System::Object> targetObj, Ref<MethodInfo> method)
{
    for (int32_t i = m_RuntimeCalls->get_Count() - 1; i >= 0; --i)
        if ((*m_RuntimeCalls)[i]->Find(targetObj, method))
            m_RuntimeCalls->RemoveAt(i);
}

// Run-time listeners stay registered, and a raise in progress keeps running its own copies from
// the execution list.
void InvokableCallList::ClearPersistent()
{
    m_PersistentCalls->Clear();
}

// With two persistent calls and three listeners, an outer raise uses positions 0 to 4. A raise
// made inside one of them starts at 5 and trims the list back to 5 before returning, so the outer
// range is unchanged.
void InvokableCallList::Invoke(Ref<Oxbind::Array<System::Object>> parameters)
{
    System::Collections::Generic::List<BaseInvokableCall>& executing = *m_ExecutingCalls;
    const int32_t start = executing.get_Count();
    executing.AddRange(m_PersistentCalls);
    executing.AddRange(m_RuntimeCalls);
    const int32_t end = executing.get_Count();
    // This raise's snapshot comes off whatever happens; a nested raise has taken its own off already.
    struct Snapshot
    {
        System::Collections::Generic::List<BaseInvokableCall>& list;
        int32_t start;
        // Removes everything from start onwards, which also drops the references that kept records
        // alive if they were unregistered during the raise.
        ~Snapshot() { list.RemoveRange(start, list.get_Count() - start); }
    } snapshot{executing, start};
    // Elements are looked up by index on each pass because a nested raise may grow the list and
    // move its storage. If a listener throws, the remaining ones are not called and the exception
    // goes on to the caller.
    for (int32_t i = start; i < end; ++i)
        executing[i]->Invoke(parameters);
}
