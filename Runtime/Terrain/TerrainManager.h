#pragma once

// The terrain module's one manager: the enabled terrains, the active one, and the culling pass that
// draws every terrain a camera sees. The rest of the engine reaches it only as ITerrainManager.

#include "Runtime/Interfaces/ITerrainManager.h"

struct ClassRegistrationContext;

class TerrainManager : public ITerrainManager
{
public:
    TerrainManager() = default;

    static void InitializeClass();
    static void CleanupClass();

    PhysicsKit::HeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) override;
    int Heightmap_GetMaterialIndex(Heightmap& heightmap) override;
    Vector3f Heightmap_GetSize(Heightmap& heightmap) override;
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position,
                               float& height) override;
    void CullAllTerrains(int cullingMask) override;
    void SetLightmapIndexOnAllTerrains(int lightmapIndex) override;
    void AddTerrainAndSetActive(TerrainInstance* terrain) override;
    void RemoveTerrain(TerrainInstance* terrain) override;
    TerrainInstance* GetActiveTerrain() const override { return m_ActiveTerrain; }
    const TerrainList& GetActiveTerrains() const override { return m_ActiveTerrains; }
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;
    void CollectTreeRenderers(SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes) const override;

    // The terrains the camera culled last sees.
    const TerrainList& GetCulledTerrains() const { return m_CulledTerrains; }

private:
    TerrainList m_CulledTerrains;
    TerrainList m_ActiveTerrains;
    TerrainInstance* m_ActiveTerrain = nullptr;
};

void RegisterTerrainClasses(ClassRegistrationContext& context);
