/*
 * Declares the query class, its filter and an optional height source, and keeps the state they
 * share. The mesh must be attached before a local query runs, because those queries go straight to
 * it for tiles and polygons. The sliced search keeps its progress in one query record between
 * calls, so one object holds one such search at a time. Several local queries are const yet write
 * to a small scratch node pool behind a pointer member, so const does not mean that two calls may
 * overlap. Results go into caller buffers, and a status carries failure, truncation or partial
 * results.
 */
#pragma once
// The search object over one navigation mesh: a sliced A* path search over polygon links and
// dynamic off-mesh links, and the local queries that turn polygon paths into movement (straight
// paths, surface moves, ray casts, nearest polygons, neighbourhoods, walls, heights). One thread
// uses a query object at a time.

#include "External/Recast/Detour/Source/DetourNavMesh.h"

class dtNodePool;
class dtNodeQueue;
struct dtNode;

// Area costs per unit distance and the polygon flags a search may enter.
class dtQueryFilter
{
public:
    dtQueryFilter();

    // The index is not range checked, so an area must lie in 0 to DT_MAX_AREAS - 1.
    float getAreaCost(int area) const { return m_areaCost[area]; }
    void setAreaCost(int area, float cost) { m_areaCost[area] = cost; }
    unsigned int getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(unsigned int flags) { m_includeFlags = flags; }
    // One shared bit is enough: flags 5 against include flags 4 give 4 and pass. A polygon whose
    // flags are 0 is rejected by every filter.
    bool passFilter(const dtPoly* poly) const { return (poly->flags & m_includeFlags) != 0; }

    float m_areaCost[DT_MAX_AREAS];
    unsigned int m_includeFlags;
};

// Heights of ground polygons from another source than the detail meshes.
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() {}
    virtual dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const = 0;
};

class dtNavMeshQuery
{
public:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    // The object holds raw pointers to its pools and open list, and a copy would share them with
    // the original.
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    dtStatus initPools(const dtNavMesh* nav, int maxNodes);
    // Only the pointer is kept, so the height source has to outlive its use here.
    void setHeightQuery(const dtHeightQuery* heightQuery) { m_heightQuery = heightQuery; }
    const dtHeightQuery* getHeightQuery() const { return m_heightQuery; }
    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }

    // Sliced path search: init, update until not in progress, then one finalize.
    dtStatus initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
        const dtQueryFilter* filter);
    dtStatus updateSlicedFindPath(int maxIter, int* doneIters);
    dtStatus finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath);
    dtStatus finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path, int* pathCount, int maxPath);

    bool passRef(dtPolyRef ref, const dtQueryFilter* filter) const;

    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize, float* straightPath,
        unsigned char* straightPathFlags, dtPolyRef* straightPathRefs, int* straightPathCount, int maxStraightPath) const;
    // visited needs room for at least one entry, since the first reference is stored before the
    // count is compared with the size.
    dtStatus moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
        float* resultPos, dtPolyRef* visited, int* visitedCount, int maxVisitedSize) const;
    // t becomes FLT_MAX when the end is reached. hitPos is written only when a wall stops the ray,
    // so test t before reading it.
    dtStatus raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t,
        float* hitPos, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const;
    // Here a ray that reaches its end gives t = 1, not FLT_MAX as in raycast. The outputs after t
    // may be null.
    dtStatus simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t,
        float* hitNormal, unsigned int* hitFlags, float* cost, float* hitHeight) const;
    dtStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* nearestRef,
        float* nearestPt) const;
    dtStatus findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius, const dtQueryFilter* filter,
        dtPolyRef* resultRef, dtPolyRef* resultParent, int* resultCount, int maxResult) const;
    // segmentVerts takes six floats per segment. Passing null for segmentRefs also changes the
    // result: portals are then left out.
    dtStatus getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts, dtPolyRef* segmentRefs,
        int* segmentCount, int maxSegments) const;

    dtStatus getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char& fromType,
        unsigned char& toType) const;
    dtStatus getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, dtPolyRef to, const dtPoly* toPoly,
        const dtMeshTile* toTile, float* left, float* right) const;

    dtStatus closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos, float* closest) const;

    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus getPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    dtStatus getDetailMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    dtStatus getNavMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;

    const dtNodePool* getNodePool() const { return m_nodePool; }

private:
    void updateNeighbourLink(const dtLink* link, dtPolyRef parentRef, dtPolyRef bestRef, const dtMeshTile* bestTile,
        const dtPoly* bestPoly, dtNode* bestNode);
    void clearQueryState();
    dtStatus finishAtStart(dtPolyRef* path, int* pathCount);
    dtStatus storeReversedPath(dtNode* node, dtPolyRef* path, int* pathCount, int maxPath);
    void destroyPools();

    // Positions are held by value but the filter only by pointer, so a filter stored here must
    // stay alive while it is used.
    struct dtQueryData
    {
        dtStatus status;
        dtNode* lastBestNode;
        float lastBestNodeCost;
        dtPolyRef startRef, endRef;
        float startPos[3], endPos[3];
        const dtQueryFilter* filter;
    };

    const dtNavMesh* m_nav;
    const dtHeightQuery* m_heightQuery;
    dtQueryData m_query;
    // Scratch nodes for moveAlongSurface and findLocalNeighbourhood. Each clears the pool on
    // entry, so nodes from an earlier call must not be kept.
    dtNodePool* m_tinyNodePool;
    dtNodePool* m_nodePool;
    dtNodeQueue* m_openList;
};

dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes);
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
