// Least forms of what the engine's object model, settings and level loading call in subsystems
// that have no library yet, so the player program links production code only. Each acts on an
// empty module (no animation bindings exist in the data the builder writes) and goes when its issue
// lands: the optional modules with their own issues (terrain, navigation and UI in a later
// batch). The data builder compiles this file too.

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Modules/ModuleRegistration.h"

void GenericAnimationBindingCache::RegisterIAnimationBinding(int, int, IAnimationBinding*) {}
GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache cache;
    return cache;
}
void RegisterModule_Navigation() {}
void RegisterModule_Terrain() {}
