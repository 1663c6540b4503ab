/*
 * Keeps the list of active terrains and draws them for the current camera. CullAllTerrains does
 * the main work in passes over all culled terrains: bring the renderers up to date and choose
 * detail levels, link neighbours, even out detail across borders, then submit. The passes cannot
 * be merged, because each one reads what the former left in the neighbouring terrains. The other
 * methods answer height queries, maintain the terrain lists and forward device and lightmap
 * changes to cached renderers. Terrains are held by plain pointer and not owned, so RemoveTerrain
 * has to be called before one is destroyed.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Only the heightmap drawn: the base map is never used.
const float kNoBasemapDistance = 3.4028235e38f;

// Distances up to 0.001 and NaN count as switched off. The comparison is made in double, where the
// float 0.001f is slightly larger than 0.001 and so still draws.
bool Draws(double distance)
{
    return distance > 0.001;
}
} // namespace

void RegisterTerrainClasses(ClassRegistrationContext&)
{
    RegisterClass_TerrainData();
    RegisterClass_Tree();
}

void TerrainManager::InitializeClass()
{
    SetITerrainManager(new TerrainManager());
}

void TerrainManager::CleanupClass()
{
    delete GetITerrainManager();
    // Cleared after the delete so that the interface pointer does not keep pointing at the freed
    // manager.
    SetITerrainManager(nullptr);
}

PhysicsKit::HeightField* TerrainManager::Heightmap_GetNxHeightField(Heightmap& heightmap)
{
    return heightmap.GetNxHeightField();
}

int TerrainManager::Heightmap_GetMaterialIndex(Heightmap& heightmap)
{
    return heightmap.GetMaterialIndex();
}

Vector3f TerrainManager::Heightmap_GetSize(Heightmap& heightmap)
{
    return heightmap.GetSize();
}

// Gives the world height of the terrain surface below or above a position. It returns false and
// leaves height alone when the object is null or no terrain data, the height map is empty or the
// position lies outside. Both borders belong to the terrain: at x = 100 and 200 wide, x = 150
// gives u = 0.25 and x = 300 gives u = 1, which is still accepted.
bool TerrainManager::GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition,
                                           const Vector3f& position, float& height)
{
    // The type test has to come before the static_cast below, which checks nothing itself.
    if (terrainData == nullptr || !terrainData->IsDerivedFrom(ClassID_TerrainData))
        return false;
    Heightmap& heightmap = const_cast<TerrainData*>(static_cast<const TerrainData*>(terrainData))->GetHeightmap();
    // An emptied height map has nothing to answer from.
    if (heightmap.IsEmpty())
        return false;
    const Vector3f size = heightmap.GetSize();
    const float u = (position.x - terrainPosition.x) * (1.0f / size.x);
    if (u > 1.0f || u < 0.0f)
        return false;
    const float v = (position.z - terrainPosition.z) * (1.0f / size.z);
    if (v > 1.0f || v < 0.0f)
        return false;
    height = terrainPosition.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

// A terrain is drawn only if its layer is in cullingMask and also in the current camera's own
// mask, which GetRenderer tests.
void TerrainManager::CullAllTerrains(int cullingMask)
{
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    m_CulledTerrains.clear();
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        Quarn::GameObject& gameObject = *terrain->GetGameObject();
        if ((uint32_t(cullingMask) & (1U << gameObject.GetLayer())) == 0)
            continue;
        m_CulledTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        // The cached renderers were built for the old position. They must go before GetRenderer,
        // which then builds a set at the new one.
        if (position != terrain->GetRememberedPosition())
        {
            terrain->SetRememberedPosition(position);
            terrain->Flush();
        }
        // Stale sets go first so that no reload is spent on them, and pending changes are applied
        // before RenderStep1 picks detail levels from the height errors.
        terrain->GarbageCollectRenderers();
        terrain->FlushDirty();
        TerrainInstance::Renderer* renderers = terrain->GetRenderer();
        if (renderers == nullptr)
            continue;
        TerrainData* data = terrain->GetTerrainData();
        if (data != nullptr)
            data->GetSplatDatabase().RecalculateBasemapIfDirty();
        const int flags = terrain->GetEditorRenderFlags();
        // kNoBasemapDistance overflows to infinity when SelectLod squares it, so every finite
        // distance still counts as near.
        if ((flags & kRenderHeightmap) != 0)
            renderers->terrain->RenderStep1(camera, terrain->GetHeightmapMaximumLOD(), terrain->GetHeightmapPixelError(),
                                            flags == kRenderHeightmap ? kNoBasemapDistance : terrain->GetBasemapDistance());
    }

    // Null stands for no neighbour: a terrain whose height map is not drawn, or that has no
    // renderer for this camera, must not influence the borders of the others.
    auto quadTree = [](TerrainInstance* terrain) -> TerrainRenderer* {
        if (terrain == nullptr || (terrain->GetEditorRenderFlags() & kRenderHeightmap) == 0)
            return nullptr;
        return terrain->GetTerrainRendererDontCreate();
    };
    // Links are set anew on each call because renderers belong to one camera and may just have
    // been rebuilt. The loop above must have finished, or a neighbour later in the list might not
    // have its renderer yet.
    for (TerrainInstance* terrain : m_CulledTerrains)
        if (TerrainRenderer* renderer = quadTree(terrain))
            renderer->SetNeighbors(quadTree(terrain->GetLeftNeighbor()), quadTree(terrain->GetTopNeighbor()),
                                   quadTree(terrain->GetRightNeighbor()), quadTree(terrain->GetBottomNeighbor()));
    // Can split nodes in neighbouring terrains, so every RenderStep1 must be done before and no
    // RenderStep3 may have started.
    for (TerrainInstance* terrain : m_CulledTerrains)
        if (TerrainRenderer* renderer = quadTree(terrain))
            renderer->RenderStep2();

    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        // Null for terrains the first loop skipped as well; they stay in the culled list.
        TerrainInstance::Renderer* renderers = terrain->GetRenderer();
        if (renderers == nullptr)
            continue;
        const int layer = terrain->GetGameObject()->GetLayer();
        const std::vector<Light*> lights = GetLightManager().GetLights(1, layer);
        const int flags = terrain->GetEditorRenderFlags();
        if ((flags & kRenderHeightmap) != 0)
            renderers->terrain->RenderStep3(camera, layer, terrain->GetCastShadows(), terrain->GetMaterialTemplate());
        if ((flags & kRenderDetails) != 0 && terrain->GetDrawTreesAndFoliage() &&
            Draws(terrain->GetDetailObjectDistance()))
            renderers->details->Render(camera, terrain->GetDetailObjectDistance(), layer,
                                       terrain->GetDetailObjectDensity(), terrain->GetCollectDetailPatches());
        if ((flags & kRenderTrees) != 0 && terrain->GetDrawTreesAndFoliage() && Draws(terrain->GetTreeDistance()))
            renderers->trees->Render(*camera, lights, terrain->GetTreeBillboardDistance(), terrain->GetTreeDistance(),
                                     terrain->GetTreeCrossFadeLength(), terrain->GetTreeMaximumFullLODCount(), layer);
    }
}

void TerrainManager::SetLightmapIndexOnAllTerrains(int lightmapIndex)
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
        terrain->SetLightmapIndex(lightmapIndex);
}

void TerrainManager::AddTerrainAndSetActive(TerrainInstance* terrain)
{
    // A terrain added again keeps its single entry and its place, but still becomes the active
    // one.
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

void TerrainManager::RemoveTerrain(TerrainInstance* terrain)
{
    // Both lists are cleared of it, since the culled list lives on until the next culling. No
    // other terrain takes over as the active one.
    m_ActiveTerrains.remove(terrain);
    m_CulledTerrains.remove(terrain);
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
}

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        // The copy holds the same renderer pointers, so the calls reach the cached renderers
        // themselves.
        const std::vector<TerrainInstance::Renderer> cache = terrain->GetRenderers();
        for (const TerrainInstance::Renderer& entry : cache)
            entry.terrain->UnloadVBOFromGfxDevice();
    }
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        const std::vector<TerrainInstance::Renderer> cache = terrain->GetRenderers();
        for (const TerrainInstance::Renderer& entry : cache)
            entry.terrain->ReloadVBOToGfxDevice();
    }
}

void TerrainManager::CollectTreeRenderers(SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes) const
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        // The same conditions as for drawing trees in CullAllTerrains, so both agree on which
        // terrains show trees.
        if ((terrain->GetEditorRenderFlags() & kRenderTrees) == 0 || !terrain->GetDrawTreesAndFoliage() ||
            !Draws(terrain->GetTreeDistance()))
            continue;
        TerrainInstance::Renderer* renderers = terrain->GetRenderer();
        if (renderers != nullptr && renderers->trees != nullptr)
            renderers->trees->CollectTreeRenderers(sceneNodes, boundingBoxes);
    }
}
