/*
 * Turns audio bytes held in memory into interleaved float samples inside a Sound. DecodeSound
 * picks the route: headerless PCM when the caller asks for it, otherwise libsndfile and, if that
 * fails, libxmp. libsndfile reads through callbacks over a MemoryFile, so the data needs no file
 * on disk. The decoders write only to their output parameters and share no state, and the first
 * one to succeed settles channels, rate, type and format.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <sndfile.h>
#include <xmp.h>

#include <cstring>

namespace AudioKit
{
namespace
{
// Borrows the bytes, so they must outlive the decoder handle. The position stays within 0 and
// size: MemSeek refuses other targets and MemRead advances by no more than what is left.
struct MemoryFile
{
    const unsigned char* data;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t MemLength(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    // Anything but SEEK_SET and SEEK_CUR counts from the end. With a size of 100, an offset of -10
    // from the end lands on 90, while +1 gives 101 and is refused with the position unchanged. The
    // end itself is a valid target.
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : f.size;
    sf_count_t target = base + offset;
    if (target < 0 || target > f.size)
        return -1;
    f.position = target;
    return target;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    sf_count_t n = std::min(count, f.size - f.position);
    if (n <= 0)
        return 0;
    std::memcpy(ptr, f.data + f.position, size_t(n));
    f.position += n;
    return n;
}

// Fills the write slot of SF_VIRTUAL_IO; the handle is opened with SFM_READ, so it has nothing to
// store.
sf_count_t MemWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t MemTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

SoundType TypeOfMajor(int major)
{
    switch (major)
    {
    case SF_FORMAT_WAV: return SOUND_TYPE_WAV;
    case SF_FORMAT_AIFF: return SOUND_TYPE_AIFF;
    case SF_FORMAT_FLAC: return SOUND_TYPE_FLAC;
    case SF_FORMAT_OGG: return SOUND_TYPE_OGGVORBIS;
    case SF_FORMAT_MPEG: return SOUND_TYPE_MPEG;
    default: return SOUND_TYPE_UNKNOWN;
    }
}

// Describes the source only, since the decoded samples are floats in any case. Compressed subtypes
// such as Vorbis have no PCM width and report PCM16.
SoundFormat FormatOfSubtype(int subtype)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return SOUND_FORMAT_PCM8;
    case SF_FORMAT_PCM_24: return SOUND_FORMAT_PCM24;
    case SF_FORMAT_PCM_32: return SOUND_FORMAT_PCM32;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE: return SOUND_FORMAT_PCMFLOAT;
    default: return SOUND_FORMAT_PCM16;
    }
}

// Longest sound the kit decodes: an hour of 8 channels at 192 kHz.
constexpr sf_count_t kMaxSamples = sf_count_t(3600) * 192000 * 8;

// Writes the output parameters only on success, so a failed attempt leaves the caller's values as
// they were.
bool DecodeWithSndfile(std::vector<float>& out, int& channels, int& rate, SoundType& type, SoundFormat& format,
                       const unsigned char* data, size_t size)
{
    MemoryFile file{data, sf_count_t(size), 0};
    SF_VIRTUAL_IO io{&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
    SF_INFO info;
    // libsndfile wants the format field zero on opening for reading, so that it detects the format
    // from the data.
    std::memset(&info, 0, sizeof(info));
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf)
        return false;
    bool ok = info.channels > 0 && info.channels <= 8 && info.samplerate >= 1000 && info.samplerate <= 192000;
    std::vector<float> samples;
    if (ok)
    {
        // The frame count in the header is not trusted: read in blocks until the decoder stops.
        float block[4096];
        // Whole frames per block: 6 channels give 4096 / 6 = 682 frames, or 4092 floats. The
        // channel check above also keeps this division from hitting zero.
        sf_count_t perBlock = sf_count_t(sizeof(block) / sizeof(float)) / info.channels;
        for (;;)
        {
            sf_count_t got = sf_readf_float(sf, block, perBlock);
            if (got <= 0)
                break;
            samples.insert(samples.end(), block, block + got * info.channels);
            // A sound over the limit fails as a whole instead of being cut short. The test follows
            // each block, so memory use passes the limit by one block at most.
            if (sf_count_t(samples.size()) > kMaxSamples)
            {
                ok = false;
                break;
            }
        }
    }
    sf_close(sf);
    if (!ok || samples.empty())
        return false;
    out.swap(samples);
    channels = info.channels;
    rate = info.samplerate;
    type = TypeOfMajor(info.format & SF_FORMAT_TYPEMASK);
    format = FormatOfSubtype(info.format & SF_FORMAT_SUBMASK);
    return true;
}

bool DecodeTracker(std::vector<float>& out, int& channels, int& rate, SoundType& type, const unsigned char* data,
                   size_t size)
{
    xmp_context ctx = xmp_create_context();
    if (!ctx)
        return false;
    bool ok = false;
    // The size bound keeps the conversion to long in range where long has 32 bits.
    if (size < 0x7FFFFFFF && xmp_load_module_from_memory(ctx, data, long(size)) == 0)
    {
        if (xmp_start_player(ctx, 48000, 0) == 0)
        {
            // One pass through the song, as 16-bit stereo.
            struct xmp_frame_info fi;
            while (xmp_play_frame(ctx) == 0)
            {
                xmp_get_frame_info(ctx, &fi);
                // A loop count above zero means the song has started over. The other limit, 48000
                // * 2 * 600 samples, stops a song that runs past ten minutes.
                if (fi.loop_count > 0 || out.size() > size_t(48000) * 2 * 600)
                    break;
                const int16_t* pcm = static_cast<const int16_t*>(fi.buffer);
                for (int i = 0; i < fi.buffer_size / 2; ++i)
                    out.push_back(pcm[i] / 32768.0F);
            }
            xmp_end_player(ctx);
            ok = !out.empty();
        }
        struct xmp_module_info mi;
        // Read before the module is released, because mi.mod points into the module's own data. A
        // type text with none of the three marks stays SOUND_TYPE_MOD.
        xmp_get_module_info(ctx, &mi);
        type = SOUND_TYPE_MOD;
        if (mi.mod && std::strstr(mi.mod->type, "XM"))
            type = SOUND_TYPE_XM;
        else if (mi.mod && std::strstr(mi.mod->type, "S3M"))
            type = SOUND_TYPE_S3M;
        else if (mi.mod && std::strstr(mi.mod->type, "IT"))
            type = SOUND_TYPE_IT;
        xmp_release_module(ctx);
    }
    xmp_free_context(ctx);
    channels = 2;
    rate = 48000;
    return ok;
}

Result DecodeRaw(std::vector<float>& out, const unsigned char* data, size_t size, const CreateSoundExInfo* info)
{
    if (!info || info->numchannels <= 0 || info->numchannels > 8 || info->defaultfrequency <= 0)
        return ERR_INVALID_PARAM;
    int bytes = info->format == SOUND_FORMAT_PCM8 ? 1 : info->format == SOUND_FORMAT_PCM16 ? 2
              : info->format == SOUND_FORMAT_PCM24 ? 3 : info->format == SOUND_FORMAT_PCM32 || info->format == SOUND_FORMAT_PCMFLOAT ? 4 : 0;
    if (bytes == 0)
        return ERR_FORMAT;
    size_t count = size / size_t(bytes);
    // Drops a trailing partial frame: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are
    // kept.
    count -= count % size_t(info->numchannels);
    out.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char* p = data + i * size_t(bytes);
        switch (info->format)
        {
        case SOUND_FORMAT_PCM8: out[i] = (int(p[0]) - 128) / 128.0F; break;
        case SOUND_FORMAT_PCM16: out[i] = int16_t(p[0] | (p[1] << 8)) / 32768.0F; break;
        // The three bytes go into the top of a 32-bit word so that the sample's sign bit becomes
        // the word's; the shift by 8 then brings the value down with its sign. FF FF FF becomes
        // -1, not 16777215.
        case SOUND_FORMAT_PCM24: out[i] = (int32_t(uint32_t(p[0] << 8) | uint32_t(p[1] << 16) | uint32_t(p[2]) << 24) >> 8) / 8388608.0F; break;
        case SOUND_FORMAT_PCM32: out[i] = float(int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) / 2147483648.0); break;
        // Only PCMFLOAT gets here, as other formats returned earlier. The copy avoids reading a
        // float through a pointer that may be unaligned.
        default: std::memcpy(&out[i], p, 4); break;
        }
    }
    return count ? OK : ERR_FILE_EOF;
}
} // namespace

Result DecodeSound(Sound& sound, const unsigned char* data, size_t size, unsigned mode, const CreateSoundExInfo* info)
{
    if (!data || size == 0)
        return ERR_FILE_EOF;
    // Raw data has no header to recognise, so the caller's word decides before any decoder looks
    // at the bytes.
    if ((mode & MODE_OPENRAW) || (info && info->suggestedsoundtype == SOUND_TYPE_RAW))
    {
        if (Result r = DecodeRaw(sound.m_Frames, data, size, info))
            return r;
        sound.m_Channels = info->numchannels;
        sound.m_Rate = info->defaultfrequency;
        sound.m_Type = SOUND_TYPE_RAW;
        sound.m_Format = info->format;
        return OK;
    }
    if (DecodeWithSndfile(sound.m_Frames, sound.m_Channels, sound.m_Rate, sound.m_Type, sound.m_Format, data, size))
    {
        // The audio-queue type decodes as software MPEG.
        if (info && info->suggestedsoundtype == SOUND_TYPE_AUDIOQUEUE && sound.m_Type == SOUND_TYPE_MPEG)
            sound.m_Type = SOUND_TYPE_AUDIOQUEUE;
        return OK;
    }
    // DecodeTracker appends to the vector and judges success by it being non-empty, so it has to
    // start empty.
    sound.m_Frames.clear();
    if (DecodeTracker(sound.m_Frames, sound.m_Channels, sound.m_Rate, sound.m_Type, data, size))
    {
        sound.m_Format = SOUND_FORMAT_PCM16;
        return OK;
    }
    sound.m_Frames.clear();
    return ERR_FORMAT;
}
} // namespace AudioKit
