/*
 * Builds the inputs, measurements and fixture that the audio tests share. Two encoders produce a
 * mono sine as the bytes of a sound file, one written by hand as WAV and one sent through
 * libsndfile and a temporary file. BufferKit hands such bytes to a System on the buffer output,
 * starts them, and pulls the mix as interleaved stereo floats. The measuring functions then reduce
 * those floats to a frequency, a level or a start frame, and they read the left channel alone.
 */
#include "Tests/Platform/AudioKit/AudioKitTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

std::vector<unsigned char> MakeSineWav(float frequency, int rate, int frames, float amplitude)
{
    std::vector<unsigned char> out;
    // WAV fields are little-endian, so the low byte is pushed first on a host of either byte
    // order.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    uint32_t dataBytes = uint32_t(frames) * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes. For 48000
    // frames the data takes 96000 bytes and this field holds 96036.
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk in order: 16 bytes long, PCM, one channel, sample rate, bytes per second, 2
    // bytes per frame, 16 bits per sample.
    u32(16); u16(1); u16(1); u32(uint32_t(rate)); u32(uint32_t(rate) * 2); u16(2); u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    // Amplitude must stay within 1, or the scaled value leaves the int16_t range. At 0.5 the peaks
    // lie near 16384.
    for (int i = 0; i < frames; ++i)
        u16(uint16_t(int16_t(std::lrint(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate)))));
    return out;
}

std::string TempPath(const char* name)
{
    // The process id keeps test processes running at the same time apart. Within one process the
    // same name gives the same path.
    return ::testing::TempDir() + "audiokit-" + std::to_string(getpid()) + "-" + name;
}

std::vector<unsigned char> EncodeSine(int sfFormat, float frequency, int rate, int frames)
{
    std::string path = TempPath("encode.bin");
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = sfFormat;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // The encoder is absent or the file could not be opened. The empty vector lets the caller tell
    // this from a finished encoding.
    if (!f)
        return {};
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = 0.5F * float(std::sin(2.0 * M_PI * frequency * i / rate));
    sf_writef_float(f, samples.data(), frames);
    // Closing completes the file, so it has to come before the bytes are read back.
    sf_close(f);
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

double MeasureFrequency(const std::vector<float>& stereo, int rate, size_t first, size_t count)
{
    size_t frames = stereo.size() / 2;
    // A count of 0 means everything from first to the end.
    if (count == 0)
        count = frames - first;
    int crossings = 0;
    // Each step compares a frame with the one before it, hence the start at first + 1. A 440 Hz
    // sine that starts at zero gives 440 crossings in 48000 frames, which is 440 at a rate of
    // 48000.
    for (size_t i = first + 1; i < first + count; ++i)
        if (stereo[2 * (i - 1)] <= 0 && stereo[2 * i] > 0)
            ++crossings;
    return crossings * double(rate) / double(count);
}

double LeftRms(const std::vector<float>& stereo, size_t first, size_t count)
{
    size_t frames = stereo.size() / 2;
    if (count == 0)
        count = frames - first;
    double sum = 0;
    for (size_t i = first; i < first + count; ++i)
        sum += double(stereo[2 * i]) * stereo[2 * i];
    return std::sqrt(sum / double(count));
}

long FirstSoundingFrame(const std::vector<float>& stereo)
{
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[2 * i] != 0)
            return long(i);
    return -1;
}

BufferKit::BufferKit(int channels)
{
    EXPECT_EQ(AudioKit::OK, AudioKit::System_Create(&system));
    EXPECT_EQ(AudioKit::OK, system->setOutput(AudioKit::OUTPUT_BUFFER));
    EXPECT_EQ(AudioKit::OK, system->init(channels, AudioKit::INIT_NORMAL, nullptr));
}

BufferKit::~BufferKit()
{
    // The injected failures and the driver list live outside the System object. Resetting them
    // here keeps them from reaching the next test.
    system->release();
    AudioKit::ClearInjectedFailures();
    AudioKit::ResetDriverList();
}

AudioKit::Sound* BufferKit::Sound(const std::vector<unsigned char>& bytes, unsigned mode)
{
    AudioKit::CreateSoundExInfo info;
    // The bytes are passed as a bare pointer, so the length has to travel in the info.
    info.length = unsigned(bytes.size());
    AudioKit::Sound* sound = nullptr;
    EXPECT_EQ(AudioKit::OK, system->createSound(bytes.data(), mode | AudioKit::MODE_OPENMEMORY, &info, &sound));
    return sound;
}

AudioKit::Channel BufferKit::Play(AudioKit::Sound* sound, bool paused)
{
    AudioKit::Channel channel;
    // Index -1 leaves the choice of voice to the kit.
    EXPECT_EQ(AudioKit::OK, system->playSound(-1, sound, paused, &channel));
    return channel;
}

std::vector<float> BufferKit::Pull(unsigned frames)
{
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_EQ(AudioKit::OK, system->mix(out.data(), frames));
    return out;
}

// libsndfile keeps the Vorbis header state of an Ogg stream cut inside its headers: a leak of the
// library's own, not of the kit.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_info_init\n";
}
