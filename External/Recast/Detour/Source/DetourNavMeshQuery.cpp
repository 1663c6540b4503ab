/*
 * Answers questions on the navigation mesh: a path search spread over several calls, the portals
 * between neighbouring polygons, and closest points and heights on a polygon. A search runs
 * through initSlicedFindPath, repeated updateSlicedFindPath calls and one of the two finalize
 * calls, which share m_query, the node pool and the open list. Nodes hold references instead of
 * tile pointers and updates resolve them again, so tiles may change between slices. Dynamic
 * off-mesh links take part as nodes of their own, although they have no polygon. Ground heights
 * come from the height query when one is set, else from the detail mesh.
 */
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"

#include <cfloat>
#include <cstring>
#include <new>
#include <type_traits>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNode.h"
#include "External/Recast/Detour/Source/Internal/DetourInternal.h"

// Sections: filter and creation | costs | sliced path search | portals, closest points, heights.

namespace
{
const float H_SCALE = 0.999f; // heuristic scale: a little below the true distance
const int kMaxNodeIndex = 0xfffe; // 16-bit node indices, 0xffff reserved

// Cost per unit distance of crossing `ref`: a connection's override, else its area's cost.
float GetCostModifier(const dtNavMesh* nav, const dtQueryFilter* filter, dtPolyRef ref)
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    // Polygons resolve first; a dynamic link has none and falls through to its record. An override
    // of -1 means the area cost applies. FLT_MAX is left for a reference that resolves to neither.
    if (dtStatusSucceed(nav->getTileAndPolyByRef(ref, &tile, &poly)))
    {
        if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
        {
            const dtOffMeshConnection* con;
            if (nav->getOffMeshConnectionAndPoly(ref, &con, static_cast<const dtPoly**>(nullptr)) && con->costOverride != -1.0f)
                return con->costOverride;
        }
        return filter->m_areaCost[poly->getArea()];
    }
    if (const dtDynamicOffMeshLinkData* record = nav->GetDynamicOffMeshLinkData(ref))
    {
        if (record->con.costOverride != -1.0f)
            return record->con.costOverride;
        return filter->m_areaCost[record->area];
    }
    return FLT_MAX;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Filter and creation

dtQueryFilter::dtQueryFilter() : m_includeFlags(0xffffffff)
{
    for (int i = 0; i < DT_MAX_AREAS; ++i)
        m_areaCost[i] = 1.0f;
}

// Memory comes from dtAlloc and the object from placement new, so it has to go back through
// dtFreeNavMeshQuery and not through delete.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes)
{
    void* mem = dtAlloc(sizeof(dtNavMeshQuery));
    if (!mem)
        return nullptr;
    dtNavMeshQuery* query = new (mem) dtNavMeshQuery;
    query->initPools(nav, maxNodes);
    return query;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (!query)
        return;
    query->~dtNavMeshQuery();
    dtFree(query);
}

dtNavMeshQuery::dtNavMeshQuery()
    : m_nav(nullptr), m_heightQuery(nullptr), m_tinyNodePool(nullptr), m_nodePool(nullptr), m_openList(nullptr)
{
    std::memset(&m_query, 0, sizeof(m_query));
}

dtNavMeshQuery::~dtNavMeshQuery()
{
    destroyPools();
}

void dtNavMeshQuery::destroyPools()
{
    // Nulling each pointer lets this run repeatedly, from initPools as well as from the
    // destructor, and on pools that were never created.
    auto destroy = [](auto*& object) {
        if (!object)
            return;
        using T = std::remove_reference_t<decltype(*object)>;
        object->~T();
        dtFree(object);
        object = nullptr;
    };
    destroy(m_tinyNodePool);
    destroy(m_nodePool);
    destroy(m_openList);
}

dtStatus dtNavMeshQuery::initPools(const dtNavMesh* nav, int maxNodes)
{
    // Node indices are 16 bits wide with one value reserved.
    if (maxNodes < 0 || maxNodes > kMaxNodeIndex + 1)
        return DT_FAILURE | DT_INVALID_PARAM;
    // Reached only with an accepted node count, so a bad maxNodes leaves the existing pools as
    // they were. A running search points at nodes of the old pool, which is why its state is
    // cleared along with it.
    destroyPools();
    m_nav = nav;
    clearQueryState();

    void* mem = dtAlloc(sizeof(dtNodePool));
    if (!mem)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    m_tinyNodePool = new (mem) dtNodePool(64, 32);
    // Without a node pool, height and closest-point questions still work, but initSlicedFindPath
    // refuses to start.
    if (maxNodes == 0)
        return DT_SUCCESS;

    // A quarter of the node count, rounded up to a power of two: 1000 nodes give 250 and so 256
    // buckets. Below 4 nodes the quotient is 0, and the constructor call then uses 1.
    const int hashSize = static_cast<int>(dtNextPow2(static_cast<unsigned int>(maxNodes / 4)));
    mem = dtAlloc(sizeof(dtNodePool));
    if (!mem)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    m_nodePool = new (mem) dtNodePool(maxNodes, hashSize ? hashSize : 1);
    mem = dtAlloc(sizeof(dtNodeQueue));
    if (!mem)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    m_openList = new (mem) dtNodeQueue(maxNodes);
    return DT_SUCCESS;
}

// Dynamic links are tried first and tested by their area's bit. A firstLink of -1 marks a removed
// record whose reference may still sit in an old path, so it is refused.
bool dtNavMeshQuery::passRef(dtPolyRef ref, const dtQueryFilter* filter) const
{
    if (const dtDynamicOffMeshLinkData* record = m_nav->GetDynamicOffMeshLinkData(ref))
        return ((1u << record->area) & filter->m_includeFlags) != 0 && record->firstLink != -1;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return filter->passFilter(poly);
}

// ---------------------------------------------------------------------------------------------
// Sliced path search

void dtNavMeshQuery::clearQueryState()
{
    std::memset(&m_query, 0, sizeof(m_query));
}

// The failed status is stored first, so an early return leaves a query that the update and
// finalize calls treat as failed. The filter is kept by pointer and must outlive the search.
dtStatus dtNavMeshQuery::initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
    const dtQueryFilter* filter)
{
    clearQueryState();
    m_query.status = DT_FAILURE;
    m_query.startRef = startRef;
    m_query.endRef = endRef;
    dtVcopy(m_query.startPos, startPos);
    dtVcopy(m_query.endPos, endPos);
    m_query.filter = filter;

    if (!m_nodePool)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (!startRef || !endRef || !m_nav->isValidPolyRef(startRef) || !m_nav->isValidPolyRef(endRef))
        return DT_FAILURE | DT_INVALID_PARAM;

    const dtMeshTile* startTile;
    const dtPoly* startPoly;
    m_nav->getTileAndPolyByRefUnsafe(startRef, &startTile, &startPoly);
    // Only the start is filtered here. An end polygon that the filter refuses is never entered by
    // updateNeighbourLink, so such a search runs until its open list is empty and gives a partial
    // path.
    if (!filter->passFilter(startPoly))
        return DT_FAILURE;

    // No node is created in this case and lastBestNode stays null; the finalize calls compare the
    // two references before they touch it.
    if (startRef == endRef)
    {
        m_query.status = DT_SUCCESS;
        return DT_SUCCESS;
    }

    m_nodePool->clear();
    m_openList->clear();

    float closest[3];
    closestPointOnPoly(startRef, endPos, closest);

    dtNode* startNode = m_nodePool->getNode(startRef);
    dtVcopy(startNode->pos, startPos);
    // Parent index 0 stands for no parent, which is how a walk along the parents knows it has
    // reached the start.
    startNode->pidxAndFlags = 0;
    startNode->setFlags(DT_NODE_OPEN);
    startNode->cost = 0;
    // The estimate is measured from the start polygon's point nearest the goal, as for the other
    // polygons, and not from startPos. It is also the value a neighbour must beat to become the
    // best node.
    startNode->total = dtVdist(endPos, closest) * H_SCALE;
    startNode->id = startRef;
    m_openList->push(startNode);

    m_query.lastBestNode = startNode;
    m_query.lastBestNodeCost = startNode->total;
    m_query.status = DT_IN_PROGRESS;
    return m_query.status;
}

