/*
 * Hooks the audio code into the engine: RegisterModule_Audio hands over two callbacks, one
 * registering the audio classes and the webcam texture class, then installs the object from
 * CreateAudioModule as the engine's IAudio.
 */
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
#include "Runtime/Video/BaseVideoTexture.h"

void RegisterAudioClasses(ClassRegistrationContext&)
{
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioFilter();
    RegisterWebCamTextureClass();
}

// Does nothing, but RegisterModule_Audio needs its address for the second slot of
// ModuleRegistrationInfo.
void RegisterAudioICallModule() {}

void RegisterModule_Audio()
{
    // The callbacks are only passed on as pointers; no class is registered by these lines
    // themselves.
    ModuleRegistrationInfo info = {&RegisterAudioClasses, &RegisterAudioICallModule};
    RegisterModuleInfo(info);
    SetIAudio(CreateAudioModule());
}
