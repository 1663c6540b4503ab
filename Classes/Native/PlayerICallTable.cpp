// The player's start-up table of internal calls: every area. Apart from the bindings so that test
// programs that run the player keep their own table and register the player's areas themselves.
#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterAllStrippedInternalCalls()
{
    RegisterEngineInternalCalls();
    RegisterPhysicsInternalCalls();
    RegisterUIInternalCalls();
    RegisterAnimationInternalCalls();
    RegisterPlayerInternalCalls();
}
