// A scene of 20,000 small objects loaded through the preload thread (read on the loading thread,
// registered and awakened on the main thread through the awake queue), against reading the same
// objects one by one with ReadObject on the main thread in the same run. The waits of the loading
// loop yield instead of sleeping, so the figure is the loading work, not the poll interval. The goal
// line comes from a paired run (both loads in every iteration), since the machine drifts between a
// fast and a slow state for whole runs.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/SerializedFileScenarios.h"

namespace
{
const int kObjectCount = 20000;
const char* const kSceneName = "level1";
const char* const kAssetFileName = "smallassets.assets";

void YieldingSleep(double)
{
    std::this_thread::yield();
}

struct Scenario
{
    TempFolder folder;
    std::unique_ptr<ScopedEngine> engine;
    std::vector<int> assetIDs;

    Scenario()
    {
        RegisterSerializedTestClasses();
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_EditorExtension};
        engine = std::make_unique<ScopedEngine>(options);
        File::SetCurrentDirectory(folder.Path());
        // The same objects twice: once as a scene, once as an asset file for the baseline.
        if (!WriteSmallAssetFile(folder.Path(), kSceneName, kObjectCount) ||
            !WriteSmallAssetFile(folder.Path(), kAssetFileName, kObjectCount))
            std::abort();
        for (int pathID = 1; pathID <= kObjectCount; pathID++)
            assetIDs.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(kAssetFileName, pathID));
        PreloadManager::SetSleepFunction(&YieldingSleep);
        PersistentManager::SetThreadedLoadingTimeFunctions(nullptr, &YieldingSleep);
    }
};

Scenario& GetScenario()
{
    static Scenario scenario;
    return scenario;
}

int DeleteTestAssets()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(kSerializedTestAssetClassID, &ids, false);
    LockObjectCreation();
    for (int id : ids)
        delete_object_internal(Object::IDToPointerNoThreadCheck(id));
    UnlockObjectCreation();
    SerializedTestAsset::s_Awakened.clear();
    return int(ids.size());
}

bool LoadSceneThroughPreloadThread()
{
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(kSceneName, "", 1, PreloadLevelOperation::kLoadAdditiveLevel, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    const bool done = operation->IsDone();
    operation->Release();
    return done;
}

bool ReadObjectsOnTheMainThread(Scenario& scenario)
{
    PersistentManager& manager = GetPersistentManager();
    // From a closed file, as the scene load meets it.
    Object* last = nullptr;
    for (int id : scenario.assetIDs)
        last = manager.ReadObject(id);
    manager.UnloadStream(kAssetFileName);
    benchmark::DoNotOptimize(last);
    return last != nullptr;
}

void BM_LoadSceneThroughPreloadThread(benchmark::State& state)
{
    GetScenario();
    for (auto _ : state)
    {
        const bool done = LoadSceneThroughPreloadThread();
        state.PauseTiming();
        if (!done || DeleteTestAssets() != kObjectCount)
            state.SkipWithError("the scene did not load");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

void BM_ReadObjectsOnTheMainThread(benchmark::State& state)
{
    Scenario& scenario = GetScenario();
    for (auto _ : state)
    {
        const bool read = ReadObjectsOnTheMainThread(scenario);
        state.PauseTiming();
        if (!read || DeleteTestAssets() != kObjectCount)
            state.SkipWithError("objects did not load");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

// Both loads in every iteration, in alternating order, with the clean-up between them untimed; the
// ratio is the median of the iterations' own ratios.
void BM_PreloadThreadAgainstReadObject(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Scenario& scenario = GetScenario();
    auto load = [&](bool preload) {
        const Clock::time_point start = Clock::now();
        const bool loaded = preload ? LoadSceneThroughPreloadThread() : ReadObjectsOnTheMainThread(scenario);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if ((!loaded || DeleteTestAssets() != kObjectCount) && !state.error_occurred())
            state.SkipWithError("the objects did not load");
        return seconds;
    };
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, {[&] { return load(true); }, [&] { return load(false); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["x_read_object"] = BenchmarkReport::Median(ratios);
}

BENCHMARK(BM_ReadObjectsOnTheMainThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSceneThroughPreloadThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreloadThreadAgainstReadObject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("preload thread / ReadObject on the main thread",
                               recorder.Counter("BM_PreloadThreadAgainstReadObject/manual_time", "x_read_object"), 1.3, true);
    benchmark::Shutdown();
    return code;
}
