#pragma once

// The kit's shared state: voices, groups, sounds, the clock and the output. Only the kit's own
// sources include it.

#include "Platform/AudioKit/AudioKit.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace AudioKit
{
struct Voice
{
    bool active = false;
    unsigned generation = 1;
    Sound* sound = nullptr;
    DSP* generator = nullptr;  // a unit played as the voice's source instead of a sound
    double position = 0;  // frames into the sound
    bool paused = false;
    float volume = 1, frequency = 48000, pan = 0;
    bool mute = false;
    int priority = 128;
    unsigned mode = 0;
    int loopCount = -1;
    uint64_t delayStart = 0;
    ChannelGroup* group = nullptr;
    Vector position3D, velocity3D;
    float minDistance = 1, maxDistance = 10000;
    float panLevel = 1, spread = 0, dopplerLevel = 1, lowPassGain = 1;
    float coneInside = 360, coneOutside = 360, coneOutsideVolume = 1;
    Vector coneOrientation{0, 0, 1};
    ReverbChannelProperties reverb;
    // Worked out by System::update for 3D voices.
    float attenuation = 1, coneGain = 1, dopplerPitch = 1, pan3D = 0;
    float lowPassState[2] = {0, 0};
    void* userData = nullptr;
};

// Back ends, chosen by OutputType.
struct OutputBackend
{
    virtual ~OutputBackend() = default;
    virtual Result start(System& system) = 0;
    virtual void stop() = 0;
    // Why the last start failed, in the device layer's words.
    virtual std::string failure() const { return std::string(); }
};
OutputBackend* CreateNullOutput();
OutputBackend* CreateSDL2Output();
// A WAV file written frame by frame; the header is completed on close.
struct WavWriter
{
    std::FILE* file = nullptr;
    uint32_t frames = 0;
    int channels = 2, rate = 48000;
    bool open(const std::string& path, int channelCount, int sampleRate);
    void write(const float* data, unsigned frameCount);
    void close();
};

// A Schroeder reverb: four damped combs into two all-passes, mono in, the same tail to every channel.
struct ReverbCore
{
    std::vector<float> combs[4], allpasses[2];
    size_t combPos[4] = {}, allpassPos[2] = {};
    float combDamp[4] = {};
    float feedback[4] = {};
    float damping = 0, gain = 0;
    int rate = 0;
    void Configure(int sampleRate, float decayTime, float decayHFRatio, float wetGain);
    float Tick(float input);
};

struct SystemState
{
    std::recursive_mutex mutex;
    std::vector<Voice> voices;
    std::vector<Sound*> sounds;
    std::vector<ChannelGroup*> groups;
    ChannelGroup* master = nullptr;
    bool initialised = false;
    OutputType output = OUTPUT_AUTODETECT;
    OutputType activeOutput = OUTPUT_AUTODETECT; // what autodetect chose, while initialised
    std::string outputFile;
    int driver = 0;
    int rate = 48000;
    int outputChannels = 2;
    unsigned dspLength = 1024;
    int dspBuffers = 4;
    unsigned streamBufferSize = 16384;
    int speakerMode = 2;
    uint64_t clock = 0;
    SystemCallback callback = nullptr;
    RolloffCallback rolloffCallback = nullptr;
    float dopplerScale = 1, distanceFactor = 1, rolloffScale = 1;
    Vector listenerPosition, listenerVelocity, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};
    const void* extraDriverData = nullptr;
    int initMaxChannels = 0;
    unsigned initFlags = 0;
    void* userData = nullptr;
    OutputBackend* backend = nullptr;
    WavWriter wav;
    std::vector<float> scratch;
    std::vector<DSP*> dsps;
    std::vector<Reverb*> reverbs;
    ReverbCore reverbBus;
    std::vector<float> reverbSend;
    std::vector<std::pair<int, ChannelGroup*>> effectGroups;
};

Voice* FindVoice(System* system, int index, unsigned generation);
// Mixes frames into out (interleaved, output channel count) and advances the clock; the caller
// holds the state's lock.
void MixLocked(SystemState& state, float* out, unsigned frames);
// Decodes bytes into the sound; ERR_FORMAT for anything unrecognised.
Result DecodeSound(Sound& sound, const unsigned char* data, size_t size, unsigned mode, const CreateSoundExInfo* info);
Result TakeInjectedFailure(const char* operation);
} // namespace AudioKit
