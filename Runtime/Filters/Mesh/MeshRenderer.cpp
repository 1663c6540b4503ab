/*
 * Draws a mesh for its object, alone or batched with neighbouring records. UpdateCachedMesh puts
 * the renderer on the shared mesh's user list, and the mesh's messages then mark the bounds and
 * the scaled copy as stale. GetMeshUsedForRendering picks the shared mesh or, under non-uniform
 * scale, a copy with the scale baked into its vertices. RenderMultiple walks the records in order
 * and passes each run to a static group, drawn from one shared buffer, or a dynamic group, whose
 * vertices are handed to the device. Each group returns the index of the first record it did not
 * take.
 */
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/dynamic_array.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(MeshRenderer)

struct MeshRenderer::ScaledMeshData
{
    // The scale the copy was built with, compared before building it again. The renderer owns the
    // mesh and destroys it in FreeScaledMesh.
    Matrix4x4f matrix;
    Mesh* mesh = nullptr;
};

namespace
{
const int kDynamicBatchingMaxVertices = 300;
const int kDynamicBatchingMaxVertexChannels = 900;
const uint32_t kDynamicBatchingMaxIndices = 32000;
const uint32_t kDynamicBatchingMaxBatchVertices = 65536;

void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<MeshRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}
void OnDidModifyBounds(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->OnDidModifyBounds(); }
void OnDidDeleteMesh(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->OnDidDeleteMesh(); }
void OnDidModifyMesh(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->OnDidModifyMesh(); }

MeshRenderer* RendererOf(const BatchInstanceData& record)
{
    return static_cast<MeshRenderer*>(record.renderer);
}

// The sub-mesh at the index, clamped to the last one (a negative index too); the mesh must have one.
const SubMesh& ClampedSubMesh(const Mesh& mesh, int index)
{
    const unsigned last = unsigned(mesh.GetSubMeshCount() - 1);
    return mesh.GetSubMesh(int(unsigned(index) > last ? last : unsigned(index)));
}

// The mesh a record draws, or null when there is none or it has no sub-mesh to draw.
Mesh* DrawableMesh(const BatchInstanceData& record)
{
    Mesh* mesh = RendererOf(record)->GetMeshUsedForRendering();
    return mesh != nullptr && mesh->GetSubMeshCount() > 0 ? mesh : nullptr;
}

uint32_t StripExtra(const SubMesh& sub, bool first)
{
    // Index room added for strips. Two strips of 10 indices count as 11 + 13 = 24; other
    // topologies add nothing.
    return sub.topology == kPrimitiveTriangleStripDeprecated ? (first ? 1u : 3u) : 0u;
}

bool DynamicBatchingEnabled()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings == nullptr || settings->enableDynamicBatching;
}

// State shared by the groups of one RenderMultiple call. channelMask names the channels asked of
// each vertex buffer, and savedInverseScale is the value a single draw puts back after a dynamic
// group has set it to 1.
struct MultiDraw
{
    const BatchInstanceData* records;
    const ChannelAssigns& channels;
    GfxDevice& device;
    const MaterialPropertyBlock* properties;
    float savedInverseScale;
    uint32_t channelMask;

    // Draws the records one at a time, setting properties, inverse scale and matrix for each
    // rather than relying on what an earlier group left on the device. Records without a mesh or
    // buffer are skipped.
    void DrawSingly(size_t begin, size_t end) const
    {
        for (size_t i = begin; i < end; ++i)
        {
            const BatchInstanceData& record = records[i];
            Mesh* mesh = DrawableMesh(record);
            VBO* vbo = mesh != nullptr ? mesh->GetSharedVBO(channelMask) : nullptr;
            if (vbo == nullptr)
                continue;
            if (properties != nullptr)
                device.SetMaterialProperties(*properties);
            device.SetInverseScale(savedInverseScale);
            SetupObjectMatrix(record.xform, record.xformType);
            DrawUtil::DrawVBOMeshRaw(*vbo, *mesh, channels, record.subsetIndex, 0);
        }
    }

