/*
 * Turns a clip's encoded bytes into a kit sound and hands out channels that play it. Assets, byte
 * buffers and downloads all go through LoadSound, which drops the old sounds, lets CreateSound
 * pick the source and copies the properties the kit reports back into the clip. GetMode derives
 * the open flags from those fields, and CreateChannel reads the same flags to choose between
 * sharing one sound, reopening a download and using the pool. Cleanup releases the pool's sounds
 * when there are any and m_Sound otherwise. The static functions at the end let the kit read a
 * download as if it were a file.
 */
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(AudioClip)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AudioClip)

namespace
{
// The numbers are AudioKit::SoundType values, the enum m_Type is cast to and from. GetMode asks
// this only for inline clips with m_Stream 1 or 2, to choose a compressed sample over a stream.
bool IsCompressedSampleType(int type)
{
    switch (type)
    {
    case 2: case 10: case 12: case 13: case 17: case 20: case 21: case 22: return true;
    default: return false;
    }
}

// The set of IsTrackerType plus 13; GetMode adds MODE_ACCURATETIME for these.
bool IsAccurateTimeType(int type)
{
    return type == 10 || type == 12 || type == 13 || type == 17 || type == 21;
}

// InitStream refuses to stream these types while they download, but accepts them when the stream
// flag is off.
bool IsTrackerType(int type)
{
    return type == 10 || type == 12 || type == 17 || type == 21;
}

// Read position of one kit file opened over a download.
struct WWWReadState
{
    // Borrowed: WWWOpen takes no reference, so the download has to stay alive until WWWClose.
    WWW* download;
    // Offset of the next byte to hand out; WWWRead advances it and WWWSeek sets it.
    uint32_t position;
    // Estimated once at open time and not refreshed as more data arrives; WWWSeek refuses
    // positions beyond it.
    uint32_t totalSize;
};
} // namespace

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AudioClip::~AudioClip()
{
    // The sounds go before the download, because a sound made from it may still be reading it.
    Cleanup();
    if (m_WWW)
        m_WWW->Release();
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_Format, "m_Format", kNotEditableMask);
    transfer.Transfer(m_Type, "m_Type", kNotEditableMask);
    transfer.Transfer(m_3D, "m_3D", kNotEditableMask);
    transfer.Transfer(m_UseHardware, "m_UseHardware", kNotEditableMask);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", kNotEditableMask);
    // Only a reading transfer looks for a streamed slice; a writing one goes straight on to
    // m_AudioData.
    if constexpr (TransferFunction::kIsReading)
    {
        CachedReader& reader = transfer.GetCachedReader();
        // The resource image has to be active before ReadStreamingInfo is tried. It is cleared
        // once a reference was found, and otherwise stays active while m_AudioData is read.
        if (m_Stream == 2)
            reader.SetActiveResourceImage(kResourceImageStreamed);
        // Reset first, so that a clip read a second time does not keep an earlier path; GetMode
        // and CreateSound test that path to choose the source.
        m_StreamingInfo = StreamingInfo();
        if (transfer.ReadStreamingInfo(&m_StreamingInfo))
        {
            reader.ClearActiveResourceImage();
            // The bytes stay in the resource file, so an inline copy from an earlier read is
            // dropped.
            m_AudioData.clear();
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AudioClip)

void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    LoadSound();
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The threaded awake has already made the sound; a second LoadSound would throw it away and
    // start over.
    if (mode & kDidLoadThreaded)
        return;
    LoadSound();
}

