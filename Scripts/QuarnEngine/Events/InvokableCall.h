// The callable records of events: BaseInvokableCall, InvokableCall<> (no arguments),
// InvokableCall<T1> to InvokableCall<T1,T2,T3,T4> (check and unpack the raise's arguments),
// CachedInvokableCall<T> (replays a stored argument), and InvokableCallList, an event's store of
// built persistent calls, run-time listeners and the execution list of its raises.
//
// Every instance of a generic record shares one C++ body per arity, which reads its type arguments
// from its class: a persistent call of mode Object builds CachedInvokableCall<T> by reflection for any
// engine-object type T.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Reflection.h"
#include "Scripts/QuarnEngine/Events/QuarnAction.h"

namespace QuarnEngine
{
class Object;
}

namespace QuarnEngine::Events
{
using System::Reflection::MethodInfo;

class BaseInvokableCall : public System::Object
{
    OXBIND_CLASS(BaseInvokableCall, System::Object)
public:
    // Calls the listener with the raise's arguments.
    virtual void Invoke(Ref<Oxbind::Array<System::Object>> args) = 0;
    // Whether this record calls `method` on `targetObj`.
    virtual bool Find(Ref<System::Object> targetObj, Ref<MethodInfo> method) = 0;

protected:
    BaseInvokableCall() = default;
    // System.ArgumentNullException for a null target, then for a null function.
    BaseInvokableCall(Ref<System::Object> target, Ref<MethodInfo> function);
    // A static method or a target that is not a null reference (a destroyed engine object counts as
    // present); System.NullReferenceException for a null delegate.
    static bool AllowInvoke(Ref<System::Delegate> delegate);
    // A null argument or one of class T passes; otherwise System.ArgumentException "Passed argument
    // 'args[0]' is of the wrong type. Type:{0} Expected:{1}" whatever the position.
    // Raw pointers: a raise runs these once per call, and a Ref copy is checked where it lives.
    static void ThrowOnInvalidArg(System::Object* arg, Oxbind::TypeInfo* expected);
    static bool AllowInvoke(System::Delegate* delegate);
    template <class T>
    static void ThrowOnInvalidArg(Ref<System::Object> arg)
    {
        ThrowOnInvalidArg(arg.GetObject(), Oxbind::ClassOf<T>::Get());
    }
};

template <class... T>
class InvokableCall;

// Calls a QuarnAction<>; the raise's arguments are not looked at.
template <>
class InvokableCall<> : public BaseInvokableCall
{
public:
    using Super = BaseInvokableCall;
    using Super::Super;
    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<InvokableCall>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    InvokableCall(Ref<System::Object> target, Ref<MethodInfo> theFunction);
    explicit InvokableCall(Ref<QuarnAction<>> action) : Delegate(action) {}
    void Invoke(Ref<Oxbind::Array<System::Object>> args) override;
    bool Find(Ref<System::Object> targetObj, Ref<MethodInfo> method) override;

private:
    Ref<QuarnAction<>> Delegate;
};

// The body of InvokableCall<T1,...> with N type arguments: checks the count and the types of the
// arguments, then calls its delegate (a QuarnAction of the same arguments) with them unpacked.
class InvokableCallBody : public BaseInvokableCall
{
    OXBIND_SHARED_GENERIC_BODY(InvokableCallBody, BaseInvokableCall)
public:
    void Invoke(Ref<Oxbind::Array<System::Object>> args) override;
    bool Find(Ref<System::Object> targetObj, Ref<MethodInfo> method) override;
    // The definitions InvokableCall`1 to InvokableCall`4.
    static Oxbind::TypeInfo* Definition(int arity);
    InvokableCallBody(Ref<System::Object> target, Ref<MethodInfo> theFunction);

protected:
    InvokableCallBody() = default;
    // The callback as it is; a null one gives a record whose calls raise System.NullReferenceException.
    explicit InvokableCallBody(Ref<System::MulticastDelegate> callback) : Delegate(callback) {}

private:
    Ref<System::MulticastDelegate> Delegate;
};

template <class T1>
class InvokableCall<T1> : public InvokableCallBody
{
public:
    using InvokableCallBody::InvokableCallBody;
    InvokableCall(Ref<System::Object> target, Ref<MethodInfo> theFunction) : InvokableCallBody(target, theFunction) {}
    explicit InvokableCall(Ref<QuarnAction<T1>> callback) : InvokableCallBody(Ref<System::MulticastDelegate>(callback)) {}
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::CloseGeneric(Definition(1), {Oxbind::ClassOf<T1>::Get()});
        return s_Class;
    }
};

