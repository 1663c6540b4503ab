/*
 * Turns the stored tile-set blob into a live mesh and query, and reports why a blob was refused.
 * Loading runs Transfer, which fills the blob and the heightmap records, and then AwakeFromLoad,
 * which calls Create. Create starts from Cleanup, so it can run again on the same asset, and its
 * failure paths end in Cleanup too, leaving the mesh, query and height-query pointers null
 * together. The height query keeps a pointer to the asset's heightmap array.
 */
#include "Runtime/NavMesh/NavMesh.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <type_traits>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(NavMesh)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(NavMesh)

namespace
{
// The probe starts a little above the climb height so that steps count as surface.
const float kVerticalOffsetScale = 1.05F;

// What the mesh's status says about the blob it refused.
const char* TileSetFault(dtStatus status)
{
    // The first detail bit that matches names the fault; a status with none of these four falls
    // through to the last text.
    if (dtStatusDetail(status, DT_WRONG_MAGIC))
        return "a tile or the tile set has the wrong magic number";
    if (dtStatusDetail(status, DT_WRONG_VERSION))
        return "a tile or the tile set has the wrong version";
    if (dtStatusDetail(status, DT_INVALID_PARAM))
        return "a count, index or offset lies outside its tile's data";
    if (dtStatusDetail(status, DT_OUT_OF_MEMORY))
        return "a tile names a slot the mesh lacks or another tile holds, or memory ran out";
    return "two tiles take the same place";
}
// The tile set's cell size, which every position is divided by: named when it is not a positive
// finite number (empty when the set has no tiles or no whole header).
std::string TileSizeFault(const dynamic_array<uint8_t>& set)
{
    dtNavMeshSetHeader header;
    if (set.size() < sizeof(header))
        return std::string();
    // Copied out because a byte array promises no alignment for the header's fields.
    std::memcpy(&header, set.data(), sizeof(header));
    // With a wrong magic or version the size fields mean nothing, so the empty result leaves the
    // wording to TileSetFault.
    if (header.magic != DT_NAVMESH_SET_MAGIC || header.version != DT_NAVMESH_SET_VERSION || header.tileCount <= 0)
        return std::string();
    // NaN fails the comparison with zero and infinity fails isfinite, so both are named along with
    // zero and negative sizes.
    for (const auto& [name, size] : {std::pair<const char*, float>{"tile width", header.tileWidth}, {"tile height", header.tileHeight}})
        if (!(size > 0.0f) || !std::isfinite(size))
            return Format("its %s %g is not a positive finite number", name, double(size));
    return std::string();
}
} // namespace

template<class TransferFunction>
void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(terrainData, "terrainData");
}

NavMesh::NavMesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_MeshData(kMemNavigation), m_Heightmaps(kMemNavigation)
{
}

NavMesh::~NavMesh()
{
    Cleanup();
}

template<class TransferFunction>
void NavMesh::TransferHeightmaps(TransferFunction& transfer)
{
    // Chosen at compile time: only this reader type gets the resource-image branch, and other
    // transfer types go straight to the ordinary array transfer below.
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false> >)
    {
        CachedReader& cache = transfer.GetCachedReader();
        if (cache.GetActiveResourceImage() != nullptr)
        {
            // The image holds the records as the target laid them out: three floats and the
            // terrain's instance id. The range is checked against the image's bytes.
            int32_t count = 0, offset = 0;
            cache.Read(count);
            cache.Read(offset);
            // A negative count is stopped before the cast to size_t, where -1 would become a huge
            // length. Three records ask for 48 bytes.
            const uint8_t* source =
                count >= 0 ? cache.FetchResourceImageData(uint32_t(offset), size_t(count) * kStoredHeightmapSize) : nullptr;
            // The image is released before the early return, so a failed fetch does not leave it
            // active for the reads that follow.
            cache.ClearActiveResourceImage();
            m_Heightmaps.clear();
            if (source == nullptr)
                return;
            // The new elements are raw memory, so the loop has to construct each one in place;
            // assigning to them would treat garbage as a live object.
            m_Heightmaps.resize_uninitialized(size_t(count));
            for (int32_t i = 0; i < count; ++i)
            {
                const uint8_t* record = source + size_t(i) * kStoredHeightmapSize;
                float position[3];
                int32_t instanceID = 0;
                // The position fills bytes 0 to 11 of the record and the instance id bytes 12 to
                // 15; memcpy needs no alignment of the source.
                std::memcpy(position, record, sizeof(position));
                std::memcpy(&instanceID, record + sizeof(position), sizeof(instanceID));
                new (&m_Heightmaps[size_t(i)]) HeightmapData{Vector3f(position[0], position[1], position[2]), PPtr<Object>(instanceID)};
            }
            return;
        }
    }
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}

