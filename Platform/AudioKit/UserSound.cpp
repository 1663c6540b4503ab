// User sounds: samples that a read callback gives instead of decoded bytes. A sample is read whole
// when it is made; a stream keeps one block and reads the next on the mixer thread as it plays.

#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
constexpr unsigned kDefaultBlockFrames = 1024;

// Reads frames at the block start; a failed read keeps what the block held.
void ReadBlock(Sound& sound, SoundPCMReadCallback read, std::vector<float>& block, size_t frames, int channels)
{
    read(&sound, block.data(), unsigned(frames * size_t(channels) * sizeof(float)));
}
} // namespace

Result OpenUserSound(Sound& sound, unsigned mode, const CreateSoundExInfo& info)
{
    if (!info.pcmreadcallback || info.format != SOUND_FORMAT_PCMFLOAT || info.numchannels <= 0 || info.defaultfrequency <= 0)
        return ERR_INVALID_PARAM;
    const size_t frameBytes = size_t(info.numchannels) * sizeof(float);
    const size_t length = info.length / frameBytes;
    if (length == 0)
        return ERR_INVALID_PARAM;
    sound.m_Channels = info.numchannels;
    sound.m_Rate = info.defaultfrequency;
    sound.m_Type = SOUND_TYPE_RAW;
    sound.m_Format = SOUND_FORMAT_PCMFLOAT;
    sound.m_PCMRead = info.pcmreadcallback;
    sound.m_PCMSetPos = info.pcmsetposcallback;
    // A sample is read right here: its callbacks find their user data already.
    sound.m_UserData = info.userdata;
    const size_t blockFrames = std::min<size_t>(info.decodebuffersize ? info.decodebuffersize : kDefaultBlockFrames, length);
    if (mode & MODE_CREATESTREAM)
    {
        sound.m_StreamLength = unsigned(length);
        sound.m_Frames.assign(blockFrames * size_t(info.numchannels), 0.0F);
        sound.m_BlockStart = 0;
        sound.m_BlockValid = 0;
        return OK;
    }
    sound.m_Frames.assign(length * size_t(info.numchannels), 0.0F);
    std::vector<float> block(blockFrames * size_t(info.numchannels), 0.0F);
    for (size_t at = 0; at < length; at += blockFrames)
    {
        const size_t frames = std::min(blockFrames, length - at);
        ReadBlock(sound, info.pcmreadcallback, block, frames, info.numchannels);
        std::copy_n(block.begin(), frames * size_t(info.numchannels), sound.m_Frames.begin() + std::ptrdiff_t(at * size_t(info.numchannels)));
    }
    return OK;
}

size_t Sound::LengthFrames() const
{
    if (m_StreamLength)
        return m_StreamLength;
    return m_Channels ? m_Frames.size() / size_t(m_Channels) : 0;
}

void Sound::SeekUserStream(unsigned frame)
{
    m_BlockStart = frame;
    m_BlockValid = 0;
    if (m_PCMSetPos)
        m_PCMSetPos(this, 0, frame, TIMEUNIT_PCM);
}

// The frame at the position (nearest below), reading the next block when the position left the one
// held; false when a stream that does not loop has ended.
bool UserStreamFrame(Sound& sound, double& position, bool loop, float& left, float& right)
{
    if (position < 0.0)
        position = 0.0;
    size_t frame = size_t(position);
    if (frame >= sound.m_StreamLength)
    {
        if (!loop)
            return false;
        position = std::fmod(position, double(sound.m_StreamLength));
        frame = size_t(position);
        sound.SeekUserStream(0);
    }
    if (frame < sound.m_BlockStart || frame >= sound.m_BlockStart + sound.m_BlockValid)
    {
        const size_t blockFrames = sound.m_Frames.size() / size_t(sound.m_Channels);
        sound.m_BlockStart = frame;
        sound.m_BlockValid = std::min(blockFrames, size_t(sound.m_StreamLength) - frame);
        ReadBlock(sound, sound.m_PCMRead, sound.m_Frames, sound.m_BlockValid, sound.m_Channels);
    }
    const float* at = sound.m_Frames.data() + (frame - sound.m_BlockStart) * size_t(sound.m_Channels);
    left = at[0];
    right = sound.m_Channels > 1 ? at[1] : at[0];
    return true;
}
} // namespace AudioKit
