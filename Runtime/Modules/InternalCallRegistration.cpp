// Apart from the module table: only programs that start the scripting back end reach the binding
// table (Classes/Native), which needs most of the engine.
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterAllInternalCalls()
{
    RegisterAllStrippedInternalCalls();
    RegisterAllAvailableModuleICalls();
}