    size_t StaticGroup(size_t cur, size_t count, Mesh& mesh, VBO& vbo, uint32_t vboChannels) const;
    size_t DynamicGroup(size_t cur, size_t count, Mesh& mesh, uint32_t vboChannels) const;
};

// Draws consecutive records that share a mesh, its buffer, topology and transform type in a single
// batch. The static batch index is the mesh's instance id, so an equal index means the same mesh,
// and the draw loop can look up the sub-meshes in the first record's one.
size_t MultiDraw::StaticGroup(size_t cur, size_t count, Mesh& mesh, VBO& vbo, uint32_t vboChannels) const
{
    const BatchInstanceData& first = records[cur];
    const int staticID = RendererOf(first)->GetStaticBatchIndex();
    const SubMesh& firstSub = ClampedSubMesh(mesh, first.subsetIndex);
    uint32_t estimate = firstSub.indexCount + StripExtra(firstSub, true);
    size_t end = cur + 1;
    // Stops at the first record that does not fit, without looking past it, so the drawing order
    // is kept.
    for (; end < count; ++end)
    {
        const BatchInstanceData& record = records[end];
        Mesh* other = record.xformType == first.xformType && RendererOf(record)->GetStaticBatchIndex() == staticID
                          ? DrawableMesh(record) : nullptr;
        if (other == nullptr)
            break;
        const SubMesh& sub = ClampedSubMesh(*other, record.subsetIndex);
        // GetSharedVBO may refill the buffer with more channels, so the channels it holds are
        // compared after that call.
        if (sub.topology != firstSub.topology || other->GetSharedVBO(channelMask) != &vbo ||
            (other->GetChannelsInVBO() & channelMask) != vboChannels)
            break;
        // Tested before it is added: a record that would pass the device's limit starts the next
        // group. The first record is not tested, so the group takes at least one.
        const uint32_t next = estimate + sub.indexCount + StripExtra(sub, false);
        if (next > uint32_t(device.GetMaxStaticBatchIndices()))
            break;
        estimate = next;
    }
    IndexBufferData indices;
    mesh.GetIndexBufferData(indices);
    // A batch needs the indices in main memory; without them, or with a lone record, the ordinary
    // draw is used.
    if (end - cur == 1 || indices.indices == nullptr)
    {
        DrawSingly(cur, end);
        return end;
    }
    device.BeginStaticBatching(channels, GfxPrimitiveType(firstSub.topology));
    for (size_t i = cur; i < end; ++i)
    {
        const SubMesh& sub = ClampedSubMesh(mesh, records[i].subsetIndex);
        device.StaticBatchMesh(sub.firstVertex, sub.vertexCount, indices, sub.firstByte, sub.indexCount);
    }
    device.EndStaticBatching(vbo, first.xform, TransformType(first.xformType), int(mesh.GetChannelsInVBO()));
    mesh.SetCurrentCPUFence(device.InsertCPUFence());
    return end;
}

