// The crowd's per-frame stages. Per-agent stages run as jobs over contiguous slices of the active
// agents; stages that touch shared state (occupied links, collision pushes) run on the caller.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "External/Recast/DetourCrowd/Source/DetourProximityGrid.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// Smallest slice worth a job: fewer than 50 active agents run as a single job.
const int kAgentsPerJob = 50;

// Built once per frame and reused by all four job stages, so a given agent stays with the same job
// and query throughout the frame.
struct JobData
{
    const ReadonlyCrowdInfo* info;
    UpdateCrowdInfo slice;
    dtNavMeshQuery* query;
    float dt;
};

bool OverlapHeights(float y0, float h0, float y1, float h1)
{
    // Touching spans count as overlapping: 0 to 2 against 2 to 4 gives true, because 2 < 2 fails.
    return !(y0 + h0 < y1 || y1 + h1 < y0);
}

// Keeps the neighbours sorted by time, at most the maximum.
int AddNeighbour(int idx, float t, dtCrowdNeighbour* neis, int nneis, int maxNeis)
{
    int at;
    if (nneis == 0)
        at = 0;
    else if (t >= neis[nneis - 1].dist)
    {
        // The list is full and this contact comes no sooner than the last one kept, so it is
        // dropped.
        if (nneis >= maxNeis)
            return nneis;
        at = nneis;
    }
    else
    {
        at = 0;
        while (at < nneis && t >= neis[at].dist)
            ++at;
        // In a full list the last entry is given up. With 8 entries and insertion at 2, the tail
        // is 8 - 2 - 1 = 5, so entries 2 to 6 move up and the old entry 7 is overwritten; counting
        // 6 would write past the array.
        const int tail = nneis - at - (nneis >= maxNeis ? 1 : 0);
        if (tail > 0)
            std::memmove(&neis[at + 1], &neis[at], sizeof(dtCrowdNeighbour) * static_cast<size_t>(tail));
    }
    neis[at].idx = idx;
    neis[at].dist = t;
    return dtMin(nneis + 1, maxNeis);
}

// Position, velocity, radius, height and priority of a neighbour in the frame's combined list.
struct Other
{
    const float* pos;
    const float* vel;
    const float* dvel;
    float radius, height;
    int priority;
    int slot; // agent slot, or -1 for an obstacle
};

// With `snapshot` set, motion comes from the copies taken before the stage, which is required
// wherever other jobs may be writing those fields. Radius, height and priority are read live
// because no stage changes them. The returned pointers refer to crowd or snapshot memory and
// follow later writes.
Other GetOther(const ReadonlyCrowdInfo& info, int idx, bool snapshot)
{
    Other o;
    if (idx < info.activeAgentCount)
    {
        const int slot = info.activeAgents[idx];
        const dtCrowdAgent& ag = info.agents[slot];
        o.pos = snapshot ? &info.snapshotPos[slot * 9] : ag.npos;
        o.vel = snapshot ? &info.snapshotVel[slot * 9] : ag.vel;
        o.dvel = snapshot ? &info.snapshotDvel[slot * 9] : ag.dvel;
        o.radius = ag.params.radius;
        o.height = ag.params.height;
        o.priority = ag.params.priority;
        o.slot = slot;
    }
    else
    {
        const dtCrowdObstacle& ob = info.obstacles[info.activeObstacles[idx - info.activeAgentCount]];
        o.pos = ob.npos;
        o.vel = ob.vel;
        // Obstacles are not steered, so their velocity stands in for the desired one.
        o.dvel = ob.vel;
        o.radius = ob.radius;
        o.height = ob.height;
        // Not used for weighting: callers recognise an obstacle by `slot` being -1 and give it
        // full weight.
        o.priority = 255;
        o.slot = -1;
    }
    return o;
}

// Gives `equal` on a tie, `higher` for a more important neighbour and 0 for a less important one.
// Avoidance passes 0.5 and 1, so two equals share the effort while a lower agent does all the
// yielding.
float PriorityWeight(int mine, int other, float equal, float higher)
{
    if (other == mine)
        return equal;
    return other > mine ? higher : 0.0f;
}

