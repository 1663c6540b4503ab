#pragma once
// The particle system renderer (class 199): draws the particles of the system on its game object and
// of child systems that have no renderer of their own. Runs of renderers share one dynamic-buffer
// chunk of camera-space quads; a system beyond one chunk draws in chunks of its own; mesh particles
// draw by themselves. Built in code like the system.

#include <cstddef>
#include <cstdint>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"

class Mesh;
class ParticleSystem;
struct BatchInstanceData;

inline constexpr uint32_t kMaxParticlesPerBatch = 5333;
inline constexpr int kMaxParticleMeshes = 4;

struct ParticleSort
{
    uint32_t index;
    int32_t key;
    static bool CompareValue(const ParticleSort& a, const ParticleSort& b) { return a.key < b.key; }
};

class ParticleSystemRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleSystemRenderer, Renderer)

public:
    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    // Draws alone: waits for the jobs and draws in chunks of its own.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    ParticleSystemRendererData& GetData() { return m_Data; }
    const ParticleSystemRendererData& GetData() const { return m_Data; }
    // Fills mesh slot `slot` (0 to 3) from a mesh, which the caller keeps alive: whole triangles of
    // its triangle sub-meshes as 16-bit indices. A mesh above 65536 vertices leaves the slot unusable.
    void SetMesh(int slot, const Mesh* mesh);
    const Mesh* GetCachedMesh(int slot) const { return m_CachedMeshes[slot]; }
    const dynamic_array<uint16_t>& GetCachedMeshIndices(int slot) const { return m_CachedMeshIndices[slot]; }
    const AABB& GetLocalBounds() const { return m_LocalBounds; }

    // The bounds of everything the renderer draws, in its own frame.
    void Update(const AABB& bounds);

    static void CalculateTotalParticleCount(uint32_t& total, ParticleSystem& system, bool isRoot);
    static void SetUsesAxisOfRotationRec(ParticleSystem& system, bool isRoot);
    void CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool isRoot) const;
    static void CombineParticleBuffersRec(int& offset, ParticleSystemParticles& dst, ParticleSystemParticlesTempData& temp,
                                          ParticleSystem& system, bool isRoot, bool copyAxisOfRotation);

    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    static void RenderBatch(const BatchInstanceData* instances, size_t count, uint32_t particleCount,
                            const ChannelAssigns& channels);
    // With vertices, writes the particles there and draws nothing; without, draws them itself.
    static void RenderInternal(ParticleSystem& system, const ParticleSystemRenderer& renderer,
                               const ChannelAssigns& channels, ParticleSystemVertex* vertices, uint32_t particleCount);

    // Orders the particles (and with permuteTemp the temp data) by mode; later particles draw over
    // earlier ones.
    static void Sort(const Matrix4x4f& matrix, ParticleSystemParticles& ps, ParticleSystemSortMode mode,
                     ParticleSystemParticlesTempData* temp, bool permuteTemp);

    // The mesh branch of RenderInternal.
    static void DrawMeshParticles(const ParticleSystemRenderer& renderer, const ParticleSystemParticles& ps,
                                  const ParticleSystemParticlesTempData& temp, const ChannelAssigns& channels,
                                  const Matrix4x4f& localToWorld);

protected:
    ~ParticleSystemRenderer() override;

private:
    ParticleSystemRendererData m_Data;
    const Mesh* m_CachedMeshes[kMaxParticleMeshes] = {nullptr, nullptr, nullptr, nullptr};
    dynamic_array<uint16_t> m_CachedMeshIndices[kMaxParticleMeshes];
    AABB m_LocalBounds;
};

// The renderer on the system's game object, or null.
ParticleSystemRenderer* GetParticleSystemRenderer(const ParticleSystem& system);

void GenerateSortIndices(ParticleSort* entries, const Vector3f& direction, const ParticleSystemParticles& ps,
                         ParticleSystemSortMode mode);
template<bool permuteTemp>
void ApplySortRemap(ParticleSort* entries, ParticleSystemParticlesTempData* temp, ParticleSystemParticles& ps);

void RegisterClass_ParticleSystemRenderer();
