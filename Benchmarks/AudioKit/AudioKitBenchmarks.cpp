// The mixer against a plain loop summing the same samples with the same gains: 32 unpitched 2D
// voices in 1024-frame blocks (goal: at most 1.5 times the plain loop), and 100 resampled 3D voices
// reported as a multiple of real time. Six effect units and a 3D reverb on one voice's 1024-frame
// block, against the same voice without them, as a fraction of the block's real-time length (goal:
// under 5 %).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/AudioKit/MixerVoices.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/AudioKit/AudioKit.h"

namespace
{
// Raw 16-bit mono samples of voice v, and the floats the mixer reads from them.
std::vector<int16_t> VoiceSamples(int v)
{
    // One 48000-frame loop. Voice frequencies are whole hertz, so each voice completes whole
    // cycles in it (voice 3, at 230 Hz, exactly 230) and the loop point has no jump.
    std::vector<int16_t> samples(kFrames);
    // kVoiceAmplitude times 32768 gives a peak of 8000, well inside the int16_t range, so the cast
    // cannot overflow.
    for (int i = 0; i < kFrames; ++i)
        samples[size_t(i)] =
            int16_t(std::lrint(kVoiceAmplitude * 32768.0 * std::sin(2.0 * M_PI * VoiceFrequency(v) * i / 48000.0)));
    return samples;
}

// A system on the buffer output with its voices already looping, so a benchmark has nothing left
// to do but pull blocks with mix(). channels[v] is voice v.
struct Kit
{
    AudioKit::System* system = nullptr;
    std::vector<AudioKit::Channel> channels;
    Kit(int voices, bool threeD)
    {
        AudioKit::System_Create(&system);
        system->setOutput(AudioKit::OUTPUT_BUFFER);
        system->init(128, 0, nullptr);
        for (int v = 0; v < voices; ++v)
        {
            std::vector<int16_t> samples = VoiceSamples(v);
            AudioKit::CreateSoundExInfo info;
            // The length is in bytes: 48000 samples of two bytes make 96000. Raw data has no
            // header, so the length, channel count, rate and format must all come from this
            // struct.
            info.length = unsigned(samples.size() * 2);
            info.numchannels = 1;
            // The samples are the same in both cases. Declaring them as 44.1 kHz is what makes the
            // 3D voices need resampling.
            info.defaultfrequency = threeD ? 44100 : 48000;
            info.format = AudioKit::SOUND_FORMAT_PCM16;
            AudioKit::Sound* sound = nullptr;
            unsigned mode = AudioKit::MODE_OPENMEMORY | AudioKit::MODE_OPENRAW | AudioKit::MODE_LOOP_NORMAL |
                            (threeD ? AudioKit::MODE_3D : AudioKit::MODE_2D);
            system->createSound(samples.data(), mode, &info, &sound);
            sound->setMode(AudioKit::MODE_LOOP_NORMAL);
            AudioKit::Channel channel;
            system->playSound(-1, sound, false, &channel);
            channel.setVolume(VoiceGain(v));
            if (threeD)
            {
                // The 100 voices fill a 10 by 10 grid, x from -5 to 4 and z from 1 to 10, with
                // speeds from 0 to 6 along negative z. Voice 37 sits at (2, 0, 4) and moves at -2.
                AudioKit::Vector position{float(v % 10) - 5.0F, 0, float(v / 10) + 1.0F}, velocity{0, 0, -float(v % 7)};
                channel.set3DAttributes(&position, &velocity);
                // The farthest grid corner is about 11.2 from the origin, so no voice there comes
                // near the maximum distance of 50.
                channel.set3DMinMaxDistance(1, 50);
            }
            channels.push_back(channel);
        }
    }
    ~Kit() { system->release(); }
};

void BM_Mixer32Voices2D(benchmark::State& state)
{
    Kit kit(kVoices, false);
    // Interleaved stereo: two floats per frame, 2048 for a block.
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        kit.system->mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // An item is one output frame, whatever the number of voices, so the rates of these benchmarks
    // compare directly.
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Mixer32Voices2D);

// The baseline does the least work that gives the mix: the samples are converted to floats before
// timing starts, and each block is then a gain and two additions per voice and frame.
void BM_PlainLoop32Voices2D(benchmark::State& state)
{
    std::vector<std::vector<float>> voices;
    for (int v = 0; v < kVoices; ++v)
    {
        std::vector<int16_t> samples = VoiceSamples(v);
        std::vector<float> floats(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            floats[i] = samples[i] / 32768.0F;
        voices.push_back(floats);
    }
    std::vector<float> out(kBlock * 2);
    // One position serves every voice, because they all start together and have the same length.
    size_t position = 0;
    for (auto _ : state)
    {
        // The voices are added into the buffer, so without clearing it each block would pile onto
        // the last.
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
                // 48000 is not a multiple of 1024, so a block can cross the loop point. The block
                // starting at 47104 wraps after 896 frames and ends at 128, the value the modulo
                // below gives for the next one.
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

void BM_Mixer100Resampled3DVoices(benchmark::State& state)
{
    Kit kit(kVoices3D, true);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        // The update is timed with the mix, so the figure covers both.
        kit.system->update();
        kit.system->mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_Mixer100Resampled3DVoices);

// One looping voice; with effects, it plays through a group carrying the six built-in units and
// sends into an active reverb whose minimum distance holds the listener.
void MixOneVoice(benchmark::State& state, bool effects)
{
    // Declared first and so destroyed last: the units and the reverb are released at the end of
    // the function, before the system they came from.
    Kit kit(1, false);
    std::vector<AudioKit::DSP*> units;
    AudioKit::Reverb* reverb = nullptr;
    if (effects)
    {
        AudioKit::ChannelGroup* group = nullptr;
        kit.system->createChannelGroup("fx", &group);
        for (AudioKit::DSPType type : {AudioKit::DSP_TYPE_LOWPASS, AudioKit::DSP_TYPE_HIGHPASS, AudioKit::DSP_TYPE_ECHO,
                                       AudioKit::DSP_TYPE_DISTORTION, AudioKit::DSP_TYPE_CHORUS, AudioKit::DSP_TYPE_SFXREVERB})
        {
            AudioKit::DSP* dsp = nullptr;
            kit.system->createDSPByType(type, &dsp);
            group->addDSP(dsp);
            units.push_back(dsp);
        }
        kit.channels[0].setChannelGroup(group);
        kit.system->createReverb(&reverb);
        AudioKit::Vector at{0, 0, 0};
        reverb->set3DAttributes(&at, 10, 15);
        reverb->setActive(true);
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        kit.system->mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    // In the dry run the list is empty and the reverb null, so neither cleanup step does anything.
    for (AudioKit::DSP* dsp : units)
        dsp->release();
    if (reverb)
        reverb->release();
}

void BM_OneVoiceSixEffectsAndReverb(benchmark::State& state)
{
    MixOneVoice(state, true);
}
BENCHMARK(BM_OneVoiceSixEffectsAndReverb);

void BM_OneVoiceDry(benchmark::State& state)
{
    MixOneVoice(state, false);
}
BENCHMARK(BM_OneVoiceDry);

} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("32 voices, mixer / plain loop", recorder.Ratio("BM_Mixer32Voices2D", "BM_PlainLoop32Voices2D"), 1.5, true);
    // The source benchmarks are registered in AudioSourceBenchmarks.cpp and found by name, so
    // renaming one means changing the string here too.
    BenchmarkReport::PrintGoal("32 sources playing clips, engine / plain loop",
                               recorder.Ratio("BM_Sources32Voices2D", "BM_PlainLoop32Voices2D"), 1.5, true);
    const char* const realTime[][2] = {{"BM_Mixer100Resampled3DVoices", "100 resampled 3D voices"},
                                       {"BM_Sources100Resampled3D", "100 resampled 3D sources playing clips"}};
    // Times are in nanoseconds. A block lasts 1024 / 48000 s, about 21.3 ms, so one mixed in 0.5
    // ms is reported as about 42.7 times real time. The test against zero also guards the
    // division.
    for (const auto& [name, text] : realTime)
        if (const double seconds = recorder.RealTime(name) * 1e-9; seconds > 0)
            std::printf("%s: %.1f times real time\n", text, (double(kBlock) / 48000.0) / seconds);
    // Subtracting the dry voice leaves the cost of the effects alone. With 900000 ns against 20000
    // ns, the difference of 0.88 ms is about 0.041 of a block, under the 0.05 goal.
    const double effects = recorder.RealTime("BM_OneVoiceSixEffectsAndReverb") - recorder.RealTime("BM_OneVoiceDry");
    if (recorder.RealTime("BM_OneVoiceDry") > 0)
        BenchmarkReport::PrintGoal("six effects and a reverb, fraction of the block's real-time length",
                                   effects * 1e-9 / (double(kBlock) / 48000.0), 0.05, true);
    benchmark::Shutdown();
    // The code was fixed before the goals were printed, so a missed goal does not change it.
    return code;
}
