// The crowd on built meshes: arrival, avoidance, priorities, off-mesh links, capacity growth and
// the update's jobs (results must not depend on the number of workers).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "External/Recast/DetourCrowd/Source/DetourProximityGrid.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/External/Recast/NavMeshFixture.h"

namespace
{
// Steps a dtCrowd at a fixed 1/30 s over small generated meshes and checks positions, agent states
// and slot bookkeeping as it goes. CrowdScene ties the mesh, a job scheduler and the crowd
// together; a test adds agents, requests targets, calls update in a loop and reads the agents back
// through their handles. A move request is queued first and its path arrives during a later
// update, so tests that look at corridors or corners step the crowd before they do. The loops have
// frame limits, so an agent that never arrives ends in a failed expectation instead of a hang. Job
// splitting is checked on bare arrays as well as through whole runs with different worker counts.
const float kDt = 1.0f / 30.0f;

dtCrowdAgentParams AgentParams(float radius = 0.5f, int priority = 50)
{
    dtCrowdAgentParams p{};
    p.radius = radius;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    p.priority = priority;
    p.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK | DT_CROWD_AUTO_BRAKING;
    p.obstacleAvoidanceType = 0;
    p.includeFlags = 0xffffffffu;
    return p;
}

// Cells are one unit wide, so Open(2) covers 0 to 20 on both axes and Open(3) covers 0 to 30.
// Positions and targets in the tests have to stay inside that square.
NavMeshTiles::Grid Open(int tiles)
{
    NavMeshTiles::Grid grid;
    grid.tilesX = grid.tilesZ = tiles;
    grid.cellsPerTile = 10;
    return grid;
}

// One mesh with a crowd on it, ready for agents. The helpers take x and z and put every point at
// height 0.
struct CrowdScene
{
    // The checks are EXPECT because a fatal gtest assertion returns from its function and cannot
    // be used in a constructor. The default of 4 agents is a starting size: tests that add more
    // make the crowd grow.
    explicit CrowdScene(const NavMeshTiles::Grid& grid, int workers = 0, int capacity = 4)
        : g(grid), scheduler(new JobScheduler(workers, 8, -1))
    {
        EXPECT_TRUE(crowd.init(capacity, 100));
        EXPECT_TRUE(crowd.setNavMesh(g.mesh.get(), 1.0f));
        crowd.setJobScheduler(scheduler.get());
    }
    // A refused agent records a failure and the test goes on with the handle addAgent left behind,
    // which is -1 for a point off the mesh.
    dtCrowdHandle Add(float x, float z, const dtCrowdAgentParams& p = AgentParams())
    {
        const float pos[3] = {x, 0, z};
        dtCrowdHandle h = -1;
        EXPECT_TRUE(crowd.addAgent(h, pos, &p));
        return h;
    }
    // The polygon comes from a nearest-point lookup, while the position is passed on as given. The
    // result is returned rather than checked here, so that callers can assert on it.
    bool Move(dtCrowdHandle h, float x, float z)
    {
        const float pos[3] = {x, 0, z};
        return crowd.requestMoveTarget(h, g.Nearest(pos), pos);
    }
    // The crowd's pointer is dereferenced unchecked, so the handle must name a live agent.
    const dtCrowdAgent& Agent(dtCrowdHandle h) const { return *crowd.getAgent(h); }
    // Measured in the xz plane, so a height difference does not count.
    float DistTo(dtCrowdHandle h, float x, float z) const
    {
        const float p[3] = {x, 0, z};
        return dtVdist2D(Agent(h).npos, p);
    }

