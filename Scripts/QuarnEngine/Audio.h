// QuarnEngine.AudioClip, AudioSource and WebCamDevice: proxies of the engine's audio clip and source,
// the clip's two sample delegates (called by the engine on the audio kit's thread through the clip's
// two entry points), and the record of one camera.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/AsyncResult.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Component.h"

namespace QuarnEngine
{
class AudioClip : public Object
{
    OXBIND_CLASS(AudioClip, Object)
public:
    // delegate void PCMReaderCallback(float[] data);
    class PCMReaderCallback final : public System::MulticastDelegate
    {
        OXBIND_CLASS(PCMReaderCallback, System::MulticastDelegate)
    public:
        void Invoke(Ref<Oxbind::Array<float>> data) { InvokeTyped<void>(data); }
        Ref<System::IAsyncResult> BeginInvoke(Ref<Oxbind::Array<float>> data, Ref<System::AsyncCallback> callback, Ref<System::Object> object)
        {
            return Oxbind::BeginInvoke(this, callback, object, data);
        }
        void EndInvoke(Ref<System::IAsyncResult> result) { Oxbind::EndInvoke<void>(this, result); }
    };
    // delegate void PCMSetPositionCallback(int position);
    class PCMSetPositionCallback final : public System::MulticastDelegate
    {
        OXBIND_CLASS(PCMSetPositionCallback, System::MulticastDelegate)
    public:
        void Invoke(int32_t position) { InvokeTyped<void>(position); }
        Ref<System::IAsyncResult> BeginInvoke(int32_t position, Ref<System::AsyncCallback> callback, Ref<System::Object> object)
        {
            return Oxbind::BeginInvoke(this, callback, object, position);
        }
        void EndInvoke(Ref<System::IAsyncResult> result) { Oxbind::EndInvoke<void>(this, result); }
    };

    float get_length();

    // Private in the interface and assigned by no member of it; public here so that the engine's
    // tests can give a clip its handlers.
    Ref<PCMReaderCallback> m_PCMReaderCallback;
    Ref<PCMSetPositionCallback> m_PCMSetPositionCallback;

    // The engine's entry points, on the audio kit's thread: nothing without a handler.
    void InvokePCMReaderCallback_Internal(Ref<Oxbind::Array<float>> data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);
};

class AudioSource : public Behaviour
{
    OXBIND_CLASS(AudioSource, Behaviour)
public:
    float get_volume();
    void set_volume(float value);
    float get_pitch();
    void set_pitch(float value);
    Ref<AudioClip> get_clip();
    void set_clip(Ref<AudioClip> value);
    void PlayOneShot(Ref<AudioClip> clip, float volumeScale);
    void PlayOneShot(Ref<AudioClip> clip);
    void set_playOnAwake(bool value);
};

struct WebCamDevice
{
    Ref<System::String> m_Name;
    int32_t m_Flags = 0;

    Ref<System::String> get_name() const { return m_Name; }
    bool get_isFrontFacing() const { return (m_Flags & 1) != 0; }

    OXBIND_STRUCT(WebCamDevice)
};
} // namespace QuarnEngine
