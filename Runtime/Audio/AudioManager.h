#pragma once

// The audio manager: the global manager of context slot 3 that owns the audio kit's system, starts
// and stops it, keeps the four output channel groups that carry the master volume, tracks global
// pause on the kit's sample clock and makes kit sounds and channels for clips.

#include <cstdint>
#include <string>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioListener;
class AudioReverbZone;
class AudioScriptBufferManager;
class AudioSource;
struct AudioScheduledSource;
class WWW;
struct Vector3f;
namespace Quarn
{
class GameObject;
}

class AudioManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(AudioManager, GlobalGameManager)

    AudioManager(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass() {}
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    // m_Volume, "Rolloff Scale", m_SpeedOfSound, "Doppler Factor", "Default Speaker Mode",
    // m_DSPBufferSize, m_DisableAudio: 25 bytes.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Starts the kit when needed, restarts it when the speaker mode changed, applies volume and 3D settings.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The output the next kit start uses. By default (AUTODETECT) the kit takes the machine's audio
    // device when one opens, else the null sink; tests pick the buffer or WAV writer output here.
    static void SetOutputOverride(AudioKit::OutputType output, const char* wavPath = nullptr);

    bool InitFMOD();
    bool InitNormal();
    void CloseFMOD();
    void ReloadFMODSounds();
    // True for success; otherwise records the error and logs the context followed by the kit's text.
    bool ValidateFMODResult(AudioKit::Result result, const char* context);

    static AudioKit::Result systemCallback(AudioKit::System* system, AudioKit::SystemCallbackType type, void* data1,
                                           void* data2);
    static void* FMODMemoryAlloc(unsigned size, unsigned type, const char* sourceText);
    static void* FMODMemoryRealloc(void* pointer, unsigned size, unsigned type, const char* sourceText);
    static void FMODMemoryFree(void* pointer, unsigned type, const char* sourceText);
    // The engine label of a kit memory type (low 16 bits).
    static MemLabelId LabelForFMODMemoryType(unsigned type);

    void Update();
    void FixedUpdate();
    void SetPause(bool pause);

    // Live sources (or, with the flag, those a global pause holds); removing unlinks both of the
    // source's nodes.
    void AddAudioSource(AudioSource* source, bool paused);
    void RemoveAudioSource(AudioSource* source);
    // Queues the source's start for the next update: 0 at once, > 0 on the pause-free sample clock
    // in seconds, < 0 a delay from the clock of that update.
    void ScheduleSource(AudioSource* source, double time);
    void ProcessScheduledSources();
    bool IsSourceLive(AudioSource* source) const;
    bool IsSourcePaused(AudioSource* source) const;

    // The script filters' shared array, made on first use at the mixer's buffer size.
    AudioScriptBufferManager* GetScriptBufferManager();

    // Zones that follow their transforms each update.
    void AddAudioReverbZone(AudioReverbZone* zone);
    void RemoveAudioReverbZone(AudioReverbZone* zone);

    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    // The listener registered last, or null.
    AudioListener* GetAudioListener() const;
    // 1 (fixed step) when the object or an ancestor has a Rigidbody, else 2 (every frame).
    int GetAutomaticUpdateMode(Quarn::GameObject* gameObject) const;
    void UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward);

    // Null without a kit system or when creation fails (the error is recorded, not logged).
    AudioKit::Sound* CreateFMODSound(const void* dataOrPath, AudioKit::CreateSoundExInfo& info, unsigned mode,
                                     bool useHardware, void* unused = nullptr);
    AudioKit::Channel GetFreeFMODChannel(AudioKit::Sound* sound, bool paused);
    // A sound read from a download through the clip's file callbacks; null without a kit system or on failure.
    AudioKit::Sound* CreateFMODSoundFromWWW(WWW* download, bool threeD, AudioKit::SoundType type, AudioKit::SoundFormat format,
                                            unsigned frequency, unsigned channels, bool stream, bool compressed,
                                            void* unused = nullptr);

    // The device session record handed to the kit as extra driver data.
    struct SessionRecord
    {
        int32_t category = 1;
        bool forceSpeakerOutput = false;
        bool mixWithOthers = true;
    };
    const SessionRecord& GetSessionRecord() const { return m_SessionRecord; }

    AudioKit::System* GetFMODSystem() const { return m_FMODSystem; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_GroupFXIgnoreVol; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_GroupFXUseVol; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_GroupNoFXIgnoreVol; }
    AudioKit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_GroupNoFXUseVol; }
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetRolloffScale() const { return m_RolloffScale; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    int GetSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetSpeakerMode(int mode) { m_DefaultSpeakerMode = mode; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    int GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int length) { m_DSPBufferSize = length; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    bool GetPause() const { return m_IsPaused; }
    unsigned GetDriverCaps() const { return m_DriverCaps; }
    const std::string& GetLastError() const { return m_LastErrorString; }
    AudioKit::Result GetLastFMODErrorResult() const { return m_LastFMODErrorResult; }
    uint64_t GetAccumulatedPauseTicks() const { return m_AccumulatedPauseTicks; }
    uint64_t GetDSPClock() const;

protected:
    ~AudioManager() override;

private:
    void RecordError(AudioKit::Result result);

    float m_Volume;
    float m_RolloffScale;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_DSPBufferSize;
    bool m_DisableAudio;

    float m_AppliedVolume;
    bool m_IsPaused;
    AudioKit::System* m_FMODSystem;
    AudioKit::ChannelGroup* m_MasterGroup;
    AudioKit::ChannelGroup* m_GroupFXIgnoreVol;
    AudioKit::ChannelGroup* m_GroupFXUseVol;
    AudioKit::ChannelGroup* m_GroupNoFXIgnoreVol;
    AudioKit::ChannelGroup* m_GroupNoFXUseVol;
    int32_t m_ActiveSpeakerMode;
    unsigned m_DriverCaps;
    int32_t m_DriverSpeakerMode;
    std::string m_LastErrorString;
    AudioKit::Result m_LastFMODErrorResult;
    uint64_t m_AccumulatedPauseTicks;
    uint64_t m_PauseStartTicks;
    SessionRecord m_SessionRecord;
    List<AudioSource> m_Sources;
    List<AudioSource> m_PausedSources;
    List<AudioListener> m_Listeners;
    List<AudioReverbZone> m_ReverbZones;
    AudioScriptBufferManager* m_ScriptBufferManager = nullptr;
    List<AudioScheduledSource> m_ScheduledSources;
};

void RegisterClass_AudioManager();

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();
