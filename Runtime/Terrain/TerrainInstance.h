#pragma once

// The native side of one script terrain component: a copy of its settings, its terrain data, its
// neighbours, the change flags not yet applied and one renderer set per camera that looks at it.
// The terrain manager drives it during each camera's culling.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class DetailRenderer;
class TerrainData;
class TerrainRenderer;
class TreeRenderer;
struct TreeInstance;
namespace Quarn { class GameObject; class Material; }

enum TerrainRenderFlags
{
    kRenderHeightmap = 1,
    kRenderTrees = 2,
    kRenderDetails = 4,
    kRenderAll = 7
};

class TerrainInstance
{
public:
    // One camera's renderers. The camera is known by its instance id, so an entry of a destroyed
    // camera is recognised and dropped.
    struct Renderer
    {
        int cameraID = 0;
        TerrainRenderer* terrain = nullptr;
        TreeRenderer* trees = nullptr;
        DetailRenderer* details = nullptr;
        int lastUsedFrame = 0;
    };

    explicit TerrainInstance(Quarn::GameObject* gameObject);
    ~TerrainInstance();
    TerrainInstance(const TerrainInstance&) = delete;
    TerrainInstance& operator=(const TerrainInstance&) = delete;

    void OnEnable();
    void OnDisable();
    Vector3f GetPosition() const;
    void Flush();
    void GarbageCollectRenderers();
    void FlushDirty();
    Renderer* GetRenderer();
    TerrainRenderer* GetTerrainRendererDontCreate();
    void OnTerrainChanged(int flags);
    void ApplyDelayedHeightmapModification();
    // Adds one tree to the terrain data and to every cached tree renderer.
    void AddTreeInstance(const TreeInstance& tree);
    // Removes the trees of a prototype (-1: any) within radius of position (normalised x, z) from the
    // terrain data and every cached tree renderer.
    void RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    void SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom);
    // Height at a world position relative to the terrain's own height; outside positions clamp.
    float SampleHeight(const Vector3f& position) const;

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetTerrainData(PPtr<TerrainData> data) { m_TerrainData = data; }
    Quarn::GameObject* GetGameObject() const { return m_GameObject; }
    const Vector3f& GetRememberedPosition() const { return m_Position; }
    void SetRememberedPosition(const Vector3f& position) { m_Position = position; }

    float GetHeightmapPixelError() const { return m_HeightmapPixelError; }
    void SetHeightmapPixelError(float value) { m_HeightmapPixelError = value; }
    int GetHeightmapMaximumLOD() const { return m_HeightmapMaximumLOD; }
    void SetHeightmapMaximumLOD(int value) { m_HeightmapMaximumLOD = value; }
    float GetBasemapDistance() const { return m_SplatMapDistance; }
    void SetBasemapDistance(float value) { m_SplatMapDistance = value; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int value);
    int GetLightmapSize() const { return m_LightmapSize; }
    void SetLightmapSize(int) {}
    float GetTreeDistance() const { return m_TreeDistance; }
    void SetTreeDistance(float value) { m_TreeDistance = value; }
    float GetTreeBillboardDistance() const { return m_TreeBillboardDistance; }
    void SetTreeBillboardDistance(float value) { m_TreeBillboardDistance = value; }
    float GetTreeCrossFadeLength() const { return m_TreeCrossFadeLength; }
    void SetTreeCrossFadeLength(float value) { m_TreeCrossFadeLength = value; }
    int GetTreeMaximumFullLODCount() const { return m_TreeMaximumFullLODCount; }
    void SetTreeMaximumFullLODCount(int value) { m_TreeMaximumFullLODCount = value; }
    float GetDetailObjectDistance() const { return m_DetailObjectDistance; }
    void SetDetailObjectDistance(float value) { m_DetailObjectDistance = value; }
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    void SetDetailObjectDensity(float value);
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(int value) { m_CastShadows = value != 0; }
    bool GetDrawTreesAndFoliage() const { return m_DrawTreesAndFoliage; }
    void SetDrawTreesAndFoliage(int value) { m_DrawTreesAndFoliage = value != 0; }
    bool GetCollectDetailPatches() const { return m_CollectDetailPatches; }
    void SetCollectDetailPatches(int value) { m_CollectDetailPatches = value != 0; }
    Quarn::Material* GetMaterialTemplate() const;
    void SetMaterialTemplate(Quarn::Material* material);
    int GetEditorRenderFlags() const { return m_EditorRenderFlags; }
    void SetEditorRenderFlags(int flags) { m_EditorRenderFlags = flags; }
    int GetDirtyFlags() const { return m_DirtyFlags; }

    TerrainInstance* GetLeftNeighbor() const { return m_LeftNeighbor; }
    TerrainInstance* GetRightNeighbor() const { return m_RightNeighbor; }
    TerrainInstance* GetBottomNeighbor() const { return m_BottomNeighbor; }
    TerrainInstance* GetTopNeighbor() const { return m_TopNeighbor; }

    std::vector<Renderer>& GetRenderers() { return m_Renderers; }

private:
    static void DestroyRenderers(Renderer& entry);

    PPtr<TerrainData> m_TerrainData;
    Vector3f m_Position;
    Quarn::GameObject* m_GameObject;
    float m_HeightmapPixelError = 5.0f;
    int m_HeightmapMaximumLOD = 0;
    float m_SplatMapDistance = 1000.0f;
    int m_LightmapIndex = -1;
    int m_LightmapSize = 1024;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    bool m_CastShadows = true;
    bool m_DrawTreesAndFoliage = true;
    bool m_CollectDetailPatches = true;
    PPtr<Quarn::Material> m_MaterialTemplate;
    TerrainInstance* m_LeftNeighbor = nullptr;
    TerrainInstance* m_RightNeighbor = nullptr;
    TerrainInstance* m_BottomNeighbor = nullptr;
    TerrainInstance* m_TopNeighbor = nullptr;
    int m_EditorRenderFlags = kRenderAll;
    int m_DirtyFlags = 0;
    std::vector<Renderer> m_Renderers;
};
