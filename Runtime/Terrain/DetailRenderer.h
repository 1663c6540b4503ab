#pragma once

// The detail renderer of one terrain for one camera: stand-in until issue 129 (Terrain IV), which
// builds and draws the detail patch meshes. It has the operations the terrain instance and manager
// call and counts the reloads and draws it is asked for.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class TerrainData;

class DetailRenderer
{
public:
    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
        : m_LightmapIndex(uint8_t(lightmapIndex)), m_TerrainData(terrainData), m_Position(position)
    {
    }

    void ReloadAllDetails() { ++m_ReloadAllCount; }
    void ReloadDirtyDetails() { ++m_ReloadDirtyCount; }
    void Render(Camera*, float, int, float, bool) { ++m_RenderCount; }

    uint8_t m_LightmapIndex;
    int m_ReloadAllCount = 0;
    int m_ReloadDirtyCount = 0;
    int m_RenderCount = 0;

private:
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_Position;
};
