// QuarnEngine.SetupCoroutine: calls of script methods by name through reflection, which the engine
// uses when it cannot pass a SendMessage or StartCoroutine argument to the method itself.
#pragma once

#include "Platform/Oxbind/Type.h"

namespace QuarnEngine
{
using Oxbind::Ref;

class SetupCoroutine : public System::Object
{
    OXBIND_CLASS(SetupCoroutine, System::Object)
public:
    // The public or non-public instance method `name` of the behaviour's class that takes `variable`
    // (no parameters for null); what it returns. An exception of the method comes back wrapped in
    // System.Reflection.TargetInvocationException; System.MissingMethodException when none fits.
    static Ref<System::Object> InvokeMember(Ref<System::Object> behaviour, Ref<System::String> name, Ref<System::Object> variable);
    // The same for a static method of `klass`.
    static Ref<System::Object> InvokeStatic(Ref<System::Type> klass, Ref<System::String> name, Ref<System::Object> variable);
};
} // namespace QuarnEngine
