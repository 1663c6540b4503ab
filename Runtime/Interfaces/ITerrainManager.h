#pragma once

// Interface of the terrain module (TerrainManager). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent.

#include <list>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Heightmap;
class Object;
class TerrainInstance;
struct SceneNode;
namespace PhysicsKit { class HeightField; }

class ITerrainManager
{
public:
    typedef std::list<TerrainInstance*> TerrainList;
    // The scene's node array, named without its (camera-side) definition: a scene node holds a
    // renderer pointer first, so it aligns as one (checked where the node is defined).
    typedef dynamic_array<SceneNode, alignof(void*)> SceneNodeArray;

    virtual ~ITerrainManager() {}

    virtual PhysicsKit::HeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) = 0;
    virtual int Heightmap_GetMaterialIndex(Heightmap& heightmap) = 0;
    virtual Vector3f Heightmap_GetSize(Heightmap& heightmap) = 0;
    // True, with the world height, when the position lies over the terrain (bounds included).
    virtual bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition,
                                       const Vector3f& position, float& height) = 0;
    virtual void CullAllTerrains(int cullingMask) = 0;
    virtual void SetLightmapIndexOnAllTerrains(int lightmapIndex) = 0;
    virtual void AddTerrainAndSetActive(TerrainInstance* terrain) = 0;
    virtual void RemoveTerrain(TerrainInstance* terrain) = 0;
    virtual TerrainInstance* GetActiveTerrain() const = 0;
    virtual const TerrainList& GetActiveTerrains() const = 0;
    virtual void UnloadTerrainsFromGfxDevice() = 0;
    virtual void ReloadTerrainsToGfxDevice() = 0;
    virtual void CollectTreeRenderers(SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes) const = 0;
};

ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* instance);