// Expands at most maxIter nodes and leaves the rest on the open list for the next call. Once the
// search has ended, the stored status is returned without further work.
dtStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    if (!dtStatusInProgress(m_query.status))
        return m_query.status;

    // Carving or unloading may have replaced the tiles under either end.
    if (!m_nav->isValidPolyRef(m_query.startRef) || !m_nav->isValidPolyRef(m_query.endRef))
    {
        m_query.status = DT_FAILURE;
        return DT_FAILURE;
    }

    int iter = 0;
    while (iter < maxIter && !m_openList->empty())
    {
        dtNode* bestNode = m_openList->pop();
        bestNode->setFlags((bestNode->flags() & ~DT_NODE_OPEN) | DT_NODE_CLOSED);
        iter++;

        // The goal counts as reached when it is taken off the open list, not when it is first
        // seen, because a cheaper route to it may still turn up in between.
        if (bestNode->id == m_query.endRef)
        {
            m_query.lastBestNode = bestNode;
            m_query.status = DT_SUCCESS | (m_query.status & DT_STATUS_DETAIL_MASK);
            if (doneIters)
                *doneIters = iter;
            return m_query.status;
        }

        const dtPolyRef bestRef = bestNode->id;
        const dtMeshTile* bestTile = nullptr;
        const dtPoly* bestPoly = nullptr;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(bestRef, &bestTile, &bestPoly)))
        {
            // A dynamic off-mesh link names no polygon, only its tile.
            bestPoly = nullptr;
            bestTile = m_nav->getTileByRef(bestRef);
        }
        if (!bestTile)
        {
            m_query.status = DT_FAILURE;
            if (doneIters)
                *doneIters = iter;
            return m_query.status;
        }

        dtPolyRef parentRef = 0;
        // The start has no parent and keeps parentRef 0. Any other parent may have been unloaded
        // since the last slice, so it is checked again; isValidPolyRef is decisive only for
        // polygons, hence the separate test for dynamic links.
        if (const dtNode* parent = m_nodePool->getNodeAtIdx(bestNode->pidx()))
        {
            parentRef = parent->id;
            const bool parentIsLink = m_nav->GetDynamicOffMeshLinkTileAndIndex(parentRef, nullptr, nullptr);
            if (!m_nav->getTileByRef(parentRef) || (!parentIsLink && !m_nav->isValidPolyRef(parentRef)))
            {
                m_query.status = DT_FAILURE;
                if (doneIters)
                    *doneIters = iter;
                return m_query.status;
            }
        }

        // A polygon can have dynamic and static links, kept in separate lists. A dynamic link has
        // only the list of its record, so the static loop is skipped for it.
        for (const dtLink* link = m_nav->GetFirstDynamicLink(bestTile, bestRef); link; link = m_nav->GetNextDynamicLink(bestTile, link))
            updateNeighbourLink(link, parentRef, bestRef, bestTile, bestPoly, bestNode);
        if (bestPoly)
        {
            for (unsigned int i = bestPoly->firstLink; i != DT_NULL_LINK; i = bestTile->links[i].next)
                updateNeighbourLink(&bestTile->links[i], parentRef, bestRef, bestTile, bestPoly, bestNode);
        }
    }

    // Running out of nodes to expand ends the search as a success too. Whether the goal was
    // reached is settled in finalizeSlicedFindPath, which compares the best node with endRef.
    if (m_openList->empty())
        m_query.status = DT_SUCCESS | (m_query.status & DT_STATUS_DETAIL_MASK);
    if (doneIters)
        *doneIters = iter;
    return m_query.status;
}

