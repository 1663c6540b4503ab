// 100 agents walking across a 40 x 40 open mesh: the navigation manager's per-frame update (link
// states, the crowd, each agent's state and transform write-back), paired in every iteration with
// the simplest loop doing the crowd's share of that work, a crowd of its own with the same agents,
// parameters, filters and targets, updated directly. Both crowds start alike and step alike.
// Goal: the manager costs at most 1.2 times the crowd alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/NavMeshTileBuilder.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
const int kAgents = 100;
// Both sides' Run steps this many frames, so one iteration covers 20 / 30 = about 0.67 s of
// simulated walking.
const int kFramesPerIteration = 20;
const float kDt = 1.0F / 30.0F;

// Registers the navigation classes itself and hands the bootstrap only the remaining catalogue
// ids, so the six in `own` do not go in by both routes. EngineScene calls this for its engine's
// constructor argument, so the registration comes before the engine starts.
EngineBootstrapOptions NavMeshEngineOptions()
{
    ClassRegistrationContext context;
    RegisterNavMeshClasses(context);
    const int own[] = {ClassID_NavMeshLayers, ClassID_NavMesh, ClassID_NavMeshAgent, ClassID_NavMeshSettings, ClassID_OffMeshLink,
        ClassID_NavMeshObstacle};
    EngineBootstrapOptions options;
    for (int id : GameClassIDs())
        if (std::find(std::begin(own), std::end(own), id) == std::end(own))
            options.classIDs.push_back(id);
    return options;
}

// Ten columns of ten agents, one unit apart: agent 0 stands at (1.5, 0, 15.5), agent 37 at (4.5,
// 0, 22.5) and agent 99 at (10.5, 0, 24.5).
Vector3f Start(int i)
{
    return Vector3f(1.5F + float(i / 10), 0, 15.5F + float(i % 10));
}

// The rows are mirrored on the way: row 0 starts at z 15.5 and heads for 24.5, row 9 does the
// reverse, so the paths cross and the agents have to avoid each other. The ten agents of a row
// share one target.
Vector3f Target(int i)
{
    return Vector3f(38.5F, 0, 24.5F - float(i % 10));
}

// The engine's scene: the settings binding a 4 x 4-tile mesh, and the agents walking east.
struct EngineScene
{
    EngineScene() : engine(NavMeshEngineOptions()), clock(1.0)
    {
        EnsureTestTimeManager();
        NavMeshLayers& layers = *static_cast<NavMeshLayers*>(Object::Produce(ClassID_NavMeshLayers, 0, kMemBaseObject, kObjectCreateLocked));
        layers.Reset();
        SetManagerPtrInContext(kNavMeshLayers, &layers);
        NavMeshSettings& settings = *static_cast<NavMeshSettings*>(Object::Produce(ClassID_NavMeshSettings, 0, kMemBaseObject, kObjectCreateLocked));
        settings.Reset();
        SetManagerPtrInContext(kNavMeshSettings, &settings);
        NavMeshTiles::Grid grid;
        // 4 tiles of 10 cells make 40 cells a side, which keeps the targets at x 38.5 inside the
        // mesh.
        grid.tilesX = grid.tilesZ = 4;
        grid.cellsPerTile = 10;
        const std::vector<unsigned char> tiles = NavMeshTiles::GridTileSet(grid);
        NavMesh& asset = *static_cast<NavMesh*>(Object::Produce(ClassID_NavMesh, 0, kMemBaseObject, kObjectCreateLocked));
        asset.Reset();
        asset.SetMeshData(tiles.data(), tiles.size());
        // The settings get the mesh before they awake, and both steps come before the agents are
        // added, because each agent is expected to be in the crowd as soon as its component
        // exists.
        settings.SetNavMesh(&asset);
        settings.AwakeFromLoad(kDefaultAwakeFromLoad);
        for (int i = 0; i < kAgents; ++i)
        {
            Quarn::GameObject& object = NewGameObject("Agent");
            // Placed before the agent component is added, so the agent is already at its start
            // when it joins the crowd.
            object.GetComponentTransform().SetPosition(Start(i));
            NavMeshAgent& agent = AddComponentOfClass<NavMeshAgent>(object, ClassID_NavMeshAgent);
            agents.push_back(&agent);
            ok = ok && agent.InCrowdSystem() && agent.SetDestination(Target(i));
        }
        ok = ok && GetNavMeshManager()->GetCrowdSystem() != nullptr;
    }
    // The manager's Update takes no time step, so the engine's time must move on by kDt before it,
    // matching the step CrowdScene passes to its crowd directly.
    void Step()
    {
        clock.Advance(kDt);
        GetTimeManager().Update();
    }
    // The manager's updates alone are timed; the clock's step is not its work.
    double Run()
    {
        double seconds = 0;
        NavMeshManager& manager = *GetNavMeshManager();
        for (int i = 0; i < kFramesPerIteration; ++i)
        {
            Step();
            const auto start = std::chrono::steady_clock::now();
            manager.Update();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        return seconds;
    }

    // Declared first: the engine is up before the clock and the constructor's objects, and goes
    // down after the other members.
    ScopedEngine engine;
    ManualClock clock;
    // Plain pointers that own nothing; CrowdScene reads through them while it is being
    // constructed.
    std::vector<NavMeshAgent*> agents;
    bool ok = true;
};

// The crowd's share alone: the same agents in a crowd of their own over the same mesh.
struct CrowdScene
{
    // Must run before the engine scene takes its first step: the agents are placed at Start(i),
    // not at the engine agents' current positions, so a later copy would start behind.
    explicit CrowdScene(const EngineScene& scene)
    {
        const dtCrowd& source = *GetNavMeshManager()->GetCrowdSystem();
        const dtNavMesh* mesh = GetNavMeshManager()->GetInternalNavMesh();
        // The capacity, path iterations and radius scale come from the manager's own constants, so
        // that both crowds are set up with the same limits.
        ok = crowd.init(NavMeshManager::kInitialAgentCapacity, NavMeshManager::kPathQueueIterations)
            && crowd.setNavMesh(mesh, NavMeshManager::kCrowdScale * mesh->getTile(0)->header->walkableRadius);
        // Copies every avoidance set, so that the agents steer by the same settings in both
        // crowds.
        for (int set = 0; set < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++set)
            crowd.setObstacleAvoidanceParams(set, source.getObstacleAvoidanceParams(set));
        const float* ext = crowd.getQueryExtents();
        for (size_t i = 0; i < scene.agents.size() && ok; ++i)
        {
            const dtCrowdAgent& agent = *source.getAgent(scene.agents[i]->GetAgentHandle());
            const Vector3f start = Start(int(i)), target = Target(int(i));
            const float pos[3] = {start.x, start.y, start.z}, goal[3] = {target.x, target.y, target.z};
            dtCrowdHandle handle = -1;
            ok = crowd.addAgent(handle, pos, &agent.params);
            const dtQueryFilter& filter = *source.getAgentFilter(scene.agents[i]->GetAgentHandle());
            // The area costs go in before the search below, which uses this agent's filter.
            crowd.initializeAgentFilter(handle, filter.m_areaCost, DT_MAX_AREAS);
            dtPolyRef ref = 0;
            float nearest[3];
            crowd.getNavMeshQuery()->findNearestPoly(goal, ext, crowd.getAgentFilter(handle), &ref, nearest);
            // `ref` stays 0 when no polygon lies within the query extents of the goal. The target
            // requested is the nearest point on the mesh, and it is read only once a polygon was
            // found.
            ok = ok && ref != 0 && crowd.requestMoveTarget(handle, ref, nearest);
        }
    }
    ~CrowdScene() { crowd.purge(); }
    // One span covers all frames, since nothing between the updates has to be left out as the
    // clock's step is in EngineScene::Run.
    double Run()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerIteration; ++i)
            crowd.update(kDt, &context);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    dtCrowd crowd;
    CrowdProfiler context;
    bool ok = false;
};

