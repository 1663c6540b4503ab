/*
 * Writes float samples to a 16-bit PCM WAV file. Opening writes a header with zero sizes, each
 * write appends samples and adds to the frame count, and closing rewrites the header from that
 * count. Until then the sizes on disk read as empty.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
void PutU32(std::FILE* f, uint32_t v)
{
    unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void PutU16(std::FILE* f, uint16_t v)
{
    unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

// 16-bit PCM; the sizes are patched when the file is closed.
void WriteHeader(std::FILE* f, int channels, int rate, uint32_t frames)
{
    uint32_t dataBytes = frames * uint32_t(channels) * 2;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 100 stereo frames give 400 data bytes and
    // 436 here.
    PutU32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    PutU32(f, 16);
    PutU16(f, 1);
    PutU16(f, uint16_t(channels));
    PutU32(f, uint32_t(rate));
    PutU32(f, uint32_t(rate) * uint32_t(channels) * 2);
    PutU16(f, uint16_t(channels * 2));
    PutU16(f, 16);
    std::fwrite("data", 1, 4, f);
    PutU32(f, dataBytes);
}
} // namespace

bool WavWriter::open(const std::string& path, int channelCount, int sampleRate)
{
    // Finishes a file still open, while its channels, rate and count are intact.
    close();
    file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    channels = channelCount;
    rate = sampleRate;
    frames = 0;
    WriteHeader(file, channels, rate, 0);
    return true;
}

void WavWriter::write(const float* data, unsigned frameCount)
{
    if (!file)
        return;
    for (size_t i = 0; i < size_t(frameCount) * size_t(channels); ++i)
    {
        float v = std::clamp(data[i], -1.0F, 1.0F);
        // Scaling by 32767 keeps both ends in range: -1.0 becomes -32767.
        PutU16(file, uint16_t(int16_t(std::lrint(v * 32767.0F))));
    }
    frames += frameCount;
}

void WavWriter::close()
{
    if (!file)
        return;
    // The header's length is fixed, so rewriting it leaves the samples untouched.
    std::fseek(file, 0, SEEK_SET);
    WriteHeader(file, channels, rate, frames);
    std::fclose(file);
    file = nullptr;
}
} // namespace AudioKit
