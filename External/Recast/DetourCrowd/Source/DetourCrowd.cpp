/*
 * Keeps a crowd of agents and obstacles on a navigation mesh and prepares each simulation step for
 * the parallel update. Agents live in slots whose index is the handle, with filters, link
 * animations and query records in parallel arrays, and free slots chained through nneis. init
 * comes first, then setNavMesh, and only then can agents be added. Move requests wait in a list
 * until update, which rebuilds the active lists, advances path searches, improves one corridor and
 * fills the proximity grid. It then passes pointers to these shared arrays to
 * CrowdUpdateMultiThreaded.
 */
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"

#include <cfloat>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/DetourCrowd/Source/DetourProximityGrid.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// One limit for the path queue's results, the shared result buffer and the agents' corridors, so
// spliced paths are cut to this length too.
const int kMaxPathResult = DT_CROWD_PATH_RESULT;
const int kCrowdQueryNodes = 512;
const float kInfinity = std::numeric_limits<float>::infinity();

// Returns raw memory: no constructor runs, so callers construct, copy or zero the elements. A
// count of zero or less still asks for one element.
template<class T>
T* AllocArray(int count)
{
    return static_cast<T*>(dtAlloc(sizeof(T) * static_cast<size_t>(count > 0 ? count : 1)));
}
} // namespace

// The object is built in dtAlloc memory, so it must go back through dtFreeCrowd and not through
// delete.
dtCrowd* dtAllocCrowd()
{
    void* mem = dtAlloc(sizeof(dtCrowd));
    return mem ? new (mem) dtCrowd : nullptr;
}

void dtFreeCrowd(dtCrowd* crowd)
{
    if (!crowd)
        return;
    crowd->~dtCrowd();
    dtFree(crowd);
}

dtCrowd::dtCrowd()
{
    for (dtObstacleAvoidanceParams& p : m_obstacleQueryParams)
        p = dtDefaultObstacleAvoidanceParams();
}

dtCrowd::~dtCrowd()
{
    purge();
}

// A scheduler set on this crowd wins; otherwise the one from GetJobScheduler is used.
JobScheduler* dtCrowd::getJobScheduler() const
{
    return m_scheduler ? m_scheduler : GetJobScheduler();
}

// Serves both the destructor and init, so it leaves null pointers and zero counts behind and can
// run again on an empty crowd.
void dtCrowd::purge()
{
    // Slots below m_maxAgents hold a constructed agent even when free, so the destructor runs for
    // all of them, not just the active ones.
    for (int i = 0; i < m_maxAgents; ++i)
        m_agents[i].~dtCrowdAgent();
    dtFree(m_agents);
    m_agents = nullptr;
    dtFree(m_agentAnims);
    m_agentAnims = nullptr;
    dtFree(m_filters);
    m_filters = nullptr;
    dtFree(m_activeAgents);
    m_activeAgents = nullptr;
    dtFree(m_moveRequests);
    m_moveRequests = nullptr;
    dtFree(m_snapshot);
    m_snapshot = nullptr;
    // The records belong to the crowd, one pointer per slot, and must be freed while m_maxAgents
    // still holds the count.
    if (m_pathQueryInfos)
        for (int i = 0; i < m_maxAgents; ++i)
            dtFreePathQueryInfo(m_pathQueryInfos[i]);
    dtFree(m_pathQueryInfos);
    m_pathQueryInfos = nullptr;
    m_maxAgents = 0;
    // The free list ends at the value of m_maxAgents, so head 0 with capacity 0 means that no slot
    // is free.
    m_freeHead = 0;
    m_numActiveAgents = 0;
    m_moveRequestCount = 0;

    dtFree(m_obstacles);
    m_obstacles = nullptr;
    dtFree(m_obstacleInUse);
    m_obstacleInUse = nullptr;
    dtFree(m_activeObstacles);
    m_activeObstacles = nullptr;
    m_maxObstacles = 0;
    m_obstacleCount = 0;
    m_numActiveObstacles = 0;

    dtFreeProximityGrid(m_grid);
    m_grid = nullptr;
    dtFree(m_pathResult);
    m_pathResult = nullptr;
    m_pathq.purge();
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = nullptr;
    for (dtNavMeshQuery*& q : m_jobQueries)
    {
        dtFreeNavMeshQuery(q);
        q = nullptr;
    }
}

// capacity sizes agents and obstacles alike and must be above zero, because ReserveAgents refuses
// a count that is not larger than the current one. The purge also drops the queries, so setNavMesh
// has to be called after init.
bool dtCrowd::init(int capacity, int maxPathQueueIterations)
{
    purge();
    m_maxPathQueueIterations = maxPathQueueIterations;
    for (dtObstacleAvoidanceParams& p : m_obstacleQueryParams)
        p = dtDefaultObstacleAvoidanceParams();
    m_pathResult = AllocArray<dtPolyRef>(kMaxPathResult);
    if (!m_pathResult)
        return false;
    return ReserveAgents(capacity) && ReserveObstacles(capacity);
}