// Live positions and velocities of others can be read here because this job stage writes neither;
// it changes corridors, boundaries, corners and neighbour lists.
void CollectNeighbourObstacles(dtCrowdAgent& ag, int selfSlot, const ReadonlyCrowdInfo& info)
{
    static const int kMaxItems = 64;
    float b[4];
    CalculateRangeBounds(b, ag.npos, ag.vel, ag.params.radius);
    // Bit 0 stands for moving towards negative x, bit 1 for negative z; a velocity of (-1, 0, -2)
    // gives 3.
    const unsigned char dir = static_cast<unsigned char>((ag.vel[0] < 0 ? 1 : 0) | (ag.vel[2] < 0 ? 2 : 0));
    // Ids are 16 bits wide, so the frame's agents and obstacles together have to fit that range.
    uint16_t ids[kMaxItems];
    const int nids = info.grid->queryItems(b[0], b[1], b[2], b[3], ids, kMaxItems, dir);
    ag.nneis = 0;
    for (int i = 0; i < nids; ++i)
    {
        const int idx = ids[i];
        const Other o = GetOther(info, idx, false);
        if (o.slot == selfSlot)
            continue;
        if (o.slot >= 0 && o.priority < ag.params.priority)
            continue;
        if (!OverlapHeights(ag.npos[1], ag.params.height, o.pos[1], o.height))
            continue;
        const float d = dtVdist2D(ag.npos, o.pos);
        const float gap = d - o.radius - ag.params.radius;
        float t = 0;
        // Circles that already overlap or touch keep t = 0 and sort to the front, whatever their
        // velocities.
        if (gap > 1e-5f)
        {
            const float closing = (o.pos[0] - ag.npos[0]) * (ag.vel[0] - o.vel[0]) + (o.pos[2] - ag.npos[2]) * (ag.vel[2] - o.vel[2]);
            // `closing` is the closing speed multiplied by d, hence the d in the numerator. With d
            // = 5, radii summing to 1 and a closing speed of 4, it is 5 * 4 / 20 = 1 second.
            // Neighbours moving apart give a negative time.
            t = d * gap / closing;
            // Written as a negated range test so that infinity from a zero `closing`, and NaN too,
            // are rejected along with contacts more than 2 seconds away.
            if (!(t >= 0 && t <= 2))
                continue;
        }
        ag.nneis = AddNeighbour(idx, t, ag.neis, ag.nneis, DT_CROWDAGENT_MAX_NEIGHBOURS);
    }
}

// Checks just the near part of the path, up to the next corner's polygon, so a change far ahead
// does not invalidate it yet. An already invalid corridor fails at once; this check cannot make it
// valid again.
bool ValidateLocalPath(const dtNavMeshQuery* query, const dtCrowdAgent& ag, const dtQueryFilter* filter)
{
    const dtPathCorridor& c = ag.corridor;
    if (!c.isPathValid())
        return false;
    const dtPolyRef* path = c.getPath();
    const int npath = c.getPathCount();
    if (npath == 0)
        return false;
    dtPolyRef end;
    if (ag.ncorners > 0)
        end = ag.cornerPolys[0];
    else
        end = npath > 1 ? path[1] : path[0];
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    for (int i = 0; i < npath; ++i)
    {
        if (!query->passRef(path[i], filter))
            return false;
        if (path[i] == end)
        {
            // A dynamic link may still pass the filter while no longer joined to the polygon
            // before it, so the connection is tested as well. At i = 0 there is no previous
            // polygon to test.
            if (i > 0 && mesh->GetDynamicOffMeshLinkData(end) && !mesh->IsPolyConnectedToDynamicOffMeshLink(path[i - 1], end))
                return false;
            break;
        }
    }
    return true;
}

