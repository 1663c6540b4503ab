// Recording stand-ins for the built-in resources and the unloading of unused assets, built by the
// resources and unloading work of the same stage (Runtime/Misc/SerializationIVNeighbours.h); they
// append to the call log, and GetResource answers what a test entered in the level-loading seam.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/SerializationIVNeighbours.h"
#include "Tests/Support/EngineCallLog.h"

namespace
{
BuiltinResourceManager gBuiltinResourceManager;
}

void BuiltinResourceManager::InitializeAllResources()
{
    RecordEngineCall("BuiltinResourceManager::InitializeAllResources");
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    for (const auto& entry : GetLevelLoadingSeam().builtinResources)
        if (entry.first.first == classID && entry.first.second == name)
            return Object::IDToPointerNoThreadCheck(entry.second);
    return nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    return gBuiltinResourceManager;
}

void GarbageCollectSharedAssets(bool includeScriptReferences)
{
    RecordEngineCall(std::string("GarbageCollectSharedAssets(") + (includeScriptReferences ? "true" : "false") + ")");
}