bool dtCrowd::setNavMesh(const dtNavMesh* nav, float scale)
{
    if (!m_pathq.init(kMaxPathResult, 4096, nav))
        return false;
    dtNavMeshQuery* query = dtAllocNavMeshQuery(nav, kCrowdQueryNodes);
    if (!query)
        return false;
    // Starts as nulls so that the cleanup loop can cover the whole array wherever the allocation
    // stopped.
    dtNavMeshQuery* jobQueries[DT_CROWD_MAX_JOBS] = {};
    for (int i = 0; i < DT_CROWD_MAX_JOBS; ++i)
    {
        jobQueries[i] = dtAllocNavMeshQuery(nav, 0);
        if (!jobQueries[i])
        {
            for (dtNavMeshQuery* q : jobQueries)
                dtFreeNavMeshQuery(q);
            dtFreeNavMeshQuery(query);
            return false;
        }
    }
    // Nothing below can fail, so the old queries are released only once the full new set exists.
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = query;
    for (int i = 0; i < DT_CROWD_MAX_JOBS; ++i)
    {
        dtFreeNavMeshQuery(m_jobQueries[i]);
        m_jobQueries[i] = jobQueries[i];
    }
    // Search extents for snapping a position to the mesh; a scale of 0.5 gives 1, 0.75 and 1.
    dtVset(m_ext, 2 * scale, 1.5f * scale, 2 * scale);
    return true;
}

// Reaches the queries that exist now. setNavMesh creates new ones without passing this on, so set
// it again after changing the mesh.
void dtCrowd::setHeightMeshQuery(const dtHeightQuery* heightQuery)
{
    if (m_navquery)
        m_navquery->setHeightQuery(heightQuery);
    for (dtNavMeshQuery* q : m_jobQueries)
        if (q)
            q->setHeightQuery(heightQuery);
    m_pathq.setHeightQuery(heightQuery);
}

// For raw slots only: constructing over a live agent would skip its destructor. The nneis link of
// the free list is left for ReserveAgents to fill in afterwards.
void dtCrowd::initAgentSlot(int idx)
{
    new (&m_agents[idx]) dtCrowdAgent();
    dtCrowdAgent& ag = m_agents[idx];
    ag.active = 0;
    new (&m_filters[idx]) dtQueryFilter();
    std::memset(&m_agentAnims[idx], 0, sizeof(dtCrowdLinkAnimation));
    m_pathQueryInfos[idx] = nullptr;
}

// Grows only, and returns false when count is not above the current capacity, unlike
// ReserveObstacles. Handles are indices and survive the growth; pointers and references to agents
// do not.
bool dtCrowd::ReserveAgents(int count)
{
    if (count <= m_maxAgents)
        return false;
    dtCrowdAgent* agents = AllocArray<dtCrowdAgent>(count);
    dtCrowdLinkAnimation* anims = AllocArray<dtCrowdLinkAnimation>(count);
    dtQueryFilter* filters = AllocArray<dtQueryFilter>(count);
    int* active = AllocArray<int>(count);
    dtCrowdMoveRequest* requests = AllocArray<dtCrowdMoveRequest>(count);
    // Nine floats per agent: update hands out position, velocity and desired velocity at offsets
    // 0, 3 and 6. Old contents are not carried over.
    float* snapshot = AllocArray<float>(count * 9);
    dtPathQueryInfo** infos = AllocArray<dtPathQueryInfo*>(count);
    // All seven arrays are obtained before anything changes, so a failure leaves the crowd as it
    // was.
    if (!agents || !anims || !filters || !active || !requests || !snapshot || !infos)
    {
        dtFree(agents);
        dtFree(anims);
        dtFree(filters);
        dtFree(active);
        dtFree(requests);
        dtFree(snapshot);
        dtFree(infos);
        return false;
    }
    for (int i = 0; i < m_maxAgents; ++i)
    {
        // Agents are moved and destroyed one by one because they have a destructor to run; the
        // other arrays are copied as bytes.
        new (&agents[i]) dtCrowdAgent(std::move(m_agents[i]));
        m_agents[i].~dtCrowdAgent();
    }
    // At capacity 0 the old arrays may be null, which memcpy must not be given even for zero
    // bytes.
    if (m_maxAgents > 0)
    {
        std::memcpy(anims, m_agentAnims, sizeof(dtCrowdLinkAnimation) * static_cast<size_t>(m_maxAgents));
        std::memcpy(filters, m_filters, sizeof(dtQueryFilter) * static_cast<size_t>(m_maxAgents));
        std::memcpy(active, m_activeAgents, sizeof(int) * static_cast<size_t>(m_numActiveAgents));
        std::memcpy(requests, m_moveRequests, sizeof(dtCrowdMoveRequest) * static_cast<size_t>(m_moveRequestCount));
        // Ownership of the records passes with the pointers, so only the old pointer array is
        // freed below.
        std::memcpy(infos, m_pathQueryInfos, sizeof(dtPathQueryInfo*) * static_cast<size_t>(m_maxAgents));
    }
    dtFree(m_agents);
    dtFree(m_agentAnims);
    dtFree(m_filters);
    dtFree(m_activeAgents);
    dtFree(m_moveRequests);
    dtFree(m_snapshot);
    dtFree(m_pathQueryInfos);
    m_agents = agents;
    m_agentAnims = anims;
    m_filters = filters;
    m_activeAgents = active;
    m_moveRequests = requests;
    m_snapshot = snapshot;
    m_pathQueryInfos = infos;

    // New slots join the free list in index order, in front of what was free.
    const int old = m_maxAgents;
    for (int i = old; i < count; ++i)
        initAgentSlot(i);
    // The free list ends at the old capacity; link its end to the new slots.
    int* link = &m_freeHead;
    // Follows the chain to the link that holds the old capacity. Growing from 2 to 4 with slot 1
    // free, the head is 1 and slot 1 holds 2, which now names a real slot, so the chain becomes 1,
    // 2, 3 and ends at 4.
    while (*link != old)
        link = &m_agents[*link].nneis;
    *link = old;
    // Done after initAgentSlot, which constructs the agents and would overwrite the links. The
    // last slot gets count, the new end mark that addAgent compares with m_maxAgents.
    for (int i = old; i < count; ++i)
        m_agents[i].nneis = i + 1;
    // Must be set before the grid is resized, because ResizeProximityGrid reads it.
    m_maxAgents = count;
    ResizeProximityGrid();
    return true;
}

