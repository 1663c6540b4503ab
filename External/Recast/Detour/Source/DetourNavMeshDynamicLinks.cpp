// Dynamic off-mesh links: point-to-point links that scene components add and remove at run time.
// Each tile slot keeps a store: per polygon a list of links to records, a pool of those links and
// a pool of records. A record's reference is the tile's base with a polygon index past the tile's
// polygons.

#include <cstring>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/Internal/DetourInternal.h"

namespace
{
// Lists end at -1. dtLink::next is unsigned, so the end is stored as 0xffffffff and becomes -1
// again in the callers' cast, which gives null here. The pointer reaches into the pool and goes
// stale when an allocation grows it.
inline dtLink* LinkAt(TileDynamicLinks& store, int index)
{
    return index < 0 ? nullptr : &store.links.data[index];
}

// Removes from the list at `head` every link that `match` accepts, returning it to the pool.
template<class Match>
void RemoveLinks(TileDynamicLinks& store, int* head, Match match)
{
    int prev = -1;
    int cur = *head;
    while (cur != -1)
    {
        dtLink& link = store.links.data[cur];
        // Release reuses `next` for the free list, so the successor is read before the link can be
        // released.
        const int next = static_cast<int>(link.next);
        if (match(link))
        {
            // `prev` stays on the last link kept, so runs of removed links collapse. With 5 -> 2
            // -> 7 and 2 removed, link 5 gets next = 7; had 5 been removed, the head itself would
            // move to 2.
            if (prev == -1)
                *head = next;
            else
                store.links.data[prev].next = static_cast<unsigned int>(next);
            store.links.Release(cur);
        }
        else
        {
            prev = cur;
        }
        cur = next;
    }
}

// Records dropped wholesale are marked unusable as RemoveDynamicOffMeshLink marks one: a path
// that still names one must not pass the filter once its links are gone.
void DropLiveRecords(TileDynamicLinks& store)
{
    // Only firstLink changes, so `next` still leads through the live list. This runs before the
    // pools are rethreaded, because that overwrites `next` and the live records could no longer be
    // found.
    for (int k = store.firstUsedData; k != -1; k = store.linkData.data[k].next)
        store.linkData.data[k].firstLink = -1;
    store.firstUsedData = -1;
}
} // namespace

// Sets the slot's store up for a tile of polyCount polygons and returns all links and records of
// an earlier tenant to the pools. polyCount also fixes the numbering: record k is addressed as
// polygon polyCount + k.
void dtNavMesh::resetDynamicLinks(int tileIndex, int polyCount)
{
    TileDynamicLinks& store = m_dynamicLinks[tileIndex];
    dtFree(store.polyFirstLink);
    store.polyCount = polyCount;
    store.polyFirstLink = static_cast<int*>(dtAlloc(sizeof(int) * static_cast<size_t>(dtMax(polyCount, 1))));
    for (int i = 0; i < polyCount; ++i)
        store.polyFirstLink[i] = -1;
    store.links.ThreadAllFree();
    store.linkData.ThreadAllFree();
    store.firstUsedData = -1;
}

// Pushes a new link on the front of the list at `head`. `head` must lie outside the link pool (a
// record's firstLink or a polyFirstLink entry), since Alloc may move that pool; for the same
// reason the element is addressed only after Alloc.
bool dtNavMesh::addDynamicLink(TileDynamicLinks& store, int* head, dtPolyRef ref, unsigned char edge, unsigned char side)
{
    const int index = store.links.Alloc();
    if (index < 0)
        return false;
    dtLink& link = store.links.data[index];
    link.ref = ref;
    link.edge = edge;
    link.side = side;
    link.bmin = 0;
    link.bmax = 0;
    link.next = static_cast<unsigned int>(*head);
    *head = index;
    return true;
}

