// One player-loop iteration (an empty scene, the device without a graphics API, every hook slot
// empty) against 28 reads of the monotonic clock in the same run: the baseline of every later
// frame cost.

#include <benchmark/benchmark.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
struct Player
{
    Player()
    {
        const bool written = WriteDataFolder(folder / "Data", [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
        });
        RuntimeInitialize();
        log = new LogCapture();
        device = new NullGfxDevice();
        SetGfxDevice(device);
        // Off the machine's audio device: what is measured does not depend on one being there.
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_NOSOUND);
        started = written && PlayerInitEngineNoGraphics(folder / "Data", folder.Path()) && PlayerInitEngineGraphics();
        if (started)
            PlayerLoadFirstLevel();
    }
    TempFolder folder;
    LogCapture* log = nullptr;
    NullGfxDevice* device = nullptr;
    bool started = false;
};

Player& GetPlayer()
{
    static Player player;
    return player;
}

void BM_PlayerLoopIteration(benchmark::State& state)
{
    if (!GetPlayer().started)
    {
        state.SkipWithError("the player did not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerLoop());
}
BENCHMARK(BM_PlayerLoopIteration);

void BM_MonotonicClockReads28(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < 28; ++i)
            benchmark::DoNotOptimize(GetProfileTicks());
}
BENCHMARK(BM_MonotonicClockReads28);
} // namespace
