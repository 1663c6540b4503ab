// QuarnEngine.Events.QuarnEventBase and the events: QuarnEvent<> (no arguments) and the abstract
// QuarnEvent<T0> to QuarnEvent<T0,T1,T2,T3>, which scripts derive concrete events from. An event is a
// serialized field of a component: its persistent calls are stored with it; run-time listeners are
// added while the game runs. A raise calls the persistent calls in stored order, then the listeners
// in the order added.
//
//     class SliderEvent : public QuarnEvent<float> { OXBIND_CLASS(SliderEvent, QuarnEvent<float>) };
//     m_OnValueChanged->AddListener(NewDelegate<QuarnAction<float>>(this, &Label::Show));
//     m_OnValueChanged->Invoke(0.5f);
#pragma once

#include "Scripts/QuarnEngine/Events/InvokableCall.h"
#include "Scripts/QuarnEngine/Events/PersistentCall.h"
#include "Scripts/QuarnEngine/ISerializationCallbackReceiver.h"

namespace QuarnEngine::Events
{
class QuarnEventBase : public System::Object, public ISerializationCallbackReceiver
{
    OXBIND_CLASS(QuarnEventBase, System::Object)
public:
    // "<full name> <full name>" of the run-time type.
    Ref<System::String> ToString() override;
    void OnBeforeSerialize() override {}
    // The persistent calls are built again on the next raise; run-time listeners stay.
    void OnAfterDeserialize() override;

    Ref<MethodInfo> FindMethod(Ref<PersistentCall> call);
    Ref<MethodInfo> FindMethod(Ref<System::String> name, Ref<System::Object> listener, PersistentListenerMode mode,
                               Ref<System::Type> argumentType);
    // The instance method of that name and parameter types found first walking up from the object's
    // class (private methods of base classes included); a candidate whose parameters are primitive
    // where the types are not (or the reverse) is passed over.
    static Ref<MethodInfo> GetValidMethodInfo(Ref<System::Object> obj, Ref<System::String> functionName,
                                              Ref<Oxbind::Array<System::Type>> argumentTypes);
    void AddCall(Ref<BaseInvokableCall> call);
    virtual Ref<BaseInvokableCall> GetDelegate(Ref<System::Object> target, Ref<MethodInfo> theFunction) = 0;

protected:
    QuarnEventBase();
    void RemoveListener(Ref<System::Object> targetObj, Ref<MethodInfo> method);
    void Invoke(Ref<Oxbind::Array<System::Object>> parameters);
    virtual Ref<MethodInfo> FindMethod_Impl(Ref<System::String> name, Ref<System::Object> targetObj) = 0;
    // A raise argument of a value type: the event's box, reused when it holds a value of that type
    // (listeners unbox it, so nothing keeps it), else a new one.
    static void StoreArgument(Oxbind::Array<System::Object>& arguments, int32_t index, Oxbind::TypeInfo* klass, const void* value);

private:
    void DirtyPersistentCalls();
    void RebuildPersistentCallsIfNeeded();

    Ref<InvokableCallList> m_Calls;
    Ref<PersistentCallGroup> m_PersistentCalls;
    Ref<System::String> m_TypeName;
    bool m_CallsDirty = true;
};

template <class... T>
class QuarnEvent;

template <>
class QuarnEvent<> : public QuarnEventBase
{
public:
    using Super = QuarnEventBase;
    using Super::Super;
    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<QuarnEvent>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    QuarnEvent();
    void AddListener(Ref<QuarnAction<>> call);
    void RemoveListener(Ref<QuarnAction<>> call);
    void Invoke();
    Ref<BaseInvokableCall> GetDelegate(Ref<System::Object> target, Ref<MethodInfo> theFunction) override;

protected:
    Ref<MethodInfo> FindMethod_Impl(Ref<System::String> name, Ref<System::Object> targetObj) override;

private:
    Ref<Oxbind::Array<System::Object>> m_InvokeArray;
};

namespace EventsInternal
{
// The definitions QuarnEvent`1 to QuarnEvent`4.
Oxbind::TypeInfo* EventDefinition(int arity);
Ref<Oxbind::Array<System::Type>> TypesOf(std::initializer_list<Oxbind::TypeInfo*> classes);
} // namespace EventsInternal

// The common part of QuarnEvent<T0...>: its argument array, method search and call records.
template <class Derived, class... T>
class QuarnEventOf : public QuarnEventBase
{
public:
    using Super = QuarnEventBase;
    using Super::Super;
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    Ref<BaseInvokableCall> GetDelegate(Ref<System::Object> target, Ref<MethodInfo> theFunction) override
    {
        return Oxbind::New<InvokableCall<T...>>(target, theFunction);
    }

protected:
    QuarnEventOf() : QuarnEventBase() { m_InvokeArray = Oxbind::Array<System::Object>::New(int32_t(sizeof...(T))); }
    Ref<MethodInfo> FindMethod_Impl(Ref<System::String> name, Ref<System::Object> targetObj) override
    {
        return GetValidMethodInfo(targetObj, name, EventsInternal::TypesOf({Oxbind::ClassOf<T>::Get()...}));
    }
    template <size_t I, class A>
    void Store(const A& value)
    {
        if constexpr (Oxbind::IsRefType<A>::value)
            (*m_InvokeArray)[int32_t(I)] = Ref<System::Object>(value);
        else
            StoreArgument(*m_InvokeArray, int32_t(I), Oxbind::ClassOf<A>::Get(), &value);
    }
    // The records of the instance: its argument array. The overrides above are C++'s own; the
    // records keep the base's abstract slots for them, which nothing looks up.
    static void BindCommon(Oxbind::ClassBuilder<Derived>& c)
    {
        using Member = Ref<Oxbind::Array<System::Object>> Derived::*;
        c.Abstract();
        c.Field("m_InvokeArray", static_cast<Member>(&QuarnEventOf::m_InvokeArray), Oxbind::Access::Private).ReadOnly().NotSerialized();
    }