void UpdateProximityAndCorners(JobData& job)
{
    const ReadonlyCrowdInfo& info = *job.info;
    dtNavMeshQuery* query = job.query;
    for (int i = 0; i < job.slice.count; ++i)
    {
        const int slot = job.slice.activeAgents[i];
        dtCrowdAgent& ag = job.slice.agents[slot];
        const dtQueryFilter* filter = &info.filters[slot];
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH || !(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
        {
            ag.nneis = 0;
        }
        else
        {
            CollectNeighbourObstacles(ag, slot, info);
            const int npath = ag.corridor.getPathCount();
            const dtPolyRef* path = ag.corridor.getPath();
            // The corners here are still those left by the previous frame, as they are refreshed
            // further down. Walls are dropped when the path starts and ends in the same polygon,
            // or when the next corner is the goal or a link, so they cannot hold the agent off
            // that point.
            if (npath == 0 || path[0] == path[npath - 1] ||
                (ag.ncorners > 0 && (ag.cornerFlags[0] & (DT_STRAIGHTPATH_END | DT_STRAIGHTPATH_OFFMESH_CONNECTION))))
            {
                ag.boundary.reset();
            }
            else
            {
                // Two seconds of travel plus the radius. Radius 0.5 at speed 3 gives 6.5, and the
                // walls are gathered again once the agent is 1.625 or more from where they were
                // last gathered.
                const float range = ag.params.radius + 2 * dtVlen(ag.vel);
                if (dtVdist2D(ag.boundary.getCenter(), ag.npos) >= range * 0.25f)
                    ag.boundary.update(path[0], ag.npos, range, query, filter);
            }
        }

        if (ag.state == DT_CROWDAGENT_STATE_WALKING)
        {
            const dtStatus status = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, &ag.ncorners, 3, query);
            if (ag.ncorners == 1)
            {
                // A lone corner with a partial result means the corridor does not lead on, so it
                // is marked invalid; the validation below keeps that mark.
                if (status & DT_PARTIAL_RESULT)
                    ag.corridor.SetPathValid(false);
                else if (dtVdist2DSqr(ag.corridor.getPos(), ag.cornerVerts) >= 1e-4f)
                    ag.corridor.optimizePathVisibilitySimple(ag.cornerVerts, query, filter);
            }
            else if (ag.ncorners >= 2)
            {
                const float* c0 = &ag.cornerVerts[0];
                const float* c1 = &ag.cornerVerts[3];
                if (dtVdist2DSqr(ag.corridor.getPos(), c1) >= 1e-4f)
                {
                    float t = 0, normal[3], direct = 0, leg0 = 0, leg1 = 0;
                    unsigned int hitFlags = 0;
                    query->simpleRaycast(ag.corridor.getFirstPoly(), ag.corridor.getPos(), c1, filter, &t, normal, &hitFlags, &direct, nullptr);
                    // The ray got all the way to the second corner, so skipping the first is
                    // possible. It is done only if the direct value is below that of the two legs:
                    // 5 against 3 + 4 takes the shortcut, which keeps detours that are cheaper
                    // under the filter.
                    if (t == 1.0f)
                    {
                        query->simpleRaycast(ag.corridor.getFirstPoly(), ag.corridor.getPos(), c0, filter, &t, normal, &hitFlags, &leg0, nullptr);
                        query->simpleRaycast(ag.cornerPolys[0], c0, c1, filter, &t, normal, &hitFlags, &leg1, nullptr);
                        if (direct < leg0 + leg1)
                            ag.corridor.optimizePathVisibilitySimple(c1, query, filter);
                    }
                }
            }
        }
        // Runs for all states, including agents on a link or standing idle.
        ag.corridor.SetPathValid(ValidateLocalPath(query, ag, filter));
    }
}

