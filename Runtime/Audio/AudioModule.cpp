#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioEffectFilters.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Modules/ModuleRegistration.h"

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
    // Video textures and script filters: stand-ins until issue 60 builds them.
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) override { return nullptr; }
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter*) override { return nullptr; }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter*) override { return nullptr; }
    void SetBypassOnDSP(FMOD::DSP*, bool) override {}
};
} // namespace

IAudio* CreateAudioModule()
{
    return new AudioModule();
}

void RegisterAudioClasses(ClassRegistrationContext&)
{
    // The web-camera texture joins with the video textures (issue 60).
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioReverbZone();
}

void RegisterAudioICallModule() {}

void RegisterModule_Audio()
{
    ModuleRegistrationInfo info = {&RegisterAudioClasses, &RegisterAudioICallModule};
    RegisterModuleInfo(info);
    SetIAudio(CreateAudioModule());
}