// Returns true at once when there is already room. Obstacles hold no resources, so they move as
// plain bytes.
bool dtCrowd::ReserveObstacles(int count)
{
    if (count <= m_maxObstacles)
        return true;
    dtCrowdObstacle* obstacles = AllocArray<dtCrowdObstacle>(count);
    unsigned char* inUse = AllocArray<unsigned char>(count);
    int* active = AllocArray<int>(count);
    if (!obstacles || !inUse || !active)
    {
        dtFree(obstacles);
        dtFree(inUse);
        dtFree(active);
        return false;
    }
    // Zeroed in full before the old entries are copied over the front, so the added slots count as
    // not in use.
    std::memset(obstacles, 0, sizeof(dtCrowdObstacle) * static_cast<size_t>(count));
    std::memset(inUse, 0, static_cast<size_t>(count));
    if (m_maxObstacles > 0)
    {
        std::memcpy(obstacles, m_obstacles, sizeof(dtCrowdObstacle) * static_cast<size_t>(m_maxObstacles));
        std::memcpy(inUse, m_obstacleInUse, static_cast<size_t>(m_maxObstacles));
        std::memcpy(active, m_activeObstacles, sizeof(int) * static_cast<size_t>(m_numActiveObstacles));
    }
    dtFree(m_obstacles);
    dtFree(m_obstacleInUse);
    dtFree(m_activeObstacles);
    m_obstacles = obstacles;
    m_obstacleInUse = inUse;
    m_activeObstacles = active;
    m_maxObstacles = count;
    ResizeProximityGrid();
    return true;
}

// The new grid replaces the old one only after its init succeeds. With 100 agents and 100
// obstacles it is initialised with 800. Items are not carried over; updateProximityGrid adds them
// again.
bool dtCrowd::ResizeProximityGrid()
{
    dtProximityGrid* grid = dtAllocProximityGrid();
    if (!grid || !grid->init(4 * (m_maxAgents + m_maxObstacles)))
    {
        dtFreeProximityGrid(grid);
        return false;
    }
    dtFreeProximityGrid(m_grid);
    m_grid = grid;
    return true;
}

// A slot leaves the free list only after a polygon was found and the corridor was set up. A
// failure before that leaves the list intact and out at -1.
bool dtCrowd::addAgent(dtCrowdHandle& out, const float* pos, const dtCrowdAgentParams* params)
{
    out = -1;
    // A head equal to the capacity means that no slot is free. With 8 of 8 used the crowd grows to
    // 16 and the head, still 8, names the first new slot; from 0 it grows to 1.
    if (m_freeHead == m_maxAgents && !ReserveAgents(dtMax(2 * m_maxAgents, 1)))
        return false;
    if (!m_navquery)
        return false;
    const int idx = m_freeHead;
    dtCrowdAgent& ag = m_agents[idx];

    // A local filter is needed because the slot's own filter still has the flags of its previous
    // user until updateAgentParameters runs.
    dtQueryFilter filter;
    filter.setIncludeFlags(params->includeFlags);
    float nearest[3];
    dtPolyRef ref = 0;
    m_navquery->findNearestPoly(pos, m_ext, &filter, &ref, nearest);
    if (!ref)
        return false;
    if (!ag.corridor.init(m_navquery->getAttachedNavMesh(), kMaxPathResult))
        return false;

    // While a slot is free, nneis holds the next free index, so it must be read before it is
    // cleared as a neighbour count below.
    m_freeHead = ag.nneis;
    out = idx;
    ag.corridor.reset(ref, nearest);
    ag.boundary.reset();
    updateAgentParameters(idx, params);
    ag.nneis = 0;
    ag.ncorners = 0;
    dtVset(ag.disp, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.prevPos, 0, 0, 0);
    dtVset(ag.measuredVel, 0, 0, 0);
    // The agent starts at the snapped point on the mesh, not at the position passed in.
    dtVcopy(ag.npos, nearest);
    // A negative distance means unknown and makes CalculateRemainingPath work it out.
    ag.remainingDistance = -1;
    ag.topologyOptTime = 0;
    ag.desiredSpeed = 0;
    ag.state = DT_CROWDAGENT_STATE_IDLE;
    ag.active = 1;
    ag.stopped = 0;
    ag.braked = 0;
    ag.movePending = 0;
    std::memset(&m_agentAnims[idx], 0, sizeof(dtCrowdLinkAnimation));
    return true;
}