void UpdateSteering(JobData& job)
{
    const ReadonlyCrowdInfo& info = *job.info;
    const float dt = job.dt;
    for (int i = 0; i < job.slice.count; ++i)
    {
        const int slot = job.slice.activeAgents[i];
        dtCrowdAgent& ag = job.slice.agents[slot];
        ag.braked = 0;
        if (ag.state == DT_CROWDAGENT_STATE_IDLE || ag.state == DT_CROWDAGENT_STATE_OFFMESH)
        {
            ag.desiredSpeed = 0;
            dtVset(ag.dvel, 0, 0, 0);
            continue;
        }
        float dir[3] = {0, 0, 0};
        if (ag.state == DT_CROWDAGENT_STATE_WALKING)
        {
            // Heads for the first corner, or straight for the corridor's target if no corner is
            // known. A direction of zero length is left at zero, as it cannot be normalized.
            if (ag.ncorners > 0)
                dtVsub(dir, ag.cornerVerts, ag.npos);
            else if (ag.corridor.getPathCount() > 0)
                dtVsub(dir, ag.corridor.getTarget(), ag.npos);
            dir[1] = 0;
            if (dtVlenSqr(dir) > 0)
                dtVnormalize(dir);
        }
        float speed = (ag.stopped || ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH) ? 0.0f : ag.params.maxSpeed;

        if (ag.params.updateFlags & DT_CROWD_AUTO_BRAKING)
        {
            // Braking begins within one agent diameter of the goal. `GetDistanceToGoal` returns
            // the range itself when the goal is not in sight, so the strict comparisons below then
            // fail.
            const float r2 = 2 * ag.params.radius;
            const float dist = GetDistanceToGoal(ag, r2);
            const float curSpeed = dtVlen(ag.vel);
            const float travel = curSpeed * dt;
            // This step would reach or pass the goal. The second half covers steps longer than a
            // diameter: `dist` is capped at `r2`, so the distance is measured again with the step
            // length as range.
            if ((dist < travel + 1e-4f && dist < r2) || (r2 < travel && GetDistanceToGoal(ag, travel) < travel))
            {
                speed = 0;
                // The agent is put on the corridor's end and stopped, instead of overshooting and
                // turning back.
                ag.corridor.setToEnd();
                dtVcopy(ag.npos, ag.corridor.getPos());
                dtVset(ag.vel, 0, 0, 0);
                ag.boundary.reset();
                ag.braked = 1;
            }
            else if (dist < r2 && dist * ag.params.maxSpeed < r2 * curSpeed)
            {
                // Constant deceleration of v * v / (2 * dist) over this step. With radius 0.5,
                // maximum speed 4, current speed 3 and 0.5 to go, 0.5 * 4 < 1 * 3 selects braking,
                // and dt = 0.02 gives 3 - 9 * 0.02 / 1 = 2.82.
                speed = curSpeed - curSpeed * curSpeed * dt / (2 * dist);
                ag.boundary.reset();
                ag.braked = 1;
            }
        }
        ag.desiredSpeed = speed;
        dtVscale(ag.dvel, dir, speed);
        ag.dvel[1] = 0;

        // Separation from neighbours as they stood before this stage.
        const float* pos = &info.snapshotPos[slot * 9];
        const float s = 2.5f * ag.params.radius;
        float push[3] = {0, 0, 0};
        float count = 0;
        for (int k = 0; k < ag.nneis; ++k)
        {
            const int idx = ag.neis[k].idx;
            if (idx >= info.activeAgentCount)
                continue;
            const Other o = GetOther(info, idx, true);
            float diff[3];
            dtVsub(diff, pos, o.pos);
            diff[1] = 0;
            const float q = dtVdot2D(diff, diff);
            // Agents on the same spot have no direction to part in and would divide by zero;
            // `ResolveCollisions` separates those.
            if (q < 1e-5f || q > s * s)
                continue;
            const float d = dtSqrt(q);
            // Fades from 0.7 at contact of centres to 0 at distance s. With radius 0.4, s is 1,
            // and an equal neighbour at 0.5 weighs (1 - 0.25) * 0.7 = 0.525, a more important one
            // twice that. Dividing by d below makes `diff` a unit vector.
            const float w = (1 - dtSqr(d / s)) * 0.7f * PriorityWeight(ag.params.priority, o.priority, 1.0f, 2.0f);
            dtVmad(push, push, diff, w / d);
            count += 1;
        }
        if (count > 1e-4f)
        {
            // Adds the average push rather than the sum, so a crowd of neighbours does not
            // multiply it.
            dtVmad(ag.dvel, ag.dvel, push, 1.0f / count);
            const float lenSqr = dtVlenSqr(ag.dvel);
            const float maxSqr = ag.desiredSpeed * ag.desiredSpeed;
            if (lenSqr > maxSqr)
                dtVscale(ag.dvel, ag.dvel, maxSqr / lenSqr);
        }
    }
}

// Moves `vel` towards the target by at most `maxDelta`, and lands on it exactly when within reach.
// From rest to a target speed of 4 with acceleration 8 and dt = 0.05, the step is 0.4.
void IntegrateVelocity(float* vel, const float* target, float maxDelta)
{
    float dv[3];
    dtVsub(dv, target, vel);
    const float len = dtVlen(dv);
    if (len > maxDelta)
        dtVmad(vel, vel, dv, maxDelta / len);
    else
        dtVcopy(vel, target);
}

