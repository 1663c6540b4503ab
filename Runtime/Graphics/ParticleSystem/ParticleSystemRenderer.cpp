/*
 * Draws a root system's particles together with those of child systems that have no renderer of
 * their own. RenderMultiple cuts a run of renderers into batches, RenderBatch obtains a vertex
 * chunk for a batch that fits one, and RenderInternal writes each renderer's quads into its share;
 * Render skips batching and lets RenderInternal draw by itself. When children contribute
 * particles, they are first merged into a temporary world-space buffer; otherwise the root's own
 * buffer is used. Both entry points wait for the particle jobs before counting, and counting,
 * merging and bounds share one traversal, so they agree on what is drawn.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/VBO.h"

IMPLEMENT_CLASS_HAS_INIT(ParticleSystemRenderer)

namespace
{
// Sort keys are integers, so this sets their resolution: values closer than 1/40000 can share a
// key, and magnitudes above about 53687 saturate.
constexpr float kSortKeyScale = 40000.0f;
constexpr size_t kStackSortEntries = 248;
// The highest index is then 65535, the largest a uint16_t holds.
constexpr uint32_t kMaxMeshVertices = 65536;

template<class T>
T* AllocateTemp(size_t count)
{
    return static_cast<T*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(T) * count, 16));
}

// Accepts null, so RenderInternal can pass the areas it did not need.
void FreeTemp(void* memory)
{
    if (memory != nullptr)
        QUARN_FREE(kMemTempAlloc, memory);
}

ParticleSystem* GetParticleSystem(const Quarn::GameObject& gameObject)
{
    return static_cast<ParticleSystem*>(gameObject.QueryComponentImplementation(ClassID_ParticleSystem));
}

bool HasRenderer(const Quarn::GameObject& gameObject)
{
    return gameObject.QueryComponentImplementation(ClassID_ParticleSystemRenderer) != nullptr;
}

// Calls handle on every system the renderer of the root draws: the root, then the child systems
// depth-first, leaving out any with a renderer of its own (and all below it) and not descending
// through game objects without a system.
template<class Handle>
void ForEachDrawnSystem(ParticleSystem& system, bool isRoot, Handle&& handle)
{
    Quarn::GameObject* gameObject = system.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The root is exempt because its renderer is the one doing the drawing.
    if (!isRoot && HasRenderer(*gameObject))
        return;
    // The parent comes before its children. Counting and merging both rely on this one order and
    // set of systems, so a buffer sized by the first fits the second.
    handle(system);
    Transform* transform = gameObject->QueryComponentTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Quarn::GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        if (child == nullptr)
            continue;
        if (ParticleSystem* childSystem = GetParticleSystem(*child))
            ForEachDrawnSystem(*childSystem, false, handle);
    }
}

Matrix4x4f LocalToWorldNoScale(const ParticleSystem& system)
{
    Transform* transform = system.GetGameObject().QueryComponentTransform();
    return transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
}

// Converts without ever casting a value int32_t cannot hold, which would be undefined. NaN becomes
// 0, which also keeps the sort's ordering consistent. For example, 60000 units times 40000 is
// 2.4e9, which becomes 2147483647.
int32_t SaturatingKey(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The cast holds only for a ParticleSystemRenderer, so the batch code may call this for no other
// kind of renderer.
int RenderModeOf(const BaseRenderer& renderer)
{
    return static_cast<const ParticleSystemRenderer&>(renderer).GetData().renderMode;
}

ParticleSystemRenderer& RendererOf(const BatchInstanceData& instance)
{
    return *static_cast<ParticleSystemRenderer*>(instance.renderer);
}
} // namespace

ParticleSystemRenderer* GetParticleSystemRenderer(const ParticleSystem& system)
{
    Quarn::GameObject* gameObject = system.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentImplementation(ClassID_ParticleSystemRenderer));
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticleSystem, label, mode), m_LocalBounds(Vector3f::zero, Vector3f::zero)
{
}

ParticleSystemRenderer::~ParticleSystemRenderer() {}

void ParticleSystemRenderer::InitializeClass()
{
    SetBatchRenderMultiple(kRendererParticleSystem, &ParticleSystemRenderer::RenderMultiple);
    SetBatchParticleRenderMode(&RenderModeOf);
}

void ParticleSystemRenderer::CleanupClass()
{
    SetBatchParticleRenderMode(nullptr);
    SetBatchRenderMultiple(kRendererParticleSystem, nullptr);
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    UpdateTransformInfoWithFullMatrix();
}

void ParticleSystemRenderer::Update(const AABB& bounds)
{
    // Stored before BoundsChanged, because UpdateLocalAABB takes the box from this field.
    m_LocalBounds = bounds;
    BoundsChanged();
    UpdateManagerState(true);
}

void ParticleSystemRenderer::SetMesh(int slot, const Mesh* mesh)
{
    if (slot < 0 || slot >= kMaxParticleMeshes)
        return;
    // The mesh is remembered even when its indices are rejected below; an empty index list is what
    // marks the slot as having nothing to draw.
    m_CachedMeshes[slot] = mesh;
    dynamic_array<uint16_t>& indices = m_CachedMeshIndices[slot];
    indices.clear();
    if (mesh == nullptr)
        return;
    const uint32_t vertexCount = uint32_t(mesh->GetVertexCount());
    // Larger meshes cannot be addressed with 16-bit indices: the slot stays unusable.
    if (vertexCount > kMaxMeshVertices)
        return;
    dynamic_array<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    // Whole triangles only: with 8 indices, j takes 0 and 3, and the last two indices are dropped.
    for (size_t j = 0; j + 2 < triangles.size(); j += 3)
    {
        // One index out of range drops the whole triangle, so the list stays a multiple of three
        // and each stored index refers to an existing vertex.
        if (triangles[j] >= vertexCount || triangles[j + 1] >= vertexCount || triangles[j + 2] >= vertexCount)
            continue;
        for (size_t k = 0; k < 3; ++k)
            indices.push_back(uint16_t(triangles[j + k]));
    }
}

// Adds to total without resetting it, so callers start from zero. The jobs must be finished, or
// the count could change before the buffers sized by it are filled.
void ParticleSystemRenderer::CalculateTotalParticleCount(uint32_t& total, ParticleSystem& system, bool isRoot)
{
    ForEachDrawnSystem(system, isRoot, [&total](ParticleSystem& s) { total += uint32_t(s.GetParticleCount()); });
}

void ParticleSystemRenderer::SetUsesAxisOfRotationRec(ParticleSystem& system, bool isRoot)
{
    ForEachDrawnSystem(system, isRoot, [](ParticleSystem& s) { s.SetUsesAxisOfRotation(); });
}

void ParticleSystemRenderer::CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool isRoot) const
{
    const Transform& transform = GetTransform();
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    // The root's box replaces whatever bounds held. When the walk starts at a child, bounds is
    // extended instead and must already be valid.
    bool first = isRoot;
    ForEachDrawnSystem(system, isRoot, [&](ParticleSystem& s) {
        const MinMaxAABB& own = s.GetState().minMaxAABB;
        AABB box(own.GetCenter(), own.GetExtent());
        // World-space boxes are brought into the renderer's frame by undoing its position and
        // rotation. With the renderer unrotated at (10, 0, 0), a box centred on (12, 0, 0) ends up
        // centred on (2, 0, 0).
        if (!s.GetReadOnlyState().useLocalSpace)
            InverseTransformAABB(box, position, rotation, box);
        if (first)
        {
            bounds = MinMaxAABB(box.GetMin(), box.GetMax());
            first = false;
        }
        else
        {
            bounds.Encapsulate(box.GetMin());
            bounds.Encapsulate(box.GetMax());
        }
    });
}

// Appends each drawn system's particles to dst from offset on and leaves offset at the end of what
// was written. Both dst and the temp arrays must already have room for the full total, as nothing
// grows here. Systems of 100, 50 and 20 particles start at 0, 100 and 150, and offset ends at 170.
void ParticleSystemRenderer::CombineParticleBuffersRec(int& offset, ParticleSystemParticles& dst,
                                                       ParticleSystemParticlesTempData& temp, ParticleSystem& system,
                                                       bool isRoot, bool copyAxisOfRotation)
{
    ForEachDrawnSystem(system, isRoot, [&](ParticleSystem& s) {
        const ParticleSystemParticles& own = s.GetParticles();
        const size_t count = own.array_size();
        const size_t start = size_t(offset);
        dst.array_merge_preallocated(own, start, copyAxisOfRotation, false);
        if (s.GetReadOnlyState().useLocalSpace)
        {
            // The combined buffer is drawn in world space.
            const Matrix4x4f m = LocalToWorldNoScale(s);
            for (size_t i = start; i < start + count; ++i)
            {
                dst.position[i] = m.MultiplyPoint3(dst.position[i]);
                // Velocities are directions, so they are rotated but not translated.
                dst.velocity[i] = m.MultiplyVector3(dst.velocity[i]);
                dst.animatedVelocity[i] = m.MultiplyVector3(dst.animatedVelocity[i]);
                if (dst.usesAxisOfRotation)
                    dst.axisOfRotation[i] = m.MultiplyVector3(dst.axisOfRotation[i]);
            }
        }
        // Runs per system while its particles are still one contiguous range, since each system
        // has its own modules. Sorting has to wait until all systems are merged, and must then
        // move the temp data along with the particles.
        ParticleSystem::UpdateModulesNonIncremental(s, dst, temp, start, start + count);
        offset += int(count);
    });
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    ParticleSystem* system = GetParticleSystem(GetGameObject());
    if (system == nullptr)
        return;
    uint32_t total = 0;
    CalculateTotalParticleCount(total, *system, true);
    // Null vertices make RenderInternal obtain chunks and draw them. A total of zero returns there
    // before anything is allocated.
    RenderInternal(*system, *this, channels, nullptr, total);
}

// Packs consecutive renderers greedily until the next would push the batch over 5333 particles.
// With counts 3000, 2000 and 1000, the first two are drawn as a batch of 5000 and the third begins
// a new one.
void ParticleSystemRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count,
                                            const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    if (count == 0)
        return;
    uint32_t pending = 0;
    size_t batchStart = 0;
    for (size_t i = 0; i < count;)
    {
        ParticleSystem* system = GetParticleSystem(RendererOf(instances[i]).GetGameObject());
        if (system == nullptr)
        {
            // The instance stays inside the current range; RenderBatch skips it again when it
            // finds no system.
            ++i;
            continue;
        }
        uint32_t c = 0;
        CalculateTotalParticleCount(c, *system, true);
        if (pending + c <= kMaxParticlesPerBatch)
        {
            pending += c;
            ++i;
        }
        else if (pending > 0)
        {
            // i is not advanced: the renderer that did not fit is examined again as the first of
            // the next batch.
            RenderBatch(instances + batchStart, i - batchStart, pending, channels);
            pending = 0;
            batchStart = i;
        }
        else
        {
            // Reached only with nothing pending, so this renderer alone exceeds a chunk.
            // RenderBatch sees the count and leaves the chunking to RenderInternal.
            RenderBatch(instances + i, 1, c, channels);
            batchStart = ++i;
        }
    }
    // A remaining run without particles is dropped here, so no empty chunk is requested.
    if (batchStart < count && pending > 0)
        RenderBatch(instances + batchStart, count - batchStart, pending, channels);
}

void ParticleSystemRenderer::RenderBatch(const BatchInstanceData* instances, size_t count, uint32_t particleCount,
                                         const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    if (count > 0)
    {
        // One property block serves the whole batch, taken from its first instance.
        if (const MaterialPropertyBlock* properties = instances[0].renderer->GetCustomProperties())
            device.SetMaterialProperties(*properties);
    }
    const Matrix4x4f savedView(device.GetViewMatrix());
    DynamicVBO& vbo = device.GetDynamicVBO();
    ParticleSystemVertex* chunk = nullptr;
    // Four vertices per particle, so a full batch takes 21332. Above the limit chunk stays null,
    // which tells RenderInternal to draw for itself.
    if (particleCount <= kMaxParticlesPerBatch)
    {
        void* vertices = nullptr;
        if (!vbo.GetChunk(kParticleQuadChannelMask, 4 * particleCount, 0, DynamicVBO::kChunkQuads, &vertices, nullptr))
            return;
        chunk = static_cast<ParticleSystemVertex*>(vertices);
    }
    uint32_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleSystemRenderer& renderer = RendererOf(instances[i]);
        ParticleSystem* system = GetParticleSystem(renderer.GetGameObject());
        if (system == nullptr)
            continue;
        // Counted again the same way as in RenderMultiple. The sum over the instances must equal
        // particleCount, because that number sized the chunk and offset steps through it.
        uint32_t c = 0;
        CalculateTotalParticleCount(c, *system, true);
        if (c == 0)
            continue;
        RenderInternal(*system, renderer, channels, chunk != nullptr ? chunk + 4 * offset : nullptr, c);
        offset += c;
    }
    if (chunk == nullptr)
        return;
    vbo.ReleaseChunk(4 * particleCount, 0);
    // The quads are already in camera space, so the view must not be applied a second time. The
    // saved view is put back after the draw.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    vbo.DrawChunk(channels);
    // Two triangles and four vertices per particle: 100 particles count as 200 and 400. A lone
    // renderer saved no draw call and is not counted.
    if (count >= 2)
        device.AddBatchingStats(int(2 * particleCount), int(4 * particleCount), int(count));
    device.SetViewMatrix(savedView.GetPtr());
}

// Prepares one renderer's particles and either writes them to vertices, draws them in chunks, or
// hands them to DrawMeshParticles. particleCount is the total from CalculateTotalParticleCount for
// the same root.
void ParticleSystemRenderer::RenderInternal(ParticleSystem& system, const ParticleSystemRenderer& renderer,
                                            const ChannelAssigns& channels, ParticleSystemVertex* vertices,
                                            uint32_t particleCount)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view(device.GetViewMatrix());
    const ParticleSystemRendererData& data = renderer.m_Data;
    const bool meshMode = data.renderMode == kParticleRenderMesh;
    ParticleSystemParticles& own = system.GetParticles();
    // The total includes the root's own particles, so this is true exactly when no child adds any.
    // The root's buffer can then be used without a copy.
    const bool useOwn = own.array_size() >= particleCount;
    const size_t n = useOwn ? own.array_size() : particleCount;
    if (n == 0)
        return;

    void* combinedArea = nullptr;
    ParticleSystemParticles combined;
    if (!useOwn)
    {
        combinedArea = QUARN_MALLOC_ALIGNED(kMemTempAlloc, ParticleSystemParticles::GetParticleSize() * n, 16);
        // The rotation axes are part of the area, so the merge copies them and the mesh path reads them.
        if (meshMode)
            combined.SetUsesAxisOfRotation();
        combined.array_assign_external(combinedArea, n);
    }
    // Has to precede the merge, which copies the axes from each source system, and the mesh
    // drawing, which reads them.
    if (meshMode)
        SetUsesAxisOfRotationRec(system, true);

    // Stays identity for a merged buffer, whose particles CombineParticleBuffersRec has already
    // moved to world space; applying the matrix again would move them twice.
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    if (useOwn && system.GetReadOnlyState().useLocalSpace)
        localToWorld = LocalToWorldNoScale(system);

    ParticleSystemParticlesTempData temp;
    temp.color = AllocateTemp<ColorRGBA32>(n);
    temp.size = AllocateTemp<float>(n);
    temp.particleCount = uint32_t(n);

    ParticleSystemParticles& ps = useOwn ? own : combined;
    const ParticleSystemSortMode sortMode = ParticleSystemSortMode(data.sortMode);
    if (!useOwn)
    {
        int offset = 0;
        // The merge also fills the temp colors and sizes, so the sort after it has to permute them
        // together with the particles.
        CombineParticleBuffersRec(offset, combined, temp, system, true, meshMode);
        if (sortMode != kParticleSortNone)
            Sort(view, combined, sortMode, &temp, true);
    }
    else
    {
        // Allocated only on this path. A merged buffer leaves sheetIndex null, and the geometry
        // constants are built accordingly.
        if (system.GetUVModule().GetEnabled())
            temp.sheetIndex = AllocateTemp<float>(n);
        if (sortMode != kParticleSortNone)
        {
            // These positions may still be in local space, so the depth axis must come from view
            // times localToWorld rather than from the view alone.
            Matrix4x4f sortMatrix;
            MultiplyMatrices3x4(view, localToWorld, sortMatrix);
            // Reorders the system's own buffer in place. The temp data is computed afterwards in
            // the new order, so there is nothing else to permute.
            Sort(sortMatrix, own, sortMode, nullptr, false);
        }
        ParticleSystem::UpdateModulesNonIncremental(system, own, temp, 0, n);
    }

    if (meshMode)
    {
        DrawMeshParticles(renderer, ps, temp, channels, localToWorld);
    }
    else
    {
        int tilesX = 1, tilesY = 1;
        // The root's tile counts apply to all particles drawn here, merged children included.
        system.GetNumTiles(tilesX, tilesY);
        ParticleSystemCameraInput cameraInput;
        const RenderManager* renderManager = GetRenderManagerPtr();
        if (const Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCameraPtr() : nullptr)
            cameraInput = GetParticleCameraInput(*camera);
        ParticleSystemGeomConstInputData constants;
        BuildGeomConstInputData(constants, view, cameraInput, data, tilesX, tilesY, temp.sheetIndex != nullptr);
        Matrix4x4f modelView;
        MultiplyMatrices4x4(&view, &localToWorld, &modelView);
        Matrix4x4f cameraToWorld;
        InvertMatrix4x4_General3D(view.GetPtr(), cameraToWorld.GetPtr());
        // The caller owns this chunk and releases and draws it once all its renderers have written
        // their share.
        if (vertices != nullptr)
        {
            DrawParticlesInternal(constants, data, modelView, cameraToWorld, ps, temp, vertices, 0, uint32_t(ps.array_size()),
                                  data.renderMode);
        }
        else
        {
            DynamicVBO& vbo = device.GetDynamicVBO();
            // Splits what exceeds one chunk: 12000 particles go out as 5333, 5333 and 1334.
            for (uint32_t start = 0; start < n;)
            {
                const uint32_t c = std::min<uint32_t>(uint32_t(n) - start, kMaxParticlesPerBatch);
                void* chunk = nullptr;
                // Without a chunk the remaining particles are not drawn this time; leaving the
                // loop rather than the function still frees the temp arrays.
                if (!vbo.GetChunk(kParticleQuadChannelMask, 4 * c, 0, DynamicVBO::kChunkQuads, &chunk, nullptr))
                    break;
                DrawParticlesInternal(constants, data, modelView, cameraToWorld, ps, temp,
                                      static_cast<ParticleSystemVertex*>(chunk), start, c, data.renderMode);
                vbo.ReleaseChunk(4 * c, 0);
                device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
                vbo.DrawChunk(channels);
                // Restored after each chunk, so the device has the caller's view again when the
                // loop ends.
                device.SetViewMatrix(view.GetPtr());
                start += c;
            }
        }
    }

    FreeTemp(temp.sheetIndex);
    FreeTemp(temp.size);
    FreeTemp(temp.color);
    FreeTemp(combinedArea);
}

// Writes one entry per particle, with keys made so that ascending order is drawing order. For ages
// of 2 and 0.5 seconds, oldest on top gives 80000 and 20000, so the older is drawn last; youngest
// on top negates both and reverses them. Other modes write nothing, so Sort rejects them first.
void GenerateSortIndices(ParticleSort* entries, const Vector3f& direction, const ParticleSystemParticles& ps,
                         ParticleSystemSortMode mode)
{
    const size_t n = ps.array_size();
    if (mode == kParticleSortByDistance)
    {
        for (size_t i = 0; i < n; ++i)
            entries[i] = {uint32_t(i), SaturatingKey(Dot(direction, ps.position[i]) * kSortKeyScale)};
    }
    else if (mode == kParticleSortOldestOnTop || mode == kParticleSortYoungestOnTop)
    {
        const float scale = mode == kParticleSortOldestOnTop ? kSortKeyScale : -kSortKeyScale;
        for (size_t i = 0; i < n; ++i)
            entries[i] = {uint32_t(i), SaturatingKey((ps.startLifetime[i] - ps.lifetime[i]) * scale)};
    }
}

// Moves particles to their final slots in place, following the cycles of the permutation. On entry
// entries[i].key is the slot particle i belongs in. The keys must be a permutation of 0 to n - 1:
// a duplicate would keep the inner loop from ending. Each swap settles one particle, so there are
// fewer than n swaps in total.
template<bool permuteTemp>
void ApplySortRemap(ParticleSort* entries, ParticleSystemParticlesTempData* temp, ParticleSystemParticles& ps)
{
    const size_t n = ps.array_size();
    for (size_t i = 0; i < n; ++i)
    {
        while (size_t(entries[i].key) != i)
        {
            const size_t k = size_t(entries[i].key);
            std::swap(entries[i], entries[k]);
            ps.element_swap(i, k);
            if constexpr (permuteTemp)
                temp->element_swap(i, k);
        }
    }
}

// The header only declares the template, so callers in other source files link against these two
// instantiations.
template void ApplySortRemap<true>(ParticleSort*, ParticleSystemParticlesTempData*, ParticleSystemParticles&);
template void ApplySortRemap<false>(ParticleSort*, ParticleSystemParticlesTempData*, ParticleSystemParticles&);

void ParticleSystemRenderer::Sort(const Matrix4x4f& matrix, ParticleSystemParticles& ps, ParticleSystemSortMode mode,
                                  ParticleSystemParticlesTempData* temp, bool permuteTemp)
{
    if (mode != kParticleSortByDistance && mode != kParticleSortOldestOnTop && mode != kParticleSortYoungestOnTop)
        return;
    const float* m = matrix.GetPtr();
    // The third row of the column-major matrix, which yields view-space depth. The translation
    // m[14] is left out, as it adds the same amount to every particle and cannot change their
    // order.
    const Vector3f direction(m[2], m[6], m[10]);
    const size_t n = ps.array_size();
    alignas(16) ParticleSort stackEntries[kStackSortEntries];
    ParticleSort* entries = n <= kStackSortEntries ? stackEntries : AllocateTemp<ParticleSort>(n);
    GenerateSortIndices(entries, direction, ps, mode);
    // Not a stable sort: particles with equal keys may end up in either order.
    std::sort(entries, entries + n, &ParticleSort::CompareValue);
    // Turns "which particle goes in slot i" into "which slot particle i goes to", reusing key now
    // that the sort is done. Keys 30, 10, 20 sort to indices 1, 2, 0, so the destinations become
    // 2, 0, 1. Only key is written, so the index values still to be read stay intact.
    for (size_t i = 0; i < n; ++i)
        entries[entries[i].index].key = int32_t(i);
    if (permuteTemp)
        ApplySortRemap<true>(entries, temp, ps);
    else
        ApplySortRemap<false>(entries, temp, ps);
    if (entries != stackEntries)
        FreeTemp(entries);
}
