/*
 * Passes script-side audio calls on to the engine and registers the audio types for scripts.
 * Control runs both ways: AudioSource and the clip's length go down through ICalls with the object
 * itself as first argument, while the engine enters the clip's two Invoke methods, which pass the
 * call on to a stored delegate. Clips cross the border as raw pointers and are wrapped in a Ref on
 * the way back. The Bind functions pair each C++ member with its script name, so the two must
 * change together.
 */
#include "Scripts/QuarnEngine/Audio.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Internal/DefaultValueAttribute.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::AudioClip;
using QuarnEngine::AudioSource;
using QuarnEngine::WebCamDevice;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
template <class T>
Ref<T> Wrap(T* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(object));
}

// The downcast is unchecked: it relies on the Ref's static type for the object really being an
// AudioClip.
AudioClip* Raw(const Ref<AudioClip>& clip)
{
    return static_cast<AudioClip*>(clip.GetObject());
}
} // namespace

float AudioClip::get_length()
{
    return ICalls::AudioClip_get_length(this);
}

void AudioClip::InvokePCMReaderCallback_Internal(Ref<Array<float>> data)
{
    // The handler receives the same array object the engine passed in, so samples written there
    // reach the caller without a return value. With no handler the array keeps the contents it
    // came with.
    if (m_PCMReaderCallback != nullptr)
        m_PCMReaderCallback->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (m_PCMSetPositionCallback != nullptr)
        m_PCMSetPositionCallback->Invoke(position);
}

float AudioSource::get_volume()
{
    return ICalls::AudioSource_get_volume(this);
}

void AudioSource::set_volume(float value)
{
    ICalls::AudioSource_set_volume(this, value);
}

float AudioSource::get_pitch()
{
    return ICalls::AudioSource_get_pitch(this);
}

void AudioSource::set_pitch(float value)
{
    ICalls::AudioSource_set_pitch(this, value);
}

Ref<AudioClip> AudioSource::get_clip()
{
    return Wrap(ICalls::AudioSource_get_clip(this));
}

void AudioSource::set_clip(Ref<AudioClip> value)
{
    ICalls::AudioSource_set_clip(this, Raw(value));
}

void AudioSource::PlayOneShot(Ref<AudioClip> clip, float volumeScale)
{
    ICalls::AudioSource_PlayOneShot(this, Raw(clip), volumeScale);
}

void AudioSource::PlayOneShot(Ref<AudioClip> clip)
{
    // The scale here must agree with the "1.0F" default registered in AudioSource::Bind, or the
    // two forms would disagree about an omitted volume.
    PlayOneShot(clip, 1.0f);
}

void AudioSource::set_playOnAwake(bool value)
{
    ICalls::AudioSource_set_playOnAwake(this, value);
}

OXBIND_DEFINE_CLASS(QuarnEngine::AudioClip, PCMReaderCallback)
void AudioClip::PCMReaderCallback::Bind(ClassBuilder<PCMReaderCallback>& c)
{
    c.Sealed();
    // The template arguments repeat the signature of Invoke in the header: return type first, then
    // parameters.
    c.DelegateInvoke<void, Ref<Array<float>>>();
    c.Method("BeginInvoke", &PCMReaderCallback::BeginInvoke);
    c.Method("EndInvoke", &PCMReaderCallback::EndInvoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine::AudioClip, PCMSetPositionCallback)
void AudioClip::PCMSetPositionCallback::Bind(ClassBuilder<PCMSetPositionCallback>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, int32_t>();
    c.Method("BeginInvoke", &PCMSetPositionCallback::BeginInvoke);
    c.Method("EndInvoke", &PCMSetPositionCallback::EndInvoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine, AudioClip)
void AudioClip::Bind(ClassBuilder<AudioClip>& c)
{
    // Registered as private although the C++ members are public, so reflection reports the access
    // scripts expect.
    c.Field("m_PCMReaderCallback", &AudioClip::m_PCMReaderCallback, Access::Private);
    c.Field("m_PCMSetPositionCallback", &AudioClip::m_PCMSetPositionCallback, Access::Private);
    c.Property("length", &AudioClip::get_length).AccessorAttribute<WrapperlessIcall>();
    c.Method("InvokePCMReaderCallback_Internal", &AudioClip::InvokePCMReaderCallback_Internal, Access::Private);
    c.Method("InvokePCMSetPositionCallback_Internal", &AudioClip::InvokePCMSetPositionCallback_Internal, Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngine, AudioSource)
void AudioSource::Bind(ClassBuilder<AudioSource>& c)
{
    c.Property("volume", &AudioSource::get_volume, &AudioSource::set_volume).AccessorAttribute<WrapperlessIcall>();
    c.Property("pitch", &AudioSource::get_pitch, &AudioSource::set_pitch).AccessorAttribute<WrapperlessIcall>();
    c.Property("clip", &AudioSource::get_clip, &AudioSource::set_clip).AccessorAttribute<WrapperlessIcall>();
    // Overload picks one of the two PlayOneShot functions, whose bare address would be ambiguous.
    // Parameter 1 counts from zero and is volumeScale.
    c.Method("PlayOneShot", Overload<void(Ref<AudioClip>, float), AudioSource>(&AudioSource::PlayOneShot))
        .Attribute<WrapperlessIcall>()
        .ParameterAttribute<Internal::DefaultValueAttribute>(1, "1.0F");
    c.Method("PlayOneShot", Overload<void(Ref<AudioClip>), AudioSource>(&AudioSource::PlayOneShot))
        .Attribute<Internal::ExcludeFromDocsAttribute>();
    c.Method("set_playOnAwake", &AudioSource::set_playOnAwake).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_STRUCT(QuarnEngine, WebCamDevice)
void WebCamDevice::Bind(ClassBuilder<WebCamDevice>& c)
{
    c.Field("m_Name", &WebCamDevice::m_Name, Access::Internal);
    c.Field("m_Flags", &WebCamDevice::m_Flags, Access::Internal);
    c.Property("name", &WebCamDevice::get_name);
    // Computed from bit 0 of m_Flags: flags of 3 give true, flags of 2 give false.
    c.Property("isFrontFacing", &WebCamDevice::get_isFrontFacing);
}