void UpdateVelocityAndIntegrate(JobData& job)
{
    const ReadonlyCrowdInfo& info = *job.info;
    // Local to the job and refilled for each agent, so jobs share no avoidance state.
    dtObstacleAvoidanceQuery avoidance;
    for (int i = 0; i < job.slice.count; ++i)
    {
        const int slot = job.slice.activeAgents[i];
        dtCrowdAgent& ag = job.slice.agents[slot];
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
        {
            // Without avoidance the wish is taken as it is; integration below still limits the
            // acceleration.
            dtVcopy(ag.nvel, ag.dvel);
            continue;
        }
        avoidance.reset();
        for (int k = 0; k < ag.nneis; ++k)
        {
            const Other o = GetOther(info, ag.neis[k].idx, true);
            const float w = o.slot < 0 ? 1.0f : PriorityWeight(ag.params.priority, o.priority, 0.5f, 1.0f);
            avoidance.addCircle(o.pos, o.radius, w, o.vel, o.dvel);
        }
        for (int k = 0; k < ag.boundary.getSegmentCount(); ++k)
        {
            const float* s = ag.boundary.getSegment(k);
            // Walls are one-sided: a segment whose signed area puts the agent behind it is left
            // out, so it does not block the way.
            if (dtTriArea2D(ag.npos, s, s + 3) < 0.0f)
                continue;
            avoidance.addSegment(s, s + 3);
        }
        const dtObstacleAvoidanceParams* params = &info.obstacleAvoidanceParams[ag.params.obstacleAvoidanceType];
        avoidance.sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, ag.nvel, params);
    }

    for (int i = 0; i < job.slice.count; ++i)
    {
        const int slot = job.slice.activeAgents[i];
        dtCrowdAgent& ag = job.slice.agents[slot];
        // Taken after any braking snap and before the off-mesh test, so `measuredVel` leaves out
        // the snap but includes movement along a link.
        dtVcopy(ag.prevPos, ag.npos);
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        // Uses the velocity from before this step's change, so a new velocity shows in the
        // position one frame later.
        dtVmad(ag.npos, ag.npos, ag.vel, job.dt);
        const float maxDelta = ag.params.maxAcceleration * job.dt;
        if (ag.braked)
        {
            // Speeding up respects the acceleration limit even while braking, but slowing down
            // takes effect at once; otherwise an agent with low acceleration would slide past its
            // goal.
            if (dtVlenSqr(ag.dvel) > dtVlenSqr(ag.vel))
                IntegrateVelocity(ag.vel, ag.dvel, maxDelta);
            else
                dtVcopy(ag.vel, ag.dvel);
            // Keeps all three velocities equal, so later readers of `dvel`, such as the sidestep
            // in `ResolveCollisions`, see the braked value.
            dtVcopy(ag.dvel, ag.vel);
            dtVcopy(ag.nvel, ag.vel);
        }
        else
        {
            IntegrateVelocity(ag.vel, ag.nvel, maxDelta);
        }
    }
}

void UpdateMove(JobData& job)
{
    const ReadonlyCrowdInfo& info = *job.info;
    for (int i = 0; i < job.slice.count; ++i)
    {
        const int slot = job.slice.activeAgents[i];
        dtCrowdAgent& ag = job.slice.agents[slot];
        float d[3];
        dtVsub(d, ag.npos, ag.prevPos);
        // Actual movement over the frame, with integration, collision pushes and link traversal
        // included; it can differ from `vel`. It needs a non-zero `dt`.
        dtVscale(ag.measuredVel, d, 1.0f / job.dt);
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
        {
            ag.remainingDistance = kInfinity;
            continue;
        }
        // Integration and pushes moved the agent freely, so the corridor now moves to that
        // position along the mesh and its result replaces `npos`. Corners are searched afterwards
        // because they start from the corrected position, and the next frame's link and boundary
        // tests rely on them.
        ag.corridor.movePosition(ag.npos, job.query, &info.filters[slot]);
        dtVcopy(ag.npos, ag.corridor.getPos());
        ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, &ag.ncorners, DT_CROWDAGENT_MAX_CORNERS, job.query);
        ag.remainingDistance = CalculateKnownPathLength(ag.npos, ag.ncorners, ag.cornerFlags, ag.cornerVerts, ag.corridor);
    }
}

