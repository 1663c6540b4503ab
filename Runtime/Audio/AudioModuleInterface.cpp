// The audio module's interface object, apart from its registration so that programs with their
// own module registration can still make it.
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Video/BaseVideoTexture.h"

namespace
{
// A clip made from code: its own instance id, reset.
AudioClip* NewDownloadClip()
{
    // The caller must either fill the clip and return it or pass it to DestroySingleObject, as
    // both WWW methods below do.
    AudioClip* clip = static_cast<AudioClip*>(AudioClip::PRODUCE(kMemBaseObject, kObjectCreateLocked));
    Object::AllocateAndAssignInstanceID(clip);
    clip->Reset();
    return clip;
}

// Holds no state of its own. Calls meant for the audio manager look it up each time and do nothing
// when there is none, so they may come before it exists or after it is gone.
class AudioModule : public IAudio
{
public:
    void SetPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->Update();
    }
    void StopVideoTextures() override { BaseVideoTexture::StopVideoTextures(); }
    void UpdateVideoTextures() override { BaseVideoTexture::UpdateVideoTextures(); }
    void PauseVideoTextures() override { BaseVideoTexture::PauseVideoTextures(); }
    AudioClip* CreateAudioClipFromWWW(WWW& download, bool threeD, bool stream, bool compressed, AudioKit::SoundType type) override
    {
        AudioClip* clip = NewDownloadClip();
        // Set before InitStream, so the clip already has its 3D flag while the stream is set up.
        clip->Set3D(threeD);
        if (!clip->InitStream(&download, stream, compressed, type))
        {
            // The clip already has an instance id, so on failure it is destroyed here; the caller
            // gets null and has nothing to clean up.
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }
    AudioClip* CreateAudioClipOGGFromWWW(WWW& download) override
    {
        AudioClip* clip = NewDownloadClip();
        clip->SetName(GetLastPathNameComponent(download.GetUrl() ? download.GetUrl() : "").c_str());
        // A download that failed has no bytes: the clip refuses them.
        const int size = download.GetSize();
        // The sign is tested before the cast below: a size of -1 would turn into a huge unsigned
        // length. Here it gives null and 0, while 4096 gives the data pointer and 4096.
        const uint8_t* data = size > 0 ? download.GetData() : nullptr;
        if (!clip->SetAudioData(data, data ? unsigned(size) : 0u, false, false, 1, false, AudioKit::SOUND_TYPE_OGGVORBIS,
                                AudioKit::SOUND_FORMAT_PCM16))
        {
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }
    bool IsFormatSupportedByPlatform(const char* extension) override
    {
        return AudioClip::IsFormatSupportedByPlatform(extension ? extension : "");
    }
    // The kit's units travel behind the interface's opaque DSP type.
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override
    {
        // The module keeps no pointer to the new filter.
        return new AudioCustomFilterDSP(behaviour);
    }
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override
    {
        // The downcast is valid only for filters made as AudioCustomFilterDSP, as
        // CreateAudioCustomFilter does, and the filter must not be null.
        return reinterpret_cast<FMOD::DSP*>(static_cast<AudioCustomFilterDSP*>(filter)->GetOrCreateDSP());
    }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override
    {
        // Unlike the method above, this asks only for the unit the filter already has;
        // SetBypassOnDSP accepts a null one.
        return reinterpret_cast<FMOD::DSP*>(static_cast<AudioCustomFilterDSP*>(filter)->GetDSP());
    }
    void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) override
    {
        // Undoes the cast of the two getters above, so the pointer must have started as an
        // AudioKit::DSP.
        AudioKit::DSP* unit = reinterpret_cast<AudioKit::DSP*>(dsp);
        if (!unit)
            return;
        unit->setBypass(bypass);
        // Only script filter units carry user data: their filter object.
        void* userData = nullptr;
        // Keeps the filter object in step with its unit: bypass true gives SetEnabled(false). The
        // void pointer is cast unchecked, so any unit passed here that carries user data must
        // carry an AudioCustomFilterDSP.
        if (unit->getUserData(&userData) == AudioKit::OK && userData)
            static_cast<AudioCustomFilterDSP*>(userData)->SetEnabled(!bypass);
    }
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->AwakeFromLoad(mode);
    }
};
} // namespace

IAudio* CreateAudioModule()
{
    return new AudioModule();
}

