#pragma once

// Interface of the audio module (AudioModule). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations are
// declared by the implementing module.

class MonoBehaviour;
namespace FMOD
{
class DSP;
}

// The filter object through which a script component's OnAudioFilterRead processes sound; deleted
// through its virtual destructor.
class AudioCustomFilter
{
public:
    virtual ~AudioCustomFilter() {}
};

class IAudio
{
public:
    virtual ~IAudio() {}
    // Script filters (the audio module implements them).
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) = 0;
    // Made on first use.
    virtual FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) = 0;
    virtual FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) = 0;

    // What the player's frame, pause, quit and level changes ask of the module; nothing to do by
    // default (the audio module, issue 53, does them).
    virtual void SetPause(bool) {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void UpdateVideoTextures() {}
    virtual void PauseVideoTextures() {}
    virtual void StopVideoTextures() {}
};

IAudio* GetIAudio();
void SetIAudio(IAudio* instance);