template <class T1, class T2>
class InvokableCall<T1, T2> : public InvokableCallBody
{
public:
    InvokableCall(Ref<System::Object> target, Ref<MethodInfo> theFunction) : InvokableCallBody(target, theFunction) {}
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class =
            Oxbind::Internal::CloseGeneric(Definition(2), {Oxbind::ClassOf<T1>::Get(), Oxbind::ClassOf<T2>::Get()});
        return s_Class;
    }
};

template <class T1, class T2, class T3>
class InvokableCall<T1, T2, T3> : public InvokableCallBody
{
public:
    InvokableCall(Ref<System::Object> target, Ref<MethodInfo> theFunction) : InvokableCallBody(target, theFunction) {}
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::CloseGeneric(
            Definition(3), {Oxbind::ClassOf<T1>::Get(), Oxbind::ClassOf<T2>::Get(), Oxbind::ClassOf<T3>::Get()});
        return s_Class;
    }
};

template <class T1, class T2, class T3, class T4>
class InvokableCall<T1, T2, T3, T4> : public InvokableCallBody
{
public:
    InvokableCall(Ref<System::Object> target, Ref<MethodInfo> theFunction) : InvokableCallBody(target, theFunction) {}
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::CloseGeneric(
            Definition(4),
            {Oxbind::ClassOf<T1>::Get(), Oxbind::ClassOf<T2>::Get(), Oxbind::ClassOf<T3>::Get(), Oxbind::ClassOf<T4>::Get()});
        return s_Class;
    }
};

// The body of CachedInvokableCall<T>: the method always receives the argument stored at
// construction (boxed once), whatever the raise passes.
class CachedInvokableCallBody : public InvokableCallBody
{
    OXBIND_SHARED_GENERIC_BODY(CachedInvokableCallBody, InvokableCallBody)
public:
    CachedInvokableCallBody(Ref<QuarnEngine::Object> target, Ref<MethodInfo> theFunction, Oxbind::GenericValue argument);
    void Invoke(Ref<Oxbind::Array<System::Object>> args) override;
    static Oxbind::TypeInfo* Definition();

protected:
    CachedInvokableCallBody() = default;
    // For the typed facade: the argument already as an object.
    CachedInvokableCallBody(Ref<QuarnEngine::Object> target, Ref<MethodInfo> theFunction, Ref<System::Object> argument);

private:
    Ref<Oxbind::Array<System::Object>> m_Arg1;
};

template <class T>
class CachedInvokableCall final : public CachedInvokableCallBody
{
public:
    CachedInvokableCall(Ref<QuarnEngine::Object> target, Ref<MethodInfo> theFunction, Oxbind::ElementOf<T> argument)
        : CachedInvokableCallBody(target, theFunction, Oxbind::ToObject(argument))
    {
    }
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::CloseGeneric(Definition(), {Oxbind::ClassOf<T>::Get()});
        return s_Class;
    }
};

class InvokableCallList : public System::Object
{
    OXBIND_CLASS(InvokableCallList, System::Object)
public:
    InvokableCallList();
    void AddPersistentInvokableCall(Ref<BaseInvokableCall> call);
    // The same record or an equal listener may be added any number of times.
    void AddListener(Ref<BaseInvokableCall> call);
    // Every run-time listener calling `method` on `targetObj`, repeated ones included.
    void RemoveListener(Ref<System::Object> targetObj, Ref<MethodInfo> method);
    void ClearPersistent();
    // Runs the built persistent calls, then the run-time listeners, from a snapshot taken when the
    // raise starts: a listener added or removed meanwhile counts from the next raise, and a raise
    // within a listener runs its own snapshot only. The snapshot lives at the end of the execution
    // list (which only grows to the deepest need) and is taken off whatever happens.
    void Invoke(Ref<Oxbind::Array<System::Object>> parameters);

private:
    Ref<System::Collections::Generic::List<BaseInvokableCall>> m_PersistentCalls;
    Ref<System::Collections::Generic::List<BaseInvokableCall>> m_RuntimeCalls;
    Ref<System::Collections::Generic::List<BaseInvokableCall>> m_ExecutingCalls;
};
} // namespace QuarnEngine::Events
