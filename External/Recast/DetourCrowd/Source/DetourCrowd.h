/*
 * Declares the slot arrays, the per-frame views over them and the stage functions that turn a path
 * into a new agent position. Agents, filters and link animations are parallel arrays, so one
 * handle indexes all three. For a frame the active slots are packed into lists; stages read shared
 * data through `ReadonlyCrowdInfo` and write through the `UpdateCrowdInfo` of their job. The
 * inline accessors index directly, so callers must pass a valid slot and not -1. Neighbour indices
 * refer to the frame's lists rather than to slots, and lose their meaning once those lists are
 * rebuilt.
 */
#pragma once
// Many agents moving on one navigation mesh: move requests served by the path queue, corridors,
// neighbours from the proximity grid, steering, avoidance, collisions and off-mesh link crossings.
// `update` prepares the frame on the calling thread and runs the per-agent stages as jobs.

#include "External/Recast/Detour/Source/DetourContext.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/Source/DetourLocalBoundary.h"
#include "External/Recast/DetourCrowd/Source/DetourObstacleAvoidance.h"
#include "External/Recast/DetourCrowd/Source/DetourPathCorridor.h"
#include "External/Recast/DetourCrowd/Source/DetourPathQueue.h"

class dtProximityGrid;
class JobScheduler;

typedef int dtCrowdHandle; // slot index, -1 for none

static const int DT_CROWDAGENT_MAX_NEIGHBOURS = 8;
// The proximity stage asks for 3 corners and the move stage for 4, so this must not drop below
// either.
static const int DT_CROWDAGENT_MAX_CORNERS = 4;
static const int DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS = 5;
// Sizes the local job arrays and the table of job queries, and `CalculateNumberOfJobs` caps its
// result here; all three have to agree.
static const int DT_CROWD_MAX_JOBS = 16;
static const int DT_CROWD_PATH_RESULT = 256;

// Walking becomes waiting close to a link entrance, then off-mesh once the link is free and
// entered. Waiting falls back to walking when the entrance is no longer near. Steering gives idle
// and off-mesh agents no desired velocity.
enum CrowdAgentState
{
    DT_CROWDAGENT_STATE_IDLE = 0,
    DT_CROWDAGENT_STATE_WALKING = 1,
    DT_CROWDAGENT_STATE_OFFMESH = 2,
    DT_CROWDAGENT_STATE_WAITING_OFFMESH = 3,
};

// Bits tested one by one, so they combine by addition: 5 means avoidance plus braking, with links
// not crossed automatically.
enum UpdateFlags
{
    DT_CROWD_OBSTACLE_AVOIDANCE = 1,
    DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK = 2,
    DT_CROWD_AUTO_BRAKING = 4,
};

struct dtCrowdNeighbour
{
    // With 10 active agents, 3 is the fourth active agent and 12 is the third active obstacle (12
    // - 10 = 2).
    int idx; // into the frame's active agents followed by its active obstacles
    float dist; // time to contact
};

struct dtCrowdAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    // Neighbours of lower priority are dropped while collecting, so an agent neither avoids nor is
    // pushed by them; obstacles count whatever the priority.
    int priority; // larger is more important
    unsigned char updateFlags;
    // Index into the crowd's avoidance parameter table, so it has to be 0 to 4.
    unsigned char obstacleAvoidanceType;
    unsigned int includeFlags;
};

