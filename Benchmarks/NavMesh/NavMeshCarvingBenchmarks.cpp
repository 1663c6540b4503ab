// Carving one 10 x 10-polygon tile with four box obstacles (convert, clip by four hulls, merge,
// rebuild the tile and its links), paired in every iteration with the simplest operation that
// puts the same tile in place: restoring it from the baked set (copy and link). Each carve starts
// from a freshly restored tile; the restore before it is not timed.
// Goal: carving costs at most 25 times the restore.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/NavMesh/Carving/TileCarving.h"
#include "Tests/Support/NavMeshTileBuilder.h"

namespace
{
// Each timed side handles this many tiles per iteration, and the per-tile figures divide it out
// again: 0.01 s for a side is 0.01 * 1e6 / 200 = 50 microseconds a tile.
const int kRepeats = 200;

// Three parallel arrays: index i in each describes the same obstacle. The carve takes them as bare
// pointers with one count, so they must stay equally long.
struct Obstacles
{
    std::vector<Matrix4x4f> transforms;
    std::vector<Vector3f> sizes;
    std::vector<MinMaxAABB> bounds;

    // `half` holds half extents in the box's own axes, and the yaw turns the box about the
    // vertical axis. The size is stored unrotated because the matrix carries the rotation.
    void Add(const Vector3f& centre, const Vector3f& half, float yawDegrees)
    {
        const float yaw = yawDegrees * 3.14159265F / 180.0F;
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 0) = std::cos(yaw);
        m.Get(2, 0) = -std::sin(yaw);
        m.Get(0, 2) = std::sin(yaw);
        m.Get(2, 2) = std::cos(yaw);
        // Translation sits in column 3, so the nine entries left of it are the rotation.
        m.Get(0, 3) = centre.x;
        m.Get(1, 3) = centre.y;
        m.Get(2, 3) = centre.z;
        AABB world;
        // The world box has to enclose the turned box, so it grows with the yaw: half extents of
        // 0.6 by 0.6 at 45 degrees give 0.6 * 0.707 * 2 = about 0.85 along x and z.
        TransformAABBSlow(AABB(Vector3f(0, 0, 0), half), m, world);
        transforms.push_back(m);
        sizes.push_back(half);
        bounds.push_back(MinMaxAABB(world.GetMin(), world.GetMax()));
    }
};

struct Scene
{
    Scene()
    {
        NavMeshTiles::Grid grid;
        grid.cellsPerTile = 10;
        set = NavMeshTiles::GridTileSet(grid);
        mesh = dtAllocNavMesh();
        ok = dtStatusSucceed(mesh->initTiles(set.data(), int(set.size())));
        obstacles.Add(Vector3f(2.5F, 0.5F, 2.5F), Vector3f(0.5F, 0.5F, 0.5F), 0);
        obstacles.Add(Vector3f(7.3F, 0.5F, 2.8F), Vector3f(0.8F, 0.5F, 0.4F), 30);
        obstacles.Add(Vector3f(3.1F, 0.5F, 7.2F), Vector3f(0.6F, 0.5F, 0.6F), 45);
        obstacles.Add(Vector3f(7.5F, 0.5F, 7.5F), Vector3f(1.0F, 0.5F, 0.3F), 0);
    }
    ~Scene() { dtFreeNavMesh(mesh); }
    // `ok` latches: after one failure the short circuit skips every later restore, and the flag is
    // still false when the benchmark checks it.
    void Restore() { ok = ok && dtStatusSucceed(mesh->restoreTile(set.data(), int(set.size()), 0)); }
    double Carve()
    {
        double seconds = 0;
        for (int i = 0; i < kRepeats; ++i)
        {
            Restore();
            const auto start = std::chrono::steady_clock::now();
            // The count must match the number of Add calls in the constructor.
            CarveNavMeshTile(mesh->getTile(0), mesh, 4, obstacles.transforms.data(), obstacles.sizes.data(), obstacles.bounds.data());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // Checked once, on the tile the last repeat left: it must still have a header, and a
        // bounding volume node count of 0 is what tells a carved tile from one that was left
        // alone.
        ok = ok && mesh->getTile(0)->header != nullptr && mesh->getTile(0)->header->bvNodeCount == 0;
        return seconds;
    }
    double RestoreOnly()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRepeats; ++i)
            Restore();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::vector<unsigned char> set;
    dtNavMesh* mesh = nullptr;
    Obstacles obstacles;
    bool ok = false;
};

void BM_CarveTileAgainstRestore(benchmark::State& state)
{
    Scene scene;
    // One untimed run of each side, so that a broken scene is reported before the timing loop
    // starts.
    scene.Carve();
    scene.RestoreOnly();
    if (!scene.ok)
    {
        state.SkipWithError("the scene did not build");
        return;
    }
    std::vector<double> ratios, carveUs, restoreUs;
    BenchmarkReport::RunPaired(state, {[&] { return scene.Carve(); }, [&] { return scene.RestoreOnly(); }},
        [&](const BenchmarkReport::PairedSeconds& seconds) {
            // The first function is the measured side and the second the baseline: 10 ms of
            // carving over 0.5 ms of restoring gives 20, within the goal of 25.
            ratios.push_back(seconds.measured / seconds.baseline);
            carveUs.push_back(seconds.measured * 1e6 / kRepeats);
            restoreUs.push_back(seconds.baseline * 1e6 / kRepeats);
            // The benchmark's own reported time therefore covers kRepeats carves, not one.
            state.SetIterationTime(seconds.measured);
        });
    // Checked again because the timed runs can clear the flag too.
    if (!scene.ok)
        state.SkipWithError("a carve or restore failed");
    state.counters["x_restore"] = BenchmarkReport::Median(ratios);
    state.counters["carve_us"] = BenchmarkReport::Median(carveUs);
    state.counters["restore_us"] = BenchmarkReport::Median(restoreUs);
}
BENCHMARK(BM_CarveTileAgainstRestore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    const char* name = "BM_CarveTileAgainstRestore/manual_time";
    BenchmarkReport::PrintGoal("carving a 10 x 10-polygon tile with four obstacles over restoring it", recorder.Counter(name, "x_restore"),
        25.0, true);
    if (recorder.Find(name))
        std::printf("microseconds per tile: carve %.2f, restore %.2f\n", recorder.Counter(name, "carve_us"), recorder.Counter(name, "restore_us"));
    return code;
}
