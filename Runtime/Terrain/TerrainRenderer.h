#pragma once

// The quad-tree renderer that draws one terrain's height map for one camera. Only its links to the
// renderers of neighbouring terrains and its terrain data exist so far (the height map reads samples
// across terrain borders through them); the quad tree, the splat materials and the submission come
// with issue 124 (Terrain II).

#include "Runtime/BaseClasses/PPtr.h"

class TerrainData;

class TerrainRenderer
{
public:
    explicit TerrainRenderer(PPtr<TerrainData> terrainData);
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // Left is towards -x, right +x, bottom -z, top +z; any may be null.
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    TerrainRenderer* GetLeftNeighbor() const { return m_LeftNeighbor; }
    TerrainRenderer* GetTopNeighbor() const { return m_TopNeighbor; }
    TerrainRenderer* GetRightNeighbor() const { return m_RightNeighbor; }
    TerrainRenderer* GetBottomNeighbor() const { return m_BottomNeighbor; }

    // Null once the terrain data is gone.
    TerrainData* GetTerrainData() const;

private:
    TerrainRenderer* m_TopNeighbor = nullptr;
    TerrainRenderer* m_RightNeighbor = nullptr;
    TerrainRenderer* m_BottomNeighbor = nullptr;
    TerrainRenderer* m_LeftNeighbor = nullptr;
    PPtr<TerrainData> m_TerrainData;
};