// Joins consecutive small sub-meshes, possibly of different meshes, by handing their main-memory
// vertices and each record's matrix to the device. Records must share the transform type, topology
// and buffer channels; the first one that does not fit ends the group, and a first record that
// cannot be batched is drawn alone.
size_t MultiDraw::DynamicGroup(size_t cur, size_t count, Mesh& mesh, uint32_t vboChannels) const
{
    const BatchInstanceData& first = records[cur];
    const SubMesh& firstSub = ClampedSubMesh(mesh, first.subsetIndex);
    uint32_t estimate = firstSub.indexCount + StripExtra(firstSub, true);
    if (!DynamicBatchingEnabled() || !MeshRenderer::CanUseDynamicBatching(mesh, channelMask, int(firstSub.vertexCount)) ||
        estimate >= kDynamicBatchingMaxIndices || firstSub.topology == kPrimitiveLineStrip)
    {
        DrawSingly(cur, cur + 1);
        return cur + 1;
    }
    uint32_t vertices = firstSub.vertexCount;
    size_t end = cur + 1;
    // What the scan found for each record, so that the draw does not look it up again.
    struct Found
    {
        Mesh* mesh;
        const SubMesh* sub;
    };
    dynamic_array<Found> found(kMemTempAlloc);
    found.reserve(std::min<size_t>(count - cur, 1024));
    found.push_back(Found{&mesh, &firstSub});
    // Records of one mesh usually follow each other: its buffer checks are made once for the run,
    // and those of its sub-mesh once for the records that draw the same one.
    const Mesh* checkedMesh = &mesh;
    const SubMesh* checkedSub = &firstSub;
    for (; end < count; ++end)
    {
        const BatchInstanceData& record = records[end];
        Mesh* other = record.xformType == first.xformType && RendererOf(record)->GetStaticBatchIndex() == 0
                          ? DrawableMesh(record) : nullptr;
        if (other == nullptr)
            break;
        const SubMesh& sub = ClampedSubMesh(*other, record.subsetIndex);
        const uint32_t nextEstimate = estimate + sub.indexCount + StripExtra(sub, false);
        // The limits apply to the sums: with 65000 vertices gathered, a sub-mesh of 535 still
        // fits, while one of 536 is left for the next group.
        if (vertices + sub.vertexCount >= kDynamicBatchingMaxBatchVertices || nextEstimate > kDynamicBatchingMaxIndices)
            break;
        if (&sub != checkedSub || other != checkedMesh)
        {
            if (sub.topology != firstSub.topology ||
                !MeshRenderer::CanUseDynamicBatching(*other, channelMask, int(sub.vertexCount)))
                break;
            if (other != checkedMesh &&
                (other->GetSharedVBO(channelMask) == nullptr || (other->GetChannelsInVBO() & channelMask) != vboChannels))
                break;
            checkedMesh = other;
            checkedSub = &sub;
        }
        found.push_back(Found{other, &sub});
        vertices += sub.vertexCount;
        estimate = nextEstimate;
    }
    if (vertices == 0 || estimate == 0)
        return end;
    if (end - cur == 1)
    {
        DrawSingly(cur, end);
        return end;
    }
    // Read before the draw so that each mesh can be tagged in the loop; the InsertCPUFence call
    // after EndDynamicBatching completes it. When the batch cannot begin, no mesh is tagged.
    const uint32_t fence = device.GetNextCPUFence();
    // Without buffer space nothing may be written: the group is drawn one by one instead.
    if (!device.BeginDynamicBatching(channels, vboChannels, vertices, estimate, GfxPrimitiveType(firstSub.topology)))
    {
        DrawSingly(cur, end);
        return end;
    }
    int lastType = first.xformType;
    const Mesh* previous = nullptr;
    VertexBufferData vertexData;
    IndexBufferData indexData;
    for (size_t i = cur; i < end; ++i)
    {
        Mesh* other = found[i - cur].mesh;
        const SubMesh& sub = *found[i - cur].sub;
        if (other != previous)
        {
            other->GetVertexBufferData(vertexData, vboChannels);
            other->GetIndexBufferData(indexData);
            other->SetCurrentCPUFence(fence);
            previous = other;
        }
        device.DynamicBatchMesh(records[i].xform, vertexData, sub.firstVertex, sub.vertexCount, indexData, sub.firstByte,
                                sub.indexCount);
        lastType = records[i].xformType;
    }
    // The records of the group share the first one's type, so lastType is that type. A uniform
    // scale is passed on as non-uniform, together with an inverse scale of 1.
    if ((lastType & kUniformScaleTransform) != 0)
        lastType = (lastType & ~3) | kNonUniformScaleTransform;
    device.SetInverseScale(1.0F);
    device.EndDynamicBatching(TransformType(lastType));
    device.InsertCPUFence();
    return end;
}
} // namespace

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererMesh, label, mode)
    , m_MeshNode(this)
    , m_CachedMesh(nullptr)
    , m_ScaledMesh(nullptr)
    , m_ScaledMeshDirty(true)
    , m_MeshWasModified(false)
{
}

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID_MeshRenderer, kTransformChanged, &::OnTransformChanged, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_MeshRenderer, kDidModifyBounds, &::OnDidModifyBounds, 0);
    GameObject::RegisterMessageHandler(ClassID_MeshRenderer, kDidDeleteMesh, &::OnDidDeleteMesh, 0);
    GameObject::RegisterMessageHandler(ClassID_MeshRenderer, kDidModifyMesh, &::OnDidModifyMesh, 0);
    SetBatchRenderMultiple(kRendererMesh, &MeshRenderer::RenderMultiple);
}