// Handles out of range are ignored, and the caller's handle becomes -1. The freed slot goes to the
// front of the list, so the next addAgent reuses it.
void dtCrowd::removeAgent(dtCrowdHandle& handle)
{
    if (handle < 0 || handle >= m_maxAgents)
        return;
    // Releases the link the agent may be crossing; otherwise it would stay in m_occupiedLinks
    // after the slot is freed.
    completeOffMeshLink(handle);
    dtCrowdAgent& ag = m_agents[handle];
    ag.active = 0;
    // A queued move request is not searched for here; updateMoveRequest drops it when it sees this
    // flag cleared.
    ag.movePending = 0;
    ag.corridor.freePath();
    ag.nneis = m_freeHead;
    m_freeHead = handle;
    handle = -1;
}

// The path is marked stale only when the include flags change, since other parameters do not
// affect which polygons may be crossed.
void dtCrowd::updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params)
{
    m_agents[handle].params = *params;
    if (m_filters[handle].getIncludeFlags() != params->includeFlags)
    {
        m_filters[handle].setIncludeFlags(params->includeFlags);
        markPathStale(handle);
    }
}

// Entries beyond DT_MAX_AREAS are ignored, and areas from count upwards keep their cost. The
// current path is not marked stale.
void dtCrowd::initializeAgentFilter(dtCrowdHandle handle, const float* costs, int count)
{
    for (int i = 0; i < dtMin(count, DT_MAX_AREAS); ++i)
        m_filters[handle].setAreaCost(i, costs[i]);
}

// An agent that is not idle only gets the new position and loses its cached distance; its corridor
// is left alone.
void dtCrowd::updateAgentPosition(dtCrowdHandle handle, const float* pos)
{
    dtCrowdAgent& ag = m_agents[handle];
    dtVcopy(ag.npos, pos);
    ag.remainingDistance = -1;
    if (ag.state != DT_CROWDAGENT_STATE_IDLE || !m_navquery)
        return;
    ag.corridor.movePosition(pos, m_navquery, &m_filters[handle]);
    // Cuts the corridor down to the polygon reached by the move. The agent then takes the
    // corridor's position, which can differ from pos.
    ag.corridor.reset(ag.corridor.getFirstPoly(), ag.corridor.getPos());
    dtVcopy(ag.npos, ag.corridor.getPos());
    ag.ncorners = 0;
}

void dtCrowd::resetAgentPath(dtCrowdHandle handle)
{
    // Has to come first: it sets the state to walking and npos to the link's end, and the lines
    // below then reset the corridor at that point and make the agent idle.
    completeOffMeshLink(handle);
    dtCrowdAgent& ag = m_agents[handle];
    ag.ncorners = 0;
    ag.movePending = 0;
    ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
    ag.state = DT_CROWDAGENT_STATE_IDLE;
    ag.remainingDistance = -1;
    dtVset(ag.dvel, 0, 0, 0);
}

// takeMoveRequest reuses an existing entry, so an agent has at most one and the first match is
// enough.
int dtCrowd::findMoveRequest(int idx) const
{
    for (int i = 0; i < m_moveRequestCount; ++i)
        if (m_moveRequests[i].idx == idx)
            return i;
    return -1;
}

void dtCrowd::markPathStale(int idx)
{
    dtCrowdAgent& ag = m_agents[idx];
    // An agent with no corners and a complete path of one polygon has nothing that could be out of
    // date.
    if (ag.ncorners > 0 || ag.corridor.getPathCount() > 1 || ag.corridor.isPathPartial())
        ag.corridor.SetPathStale(true);
    if (ag.movePending)
    {
        const int r = findMoveRequest(idx);
        // A search already running began under the old filter, so it is marked as well. A request
        // not yet submitted has no queue reference and will start with the new filter.
        if (r >= 0 && m_moveRequests[r].pathqRef != DT_PATHQ_INVALID)
            m_pathq.setStaleInProgress(m_moveRequests[r].pathqRef);
    }
}

