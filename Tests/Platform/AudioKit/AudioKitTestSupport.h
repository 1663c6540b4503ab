#pragma once

#include "Platform/AudioKit/AudioKit.h"

#include <string>
#include <vector>

// A mono 16-bit WAV file image of a sine wave.
std::vector<unsigned char> MakeSineWav(float frequency, int rate, int frames, float amplitude = 0.5F);
// A temporary file path of this process.
std::string TempPath(const char* name);
// Encodes a mono sine wave through libsndfile in the given major and sub format; empty when the
// library lacks the encoder.
std::vector<unsigned char> EncodeSine(int sfFormat, float frequency, int rate, int frames);
// Positive-going zero crossings per second of the left channel of interleaved stereo frames.
double MeasureFrequency(const std::vector<float>& stereo, int rate, size_t first = 0, size_t count = 0);
double LeftRms(const std::vector<float>& stereo, size_t first = 0, size_t count = 0);
// Index of the first frame whose left sample is not zero, or -1.
long FirstSoundingFrame(const std::vector<float>& stereo);

// A kit on the buffer output at 48 kHz stereo.
struct BufferKit
{
    AudioKit::System* system = nullptr;
    explicit BufferKit(int channels = 100);
    ~BufferKit();
    AudioKit::Sound* Sound(const std::vector<unsigned char>& bytes, unsigned mode = AudioKit::MODE_LOOP_OFF);
    AudioKit::Channel Play(AudioKit::Sound* sound, bool paused = false);
    std::vector<float> Pull(unsigned frames);
};
