#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Mono/MonoManager.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/Tandrel/TandrelAssembly.h"
#include "Scripts/VX/VXAssembly.h"
#include "Tools/DataBuilder/DataBuilder.h"

bool StartBuilderScripting()
{
    // A process that already runs scripts (a test's run time, with its own engine assembly) keeps
    // its run time: starting a second one would register every internal call again.
    const bool started = oxbind_domain_get() == nullptr;
    if (started)
        InitializeScriptingBackend();
    // The first registration of a file name holds, so a running test engine assembly stays.
    oxbind_register_assembly(kQuarnEngineAssemblyName, &RegisterQuarnEngineAssembly);
    oxbind_register_assembly(kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly);
    oxbind_register_assembly(kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly);
    oxbind_register_assembly(kVXAssemblyName, &RegisterVXAssembly);
    oxbind_register_assembly(kTandrelAssemblyName, &RegisterTandrelAssembly);
    return started;
}