// Gives the cached distance if there is one and infinity during a link crossing. Otherwise it
// finds corners in local buffers, so the agent's own corners stay unchanged, and the result is not
// stored.
float dtCrowd::CalculateRemainingPath(dtCrowdHandle handle)
{
    dtCrowdAgent& ag = m_agents[handle];
    if (ag.remainingDistance >= 0)
        return ag.remainingDistance;
    if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
        return kInfinity;
    float verts[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char flags[DT_CROWDAGENT_MAX_CORNERS];
    dtPolyRef polys[DT_CROWDAGENT_MAX_CORNERS];
    int n = 0;
    ag.corridor.findCorners(verts, flags, polys, &n, DT_CROWDAGENT_MAX_CORNERS, m_navquery);
    return CalculateKnownPathLength(ag.npos, n, flags, verts, ag.corridor);
}

// Puts the agent on the polygon nearest to its corridor position and reduces the path to that
// polygon, marked stale and partial. If it had a corner to walk to, it keeps that heading as far
// as a ray allows. Without a polygon nearby the path is reset and marked invalid.
bool dtCrowd::remapAgentPathStart(dtCrowdHandle handle)
{
    dtCrowdAgent& ag = m_agents[handle];
    float nearest[3];
    dtPolyRef ref = 0;
    m_navquery->findNearestPoly(ag.corridor.getPos(), m_ext, &m_filters[handle], &ref, nearest);
    if (!ref)
    {
        resetAgentPath(handle);
        ag.corridor.SetPathValid(false);
        ag.ncorners = 0;
        return false;
    }
    dtVcopy(ag.npos, nearest);
    ag.corridor.reset(ref, nearest);
    ag.corridor.SetPathStale(true);
    ag.corridor.SetPathPartial(true);
    // Without a corner there is no heading to preserve, so the single polygon is enough.
    if (ag.ncorners == 0)
        return true;

    static const int kMaxRes = 32;
    dtPolyRef res[kMaxRes];
    int nres = 0;
    float t = 0, hitPos[3], hitNormal[3];
    m_navquery->raycast(ref, nearest, ag.cornerVerts, &m_filters[handle], &t, hitPos, hitNormal, res, &nres, kMaxRes);
    if (nres > 0)
    {
        // Raycast reports a very large t when nothing is hit, so it is limited to 1, which keeps
        // the corner where it was. For a corner 10 units away, t = 0.4 puts the new one 4 units
        // along.
        const float tt = dtMin(t, 1.0f);
        float corner[3];
        dtVlerp(corner, nearest, ag.cornerVerts, tt);
        dtVcopy(ag.cornerVerts, corner);
        ag.corridor.setCorridor(corner, m_navquery, res, nres, true);
        ag.cornerPolys[0] = res[nres - 1];
    }
    else
    {
        // The ray crossed no polygon, so the corner falls on the agent's own position.
        dtVcopy(ag.cornerVerts, nearest);
        ag.cornerPolys[0] = ref;
    }
    ag.cornerFlags[0] = DT_STRAIGHTPATH_END;
    ag.ncorners = 1;
    return true;
}

// An existing request comes back with its state unchanged; newState applies only to a fresh,
// zeroed entry. The list has room for one request per agent, and null means it is full.
dtCrowdMoveRequest* dtCrowd::takeMoveRequest(int idx, unsigned char newState)
{
    const int r = findMoveRequest(idx);
    if (r >= 0)
        return &m_moveRequests[r];
    if (m_moveRequestCount >= m_maxAgents)
        return nullptr;
    dtCrowdMoveRequest* req = &m_moveRequests[m_moveRequestCount++];
    std::memset(req, 0, sizeof(*req));
    req->idx = idx;
    req->state = newState;
    return req;
}

// Only records the target; the search is submitted by the next update that has active agents. A
// search already running for this agent is forgotten, because the request goes back to state 2.
bool dtCrowd::requestMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* pos)
{
    dtCrowdMoveRequest* req = takeMoveRequest(handle, 2);
    if (!req)
        return false;
    req->ref = ref;
    dtVcopy(req->pos, pos);
    req->pathqRef = DT_PATHQ_INVALID;
    req->state = 2;
    // temp is the trail of polygons the target passes through if it is adjusted before the path
    // arrives. It starts at the requested polygon.
    req->temp[0] = ref;
    req->ntemp = 1;
    req->aref = 0; // a new target supersedes an earlier adjustment
    dtCrowdAgent& ag = m_agents[handle];
    // An agent on a link keeps its state, so accepting a target does not interrupt the crossing.
    if (ag.state != DT_CROWDAGENT_STATE_OFFMESH)
        ag.state = DT_CROWDAGENT_STATE_WALKING;
    ag.movePending = 1;
    return true;
}

// With a search waiting or running, the request keeps its state and only the end is shifted later.
// Without one, state 4 moves the end of the current corridor and needs no search.
bool dtCrowd::adjustMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* pos)
{
    dtCrowdMoveRequest* req = takeMoveRequest(handle, 4);
    if (!req)
        return false;
    // ntemp is 0 only in a fresh entry, which is seeded here so that the target fields hold valid
    // values.
    if (req->ntemp == 0)
    {
        req->temp[0] = ref;
        req->ntemp = 1;
        req->ref = ref;
        dtVcopy(req->pos, pos);
    }
    req->aref = ref;
    dtVcopy(req->apos, pos);
    dtCrowdAgent& ag = m_agents[handle];
    if (ag.state != DT_CROWDAGENT_STATE_OFFMESH)
        ag.state = DT_CROWDAGENT_STATE_WALKING;
    ag.movePending = 1;
    return true;
}

