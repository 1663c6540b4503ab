#pragma once

// The mesh renderer: draws the mesh its filter names, one sub-mesh per material, bakes a
// non-uniform scale into a private copy, and draws runs of batchable records as static or
// dynamic batches.

#include <cstddef>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
struct BatchInstanceData;

class MeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(MeshRenderer, Renderer)

    MeshRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int materialIndex, int subsetIndex) override;

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetStaticBatchIndex() const override;
    uint32_t GetMeshIDSmall() const override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_SharedMesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The mesh to draw: the cached one, or its scaled copy under a non-uniform scale.
    Mesh* GetMeshUsedForRendering();
    // The scaled copy, or null.
    Mesh* GetScaledMesh() const;
    void FreeScaledMesh();

    static bool CanUseDynamicBatching(const Mesh& mesh, uint32_t channelMask, int vertexCount);
    // Draws two or more records of mesh renderers that share the channel wiring.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);

    // Message handlers.
    void OnTransformChanged(int changeMask);
    void OnDidModifyBounds();
    void OnDidDeleteMesh() { m_CachedMesh = nullptr; }
    void OnDidModifyMesh();

protected:
    ~MeshRenderer() override;

private:
    struct ScaledMeshData;

    void UpdateCachedMesh();

    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_SharedMesh;
    ScaledMeshData* m_ScaledMesh;
    bool m_ScaledMeshDirty;
    bool m_MeshWasModified;
};

void RegisterClass_MeshRenderer();
