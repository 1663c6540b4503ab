// A clip whose samples come from script: the kit's read hook filling stereo blocks (the size of the
// shared script sample array: the mixer buffer times the larger channel count) on an audio
// thread (the thread's attach, the shared script sample array, the clip's entry point, the
// reader delegate and the copy out of the array all included) against the simplest native generator
// writing the same samples on the same kind of thread, paired in every iteration. "x_engine" is the
// median of the iterations' ratios; nothing may be allocated per block, on the engine's heap or the
// script heap. BM_AttachFloor times the floor of that data flow: the native generator with only the
// thread's attach for each block around it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kBlocks = 64;

// The script's reader: a square wave, as a game's generator would compute it.
class SquareWave : public System::Object
{
    OXBIND_CLASS(SquareWave, System::Object)
public:
    void Read(Oxbind::Ref<Oxbind::Array<float>> data)
    {
        Oxbind::Array<float>& samples = *data;
        const int32_t length = samples.get_Length();
        for (int32_t i = 0; i + 1 < length; i += 2)
        {
            const float value = ((phase++ >> 6) & 1) != 0 ? 0.25f : -0.25f;
            samples[i] = value;
            samples[i + 1] = value;
        }
    }
    uint32_t phase = 0;
};

class Anchor : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Anchor, QuarnEngine::MonoBehaviour)
};
} // namespace

OXBIND_DEFINE_CLASS(, SquareWave)
void SquareWave::Bind(Oxbind::ClassBuilder<SquareWave>& c)
{
    c.Method("Read", &SquareWave::Read);
}
OXBIND_DEFINE_CLASS(, Anchor)
void Anchor::Bind(Oxbind::ClassBuilder<Anchor>&) {}

namespace
{
void NativeSquareWave(float* samples, unsigned count, uint32_t& phase)
{
    for (unsigned i = 0; i + 1 < count; i += 2)
    {
        const float value = ((phase++ >> 6) & 1) != 0 ? 0.25f : -0.25f;
        samples[i] = value;
        samples[i + 1] = value;
    }
}

struct Scene
{
    Scene()
    {
        BuildScriptedGameObjects(Anchor::StaticClass(), 1);
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_BUFFER);
        manager = static_cast<AudioManager*>(Object::Produce(ClassID_AudioManager, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kAudioManager, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        clip = static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked));
        if (manager->GetFMODSystem() == nullptr || !clip->CreateUserSound(48000, 2, 48000, false, true))
        {
            std::fprintf(stderr, "no script-fed clip\n");
            std::abort();
        }
        Oxbind::Ref<SquareWave> wave = Oxbind::New<SquareWave>();
        keep = Oxbind::Handle<SquareWave>(wave);
        auto* script = reinterpret_cast<QuarnEngine::AudioClip*>(Scripting::ScriptingWrapperFor(clip));
        script->m_PCMReaderCallback = Oxbind::NewDelegate<QuarnEngine::AudioClip::PCMReaderCallback>(wave, &SquareWave::Read);
        // The kit reads blocks the size of the shared script sample array (the clip sizes them so).
        unsigned length = 0;
        int buffers = 0, rate = 0, outputChannels = 0, inputChannels = 0;
        manager->GetFMODSystem()->getDSPBufferSize(&length, &buffers);
        manager->GetFMODSystem()->getSoftwareFormat(&rate, &outputChannels, &inputChannels);
        block.resize(size_t(length) * size_t(std::max(outputChannels, inputChannels)));
    }
    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
    Oxbind::Handle<SquareWave> keep;
    std::vector<float> block;
};

using Clock = std::chrono::steady_clock;

// Runs the blocks on a thread of its own, which times itself (its start is not timed).
template<class F>
double OnAudioThread(F&& work)
{
    double seconds = 0;
    std::thread audio([&] {
        const Clock::time_point start = Clock::now();
        work();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    });
    audio.join();
    return seconds;
}

// The baseline of both benchmarks: the native generator alone on its audio thread.
double NativeBlocks(Scene& scene, uint32_t& phase)
{
    return OnAudioThread([&] {
        for (int b = 0; b < kBlocks; ++b)
            NativeSquareWave(scene.block.data(), unsigned(scene.block.size()), phase);
        benchmark::DoNotOptimize(scene.block.data());
    });
}

