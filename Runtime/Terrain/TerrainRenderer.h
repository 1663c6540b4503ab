#pragma once

// Draws one terrain's height map for one camera: a quad tree whose nodes are the patches of the
// height map's pyramid. Per frame the terrain manager runs RenderStep1 (level of detail from the
// screen-space error) on every visible terrain, RenderStep2 (no drawn node borders one more than a
// level coarser, across terrain borders too) and RenderStep3 (one node renderer per drawn node and
// pass material, queued on the camera). Vertex buffers are made when a node is first drawn and
// recycled through a per-renderer list.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class SplatMaterials;
class TerrainData;
class VBO;
namespace Quarn { class Material; }

struct QuadTreeNode
{
    enum State { kNotDrawn = 0, kSplit = 1, kDrawn = 2 };
    enum Flags { kNear = 1, kRebuildVertices = 2, kRebuildIndices = 4 };

    VBO* mesh = nullptr;
    SubMesh subMesh;
    int edgeMask = -1;
    float maxHeightError = 1.0f;
    int state = kNotDrawn;
    int previousState = kNotDrawn;
    int x = 0, y = 0, level = 0;
    AABB bounds;
    uint8_t flags = 0;
};

class TerrainRenderer;

class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
public:
    QuadTreeNodeRenderer() = default;
    void Setup(TerrainRenderer* terrain, QuadTreeNode* node);
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    static void StaticInitialize();
    static void StaticDestroy();
    static const int s_PoolSize = 65536;

private:
    TerrainRenderer* m_Terrain = nullptr;
    QuadTreeNode* m_Node = nullptr;
};

class TerrainRenderer
{
public:
    explicit TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position = Vector3f(0, 0, 0),
                             int lightmapIndex = -1);
    ~TerrainRenderer();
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

    void RenderStep1(Camera* camera, int maximumLOD, float pixelError, float basemapDistance);
    void RenderStep2();
    void RenderStep3(Camera* camera, int layer, bool castShadows, Quarn::Material* materialTemplate);

    // The camera-free core of RenderStep1: the factor that turns a node's height error into pixels
    // at a distance, and the selection from a viewpoint.
    static float CalculateDistanceFactor(float fieldOfView, float nearClip, float pixelHeight, float pixelError);
    void SelectLod(const Vector3f& cameraPosition, float distanceFactor, int maximumLOD, float basemapDistance);

    void ReloadPrecomputedError();
    void ReloadBounds();
    void ReloadAll();
    void CleanupMeshes();
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice() {}
    VBO* CreateVBO();

    QuadTreeNodeRenderer* AddQuadTreeNodeRenderer(const Matrix4x4f& transform, const AABB& bounds,
                                                  PPtr<Quarn::Material> material, int layer, bool castShadows,
                                                  bool receiveShadows, Camera* camera);

    QuadTreeNode* GetNode(int x, int y, int level);
    QuadTreeNode* GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& renderer);
    int CalculateEdgeMask(const QuadTreeNode& node);

    const std::vector<QuadTreeNode>& GetNodes() const { return m_Nodes; }
    const std::vector<VBO*>& GetFreeVBOs() const { return m_FreeVBOs; }
    SplatMaterials& GetSplatMaterials() { return *m_SplatMaterials; }
    int GetLevels() const { return m_Levels; }
    int m_LightmapIndex;

private:
    void RebuildNodes();
    QuadTreeNode* Root() { return m_Nodes.empty() ? nullptr : &m_Nodes.back(); }
    QuadTreeNode* FindChild(const QuadTreeNode& node, int quadrant);
    QuadTreeNode* FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& renderer);
    void RecursiveCalculateLod(QuadTreeNode& node);
    void MarkChildVisibilityRecurse(QuadTreeNode& node, int state);
    void SetDrawn(QuadTreeNode& node);
    void EnforceLodTransitions(QuadTreeNode& node);
    void ForceSplitParent(QuadTreeNode& node);
    void RecursiveRenderMeshes(QuadTreeNode& node);
    void RecursiveRemoveMeshes(QuadTreeNode& node);
    void BuildRenderer(QuadTreeNode& node);
    void RenderNode(QuadTreeNode& node);
    void RemoveMesh(QuadTreeNode& node);
    void DeleteFreeVBOs();

    TerrainRenderer* m_TopNeighbor = nullptr;
    TerrainRenderer* m_RightNeighbor = nullptr;
    TerrainRenderer* m_BottomNeighbor = nullptr;
    TerrainRenderer* m_LeftNeighbor = nullptr;
    Vector3f m_Scale;
    std::vector<QuadTreeNode> m_Nodes;
    int m_Levels = 0;
    SplatMaterials* m_SplatMaterials = nullptr;
    Vector3f m_Position;
    bool m_CastShadows = true;
    Vector3f m_CameraPosition;
    int m_LodLimit = 0;
    float m_DistanceFactor = 0.0f;
    float m_SqrBasemapDistance = 0.0f;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Quarn::Material* m_BasemapMaterial = nullptr;
    int m_SplatMaterialCount = 0;
    Quarn::Material** m_SplatMaterialArray = nullptr;
    PPtr<TerrainData> m_TerrainData;
    std::vector<VBO*> m_FreeVBOs;
};