struct dtCrowdAgent
{
    dtPathCorridor corridor;
    dtLocalBoundary boundary;
    dtCrowdAgentParams params;
    dtCrowdNeighbour neis[DT_CROWDAGENT_MAX_NEIGHBOURS];
    int nneis; // the next free slot while the slot is free
    dtPolyRef cornerPolys[DT_CROWDAGENT_MAX_CORNERS];
    // Packed x, y, z triples: corner k starts at 3 * k.
    float cornerVerts[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char cornerFlags[DT_CROWDAGENT_MAX_CORNERS];
    int ncorners;
    float npos[3];
    // Collision push, worked out for the whole crowd before it is added to any position.
    float disp[3];
    // Steering writes the wish in `dvel`, avoidance turns it into `nvel`, and integration moves
    // `vel` towards that within the acceleration limit.
    float dvel[3];
    float vel[3];
    float nvel[3];
    float prevPos[3];
    float measuredVel[3];
    // Infinity while the goal is not among the known corners, and during a link crossing.
    float remainingDistance;
    float topologyOptTime;
    float desiredSpeed;
    unsigned char state;
    unsigned char active;
    unsigned char stopped;
    // Cleared and decided again in steering; when set, integration may slow the agent at once,
    // past the acceleration limit.
    unsigned char braked;
    unsigned char movePending;
};

struct dtCrowdLinkAnimation
{
    // Where the agent stood on entering the link; the first part of the crossing blends from here
    // to `startPos`.
    float initPos[3];
    float startPos[3];
    float endPos[3];
    // Non-zero while a crossing is in progress; `TraverseOffMeshLinks` tests this rather than the
    // agent's state.
    dtPolyRef polyRef;
    // Distance covered, not seconds, and compared with `tmax`, the horizontal length of the link.
    float t;
    float tmax;
};

struct dtCrowdObstacle
{
    float npos[3];
    float vel[3];
    float radius;
    float height;
};

struct dtCrowdMoveRequest
{
    static const int kMaxTemp = 32;
    unsigned char state;
    int idx;
    dtPolyRef ref;
    float pos[3];
    dtPathQueueRef pathqRef;
    dtPolyRef aref;
    float apos[3];
    dtPolyRef temp[kMaxTemp];
    int ntemp;
};

// What every job of one update reads.
struct ReadonlyCrowdInfo
{
    const dtObstacleAvoidanceParams* obstacleAvoidanceParams;
    const dtProximityGrid* grid;
    const dtQueryFilter* filters;
    const dtCrowdAgent* agents;
    const dtCrowdObstacle* obstacles;
    const int* activeAgents;
    const int* activeObstacles;
    int activeAgentCount;
    int activeObstacleCount;
    // Positions, velocities and desired velocities per agent slot as they were before the
    // stage that reads other agents while its jobs write their own.
    const float* snapshotPos;
    const float* snapshotVel;
    const float* snapshotDvel;
};

// One job's slice of the active agents.
struct UpdateCrowdInfo
{
    // The whole slot array, not a slice: only `activeAgents` is offset per job. Jobs stay apart
    // because no slot appears in two slices.
    dtCrowdAgent* agents;
    dtCrowdLinkAnimation* anims;
    const int* activeAgents;
    int count;
};

class dtCrowd
{
public:
    dtCrowd();
    ~dtCrowd();
    // The members are raw pointers to arrays, so a member-wise copy would leave two crowds sharing
    // them.
    dtCrowd(const dtCrowd&) = delete;
    dtCrowd& operator=(const dtCrowd&) = delete;

    bool init(int capacity, int maxPathQueueIterations);
    bool setNavMesh(const dtNavMesh* nav, float scale);
    void setHeightMeshQuery(const dtHeightQuery* heightQuery);
    void purge();
    // The scheduler the stages run on; none means the process-wide one.
    void setJobScheduler(JobScheduler* scheduler) { m_scheduler = scheduler; }
    JobScheduler* getJobScheduler() const;

    void setObstacleAvoidanceParams(int idx, const dtObstacleAvoidanceParams* params) { m_obstacleQueryParams[idx] = *params; }
    const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int idx) const { return &m_obstacleQueryParams[idx]; }

    bool ReserveAgents(int count);
    bool ReserveObstacles(int count);
    bool ResizeProximityGrid();

