#pragma once

// The baked navigation-mesh asset: the tile-set blob and the terrains it was baked over. Loading it
// builds the run-time mesh, a query over it and, when the mesh asks for one, the height-mesh query.
// The blob is outside data: the core checks it completely before the mesh points into it.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/NavMesh/HeightmapData.h"
#include "Runtime/Utilities/dynamic_array.h"

class dtNavMesh;
class dtNavMeshQuery;
class HeightMeshQuery;

class NavMesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(NavMesh, NamedObject)

    static constexpr int kQueryNodeCount = 2048;
    // Bytes of one heightmap record in a resource image.
    static constexpr size_t kStoredHeightmapSize = 16;

    NavMesh(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Rebuilds the run-time structures from the blob; a damaged blob logs "Creating NavMesh failed"
    // and leaves none.
    void Create();
    void Cleanup();

    const dynamic_array<uint8_t>& GetMeshData() const { return m_MeshData; }
    void SetMeshData(const uint8_t* data, size_t size);
    const dynamic_array<HeightmapData>& GetHeightmaps() const { return m_Heightmaps; }
    dynamic_array<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

    dtNavMesh* GetInternalNavMesh() const { return m_InternalMesh; }
    dtNavMeshQuery* GetInternalNavMeshQuery() const { return m_InternalQuery; }
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }

protected:
    ~NavMesh() override;

public:
    // The heightmap array alone: with an active resource image the reader takes a count and an
    // offset and the records from the image, checked against its bytes.
    template<class TransferFunction> void TransferHeightmaps(TransferFunction& transfer);

private:

    dynamic_array<uint8_t> m_MeshData;
    dynamic_array<HeightmapData> m_Heightmaps;
    dtNavMesh* m_InternalMesh = nullptr;
    dtNavMeshQuery* m_InternalQuery = nullptr;
    HeightMeshQuery* m_HeightMeshQuery = nullptr;
};

void RegisterClass_NavMesh();