// Tries one step from bestRef: places the neighbour, prices the step and opens or reopens the node
// if the total improves. Going straight back to the parent is skipped, which also stops a search
// that entered a dynamic link from one polygon from leaving it into the same polygon.
void dtNavMeshQuery::updateNeighbourLink(const dtLink* link, dtPolyRef parentRef, dtPolyRef bestRef, const dtMeshTile*, const dtPoly*,
    dtNode* bestNode)
{
    const dtPolyRef neighbourRef = link->ref;
    if (!neighbourRef || neighbourRef == parentRef || !passRef(neighbourRef, m_query.filter))
        return;

    dtNode* neighbourNode = m_nodePool->getNode(neighbourRef);
    if (!neighbourNode)
    {
        // A full pool does not stop the search: known nodes are still expanded, and the detail bit
        // is carried into the final status.
        m_query.status |= DT_OUT_OF_NODES;
        return;
    }

    // A node takes its position on the portal the first time it is reached.
    if (neighbourNode->flags() == 0)
    {
        float left[3], right[3];
        unsigned char fromType, toType;
        if (dtStatusFailed(getPortalPoints(bestRef, neighbourRef, left, right, fromType, toType)))
            return;
        float d[3];
        dtVsub(d, right, left);
        const float lenSqr = dtVlenSqr(d);
        // Off-mesh portals are single points with left equal to right. The threshold, a width of
        // 0.01, keeps the division away from them.
        if (lenSqr > 1e-4f)
        {
            float toBest[3];
            dtVsub(toBest, bestNode->pos, left);
            // Projects the previous position onto the portal and keeps 5 percent away from its
            // corners. On a portal from x = 0 to x = 10, a position at x = 20 gives t = 2, clamped
            // to 0.95, so the node lands at x = 9.5.
            const float t = dtClamp(dtVdot(toBest, d) / lenSqr, 0.05f, 0.95f);
            dtVmad(neighbourNode->pos, left, d, t);
        }
        else
        {
            dtVcopy(neighbourNode->pos, left);
        }
    }

    // The distance is travelled inside bestRef, so its modifier applies: 4 units at a modifier of
    // 2 add 8.
    float cost = bestNode->cost + dtVdist(neighbourNode->pos, bestNode->pos) * GetCostModifier(m_nav, m_query.filter, bestRef);
    float heuristic;
    if (neighbourRef == m_query.endRef)
    {
        // The last leg inside the end polygon is a known cost, which leaves nothing to estimate.
        cost += dtVdist(neighbourNode->pos, m_query.endPos) * GetCostModifier(m_nav, m_query.filter, neighbourRef);
        heuristic = 0;
    }
    else
    {
        float closest[3];
        // This fails for a dynamic link, which has no polygon; the nearer of its two ends then
        // serves for the estimate.
        if (dtStatusSucceed(closestPointOnPoly(neighbourRef, m_query.endPos, closest)))
        {
            heuristic = dtVdist(m_query.endPos, closest) * H_SCALE;
        }
        else if (const dtDynamicOffMeshLinkData* record = m_nav->GetDynamicOffMeshLinkData(neighbourRef))
        {
            heuristic = dtMin(dtVdist(m_query.endPos, &record->con.pos[0]), dtVdist(m_query.endPos, &record->con.pos[3]));
        }
        else
        {
            heuristic = 0;
        }
    }

    // Tracks the node nearest the goal by estimate alone, ignoring the cost so far; a partial path
    // ends there. The goal's own estimate of 0 beats every positive one.
    if (heuristic < m_query.lastBestNodeCost)
    {
        m_query.lastBestNodeCost = heuristic;
        m_query.lastBestNode = neighbourNode;
    }

    const float total = cost + heuristic;
    const unsigned int flags = neighbourNode->flags();
    // Equal totals are rejected too, so a node is not queued again without gain. A node reached
    // for the first time has neither flag and passes both tests.
    if ((flags & DT_NODE_OPEN) && total >= neighbourNode->total)
        return;
    if ((flags & DT_NODE_CLOSED) && total >= neighbourNode->total)
        return;

    neighbourNode->setPidx(m_nodePool->getNodeIdx(bestNode));
    // `flags` keeps the state from before this change: an open node is only moved within the
    // queue, while a new or closed one is pushed. The total is written before either call, because
    // the queue orders by it.
    neighbourNode->setFlags(flags & ~DT_NODE_CLOSED);
    neighbourNode->id = neighbourRef;
    neighbourNode->cost = cost;
    neighbourNode->total = total;
    if (flags & DT_NODE_OPEN)
    {
        m_openList->modify(neighbourNode);
    }
    else
    {
        neighbourNode->setFlags(neighbourNode->flags() | DT_NODE_OPEN);
        m_openList->push(neighbourNode);
    }
}

