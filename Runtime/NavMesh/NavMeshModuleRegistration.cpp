// The navigation module's entry in the engine's module table. Its own file: test programs link the
// module registration stand-ins instead.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/NavMeshModule.h"

namespace
{
// Navigation has no script bindings.
void RegisterNavmeshICallModule() {}
} // namespace

void RegisterModule_Navigation()
{
    static ModuleRegistrationInfo info = {&RegisterNavMeshClasses, &RegisterNavmeshICallModule};
    RegisterModuleInfo(info);
    AddModuleClassRegistration(&RegisterNavMeshClasses);
}
