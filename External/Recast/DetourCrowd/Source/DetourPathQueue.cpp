/*
 * Spreads path searches over several updates. request copies a search into a free slot and returns
 * a handle, update advances the slots in ring order within an iteration budget, and getPathResult
 * copies the path out and frees the slot. All slots share one navmesh query, so one search has to
 * finish before the next starts. init creates that query and the path buffers, so it must succeed
 * before update meets a request. A slot can also record the nodes its search explored.
 */
#include "External/Recast/DetourCrowd/Source/DetourPathQueue.h"

#include <cstring>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNode.h"

// --- path query info ---

dtPathQueryInfo* dtAllocPathQueryInfo()
{
    void* mem = dtAlloc(sizeof(dtPathQueryInfo));
    return mem ? new (mem) dtPathQueryInfo : nullptr;
}

void dtFreePathQueryInfo(dtPathQueryInfo* info)
{
    if (!info)
        return;
    info->~dtPathQueryInfo();
    dtFree(info);
}

void dtPathQueryInfo::purge()
{
    if (!m_record)
        return;
    dtFree(m_record->nodePos);
    dtFree(m_record->parents);
    dtFree(m_record);
    m_record = nullptr;
}

dtPathQueryInfo::Record* dtPathQueryInfo::newRecord(int agentIdx, dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
    const float* endPos, int nodeCount)
{
    Record* r = static_cast<Record*>(dtAlloc(sizeof(Record)));
    if (!r)
        return nullptr;
    // Zeroing leaves both arrays null and nodeCount 0. The count is raised only after both
    // allocations succeed, so a count above 0 means that both arrays exist.
    std::memset(r, 0, sizeof(Record));
    r->agentIdx = agentIdx;
    r->startRef = startRef;
    r->endRef = endRef;
    dtVcopy(r->startPos, startPos);
    dtVcopy(r->endPos, endPos);
    if (nodeCount > 0)
    {
        r->nodePos = static_cast<float*>(dtAlloc(sizeof(float) * 3 * static_cast<size_t>(nodeCount)));
        r->parents = static_cast<int*>(dtAlloc(sizeof(int) * static_cast<size_t>(nodeCount)));
        if (!r->nodePos || !r->parents)
        {
            dtFree(r->nodePos);
            dtFree(r->parents);
            r->nodePos = nullptr;
            r->parents = nullptr;
            return r; // the record without its nodes
        }
        r->nodeCount = nodeCount;
    }
    return r;
}

void dtPathQueryInfo::set(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos, const dtNavMeshQuery* query)
{
    // Read before purge frees the old record, so an index given through setAgentIdx carries over
    // to the new one.
    const int agentIdx = m_record ? m_record->agentIdx : 0;
    purge();
    const dtNodePool* pool = query->getNodePool();
    int count = 0;
    if (pool)
        for (int b = 0; b < pool->getHashSize(); ++b)
            for (dtNodeIndex i = pool->getFirst(b); i != DT_NULL_IDX; i = pool->getNext(i))
                ++count;
    m_record = newRecord(agentIdx, startRef, endRef, startPos, endPos, count);
    if (!m_record || m_record->nodeCount == 0)
        return;

    // Nodes in chain order; the pool index of each tells which listed node its parent is.
    int* poolIdx = static_cast<int*>(dtAlloc(sizeof(int) * static_cast<size_t>(count)));
    int n = 0;
    for (int b = 0; b < pool->getHashSize(); ++b)
    {
        for (dtNodeIndex i = pool->getFirst(b); i != DT_NULL_IDX; i = pool->getNext(i))
        {
            // Chain indices start at 0 but getNodeAtIdx counts from 1, keeping 0 for no node.
            // poolIdx stores the 1-based form so that it compares directly with pidx.
            const dtNode* node = pool->getNodeAtIdx(static_cast<unsigned int>(i) + 1);
            dtVcopy(&m_record->nodePos[n * 3], node->pos);
            if (poolIdx)
                poolIdx[n] = i + 1;
            ++n;
        }
    }
    // A second walk is needed because a parent can come later in the chains than its child. If the
    // chains yield i = 4 then 0, poolIdx is {5, 1}; a pidx of 1 on the first node is found at k =
    // 1, so parents[0] becomes 1. Without poolIdx every parent is -1.
    n = 0;
    for (int b = 0; b < pool->getHashSize(); ++b)
    {
        for (dtNodeIndex i = pool->getFirst(b); i != DT_NULL_IDX; i = pool->getNext(i))
        {
            const unsigned int parent = pool->getNodeAtIdx(static_cast<unsigned int>(i) + 1)->pidx();
            int found = -1;
            for (int k = 0; parent && poolIdx && k < count && found < 0; ++k)
                if (static_cast<unsigned int>(poolIdx[k]) == parent)
                    found = k;
            m_record->parents[n++] = found;
        }
    }
    dtFree(poolIdx);
}

