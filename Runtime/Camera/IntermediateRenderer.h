#pragma once

// One-frame renderers that draw one mesh with one material without a game object (script draw
// calls, terrain details, canvas UI). Each sits in an IntermediateRenderers list, the camera's own
// or the render scene's, with a scene node and world bounds, and dies when its list is cleared.

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class MaterialPropertyBlock;
class Mesh;
class MemoryPool;
class Sprite;

enum { kRendererIntermediate = 9 };

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Quarn::Material> material, int layer,
                    bool castShadows, bool receiveShadows);

    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Quarn::Material> GetMaterial(int) const override { return m_Material; }
    uint32_t GetLayerMask() const { return 1U << m_Layer; }

    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetBoundsChanged() {}
    virtual void UpdateAABB() {}

    ListNode<IntermediateRenderer>& GetUsersNode() { return m_UsersNode; }

protected:
    ListNode<IntermediateRenderer> m_UsersNode;
    PPtr<Quarn::Material> m_Material;
    int m_Layer;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override;

    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Quarn::Material> material,
                    int layer, bool castShadows, bool receiveShadows, int subMeshIndex);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }
    Mesh* GetMesh() const { return m_Mesh; }
    // Before the renderer is added: a copy of the block (when given) becomes its own custom
    // properties, with their hash, and the key its sorting key.
    void SetOwnPropertiesAndSortingKey(const MaterialPropertyBlock* properties, int sortingKey);

    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    static void StaticInitialize();
    static void StaticDestroy();

protected:
    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
    MaterialPropertyBlock* m_OwnProperties = nullptr;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(uint16_t priority) : m_DistanceSortPriority(priority) {}
    int GetDistanceSortPriority() const override { return m_DistanceSortPriority; }

    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    static void StaticInitialize();
    static void StaticDestroy();

private:
    uint16_t m_DistanceSortPriority;
};

// Draws a sprite's render data with a tint, its texture bound as _MainTex through the renderer's own
// properties; draws nothing once the sprite is deleted.
class SpriteIntermediateRenderer : public IntermediateRenderer
{
public:
    SpriteIntermediateRenderer() = default;
    ~SpriteIntermediateRenderer() override;

    void Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds, PPtr<Quarn::Material> material,
                    int layer, const ColorRGBA32& color, bool castShadows, bool receiveShadows);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void OnAssetDeleted() override { m_Sprite = nullptr; }
    Sprite* GetSprite() const { return m_Sprite; }

    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    static void StaticInitialize();
    static void StaticDestroy();

private:
    Sprite* m_Sprite = nullptr;
    ColorRGBA32 m_Color;
    MaterialPropertyBlock* m_OwnProperties = nullptr;
};

// The renderers of one list with their scene nodes, world bounds and sort inputs, same index.
class IntermediateRenderers
{
public:
    IntermediateRenderers();
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // The node keeps the layer as given: one outside 0-31 never passes culling. The renderer is
    // complete when added: its bounds, material and sorting are read here, once.
    void Add(IntermediateRenderer* renderer, int layer);
    // Destroys the renderers from startIndex on.
    void Clear(size_t startIndex);

    const SceneNode* GetSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_BoundingBoxes.data(); }
    const RendererSortInputs* GetSortInputs() const { return m_SortInputs.data(); }
    size_t GetRendererCount() const { return m_BoundingBoxes.size(); }

private:
    dynamic_array<SceneNode> m_SceneNodes;
    dynamic_array<AABB> m_BoundingBoxes;
    dynamic_array<RendererSortInputs> m_SortInputs;
};

// Adds a made renderer to the camera's list, or to the render scene's without a camera.
void AddToIntermediateRenderers(IntermediateRenderer* renderer, int layer, Camera* camera);
// Queues a mesh draw for this frame: with the camera only for it, without for every camera. The
// first form takes the mesh's own bounds (a zero box without a mesh).
IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Quarn::Material> material,
                                                  int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
                                                  Camera* camera);
IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                  PPtr<Quarn::Material> material, int layer, bool castShadows,
                                                  bool receiveShadows, int subMeshIndex, Camera* camera);
IntermediateRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority, const AABB& localBounds, PPtr<Quarn::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera);
// Queues a sprite draw for this frame, tinted by the colour (converted to linear space when the
// project renders in it), with the sprite's own bounds (a zero box without a sprite).
IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite,
                                                    PPtr<Quarn::Material> material, int layer,
                                                    const ColorRGBAf& color, Camera* camera);
// The same with the renderer's own copy of `properties` (null for none) and its sorting key (canvas
// sub-meshes: the list reads both once, as it adds the renderer).
IntermediateRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority, const AABB& localBounds, PPtr<Quarn::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera,
    const MaterialPropertyBlock* properties, int sortingKey);
