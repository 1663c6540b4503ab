// The physics module's entry in the engine's module table. Its own file: test programs link the
// module registration stand-ins instead.

#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
// The physics internal calls live in the engine's global internal-call table.
void RegisterPhysicsICallModule() {}
} // namespace

void RegisterModule_Physics()
{
    static ModuleRegistrationInfo info = {&RegisterPhysicsClasses, &RegisterPhysicsICallModule};
    RegisterModuleInfo(info);
    AddModuleClassRegistration(&RegisterPhysicsClasses);
}