// Snaps both ends to polygons of layer 0 tiles, takes a record from the start tile's store and
// threads it into the polygon lists. Both ends are resolved before anything is allocated, so an
// end that finds no polygon leaves the store as it was. The end may lie in the start tile or a
// direct neighbour, not further away. Returns 0 when no link was made.
dtPolyRef dtNavMesh::AddDynamicOffMeshLink(const float* start, const float* end, unsigned int instanceID, bool bidirectional,
    unsigned char area)
{
    // An area below 32 also keeps the shift 1u << area further down within the 32-bit mask.
    if (m_tileCount == 0 || area >= DT_MAX_AREAS)
        return 0;
    int tx, ty;
    calcTileLoc(start, &tx, &ty);
    dtMeshTile* startTile = getTileAtMutable(tx, ty, 0);
    if (!startTile)
        return 0;

    const unsigned char dir = classifyPoint(end, startTile->header->bmin, startTile->header->bmax);
    dtMeshTile* endTile = startTile;
    // 0xff means the end lies within the start tile's bounds; another value is the direction of
    // the neighbour to search.
    if (dir != 0xff)
    {
        endTile = nullptr;
        dtMeshTile* neis[32];
        const int nneis = getNeighbourTilesAt(startTile->header->x, startTile->header->y, dir, neis, 32);
        for (int i = 0; i < nneis; ++i)
        {
            if (neis[i]->header->layer == 0)
            {
                endTile = neis[i];
                break;
            }
        }
        if (!endTile)
            return 0;
    }

    const float r = startTile->header->walkableRadius;
    const float c = startTile->header->walkableClimb;
    const float ext[3] = {r, c, r};
    float nearStart[3], nearEnd[3];
    const dtPolyRef startPoly = findNearestPolyInTile(startTile, start, ext, nearStart);
    const dtPolyRef endPoly = findNearestPolyInTile(endTile, end, ext, nearEnd);
    if (!startPoly || !endPoly)
        return 0;
    // The extents are square in x and z, so their corners reach beyond the radius and the distance
    // is tested again. With r = 0.6 a snap by 0.5 in both x and z fits the extents, but 0.25 +
    // 0.25 = 0.5 exceeds 0.36 and the link is refused.
    if (dtVdist2DSqr(start, nearStart) > r * r || dtAbs(nearStart[1] - start[1]) > c)
        return 0;
    if (dtVdist2DSqr(end, nearEnd) > r * r || dtAbs(nearEnd[1] - end[1]) > c)
        return 0;

    const int startIndex = tileIndexOf(startTile);
    TileDynamicLinks& startStore = m_dynamicLinks[startIndex];
    const int k = startStore.linkData.Alloc();
    if (k < 0)
        return 0;
    // The record's reference must fit the polygon bits, or it would name another tile.
    const int64_t polyIndex = static_cast<int64_t>(startStore.polyCount) + k;
    // With 10 polygon bits and 1000 polygons, record 23 becomes index 1023 and fits; record 24
    // would be 1024 and goes back to the pool. It is not on the live list yet, so Release alone
    // undoes the allocation.
    if (m_polyBits < 32 && polyIndex >= (static_cast<int64_t>(1) << m_polyBits))
    {
        startStore.linkData.Release(k);
        return 0;
    }
    dtDynamicOffMeshLinkData& record = startStore.linkData.data[k];
    record.next = startStore.firstUsedData;
    startStore.firstUsedData = k;
    dtVcopy(&record.con.pos[0], start);
    dtVcopy(&record.con.pos[3], end);
    record.con.rad = r;
    record.con.costOverride = -1.0f;
    record.con.poly = 0;
    record.con.flags = bidirectional ? DT_OFFMESH_CON_BIDIR : 0;
    record.con.side = dir;
    record.con.instanceID = instanceID;
    record.firstLink = -1;
    dtVcopy(record.snappedStart, nearStart);
    dtVcopy(record.snappedEnd, nearEnd);
    record.flags = 1u << area;
    record.area = area;

    const dtPolyRef linkRef = getPolyRefBase(startTile) | static_cast<dtPolyRef>(polyIndex);
    // The record's list ends up holding the end polygon first, then the start polygon. Link
    // allocation may move the link pool, never the records.
    addDynamicLink(startStore, &startStore.linkData.data[k].firstLink, startPoly, 0, 0xff);
    addDynamicLink(startStore, &startStore.linkData.data[k].firstLink, endPoly, 1, 0xff);
    // `edge` names the end that touches the polygon, 0 start and 1 end, in the record's links and
    // the polygons' links alike. Portal and end-point lookups rely on this to pick a position from
    // whichever side they come.
    addDynamicLink(startStore, &startStore.polyFirstLink[decodePolyIdPoly(startPoly)], linkRef, 0, 0xff);
    // A one-way link leaves the end polygon without an entry, so a search standing there cannot
    // enter it. The record still lists both polygons.
    if (bidirectional)
    {
        TileDynamicLinks& endStore = m_dynamicLinks[tileIndexOf(endTile)];
        addDynamicLink(endStore, &endStore.polyFirstLink[decodePolyIdPoly(endPoly)], linkRef, 1,
            static_cast<unsigned char>((dir + 4) & 7));
    }

    bumpChangeCounter();
    return linkRef;
}