// Runs on the caller, in active order, because claiming a link is first come, first served: of two
// agents arriving in one frame, the earlier gets it and the later sees it occupied.
void EnterOffMeshLinks(const ReadonlyCrowdInfo& info, UpdateCrowdInfo& all, dtCrowd* crowd)
{
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    for (int i = 0; i < info.activeAgentCount; ++i)
    {
        const int slot = info.activeAgents[i];
        dtCrowdAgent& ag = all.agents[slot];
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        const int last = ag.ncorners - 1;
        // The link has to be the last known corner and within 2.25 radii, so an agent of radius
        // 0.4 starts at less than 0.9.
        if (ag.ncorners > 0 && (ag.cornerFlags[last] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
            dtVdist2D(&ag.cornerVerts[last * 3], ag.npos) < ag.params.radius * 2.25f)
        {
            // Set before the attempt, so an agent stays waiting if the link is taken or cannot be
            // entered, and tries again next frame while still near.
            ag.state = DT_CROWDAGENT_STATE_WAITING_OFFMESH;
            const dtPolyRef link = ag.cornerPolys[last];
            if (crowd->IsRefOccupied(link))
                continue;
            dtCrowdLinkAnimation& anim = all.anims[slot];
            if (ag.corridor.moveOverOffmeshConnection(link, anim.startPos, anim.endPos, query))
            {
                crowd->OccupyRef(link);
                dtVcopy(anim.initPos, ag.npos);
                anim.polyRef = link;
                anim.t = 0;
                anim.tmax = dtVdist2D(anim.startPos, anim.endPos);
                ag.state = DT_CROWDAGENT_STATE_OFFMESH;
                // Corners and neighbours were gathered for the side the agent is leaving, so later
                // stages must not use them.
                ag.ncorners = 0;
                ag.nneis = 0;
            }
            else
                ag.corridor.SetPathValid(false);
        }
        else if (ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH)
            ag.state = DT_CROWDAGENT_STATE_WALKING;
    }
}

// Four rounds of relaxation, since parting one pair may push an agent into another. Off-mesh
// agents are not moved, though they can still push others that hold them as neighbours.
void ResolveCollisions(const ReadonlyCrowdInfo& info, UpdateCrowdInfo& all)
{
    for (int iter = 0; iter < 4; ++iter)
    {
        for (int i = 0; i < info.activeAgentCount; ++i)
        {
            const int slot = info.activeAgents[i];
            dtCrowdAgent& ag = all.agents[slot];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            dtVset(ag.disp, 0, 0, 0);
            float w = 0;
            for (int k = 0; k < ag.nneis; ++k)
            {
                const Other o = GetOther(info, ag.neis[k].idx, false);
                float diff[3];
                dtVsub(diff, ag.npos, o.pos);
                diff[1] = 0;
                const float reach = ag.params.radius + o.radius;
                const float distSqr = dtVdot2D(diff, diff);
                if (distSqr > reach * reach)
                    continue;
                const float dist = dtSqrt(distSqr);
                float push[3];
                if (dist < 1e-4f)
                {
                    // On the same spot: step aside, each agent to its own side.
                    const int otherIndex = o.slot >= 0 ? o.slot : info.activeAgentCount;
                    // The step is at right angles to the agent's own desired velocity. For two
                    // agents both heading along +x, the higher slot goes to +z and the lower to
                    // -z, so they part.
                    if (slot > otherIndex)
                        dtVset(push, -ag.dvel[2], 0, ag.dvel[0]);
                    else
                        dtVset(push, ag.dvel[2], 0, -ag.dvel[0]);
                    dtVscale(push, push, 0.01f);
                }
                else
                {
                    const float pw = o.slot < 0 ? 1.0f : PriorityWeight(ag.params.priority, o.priority, 0.5f, 1.0f);
                    // A push along `diff` whose length is a share of the overlap. With reach 1,
                    // distance 0.8 and equal priority it is 0.2 * 0.5 * 0.7 = 0.07 for each agent,
                    // so the pair closes part of the gap per round.
                    dtVscale(push, diff, (reach - dist) * pw * 0.7f / dist);
                }
                dtVadd(ag.disp, ag.disp, push);
                w += 1.0f;
            }
            if (w > 1e-4f)
                dtVscale(ag.disp, ag.disp, 1.0f / w);
        }
        // Applied in a second pass so that all pushes in a round come from the same positions and
        // do not depend on the order of agents.
        for (int i = 0; i < info.activeAgentCount; ++i)
        {
            dtCrowdAgent& ag = all.agents[info.activeAgents[i]];
            if (ag.state != DT_CROWDAGENT_STATE_OFFMESH)
                dtVadd(ag.npos, ag.npos, ag.disp);
        }
    }
}

void TraverseOffMeshLinks(const ReadonlyCrowdInfo& info, UpdateCrowdInfo& all, dtCrowd* crowd, float dt)
{
    for (int i = 0; i < info.activeAgentCount; ++i)
    {
        const int slot = info.activeAgents[i];
        dtCrowdAgent& ag = all.agents[slot];
        dtCrowdLinkAnimation& anim = all.anims[slot];
        // A stopped agent freezes on the link and keeps its progress. Without the automatic flag,
        // the record is left for other code to advance and complete.
        if (ag.stopped || !anim.polyRef || !(ag.params.updateFlags & DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK))
            continue;
        // Progress runs at twice the maximum speed: at speed 3.5 and dt = 0.02 the agent gains
        // 0.14.
        anim.t += dt * 2 * ag.params.maxSpeed;
        // Completion clears the record; this step still places the agent from its values.
        const dtCrowdLinkAnimation a = anim;
        if (anim.t > anim.tmax)
            crowd->completeOffMeshLink(slot);
        // Length of the lead-in from the entry position to the link's start. With radius 0.4 and a
        // link of 4 it is min(0.9, 0.6) = 0.6, and the remaining 3.4 covers the link itself. A
        // link of zero length has no lead-in, so the division by `approach` is not reached.
        const float approach = dtMin(ag.params.radius * 2.25f, a.tmax * 0.15f);
        float dir[3];
        if (a.t < approach)
        {
            dtVlerp(ag.npos, a.initPos, a.startPos, a.t / approach);
            dtVsub(dir, a.startPos, a.initPos);
        }
        else
        {
            // Past the end on the completing step: stay at the link's end rather than beyond it.
            const float span = a.tmax - approach;
            dtVlerp(ag.npos, a.startPos, a.endPos, span > 0 ? dtMin((a.t - approach) / span, 1.0f) : 1.0f);
            dtVsub(dir, a.endPos, a.startPos);
        }
        dir[1] = 0;
        if (dtVlenSqr(dir) > 0)
            dtVnormalize(dir);
        // Leaves the agent with a level velocity along the link at plain maximum speed, so it does
        // not step off at rest.
        dtVscale(ag.vel, dir, ag.params.maxSpeed);
        ag.vel[1] = 0;
    }
}

// Slots that are not active keep stale values, which is harmless because neighbour indices lead
// only to active ones.
void SnapshotAgents(const ReadonlyCrowdInfo& info, float* snapshot)
{
    for (int i = 0; i < info.activeAgentCount; ++i)
    {
        const int slot = info.activeAgents[i];
        const dtCrowdAgent& ag = info.agents[slot];
        dtVcopy(&snapshot[slot * 9 + 0], ag.npos);
        dtVcopy(&snapshot[slot * 9 + 3], ag.vel);
        dtVcopy(&snapshot[slot * 9 + 6], ag.dvel);
    }
}

typedef void (*StageFn)(JobData&);

template<StageFn Stage>
void* RunStageJob(void* userData)
{
    Stage(*static_cast<JobData*>(userData));
    return nullptr;
}

template<StageFn Stage>
void RunStage(JobScheduler* scheduler, JobData* jobs, int jobCount)
{
    // With one job or no scheduler the stage runs on the caller, with the same slices and results.
    if (jobCount <= 1 || !scheduler)
    {
        for (int k = 0; k < jobCount; ++k)
            Stage(jobs[k]);
        return;
    }
    const int group = scheduler->BeginGroup(jobCount);
    for (int k = 0; k < jobCount; ++k)
        scheduler->SubmitJob(group, &RunStageJob<Stage>, &jobs[k], nullptr);
    // The next stage reads what this one wrote, and `jobs` lives on the caller's stack, so the
    // group has to finish before returning.
    if (group >= 0)
        scheduler->WaitForGroup(group);
}
} // namespace

