#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"

void RegisterQuarnEngineUIAssembly(Oxbind::AssemblyBuilder& assembly)
{
    using namespace QuarnEngine::EventSystems;
    assembly.Class<UIBehaviour>();
}