template<class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remap pass deals with object references. The heightmaps hold some in terrainData, the blob
    // is plain bytes and is passed over.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    else
    {
        transfer.Transfer(m_MeshData, "m_MeshData");
        // The blob can have any byte length, so the stream is aligned again before the heightmaps.
        transfer.Align();
        TransferHeightmaps(transfer);
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(NavMesh)
template void NavMesh::TransferHeightmaps(StreamedBinaryRead<false>&);

void NavMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Create();
}

void NavMesh::SetMeshData(const uint8_t* data, size_t size)
{
    // Replaces the stored bytes and nothing else; the run-time mesh and query are built from them
    // by Create.
    m_MeshData.assign(data, data + size);
}

void NavMesh::Create()
{
    Cleanup();
    if (m_MeshData.empty())
        return;

    // initTiles takes the size as an int, so a blob above INT32_MAX bytes is refused here instead
    // of being cut short by the cast.
    m_InternalMesh = dtAllocNavMesh();
    const dtStatus status = m_InternalMesh == nullptr || m_MeshData.size() > size_t(INT32_MAX)
                                ? DT_FAILURE | DT_OUT_OF_MEMORY
                                : m_InternalMesh->initTiles(m_MeshData.data(), int(m_MeshData.size()));
    if (dtStatusFailed(status))
    {
        if (m_InternalMesh != nullptr)
        {
            // A bad tile size is the more precise finding, so it takes precedence over the text
            // derived from the status.
            const std::string size = TileSizeFault(m_MeshData);
            ErrorStringObject(Format("NavMesh %s: its tile data is damaged (%s) and is not used.", GetName(),
                                     size.empty() ? TileSetFault(status) : size.c_str()),
                              GetInstanceID());
        }
        ErrorString("Creating NavMesh failed");
        Cleanup();
        return;
    }
    // A tile set without tiles loads as an empty mesh.
    if (m_InternalMesh->getTileCount() == 0)
    {
        Cleanup();
        return;
    }
    m_InternalQuery = dtAllocNavMeshQuery(m_InternalMesh, kQueryNodeCount);
    if (m_InternalQuery == nullptr)
    {
        ErrorString("Creating NavMesh failed");
        Cleanup();
        return;
    }

    // Only tile 0's header says whether the detail arrays hold a height mesh.
    const dtMeshHeader* header = m_InternalMesh->getTile(0)->header;
    if (header == nullptr)
        return;
    // Either source is enough: a height mesh in the tiles, or at least one terrain.
    if ((header->flags & DT_TILE_HAS_HEIGHT_MESH) != 0 || !m_Heightmaps.empty())
    {
        if (m_HeightMeshQuery == nullptr)
            m_HeightMeshQuery = QUARN_NEW(HeightMeshQuery, kMemNavigation)();
        // A walkable climb of 0.4 gives a probe offset of 0.42.
        m_HeightMeshQuery->Init(&m_Heightmaps, header->walkableClimb * kVerticalOffsetScale);
        m_InternalQuery->setHeightQuery(m_HeightMeshQuery);
    }
    else
    {
        QUARN_DELETE(m_HeightMeshQuery, kMemNavigation);
        m_HeightMeshQuery = nullptr;
        m_InternalQuery->setHeightQuery(nullptr);
    }
}

void NavMesh::Cleanup()
{
    // Agents and the crowd that use this mesh let go of it first.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->CleanupMeshDependencies(m_InternalMesh);
    // Each pointer is nulled after its release, so a second Cleanup, such as the destructor's
    // after a failed Create, frees nothing twice.
    dtFreeNavMesh(m_InternalMesh);
    m_InternalMesh = nullptr;
    dtFreeNavMeshQuery(m_InternalQuery);
    m_InternalQuery = nullptr;
    QUARN_DELETE(m_HeightMeshQuery, kMemNavigation);
    m_HeightMeshQuery = nullptr;
}