void dtPathQueryInfo::copyFrom(const dtPathQueryInfo& other)
{
    purge();
    const Record* o = other.m_record;
    if (!o)
        return;
    // The copy starts with agentIdx 0 whatever the source holds.
    m_record = newRecord(0, o->startRef, o->endRef, o->startPos, o->endPos, o->nodeCount);
    if (m_record && m_record->nodeCount > 0)
    {
        std::memcpy(m_record->nodePos, o->nodePos, sizeof(float) * 3 * static_cast<size_t>(o->nodeCount));
        std::memcpy(m_record->parents, o->parents, sizeof(int) * static_cast<size_t>(o->nodeCount));
    }
}

// --- path queue ---

dtPathQueue::dtPathQueue()
{
    for (PathQuery& q : m_queue)
    {
        q.ref = DT_PATHQ_INVALID;
        q.path = nullptr;
        q.npath = 0;
        q.status = 0;
        q.keepAlive = 0;
        q.stamp = 0;
        q.collectInfo = 0;
    }
}

dtPathQueue::~dtPathQueue()
{
    purge();
}

void dtPathQueue::purge()
{
    // Clearing each pointer after its release lets this run again from init, a failed init or the
    // destructor. Handles given out earlier then match no slot.
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = nullptr;
    for (PathQuery& q : m_queue)
    {
        dtFree(q.path);
        q.path = nullptr;
        q.ref = DT_PATHQ_INVALID;
        q.info.purge();
    }
}

bool dtPathQueue::init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* nav)
{
    purge();
    m_navquery = dtAllocNavMeshQuery(nav, maxSearchNodeCount);
    if (!m_navquery)
        return false;
    m_maxPathSize = maxPathSize;
    for (PathQuery& q : m_queue)
    {
        q.ref = DT_PATHQ_INVALID;
        q.status = 0;
        q.path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * static_cast<size_t>(maxPathSize)));
        if (!q.path)
        {
            purge();
            return false;
        }
    }
    m_queueHead = 0;
    return true;
}

void dtPathQueue::update(int maxIters)
{
    int iterCount = maxIters;
    for (int i = 0; i < kMaxQueue; ++i)
    {
        // The head counts up and the remainder picks the slot: 10 means slot 2.
        PathQuery& q = m_queue[m_queueHead % kMaxQueue];
        if (q.ref == DT_PATHQ_INVALID)
        {
            m_queueHead++;
            continue;
        }

        // Status 0 means queued but not started; finished covers both success and failure.
        const bool wasFinished = q.status != 0 && !dtStatusInProgress(q.status);
        if (!wasFinished)
        {
            if (q.status == 0)
            {
                q.status = m_navquery->initSlicedFindPath(q.startRef, q.endRef, q.startPos, q.endPos, &q.filter);
                q.stamp = m_navquery->getAttachedNavMesh()->getChangeCounter();
            }
            if (dtStatusInProgress(q.status))
            {
                int iters = 0;
                q.status = m_navquery->updateSlicedFindPath(iterCount, &iters);
                iterCount -= iters;
            }
            if (dtStatusSucceed(q.status))
            {
                // Finalizing and recording happen at once, because the next search started on the
                // shared query overwrites its node pool.
                q.status = m_navquery->finalizeSlicedFindPath(q.path, &q.npath, m_maxPathSize);
                if (q.collectInfo)
                    q.info.set(q.startRef, q.endRef, q.startPos, q.endPos, m_navquery);
            }
            // Leaving without moving the head makes the next update resume this slot, so an
            // unfinished search is not replaced in the shared query by another slot's.
            if (iterCount <= 0)
                break;
        }

        // Visits with a finished result raise keepAlive from 0 to 1 to 2, and the third drops it.
        // The update that finishes a search counts as the first visit if budget is left over.
        if (q.status != 0 && !dtStatusInProgress(q.status))
        {
            // Nobody fetched it: drop it before the slot is needed.
            if (q.keepAlive >= kKeepAlive)
            {
                q.ref = DT_PATHQ_INVALID;
                q.status = 0;
                q.info.purge();
            }
            else
                q.keepAlive++;
        }
        m_queueHead++;
    }
}

