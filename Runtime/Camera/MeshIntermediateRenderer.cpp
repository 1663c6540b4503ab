/*
 * Queues single sub-meshes for drawing, on one camera's list or on the scene's. The Add functions
 * allocate a renderer from a memory pool, fill it in through Initialize and hand it to the list
 * last, so the list receives a finished object. Render later passes on the property block, if
 * there is one, and draws from the mesh's shared buffer. The plain and the distance-sorted
 * renderer share this path but not a pool. Their pools are made at start-up or on first
 * allocation, and the cleanup callback drops them.
 */
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
MemoryPool* s_MeshPool = nullptr;
MemoryPool* s_SortedMeshPool = nullptr;
const int kPoolChunkSize = 65536;

// The pool is taken by reference because initialize assigns the static pointer itself, and the new
// value must be visible here afterwards. This lets an allocation work before the start-up callback
// has run.
void* AllocateFrom(MemoryPool*& pool, void (*initialize)())
{
    if (pool == nullptr)
        initialize();
    return pool->Allocate();
}

// Draws one sub-mesh through the mesh's shared buffer as it stands.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap());
    // A mesh that yields no buffer for these channels is skipped without a message.
    if (vbo == nullptr)
        return;
    const SubMesh& subMesh = mesh.GetSubMesh(subMeshIndex);
    vbo->DrawVBO(channels, subMesh.firstByte, subMesh.indexCount, GfxPrimitiveType(subMesh.topology),
                 subMesh.firstVertex, subMesh.vertexCount);
}

} // namespace

// A null camera selects the scene's list instead of one camera's.
void AddToIntermediateRenderers(IntermediateRenderer* renderer, int layer, Camera* camera)
{
    IntermediateRenderers& list =
        camera != nullptr ? camera->GetIntermediateRenderers() : Quarn::GetScene().GetIntermediateRenderers();
    list.Add(renderer, layer);
}

void MeshIntermediateRenderer::StaticInitialize()
{
    // AllocateFrom may have made the pool before the start-up callback gets here. Replacing it
    // would lose track of the blocks already handed out.
    if (s_MeshPool == nullptr)
        s_MeshPool = new MemoryPool(true, "MeshIntermediateRenderer", int(sizeof(MeshIntermediateRenderer)), kPoolChunkSize);
}

void MeshIntermediateRenderer::StaticDestroy()
{
    // Renderers from this pool have to be deleted first, because operator delete goes through
    // s_MeshPool. Resetting the pointer lets a later allocation build a fresh pool.
    delete s_MeshPool;
    s_MeshPool = nullptr;
}

// The size argument is ignored: the pool's blocks are sizeof(MeshIntermediateRenderer) bytes. A
// derived class with more fields needs its own pool and operators, as the distance-sorting class
// has.
void* MeshIntermediateRenderer::operator new(size_t)
{
    return AllocateFrom(s_MeshPool, &StaticInitialize);
}

void MeshIntermediateRenderer::operator delete(void* pointer)
{
    s_MeshPool->Deallocate(pointer);
}

void MeshIntermediateRendererWithDistanceSortingOrder::StaticInitialize()
{
    if (s_SortedMeshPool == nullptr)
        s_SortedMeshPool = new MemoryPool(true, "MeshIntermediateRendererWithDistanceSortingOrder",
                                          int(sizeof(MeshIntermediateRendererWithDistanceSortingOrder)), kPoolChunkSize);
}

void MeshIntermediateRendererWithDistanceSortingOrder::StaticDestroy()
{
    delete s_SortedMeshPool;
    s_SortedMeshPool = nullptr;
}

void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t)
{
    return AllocateFrom(s_SortedMeshPool, &StaticInitialize);
}

// A block must go back to the pool that operator new took it from, and that pool must still exist.
void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* pointer)
{
    s_SortedMeshPool->Deallocate(pointer);
}

namespace
{
void InitializeIntermediatePools()
{
    MeshIntermediateRenderer::StaticInitialize();
    MeshIntermediateRendererWithDistanceSortingOrder::StaticInitialize();
    SpriteIntermediateRenderer::StaticInitialize();
}

void CleanupIntermediatePools()
{
    MeshIntermediateRenderer::StaticDestroy();
    MeshIntermediateRendererWithDistanceSortingOrder::StaticDestroy();
    SpriteIntermediateRenderer::StaticDestroy();
}

// Constructing this static object registers the two functions above as the start-up and cleanup
// callbacks.
RegisterRuntimeInitializeAndCleanup s_IntermediatePoolCallbacks(InitializeIntermediatePools, CleanupIntermediatePools);
} // namespace

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    // This is the copy made by SetOwnPropertiesAndSortingKey, or null, which delete accepts. A
    // block that m_CustomProperties got from elsewhere is not freed here.
    delete m_OwnProperties;
}

// Copies the block, so the caller may change or free its own after the call. With null properties
// the current block and hash stay as they are, and just the sorting key changes.
void MeshIntermediateRenderer::SetOwnPropertiesAndSortingKey(const MaterialPropertyBlock* properties, int sortingKey)
{
    if (properties != nullptr)
    {
        if (m_OwnProperties == nullptr)
            m_OwnProperties = new MaterialPropertyBlock(*properties);
        else
            *m_OwnProperties = *properties;
        m_CustomProperties = m_OwnProperties;
        // The hash depends on the block's contents, so it is computed after the copy is in place.
        ComputeCustomPropertiesHash();
    }
    m_SortingKey = sortingKey;
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                          PPtr<Quarn::Material> material, int layer, bool castShadows,
                                          bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    m_SubMeshIndex = subMeshIndex;
    if (mesh != nullptr)
    {
        // Joins the mesh's user list through m_UsersNode. A null mesh has no list to join, and
        // Render draws nothing for it.
        mesh->GetIntermediateUsers().AddUser(m_UsersNode);
        // An index outside the mesh falls back to the first sub-mesh: with 3 sub-meshes, -1 and 3
        // both become 0, while 2 is kept.
        if (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount())
            m_SubMeshIndex = 0;
    }
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_Mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawMeshRaw(channels, *m_Mesh, m_SubMeshIndex);
}

IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Quarn::Material> material,
                                                  int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
                                                  Camera* camera)
{
    // A null mesh gets a zero-size box at the origin; its renderer is still queued and returned.
    const AABB bounds = mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return AddMeshIntermediateRenderer(matrix, mesh, bounds, material, layer, castShadows, receiveShadows,
                                       subMeshIndex, camera);
}

IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                  PPtr<Quarn::Material> material, int layer, bool castShadows,
                                                  bool receiveShadows, int subMeshIndex, Camera* camera)
{
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    AddToIntermediateRenderers(renderer, layer, camera);
    return renderer;
}

IntermediateRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority, const AABB& localBounds, PPtr<Quarn::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    MeshIntermediateRendererWithDistanceSortingOrder* renderer =
        new MeshIntermediateRendererWithDistanceSortingOrder(priority);
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    AddToIntermediateRenderers(renderer, layer, camera);
    return renderer;
}

IntermediateRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint16_t priority, const AABB& localBounds, PPtr<Quarn::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera,
    const MaterialPropertyBlock* properties, int sortingKey)
{
    MeshIntermediateRendererWithDistanceSortingOrder* renderer =
        new MeshIntermediateRendererWithDistanceSortingOrder(priority);
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    // Done before the renderer joins the list, so that its sorting key and properties are already
    // set when the list receives it.
    renderer->SetOwnPropertiesAndSortingKey(properties, sortingKey);
    AddToIntermediateRenderers(renderer, layer, camera);
    return renderer;
}