void MeshRenderer::CleanupClass()
{
    SetBatchRenderMultiple(kRendererMesh, nullptr);
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(Quarn::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    FreeScaledMesh();
}

void MeshRenderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    Super::SetSubsetIndex(materialIndex, subsetIndex);
    // With subset indices stored, GetMeshUsedForRendering no longer rebuilds the scaled copy but
    // would still return an existing one; freeing it makes the shared mesh the one drawn.
    FreeScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_SharedMesh = mesh;
    UpdateCachedMesh();
}

// Brings the renderer in line with m_SharedMesh and does nothing when the mesh is the same. Subset
// indices refer to the old mesh and are dropped when it is replaced; a first assignment keeps
// them, so indices already stored survive AwakeFromLoad.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_SharedMesh;
    if (mesh == m_CachedMesh)
        return;
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    BoundsChanged();
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

void MeshRenderer::OnTransformChanged(int changeMask)
{
    // Moving or turning the object does not mark the copy stale, as it holds scale only.
    if ((changeMask & kTransformChangeScale) != 0)
        m_ScaledMeshDirty = true;
    TransformChanged(changeMask);
}

void MeshRenderer::OnDidModifyBounds()
{
    m_TransformDirty = true;
    BoundsChanged();
}

void MeshRenderer::OnDidModifyMesh()
{
    // Both flags are needed: the dirty flag makes the next lookup reconsider the copy, and this
    // one stops the copy from being kept just because the scale is unchanged.
    m_MeshWasModified = true;
    m_ScaledMeshDirty = true;
    m_TransformDirty = true;
    BoundsChanged();
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    DestroySingleObject(m_ScaledMesh->mesh);
    QUARN_DELETE(m_ScaledMesh, kMemRenderer);
    m_ScaledMesh = nullptr;
    m_ScaledMeshDirty = false;
}

Mesh* MeshRenderer::GetScaledMesh() const
{
    return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : nullptr;
}