// Box around the straight path of the next 2 seconds, the same horizon as the contact test.
// Position (3, 0) with velocity (1.5, -1) and r = 0.5 gives 2.5, -2.5, 6.5, 0.5.
void CalculateRangeBounds(float* bounds, const float* pos, const float* vel, float r)
{
    const float ex = pos[0] + 2 * vel[0];
    const float ez = pos[2] + 2 * vel[2];
    bounds[0] = dtMin(pos[0], ex) - r;
    bounds[1] = dtMin(pos[2], ez) - r;
    bounds[2] = dtMax(pos[0], ex) + r;
    bounds[3] = dtMax(pos[2], ez) + r;
}

// Horizontal distance straight to the goal, not along the corners, and never more than `range`. A
// result equal to `range` means far away or not yet visible.
float GetDistanceToGoal(const dtCrowdAgent& agent, float range)
{
    float d;
    if (agent.ncorners > 0)
    {
        const int last = agent.ncorners - 1;
        if (!(agent.cornerFlags[last] & DT_STRAIGHTPATH_END))
            return range;
        d = dtVdist2D(agent.npos, &agent.cornerVerts[last * 3]);
    }
    else
        d = dtVdist2D(agent.npos, agent.corridor.getTarget());
    return dtMin(d, range);
}

float CalculateKnownPathLength(const float* pos, int ncorners, const unsigned char* cornerFlags, const float* corners,
    const dtPathCorridor& corridor)
{
    if (ncorners > 0)
    {
        // The last corner is not the goal, so an unknown stretch remains; infinity keeps callers
        // from taking the partial sum for an arrival.
        if (!(cornerFlags[ncorners - 1] & DT_STRAIGHTPATH_END))
            return kInfinity;
        float len = dtVdist(pos, corners);
        for (int i = 1; i < ncorners; ++i)
            len += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
        return len;
    }
    // No corners: a corridor of one polygon has its target in that same polygon, so the straight
    // distance holds. Otherwise the length is unknown.
    return corridor.getPathCount() == 1 ? dtVdist(pos, corridor.getTarget()) : kInfinity;
}