    // Members are destroyed in reverse order: the crowd goes first, while the mesh and the
    // scheduler it was given as raw pointers still exist. Keep it declared last.
    LoadedGrid g;
    std::unique_ptr<JobScheduler> scheduler;
    dtCrowd crowd;
};

// The straight line from (2.5, 2.5) to (17.5, 15.5) is about 19.8 units, some 170 frames at full
// speed, so the limit of 600 leaves ample room for speeding up and braking.
TEST(DetourCrowd, BrakingAgentArrivesAtTheCorridorEndWithZeroVelocity)
{
    CrowdScene s(Open(2));
    const dtCrowdHandle a = s.Add(2.5f, 2.5f);
    ASSERT_TRUE(s.Move(a, 17.5f, 15.5f));
    // Infinity lets the first measured distance pass; after that the remaining path may not grow
    // from one frame to the next beyond rounding.
    float last = INFINITY;
    int arrivedAt = -1;
    for (int frame = 0; frame < 600 && arrivedAt < 0; ++frame)
    {
        s.crowd.update(kDt, nullptr);
        const dtCrowdAgent& ag = s.Agent(a);
        if (ag.movePending)
            continue; // the corridor ends at the agent until its path arrives
        const float remaining = s.crowd.CalculateRemainingPath(a);
        EXPECT_LE(remaining, last + 1e-5f) << "frame " << frame;
        last = remaining;
        // Both conditions are needed to tell a finished stop from an agent that is still slowing
        // down. From that frame on, velocity and position are compared exactly: the agent must
        // stand on the corridor's target, not merely near it.
        if (ag.braked && ag.desiredSpeed == 0)
        {
            arrivedAt = frame;
            EXPECT_EQ(0.0f, ag.vel[0]);
            EXPECT_EQ(0.0f, ag.vel[1]);
            EXPECT_EQ(0.0f, ag.vel[2]);
            EXPECT_EQ(ag.corridor.getTarget()[0], ag.npos[0]);
            EXPECT_EQ(ag.corridor.getTarget()[2], ag.npos[2]);
        }
    }
    ASSERT_GE(arrivedAt, 0);
    EXPECT_NEAR(0.0f, s.DistTo(a, 17.5f, 15.5f), 1e-4f);
}

TEST(DetourCrowd, HeadOnInANarrowCorridorBothPassWithoutOverlap)
{
    // A corridor 1 wide, three radii of 1/3.
    NavMeshTiles::Grid grid = Open(1);
    grid.blocked = [](int, int gz) { return gz > 0; };
    CrowdScene s(grid);
    // Positions stay on the mesh, so the two centres can be at most 1 apart across the corridor.
    // Passing takes 2 x 1/3 = 0.667, which leaves a third of a unit to spare.
    const float r = 1.0f / 3.0f;
    const dtCrowdHandle a = s.Add(0.5f, 0.5f, AgentParams(r));
    const dtCrowdHandle b = s.Add(9.5f, 0.5f, AgentParams(r));
    ASSERT_TRUE(s.Move(a, 9.5f, 0.5f));
    ASSERT_TRUE(s.Move(b, 0.5f, 0.5f));
    // There is no early exit, so the separation is also checked after both agents have arrived.
    // The floor is 0.667 - 0.05 = 0.617.
    for (int frame = 0; frame < 900; ++frame)
    {
        s.crowd.update(kDt, nullptr);
        ASSERT_GE(dtVdist2D(s.Agent(a).npos, s.Agent(b).npos), 2 * r - 0.05f) << "frame " << frame;
    }
    EXPECT_LT(s.DistTo(a, 9.5f, 0.5f), 0.05f);
    EXPECT_LT(s.DistTo(b, 0.5f, 0.5f), 0.05f);
}

TEST(DetourCrowd, HigherPriorityDeviatesLess)
{
    CrowdScene s(Open(2));
    const dtCrowdHandle hi = s.Add(2.5f, 10.0f, AgentParams(0.5f, 80));
    // The lanes lie 0.1 apart while the radii add up to 1.0, so passing without overlap takes at
    // least 0.9 of sideways movement shared between the two agents.
    const dtCrowdHandle lo = s.Add(17.5f, 10.1f, AgentParams(0.5f, 20));
    ASSERT_TRUE(s.Move(hi, 17.5f, 10.0f));
    ASSERT_TRUE(s.Move(lo, 2.5f, 10.1f));
    // The largest sideways offset over the whole run is kept, each agent measured from its own
    // lane. The final positions would show nothing, since both end back on their lanes.
    float hiDev = 0, loDev = 0;
    for (int frame = 0; frame < 300; ++frame)
    {
        s.crowd.update(kDt, nullptr);
        hiDev = dtMax(hiDev, dtAbs(s.Agent(hi).npos[2] - 10.0f));
        loDev = dtMax(loDev, dtAbs(s.Agent(lo).npos[2] - 10.1f));
    }
    EXPECT_GT(loDev, 0.3f);
    EXPECT_LT(hiDev, loDev);
    EXPECT_LT(s.DistTo(hi, 17.5f, 10.0f), 0.05f);
    EXPECT_LT(s.DistTo(lo, 2.5f, 10.1f), 0.05f);
}

// Four streams of ten cross in the middle while an obstacle moved by the test drives through them.
// Forty agents also take the crowd well past its initial capacity of 4.
TEST(DetourCrowd, CrowdCrossesASquareAroundAMovingObstacle)
{
    CrowdScene s(Open(3));
    std::vector<dtCrowdHandle> agents;
    std::vector<std::pair<float, float>> targets;
    const float r = 0.4f;
    for (int i = 0; i < 40; ++i)
    {
        // Ten per side, each heading for the opposite side.
        const float t = 6.5f + static_cast<float>(i % 10) * 1.8f;
        float x, z, tx, tz;
        // The position t along a side runs from 6.5 to 6.5 + 9 x 1.8 = 22.7. Neighbours start 1.8
        // apart, more than the 0.8 that two radii need.
        switch (i / 10)
        {
            case 0: x = t, z = 1.5f, tx = t, tz = 28.5f; break;
            case 1: x = t, z = 28.5f, tx = t, tz = 1.5f; break;
            case 2: x = 1.5f, z = t, tx = 28.5f, tz = t; break;
            default: x = 28.5f, z = t, tx = 1.5f, tz = t; break;
        }
        agents.push_back(s.Add(x, z, AgentParams(r)));
        targets.push_back({tx, tz});
        ASSERT_TRUE(s.Move(agents.back(), tx, tz));
    }
    dtCrowdHandle ob = -1;
    ASSERT_TRUE(s.crowd.AddObstacle(ob));
    s.crowd.SetObstacleDimensions(ob, 1.0f, 2.0f);
    // The crowd is told this velocity, and the test moves the obstacle by the same amount after
    // each update. The two must agree, or avoidance would predict a motion that does not happen.
    const float obVel[3] = {1.5f, 0, 1.0f};
    s.crowd.SetObstacleVelocity(ob, obVel);
    float obPos[3] = {2.0f, 0, 2.0f};

    bool allArrived = false;
    float closest = INFINITY;
    for (int frame = 0; frame < 600 && !allArrived; ++frame)
    {
        // The position is set before the update, so the distances below are measured against the
        // place the agents were avoiding in that step.
        s.crowd.SetObstaclePosition(ob, obPos);
        s.crowd.update(kDt, nullptr);
        // Starts true in each frame and is cleared by any agent 0.1 or more from its target, so
        // the loop ends on a frame in which all forty are there together.
        allArrived = true;
        for (size_t i = 0; i < agents.size(); ++i)
        {
            const dtCrowdAgent& ag = s.Agent(agents[i]);
            closest = dtMin(closest, dtVdist2D(ag.npos, obPos));
            // The limit is the sum of the radii less a tenth of the agent's: 1.0 + 0.4 - 0.04 =
            // 1.36.
            ASSERT_GE(dtVdist2D(ag.npos, obPos), 1.0f + r - 0.1f * r) << "agent " << i << " frame " << frame;
            ASSERT_NE(0u, s.g.Nearest(ag.npos)) << "agent " << i << " left the mesh";
            allArrived = allArrived && s.DistTo(agents[i], targets[i].first, targets[i].second) < 0.1f;
        }
        dtVmad(obPos, obPos, obVel, kDt);
    }
    EXPECT_TRUE(allArrived);
    EXPECT_LT(closest, 1.0f + r + 0.2f); // the obstacle did get in the way
}

// The expected counts fit at least 50 agents per job and at most 16 jobs: 149 agents make 2 jobs,
// not 3, and 1000 agents would fill 20 but get 12 with two workers and 16 with three. With no
// workers, 100 agents stay in one job.
TEST(DetourCrowd, JobCountFollowsAgentsAndWorkers)
{
    struct Case
    {
        int agents, workers, jobs;
    } cases[] = {{49, 3, 1}, {100, 0, 1}, {100, 1, 2}, {1000, 2, 12}, {1000, 3, 16}, {5000, 8, 16}, {149, 2, 2}};
    // Sized for the largest case. The contents do not matter, because only addresses and counts
    // are compared.
    std::vector<int> active(5000);
    for (const Case& c : cases)
    {
        JobScheduler scheduler(c.workers, 4, -1);
        // The first two pointers are null, so counting and slicing jobs must work without a crowd
        // behind them.
        UpdateCrowdInfo all{nullptr, nullptr, active.data(), c.agents};
        const int jobs = CalculateNumberOfJobs(all, &scheduler);
        EXPECT_EQ(c.jobs, jobs) << c.agents << " agents, " << c.workers << " workers";
        UpdateCrowdInfo slices[DT_CROWD_MAX_JOBS];
        PrepareJobData(all, jobs, slices);
        int covered = 0;
        // Each slice must begin where the one before it ended, and the counts must add up to the
        // total, so no agent is skipped or updated twice.
        for (int k = 0; k < jobs; ++k)
        {
            EXPECT_EQ(all.activeAgents + covered, slices[k].activeAgents);
            // The comparison turns into 0 or 1, so the minimum of 50 applies only when the work is
            // split; a single job may hold 49 agents.
            EXPECT_GE(slices[k].count, 50 * (jobs > 1));
            covered += slices[k].count;
        }
        EXPECT_EQ(c.agents, covered);
    }
}

// Builds the same scene whatever the worker count and returns three floats per agent in the order
// they were added. Nothing but the scheduler may differ between calls, or comparing two results
// means nothing.
std::vector<float> RunCrowd(int workers)
{
    CrowdScene s(Open(3), workers);
    std::vector<dtCrowdHandle> agents;
    uint32_t seed = 12345;
    // A linear congruential generator whose 32-bit arithmetic wraps. Dropping the low 8 bits
    // leaves 24, which a float holds exactly, so the result is at least 0 and below 1, and targets
    // fall between 0.5 and 29.5 on the 30-unit mesh.
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // 200 agents are enough for several jobs of 50 or more, so a run with three workers can really
    // be split. They start 2 apart in rows of 14.
    for (int i = 0; i < 200; ++i)
    {
        const float x = 1.0f + static_cast<float>(i % 14) * 2.0f;
        const float z = 1.0f + static_cast<float>(i / 14) * 2.0f;
        agents.push_back(s.Add(x, z, AgentParams(0.4f, static_cast<int>(i % 3))));
        s.Move(agents.back(), 0.5f + next() * 29.0f, 0.5f + next() * 29.0f);
    }
    for (int frame = 0; frame < 300; ++frame)
        s.crowd.update(kDt, nullptr);
    std::vector<float> out;
    for (dtCrowdHandle h : agents)
        out.insert(out.end(), s.Agent(h).npos, s.Agent(h).npos + 3);
    return out;
}

TEST(DetourCrowd, ResultsDoNotDependOnTheWorkerCount)
{
    const std::vector<float> serial = RunCrowd(0);
    const std::vector<float> threaded = RunCrowd(3);
    ASSERT_EQ(serial.size(), threaded.size());
    // Compares bits, not values within a tolerance: one differing rounding in any of the 600
    // floats fails. The size check above keeps memcmp inside both arrays.
    EXPECT_EQ(0, std::memcmp(serial.data(), threaded.data(), serial.size() * sizeof(float)));
}

// Both agents need the same link to reach their targets. The test records the frame in which the
// first enters and leaves, and requires the second to be seen waiting and then to enter no earlier
// than that departure.
TEST(DetourCrowd, OffMeshLinkIsCrossedByOneAgentAtATime)
{
    CrowdScene s(NavMeshTiles::PathScenario());
    const dtCrowdAgentParams p = AgentParams(0.4f);
    const dtCrowdHandle a = s.Add(17.5f, 15.5f, p);
    const dtCrowdHandle b = s.Add(17.5f, 16.5f, p);
    ASSERT_TRUE(s.Move(a, 22.5f, 15.5f));
    ASSERT_TRUE(s.Move(b, 22.5f, 16.5f));
    const dtPolyRef link = s.g.Connection(18, 15, 0);

    // -1 means not yet. The first loop ends as soon as b enters the link.
    int aEntered = -1, aLeft = -1, bEntered = -1;
    bool bWaited = false;
    float lastT = 0;
    for (int frame = 0; frame < 300 && bEntered < 0; ++frame)
    {
        s.crowd.update(kDt, nullptr);
        const dtCrowdLinkAnimation* anim = s.crowd.getAgentAnimation(a);
        if (aEntered < 0 && s.Agent(a).state == DT_CROWDAGENT_STATE_OFFMESH)
        {
            aEntered = frame;
            EXPECT_EQ(link, anim->polyRef);
            EXPECT_FLOAT_EQ(2.0f, anim->tmax);
            EXPECT_TRUE(s.crowd.IsRefOccupied(link));
        }
        else if (aEntered >= 0 && aLeft < 0)
        {
            if (s.Agent(a).state == DT_CROWDAGENT_STATE_OFFMESH)
            {
                // 2 x maximum speed per second.
                EXPECT_NEAR(7.0f * kDt, anim->t - lastT, 1e-5f);
                // Here min(2.25 x 0.4, 0.15 x 2.0) = min(0.9, 0.3) = 0.3. Until t reaches that,
                // the agent is still being brought to the link's start at x = 18.5; afterwards it
                // is on its way over. Each frame adds about 0.233, so t = 0.233 counts as approach
                // and 0.467 as crossing.
                const float approach = dtMin(2.25f * p.radius, 0.15f * anim->tmax);
                if (anim->t < approach)
                    EXPECT_LT(s.Agent(a).npos[0], 18.5f + 1e-4f);
                else
                    EXPECT_GE(s.Agent(a).npos[0], 18.5f - 1e-4f);
            }
            else
                aLeft = frame;
        }
        // Stored on the entry frame too, so the next frame has a value to measure its step from.
        lastT = anim->t;
        if (s.Agent(b).state == DT_CROWDAGENT_STATE_WAITING_OFFMESH)
            bWaited = true;
        // Agent a was examined earlier in this iteration, so aLeft may equal this frame: the link
        // can change hands within a single update.
        if (s.Agent(b).state == DT_CROWDAGENT_STATE_OFFMESH)
        {
            bEntered = frame;
            EXPECT_TRUE(aLeft >= 0 && aLeft <= frame);
        }
    }
    EXPECT_GE(aEntered, 0);
    EXPECT_GT(aLeft, aEntered);
    EXPECT_TRUE(bWaited);
    EXPECT_GT(bEntered, aEntered);
    // The first loop stopped with b just entering the link, so both agents need more time to
    // finish their walks.
    for (int frame = 0; frame < 300; ++frame)
        s.crowd.update(kDt, nullptr);
    EXPECT_LT(s.DistTo(a, 22.5f, 15.5f), 0.1f);
    EXPECT_LT(s.DistTo(b, 22.5f, 16.5f), 0.1f);
}

TEST(DetourCrowd, RemovingAnAgentOnALinkFreesIt)
{
    CrowdScene s(NavMeshTiles::PathScenario());
    dtCrowdHandle a = s.Add(17.5f, 15.5f);
    ASSERT_TRUE(s.Move(a, 22.5f, 15.5f));
    const dtPolyRef link = s.g.Connection(18, 15, 0);
    // The loop also ends at the frame limit, which is why the state is asserted after it.
    for (int frame = 0; frame < 300 && s.Agent(a).state != DT_CROWDAGENT_STATE_OFFMESH; ++frame)
        s.crowd.update(kDt, nullptr);
    ASSERT_EQ(DT_CROWDAGENT_STATE_OFFMESH, s.Agent(a).state);
    ASSERT_TRUE(s.crowd.IsRefOccupied(link));
    // The handle is passed by reference and comes back as -1. The link must be free at once, and
    // the following update must not mark it occupied again.
    s.crowd.removeAgent(a);
    EXPECT_EQ(-1, a);
    EXPECT_FALSE(s.crowd.IsRefOccupied(link));
    s.crowd.update(kDt, nullptr);
    EXPECT_FALSE(s.crowd.IsRefOccupied(link));
}

// Handles are slot numbers, which is what lets the test predict them: the fifth agent gets 4 and
// doubles the capacity from 4 to 8. The proximity grid's pool grows along with it, from 32 to 48.
TEST(DetourCrowd, SlotsGrowAndAreReused)
{
    CrowdScene s(Open(1));
    EXPECT_EQ(4, s.crowd.getAgentCapacity());
    EXPECT_EQ(4 * (4 + 4), s.crowd.getGrid()->getPoolSize());
    std::vector<dtCrowdHandle> h;
    for (int i = 0; i < 5; ++i)
        h.push_back(s.Add(0.5f + static_cast<float>(i), 0.5f));
    EXPECT_EQ(4, h[4]);
    EXPECT_EQ(8, s.crowd.getAgentCapacity());
    EXPECT_EQ(4 * (8 + 4), s.crowd.getGrid()->getPoolSize());

    // Nothing within the search extents: refused, and the slot stays free.
    dtCrowdHandle off = 7;
    const float far[3] = {50, 0, 50};
    const dtCrowdAgentParams p = AgentParams();
    // The mesh ends at 10, so this point is 40 units outside it on each axis. The handle starts at
    // 7 to show that a refusal overwrites it with -1.
    EXPECT_FALSE(s.crowd.addAgent(off, far, &p));
    EXPECT_EQ(-1, off);
    EXPECT_EQ(5, s.Add(5.5f, 5.5f));

    // A removed slot is the next one handed out.
    dtCrowdHandle gone = h[1];
    // Removal clears the copy, so h[1] still holds 1 and must not be used as the old agent from
    // here on.
    s.crowd.removeAgent(gone);
    EXPECT_EQ(1, s.Add(2.5f, 2.5f));

    // Requesting again while queued reuses the record.
    ASSERT_TRUE(s.Move(h[0], 8.5f, 8.5f));
    ASSERT_TRUE(s.Move(h[0], 7.5f, 8.5f));
    EXPECT_EQ(1, s.crowd.getMoveRequestCount());

    dtCrowdHandle o0 = -1, o1 = -1, o2 = -1;
    ASSERT_TRUE(s.crowd.AddObstacle(o0));
    ASSERT_TRUE(s.crowd.AddObstacle(o1));
    // Obstacles reuse slots the same way: o0 gives back slot 0 and o2 receives it, while o1 stays.
    // The three added below bring the live count to 5 and the capacity to 8.
    s.crowd.RemoveObstacle(o0);
    EXPECT_EQ(-1, o0);
    ASSERT_TRUE(s.crowd.AddObstacle(o2));
    EXPECT_EQ(0, o2);
    for (int i = 0; i < 3; ++i)
    {
        dtCrowdHandle o = -1;
        ASSERT_TRUE(s.crowd.AddObstacle(o));
    }
    EXPECT_EQ(8, s.crowd.getObstacleCapacity());
    EXPECT_EQ(5, s.crowd.getObstacleCount());
}
} // namespace

