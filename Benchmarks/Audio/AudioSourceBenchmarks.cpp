// Audio sources playing clips through the engine, one manager update and one 1024-frame block per
// iteration: 32 unpitched 2D voices against a plain loop summing the same samples with the same
// gains (goal: at most 1.5 times the plain loop), and 100 resampled 3D voices around a listener,
// reported as a multiple of real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
constexpr int kVoices = 32;
constexpr int kVoices3D = 100;
constexpr unsigned kBlock = 1024;
// One second at 48 kHz. The voice frequencies are whole numbers of hertz, so each plain table
// holds whole cycles and wraps without a jump.
constexpr int kFrames = 48000;

// Used by the engine scene and the plain loop alike, as is VoiceGain; a change here keeps the two
// sides on the same signal.
float VoiceFrequency(int v)
{
    return 200.0F + 10.0F * float(v);
}

float VoiceGain(int v)
{
    return 0.2F + 0.02F * float(v);
}

// The engine with a manager on the buffer output and one looping source per voice.
class SourceScene
{
public:
    SourceScene(int voices, bool threeD)
    {
        // The order matters: the output is chosen before the manager wakes up, and the manager is
        // registered before any clip or source is created.
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_BUFFER);
        EnsureTestTimeManager();
        m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID_AudioManager, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (threeD)
            AddComponentOfClass(NewGameObject("listener"), ClassID_AudioListener);
        for (int v = 0; v < voices; ++v)
        {
            // 3D voices are resampled from 44.1 kHz.
            const int rate = threeD ? 44100 : 48000;
            std::vector<unsigned char> wav = MakeSineWav(VoiceFrequency(v), rate, rate);
            AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked));
            clip->SetAudioData(wav.data(), unsigned(wav.size()), threeD, false, 0, false, AudioKit::SOUND_TYPE_WAV,
                               AudioKit::SOUND_FORMAT_PCM16);
            Quarn::GameObject& object = NewGameObject("voice");
            // Rows of ten in front of the origin, x from -5 to 4 and z from 1 to 10: voice 37 sits
            // at (2, 0, 4). The farthest is about 11.2 units from the origin, well inside the
            // maximum distance of 50 set below.
            if (threeD)
                object.GetComponentTransform().SetPosition(Vector3f(float(v % 10) - 5.0F, 0, float(v / 10) + 1.0F));
            AudioSource& source = AddComponentOfClass<AudioSource>(object, ClassID_AudioSource);
            source.SetAudioClip(clip);
            // Without looping, voices would fall silent when their clips end and later blocks
            // would measure less work.
            source.SetLoop(true);
            source.SetVolume(VoiceGain(v));
            source.SetMaxDistance(50);
            source.Play();
        }
        // Runs the first update after the sources start here, outside the timed loop.
        m_Manager->Update();
    }
    ~SourceScene() { AudioManager::SetOutputOverride(AudioKit::OUTPUT_AUTODETECT); }

    // Writes kBlock interleaved stereo frames, so out must have room for 2048 floats.
    void Block(float* out)
    {
        m_Manager->Update();
        m_Manager->GetFMODSystem()->mix(out, kBlock);
    }

private:
    AudioManager* m_Manager;
};

void BM_Sources32Voices2D(benchmark::State& state)
{
    // Declared before the scene so that it exists when the scene creates its objects and is
    // destroyed after it.
    ScopedEngine engine;
    SourceScene scene(kVoices, false);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        scene.Block(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Items are frames, so the reported items per second compare directly with the 48000 of real
    // time.
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Sources32Voices2D);

void BM_PlainLoop32Voices2D(benchmark::State& state)
{
    std::vector<std::vector<float>> voices;
    for (int v = 0; v < kVoices; ++v)
    {
        // The sines are computed before the timed loop, leaving only the summing to be measured.
        // The peak is 0.5: voice 0 at 200 Hz reaches it at sample 60, a quarter cycle.
        std::vector<float> floats(kFrames);
        for (int i = 0; i < kFrames; ++i)
            floats[size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * VoiceFrequency(v) * i / 48000.0));
        voices.push_back(floats);
    }
    std::vector<float> out(kBlock * 2);
    // One read position serves all voices because their tables have equal length.
    size_t position = 0;
    for (auto _ : state)
    {
        // The voices add into the buffer, so the previous block must be cleared first.
        std::fill(out.begin(), out.end(), 0.0F);
        for (int v = 0; v < kVoices; ++v)
        {
            const float gain = VoiceGain(v);
            const float* d = voices[size_t(v)].data();
            size_t p = position;
            for (unsigned i = 0; i < kBlock; ++i)
            {
                out[2 * i] += d[p] * gain;
                out[2 * i + 1] += d[p] * gain;
                // 48000 is not a multiple of 1024, so a block can cross the end of the table. The
                // one starting at 47104 wraps after 896 frames, and the next starts at 128, as the
                // modulo below gives.
                if (++p == size_t(kFrames))
                    p = 0;
            }
        }
        position = (position + kBlock) % size_t(kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PlainLoop32Voices2D);

void BM_Sources100Resampled3D(benchmark::State& state)
{
    ScopedEngine engine;
    SourceScene scene(kVoices3D, true);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        scene.Block(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Sources100Resampled3D);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Keeps plain runs and the mean of repetitions, a later entry replacing an earlier one of
        // the same function. The factor 1e-9 relies on the benchmarks keeping the default unit of
        // nanoseconds.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                m_Seconds[run.run_name.function_name] = run.GetAdjustedRealTime() * 1e-9;
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto sources = m_Seconds.find("BM_Sources32Voices2D");
        auto plain = m_Seconds.find("BM_PlainLoop32Voices2D");
        // A filtered run may lack either benchmark, in which case no ratio is printed. A ratio of
        // exactly 1.5 counts as met.
        if (sources != m_Seconds.end() && plain != m_Seconds.end() && plain->second > 0)
        {
            double ratio = sources->second / plain->second;
            std::printf("32 sources, engine / plain loop: %.2f (goal: at most 1.5) %s\n", ratio, ratio <= 1.5 ? "met" : "NOT MET");
        }
        // A block lasts 1024 / 48000 s, about 21.3 ms; mixing it in 2 ms would print 10.7.
        auto voices3D = m_Seconds.find("BM_Sources100Resampled3D");
        if (voices3D != m_Seconds.end() && voices3D->second > 0)
            std::printf("100 resampled 3D sources: %.1f times real time\n", (double(kBlock) / 48000.0) / voices3D->second);
    }

private:
    std::map<std::string, double> m_Seconds;
};
} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of the arguments. The exit code stays 0 whether or not the
    // goal is met.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
