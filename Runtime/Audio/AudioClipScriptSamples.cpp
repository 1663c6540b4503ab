// Clips whose samples come from script: the kit's user sound and the two hooks through which the
// kit's thread reaches the clip's script entry points (InvokePCMReaderCallback_Internal,
// InvokePCMSetPositionCallback_Internal), which call the script's delegates when set.

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Reads back the clip that MakeUserSound stored as the sound's user data. Null makes the hooks
// return without calling script.
AudioClip* ClipOf(AudioKit::Sound* sound)
{
    void* user = nullptr;
    if (sound == nullptr || sound->getUserData(&user) != AudioKit::OK)
        return nullptr;
    return static_cast<AudioClip*>(user);
}

// Runs one entry point; a script exception is logged by the invocation (with the clip's id), anything
// else is stopped here so that nothing unwinds into the kit. True when the call returned normally.
bool InvokeEntry(ScriptingInvocation& invocation)
{
    try
    {
        ScriptingException* exception = nullptr;
        invocation.Invoke(&exception);
        return exception == nullptr;
    }
    catch (...)
    {
        ErrorStringObject("An audio clip's sample callback failed", invocation.logContextInstanceID);
        return false;
    }
}
} // namespace

bool AudioClip::CreateUserSound(unsigned lengthSamples, int channels, int frequency, bool threeD, bool stream)
{
    ScriptingObject* script = Scripting::ScriptingWrapperFor(this);
    // Checked before any field changes, so a call refused here leaves the clip and its present
    // sound as they were. The channel count must be positive because MakeUserSound divides by it.
    if (script == nullptr || lengthSamples == 0 || channels <= 0 || frequency <= 0)
        return false;
    ScriptingClass* klass = scripting_object_get_class(script);
    m_ScriptObject = script;
    m_ScriptDomain = scripting_domain_get();
    // Both lookups ask for one parameter, matching the single array or integer that the hooks
    // pass.
    m_ReaderEntry = scripting_class_get_method_from_name(klass, "InvokePCMReaderCallback_Internal", 1);
    m_PositionEntry = scripting_class_get_method_from_name(klass, "InvokePCMSetPositionCallback_Internal", 1);
    // Filled in before MakeUserSound, which takes everything but the 3D flag from here.
    m_UserSound = UserSound{lengthSamples, channels, frequency, stream};
    m_3D = threeD;
    Cleanup();
    m_Sound = MakeUserSound();
    if (m_Sound == nullptr)
    {
        // A zero length makes IsUserSound false again, so that a later Reload does not try to
        // rebuild this sound.
        m_UserSound = UserSound();
        return false;
    }
    // Set by hand because GetSoundProps does not run on this path; 32 bits is the size of one
    // float sample.
    m_Channels = channels;
    m_Frequency = frequency;
    m_Format = AudioKit::SOUND_FORMAT_PCMFLOAT;
    m_BitsPerSample = 32;
    m_LoadState = 0;
    return true;
}