// Reverses the parent chain inside the nodes and writes it from the start onwards. That uses up
// the search tree, so the query is cleared and cannot be continued. A path that is too long keeps
// its beginning: 10 nodes with maxPath 4 give the first 4 and DT_BUFFER_TOO_SMALL. maxPath must be
// at least 1, since an entry is written before the count is tested.
dtStatus dtNavMeshQuery::storeReversedPath(dtNode* endNode, dtPolyRef* path, int* pathCount, int maxPath)
{
    int n = 0;
    dtNode* node = m_nodePool->reverseParents(endNode);
    do
    {
        path[n++] = node->id;
        if (n >= maxPath)
        {
            m_query.status |= DT_BUFFER_TOO_SMALL;
            break;
        }
        node = m_nodePool->getNodeAtIdx(node->pidx());
    } while (node);
    *pathCount = n;

    // Taken before the clear, which zeroes the status along with the rest of the query.
    const dtStatus details = m_query.status & DT_STATUS_DETAIL_MASK;
    clearQueryState();
    return DT_SUCCESS | details;
}

// A search whose start is its goal: the path is the start alone.
dtStatus dtNavMeshQuery::finishAtStart(dtPolyRef* path, int* pathCount)
{
    path[0] = m_query.startRef;
    *pathCount = 1;
    const dtStatus details = m_query.status & DT_STATUS_DETAIL_MASK;
    clearQueryState();
    return DT_SUCCESS | details;
}

