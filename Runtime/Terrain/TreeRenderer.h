#pragma once

// The tree renderer of one terrain for one camera: per frame every tree is culled, drawn as a
// billboard (far leaves of the partition as one cached batch mesh each, the rest as loose quads) or
// drawn as a mesh, cross-fading into its billboard. Mesh trees have one renderer per tree and
// sub-mesh, made once in a bump allocator and handed to scene culling as scene nodes.

#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/ForwardLinearAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class ImposterRenderTexture;
class Light;
class Mesh;
class TreeBinaryTree;
class TreeDatabase;
struct TreeInstance;
namespace Quarn
{
class Material;
}

// Lives in its tree renderer's allocator: deleting one runs the destructor and frees nothing.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
public:
    TreeMeshIntermediateRenderer();
    ~TreeMeshIntermediateRenderer() override = default;
    void Update(int layer, bool shadows, int lightmapIndex, const MaterialPropertyBlock& block);

    static void* operator new(size_t size);
    static void operator delete(void*) {}

    // Set only while renderers are made or deleted.
    static ForwardLinearAllocator* s_Allocator;

private:
    // Room for a tree's properties inside the renderer, so that the block needs no heap of its own.
    enum
    {
        kPropertyRoom = 8,
        kValueRoom = 40
    };
    MaterialPropertyBlock::Property m_PropertyRoom[kPropertyRoom];
    float m_ValueRoom[kValueRoom];
    MaterialPropertyBlock m_Properties;
};

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                float crossFadeLength, int maximumFullLODCount, int layer);
    void InjectTree(const TreeInstance& instance);
    void ReloadTrees(int leafSize);
    void ReloadTrees() { ReloadTrees(500); }
    // Rebuilds whatever was removed; the arguments are not needed.
    void RemoveTrees(const Vector3f&, float, int) { ReloadTrees(500); }
    void CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>& sceneNodes, dynamic_array<AABB>& bounds) const;

    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    // Calls from the terrain, counted whether or not they had anything to do.
    int GetRenderCount() const { return m_RenderCount; }
    int GetReloadCount() const { return m_ReloadCount; }
    int GetInjectCount() const { return m_InjectCount; }

    bool IsInert() const { return m_Database == nullptr; }
    ImposterRenderTexture* GetImposter() const { return m_Imposter; }
    Quarn::Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const MaterialPropertyBlock& GetPropertyBlock() const { return m_PropertyBlock; }
    float GetSqrTreeDistance() const { return m_SqrTreeDistance; }
    float GetCrossFadeLength() const { return m_CrossFadeLength; }
    float GetSqrMeshTreeDistance() const { return m_SqrMeshTreeDistance; }
    const std::vector<int>& GetMeshTreeIndices() const { return m_MeshTreeIndices; }
    const std::vector<TreeBinaryTree*>& GetBatchedLeaves() const { return m_BatchedLeaves; }
    // The loose billboards of the last frame, at most 16,384 quads a mesh.
    const std::vector<Mesh*>& GetLooseBillboardMeshes() const { return m_LooseBillboardMeshes; }
    TreeBinaryTree* GetRoot() const { return m_Root; }
    const dynamic_array<SceneNode>& GetTreeSceneNodes() const { return m_TreeSceneNodes; }
    const ForwardLinearAllocator& GetRendererAllocator() const { return m_RendererAllocator; }

private:
    void CreateTreeRenderer(int instanceIndex);
    void DeleteTreeRenderers();
    void RenderRecurse(TreeBinaryTree* node, const Plane* frustum, std::vector<int>& billboards, const Vector3f& cameraPosition);
    void RenderBatch(TreeBinaryTree& leaf);
    void SortLeaf(TreeBinaryTree& leaf, int sector);
    void UpdateShaderProps(const Camera& camera);
    void SetupLights(const std::vector<Light*>& lights);
    void RenderLooseBillboards(const std::vector<int>& billboards, int layer, Camera& camera);
    void RenderMeshTrees(const Vector3f& cameraForward, int layer);
    void CleanupBillboardMeshes();
    void ReplaceImposter();
    Vector3f WorldPosition(const TreeInstance& instance) const;

    TreeDatabase* m_Database = nullptr;
    Quarn::Material* m_BillboardMaterial = nullptr;
    MaterialPropertyBlock m_PropertyBlock;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    Vector3f m_Position = Vector3f(0, 0, 0);
    TreeBinaryTree* m_Root = nullptr;
    float m_SqrTreeDistance = 0;
    float m_CrossFadeLength = 0;
    float m_SqrMeshTreeDistance = 0;
    int m_LightmapIndex;
    std::vector<Mesh*> m_LooseBillboardMeshes;
    std::vector<int> m_MeshTreeIndices;
    std::vector<TreeBinaryTree*> m_BatchedLeaves;
    ImposterRenderTexture* m_Imposter = nullptr;
    ForwardLinearAllocator m_RendererAllocator;
    dynamic_array<SceneNode> m_TreeSceneNodes;
    dynamic_array<AABB> m_TreeBounds;
    struct Range
    {
        int first;
        int count;
    };
    dynamic_array<Range> m_TreeRendererRanges;
    // Reused every frame: the per-tree loop allocates nothing.
    MaterialPropertyBlock m_TreeBlock;
    float m_EffectiveBillboardDistance = 0;
    int m_RenderCount = 0;
    int m_ReloadCount = 0;
    int m_InjectCount = 0;
};