// Works only from the clip's fields, so the answer can change when GetSoundProps fills in m_Type.
// Inline bytes with m_Stream 2 and m_Type 13 give MODE_OPENMEMORY, MODE_CREATECOMPRESSEDSAMPLE and
// MODE_ACCURATETIME; with m_Type 14 they give MODE_OPENMEMORY and MODE_CREATESTREAM.
unsigned AudioClip::GetMode() const
{
    unsigned mode = AudioKit::MODE_LOOP_NORMAL | AudioKit::MODE_SOFTWARE | AudioKit::MODE_MPEGSEARCH |
                    AudioKit::MODE_3D_CUSTOMROLLOFF | (m_3D ? AudioKit::MODE_3D : AudioKit::MODE_2D);
    // Downloads and file slices stream whatever m_Stream says, and go without MODE_OPENMEMORY
    // because their source is not a block of memory.
    if (m_ExternalStream || !m_StreamingInfo.path.empty())
        mode |= AudioKit::MODE_CREATESTREAM;
    else if ((m_Stream == 1 || m_Stream == 2) && IsCompressedSampleType(m_Type))
        mode |= AudioKit::MODE_OPENMEMORY | AudioKit::MODE_CREATECOMPRESSEDSAMPLE;
    else if (m_Stream == 1 || m_Stream == 2)
        mode |= AudioKit::MODE_OPENMEMORY | AudioKit::MODE_CREATESTREAM;
    else
        mode |= AudioKit::MODE_OPENMEMORY;
    if (IsAccurateTimeType(m_Type))
        mode |= AudioKit::MODE_ACCURATETIME;
    return mode;
}

AudioKit::CreateSoundExInfo AudioClip::GetExInfo() const
{
    AudioKit::CreateSoundExInfo info;
    info.length = unsigned(m_AudioData.size());
    info.numchannels = m_Channels;
    info.defaultfrequency = m_Frequency;
    info.format = AudioKit::SoundFormat(m_Format);
    info.suggestedsoundtype = AudioKit::SoundType(m_Type);
    info.userdata = const_cast<AudioClip*>(this);
    // For a clip left in its resource file the length and offset describe the slice: offset 4096
    // and size 1000 make the kit read 1000 bytes starting at 4096.
    if (!m_StreamingInfo.path.empty())
    {
        info.length = m_StreamingInfo.size;
        info.fileoffset = m_StreamingInfo.offset;
    }
    return info;
}

// Tries the sources in a fixed order: download, resource file slice, inline bytes. The result
// belongs to the caller, which has to store or release it; null means there is no manager, no data
// yet or a failed open.
AudioKit::Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager)
        return nullptr;
    if (m_ExternalStream)
    {
        // A download that is not streamed must be complete first; a streamed one may be opened
        // while bytes still arrive.
        if (!m_WWW || (!m_WWW->IsDone() && !m_WWWStreamed))
            return nullptr;
        return manager->CreateFMODSoundFromWWW(m_WWW, m_3D, AudioKit::SoundType(m_Type), AudioKit::SoundFormat(m_Format),
                                               unsigned(m_Frequency), unsigned(m_Channels), m_WWWStreamed,
                                               m_WWWCompressed);
    }
    AudioKit::CreateSoundExInfo info = GetExInfo();
    if (!m_StreamingInfo.path.empty())
    {
        // The stored slice must lie inside the resource file before the kit opens it.
        std::error_code error;
        // The error code overload reports a missing file without throwing. The sum is made in 64
        // bits so that it cannot wrap: offset 4294967000 plus size 1000 is 4294968000, where 32
        // bits would give 704 and pass the test.
        uint64_t fileSize = std::filesystem::file_size(m_StreamingInfo.path, error);
        if (error || uint64_t(m_StreamingInfo.offset) + m_StreamingInfo.size > fileSize)
        {
            ErrorStringObject("The audio clip's data (offset " + std::to_string(m_StreamingInfo.offset) + ", size " +
                                  std::to_string(m_StreamingInfo.size) + ") lies outside its resource file '" +
                                  m_StreamingInfo.path + "'",
                              GetInstanceID());
            return nullptr;
        }
        return manager->CreateFMODSound(m_StreamingInfo.path.c_str(), info, GetMode(), m_UseHardware, this);
    }
    // Also the state after a non-stream load has given its bytes up, which is why Reload turns to
    // the disk for such a clip.
    if (m_AudioData.empty())
        return nullptr;
    unsigned mode = GetMode();
    // When the bytes are dropped below, swapping with an empty vector gives the memory back, while
    // clear() would keep the capacity.
    AudioKit::Sound* sound = manager->CreateFMODSound(m_AudioData.data(), info, mode, m_UseHardware, this);
    // The kit keeps its own copy unless it streams from the clip's bytes.
    if (sound && !(mode & AudioKit::MODE_CREATESTREAM))
        std::vector<uint8_t>().swap(m_AudioData);
    return sound;
}