namespace
{
// One agent goes through each way of changing a path from outside, in sequence. Every stage starts
// from where the previous one left the agent, so the order matters.
TEST(DetourCrowd, AdjustedTargetsResetsAndRemaps)
{
    CrowdScene s(Open(2));
    const dtCrowdHandle a = s.Add(2.5f, 2.5f);

    // An adjustment while the search is queued folds into the request: the walk ends there.
    ASSERT_TRUE(s.Move(a, 12.5f, 2.5f));
    const float adjusted[3] = {12.5f, 0, 6.5f};
    ASSERT_TRUE(s.crowd.adjustMoveTarget(a, s.g.Nearest(adjusted), adjusted));
    EXPECT_EQ(1, s.crowd.getMoveRequestCount());
    for (int frame = 0; frame < 300; ++frame)
        s.crowd.update(kDt, nullptr);
    EXPECT_LT(s.DistTo(a, 12.5f, 6.5f), 0.05f);

    // On a corridor already walking, an adjustment moves the corridor's target alone.
    ASSERT_TRUE(s.Move(a, 2.5f, 6.5f));
    // These updates let the path arrive. The assertion that follows confirms the queue is empty,
    // so the next adjustment meets a walking corridor and not a pending request.
    for (int frame = 0; frame < 5; ++frame)
        s.crowd.update(kDt, nullptr);
    ASSERT_EQ(0, s.crowd.getMoveRequestCount());
    const float moved[3] = {2.5f, 0, 9.5f};
    ASSERT_TRUE(s.crowd.adjustMoveTarget(a, s.g.Nearest(moved), moved));
    s.crowd.update(kDt, nullptr);
    EXPECT_EQ(s.g.Cell(2, 9), s.Agent(a).corridor.getLastPoly());
    EXPECT_FLOAT_EQ(9.5f, s.Agent(a).corridor.getTarget()[2]);

    // A reset stops the agent where it is.
    s.crowd.resetAgentPath(a);
    EXPECT_EQ(DT_CROWDAGENT_STATE_IDLE, s.Agent(a).state);
    EXPECT_EQ(1, s.Agent(a).corridor.getPathCount());
    const float here[3] = {s.Agent(a).npos[0], 0, s.Agent(a).npos[2]};
    for (int frame = 0; frame < 10; ++frame)
        s.crowd.update(kDt, nullptr);
    // Six updates at an acceleration of 8 can build up a speed of 6 x 8 / 30 = 1.6, and braking at
    // the same rate takes about 0.16 units, well under the limit.
    EXPECT_LT(dtVdist2D(here, s.Agent(a).npos), 0.3f); // only the remaining velocity carries it

    // An idle agent placed nearby takes the polygon there (the surface move visits 16 polygons at most).
    const int cx = static_cast<int>(std::floor(here[0])) - 1, cz = static_cast<int>(std::floor(here[2])) + 1;
    // The centre of the cell diagonally next to the agent's: from (12.3, 6.5) it is (11.5, 7.5).
    const float placed[3] = {cx + 0.5f, 0, cz + 0.5f};
    s.crowd.updateAgentPosition(a, placed);
    EXPECT_EQ(s.g.Cell(cx, cz), s.Agent(a).corridor.getFirstPoly());
    EXPECT_FLOAT_EQ(placed[0], s.Agent(a).npos[0]);
    EXPECT_FLOAT_EQ(placed[2], s.Agent(a).npos[2]);

    // Remapping onto the mesh keeps one corner towards the old one, and marks the path stale and partial.
    ASSERT_TRUE(s.Move(a, 15.5f, 15.5f));
    for (int frame = 0; frame < 3; ++frame)
        s.crowd.update(kDt, nullptr);
    // The remap keeps a corner, so there has to be one already; the three updates above provide
    // it.
    ASSERT_GT(s.Agent(a).ncorners, 0);
    EXPECT_TRUE(s.crowd.remapAgentPathStart(a));
    EXPECT_EQ(1, s.Agent(a).ncorners);
    EXPECT_EQ(DT_STRAIGHTPATH_END, s.Agent(a).cornerFlags[0]);
    EXPECT_TRUE(s.Agent(a).corridor.isPathStale());
    EXPECT_TRUE(s.Agent(a).corridor.isPathPartial());
}
} // namespace

