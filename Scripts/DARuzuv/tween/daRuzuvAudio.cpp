// The audio family: volume (x) and pitch (y) of an audio source eased between two values, and the
// stab, a tween whose start plays a clip once through a source and whose time is the clip's play
// time. AudioUpdate takes one damped step per call and keeps nothing.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Mathf.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::AudioSource;
using QuarnEngine::Debug;
using QuarnEngine::Vector2;
using System::String;
using vx::daRuzuv;

namespace
{
// "audiosource" when given, else the object's own. A given source that no longer lives is none, as
// a missing one is: nothing is changed through it.
Ref<AudioSource> FindSource(const Ref<Hashtable>& args, const Ref<QuarnEngine::GameObject>& object, bool& given)
{
    given = Has(args, "audiosource");
    Ref<AudioSource> source = given ? Cast<AudioSource>(Get(args, "audiosource")) : object->GetComponent<AudioSource>();
    return QuarnEngine::Object::op_Implicit(source) ? source : nullptr;
}

Ref<AudioSource> FindSource(const Ref<Hashtable>& args, const Ref<QuarnEngine::GameObject>& object)
{
    bool given = false;
    return FindSource(args, object, given);
}

// (volume, pitch) with "volume" and "pitch" applied where present.
Vector2 ReadVolumePitch(const Ref<Hashtable>& args, Vector2 value)
{
    if (Has(args, "volume"))
        value.x = GetFloat(args, "volume");
    if (Has(args, "pitch"))
        value.y = GetFloat(args, "pitch");
    return value;
}

void SetVolumePitch(const Ref<AudioSource>& source, const Vector2& value)
{
    source->set_volume(value.x);
    source->set_pitch(value.y);
}

void LaunchAudio(const Ref<QuarnEngine::GameObject>& target, const Ref<Hashtable>& args)
{
    if (!Has(args, "easetype"))
        args->set_Item("easetype"_s, Box(daRuzuv::EaseType::linear));
    LaunchAs(target, args, "audio", "to");
}
} // namespace

// --- Launchers ---

void daRuzuv::AudioTo(Ref<GameObject> target, Ref<Hashtable> args)
{
    LaunchAudio(target, CleanArgs(args));
}

void daRuzuv::AudioTo(Ref<GameObject> target, float volume, float pitch, float time)
{
    AudioTo(target, Hash("volume", volume, "pitch", pitch, "time", time));
}

void daRuzuv::AudioFrom(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    Ref<AudioSource> source = FindSource(args, target);
    if (!source)
    {
        Debug::LogError("daRuzuv Error: AudioFrom requires an AudioSource."_s);
        return;
    }
    const Vector2 own(source->get_volume(), source->get_pitch());
    SetVolumePitch(source, ReadVolumePitch(args, own));
    args->set_Item("volume"_s, Box(own.x));
    args->set_Item("pitch"_s, Box(own.y));
    LaunchAudio(target, args);
}

void daRuzuv::AudioFrom(Ref<GameObject> target, float volume, float pitch, float time)
{
    AudioFrom(target, Hash("volume", volume, "pitch", pitch, "time", time));
}

void daRuzuv::Stab(Ref<GameObject> target, Ref<Hashtable> args)
{
    args = CleanArgs(args);
    args->set_Item("type"_s, "stab"_s);
    Launch(target, args);
}

void daRuzuv::Stab(Ref<GameObject> target, Ref<QuarnEngine::AudioClip> audioclip, float delay)
{
    Stab(target, Hash("audioclip", audioclip, "delay", delay));
}

// --- Generators and apply ---

void daRuzuv::GenerateAudioToTargets()
{
    vector2s = Array<Vector2>::New(3);
    Ref<AudioSource> source = FindSource(tweenArguments, get_gameObject());
    if (!source)
    {
        Debug::LogError("daRuzuv Error: AudioTo requires an AudioSource."_s);
        Dispose();
        return;
    }
    audioSource = source;
    (*vector2s)[0] = (*vector2s)[1] = Vector2(audioSource->get_volume(), audioSource->get_pitch());
    (*vector2s)[1] = ReadVolumePitch(tweenArguments, (*vector2s)[1]);
}