    Ref<Oxbind::Array<System::Object>> m_InvokeArray;
};

template <class T0>
class QuarnEvent<T0> : public QuarnEventOf<QuarnEvent<T0>, T0>
{
    using Base = QuarnEventOf<QuarnEvent<T0>, T0>;

public:
    using Base::Base;
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class =
            Oxbind::Internal::DeclareGenericTemplate<QuarnEvent>(EventsInternal::EventDefinition(1), {Oxbind::ClassOf<T0>::Get()});
        return s_Class;
    }
    static void Bind(Oxbind::ClassBuilder<QuarnEvent>& c)
    {
        Base::BindCommon(c);
        c.Method("AddListener", &QuarnEvent::AddListener);
        c.Method("RemoveListener", Oxbind::Overload<void(Ref<QuarnAction<T0>>)>(&QuarnEvent::RemoveListener));
        c.Method("Invoke", Oxbind::Overload<void(Oxbind::ElementOf<T0>)>(&QuarnEvent::Invoke));
    }

    void AddListener(Ref<QuarnAction<T0>> call) { this->AddCall(Oxbind::New<InvokableCall<T0>>(call)); }
    // Every run-time listener of that delegate's target and method (System.NullReferenceException for null).
    void RemoveListener(Ref<QuarnAction<T0>> call) { QuarnEventBase::RemoveListener(call->get_Target(), call->get_Method()); }
    void Invoke(Oxbind::ElementOf<T0> arg0)
    {
        this->template Store<0>(arg0);
        QuarnEventBase::Invoke(this->m_InvokeArray);
    }

protected:
    QuarnEvent() = default;
};

template <class T0, class T1>
class QuarnEvent<T0, T1> : public QuarnEventOf<QuarnEvent<T0, T1>, T0, T1>
{
    using Base = QuarnEventOf<QuarnEvent<T0, T1>, T0, T1>;

public:
    using Base::Base;
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::DeclareGenericTemplate<QuarnEvent>(
            EventsInternal::EventDefinition(2), {Oxbind::ClassOf<T0>::Get(), Oxbind::ClassOf<T1>::Get()});
        return s_Class;
    }
    static void Bind(Oxbind::ClassBuilder<QuarnEvent>& c) { Base::BindCommon(c); }

protected:
    QuarnEvent() = default;
};

template <class T0, class T1, class T2>
class QuarnEvent<T0, T1, T2> : public QuarnEventOf<QuarnEvent<T0, T1, T2>, T0, T1, T2>
{
    using Base = QuarnEventOf<QuarnEvent<T0, T1, T2>, T0, T1, T2>;

public:
    using Base::Base;
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::DeclareGenericTemplate<QuarnEvent>(
            EventsInternal::EventDefinition(3), {Oxbind::ClassOf<T0>::Get(), Oxbind::ClassOf<T1>::Get(), Oxbind::ClassOf<T2>::Get()});
        return s_Class;
    }
    static void Bind(Oxbind::ClassBuilder<QuarnEvent>& c) { Base::BindCommon(c); }

protected:
    QuarnEvent() = default;
};

template <class T0, class T1, class T2, class T3>
class QuarnEvent<T0, T1, T2, T3> : public QuarnEventOf<QuarnEvent<T0, T1, T2, T3>, T0, T1, T2, T3>
{
    using Base = QuarnEventOf<QuarnEvent<T0, T1, T2, T3>, T0, T1, T2, T3>;

public:
    using Base::Base;
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::DeclareGenericTemplate<QuarnEvent>(
            EventsInternal::EventDefinition(4),
            {Oxbind::ClassOf<T0>::Get(), Oxbind::ClassOf<T1>::Get(), Oxbind::ClassOf<T2>::Get(), Oxbind::ClassOf<T3>::Get()});
        return s_Class;
    }
    static void Bind(Oxbind::ClassBuilder<QuarnEvent>& c) { Base::BindCommon(c); }

protected:
    QuarnEvent() = default;
};
} // namespace QuarnEngine::Events
