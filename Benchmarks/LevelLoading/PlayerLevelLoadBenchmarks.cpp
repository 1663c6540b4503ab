// The player's own level load of a scene of 10,000 game objects (each with a Transform and a name,
// half of them children of the other half, all active), from an empty level: the operation queued
// as a script's single load queues it, then the player's wait for it, with the player's own sleeps.
// Beside it in the same run, the floor: the same objects read with ReadObject on the main thread,
// each awakened as it is read, without the loading thread. A second pair turns the waits into
// yields (an injected sleep stands for the loop's wait), which leaves the loading work alone.
//
// Every iteration runs both sides in alternating order (the machine is shared); the figures are
// the medians of the iterations, the ratio the median of their own ratios.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
const int kGameObjectCount = 10000;
// The scene file of level 1, and the same objects once more in a file of their own for the floor.
const char* const kObjectsLevelFile = "level0";
const char* const kFloorFile = "objects.assets";

Object& NewLevelManager(int classID)
{
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
    manager->Reset();
    return *manager;
}

// Pairs of a root and its child, each game object followed by its Transform, as a scene file
// keeps a hierarchy.
void AddObjects(SerializedFileWriter& writer, int file)
{
    char name[32];
    for (int pair = 0; pair < kGameObjectCount / 2; ++pair)
    {
        std::snprintf(name, sizeof(name), "Root %d", pair);
        Quarn::GameObject& root = NewGameObject(name);
        std::snprintf(name, sizeof(name), "Child %d", pair);
        Quarn::GameObject& child = NewGameObject(name, &root.GetComponentTransform());
        for (Quarn::GameObject* gameObject : {&root, &child})
        {
            writer.AddObject(file, *gameObject);
            writer.AddObject(file, gameObject->GetComponentTransform());
        }
    }
}

void WriteContent(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    AddGlobalManagers(writer, files);
    std::vector<Object*> build;
    Object::FindObjectsOfType(ClassID_BuildSettings, &build, false);
    static_cast<BuildSettings*>(build.at(0))->levels = {"Scenes/Empty.scene", "Scenes/Objects.scene"};
    AddScriptManager(writer, files);
    // Level 0, in "mainData": its render settings and nothing else.
    writer.AddObject(files.mainData, NewLevelManager(ClassID_RenderSettings));
    const int level = writer.AddFile(kObjectsLevelFile);
    writer.AddFile("sharedassets1.assets");
    writer.AddObject(level, NewLevelManager(ClassID_RenderSettings));
    AddObjects(writer, level);
    AddObjects(writer, writer.AddFile(kFloorFile));
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The game objects a level change replaces.
int CountSceneGameObjects()
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID_GameObject, &gameObjects, false);
    int count = 0;
    for (Object* object : gameObjects)
        count += object->IsPersistent() || object->IsDontSave() ? 0 : 1;
    return count;
}

void YieldingSleep(double)
{
    std::this_thread::yield();
}

