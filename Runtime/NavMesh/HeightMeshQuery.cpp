/*
 * Answers height requests by raising the query point to a probe, asking the tile's detail
 * triangles and the baked terrains for a surface there, and keeping the answer nearer to the
 * probe. getHeight joins the two searches; each search tells by its return value whether it found
 * a surface and hands back the input height if not. Terrains take part after Init has supplied a
 * heightmap array that is not empty.
 */
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <cmath>
#include <limits>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/NavMesh/NavMesh.h"

void HeightMeshQuery::Init(const dynamic_array<HeightmapData>* heightmaps, float verticalOffset)
{
    m_TerrainHeightmaps = heightmaps;
    m_VerticalOffset = verticalOffset;
}

dtStatus HeightMeshQuery::getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    // With an offset of 0.42, a position at y 2 is probed from 2.42. Surfaces at 2.0 and 2.3 then
    // lie 0.42 and 0.12 away, and 2.3 is returned.
    const float probe[3] = {pos[0], pos[1] + m_VerticalOffset, pos[2]};
    float geometry = probe[1], terrain = probe[1];
    const bool hasGeometry = GetGeometryHeight(tile, poly, probe, &geometry);
    const bool hasTerrain = GetTerrainHeight(probe, &terrain);
    if (hasGeometry && hasTerrain)
    {
        // The terrain wins a tie.
        *height = std::fabs(geometry - probe[1]) < std::fabs(terrain - probe[1]) ? geometry : terrain;
        return DT_SUCCESS;
    }
    if (hasGeometry || hasTerrain)
    {
        *height = hasGeometry ? geometry : terrain;
        return DT_SUCCESS;
    }
    *height = pos[1];
    // The height written on failure is the caller's own, without the vertical offset.
    return DT_FAILURE;
}

bool HeightMeshQuery::GetGeometryHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    *height = pos[1];
    if (tile == nullptr || poly == nullptr || tile->header == nullptr)
        return false;
    // The index comes from pointer arithmetic, so the polygon has to be an element of this tile's
    // own array.
    const ptrdiff_t index = poly - tile->polys;
    // Connection polygons have no detail record.
    if (index < 0 || index >= tile->header->detailMeshCount)
        return false;
    const dtDetailMesh& detail = tile->detailMeshes[index];
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (int j = 0; j < detail.triCount; ++j)
    {
        const unsigned short* tri = &tile->detailTris[(detail.triBase + unsigned(j)) * 4];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
        {
            // Indices below vertCount name the polygon's own corners, the rest extra detail
            // vertices: with 5 corners, 3 is corner 3 and 6 is detail vertex vertBase + 1.
            if (tri[k] < poly->vertCount)
                v[k] = &tile->verts[poly->verts[tri[k]] * 3];
            else
                v[k] = &tile->detailVerts[(detail.vertBase + (tri[k] - poly->vertCount)) * 3];
        }
        float h = 0.0F;
        if (dtClosestHeightPointTriangle(pos, v[0], v[1], v[2], h) && std::fabs(pos[1] - h) < best)
        {
            best = std::fabs(pos[1] - h);
            *height = h;
            found = true;
        }
    }
    return found;
}

bool HeightMeshQuery::GetTerrainHeight(const float* pos, float* height) const
{
    *height = pos[1];
    ITerrainManager* terrains = GetITerrainManager();
    if (m_TerrainHeightmaps == nullptr || terrains == nullptr || m_TerrainHeightmaps->empty())
        return false;
    const Vector3f point(pos[0], pos[1], pos[2]);
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (const HeightmapData& heightmap : *m_TerrainHeightmaps)
    {
        const Object* terrainData = InstanceIDToObjectThreadSafe(heightmap.terrainData.GetInstanceID());
        float h = 0.0F;
        // The strict comparison keeps the earlier terrain when two are equally far from the point.
        if (terrains->GetInterpolatedHeight(terrainData, heightmap.position, point, h) && std::fabs(h - pos[1]) < best)
        {
            best = std::fabs(h - pos[1]);
            *height = h;
            found = true;
        }
    }
    return found;
}