namespace
{
TEST(DetourCrowd, AgentsOnOneSpotStepAsideOnlyWhenTheyWantToMove)
{
    CrowdScene s(Open(2));
    const dtCrowdHandle a = s.Add(5.5f, 5.5f);
    const dtCrowdHandle b = s.Add(5.5f, 5.5f);
    s.crowd.update(kDt, nullptr);
    // Exact comparison: agents without a target must not be separated at all, even when they
    // overlap completely.
    EXPECT_EQ(5.5f, s.Agent(a).npos[0]);
    EXPECT_EQ(5.5f, s.Agent(a).npos[2]);
    EXPECT_EQ(5.5f, s.Agent(b).npos[0]);
    EXPECT_EQ(5.5f, s.Agent(b).npos[2]);

    // Both heading +x: pushed apart along z, one each way.
    ASSERT_TRUE(s.Move(a, 15.5f, 5.5f));
    ASSERT_TRUE(s.Move(b, 15.5f, 5.5f));
    s.crowd.update(kDt, nullptr); // paths arrive
    s.crowd.update(kDt, nullptr);
    // The product is negative only if the two offsets have opposite signs and neither is zero, so
    // both agents must have moved, whichever went which way.
    const float za = s.Agent(a).npos[2] - 5.5f;
    const float zb = s.Agent(b).npos[2] - 5.5f;
    EXPECT_LT(za * zb, 0.0f) << za << " " << zb;
}
} // namespace

