// 500 agents walking across a 100 x 100 open mesh: the crowd update with two scheduler workers,
// paired in every iteration with the simplest run of the same work, the same scenario with no
// workers (every stage on the calling thread). Both crowds start alike and step alike, so they stay
// identical. Goal: a speed-up of at least 1.5 (the path queue, request handling, grid rebuild and
// snapshot copies stay serial).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Support/NavMeshTileBuilder.h"

namespace
{
const int kAgents = 500;
const int kFramesPerIteration = 20;
const float kDt = 1.0f / 30.0f;

// Times the serial preparation the crowd reports through its context: requests and paths (label 6)
// and the grid rebuild (label 4).
class PrepareTimer : public dtContext
{
public:
    double seconds = 0;

protected:
    void doStartTimer(int) override { m_start = std::chrono::steady_clock::now(); }
    void doStopTimer(int) override { seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    std::chrono::steady_clock::time_point m_start;
};

struct Scene
{
    explicit Scene(int workers) : scheduler(workers, 8, -1)
    {
        NavMeshTiles::Grid grid;
        grid.tilesX = grid.tilesZ = 10;
        grid.cellsPerTile = 10;
        set = NavMeshTiles::GridTileSet(grid);
        mesh = dtAllocNavMesh();
        ok = mesh->initTiles(set.data(), static_cast<int>(set.size())) == DT_SUCCESS;
        query = dtAllocNavMeshQuery(mesh, 64);
        ok = ok && crowd.init(4, 100) && crowd.setNavMesh(mesh, 1.0f);
        crowd.setJobScheduler(&scheduler);

        dtCrowdAgentParams p{};
        p.radius = 0.4f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.priority = 50;
        p.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_AUTO_BRAKING;
        p.includeFlags = 0xffffffffu;
        dtQueryFilter filter;
        const float ext[3] = {1, 1, 1};
        for (int i = 0; i < kAgents && ok; ++i)
        {
            // Five bands of 100 on the west edge, each heading east to the far edge.
            const float z = 1.0f + static_cast<float>(i % 100) * 0.98f;
            const float x = 1.0f + static_cast<float>(i / 100) * 1.5f;
            const float pos[3] = {x, 0, z};
            const float target[3] = {98.5f, 0, 99.0f - z};
            dtCrowdHandle h = -1;
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(target, ext, &filter, &ref, nearest);
            ok = crowd.addAgent(h, pos, &p) && ref && crowd.requestMoveTarget(h, ref, target);
        }
        // Let every path arrive before timing.
        for (int i = 0; i < 60 && ok; ++i)
            crowd.update(kDt, nullptr);
    }
    ~Scene()
    {
        crowd.purge();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    double Run()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerIteration; ++i)
            crowd.update(kDt, &timer);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    JobScheduler scheduler;
    std::vector<unsigned char> set;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd crowd;
    PrepareTimer timer;
    bool ok = false;
};

void* NoJob(void*)
{
    return nullptr;
}

// The scheduler's own cost of the four job stages of one update with two workers (twelve jobs
// each), the jobs doing nothing: what the threaded crowd pays before any agent is updated.
double DispatchFourStages(JobScheduler& scheduler)
{
    const int kStages = 4, kJobsPerStage = 12;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFramesPerIteration; ++frame)
        for (int stage = 0; stage < kStages; ++stage)
        {
            const int group = scheduler.BeginGroup(kJobsPerStage);
            for (int k = 0; k < kJobsPerStage; ++k)
                scheduler.SubmitJob(group, &NoJob, nullptr, nullptr);
            scheduler.WaitForGroup(group);
        }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CrowdUpdateTwoWorkersAgainstSerial(benchmark::State& state)
{
    Scene threaded(2), serial(0);
    if (!threaded.ok || !serial.ok)
    {
        state.SkipWithError("the scene did not build");
        return;
    }
    std::vector<double> speedups, threadedMs, serialMs, prepareMs, dispatchMs, bounds;
    BenchmarkReport::RunPaired(state, {[&] { return threaded.Run(); }, [&] { return serial.Run(); }},
        [&](const BenchmarkReport::PairedSeconds& seconds) {
            speedups.push_back(seconds.baseline / seconds.measured);
            threadedMs.push_back(seconds.measured * 1000.0 / kFramesPerIteration);
            serialMs.push_back(seconds.baseline * 1000.0 / kFramesPerIteration);
            prepareMs.push_back(serial.timer.seconds * 1000.0 / kFramesPerIteration);
            dispatchMs.push_back(DispatchFourStages(threaded.scheduler) * 1000.0 / kFramesPerIteration);
            // The speed-up two workers could reach if the parallel stages took no time at all.
            bounds.push_back(serialMs.back() / (prepareMs.back() + dispatchMs.back()));
            serial.timer.seconds = 0;
            state.SetIterationTime(seconds.measured);
        });
    state.counters["speedup"] = BenchmarkReport::Median(speedups);
    state.counters["two_workers_ms_per_update"] = BenchmarkReport::Median(threadedMs);
    state.counters["serial_ms_per_update"] = BenchmarkReport::Median(serialMs);
    state.counters["serial_prepare_ms_per_update"] = BenchmarkReport::Median(prepareMs);
    state.counters["dispatch_ms_per_update"] = BenchmarkReport::Median(dispatchMs);
    state.counters["speedup_bound"] = BenchmarkReport::Median(bounds);
}
BENCHMARK(BM_CrowdUpdateTwoWorkersAgainstSerial)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    const char* name = "BM_CrowdUpdateTwoWorkersAgainstSerial/manual_time";
    BenchmarkReport::PrintGoal("crowd update speed-up, 500 agents, two workers over none", recorder.Counter(name, "speedup"), 1.5,
        false);
    if (recorder.Find(name))
        std::printf("milliseconds per update: two workers %.3f, no workers %.3f (of which requests, paths and grid %.3f)\n",
            recorder.Counter(name, "two_workers_ms_per_update"), recorder.Counter(name, "serial_ms_per_update"),
            recorder.Counter(name, "serial_prepare_ms_per_update"));
    if (recorder.Find(name))
        std::printf("the scheduler's four stages of empty jobs: %.3f ms per update; speed-up bound with free parallel work: %.3f\n",
            recorder.Counter(name, "dispatch_ms_per_update"), recorder.Counter(name, "speedup_bound"));
    return code;
}
