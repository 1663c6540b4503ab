// The UI module's entry in the engine's module table. Its own file: test programs link the module
// registration stand-ins instead.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/UIModule.h"

namespace
{
// The module's script bindings are registered with the engine's internal calls.
void RegisterUIICallModule() {}
} // namespace

void RegisterModule_UI()
{
    static ModuleRegistrationInfo info = {&RegisterUIClasses, &RegisterUIICallModule};
    RegisterModuleInfo(info);
    AddModuleClassRegistration(&RegisterUIClasses);
}