void daRuzuv::ApplyAudioToTargets()
{
    // Disposed for want of a source: the percentages that still come change nothing.
    if (!audioSource)
        return;
    Ref<Array<Vector2>> v = vector2s;
    (*v)[2] = Vector2(ease->Invoke((*v)[0].x, (*v)[1].x, percentage), ease->Invoke((*v)[0].y, (*v)[1].y, percentage));
    SetVolumePitch(audioSource, (*v)[2]);
    // The end exactly at 1, whatever the curve gives there.
    if (percentage == 1.0F)
        SetVolumePitch(audioSource, (*v)[1]);
}

void daRuzuv::GenerateStabTargets()
{
    // Without a clip there is nothing to play and no length to time: the tween goes, the object
    // keeps what it has.
    if (!Has(tweenArguments, "audioclip"))
    {
        Debug::LogError("daRuzuv Error: Stab requires an 'audioclip'."_s);
        Dispose();
        return;
    }
    bool given = false;
    Ref<AudioSource> source = FindSource(tweenArguments, get_gameObject(), given);
    if (!source && given)
    {
        Debug::LogError("daRuzuv Error: Stab requires an AudioSource."_s);
        Dispose();
        return;
    }
    if (!source)
    {
        source = get_gameObject()->AddComponent<AudioSource>();
        source->set_playOnAwake(false);
    }
    audioSource = source;
    // After the source: a value that is no clip fails here, with the source already added.
    audioSource->set_clip(Cast<QuarnEngine::AudioClip>(Get(tweenArguments, "audioclip")));
    if (Has(tweenArguments, "pitch"))
        audioSource->set_pitch(GetFloat(tweenArguments, "pitch"));
    if (Has(tweenArguments, "volume"))
        audioSource->set_volume(GetFloat(tweenArguments, "volume"));
    time = audioSource->get_clip()->get_length() / audioSource->get_pitch();
}

void daRuzuv::ApplyStabTargets()
{
}

// --- Immediate step ---

void daRuzuv::AudioUpdate(Ref<GameObject> target, Ref<Hashtable> args)
{
    // Converts the caller's numbers in place; the keys are read from the caller's table.
    CleanArgs(args);
    const float updateTime = UpdateTime(args);
    Ref<AudioSource> source = FindSource(args, target);
    if (!source)
    {
        Debug::LogError("daRuzuv Error: AudioUpdate requires an AudioSource."_s);
        return;
    }
    Vector2 vector2s[4];
    vector2s[0] = Vector2(source->get_volume(), source->get_pitch());
    vector2s[1] = ReadVolumePitch(args, vector2s[0]);
    vector2s[3].x = QuarnEngine::Mathf::SmoothDampAngle(vector2s[0].x, vector2s[1].x, vector2s[2].x, updateTime);
    vector2s[3].y = QuarnEngine::Mathf::SmoothDampAngle(vector2s[0].y, vector2s[1].y, vector2s[2].y, updateTime);
    SetVolumePitch(source, vector2s[3]);
}

void daRuzuv::AudioUpdate(Ref<GameObject> target, float volume, float pitch, float time)
{
    AudioUpdate(target, Hash("volume", volume, "pitch", pitch, "time", time));
}

void vx::BindAudioFamily(ClassBuilder<daRuzuv>& c)
{
    using G = Ref<GameObject>;
    using H = Ref<Hashtable>;
    c.Method("AudioTo", static_cast<void (*)(G, H)>(&daRuzuv::AudioTo));
    c.Method("AudioTo", static_cast<void (*)(G, float, float, float)>(&daRuzuv::AudioTo));
    c.Method("AudioFrom", static_cast<void (*)(G, H)>(&daRuzuv::AudioFrom));
    c.Method("AudioFrom", static_cast<void (*)(G, float, float, float)>(&daRuzuv::AudioFrom));
    c.Method("AudioUpdate", static_cast<void (*)(G, H)>(&daRuzuv::AudioUpdate));
    c.Method("AudioUpdate", static_cast<void (*)(G, float, float, float)>(&daRuzuv::AudioUpdate));
    c.Method("Stab", static_cast<void (*)(G, H)>(&daRuzuv::Stab));
    c.Method("Stab", static_cast<void (*)(G, Ref<QuarnEngine::AudioClip>, float)>(&daRuzuv::Stab));
    c.Method("GenerateAudioToTargets", &daRuzuv::GenerateAudioToTargets, Access::Private);
    c.Method("ApplyAudioToTargets", &daRuzuv::ApplyAudioToTargets, Access::Private);
    c.Method("GenerateStabTargets", &daRuzuv::GenerateStabTargets, Access::Private);
    c.Method("ApplyStabTargets", &daRuzuv::ApplyStabTargets, Access::Private);
}