// A type or format that is already set is kept and only a zero is filled in. Channels, bits,
// frequency and the 3D flag are always overwritten with what the kit reports.
void AudioClip::GetSoundProps()
{
    if (!m_Sound)
        return;
    AudioKit::SoundType type = AudioKit::SOUND_TYPE_UNKNOWN;
    AudioKit::SoundFormat format = AudioKit::SOUND_FORMAT_NONE;
    int channels = 0, bits = 0;
    m_Sound->getFormat(&type, &format, &channels, &bits);
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0;
    m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = int32_t(frequency);
    unsigned mode = 0;
    m_Sound->getMode(&mode);
    m_3D = (mode & AudioKit::MODE_3D) != 0;
}

bool AudioClip::LoadSound()
{
    // The old sounds must go before m_Sound is overwritten, or nothing would be left to release
    // them through.
    Cleanup();
    m_Sound = CreateSound();
    if (!m_Sound)
        return false;
    m_LoadState = 0;
    // Taken before GetSoundProps, which may fill in m_Type, so it tells how the sound just made
    // was opened.
    bool stream = (GetMode() & AudioKit::MODE_CREATESTREAM) != 0;
    // The first sound enters the pool with a null channel, so GetCachedChannel finds it idle on
    // the first play. Streamed downloads stay out, as CreateChannel reopens them for each play.
    if (stream && !m_UseHardware && !m_WWWStreamed)
        m_CachedSounds.emplace_back(m_Sound, AudioKit::Channel());
    GetSoundProps();
    if (m_UseHardware && stream)
    {
        // The first sound only served to read the properties; every play makes its own.
        m_Sound->release();
        m_Sound = nullptr;
    }
    return true;
}

void AudioClip::Cleanup()
{
    // m_Sound may be one of the pool's sounds, so it is released on its own only when the pool is
    // empty; doing both would release one sound twice.
    if (m_CachedSounds.empty())
    {
        if (m_Sound)
            m_Sound->release();
    }
    else
    {
        for (auto& [sound, channel] : m_CachedSounds)
        {
            // Each channel is stopped while the sound it plays still exists.
            if (!channel.isNull())
                channel.stop();
            if (sound)
                sound->release();
        }
        m_CachedSounds.clear();
    }
    m_Sound = nullptr;
}

void AudioClip::Reload()
{
    // Tested first because a user sound has no encoded bytes to load: it is built again from
    // m_UserSound and the script hooks.
    if (IsUserSound())
    {
        Cleanup();
        m_Sound = MakeUserSound();
    }
    else if (!m_AudioData.empty())
        LoadSound();
    else
        GetPersistentManager().ReloadFromDisk(this);
}

// Clips without a download report ready at once, even if they have no sound. For a download each
// call retries LoadSound until it succeeds, so polling this is what turns a finished download into
// a sound; m_LoadState is 0 after success and 3 until then.
bool AudioClip::ReadyToPlay()
{
    if (!m_ExternalStream || m_LoadState == 0)
        return true;
    if (LoadSound())
    {
        m_LoadState = 0;
        return true;
    }
    m_LoadState = 3;
    return false;
}