// Reads only stored state, so Reload can call it after a kit restart without the original
// arguments. The caller must have run Cleanup first, as the result replaces m_Sound.
AudioKit::Sound* AudioClip::MakeUserSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    AudioKit::System* system = manager->GetFMODSystem();
    if (system == nullptr)
        return nullptr;
    // Blocks the size of the shared script array, so that every read reuses it.
    unsigned bufferLength = 0;
    int buffers = 0, rate = 0, outputChannels = 0, inputChannels = 0;
    system->getDSPBufferSize(&bufferLength, &buffers);
    system->getSoftwareFormat(&rate, &outputChannels, &inputChannels);
    const unsigned shared = bufferLength * unsigned(std::max(outputChannels, inputChannels));
    AudioKit::CreateSoundExInfo info;
    // The size is in frames, the shared length in floats: a buffer of 1024 with two outputs is
    // 2048 floats, which is 2048 frames for a mono clip and 1024 for stereo. The lower bound of 1
    // keeps the size from becoming zero.
    info.decodebuffersize = std::max(1u, shared / unsigned(m_UserSound.channels));
    info.numchannels = m_UserSound.channels;
    info.defaultfrequency = m_UserSound.frequency;
    info.format = AudioKit::SOUND_FORMAT_PCMFLOAT;
    // In bytes, not frames: 44100 stereo frames are 44100 * 2 * 4 = 352800.
    info.length = m_UserSound.lengthSamples * unsigned(m_UserSound.channels) * unsigned(sizeof(float));
    info.userdata = this;
    info.pcmreadcallback = &ScriptPCMReadCallback;
    info.pcmsetposcallback = &ScriptPCMSetPositionCallback;
    // MODE_OPENUSER means there is no file or memory to open, hence the null source below; format,
    // channels and rate come from info.
    unsigned mode = AudioKit::MODE_OPENUSER | AudioKit::MODE_LOOP_NORMAL | AudioKit::MODE_SOFTWARE | AudioKit::MODE_3D_CUSTOMROLLOFF |
                    (m_3D ? AudioKit::MODE_3D : AudioKit::MODE_2D);
    if (m_UserSound.stream)
        mode |= AudioKit::MODE_CREATESTREAM;
    return manager->CreateFMODSound(nullptr, info, mode, false, this);
}

// Returns OK on every path, so a missing script method or a failed call does not turn into a kit
// error; the kit's buffer is then left as it was.
AudioKit::Result AudioClip::ScriptPCMReadCallback(AudioKit::Sound* sound, void* data, unsigned datalen)
{
    AudioClip* clip = ClipOf(sound);
    if (clip == nullptr || clip->m_ScriptObject == nullptr || clip->m_ReaderEntry.IsNull())
        return AudioKit::OK;
    // The kit's thread must be attached before any script array is fetched or method called, and
    // stays so until this object goes out of scope.
    ScopedThreadAttach attach(clip->m_ScriptDomain);
    if (!attach.IsAttached())
        return AudioKit::OK;
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBufferManager* buffers = manager != nullptr ? manager->GetScriptBufferManager() : nullptr;
    // The kit counts in bytes: 4096 bytes are 1024 floats, over all channels together.
    const unsigned count = datalen / unsigned(sizeof(float));
    ScriptingArray* array = nullptr;
    if (buffers != nullptr && count > 0)
        buffers->GetDSPFilterArray(count, array);
    if (array == nullptr)
        return AudioKit::OK;
    // The shared array still holds another clip's or filter's samples: a reader that fills only
    // part of it must not pass those on.
    float* samples = static_cast<float*>(scripting_array_element_ptr(array, 0, int(sizeof(float))));
    std::fill_n(samples, count, 0.0F);
    ScriptingInvocation invocation(clip->m_ReaderEntry);
    invocation.target = clip->m_ScriptObject;
    invocation.logContextInstanceID = clip->GetInstanceID();
    invocation.AddArray(array);
    // Samples reach the kit only after a normal return, so a reader that throws halfway passes on
    // none of its output.
    if (InvokeEntry(invocation))
        std::memcpy(data, samples, size_t(count) * sizeof(float));
    return AudioKit::OK;
}

// Hands the position to script as the kit gives it; the subsound and the time unit are not passed
// on.
AudioKit::Result AudioClip::ScriptPCMSetPositionCallback(AudioKit::Sound* sound, int, unsigned position, AudioKit::TimeUnit)
{
    AudioClip* clip = ClipOf(sound);
    if (clip == nullptr || clip->m_ScriptObject == nullptr || clip->m_PositionEntry.IsNull())
        return AudioKit::OK;
    ScopedThreadAttach attach(clip->m_ScriptDomain);
    if (!attach.IsAttached())
        return AudioKit::OK;
    ScriptingInvocation invocation(clip->m_PositionEntry);
    invocation.target = clip->m_ScriptObject;
    invocation.logContextInstanceID = clip->GetInstanceID();
    invocation.AddInt(int(position));
    // The result is not needed: a failure is already logged, and the kit gets OK either way.
    InvokeEntry(invocation);
    return AudioKit::OK;
}
