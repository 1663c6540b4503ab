#pragma once

// The audio asset: the encoded bytes of one sound file and the kit sound made from them. The bytes
// are stored inline, left in the streaming resource file (referenced by offset and size), or come
// from a download. Stream clips keep a pool of kit sounds, one per simultaneous play.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/ResourceImage.h"

class AudioSource;
class WWW;

class AudioClip : public NamedObject
{
    REGISTER_DERIVED_CLASS(AudioClip, NamedObject)

    AudioClip(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass() {}
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;

    bool LoadSound();
    void Cleanup();
    // After a kit restart: from the bytes still held, else read again from disk.
    void Reload();

    bool ReadyToPlay();
    // A paused channel playing the clip; null on failure.
    AudioKit::Channel CreateChannel(AudioSource* source = nullptr);
    void Set3D(bool flag);
    bool Get3D() const { return m_3D; }

    float GetLengthSec() const;
    unsigned GetSampleCount() const;
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    int GetStreamMode() const { return m_Stream; }
    int GetLoadState() const { return m_LoadState; }
    const std::vector<uint8_t>& GetAudioData() const { return m_AudioData; }
    const StreamingInfo& GetStreamingInfo() const { return m_StreamingInfo; }
    void SetStreamingInfo(const StreamingInfo& info) { m_StreamingInfo = info; }
    AudioKit::Sound* GetSound() const { return m_Sound; }
    size_t GetCachedSoundCount() const { return m_CachedSounds.size(); }
    // The kit mode bits a sound of this clip is made with.
    unsigned GetMode() const;

    bool InitStream(WWW* download, bool stream, bool compressed, AudioKit::SoundType type);
    bool SetAudioData(const uint8_t* data, unsigned size, bool threeD, bool useHardware, int loadMode, bool externalStream,
                      AudioKit::SoundType type, AudioKit::SoundFormat format);

    static AudioKit::SoundType GetFormatFromExtension(const std::string& extension);
    static bool IsFormatSupportedByPlatform(const std::string& extension);

    // Samples from script: the clip's kit sound becomes a user sound of lengthSamples frames whose
    // samples the script object's reader delegate gives, through the two hooks below (a stream reads
    // block by block on the kit's thread as it plays, a sample once, here). Main thread; false when
    // the clip has no script object or the kit refuses the sound.
    bool CreateUserSound(unsigned lengthSamples, int channels, int frequency, bool threeD, bool stream);
    bool IsUserSound() const { return m_UserSound.lengthSamples != 0; }
    // The kit's read and set-position callbacks of such a sound, on the kit's thread: each attaches
    // the thread to the script run time for the call and calls the clip's script entry point; a
    // script exception is logged with the clip's instance id and never reaches the kit.
    static AudioKit::Result ScriptPCMReadCallback(AudioKit::Sound* sound, void* data, unsigned datalen);
    static AudioKit::Result ScriptPCMSetPositionCallback(AudioKit::Sound* sound, int subsound, unsigned position,
                                                         AudioKit::TimeUnit postype);

    // The kit's file callbacks over a download given as the file name.
    static int WWWOpen(const char* name, int unicode, unsigned* filesize, void** handle, void** userdata);
    static int WWWClose(void* handle, void* userdata);
    static int WWWRead(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void* userdata);
    static int WWWSeek(void* handle, unsigned pos, void* userdata);

protected:
    ~AudioClip() override;

private:
    AudioKit::CreateSoundExInfo GetExInfo() const;
    AudioKit::Sound* CreateSound();
    void GetSoundProps();
    AudioKit::Channel CreateIOSStreamChannel();
    AudioKit::Channel GetCachedChannel();

    int32_t m_Frequency = 0;
    int32_t m_Type = 0;
    int32_t m_Format = 0;
    int32_t m_Channels = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int32_t m_BitsPerSample = 0;
    std::vector<uint8_t> m_AudioData;
    int32_t m_Stream = 0;
    StreamingInfo m_StreamingInfo;
    WWW* m_WWW = nullptr;
    bool m_ExternalStream = false;
    AudioKit::Sound* m_Sound = nullptr;
    int32_t m_LoadState = 3;
    std::vector<std::pair<AudioKit::Sound*, AudioKit::Channel>> m_CachedSounds;
    bool m_WWWStreamed = false;
    bool m_WWWCompressed = false;

    // What CreateUserSound made, so that a kit restart makes it again; set on the main thread before
    // the kit can call a hook.
    struct UserSound
    {
        unsigned lengthSamples = 0;
        int channels = 0;
        int frequency = 0;
        bool stream = false;
    };
    AudioKit::Sound* MakeUserSound();
    UserSound m_UserSound;
    ScriptingObject* m_ScriptObject = nullptr;
    ScriptingDomain* m_ScriptDomain = nullptr;
    ScriptingMethodOxbind m_ReaderEntry;
    ScriptingMethodOxbind m_PositionEntry;
};

void RegisterClass_AudioClip();
