#pragma once

// Interface of the audio module (AudioModule). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations are
// declared by the implementing module.

#include "Runtime/BaseClasses/BaseObject.h"

class AudioClip;
class MonoBehaviour;
class WWW;
namespace AudioKit
{
enum SoundType : int;
}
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
    // What the player's frame, pause, quit and level changes ask of the module.
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;

    // Clips made from downloads: one the download feeds as it arrives (the type unknown: taken from
    // the URL's extension), and an Ogg Vorbis one of a finished download, kept compressed and named
    // after the URL's last path component. Null, with the reason logged, when the clip refuses the
    // download.
    virtual AudioClip* CreateAudioClipFromWWW(WWW& download, bool threeD, bool stream, bool compressed, AudioKit::SoundType type) = 0;
    virtual AudioClip* CreateAudioClipOGGFromWWW(WWW& download) = 0;
    // Whether the platform plays files of the extension ("mp3", no dot).
    virtual bool IsFormatSupportedByPlatform(const char* extension) = 0;

    // Script filters (the audio module implements them); the DSP is made on first use.
    virtual FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) = 0;
    virtual FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) = 0;

    // The audio manager's awake, for a reload of the audio settings.
    virtual void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) = 0;
};

IAudio* GetIAudio();
void SetIAudio(IAudio* instance);