// A measured side: the collector stays off while the audio thread runs, as it would between two
// frames; adds what the script heap grew by.
template<class F>
double WithCollectorOff(uint64_t& scriptBytes, F&& work)
{
    GC_disable();
    const size_t before = GC_get_total_bytes();
    const double seconds = OnAudioThread(work);
    scriptBytes += GC_get_total_bytes() - before;
    GC_enable();
    return seconds;
}

// Both sides in every iteration, each iteration timed by its measured side; the median of the ratios.
double PairedMedianRatio(benchmark::State& state, const BenchmarkReport::PairedSides& sides)
{
    std::vector<double> ratios;
    ratios.reserve(size_t(state.max_iterations));
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    return BenchmarkReport::Median(ratios);
}

void BM_ScriptReaderFillsBlocks(benchmark::State& state)
{
    static Scene* scene = new Scene();
    uint64_t heapAllocations = 0, scriptBytes = 0;
    uint32_t nativePhase = 0;
    const unsigned bytes = unsigned(scene->block.size() * sizeof(float));
    AudioKit::Sound* sound = scene->clip->GetSound();
    BenchmarkReport::PairedSides sides(
        [&] {
            return WithCollectorOff(scriptBytes, [&] {
                const uint64_t before = GetThreadHeapAllocationCount();
                for (int b = 0; b < kBlocks; ++b)
                    AudioClip::ScriptPCMReadCallback(sound, scene->block.data(), bytes);
                heapAllocations += GetThreadHeapAllocationCount() - before;
            });
        },
        [&] { return NativeBlocks(*scene, nativePhase); });
    const double ratio = PairedMedianRatio(state, sides);
    const double blocks = double(state.iterations()) * kBlocks;
    state.SetItemsProcessed(int64_t(blocks));
    state.counters["x_engine"] = ratio;
    state.counters["heap_allocations_per_block"] = double(heapAllocations) / blocks;
    state.counters["script_heap_bytes_per_block"] = double(scriptBytes) / blocks;
    state.counters["goal"] = 3.0;
}
// The floor of the prescribed data flow: the same native generator, with only the thread's attach
// to the run time for each block around it (and the collector's thread record it makes and drops).
void BM_AttachFloor(benchmark::State& state)
{
    static Scene* scene = new Scene();
    uint64_t scriptBytes = 0;
    uint32_t phase = 0, nativePhase = 0;
    ScriptingDomain* domain = scripting_domain_get();
    BenchmarkReport::PairedSides sides(
        [&] {
            return WithCollectorOff(scriptBytes, [&] {
                for (int b = 0; b < kBlocks; ++b)
                {
                    ScopedThreadAttach attach(domain);
                    NativeSquareWave(scene->block.data(), unsigned(scene->block.size()), phase);
                }
                benchmark::DoNotOptimize(scene->block.data());
            });
        },
        [&] { return NativeBlocks(*scene, nativePhase); });
    state.counters["x_engine"] = PairedMedianRatio(state, sides);
    state.counters["script_heap_bytes_per_block"] = double(scriptBytes) / (double(state.iterations()) * kBlocks);
}
BENCHMARK(BM_AttachFloor)->UseManualTime()->Iterations(400)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ScriptReaderFillsBlocks)->UseManualTime()->Iterations(400)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    const char* name = "BM_ScriptReaderFillsBlocks/manual_time";
    BenchmarkReport::PrintGoal("a script reader filling stereo blocks on the audio thread / a native generator",
                               recorder.Counter(name, "x_engine"), 3, true);
    std::printf("heap allocations per block: %.3g, script heap bytes per block: %.3g\n",
                recorder.Counter(name, "heap_allocations_per_block"), recorder.Counter(name, "script_heap_bytes_per_block"));
    const char* floor = "BM_AttachFloor/manual_time";
    BenchmarkReport::PrintGoal("floor: the native generator with the thread attached for each block / the native generator",
                               recorder.Counter(floor, "x_engine"), 3, true);
    std::printf("floor's script heap bytes per block (the collector's thread record): %.3g\n",
                recorder.Counter(floor, "script_heap_bytes_per_block"));
    benchmark::Shutdown();
    return code;
}
