// Least forms of the shell's calls the settings managers make, until issue 29 (the main road) lets
// this program link the shell itself; the texture base and the LOD group manager come from the
// player's least forms (Classes/QuarnPlayer/PendingTextureModules.cpp), the screen manager from
// the platform layer.

#include "Runtime/Graphics/ScreenManager.h"

void NotifyAutoOrientationChange() {}
extern "C" float QuarnDeviceDPI();
extern "C" float QuarnDeviceDPI() { return 0.0f; }