// Ends a crossing at once by putting the agent at the link's end. A zero polyRef means that no
// crossing is under way, and nothing happens.
void dtCrowd::completeOffMeshLink(int idx)
{
    dtCrowdLinkAnimation& anim = m_agentAnims[idx];
    if (!anim.polyRef)
        return;
    // The link must be released before polyRef is cleared, as that field is the only key used to
    // find it.
    m_occupiedLinks.remove(anim.polyRef);
    anim.polyRef = 0;
    dtCrowdAgent& ag = m_agents[idx];
    ag.state = DT_CROWDAGENT_STATE_WALKING;
    dtVcopy(ag.npos, anim.endPos);
}

// Takes the lowest free slot. When all are used it grows, and the old capacity is the first new
// index: 4 of 4 used grows to 8 and gives 4.
bool dtCrowd::AddObstacle(dtCrowdHandle& out)
{
    out = -1;
    int idx = -1;
    if (m_obstacleCount >= m_maxObstacles)
    {
        const int old = m_maxObstacles;
        if (!ReserveObstacles(dtMax(2 * m_maxObstacles, 1)))
            return false;
        idx = old;
    }
    else
    {
        for (int i = 0; i < m_maxObstacles && idx < 0; ++i)
            if (!m_obstacleInUse[i])
                idx = i;
    }
    m_obstacleInUse[idx] = 1;
    // A reused slot still holds the previous obstacle's position, velocity and size.
    std::memset(&m_obstacles[idx], 0, sizeof(dtCrowdObstacle));
    m_obstacleCount++;
    out = idx;
    return true;
}

// The active list is left as it is; prepareUpdate rebuilds it from the in-use flags.
void dtCrowd::RemoveObstacle(dtCrowdHandle& handle)
{
    if (handle < 0 || handle >= m_maxObstacles || !m_obstacleInUse[handle])
        return;
    m_obstacleInUse[handle] = 0;
    m_obstacleCount--;
    handle = -1;
}

void dtCrowd::SetObstaclePosition(dtCrowdHandle handle, const float* pos)
{
    dtVcopy(m_obstacles[handle].npos, pos);
}

void dtCrowd::SetObstacleVelocity(dtCrowdHandle handle, const float* vel)
{
    dtVcopy(m_obstacles[handle].vel, vel);
}

void dtCrowd::SetObstacleDimensions(dtCrowdHandle handle, float radius, float height)
{
    m_obstacles[handle].radius = radius;
    m_obstacles[handle].height = height;
}

// The record is allocated on first use and then reused by the slot. If allocation fails the
// information is dropped, and pathfinding goes on without it.
void dtCrowd::attachPathQueryInfo(int idx, const dtPathQueryInfo& info)
{
    if (!m_pathQueryInfos[idx])
        m_pathQueryInfos[idx] = dtAllocPathQueryInfo();
    if (!m_pathQueryInfos[idx])
        return;
    m_pathQueryInfos[idx]->copyFrom(info);
    // Set after the copy, so it replaces whatever agent index copyFrom brought over.
    m_pathQueryInfos[idx]->setAgentIdx(idx);
}

