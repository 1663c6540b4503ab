// System.Action<T>: the class library's one-argument delegate with no result. Every instance shares
// one C++ body; its record is the closed generic instance, made on first use.
//
//     Ref<Action<bool>> done = NewDelegate<Action<bool>>(&OnDone);
//     done->Invoke(true);
#pragma once

#include "Platform/Oxbind/Delegate.h"

namespace System
{
class Action1Body : public MulticastDelegate
{
    OXBIND_SHARED_GENERIC_BODY(Action1Body, MulticastDelegate)
public:
    // The definition "Action`1".
    static Oxbind::TypeInfo* Definition();
};

template <class T>
class Action final : public Action1Body
{
public:
    using Action1Body::Action1Body;
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::CloseGeneric(Definition(), {Oxbind::ClassOf<T>::Get()});
        return s_Class;
    }
    void Invoke(Oxbind::ElementOf<T> value) { InvokeTyped<void>(value); }
};
} // namespace System
