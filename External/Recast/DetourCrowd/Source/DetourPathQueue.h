#pragma once
// The crowd's path services: full path searches run a slice at a time within a shared iteration
// budget, an optional record of a search's explored nodes, and the set of off-mesh links in use.

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"

typedef unsigned int dtPathQueueRef;
static const dtPathQueueRef DT_PATHQ_INVALID = 0;

class dtPathQueryInfo
{
public:
    struct Record
    {
        int agentIdx;
        dtPolyRef startRef, endRef;
        float startPos[3], endPos[3];
        int nodeCount;
        float* nodePos; // 3 per node
        int* parents; // list index of each node's parent, -1 for none
    };

    dtPathQueryInfo() = default;
    ~dtPathQueryInfo() { purge(); }
    dtPathQueryInfo(const dtPathQueryInfo&) = delete;
    dtPathQueryInfo& operator=(const dtPathQueryInfo&) = delete;

    void purge();
    void set(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos, const dtNavMeshQuery* query);
    void setAgentIdx(int idx)
    {
        if (m_record)
            m_record->agentIdx = idx;
    }
    void copyFrom(const dtPathQueryInfo& other);
    const Record* get() const { return m_record; }

private:
    Record* newRecord(int agentIdx, dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos, int nodeCount);

    Record* m_record = nullptr;
};

dtPathQueryInfo* dtAllocPathQueryInfo();
void dtFreePathQueryInfo(dtPathQueryInfo* info);

class dtPathQueue
{
public:
    static const int kMaxQueue = 8;
    static const int kKeepAlive = 2; // updates a finished result waits to be fetched

    dtPathQueue();
    ~dtPathQueue();
    dtPathQueue(const dtPathQueue&) = delete;
    dtPathQueue& operator=(const dtPathQueue&) = delete;

    bool init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* nav);
    void purge();
    void update(int maxIters);
    dtPathQueueRef request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
        const dtQueryFilter* filter, bool collectInfo = false);
    dtStatus getRequestStatus(dtPathQueueRef ref) const;
    dtStatus getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathSize, unsigned int* stamp, dtPathQueryInfo* info,
        int maxPath);
    void setStaleInProgress(dtPathQueueRef ref);

    const dtNavMeshQuery* getNavQuery() const { return m_navquery; }
    void setHeightQuery(const dtHeightQuery* heightQuery)
    {
        if (m_navquery)
            m_navquery->setHeightQuery(heightQuery);
    }

private:
    struct PathQuery
    {
        dtPathQueueRef ref;
        float startPos[3], endPos[3];
        dtPolyRef startRef, endRef;
        dtPolyRef* path;
        int npath;
        dtStatus status;
        int keepAlive;
        unsigned int stamp;
        dtQueryFilter filter; // the search reads it by pointer while it runs
        unsigned char collectInfo;
        dtPathQueryInfo info;
    };

    PathQuery m_queue[kMaxQueue];
    dtPathQueueRef m_nextHandle = 1;
    int m_maxPathSize = 0;
    int m_queueHead = 0;
    dtNavMeshQuery* m_navquery = nullptr;
};

// The off-mesh link polygons agents are crossing.
class dtOccupiedOffMeshLinks
{
public:
    dtOccupiedOffMeshLinks() = default;
    ~dtOccupiedOffMeshLinks();
    dtOccupiedOffMeshLinks(const dtOccupiedOffMeshLinks&) = delete;
    dtOccupiedOffMeshLinks& operator=(const dtOccupiedOffMeshLinks&) = delete;

    void reset(int capacity);
    void insert(dtPolyRef ref);
    bool contains(dtPolyRef ref) const;
    void remove(dtPolyRef ref);
    int count() const { return m_count; }
    int capacity() const { return m_capacity; }

private:
    dtPolyRef* m_refs = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};