struct Player
{
    Player()
    {
        const bool written = WriteDataFolder(folder / "Data", &WriteContent);
        RuntimeInitialize();
        log = new LogCapture();
        device = new NullGfxDevice();
        SetGfxDevice(device);
        // Off the machine's audio device: what is measured does not depend on one being there.
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_NOSOUND);
        started = written && PlayerInitEngineNoGraphics(folder / "Data", folder.Path()) && PlayerInitEngineGraphics();
        if (!started)
            return;
        PlayerLoadFirstLevel();
        int index = -1;
        started = GetLevelAndAssetPath("", 0, &emptyLevelPath, &emptyAssetPath, &index) &&
                  GetLevelAndAssetPath("", 1, &objectsLevelPath, &objectsAssetPath, &index) && CountSceneGameObjects() == 0;
    }

    // Application.LoadLevel's native path, as the player waits for it. Not inlined: profiles tell
    // the timed load from the way back by their callers.
    __attribute__((noinline)) bool LoadLevel(int index)
    {
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel(index == 0 ? emptyLevelPath : objectsLevelPath,
                                             index == 0 ? emptyAssetPath : objectsAssetPath, index, PreloadLevelOperation::kLoadLevel, true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        const bool done = operation->IsDone();
        operation->Release();
        return done && PlayerGetLoadedLevel() == index;
    }

    __attribute__((noinline)) bool LoadObjectsLevelOnly() { return LoadLevel(1); }
    __attribute__((noinline)) bool ReturnToEmptyLevel() { return LoadLevel(0); }

    // Timed: the load of the objects' level; then, untimed, its check and the way back to the
    // empty level.
    double LoadObjectsLevel(benchmark::State& state)
    {
        log->Clear();
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        const bool loaded = LoadObjectsLevelOnly();
        const double seconds = SecondsSince(start);
        const bool complete = loaded && CountSceneGameObjects() == kGameObjectCount && log->EntryCount() == 0;
        if ((!complete || !ReturnToEmptyLevel() || CountSceneGameObjects() != 0) && !state.error_occurred())
            state.SkipWithError("the level did not load cleanly");
        return seconds;
    }

    // Timed: every object of the floor file read on the main thread in the file's order (a read
    // that awakens a game object reads its Transform, and so on: later reads find them loaded).
    // Untimed: the objects go again.
    __attribute__((noinline)) double ReadFloorObjects(benchmark::State& state)
    {
        PersistentManager& manager = GetPersistentManager();
        std::vector<int> ids;
        for (int pathID = 1; pathID <= 2 * kGameObjectCount; ++pathID)
            ids.push_back(manager.GetInstanceIDFromPathAndFileID(kFloorFile, pathID));
        log->Clear();
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        int read = 0;
        for (int id : ids)
            read += manager.ReadObject(id) != nullptr ? 1 : 0;
        manager.UnloadStream(kFloorFile);
        const double seconds = SecondsSince(start);

        const bool complete = read == 2 * kGameObjectCount && log->EntryCount() == 0;
        for (int id : ids)
        {
            Object* object = Object::IDToPointerNoThreadCheck(id);
            if (object != nullptr && object->IsDerivedFrom(ClassID_GameObject) &&
                static_cast<Quarn::GameObject*>(object)->GetComponentTransform().GetParent() == nullptr)
                DestroyObjectHighLevel(object, false);
        }
        if (!complete && !state.error_occurred())
            state.SkipWithError("the floor's objects did not load cleanly");
        return seconds;
    }

    TempFolder folder;
    LogCapture* log = nullptr;
    NullGfxDevice* device = nullptr;
    bool started = false;
    std::string emptyLevelPath, emptyAssetPath, objectsLevelPath, objectsAssetPath;
};

Player& GetPlayer()
{
    static Player player;
    return player;
}

void RunAgainstFloor(benchmark::State& state, bool yieldingWaits)
{
    Player& player = GetPlayer();
    if (!player.started)
    {
        state.SkipWithError("the player did not start");
        return;
    }
    PreloadManager::SetSleepFunction(yieldingWaits ? &YieldingSleep : nullptr);
    std::vector<double> loads, floors, ratios;
    BenchmarkReport::RunPaired(state, {[&] { return player.LoadObjectsLevel(state); }, [&] { return player.ReadFloorObjects(state); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   loads.push_back(seconds.measured);
                                   floors.push_back(seconds.baseline);
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   state.SetIterationTime(seconds.measured);
                               });
    PreloadManager::SetSleepFunction(nullptr);
    const double load = BenchmarkReport::Median(loads);
    state.counters["load_ms"] = load * 1e3;
    state.counters["floor_ms"] = BenchmarkReport::Median(floors) * 1e3;
    state.counters["x_floor"] = BenchmarkReport::Median(ratios);
    state.counters["us_per_game_object"] = load * 1e6 / kGameObjectCount;
}

void BM_PlayerLevelLoadAgainstFloor(benchmark::State& state)
{
    RunAgainstFloor(state, false);
}

void BM_PlayerLevelLoadWithYieldingWaitsAgainstFloor(benchmark::State& state)
{
    RunAgainstFloor(state, true);
}

BENCHMARK(BM_PlayerLevelLoadAgainstFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_PlayerLevelLoadWithYieldingWaitsAgainstFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    const std::string name = "BM_PlayerLevelLoadAgainstFloor/manual_time";
    const double load = recorder.Counter(name, "load_ms");
    if (load > 0)
        std::printf("level load of %d game objects: %.1f ms, %.2f us per game object; floor %.1f ms\n", kGameObjectCount, load,
                    recorder.Counter(name, "us_per_game_object"), recorder.Counter(name, "floor_ms"));
    BenchmarkReport::PrintGoal("player level load / ReadObject floor", recorder.Counter(name, "x_floor"), 0.8, true);
    BenchmarkReport::PrintGoal("player level load, ms", load, 40.0, true);
    benchmark::Shutdown();
    return code;
}
