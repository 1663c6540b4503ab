// The animation module's entry in the engine's module table. Its own file: test programs link the
// module registration stand-ins instead.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
// The animation internal calls live in the engine's global internal-call table.
void RegisterAnimationICallModule() {}
} // namespace

void RegisterModule_Animation()
{
    static ModuleRegistrationInfo info = {&RegisterAnimationClasses, &RegisterAnimationICallModule};
    RegisterModuleInfo(info);
    AddModuleClassRegistration(&RegisterAnimationClasses);
}
