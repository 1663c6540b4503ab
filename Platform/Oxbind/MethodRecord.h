// The part of a method record its invoker reads, and the invoke boundary inlined for callers that
// make the same call very often (a frame's update calls): no call into the run time between the
// caller and the method's invoker.
#pragma once

namespace System
{
class Object;
class Exception;
} // namespace System

// The full record (the run time's own); it derives from Oxbind::MethodInfoBase alone.
struct MethodInfo;
// The empty base every script object starts with (System::Object's address).
struct OxbindObject;

namespace Oxbind
{
struct MethodInfoBase;
using Invoker = System::Object* (*)(const MethodInfoBase* method, System::Object* self, void** params);
// Calls a parameterless instance method for its effect: no arguments to unpack, no result to box.
using EffectInvoker = void (*)(const MethodInfoBase* method, System::Object* self);

// The effect invoker of records without one of their own: `invoker` without arguments.
void InvokeForEffectThroughInvoker(const MethodInfoBase* method, System::Object* self);

// The part of a method record the invokers read.
struct MethodInfoBase
{
    Invoker invoker = nullptr;
    // Never null, so callers need no test; only for methods without parameters (a result is dropped).
    EffectInvoker effectInvoker = &InvokeForEffectThroughInvoker;
    alignas(16) unsigned char pointer[16] = {};
};

// A method record's invoke part: its only base, so both start at the same address.
inline const MethodInfoBase* InvokePartOf(const MethodInfo* method)
{
    return reinterpret_cast<const MethodInfoBase*>(method);
}

// Inside a catch block: the script exception for whatever was thrown.
System::Exception* CaughtScriptException();

// What oxbind_runtime_invoke does for an instance method without arguments and a receiver that is
// not null: a script exception stops here and comes back through `exception` (left alone otherwise).
inline OxbindObject* InvokeWithoutArguments(const MethodInfo* method, OxbindObject* receiver, System::Exception** exception)
{
    try
    {
        const MethodInfoBase* record = InvokePartOf(method);
        return reinterpret_cast<OxbindObject*>(record->invoker(record, reinterpret_cast<System::Object*>(receiver), nullptr));
    }
    catch (...)
    {
        *exception = CaughtScriptException();
        return nullptr;
    }
}

// The same call for its effect alone (a frame's update messages), through the record's effect
// invoker: nothing is marshalled and no result boxed. A script exception stops here and goes to
// `onException`, called inside the catch block so that the caller keeps nothing alive across it.
template <class OnException>
inline void InvokeForEffect(const MethodInfo* method, OxbindObject* receiver, OnException&& onException)
{
    const MethodInfoBase* record = InvokePartOf(method);
    try
    {
        record->effectInvoker(record, reinterpret_cast<System::Object*>(receiver));
    }
    catch (...)
    {
        onException(CaughtScriptException());
    }
}
} // namespace Oxbind
