#pragma once

// How high the walkable surface is under a point of a polygon: from the tile's detail (height)
// mesh and from the terrains the mesh was baked over, whichever lies closer to the probe. Read
// only: queries on any thread may call it while the asset lives.

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/NavMesh/HeightmapData.h"
#include "Runtime/Utilities/dynamic_array.h"

class HeightMeshQuery : public dtHeightQuery
{
public:
    HeightMeshQuery() = default;
    ~HeightMeshQuery() override {}

    // The array is the owning asset's, not a copy.
    void Init(const dynamic_array<HeightmapData>* heightmaps, float verticalOffset);

    dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const override;
    bool GetGeometryHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    bool GetTerrainHeight(const float* pos, float* height) const;

    float GetVerticalOffset() const { return m_VerticalOffset; }

private:
    const dynamic_array<HeightmapData>* m_TerrainHeightmaps = nullptr;
    float m_VerticalOffset = 0.0F;
};