// Submits or adjusts requests, runs the queue, then collects results and closes the gaps in the
// list. States: 0 dropped, 1 done, 2 waiting to be submitted, 3 search running, 4 only move the
// end of the existing corridor.
void dtCrowd::updateMoveRequest()
{
    static const int kMaxVisited = 16;
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtCrowdMoveRequest& req = m_moveRequests[i];
        dtCrowdAgent& ag = m_agents[req.idx];
        // The agent was removed or its path reset after the request was made.
        if (!ag.active || !ag.movePending)
        {
            req.state = 0;
            continue;
        }
        if (req.aref)
        {
            if (req.state == 4)
            {
                ag.corridor.moveTargetPosition(req.apos, m_navquery, &m_filters[req.idx]);
                req.state = 1;
            }
            else
            {
                float result[3];
                dtPolyRef visited[kMaxVisited];
                int nvisited = 0;
                if (dtStatusSucceed(m_navquery->moveAlongSurface(req.temp[req.ntemp - 1], req.pos, req.apos, &m_filters[req.idx], result,
                        visited, &nvisited, kMaxVisited)))
                {
                    // Records the polygons crossed by the moved target, so that they can be joined
                    // to the search result when it arrives.
                    req.ntemp = dtMergeCorridorEndMoved(req.temp, req.ntemp, dtCrowdMoveRequest::kMaxTemp, visited, nvisited);
                    dtVcopy(req.pos, result);
                }
                // Cleared even if the move failed; the target then stays where it was.
                req.aref = 0;
            }
        }
        if (req.state == 2)
        {
            const dtPolyRef* path = ag.corridor.getPath();
            // Without a start polygon the request stays in state 2 and is tried again on the next
            // update.
            if (ag.corridor.getPathCount() == 0)
                continue;
            req.pathqRef = m_pathq.request(path[0], req.ref, ag.corridor.getPos(), req.pos, &m_filters[req.idx], m_pathQueryInfoEnabled);
            // If the queue does not accept the search, the request also stays in state 2 for
            // another try.
            if (req.pathqRef != DT_PATHQ_INVALID)
            {
                // Start polygon and position are copied first, because path and getPos point into
                // the corridor that setCorridor rewrites. The corridor shrinks to this polygon,
                // where the result will begin.
                const dtPolyRef first = path[0];
                float pos[3];
                dtVcopy(pos, ag.corridor.getPos());
                ag.corridor.setCorridor(pos, m_navquery, &first, 1, false);
                req.state = 3;
            }
        }
    }

    // Runs after the submissions, so a new search can already make progress in this update.
    m_pathq.update(m_maxPathQueueIterations);

    int write = 0;
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtCrowdMoveRequest& req = m_moveRequests[i];
        dtCrowdAgent& ag = m_agents[req.idx];
        bool finished = req.state == 0 || req.state == 1;
        if (req.state == 3)
        {
            const dtStatus status = m_pathq.getRequestStatus(req.pathqRef);
            if (dtStatusFailed(status))
            {
                req.pathqRef = DT_PATHQ_INVALID;
                ag.corridor.SetPathValid(false);
                finished = true;
            }
            else if (dtStatusSucceed(status))
            {
                // One buffer serves all requests, so a result must be in its corridor before the
                // next request is looked at.
                dtPolyRef* res = m_pathResult;
                int nres = 0;
                unsigned int stamp = 0;
                dtPathQueryInfo info;
                const dtStatus rs = m_pathq.getPathResult(req.pathqRef, res, &nres, &stamp, m_pathQueryInfoEnabled ? &info : nullptr,
                    kMaxPathResult);
                ag.corridor.setStamp(stamp);
                if (m_pathQueryInfoEnabled && info.get())
                    attachPathQueryInfo(req.idx, info);
                // More than one entry means that the target moved during the search, so its trail
                // is added to the end of the result.
                if (req.ntemp > 1)
                    nres = dtMergeCorridorEndMoved(res, nres, kMaxPathResult, req.temp, req.ntemp);

                const dtPolyRef* path = ag.corridor.getPath();
                const int npath = ag.corridor.getPathCount();
                // The result is used only if it begins at the corridor's last polygon; otherwise
                // the two could not be joined.
                if (nres > 0 && dtStatusSucceed(rs) && npath > 0 && res[0] == path[npath - 1])
                {
                    // The corridor may have moved on while the search ran: keep what lies before it.
                    if (npath > 1)
                    {
                        // Path 7, 8, 9 and result 9, 12, 15 keep two polygons and give 7, 8, 9,
                        // 12, 15. If the sum exceeds the buffer, the far end is cut.
                        const int keep = dtMin(npath - 1, kMaxPathResult);
                        const int tail = dtMin(nres, kMaxPathResult - keep);
                        // The ranges can overlap, so this needs memmove, and it must come before
                        // the kept polygons are written over the front.
                        std::memmove(res + keep, res, sizeof(dtPolyRef) * static_cast<size_t>(tail));
                        std::memcpy(res, path, sizeof(dtPolyRef) * static_cast<size_t>(keep));
                        nres = keep + tail;
                    }
                    float target[3];
                    dtVcopy(target, req.pos);
                    bool valid = true;
                    // The path ends in a different polygon than requested, so the target is pulled
                    // to the nearest point on the last one.
                    if (res[nres - 1] != req.ref)
                        valid = dtStatusSucceed(m_navquery->closestPointOnPoly(res[nres - 1], req.pos, target));
                    if (valid)
                        ag.corridor.setCorridor(target, m_navquery, res, nres, (rs & DT_PARTIAL_RESULT) != 0);
                }
                finished = true;
            }
        }
        if (finished)
        {
            ag.movePending = 0;
            continue;
        }
        // Open requests slide down over finished ones and keep their order.
        if (write != i)
            m_moveRequests[write] = req;
        ++write;
    }
    m_moveRequestCount = write;
}

// Improves at most one corridor per update, that of the agent that has waited longest, to limit
// the cost. Paths of up to two polygons are skipped and their timers stand still.
void dtCrowd::updateTopologyOptimization(float dt)
{
    static const float kOptTimeThr = 0.5f;
    int best = -1;
    for (int i = 0; i < m_numActiveAgents; ++i)
    {
        const int idx = m_activeAgents[i];
        dtCrowdAgent& ag = m_agents[idx];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING || ag.corridor.getPathCount() <= 2)
            continue;
        ag.topologyOptTime += dt;
        // With waits of 0.6 and 0.9 the second agent is chosen, and the first keeps its time for a
        // later update. On a tie the earlier one in the list wins.
        if (ag.topologyOptTime > kOptTimeThr && (best < 0 || ag.topologyOptTime > m_agents[best].topologyOptTime))
            best = idx;
    }
    if (best < 0)
        return;
    dtCrowdAgent& ag = m_agents[best];
    ag.corridor.optimizePathTopology(m_navquery, &m_filters[best]);
    ag.topologyOptTime = 0;
    if (m_pathQueryInfoEnabled)
    {
        dtPathQueryInfo info;
        info.set(ag.corridor.getFirstPoly(), ag.corridor.getLastPoly(), ag.corridor.getPos(), ag.corridor.getTarget(), m_navquery);
        attachPathQueryInfo(best, info);
    }
}

