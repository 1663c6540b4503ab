/*
 * Calls a method by name through reflection, on an object or on a type, with at most one argument.
 * Both entry points build the argument array the same way and return whatever the method returns.
 */
#include "Scripts/QuarnEngine/SetupCoroutine.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Reflection.h"

using Oxbind::ClassBuilder;
using System::Reflection::BindingFlags;

namespace
{
// InvokeMethod | Public | NonPublic | Instance, and the same with Static.
constexpr BindingFlags kInstanceMethod = static_cast<BindingFlags>(308);
// Differs from the instance set in one flag: 256 + 32 + 16 + 8 = 312, where Instance would add 4
// instead of 8 and give 308.
constexpr BindingFlags kStaticMethod = static_cast<BindingFlags>(312);

Oxbind::Ref<Oxbind::Array<System::Object>> ArgumentsOf(Oxbind::Ref<System::Object> variable)
{
    // A null variable means a call without arguments, so a null cannot be passed on as the single
    // argument.
    if (variable == nullptr)
        return nullptr;
    return Oxbind::Array<System::Object>::New({variable});
}
} // namespace

OXBIND_DEFINE_CLASS(QuarnEngine, SetupCoroutine)
void QuarnEngine::SetupCoroutine::Bind(ClassBuilder<SetupCoroutine>& c)
{
    c.Method("InvokeMember", &SetupCoroutine::InvokeMember);
    c.Method("InvokeStatic", &SetupCoroutine::InvokeStatic);
}

Oxbind::Ref<System::Object> QuarnEngine::SetupCoroutine::InvokeMember(Ref<System::Object> behaviour, Ref<System::String> name,
                                                                      Ref<System::Object> variable)
{
    Ref<Oxbind::Array<System::Object>> args = ArgumentsOf(variable);
    // The lookup starts from the object's run-time type, so methods of a derived script class are
    // found.
    return behaviour->GetType()->InvokeMember(name, kInstanceMethod, nullptr, behaviour, args);
}

Oxbind::Ref<System::Object> QuarnEngine::SetupCoroutine::InvokeStatic(Ref<System::Type> klass, Ref<System::String> name,
                                                                      Ref<System::Object> variable)
{
    Ref<Oxbind::Array<System::Object>> args = ArgumentsOf(variable);
    // The target is null because a static method has no instance.
    return klass->InvokeMember(name, kStaticMethod, nullptr, nullptr, args);
}