// Agents pick a set by index through obstacleAvoidanceType, so each one must be usable before
// anybody configures it.
TEST(DetourCrowd, EveryAvoidanceSetStartsWithTheDefaults)
{
    CrowdScene scene(Open(1));
    for (int set = 0; set < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++set)
    {
        SCOPED_TRACE(set);
        const dtObstacleAvoidanceParams& p = *scene.crowd.getObstacleAvoidanceParams(set);
        // Integer fields are converted to float so that one table can hold them all; values this
        // small convert exactly, so equality still works.
        const struct
        {
            const char* name;
            float value, expected;
        } fields[] = {
            {"velocity bias", p.velBias, 0.7f},
            {"desired-velocity weight", p.weightDesVel, 0.2f},
            {"current-velocity weight", p.weightCurVel, 0.1f},
            {"side weight", p.weightSide, 0.8f},
            {"time-of-impact weight", p.weightToi, 1.0f},
            {"unread", p.unused, 0.0f},
            {"horizon time", p.horizTime, 2.0f},
            {"grid size", float(p.gridSize), 0},
            {"adaptive divisions", float(p.adaptiveDivs), 7},
            {"adaptive rings", float(p.adaptiveRings), 3},
            {"adaptive depth", float(p.adaptiveDepth), 3},
        };
        for (const auto& f : fields)
            EXPECT_EQ(f.expected, f.value) << f.name;
    }
}