dtPathQueueRef dtPathQueue::request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
    const dtQueryFilter* filter, bool collectInfo)
{
    PathQuery* slot = nullptr;
    for (PathQuery& q : m_queue)
    {
        if (q.ref == DT_PATHQ_INVALID)
        {
            slot = &q;
            break;
        }
    }
    if (!slot)
        return DT_PATHQ_INVALID;

    // Handles run upward and skip 0 on wrap, since 0 marks a free slot and is returned when all
    // slots are taken.
    const dtPathQueueRef ref = m_nextHandle++;
    if (m_nextHandle == DT_PATHQ_INVALID)
        m_nextHandle = 1;
    slot->ref = ref;
    dtVcopy(slot->startPos, startPos);
    slot->startRef = startRef;
    dtVcopy(slot->endPos, endPos);
    slot->endRef = endRef;
    // Copied because the search holds a pointer to it across updates, so the caller's filter need
    // not outlive this call.
    slot->filter = *filter;
    slot->collectInfo = collectInfo ? 1 : 0;
    slot->npath = 0;
    slot->status = 0;
    slot->keepAlive = 0;
    slot->info.purge();
    return ref;
}

dtStatus dtPathQueue::getRequestStatus(dtPathQueueRef ref) const
{
    // Free slots hold DT_PATHQ_INVALID, hence the second test. Handles already fetched or dropped
    // return DT_FAILURE.
    for (const PathQuery& q : m_queue)
        if (q.ref == ref && ref != DT_PATHQ_INVALID)
            return q.status;
    return DT_FAILURE;
}

dtStatus dtPathQueue::getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathSize, unsigned int* stamp, dtPathQueryInfo* info,
    int maxPath)
{
    for (PathQuery& q : m_queue)
    {
        if (q.ref != ref || ref == DT_PATHQ_INVALID)
            continue;
        // Saved before the status is cleared. Only detail bits, such as a partial result, survive
        // next to DT_SUCCESS, so a failed search has to be noticed through getRequestStatus first.
        const dtStatus details = q.status & DT_STATUS_DETAIL_MASK;
        q.ref = DT_PATHQ_INVALID;
        q.status = 0;
        const int n = dtMax(0, dtMin(q.npath, maxPath));
        if (n > 0)
            std::memcpy(path, q.path, sizeof(dtPolyRef) * static_cast<size_t>(n));
        *pathSize = n;
        if (stamp)
            *stamp = q.stamp;
        if (info)
        {
            info->copyFrom(q.info);
            q.info.purge();
        }
        return DT_SUCCESS | details;
    }
    return DT_FAILURE;
}

void dtPathQueue::setStaleInProgress(dtPathQueueRef ref)
{
    // Waiting slots are left alone because update sets their stamp when it starts them; finished
    // ones keep theirs.
    for (PathQuery& q : m_queue)
        if (q.ref == ref && ref != DT_PATHQ_INVALID && dtStatusInProgress(q.status))
            q.stamp = 0;
}

// --- occupied links ---

dtOccupiedOffMeshLinks::~dtOccupiedOffMeshLinks()
{
    dtFree(m_refs);
}

void dtOccupiedOffMeshLinks::reset(int capacity)
{
    // Emptied first, so growing has nothing to copy. If the allocation fails, the old array and
    // capacity remain in use.
    m_count = 0;
    if (capacity <= m_capacity)
        return;
    dtPolyRef* refs = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * static_cast<size_t>(capacity)));
    if (!refs)
        return;
    dtFree(m_refs);
    m_refs = refs;
    m_capacity = capacity;
}

void dtOccupiedOffMeshLinks::insert(dtPolyRef ref)
{
    // Duplicates are refused, so remove can stop at its first match; a full array drops the
    // reference silently.
    if (!m_refs || m_count >= m_capacity || contains(ref))
        return;
    m_refs[m_count++] = ref;
}

bool dtOccupiedOffMeshLinks::contains(dtPolyRef ref) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_refs[i] == ref)
            return true;
    return false;
}

void dtOccupiedOffMeshLinks::remove(dtPolyRef ref)
{
    for (int i = 0; i < m_count; ++i)
    {
        if (m_refs[i] == ref)
        {
            // The last entry fills the gap, so order is not kept: removing 4 from {4, 7, 9} leaves
            // {9, 7}.
            m_refs[i] = m_refs[--m_count];
            return;
        }
    }
}