// Returns the mesh to draw, or null without one. The copy is built on demand: the first call after
// a change does the work, and later ones return the earlier choice. Renderers with subset indices
// skip the scaling step.
Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    if (!m_ScaledMeshDirty || !GetSubsetIndices().empty())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;
    m_ScaledMeshDirty = false;
    Matrix4x4f world;
    Matrix4x4f scaleOnly;
    float scale;
    const TransformType type = GetTransform().CalculateTransformMatrixDisableNonUniformScale(world, scaleOnly, scale);
    // Either no scaling is needed or there are no vertices in main memory to copy; the shared mesh
    // is drawn and an old copy released.
    if ((type & kNonUniformScaleTransform) == 0 || m_CachedMesh->GetVertexData().GetDataPtr() == nullptr)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    // A scale reported as changed may end up the same; the copy then still fits, unless the source
    // mesh was modified.
    if (m_ScaledMesh != nullptr && CompareApproximately(m_ScaledMesh->matrix, scaleOnly, Vector3f::epsilon) &&
        !m_MeshWasModified)
        return m_ScaledMesh->mesh;
    if (m_ScaledMesh == nullptr)
    {
        m_ScaledMesh = QUARN_NEW(ScaledMeshData, kMemRenderer);
        // Produce gives the copy its fresh instance id.
        Mesh* copy = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
        copy->Reset();
        copy->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        copy->SetHideFlags(Object::kHideAndDontSave);
        m_ScaledMesh->mesh = copy;
    }
    m_MeshWasModified = false;
    m_ScaledMesh->matrix = scaleOnly;
    // The renderer is on the source mesh's user list, not the copy's, so the change message sent
    // from here does not mark the copy dirty again.
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleOnly);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    const IndexArray& subsets = GetSubsetIndices();
    const int subMeshCount = m_CachedMesh->GetSubMeshCount();
    if (subsets.empty())
    {
        local = m_CachedMesh->GetBounds();
        return;
    }
    if (GetMaterialCount() == 1)
    {
        const int subset = GetSubsetIndex(0);
        local = subset >= 0 && subset < subMeshCount ? m_CachedMesh->GetSubMesh(subset).localAABB
                                                     : AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    // Stored subset indices that name no sub-mesh are left out rather than read past the list.
    Vector3f minimum(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::infinity());
    Vector3f maximum = -minimum;
    bool any = false;
    for (int i = 0; i < GetMaterialCount(); ++i)
    {
        const int subset = GetSubsetIndex(i);
        if (subset < 0 || subset >= subMeshCount)
            continue;
        const AABB& bounds = m_CachedMesh->GetSubMesh(subset).localAABB;
        // Boxes are joined by their corners: spans 0 to 2 and 5 to 6 on an axis give 0 to 6,
        // stored as centre 3 and extent 3.
        minimum = min(minimum, bounds.GetCenter() - bounds.GetExtent());
        maximum = max(maximum, bounds.GetCenter() + bounds.GetExtent());
        any = true;
    }
    local = any ? AABB((minimum + maximum) * 0.5F, (maximum - minimum) * 0.5F) : AABB(Vector3f::zero, Vector3f::zero);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    // Zero sends the record to DynamicGroup. Renderers with subset indices on the same mesh share
    // its id, which lets StaticGroup join them.
    return !GetSubsetIndices().empty() && m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshIDSmall() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetMeshIDSmall() : 0;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMeshUsedForRendering();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    if (GetCustomProperties() != nullptr)
        GetGfxDevice().SetMaterialProperties(*GetCustomProperties());
    DrawUtil::DrawMeshRaw(channels, *mesh, subsetIndex);
}

bool MeshRenderer::CanUseDynamicBatching(const Mesh& mesh, uint32_t channelMask, int vertexCount)
{
    if (mesh.GetStreamCompression() != 0 || mesh.GetIndexBuffer().empty() || vertexCount > kDynamicBatchingMaxVertices)
        return false;
    // The vertex limit shrinks as channels are added: 300 vertices pass with 3 channels, but with
    // 5 channels the most is 180.
    return vertexCount * std::popcount(channelMask) <= kDynamicBatchingMaxVertexChannels;
}

// Draws the records in order. Only the first record's property block is read and it serves all of
// them, so the caller must not mix records with different blocks.
void MeshRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    // Read before drawing, since DynamicGroup sets the device's value to 1.
    const float savedInverseScale = device.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale).w;
    const MaterialPropertyBlock* properties = count != 0 ? RendererOf(instances[0])->GetCustomProperties() : nullptr;
    if (properties != nullptr)
        device.SetMaterialProperties(*properties);
    const MultiDraw draw{instances, channels, device, properties, savedInverseScale, channels.GetSourceMap()};
    size_t cur = 0;
    while (cur < count)
    {
        Mesh* mesh = DrawableMesh(instances[cur]);
        VBO* vbo = mesh != nullptr ? mesh->GetSharedVBO(draw.channelMask) : nullptr;
        if (vbo == nullptr)
        {
            ++cur;
            continue;
        }
        const uint32_t vboChannels = mesh->GetChannelsInVBO() & draw.channelMask;
        // Each group takes at least the current record, so the loop moves forward on every pass.
        if (RendererOf(instances[cur])->GetStaticBatchIndex() != 0)
            cur = draw.StaticGroup(cur, count, *mesh, *vbo, vboChannels);
        else
            cur = draw.DynamicGroup(cur, count, *mesh, vboChannels);
    }
}
