// Apart from the folder's steps: starting the run time registers every internal call, so only
// programs that link the full binding table take it in (the builder program).

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Mono/MonoManager.h"
#include "Tools/DataBuilder/DataBuilder.h"

bool StartBuilderScripting()
{
    // A process that already runs scripts (a test's run time, with its own engine assembly) keeps
    // its run time: starting a second one would register every internal call again.
    const bool started = oxbind_domain_get() == nullptr;
    if (started)
        InitializeScriptingBackend();
    RegisterGameAssemblies();
    return started;
}