// Grid ids are positions in the active lists, not handles: agents first, then obstacles. With 5
// agents and 2 obstacles, the obstacles get ids 5 and 6.
void dtCrowd::updateProximityGrid()
{
    const int n = dtMin(m_numActiveAgents, 65535);
    // Together the items stay within 65535, so the ids fit in 16 bits; agents take precedence over
    // obstacles.
    const int m = dtMin(m_numActiveObstacles, 65535 - n);
    float sizeX = 0, sizeZ = 0;
    for (int i = 0; i < n; ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgents[i]];
        // The largest item sets the cell size for all. A radius of 0.5 and an x velocity of 3 need
        // 1 + 6 = 7.
        sizeX = dtMax(sizeX, 2 * ag.params.radius + 2 * dtAbs(ag.vel[0]));
        sizeZ = dtMax(sizeZ, 2 * ag.params.radius + 2 * dtAbs(ag.vel[2]));
    }
    for (int i = 0; i < m; ++i)
    {
        const dtCrowdObstacle& ob = m_obstacles[m_activeObstacles[i]];
        sizeX = dtMax(sizeX, 2 * ob.radius + 2 * dtAbs(ob.vel[0]));
        sizeZ = dtMax(sizeZ, 2 * ob.radius + 2 * dtAbs(ob.vel[2]));
    }
    // Degenerate sizes would make every coordinate one cell or none.
    if (!(sizeX > 0))
        sizeX = 1;
    if (!(sizeZ > 0))
        sizeZ = 1;
    // Must come before the items are added, since the cell size decides which cells they fall
    // into.
    m_grid->resetCellSize(sizeX, sizeZ);
    float b[4];
    for (int i = 0; i < n; ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgents[i]];
        CalculateRangeBounds(b, ag.npos, ag.vel, ag.params.radius);
        m_grid->addItem(static_cast<uint16_t>(i), b[0], b[1], b[2], b[3]);
    }
    for (int i = 0; i < m; ++i)
    {
        const dtCrowdObstacle& ob = m_obstacles[m_activeObstacles[i]];
        CalculateRangeBounds(b, ob.npos, ob.vel, ob.radius);
        m_grid->addItem(static_cast<uint16_t>(n + i), b[0], b[1], b[2], b[3]);
    }
}

// The active lists are built first because the later steps walk them. With no active agents it
// returns early, so neither path searches nor the grid advance.
void dtCrowd::prepareUpdate(float dt, dtContext* ctx)
{
    m_numActiveAgents = 0;
    for (int i = 0; i < m_maxAgents; ++i)
        if (m_agents[i].active)
            m_activeAgents[m_numActiveAgents++] = i;
    if (m_numActiveAgents == 0)
        return;
    m_numActiveObstacles = 0;
    for (int i = 0; i < m_maxObstacles; ++i)
        if (m_obstacleInUse[i])
            m_activeObstacles[m_numActiveObstacles++] = i;

    // Rebuilt from the running animations on each pass; an agent holds at most one link, so
    // m_maxAgents entries are enough.
    m_occupiedLinks.reset(m_maxAgents);
    for (int i = 0; i < m_numActiveAgents; ++i)
        if (m_agentAnims[m_activeAgents[i]].polyRef)
            m_occupiedLinks.insert(m_agentAnims[m_activeAgents[i]].polyRef);

    if (ctx)
        ctx->startTimer(DT_TIMER_CROWD_PATHS);
    // Requests go first, so corridors that have just received a path already count for the
    // topology step.
    updateMoveRequest();
    updateTopologyOptimization(dt);
    if (ctx)
        ctx->stopTimer(DT_TIMER_CROWD_PATHS);

    if (ctx)
        ctx->startTimer(DT_TIMER_CROWD_PROXIMITY_GRID);
    updateProximityGrid();
    if (ctx)
        ctx->stopTimer(DT_TIMER_CROWD_PROXIMITY_GRID);
}

// Does nothing until a mesh is set. The preparation runs on the calling thread, and the arrays are
// then handed to the parallel part.
void dtCrowd::update(float dt, dtContext* ctx)
{
    if (!m_navquery)
        return;
    prepareUpdate(dt, ctx);
    // Borrowed pointers, not copies: ReserveAgents or ReserveObstacles would free what they point
    // to, so the crowd must not grow until the call below returns.
    ReadonlyCrowdInfo info;
    info.obstacleAvoidanceParams = m_obstacleQueryParams;
    info.grid = m_grid;
    info.filters = m_filters;
    info.agents = m_agents;
    info.obstacles = m_obstacles;
    info.activeAgents = m_activeAgents;
    info.activeObstacles = m_activeObstacles;
    info.activeAgentCount = m_numActiveAgents;
    info.activeObstacleCount = m_numActiveObstacles;
    info.snapshotPos = m_snapshot;
    // Velocity and desired velocity lie in the same block as the position, 3 and 6 floats further
    // on.
    info.snapshotVel = m_snapshot + 3;
    info.snapshotDvel = m_snapshot + 6;
    // The writable side of the step, covering the whole active list as one range.
    UpdateCrowdInfo all;
    all.agents = m_agents;
    all.anims = m_agentAnims;
    all.activeAgents = m_activeAgents;
    all.count = m_numActiveAgents;
    CrowdUpdateMultiThreaded(info, all, this, dt);
}