AudioKit::Channel AudioClip::CreateChannel(AudioSource*)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager)
        return AudioKit::Channel();
    AudioKit::Channel channel;
    // A sound that does not stream can serve many channels at once, so every play shares m_Sound.
    if (!(GetMode() & AudioKit::MODE_CREATESTREAM))
        channel = m_Sound ? manager->GetFreeFMODChannel(m_Sound, true) : AudioKit::Channel();
    else if (m_WWWStreamed)
    {
        // A streamed download is opened anew for each play, and the previous sound is released
        // first, so the clip holds one such sound at a time.
        if (m_Sound)
            m_Sound->release();
        m_Sound = CreateSound();
        channel = m_Sound ? manager->GetFreeFMODChannel(m_Sound, true) : AudioKit::Channel();
    }
    else
        channel = CreateIOSStreamChannel();
    // Gives the channel the clip's own 3D setting, including one changed through Set3D.
    if (!channel.isNull())
        channel.setMode(m_3D ? AudioKit::MODE_3D : AudioKit::MODE_2D);
    return channel;
}

AudioKit::Channel AudioClip::CreateIOSStreamChannel()
{
    // Software streams come from the pool. A hardware stream has a single sound, which is released
    // and made again for every play.
    if (!m_UseHardware)
        return GetCachedChannel();
    AudioManager& manager = GetAudioManager();
    if (m_Sound)
        m_Sound->release();
    m_Sound = nullptr;
    AudioKit::CreateSoundExInfo info = GetExInfo();
    // The source is either a path or a pointer to bytes. GetMode sets MODE_OPENMEMORY by testing
    // the same path, so the two choices have to stay in step.
    const void* source = m_StreamingInfo.path.empty() ? static_cast<const void*>(m_AudioData.data())
                                                      : static_cast<const void*>(m_StreamingInfo.path.c_str());
    if (m_StreamingInfo.path.empty() && m_AudioData.empty())
        return AudioKit::Channel();
    m_Sound = manager.CreateFMODSound(source, info, GetMode(), m_UseHardware, this);
    return m_Sound ? manager.GetFreeFMODChannel(m_Sound, true) : AudioKit::Channel();
}

// Reuses the first idle sound of the pool and adds another when all are busy. With two entries,
// the first playing and the second finished, the second is played again; with both playing, a
// third is made.
AudioKit::Channel AudioClip::GetCachedChannel()
{
    AudioManager& manager = GetAudioManager();
    for (auto& [sound, channel] : m_CachedSounds)
    {
        // Follows the entry being tried, so that on return m_Sound is the sound behind the channel
        // handed out.
        m_Sound = sound;
        bool playing = false, paused = false;
        if (!channel.isNull())
        {
            channel.isPlaying(&playing);
            channel.getPaused(&paused);
        }
        // A paused channel counts as busy, because its source may still resume it.
        if (playing || paused)
            continue;
        // The source that still refers to this instance lets go of it.
        if (!channel.isNull())
            if (AudioSource* source = AudioSource::GetAudioSourceFromChannel(channel))
                source->Stop(channel);
        AudioKit::Channel fresh;
        if (manager.GetFMODSystem()->playSound(-1, sound, true, &fresh) != AudioKit::OK)
            fresh = AudioKit::Channel();
        // Stored even when null: the entry then counts as idle next time, and the loop moves on to
        // the following one.
        channel = fresh;
        if (!fresh.isNull())
            return fresh;
    }
    m_Sound = CreateSound();
    if (!m_Sound)
        return AudioKit::Channel();
    AudioKit::Channel channel = manager.GetFreeFMODChannel(m_Sound, true);
    if (channel.isNull())
        return channel;
    m_CachedSounds.emplace_back(m_Sound, channel);
    return channel;
}

void AudioClip::Set3D(bool flag)
{
    m_3D = flag;
    unsigned mode = flag ? AudioKit::MODE_3D : AudioKit::MODE_2D;
    if (m_Sound)
        m_Sound->setMode(mode);
    // Channels already playing have a mode of their own, so changing m_Sound alone would not reach
    // them.
    for (auto& pair : m_CachedSounds)
        if (!pair.second.isNull())
            pair.second.setMode(mode);
}

