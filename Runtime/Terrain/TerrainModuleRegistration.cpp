// The terrain module's entry in the engine's module table. Its own file: test programs link the
// module registration stand-ins instead.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Terrain/TerrainManager.h"

namespace
{
// The terrain internal calls live in the engine's global internal-call table.
void RegisterTerrainICallModule() {}
} // namespace

void RegisterModule_Terrain()
{
    static ModuleRegistrationInfo info = {&RegisterTerrainClasses, &RegisterTerrainICallModule};
    RegisterModuleInfo(info);
    AddModuleClassRegistration(&RegisterTerrainClasses);
}
