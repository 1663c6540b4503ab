// Least forms of the shell's calls the settings managers make, until issue 29 (the main road) lets
// this program link the shell itself; the texture base and the LOD group manager come from the
// player's least forms (Classes/QuarnPlayer/PendingTextureModules.cpp), the screen manager from
// the platform layer. Script components register their animation binding with a cache that takes
// nothing until the animation core's library exists (a later batch).

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Graphics/ScreenManager.h"

void NotifyAutoOrientationChange() {}
void GenericAnimationBindingCache::RegisterIAnimationBinding(int, int, IAnimationBinding*) {}
GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache cache;
    return cache;
}
extern "C" float QuarnDeviceDPI();
extern "C" float QuarnDeviceDPI() { return 0.0f; }
