// The start-up table of internal calls for programs without the player: the engine areas alone
// (the player's own calls, Classes/Native/PlayerBindings.cpp, need the player and the shell).
#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterAllStrippedInternalCalls()
{
    RegisterEngineInternalCalls();
}
