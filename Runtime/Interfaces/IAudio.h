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

    // What the player's frame, pause, quit and level changes ask of the module.
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual void StopVideoTextures() = 0;
};

IAudio* GetIAudio();
void SetIAudio(IAudio* instance);
