// The least form of the LOD group manager (until issue 46) for the programs that link production
// code only: the player and the data builder. Neither finds an LOD group in the data the builder
// writes.

#include "Runtime/Camera/LODGroupManager.h"

LODGroupManager* GetLODGroupManagerPtr() { return nullptr; }
void LODGroupManager::SetLODBias(float) {}
void LODGroupManager::SetMaximumLODLevel(int) {}