// A reference names a record when its polygon index lies past the tile's polygons: with 100
// polygons, index 103 is record 3, while index 40 gives -60 and is refused, which is why the
// subtraction is signed. The upper bound is the pool's capacity, so a released record is still
// found; its firstLink of -1 marks it as dead.
bool dtNavMesh::GetDynamicOffMeshLinkTileAndIndex(dtPolyRef ref, int* tileIndex, int* recordIndex) const
{
    if (!ref)
        return false;
    const unsigned int it = decodePolyIdTile(ref);
    if (it >= static_cast<unsigned int>(m_maxTiles) || !m_tiles[it].header)
        return false;
    const TileDynamicLinks& store = m_dynamicLinks[it];
    const int64_t k = static_cast<int64_t>(decodePolyIdPoly(ref)) - store.polyCount;
    if (k < 0 || k >= static_cast<int64_t>(store.linkData.capacity))
        return false;
    if (tileIndex)
        *tileIndex = static_cast<int>(it);
    if (recordIndex)
        *recordIndex = static_cast<int>(k);
    return true;
}

// The pointer is into the record pool, so do not hold it across AddDynamicOffMeshLink, which may
// grow that pool.
dtDynamicOffMeshLinkData* dtNavMesh::GetDynamicOffMeshLinkData(dtPolyRef ref)
{
    int it, k;
    if (!GetDynamicOffMeshLinkTileAndIndex(ref, &it, &k))
        return nullptr;
    return &m_dynamicLinks[it].linkData.data[k];
}

const dtDynamicOffMeshLinkData* dtNavMesh::GetDynamicOffMeshLinkData(dtPolyRef ref) const
{
    int it, k;
    if (!GetDynamicOffMeshLinkTileAndIndex(ref, &it, &k))
        return nullptr;
    return &m_dynamicLinks[it].linkData.data[k];
}

const dtOffMeshConnection* dtNavMesh::GetDynamicOffMeshLink(dtPolyRef ref) const
{
    const dtDynamicOffMeshLinkData* record = GetDynamicOffMeshLinkData(ref);
    return record ? &record->con : nullptr;
}

// The polygon's tile may have been replaced since the record was linked. The salt then differs and
// the new tenant's lists are left alone. A cleared store has polyCount 0, so the index test turns
// it away.
void dtNavMesh::RemoveDynamicPolyLink(dtPolyRef polyRef, dtPolyRef linkRef)
{
    const unsigned int it = decodePolyIdTile(polyRef);
    if (it >= static_cast<unsigned int>(m_maxTiles) || m_tiles[it].salt != decodePolyIdSalt(polyRef))
        return;
    TileDynamicLinks& store = m_dynamicLinks[it];
    const unsigned int ip = decodePolyIdPoly(polyRef);
    if (ip >= static_cast<unsigned int>(store.polyCount))
        return;
    RemoveLinks(store, &store.polyFirstLink[ip], [linkRef](const dtLink& link) { return link.ref == linkRef; });
}

// Takes a record apart in a fixed order: polygon entries, own links, live list, pool. Each step
// uses data that a later one overwrites.
void dtNavMesh::RemoveDynamicOffMeshLink(dtPolyRef ref)
{
    const dtMeshTile* tile = getTileByRef(ref);
    if (!tile)
        return;
    const int tileIndex = tileIndexOf(tile);
    TileDynamicLinks& store = m_dynamicLinks[tileIndex];
    const int64_t k = static_cast<int64_t>(decodePolyIdPoly(ref)) - store.polyCount;
    if (k < 0 || k >= static_cast<int64_t>(store.linkData.capacity))
        return;

    // Only a live record is freed: freeing one twice would loop the free list.
    int prev = -1;
    int cur = store.firstUsedData;
    while (cur != -1 && cur != k)
    {
        prev = cur;
        cur = store.linkData.data[cur].next;
    }
    if (cur == -1)
        return;

    dtDynamicOffMeshLinkData& record = store.linkData.data[k];
    // Only links in polygon lists are released here, so the record's own chain stays intact while
    // it is walked. For a one-way link the call for the end polygon finds nothing to remove.
    for (dtLink* link = LinkAt(store, record.firstLink); link; link = LinkAt(store, static_cast<int>(link->next)))
        RemoveDynamicPolyLink(link->ref, ref);
    RemoveLinks(store, &store.linkData.data[k].firstLink, [](const dtLink&) { return true; });

    dtDynamicOffMeshLinkData& freed = store.linkData.data[k];
    freed.firstLink = -1;
    // The record leaves the live list before Release, which overwrites `next`.
    if (prev == -1)
        store.firstUsedData = freed.next;
    else
        store.linkData.data[prev].next = freed.next;
    store.linkData.Release(static_cast<int>(k));
    bumpChangeCounter();
}

// Empties the stores in one sweep instead of unlinking record by record; the loop also resets the
// entries that links have in other tiles' lists. Polygon counts stay, so new links can be added at
// once.
void dtNavMesh::ClearDynamicOffMeshLinks()
{
    for (int i = 0; i < m_maxTiles; ++i)
    {
        TileDynamicLinks& store = m_dynamicLinks[i];
        DropLiveRecords(store);
        store.links.ThreadAllFree();
        store.linkData.ThreadAllFree();
        for (int p = 0; p < store.polyCount; ++p)
            store.polyFirstLink[p] = -1;
    }
}