// A search still in progress may be finalized as well; it gives the path to the node nearest the
// goal so far, flagged DT_PARTIAL_RESULT if that is not the end polygon.
dtStatus dtNavMeshQuery::finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    // Idle (never started, or finalized already) counts as failed.
    if (dtStatusFailed(m_query.status) || m_query.status == 0 || maxPath < 1)
    {
        clearQueryState();
        return DT_FAILURE;
    }

    if (m_query.startRef == m_query.endRef)
        return finishAtStart(path, pathCount);

    if (m_query.lastBestNode->id != m_query.endRef)
        m_query.status |= DT_PARTIAL_RESULT;
    return storeReversedPath(m_query.lastBestNode, path, pathCount, maxPath);
}

dtStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path, int* pathCount,
    int maxPath)
{
    *pathCount = 0;
    if (existingSize == 0 || maxPath < 1)
        return DT_FAILURE;
    if (dtStatusFailed(m_query.status) || m_query.status == 0)
    {
        clearQueryState();
        return DT_FAILURE;
    }

    if (m_query.startRef == m_query.endRef)
        return finishAtStart(path, pathCount);

    dtNode* node = nullptr;
    // Scans from the far end, so the path leads to the last entry of `existing` this search has a
    // node for. With entries A, B, C, D and nodes for the first three, it ends at C, even if
    // another node is nearer the goal.
    for (int i = existingSize - 1; i >= 0; --i)
    {
        node = m_nodePool->findNode(existing[i]);
        if (node)
            break;
    }
    if (!node)
        return DT_FAILURE;
    return storeReversedPath(node, path, pathCount, maxPath);
}

