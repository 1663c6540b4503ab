// Delegates of C++ functions: `NewDelegate<Handler>(this, &Ball::Changed)` is C#'s
// `new Handler(this.Changed)`, `NewDelegate<Handler>(&Ball::Reset)` a static method's. The method is
// the record the class registered for that function; a function the class does not register gets a
// record of its own (found by nothing else), so that Delegate.Method and the comparisons of
// delegates work the same. A function that does not fit the delegate's signature raises
// System.ArgumentException, as CreateDelegate does.
#pragma once

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Delegate.h"

namespace Oxbind
{
namespace Internal
{
// The record of `declaringClass` (or a base) for the function `d` describes; a new unlisted one when
// none is registered.
::MethodInfo* MethodRecordOf(TypeInfo* declaringClass, const MethodDecl& d);
} // namespace Internal

template <class D, class T, class F>
Ref<D> NewDelegate(const Ref<T>& target, F fn)
{
    using Fn = Internal::Function<F>;
    static_assert(!Fn::kStatic, "NewDelegate(target, fn): fn is a member function; a static one takes no target");
    static_assert(std::is_base_of_v<typename Fn::Class, T>, "the target must be an object of the function's class");
    TypeGetter types[Fn::kArity + 1] = {};
    Internal::MethodDecl d;
    Internal::DescribeFunction(fn, d, types);
    ::MethodInfo* method = Internal::MethodRecordOf(ClassOf<typename Fn::Class>::Get(), d);
    return Ref<D>::FromObject(System::Delegate::Make(ClassOf<D>::Get(), Ref<System::Object>(target), method).GetObject());
}

template <class D, class T, class F>
Ref<D> NewDelegate(T* target, F fn)
{
    return NewDelegate<D>(Ref<T>(target), fn);
}

template <class D, class F>
Ref<D> NewDelegate(F fn)
{
    using Fn = Internal::Function<F>;
    static_assert(Fn::kStatic, "NewDelegate(fn): fn is a static function; a member function needs its target");
    TypeGetter types[Fn::kArity + 1] = {};
    Internal::MethodDecl d;
    Internal::DescribeFunction(fn, d, types);
    return Ref<D>::FromObject(System::Delegate::Make(ClassOf<D>::Get(), nullptr, Internal::MethodRecordOf(nullptr, d)).GetObject());
}
} // namespace Oxbind
