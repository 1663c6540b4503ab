#pragma once

// Interface of the terrain module (TerrainManager). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations are
// declared by the implementing module.

class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}
};

ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* instance);