// ---------------------------------------------------------------------------------------------
// Portals, closest points, heights

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char& fromType,
    unsigned char& toType) const
{
    // A dynamic off-mesh link names no polygon: its tile stands in, with the connection type.
    auto resolve = [this](dtPolyRef ref, const dtMeshTile*& tile, const dtPoly*& poly, unsigned char& type) {
        if (dtStatusSucceed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        {
            type = poly->getType();
            return true;
        }
        poly = nullptr;
        tile = m_nav->getTileByRef(ref);
        type = DT_POLYTYPE_OFFMESH_CONNECTION;
        return tile != nullptr;
    };
    const dtMeshTile* fromTile = nullptr;
    const dtPoly* fromPoly = nullptr;
    const dtMeshTile* toTile = nullptr;
    const dtPoly* toPoly = nullptr;
    if (!resolve(from, fromTile, fromPoly, fromType) || !resolve(to, toTile, toPoly, toType))
        return DT_FAILURE | DT_INVALID_PARAM;
    return getPortalPoints(from, fromPoly, fromTile, to, toPoly, toTile, left, right);
}

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, dtPolyRef to,
    const dtPoly* toPoly, const dtMeshTile* toTile, float* left, float* right) const
{
    if (fromPoly && toPoly)
    {
        const dtLink* link = nullptr;
        for (unsigned int i = fromPoly->firstLink; i != DT_NULL_LINK; i = fromTile->links[i].next)
        {
            if (fromTile->links[i].ref == to)
            {
                link = &fromTile->links[i];
                break;
            }
        }
        // A portal exists only between direct neighbours, in the direction from -> to.
        if (!link)
            return DT_FAILURE | DT_INVALID_PARAM;

        if (fromPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
        {
            // In a connection's own links `edge` is the end, 0 or 1, and so selects the vertex
            // directly. The portal shrinks to that point.
            const float* v = &fromTile->verts[fromPoly->verts[link->edge] * 3];
            dtVcopy(left, v);
            dtVcopy(right, v);
            return DT_SUCCESS;
        }
        if (toPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
        {
            // The polygon's link to a connection carries 0xff instead of an edge, so the end is
            // read from the connection's link back to the polygon.
            for (unsigned int i = toPoly->firstLink; i != DT_NULL_LINK; i = toTile->links[i].next)
            {
                if (toTile->links[i].ref == from)
                {
                    const float* v = &toTile->verts[toPoly->verts[toTile->links[i].edge] * 3];
                    dtVcopy(left, v);
                    dtVcopy(right, v);
                    return DT_SUCCESS;
                }
            }
            return DT_FAILURE | DT_INVALID_PARAM;
        }

        const float* v0 = &fromTile->verts[fromPoly->verts[link->edge] * 3];
        // Edge e joins vertices e and e + 1; the modulo closes the outline, so edge 3 of a quad
        // runs from vertex 3 to vertex 0.
        const float* v1 = &fromTile->verts[fromPoly->verts[(link->edge + 1) % fromPoly->vertCount] * 3];
        dtVcopy(left, v0);
        dtVcopy(right, v1);
        // A border link may share only part of the edge.
        if (link->side != 0xff && (link->bmin != 0 || link->bmax != 255))
        {
            // bmin and bmax count in 255ths of the edge: 51 and 204 narrow the portal to the
            // stretch between 0.2 and 0.8 of its length.
            const float s = 1.0f / 255.0f;
            const float tmin = link->bmin * s;
            const float tmax = link->bmax * s;
            dtVlerp(left, v0, v1, tmin);
            dtVlerp(right, v0, v1, tmax);
        }
        return DT_SUCCESS;
    }

    // One side is a dynamic off-mesh link: the link of `from` towards `to` names the end.
    const dtLink* link = nullptr;
    for (const dtLink* l = m_nav->GetFirstDynamicLink(fromTile, from); l; l = m_nav->GetNextDynamicLink(fromTile, l))
    {
        if (l->ref == to)
        {
            link = l;
            break;
        }
    }
    if (!link)
        return DT_FAILURE;
    // Either side may be the record, so both references are tried. The point is the position given
    // when the link was added, not the snapped one.
    const dtDynamicOffMeshLinkData* record = m_nav->GetDynamicOffMeshLinkData(from);
    if (!record)
        record = m_nav->GetDynamicOffMeshLinkData(to);
    if (!record)
        return DT_FAILURE;
    const float* p = link->edge == 0 ? &record->con.pos[0] : &record->con.pos[3];
    dtVcopy(left, p);
    dtVcopy(right, p);
    return DT_SUCCESS;
}

namespace
{
// Gathers the indexed vertices into a packed array, in outline order. `verts` needs room for
// DT_VERTS_PER_POLYGON * 3 floats.
int CopyPolyVerts(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i)
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return nv;
}

// Inside the polygon: the point itself; otherwise the nearest point of its nearest edge.
void ClosestPointOnOutline(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest)
{
    float verts[DT_VERTS_PER_POLYGON * 3];
    float edged[DT_VERTS_PER_POLYGON];
    float edget[DT_VERTS_PER_POLYGON];
    const int nv = CopyPolyVerts(tile, poly, verts);
    // The test works in the xz plane, so a point above or below the polygon counts as inside and
    // keeps its own y. edged receives squared distances, edget the position along each edge from 0
    // to 1.
    if (dtDistancePtPolyEdgesSqr(pos, verts, nv, edged, edget))
    {
        dtVcopy(closest, pos);
        return;
    }
    float dmin = edged[0];
    int imin = 0;
    for (int i = 1; i < nv; ++i)
    {
        if (edged[i] < dmin)
        {
            dmin = edged[i];
            imin = i;
        }
    }
    const float* va = &verts[imin * 3];
    const float* vb = &verts[((imin + 1) % nv) * 3];
    dtVlerp(closest, va, vb, edget[imin]);
}
} // namespace

// Uses no height data: a point inside keeps its y, and a point on an edge gets the height of that
// edge.
dtStatus dtNavMeshQuery::closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    ClosestPointOnOutline(tile, poly, pos, closest);
    return DT_SUCCESS;
}