void BM_NavMeshManagerUpdateAgainstCrowd(benchmark::State& state)
{
    EngineScene engine;
    // Built second and so destroyed first: its crowd walks the mesh held by the engine's manager
    // and must be purged while that mesh exists.
    CrowdScene crowd(engine);
    if (!engine.ok || !crowd.ok)
    {
        state.SkipWithError("the scene did not build");
        return;
    }
    // Let every path arrive before timing.
    for (int i = 0; i < 10; ++i)
    {
        // Both sides take the same 10 * 20 = 200 frames, about 6.7 s of simulated time, and so
        // enter the timing at the same step.
        engine.Run();
        crowd.Run();
    }
    std::vector<double> ratios, managerMs, crowdMs;
    BenchmarkReport::RunPaired(state, {[&] { return engine.Run(); }, [&] { return crowd.Run(); }},
        [&](const BenchmarkReport::PairedSeconds& seconds) {
            // A manager time of 44 ms over a crowd time of 40 ms gives 1.1, within the goal of
            // 1.2. Taking the ratio per iteration lets a slowdown that hits both sides largely
            // cancel out.
            ratios.push_back(seconds.measured / seconds.baseline);
            // Seconds for 20 frames become milliseconds per update: 0.04 s is 0.04 * 1000 / 20 = 2
            // ms.
            managerMs.push_back(seconds.measured * 1000.0 / kFramesPerIteration);
            crowdMs.push_back(seconds.baseline * 1000.0 / kFramesPerIteration);
            state.SetIterationTime(seconds.measured);
        });
    state.counters["x_crowd"] = BenchmarkReport::Median(ratios);
    state.counters["manager_ms_per_update"] = BenchmarkReport::Median(managerMs);
    state.counters["crowd_ms_per_update"] = BenchmarkReport::Median(crowdMs);
}
// The fixed count also bounds the walk: 15 iterations add 300 frames, or 10 s of simulated time,
// to the warm-up. Raising it times more frames in which agents may already have arrived.
BENCHMARK(BM_NavMeshManagerUpdateAgainstCrowd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    const char* name = "BM_NavMeshManagerUpdateAgainstCrowd/manual_time";
    BenchmarkReport::PrintGoal("navigation manager update over the crowd alone, 100 walking agents", recorder.Counter(name, "x_crowd"), 1.2,
        true);
    // Skipped when the run recorded nothing under this name, for instance when a filter left the
    // benchmark out.
    if (recorder.Find(name))
        std::printf("milliseconds per update: manager %.3f, crowd alone %.3f\n", recorder.Counter(name, "manager_ms_per_update"),
            recorder.Counter(name, "crowd_ms_per_update"));
    return code;
}
