// Loading a data file of 20,000 small objects through the persistent manager (open, produce, read,
// awaken every object), against a plain read of the whole file into memory in the same run. The
// file is written with the engine's writer when the program starts.

#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/SerializedFileScenarios.h"

namespace
{
// Times object loading and a raw read over one file that both benchmarks share. The Scenario,
// built on first use, starts the engine, writes the file into a temporary folder and looks up an
// instance ID for each object. The load benchmark reads by those IDs and, with the clock paused,
// deletes the objects and closes the file so that the next iteration starts from the same state.
// The plain read needs only the path and the size.
const int kObjectCount = 20000;
const char* const kFileName = "smallassets.assets";

struct Scenario
{
    // Members are destroyed in reverse order, so the engine goes before the folder that holds its
    // file.
    TempFolder folder;
    std::unique_ptr<ScopedEngine> engine;
    std::vector<int> instanceIDs;
    size_t fileSize = 0;

    Scenario()
    {
        RegisterSerializedTestClasses();
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_EditorExtension};
        engine = std::make_unique<ScopedEngine>(options);
        // The file is named without a folder in the ID lookups and in UnloadStream, so the current
        // directory has to be the temporary folder before either is used.
        File::SetCurrentDirectory(folder.Path());
        if (!WriteSmallAssetFile(folder.Path(), kFileName, kObjectCount))
            std::abort();
        fileSize = size_t(GetFileLength(folder / kFileName));
        // Path IDs start at 1, so slot i holds path ID i + 1 and the last slot holds 20,000.
        for (int pathID = 1; pathID <= kObjectCount; pathID++)
            instanceIDs.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(kFileName, pathID));
    }
};

Scenario& GetScenario()
{
    static Scenario scenario;
    return scenario;
}

void BM_LoadSerializedFile(benchmark::State& state)
{
    // The scenario comes before the manager because its constructor is what starts the engine.
    Scenario& scenario = GetScenario();
    PersistentManager& manager = GetPersistentManager();
    std::vector<Object*> loaded(scenario.instanceIDs.size());
    for (auto _ : state)
    {
        // From a closed file, as a scene load meets it.
        for (size_t i = 0; i < scenario.instanceIDs.size(); i++)
            loaded[i] = manager.ReadObject(scenario.instanceIDs[i]);
        benchmark::DoNotOptimize(loaded.data());

        state.PauseTiming();
        if (loaded.back() == nullptr)
            state.SkipWithError("objects did not load");
        LockObjectCreation();
        for (Object* object : loaded)
            delete_object_internal(object);
        UnlockObjectCreation();
        // Without this only the first iteration would pay for opening the file. The objects are
        // deleted first, and the static awakened list is emptied so that it does not carry over
        // between iterations.
        manager.UnloadStream(kFileName);
        SerializedTestAsset::s_Awakened.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
    state.SetBytesProcessed(int64_t(state.iterations() * scenario.fileSize));
}

void BM_PlainReadOfTheFile(benchmark::State& state)
{
    Scenario& scenario = GetScenario();
    const std::string path = scenario.folder / kFileName;
    std::vector<char> bytes(scenario.fileSize);
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        // A file that fails to open counts as zero bytes read, so the size check below catches it
        // as well as a short read.
        size_t got = file != nullptr ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
        if (file != nullptr)
            std::fclose(file);
        if (got != bytes.size())
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.data());
    }
    // Counts the same 20,000 items as the load, although no objects are made here, so the two
    // items-per-second figures can be compared directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
    state.SetBytesProcessed(int64_t(state.iterations() * scenario.fileSize));
}

BENCHMARK(BM_LoadSerializedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadOfTheFile)->Unit(benchmark::kMillisecond);
} // namespace