void dtNavMeshQuery::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef, const float* pos,
    float* closest) const
{
    ClosestPointOnOutline(tile, poly, pos, closest);
    float h;
    // Corrects only the height; x and z stay. If the first lookup fails on a tile with a height
    // mesh, the flat triangles between the polygon's vertices serve instead. If that fails too,
    // the y from the outline remains.
    if (getPolyHeight(tile, poly, closest, &h) == DT_SUCCESS)
        closest[1] = h;
    else if ((tile->header->flags & DT_TILE_HAS_HEIGHT_MESH) && dtStatusSucceed(getNavMeshPolyHeight(tile, poly, closest, &h)))
        closest[1] = h;
}

dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    // A connection has just two vertices, and the nearer one is returned, never a point between
    // them.
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        dtVcopy(closest, dtVdist(pos, v0) < dtVdist(pos, v1) ? v0 : v1);
        return DT_SUCCESS;
    }
    closestPointOnPolyInTile(tile, poly, ref, pos, closest);
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    return getPolyHeight(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::getPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // A null height is allowed and turns the call into a plain test.
        if (!height)
            return DT_SUCCESS;
        const float* va = &tile->verts[poly->verts[0] * 3];
        const float* vb = &tile->verts[poly->verts[1] * 3];
        // The position along the connection is estimated from the distances to both ends. With the
        // ends at y = 0 and y = 4, da = 1 and db = 3, the height is 0 + 4 * 1 / (1 + 3) = 1.
        const float da = dtVdist(pos, va);
        const float db = dtVdist(pos, vb);
        *height = va[1] + (vb[1] - va[1]) * da / (da + db);
        return DT_SUCCESS;
    }
    // An installed height query takes precedence over the detail mesh, for tiles of either kind.
    if (m_heightQuery)
        return m_heightQuery->getHeight(tile, poly, pos, height);
    return getDetailMeshPolyHeight(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::getDetailMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    // Under this flag the detail arrays have another meaning, so they must not be read as
    // triangles of this polygon.
    if (tile->header->flags & DT_TILE_HAS_HEIGHT_MESH)
        return DT_FAILURE;
    // The index comes from the pointer's offset, so `poly` must point into tile->polys; a copy of
    // the polygon would not work.
    const unsigned int ip = static_cast<unsigned int>(poly - tile->polys);
    const dtDetailMesh* pd = &tile->detailMeshes[ip];
    if (pd->triCount == 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    for (int j = 0; j < pd->triCount; ++j)
    {
        const float* v[3];
        dtDetailTriVerts(tile, poly, pd, j, v);
        float h;
        // The first triangle that covers pos in the xz plane decides; pos[1] plays no part.
        if (dtClosestHeightPointTriangle(pos, v[0], v[1], v[2], h))
        {
            if (height)
                *height = h;
            return DT_SUCCESS;
        }
    }
    return DT_FAILURE | DT_INVALID_PARAM;
}

dtStatus dtNavMeshQuery::getNavMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    // Unlike the detail mesh lookup, this one requires an output and treats null as an error.
    if (!height)
        return DT_FAILURE | DT_INVALID_PARAM;
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    // Splits the convex polygon into a fan around vertex 0: five vertices give the triangles
    // 0-1-2, 0-2-3 and 0-3-4.
    for (int i = 2; i < poly->vertCount; ++i)
    {
        const float* va = &tile->verts[poly->verts[i - 1] * 3];
        const float* vb = &tile->verts[poly->verts[i] * 3];
        float h;
        if (dtClosestHeightPointTriangle(pos, v0, va, vb, h))
        {
            *height = h;
            return DT_SUCCESS;
        }
    }
    return DT_FAILURE;
}