    bool addAgent(dtCrowdHandle& out, const float* pos, const dtCrowdAgentParams* params);
    void removeAgent(dtCrowdHandle& handle);
    const dtCrowdAgent* getAgent(dtCrowdHandle handle) const { return &m_agents[handle]; }
    dtCrowdAgent* getAgent(dtCrowdHandle handle) { return &m_agents[handle]; }
    const dtQueryFilter* getAgentFilter(int idx) const { return &m_filters[idx]; }
    const dtCrowdLinkAnimation* getAgentAnimation(dtCrowdHandle handle) const { return &m_agentAnims[handle]; }
    void setAgentAnimationPolyRef(dtCrowdHandle handle, dtPolyRef ref) { m_agentAnims[handle].polyRef = ref; }
    void updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params);
    void initializeAgentFilter(dtCrowdHandle handle, const float* costs, int count);
    void updateAgentPosition(dtCrowdHandle handle, const float* pos);
    // Sets a flag and leaves the path alone: steering then asks for zero speed, and a link
    // crossing holds where it is until `resumeAgent`.
    void stopAgent(dtCrowdHandle handle) { m_agents[handle].stopped = 1; }
    void resumeAgent(dtCrowdHandle handle) { m_agents[handle].stopped = 0; }
    void resetAgentPath(dtCrowdHandle handle);
    void markPathStale(int idx);
    float CalculateRemainingPath(dtCrowdHandle handle);
    bool remapAgentPathStart(dtCrowdHandle handle);

    bool requestMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* pos);
    bool adjustMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* pos);

    // An occupied link admits no further agent; `EnterOffMeshLinks` leaves later arrivals waiting
    // in front of it.
    bool IsRefOccupied(dtPolyRef ref) const { return m_occupiedLinks.contains(ref); }
    void OccupyRef(dtPolyRef ref) { m_occupiedLinks.insert(ref); }
    void completeOffMeshLink(int idx);

    bool AddObstacle(dtCrowdHandle& out);
    void RemoveObstacle(dtCrowdHandle& handle);
    void SetObstaclePosition(dtCrowdHandle handle, const float* pos);
    void SetObstacleVelocity(dtCrowdHandle handle, const float* vel);
    void SetObstacleDimensions(dtCrowdHandle handle, float radius, float height);
    const dtCrowdObstacle* getObstacle(dtCrowdHandle handle) const { return &m_obstacles[handle]; }

    void update(float dt, dtContext* ctx);

    void setPathQueryInfoEnabled(bool on) { m_pathQueryInfoEnabled = on; }
    const dtPathQueryInfo* getPathQueryInfo(int idx) const { return m_pathQueryInfos ? m_pathQueryInfos[idx] : nullptr; }

    int getAgentCapacity() const { return m_maxAgents; }
    int getObstacleCapacity() const { return m_maxObstacles; }
    int getObstacleCount() const { return m_obstacleCount; }
    int getMoveRequestCount() const { return m_moveRequestCount; }
    int getActiveAgentCount() const { return m_numActiveAgents; }
    const dtProximityGrid* getGrid() const { return m_grid; }
    const dtNavMeshQuery* getNavMeshQuery() const { return m_navquery; }
    // Jobs run side by side, so each works with its own query object, picked by job number.
    dtNavMeshQuery* getJobQuery(int job) const { return m_jobQueries[job]; }
    const float* getQueryExtents() const { return m_ext; }
    const dtOccupiedOffMeshLinks& getOccupiedLinks() const { return m_occupiedLinks; }
    const dtPathQueue& getPathQueue() const { return m_pathq; }
    // 9 floats per agent slot for the stages' snapshots.
    float* getSnapshotBuffer() const { return m_snapshot; }

private:
    void prepareUpdate(float dt, dtContext* ctx);
    void updateMoveRequest();
    void updateTopologyOptimization(float dt);
    void updateProximityGrid();
    void initAgentSlot(int idx);
    void attachPathQueryInfo(int idx, const dtPathQueryInfo& info);
    int findMoveRequest(int idx) const;
    dtCrowdMoveRequest* takeMoveRequest(int idx, unsigned char newState);

    int m_maxAgents = 0;
    int m_freeHead = 0;
    int m_maxPathQueueIterations = 0;
    dtCrowdAgent* m_agents = nullptr;
    dtCrowdLinkAnimation* m_agentAnims = nullptr;
    dtQueryFilter* m_filters = nullptr;
    dtPathQueue m_pathq;
    dtObstacleAvoidanceParams m_obstacleQueryParams[DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS];
    dtProximityGrid* m_grid = nullptr;
    dtPolyRef* m_pathResult = nullptr;
    dtOccupiedOffMeshLinks m_occupiedLinks;
    int* m_activeAgents = nullptr;
    int m_numActiveAgents = 0;
    int* m_activeObstacles = nullptr;
    int m_numActiveObstacles = 0;
    int m_moveRequestCount = 0;
    int m_obstacleCount = 0;
    int m_maxObstacles = 0;
    dtCrowdObstacle* m_obstacles = nullptr;
    unsigned char* m_obstacleInUse = nullptr;
    bool m_pathQueryInfoEnabled = false;
    dtPathQueryInfo** m_pathQueryInfos = nullptr;
    float m_ext[3] = {0, 0, 0};
    dtCrowdMoveRequest* m_moveRequests = nullptr;
    dtNavMeshQuery* m_navquery = nullptr;
    dtNavMeshQuery* m_jobQueries[DT_CROWD_MAX_JOBS] = {};
    float* m_snapshot = nullptr; // pos, vel, dvel per agent slot
    JobScheduler* m_scheduler = nullptr;
};

dtCrowd* dtAllocCrowd();
void dtFreeCrowd(dtCrowd* crowd);

// The stages (the crowd's update runs them after preparing the frame).
int CalculateNumberOfJobs(const UpdateCrowdInfo& all, const JobScheduler* scheduler);
void PrepareJobData(const UpdateCrowdInfo& all, int jobCount, UpdateCrowdInfo* slices);
void CrowdUpdateMultiThreaded(const ReadonlyCrowdInfo& info, UpdateCrowdInfo& all, dtCrowd* crowd, float dt);
// Fills min x, min z, max x, max z; height plays no part.
void CalculateRangeBounds(float* bounds, const float* pos, const float* vel, float r);
float GetDistanceToGoal(const dtCrowdAgent& agent, float range);
float CalculateKnownPathLength(const float* pos, int ncorners, const unsigned char* cornerFlags, const float* corners,
    const dtPathCorridor& corridor);
