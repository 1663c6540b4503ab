// The audio module's interface object, apart from its registration so that programs with their
// own module registration can still make it.
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Video/BaseVideoTexture.h"

namespace
{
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
    // The kit's units travel behind the interface's opaque DSP type.
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override
    {
        return new AudioCustomFilterDSP(behaviour);
    }
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override
    {
        return reinterpret_cast<FMOD::DSP*>(static_cast<AudioCustomFilterDSP*>(filter)->GetOrCreateDSP());
    }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override
    {
        return reinterpret_cast<FMOD::DSP*>(static_cast<AudioCustomFilterDSP*>(filter)->GetDSP());
    }
    void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) override
    {
        AudioKit::DSP* unit = reinterpret_cast<AudioKit::DSP*>(dsp);
        if (!unit)
            return;
        unit->setBypass(bypass);
        // Only script filter units carry user data: their filter object.
        void* userData = nullptr;
        if (unit->getUserData(&userData) == AudioKit::OK && userData)
            static_cast<AudioCustomFilterDSP*>(userData)->SetEnabled(!bypass);
    }
};
} // namespace

IAudio* CreateAudioModule()
{
    return new AudioModule();
}

