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

// An instance method without parameters that returns nothing, bound to one receiver: the plain
// function the call reaches (a virtual method resolved for the receiver's class) and the receiver
// as that function takes it. Calling `function(receiver)` does what the invoker does for that
// receiver, so a caller making the same call every frame resolves it once.
struct DirectCall
{
    void (*function)(void* receiver) = nullptr;
    void* receiver = nullptr;
};
using DirectResolver = DirectCall (*)(const MethodInfoBase* method, System::Object* self);

// The part of a method record the invokers read.
struct MethodInfoBase
{
    Invoker invoker = nullptr;
    // Null where the method has no direct form (parameters, a result, static, an interface's).
    DirectResolver resolveDirect = nullptr;
    alignas(16) unsigned char pointer[16] = {};
};

// A method record's invoke part: its only base, so both start at the same address.
inline const MethodInfoBase* InvokePartOf(const MethodInfo* method)
{
    return reinterpret_cast<const MethodInfoBase*>(method);
}

// Inside a catch block: the script exception for whatever was thrown.
System::Exception* CaughtScriptException();

// The direct form of `method` for a receiver that is not null; empty (null function) where the
// method has none and must go through InvokeWithoutArguments.
inline DirectCall ResolveDirectCall(const MethodInfo* method, OxbindObject* receiver)
{
    const MethodInfoBase* record = InvokePartOf(method);
    if (record->resolveDirect == nullptr)
        return DirectCall();
    return record->resolveDirect(record, reinterpret_cast<System::Object*>(receiver));
}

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
} // namespace Oxbind