// The kit reports whole milliseconds, so 1500 becomes 1.5. The result is 0 without a sound, which
// includes a hardware stream that is loaded but not yet played.
float AudioClip::GetLengthSec() const
{
    if (!m_Sound)
        return 0.0F;
    unsigned length = 0;
    m_Sound->getLength(&length, AudioKit::TIMEUNIT_MS);
    return float(length) / 1000.0F;
}

unsigned AudioClip::GetSampleCount() const
{
    if (!m_Sound)
        return 0;
    unsigned length = 0;
    m_Sound->getLength(&length, AudioKit::TIMEUNIT_PCM);
    return length;
}

bool AudioClip::InitStream(WWW* download, bool stream, bool compressed, AudioKit::SoundType type)
{
    const std::string url = download && download->GetUrl() ? download->GetUrl() : "";
    const std::string extension = ToLower(GetPathNameExtension(url));
    // A type given by the caller wins over the URL's extension.
    if (type == AudioKit::SOUND_TYPE_UNKNOWN)
        type = GetFormatFromExtension(extension);
    m_Type = type;
    if (type == AudioKit::SOUND_TYPE_UNKNOWN)
    {
        ErrorStringObject("Unable to determine the audio type from the URL (" + url + ") . Please specify the type.",
                          GetInstanceID());
        return false;
    }
    if (stream && IsTrackerType(type))
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                          "before they can play.",
                          GetInstanceID());
        return false;
    }
    // Refused whether or not the stream flag is set, in line with IsFormatSupportedByPlatform.
    if (type == AudioKit::SOUND_TYPE_OGGVORBIS)
    {
        ErrorStringObject("Streaming of '" + extension + "' on this platform is not supported", GetInstanceID());
        return false;
    }
    // Retained before the old one is released, so that passing the same download again cannot drop
    // its last reference.
    download->Retain();
    if (m_WWW)
        m_WWW->Release();
    m_WWW = download;
    m_ExternalStream = true;
    m_WWWStreamed = stream;
    m_WWWCompressed = compressed;
    // The result is not checked, because the data may not have arrived yet; true means the
    // download was accepted, and ReadyToPlay tries again later.
    LoadSound();
    return true;
}

bool AudioClip::SetAudioData(const uint8_t* data, unsigned size, bool threeD, bool useHardware, int loadMode,
                             bool externalStream, AudioKit::SoundType type, AudioKit::SoundFormat format)
{
    // The settings are stored before LoadSound runs, since GetMode and GetExInfo read them. The
    // bytes are copied, so the caller keeps its buffer.
    m_ExternalStream = externalStream;
    m_Stream = loadMode;
    m_3D = threeD;
    m_UseHardware = useHardware;
    m_Type = type;
    m_Format = format;
    if (m_AudioData.capacity() < size)
        m_AudioData.reserve(size);
    m_AudioData.assign(data, data + size);
    return LoadSound();
}

// Expects the extension without its dot, in any case: "MP3" gives SOUND_TYPE_MPEG, ".mp3" gives
// SOUND_TYPE_UNKNOWN.
AudioKit::SoundType AudioClip::GetFormatFromExtension(const std::string& extension)
{
    const std::string lower = ToLower(extension);
    if (lower == "ogg")
        return AudioKit::SOUND_TYPE_OGGVORBIS;
    if (lower == "mp2" || lower == "mp3")
        return AudioKit::SOUND_TYPE_MPEG;
    if (lower == "wav")
        return AudioKit::SOUND_TYPE_WAV;
    if (lower == "it")
        return AudioKit::SOUND_TYPE_IT;
    if (lower == "xm")
        return AudioKit::SOUND_TYPE_XM;
    if (lower == "s3m")
        return AudioKit::SOUND_TYPE_S3M;
    if (lower == "mod")
        return AudioKit::SOUND_TYPE_MOD;
    return AudioKit::SOUND_TYPE_UNKNOWN;
}

