// QuarnEngine.AudioClip and QuarnEngine.AudioSource: the clip's length and the source's volume,
// pitch, clip, one-shots and play-on-awake flag.
#include <bit>
#include <cstdint>

#include "Classes/Native/BindingSignature.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Scripts/QuarnEngine/Audio.h"

namespace
{
using ClipSelf = ReadOnlyScriptingObjectOfType<AudioClip>;
using SourceSelf = ReadOnlyScriptingObjectOfType<AudioSource>;

float AudioClip_Get_Custom_PropLength(ClipSelf self)
{
    return self.GetReference().GetLengthSec();
}

float AudioSource_Get_Custom_PropVolume(SourceSelf self)
{
    return self.GetReference().GetVolume();
}

void AudioSource_Set_Custom_PropVolume(SourceSelf self, float value)
{
    self.GetReference().SetVolume(value);
}

float AudioSource_Get_Custom_PropPitch(SourceSelf self)
{
    return self.GetReference().GetPitch();
}

// A scripting warning naming the source when it still exists; the source need not exist here.
void WarnPitchIgnored(SourceSelf self, const char* message)
{
    AudioSource* source = self.GetPtr();
    DebugStringToFile(message, 0, "", 0, kWarning, source != nullptr ? source->GetInstanceID() : 0);
}

void AudioSource_Set_Custom_PropPitch(SourceSelf self, float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) == 0)
    {
        WarnPitchIgnored(self, "Attempt to set pitch to infinite value from script ignored!");
        return;
    }
    if (value != value)
    {
        WarnPitchIgnored(self, "Attempt to set pitch to NaN value from script ignored!");
        return;
    }
    self.GetReference().SetPitch(value);
}

ScriptingObject* AudioSource_Get_Custom_PropClip(SourceSelf self)
{
    AudioClip* clip = self.GetReference().GetAudioClip();
    return clip != nullptr ? Scripting::ScriptingWrapperFor(clip) : nullptr;
}

// The receiver first: a null source raises even when the clip is null too.
void AudioSource_Set_Custom_PropClip(SourceSelf self, ClipSelf clip)
{
    AudioSource& source = self.GetReference();
    source.SetAudioClip(clip.GetPtr());
}

// A missing clip returns before the source is looked at.
void AudioSource_CUSTOM_PlayOneShot(SourceSelf self, ClipSelf clip, float volumeScale)
{
    if (clip.GetPtr() == nullptr)
        return;
    AudioSource& source = self.GetReference();
    source.PlayOneShot(clip.GetReference(), volumeScale);
}

void AudioSource_Set_Custom_PropPlayOnAwake(SourceSelf self, unsigned char value)
{
    self.GetReference().SetPlayOnAwake(value != 0);
}
} // namespace

QUARN_ICALLS_AUDIO(QUARN_DEFINE_ICALL_REGISTRAR)
