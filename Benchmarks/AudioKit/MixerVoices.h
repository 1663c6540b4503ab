#pragma once

// The voices the mixer benchmarks play: 32 unpitched 2D voices (each a sine of its own frequency
// and gain) in 1024-frame blocks, and 100 resampled 3D voices.

constexpr int kVoices = 32;
constexpr int kVoices3D = 100;
constexpr unsigned kBlock = 1024;
constexpr int kFrames = 48000;
constexpr float kVoiceAmplitude = 8000.0F / 32768.0F;

inline float VoiceFrequency(int v)
{
    return 200.0F + 10.0F * float(v);
}

inline float VoiceGain(int v)
{
    return 0.2F + 0.02F * float(v);
}