bool AudioClip::IsFormatSupportedByPlatform(const std::string& extension)
{
    AudioKit::SoundType type = GetFormatFromExtension(extension);
    return type != AudioKit::SOUND_TYPE_UNKNOWN && type != AudioKit::SOUND_TYPE_OGGVORBIS;
}

int AudioClip::WWWOpen(const char* name, int, unsigned* filesize, void** handle, void** userdata)
{
    if (!name)
        return AudioKit::ERR_INVALID_PARAM;
    // The name is not text: it is the address of the WWW object, passed through the kit's file
    // name parameter.
    WWW* download = const_cast<WWW*>(reinterpret_cast<const WWW*>(name));
    // Size and progress are read under one lock so that they describe the same moment.
    download->LockPartialData();
    const int received = download->GetPartialSize();
    const float progress = download->GetProgress();
    download->UnlockPartialData();
    if (received <= 0)
        return AudioKit::ERR_NOTREADY;
    // Before the progress is known the estimate is what has arrived so far.
    double estimate = progress > 0.0F ? (1.0 / double(progress)) * double(received) : double(received);
    // With 1000 bytes received at progress 0.25 the estimate is 4000. The clamp is needed because
    // converting a double beyond the range of uint32_t is undefined.
    uint32_t total = estimate >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(estimate);
    if (filesize)
        *filesize = total;
    if (handle)
        *handle = download;
    if (userdata)
        *userdata = new WWWReadState{download, 0, total};
    return AudioKit::OK;
}

// Frees the read state made by WWWOpen; the download itself is left alone.
int AudioClip::WWWClose(void* handle, void* userdata)
{
    if (!handle)
        return AudioKit::ERR_INVALID_PARAM;
    delete static_cast<WWWReadState*>(userdata);
    return AudioKit::OK;
}

int AudioClip::WWWRead(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void* userdata)
{
    if (!handle || !userdata)
        return AudioKit::ERR_INVALID_PARAM;
    WWWReadState& state = *static_cast<WWWReadState*>(userdata);
    WWW& download = *state.download;
    // Held until the copy is done, so that the size and the bytes stay consistent while the
    // download goes on.
    download.LockPartialData();
    const uint32_t received = uint32_t(std::max(0, download.GetPartialSize()));
    // Without this test the unsigned subtraction below would wrap to a huge count.
    if (received < state.position)
    {
        download.UnlockPartialData();
        return AudioKit::ERR_NOTREADY;
    }
    // With 1000 bytes received, position 900 and 256 asked for, 100 are copied, the position
    // becomes 1000 and the call returns ERR_FILE_EOF with bytesread 100.
    const uint32_t count = std::min(received - state.position, sizebytes);
    if (count)
        std::copy_n(download.GetPartialData() + state.position, count, static_cast<uint8_t*>(buffer));
    download.UnlockPartialData();
    if (bytesread)
        *bytesread = count;
    state.position += count;
    return count < sizebytes ? AudioKit::ERR_FILE_EOF : AudioKit::OK;
}

int AudioClip::WWWSeek(void* handle, unsigned pos, void* userdata)
{
    if (!handle || !userdata)
        return AudioKit::ERR_INVALID_PARAM;
    WWWReadState& state = *static_cast<WWWReadState*>(userdata);
    state.download->LockPartialData();
    const uint32_t received = uint32_t(std::max(0, state.download->GetPartialSize()));
    state.download->UnlockPartialData();
    // Only bytes that have arrived can be reached. A seek to exactly the received size is allowed;
    // a read there gives no bytes until more come in.
    if (pos > received || pos > state.totalSize)
        return AudioKit::ERR_FILE_COULDNOTSEEK;
    state.position = pos;
    return AudioKit::OK;
}
