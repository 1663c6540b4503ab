// Start-up of the run time, apart from the script manager: it registers every internal call, so
// only the programs that run scripts link it (with the binding table, Classes/Native).

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Argv.h"

void InitializeScriptingBackend()
{
    RegisterAllInternalCalls();
    oxbind_init("Oxbind Root Domain");
    oxbind_runtime_unhandled_exception_policy_set(0);
    oxbind_set_commandline_arguments(GetArgc(), GetArgv(), nullptr);
}
