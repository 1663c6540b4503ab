#pragma once

// Declarations of the built-in resources and of unloading unused assets, which the resources and
// unloading work of this same stage builds beside start-up and level completion; their real headers
// (Runtime/Misc/ResourceManager.h, Runtime/Misc/GarbageCollectSharedAssets.h) take this one's place.

#include <string>

class Object;

class BuiltinResourceManager
{
public:
    static void InitializeAllResources();
    Object* GetResource(int classID, const std::string& name);
};
BuiltinResourceManager& GetBuiltinResourceManager();

// Destroys every loaded object nothing in use refers to; with script references counted as roots.
void GarbageCollectSharedAssets(bool includeScriptReferences);