// Walks polygon lists only; the links a record holds to its two polygons stay, whatever tile they
// lead to.
void dtNavMesh::RemoveExtDynamicLinks(int tileIndex, int side)
{
    if (tileIndex < 0 || tileIndex >= m_maxTiles)
        return;
    TileDynamicLinks& store = m_dynamicLinks[tileIndex];
    for (int p = 0; p < store.polyCount; ++p)
        RemoveLinks(store, &store.polyFirstLink[p], [side](const dtLink& link) { return link.side == side; });
}

// Detaches the store from its tile. The pools are not rethreaded here; resetDynamicLinks does that
// when it sets the store up again.
void dtNavMesh::ClearDynamicTile(int tileIndex)
{
    if (tileIndex < 0 || tileIndex >= m_maxTiles)
        return;
    const dtMeshTile& tile = m_tiles[tileIndex];
    // Neighbours are found through the header's grid position, so this has to run while the tile
    // still has its header.
    if (tile.header)
    {
        dtMeshTile* neis[32];
        for (int i = 0; i < 8; ++i)
        {
            // A two-way link that crosses from here into the neighbour in direction 2 was stored
            // there with side 6, the way back, and that is the side searched for.
            const int nneis = getNeighbourTilesAt(tile.header->x, tile.header->y, i, neis, 32);
            for (int j = 0; j < nneis; ++j)
                RemoveExtDynamicLinks(tileIndexOf(neis[j]), dtOppositeTile(i));
        }
    }
    TileDynamicLinks& store = m_dynamicLinks[tileIndex];
    DropLiveRecords(store);
    store.polyCount = 0;
    dtFree(store.polyFirstLink);
    store.polyFirstLink = nullptr;
}

// Accepts both kinds of reference: a polygon yields its links to records, a record yields its
// links to polygons, so the path search expands either with the same loop. `tile` has to be the
// tile the reference belongs to, because only the polygon index is decoded here.
const dtLink* dtNavMesh::GetFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const
{
    TileDynamicLinks& store = m_dynamicLinks[tileIndexOf(tile)];
    const unsigned int p = decodePolyIdPoly(ref);
    if (p < static_cast<unsigned int>(store.polyCount))
        return LinkAt(store, store.polyFirstLink[p]);
    const unsigned int k = p - static_cast<unsigned int>(store.polyCount);
    if (k >= store.linkData.capacity)
        return nullptr;
    return LinkAt(store, store.linkData.data[k].firstLink);
}

const dtLink* dtNavMesh::GetNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const
{
    return LinkAt(m_dynamicLinks[tileIndexOf(tile)], static_cast<int>(link->next));
}

// Answers true also when the question does not apply, that is, when linkRef names no record or
// polyRef is itself one. Otherwise the polygon's list decides, so the end polygon of a one-way
// link counts as not connected.
bool dtNavMesh::IsPolyConnectedToDynamicOffMeshLink(dtPolyRef polyRef, dtPolyRef linkRef) const
{
    if (!GetDynamicOffMeshLinkTileAndIndex(linkRef, nullptr, nullptr) || GetDynamicOffMeshLinkTileAndIndex(polyRef, nullptr, nullptr))
        return true;
    const dtMeshTile* tile = getTileByRef(polyRef);
    if (!tile)
        return false;
    for (const dtLink* link = GetFirstDynamicLink(tile, polyRef); link; link = GetNextDynamicLink(tile, link))
    {
        if (link->ref == linkRef)
            return true;
    }
    return false;
}

// The link that leads to prevRef decides the direction: edge 0 gives start to end, edge 1 the
// reverse. The positions returned are the snapped ones on the mesh, not those passed to
// AddDynamicOffMeshLink. If the record does not list prevRef, the outputs stay unwritten.
dtStatus dtNavMesh::GetDynamicOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, const dtDynamicOffMeshLinkData* record, int tileIndex,
    float* startPos, float* endPos) const
{
    TileDynamicLinks& store = m_dynamicLinks[tileIndex];
    for (const dtLink* link = LinkAt(store, record->firstLink); link; link = LinkAt(store, static_cast<int>(link->next)))
    {
        if (link->ref != prevRef)
            continue;
        if (link->edge == 0)
        {
            dtVcopy(startPos, record->snappedStart);
            dtVcopy(endPos, record->snappedEnd);
            return DT_SUCCESS;
        }
        if (link->edge == 1)
        {
            dtVcopy(startPos, record->snappedEnd);
            dtVcopy(endPos, record->snappedStart);
            return DT_SUCCESS;
        }
        return DT_FAILURE;
    }
    return DT_FAILURE;
}
