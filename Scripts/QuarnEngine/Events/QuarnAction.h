// QuarnEngine.Events.QuarnAction and QuarnAction<T0> to QuarnAction<T0,T1,T2,T3>: the listener
// delegates of events. C++ writes the argument-less one QuarnAction<>. Every instance of a generic
// one shares one C++ body per arity; its record is the closed generic instance, made on first use
// (from C++ or by reflection), so the delegates of any argument types exist.
//
//     Ref<QuarnAction<float>> onValue = NewDelegate<QuarnAction<float>>(this, &Slider::OnValue);
//     onValue->Invoke(0.5f);
#pragma once

#include "Platform/Oxbind/Delegate.h"

namespace QuarnEngine::Events
{
using Oxbind::Ref;

template <class... T>
class QuarnAction;

// delegate void QuarnAction();
template <>
class QuarnAction<> final : public System::MulticastDelegate
{
public:
    using Super = System::MulticastDelegate;
    using Super::Super;
    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<QuarnAction>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    void Invoke() { InvokeTyped<void>(); }
};

// The bodies shared by the instances of each arity (records only through the facades below).
class QuarnAction1Body : public System::MulticastDelegate
{
    OXBIND_SHARED_GENERIC_BODY(QuarnAction1Body, System::MulticastDelegate)
public:
    static Oxbind::TypeInfo* Definition();
};
class QuarnAction2Body : public System::MulticastDelegate
{
    OXBIND_SHARED_GENERIC_BODY(QuarnAction2Body, System::MulticastDelegate)
public:
    static Oxbind::TypeInfo* Definition();
};
class QuarnAction3Body : public System::MulticastDelegate
{
    OXBIND_SHARED_GENERIC_BODY(QuarnAction3Body, System::MulticastDelegate)
public:
    static Oxbind::TypeInfo* Definition();
};
class QuarnAction4Body : public System::MulticastDelegate
{
    OXBIND_SHARED_GENERIC_BODY(QuarnAction4Body, System::MulticastDelegate)
public:
    static Oxbind::TypeInfo* Definition();
};

namespace EventsInternal
{
// The definitions QuarnAction`1 to QuarnAction`4.
Oxbind::TypeInfo* ActionDefinition(int arity);
} // namespace EventsInternal

template <class T0>
class QuarnAction<T0> final : public QuarnAction1Body
{
public:
    using QuarnAction1Body::QuarnAction1Body;
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::CloseGeneric(Definition(), {Oxbind::ClassOf<T0>::Get()});
        return s_Class;
    }
    void Invoke(Oxbind::ElementOf<T0> arg0) { InvokeTyped<void>(arg0); }
};

template <class T0, class T1>
class QuarnAction<T0, T1> final : public QuarnAction2Body
{
public:
    using QuarnAction2Body::QuarnAction2Body;
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class =
            Oxbind::Internal::CloseGeneric(Definition(), {Oxbind::ClassOf<T0>::Get(), Oxbind::ClassOf<T1>::Get()});
        return s_Class;
    }
    void Invoke(Oxbind::ElementOf<T0> arg0, Oxbind::ElementOf<T1> arg1) { InvokeTyped<void>(arg0, arg1); }
};

template <class T0, class T1, class T2>
class QuarnAction<T0, T1, T2> final : public QuarnAction3Body
{
public:
    using QuarnAction3Body::QuarnAction3Body;
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::CloseGeneric(
            Definition(), {Oxbind::ClassOf<T0>::Get(), Oxbind::ClassOf<T1>::Get(), Oxbind::ClassOf<T2>::Get()});
        return s_Class;
    }
    void Invoke(Oxbind::ElementOf<T0> arg0, Oxbind::ElementOf<T1> arg1, Oxbind::ElementOf<T2> arg2)
    {
        InvokeTyped<void>(arg0, arg1, arg2);
    }
};

template <class T0, class T1, class T2, class T3>
class QuarnAction<T0, T1, T2, T3> final : public QuarnAction4Body
{
public:
    using QuarnAction4Body::QuarnAction4Body;
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::CloseGeneric(
            Definition(),
            {Oxbind::ClassOf<T0>::Get(), Oxbind::ClassOf<T1>::Get(), Oxbind::ClassOf<T2>::Get(), Oxbind::ClassOf<T3>::Get()});
        return s_Class;
    }
    void Invoke(Oxbind::ElementOf<T0> arg0, Oxbind::ElementOf<T1> arg1, Oxbind::ElementOf<T2> arg2, Oxbind::ElementOf<T3> arg3)
    {
        InvokeTyped<void>(arg0, arg1, arg2, arg3);
    }
};
} // namespace QuarnEngine::Events
