// Audio sources playing clips through the engine, one manager update and one 1024-frame block per
// iteration: the voices of the mixer benchmarks (the same samples and gains), played by sources.
#include <benchmark/benchmark.h>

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

#include "Benchmarks/AudioKit/MixerVoices.h"

namespace
{
// The engine with a manager on the buffer output and one looping source per voice.
class SourceScene
{
public:
    // The output override is set before the manager is produced and awakened, and the manager is
    // registered in the context before it awakes. The sources come last, since they play through
    // it.
    SourceScene(int voices, bool threeD)
    {
        AudioManager::SetOutputOverride(AudioKit::OUTPUT_BUFFER);
        EnsureTestTimeManager();
        m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID_AudioManager, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kAudioManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The 2D scene gets no listener, as its voices have no position.
        if (threeD)
            AddComponentOfClass(NewGameObject("listener"), ClassID_AudioListener);
        for (int v = 0; v < voices; ++v)
        {
            // 3D voices are resampled from 44.1 kHz.
            const int rate = threeD ? 44100 : 48000;
            std::vector<unsigned char> wav = MakeSineWav(VoiceFrequency(v), rate, rate, kVoiceAmplitude);
            AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked));
            clip->SetAudioData(wav.data(), unsigned(wav.size()), threeD, false, 0, false, AudioKit::SOUND_TYPE_WAV,
                               AudioKit::SOUND_FORMAT_PCM16);
            Quarn::GameObject& object = NewGameObject("voice");
            // The same grid as the mixer benchmark's 3D voices, but the sources are given no
            // velocity.
            if (threeD)
                object.GetComponentTransform().SetPosition(Vector3f(float(v % 10) - 5.0F, 0, float(v / 10) + 1.0F));
            AudioSource& source = AddComponentOfClass<AudioSource>(object, ClassID_AudioSource);
            source.SetAudioClip(clip);
            source.SetLoop(true);
            source.SetVolume(VoiceGain(v));
            source.SetMaxDistance(50);
            // Clip, loop, volume and distance are all set before playback starts.
            source.Play();
        }
        // A first update here keeps the work of starting the sources out of the first timed block.
        m_Manager->Update();
    }
    // The override is static and would outlast the scene, so it is put back for whatever runs next
    // in the process.
    ~SourceScene() { AudioManager::SetOutputOverride(AudioKit::OUTPUT_AUTODETECT); }

    // One timed step: the manager's update, then the mix. The buffer must hold two floats per
    // frame, 2 * kBlock in all.
    void Block(float* out)
    {
        m_Manager->Update();
        m_Manager->GetFMODSystem()->mix(out, kBlock);
    }

private:
    AudioManager* m_Manager;
};

void RunSourceBlocks(benchmark::State& state, int voices, bool threeD)
{
    // The engine must exist before the scene produces objects. Being declared first, it is also
    // destroyed after the scene.
    ScopedEngine engine;
    SourceScene scene(voices, threeD);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        scene.Block(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// The main function in AudioKitBenchmarks.cpp divides this time by that of the plain loop over the
// same 32 voices.
void BM_Sources32Voices2D(benchmark::State& state)
{
    RunSourceBlocks(state, kVoices, false);
}
BENCHMARK(BM_Sources32Voices2D);

// Reported as a multiple of real time, next to the 100 voices played straight on the mixer.
void BM_Sources100Resampled3D(benchmark::State& state)
{
    RunSourceBlocks(state, kVoices3D, true);
}
BENCHMARK(BM_Sources100Resampled3D);
} // namespace
