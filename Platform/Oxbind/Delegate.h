// System.Delegate and System.MulticastDelegate: a method record bound to its target (closed), to no
// target (static), or taking the target as its first argument (open instance), and the ordered
// invocation lists that Combine makes.
//
// A delegate class derives from MulticastDelegate, adds no fields and registers its signature with
// `c.DelegateInvoke<R, A...>()`; its typed Invoke calls InvokeTyped. Delegates are made by reflection
// (Delegate::CreateDelegate) or from C++ functions (NewDelegate.h):
//
//     class Handler final : public MulticastDelegate                    // public delegate void Handler(float value);
//     {
//         OXBIND_CLASS(Handler, MulticastDelegate)
//     public:
//         void Invoke(float value) { InvokeTyped<void>(value); }
//     };
//     Handler::Bind(c) { c.Sealed(); c.DelegateInvoke<void, float>(); }
//
//     m_OnChange = Delegate::Combine<Handler>(m_OnChange, NewDelegate<Handler>(this, &Ball::Changed));  // onChange += Changed;
//     if (m_OnChange != nullptr) m_OnChange->Invoke(2.0f);                                               // onChange(2f);
//
// Invoking calls the members of an invocation list in the order they were combined; an exception
// leaves the rest uncalled. Invoking allocates nothing unless the method returns a value type.
#pragma once

#include "Platform/Oxbind/Array.h"

namespace System
{
class Type;
namespace Reflection
{
class MethodInfo;
}

class Delegate : public Object
{
    OXBIND_CLASS(Delegate, Object)
public:
    // The target of a closed delegate (of the last one of a list); null for a static or open one.
    Oxbind::Ref<Object> get_Target();
    // The method (of the last delegate of a list).
    Oxbind::Ref<Reflection::MethodInfo> get_Method();
    // Delegates of one class with the same targets and methods (lists: element by element).
    bool Equals(Oxbind::Ref<Object> other) override;
    int32_t GetHashCode() override;
    Oxbind::Ref<Oxbind::Array<Delegate>> GetInvocationList();

    // A delegate of `type` calling `method`: closed over `firstArgument` for an instance method with
    // Invoke's parameters; open when the instance method has one parameter less than Invoke (whose
    // first parameter then takes the instance; `firstArgument` must be null); for a static method
    // with Invoke's parameters, `firstArgument` must be null. A method that does not fit raises
    // System.ArgumentException.
    static Oxbind::Ref<Delegate> CreateDelegate(Oxbind::Ref<Type> type, Oxbind::Ref<Object> firstArgument,
                                                Oxbind::Ref<Reflection::MethodInfo> method);
    // `a + b`: the invocation list of a followed by that of b; null stays out. Delegates of different
    // classes raise System.ArgumentException.
    static Oxbind::Ref<Delegate> Combine(Oxbind::Ref<Delegate> a, Oxbind::Ref<Delegate> b);
    // `source - value`: the last occurrence of value's invocation list in source's removed; null when
    // nothing is left, source itself when value does not occur.
    static Oxbind::Ref<Delegate> Remove(Oxbind::Ref<Delegate> source, Oxbind::Ref<Delegate> value);
    template <class D>
    static Oxbind::Ref<D> Combine(Oxbind::Ref<D> a, Oxbind::Ref<D> b)
    {
        return Oxbind::Ref<D>::FromObject(Combine(Oxbind::Ref<Delegate>(a), Oxbind::Ref<Delegate>(b)).GetObject());
    }
    template <class D>
    static Oxbind::Ref<D> Remove(Oxbind::Ref<D> source, Oxbind::Ref<D> value)
    {
        return Oxbind::Ref<D>::FromObject(Remove(Oxbind::Ref<Delegate>(source), Oxbind::Ref<Delegate>(value)).GetObject());
    }

    // Calls the invocation list with arguments as method invokers take them (a pointer to each value,
    // the object itself for a reference); the last call's result, boxed.
    Object* InvokeWithParams(void** params);
    // The record of the method (of the last delegate of a list).
    ::MethodInfo* MethodRecord() const { return m_Method; }
    Object* TargetObject() const { return m_Target.GetObject(); }
    bool IsStaticOrHasTarget() const;

    // Binds a new delegate object of a delegate class (NewDelegate.h, CreateDelegate); checks that
    // the method fits the class's Invoke (System.ArgumentException otherwise).
    static Oxbind::Ref<Delegate> Make(Oxbind::TypeInfo* delegateClass, Oxbind::Ref<Object> target, ::MethodInfo* method);

protected:
    template <class R, class... A>
    R InvokeTyped(A... args)
    {
        void* params[sizeof...(A) + 1] = {ParameterOf(args)...};
        Object* result = InvokeWithParams(params);
        if constexpr (!std::is_void_v<R>)
        {
            if constexpr (Oxbind::IsRefType<R>::value)
                return R::FromObject(result);
            else
                return Oxbind::Unbox<R>(Oxbind::Ref<Object>::FromObject(result));
        }
        else
            (void)result;
    }

private:
    template <class A>
    static void* ParameterOf(A& value)
    {
        if constexpr (Oxbind::IsRefType<A>::value)
            return value.GetObject();
        else
            return &value;
    }
    Object* InvokeOne(void** params);

    Oxbind::Ref<Object> m_Target;
    ::MethodInfo* m_Method = nullptr; // records are never freed
    Oxbind::Ref<Oxbind::Array<Delegate>> m_InvocationList; // null for a single delegate
    bool m_Open = false;
};

class MulticastDelegate : public Delegate
{
    OXBIND_CLASS(MulticastDelegate, Delegate)
};
} // namespace System
