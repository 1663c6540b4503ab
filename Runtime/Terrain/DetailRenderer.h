#pragma once

// The detail renderer of one terrain for one camera: one material per render mode, a cache of
// generated patch meshes per mode, and per frame the patches within the detail distance and the
// frustum queued as the camera's intermediate renderers with the waving and billboard properties.

#include <cstdint>
#include <functional>
#include <map>

#include "Runtime/Allocator/NodePoolAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/DetailDatabase.h"

class Camera;
class Mesh;
class TerrainData;
namespace Quarn
{
class Material;
}

struct DetailPatchRender
{
    Mesh* mesh = nullptr;
    // The mesh is destroyed by id: at teardown the object system may have destroyed it first.
    int meshID = 0;
    bool isVisible = false;
    bool isMeshNull = false;
    bool isInitialized = false;
    int lastUsed = 0;
    int x = 0;
    int y = 0;

    DetailPatchRender() = default;
    DetailPatchRender(const DetailPatchRender&) = delete;
    DetailPatchRender& operator=(const DetailPatchRender&) = delete;
    // The mesh goes through the object system.
    ~DetailPatchRender();
};

class DetailRenderer
{
public:
    typedef std::map<unsigned, DetailPatchRender, std::less<unsigned>,
                     NodePoolAllocator<std::pair<const unsigned, DetailPatchRender> > >
        PatchCache;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void Render(Camera* camera, float viewDistance, int layer, float density, bool collectDetailPatches);
    DetailPatchRender& GrabCachedPatch(int x, int y, int renderMode, float density);
    void Cleanup();
    void ReloadAllDetails();
    void ReloadDirtyDetails();

    void SetLightmapIndex(int index) { m_LightmapIndex = uint8_t(index); }
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }
    int GetRenderCount() const { return m_RenderCount; }
    float GetWaveTime() const { return m_WaveTime; }
    Quarn::Material* GetMaterial(int renderMode) const { return m_Materials[renderMode]; }
    const PatchCache& GetPatchCache(int renderMode) const { return m_PatchCache[renderMode]; }

private:
    Quarn::Material* m_Materials[kDetailRenderModeCount] = {};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    uint8_t m_LightmapIndex;
    PatchCache m_PatchCache[kDetailRenderModeCount];
    Vector3f m_Position;
    int m_RenderCount = 0;
    float m_WaveTime = 0;
};