int CalculateNumberOfJobs(const UpdateCrowdInfo& all, const JobScheduler* scheduler)
{
    const int workers = scheduler ? scheduler->GetThreadCount() : 0;
    if (workers <= 0 || all.count < kAgentsPerJob)
        return 1;
    // Whole blocks of 50, limited by the workers and the job maximum. 730 agents on 2 workers give
    // min(14, 12, 16) = 12; the count is at least 50 here, so the result is never 0.
    return dtMin(all.count / kAgentsPerJob, dtMin(4 + 4 * workers, DT_CROWD_MAX_JOBS));
}

void PrepareJobData(const UpdateCrowdInfo& all, int jobCount, UpdateCrowdInfo* slices)
{
    int start = 0;
    for (int k = 0; k < jobCount; ++k)
    {
        // Dividing what is left by the jobs left spreads the remainder and covers all agents: 103
        // over 4 gives 25, 26, 26, 26.
        const int n = (all.count - start) / (jobCount - k);
        slices[k].agents = all.agents;
        slices[k].anims = all.anims;
        slices[k].activeAgents = all.activeAgents + start;
        slices[k].count = n;
        start += n;
    }
}

// The order matters: link entry needs fresh corners, steering needs the new states, and pushes and
// link movement must be done before the move stage fits positions to the mesh. `info` and `all`
// have to refer to the same agent array, as stages write through one and read through the other.
void CrowdUpdateMultiThreaded(const ReadonlyCrowdInfo& info, UpdateCrowdInfo& all, dtCrowd* crowd, float dt)
{
    JobScheduler* scheduler = crowd->getJobScheduler();
    const int jobCount = CalculateNumberOfJobs(all, scheduler);
    UpdateCrowdInfo slices[DT_CROWD_MAX_JOBS];
    PrepareJobData(all, jobCount, slices);
    JobData jobs[DT_CROWD_MAX_JOBS];
    for (int k = 0; k < jobCount; ++k)
    {
        jobs[k].info = &info;
        jobs[k].slice = slices[k];
        jobs[k].query = crowd->getJobQuery(k);
        jobs[k].dt = dt;
    }

    RunStage<UpdateProximityAndCorners>(scheduler, jobs, jobCount);
    EnterOffMeshLinks(info, all, crowd);
    SnapshotAgents(info, crowd->getSnapshotBuffer());
    RunStage<UpdateSteering>(scheduler, jobs, jobCount);
    // Taken again because steering rewrote desired velocities and may have snapped braking agents;
    // avoidance would otherwise work from last frame's wishes.
    SnapshotAgents(info, crowd->getSnapshotBuffer());
    RunStage<UpdateVelocityAndIntegrate>(scheduler, jobs, jobCount);
    ResolveCollisions(info, all);
    TraverseOffMeshLinks(info, all, crowd, dt);
    RunStage<UpdateMove>(scheduler, jobs, jobCount);
}
