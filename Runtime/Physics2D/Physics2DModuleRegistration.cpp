// The 2D physics module's entry in the engine's module table. Its own file: test programs link the
// module registration stand-ins instead.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/Physics2DModule.h"

namespace
{
// The module's script bindings are registered with the engine's internal calls.
void RegisterPhysics2DICallModule() {}
} // namespace

void RegisterModule_Physics2D()
{
    static ModuleRegistrationInfo info = {&RegisterPhysics2DClasses, &RegisterPhysics2DICallModule};
    RegisterModuleInfo(info);
    AddModuleClassRegistration(&RegisterPhysics2DClasses);
}
