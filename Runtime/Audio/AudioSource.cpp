/*
 * Plays a game object's sound on one main channel, from a clip or a script filter, plus a list of
 * one-shot channels. Starting a sound builds the channel groups, creates the channel, hooks in the
 * object's filter units, pushes the stored settings through the setters and registers the source
 * with the audio manager. Channels feed a dry group that leads into a wet group carrying the
 * filters, or straight to the output when effects are bypassed. Updates then place the channels
 * relative to the listener and drop finished ones. A channel's user data leads back to its source,
 * which is how the static rolloff callback finds the distance settings.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffectFilters.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/Internal/AudioUtility.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(AudioSource)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(AudioSource)

namespace
{
AudioKit::Vector ToKit(const Vector3f& v)
{
    return AudioKit::Vector{v.x, v.y, v.z};
}

// A component added to the object may bring a filter, so the chain is rebuilt at once. A source
// without a wet group is left as it is, because ApplyFilters returns early.
void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}

// The script filter of a script component that has one: its DSP carries the filter as user data.
AudioCustomFilterDSP* ScriptFilterOf(MonoBehaviour& script)
{
    AudioKit::DSP* dsp = reinterpret_cast<AudioKit::DSP*>(script.GetDSP());
    void* userData = nullptr;
    // userData starts as null, so a unit that carries none also gives null here.
    if (!dsp || dsp->getUserData(&userData) != AudioKit::OK)
        return nullptr;
    return static_cast<AudioCustomFilterDSP*>(userData);
}

// Fills a curve only when it has no keys, so loaded or edited keys are kept.
void GiveDefaultKeys(AnimationCurve& curve, std::initializer_list<std::pair<float, float>> keys)
{
    if (curve.GetKeyCount() != 0)
        return;
    for (const auto& [time, value] : keys)
    {
        AnimationCurve::Keyframe key(time, value);
        // Flat slopes level the curve at each key, so it does not overshoot the given values.
        key.inSlope = key.outSlope = 0.0F;
        curve.AddKey(key);
    }
}

// A curve with one key acts as a constant, since EvaluateCurveAt returns that key's value
// directly. That constant is held to 0 to 1; curves with more keys are left as they are.
void ClampSingleKey(AnimationCurve& curve)
{
    if (curve.GetKeyCount() != 1)
        return;
    float& value = curve.GetKeys()[0].value;
    value = ClampTo(value, 0.0F, 1.0F);
    // The key was changed in place through a reference, behind the curve's back, so the cached
    // data has to be dropped by hand.
    curve.InvalidateCache();
}
} // namespace

void AudioSource::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_AudioSource, kDidAddComponent, &OnDidAddComponent, ClassID_Component);
}

// m_PauseRequested starts as true, so IsPlaying asks the channel for its real state until Play
// clears the flag.
AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_InsideConeAngle(360.0F)
    , m_OutsideConeAngle(360.0F)
    , m_OutsideConeVolume(1.0F)
    , Priority(128)
    , DopplerLevel(1.0F)
    , MinDistance(1.0F)
    , MaxDistance(500.0F)
    , Pan2D(0.0F)
    , m_Pitch(1.0F)
    , m_Volume(1.0F)
    , rolloffMode(kRolloffLogarithmic)
    , Loop(false)
    , Mute(false)
    , BypassEffects(false)
    , BypassListenerEffects(false)
    , BypassReverbZones(false)
    , m_Node(this)
    , m_ScheduledSource(this)
    , m_DryGroup(nullptr)
    , m_WetGroup(nullptr)
    , m_PlayOnAwake(true)
    , m_HasScheduledStartDelay(false)
    , m_VelocityUpdateMode(0)
    , m_LastPosition(Vector3f::zero)
    , m_PauseRequested(true)
{
    GiveDefaultKeys(panLevelCustomCurve, {{0.0F, 1.0F}});
    GiveDefaultKeys(spreadCustomCurve, {{0.0F, 0.0F}});
    // There are no channels yet, so this call mainly clamps the fields and builds the groups.
    // Without an audio manager it is left to AwakeFromLoad.
    if (GetAudioManagerPtr())
        AssignProps();
}

AudioSource::~AudioSource()
{
    // Normally deactivation stopped everything; a source destroyed without it must not leave
    // channels whose user data names it. Its game object's other components may be gone already.
    m_Destroying = true;
    // m_Destroying must be set before this call: Stop ends by collecting filter components, and
    // the flag makes that collection come back empty instead of walking the game object.
    Stop(true);
    TearDownGroups();
    // The list nodes are members of this object, so neither may stay linked once the object is
    // gone.
    m_Node.RemoveFromList();
    m_ScheduledSource.RemoveFromList();
}

// The quoted names, the field order and the places of Align make up the stored layout, so they
// must change together with the data. The cone angles and cone volume are not transferred: a
// loaded source keeps the cone values the object already had.
template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kSettingsFieldMask);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(Loop, "Loop");
    transfer.Transfer(Mute, "Mute");
    transfer.Align();
    transfer.Transfer(Priority, "Priority");
    transfer.Transfer(DopplerLevel, "DopplerLevel");
    transfer.Transfer(MinDistance, "MinDistance");
    transfer.Transfer(MaxDistance, "MaxDistance");
    transfer.Transfer(Pan2D, "Pan2D");
    transfer.Transfer(rolloffMode, "rolloffMode");
    transfer.Transfer(BypassEffects, "BypassEffects");
    transfer.Transfer(BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(rolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(panLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(spreadCustomCurve, "spreadCustomCurve");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(AudioSource)

void AudioSource::Reset()
{
    Super::Reset();
    m_Pitch = 1.0F;
    m_Volume = 1.0F;
    Priority = 128;
    Loop = false;
    Pan2D = 0.0F;
    DopplerLevel = 1.0F;
    MinDistance = 1.0F;
    MaxDistance = 500.0F;
    m_InsideConeAngle = 360.0F;
    m_OutsideConeAngle = 360.0F;
    m_OutsideConeVolume = 1.0F;
    rolloffMode = kRolloffLogarithmic;
    Mute = false;
    BypassEffects = false;
    BypassListenerEffects = false;
    BypassReverbZones = false;
    m_PlayOnAwake = true;
    // Emptying the curves is what lets CheckConsistency at the end put the default keys back,
    // since defaults go only into empty curves. The keys are cleared directly, so the caches need
    // invalidating too.
    rolloffCustomCurve.GetKeys().clear();
    panLevelCustomCurve.GetKeys().clear();
    spreadCustomCurve.GetKeys().clear();
    rolloffCustomCurve.InvalidateCache();
    panLevelCustomCurve.InvalidateCache();
    spreadCustomCurve.InvalidateCache();
    CheckConsistency();
}

// Brings loaded or edited fields into range without touching any channel; AssignProps is what
// sends them to the kit.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampTo(m_Volume, 0.0F, 1.0F);
    Priority = ClampTo(Priority, 0, 255);
    m_Pitch = ClampTo(m_Pitch, -3.0F, 3.0F);
    DopplerLevel = ClampTo(DopplerLevel, 0.0F, 5.0F);
    // A NaN minimum gives 0; a NaN maximum compares false and stays (the kit refuses it).
    MinDistance = std::max(0.0F, MinDistance);
    // Keeps the maximum just above the minimum. With a minimum of 1 and a maximum of 0.5, the
    // maximum becomes about 1.000001.
    if (MaxDistance < MinDistance + 0.000001F)
        MaxDistance = MinDistance + 0.000001F;
    // Curve time is distance divided by MaxDistance, so this default falls from full volume at the
    // source to silence at the maximum distance. Defaults go in before the single-key clamp, so no
    // curve is empty by then.
    GiveDefaultKeys(rolloffCustomCurve, {{0.0F, 1.0F}, {1.0F, 0.0F}});
    GiveDefaultKeys(panLevelCustomCurve, {{0.0F, 1.0F}});
    GiveDefaultKeys(spreadCustomCurve, {{0.0F, 0.0F}});
    ClampSingleKey(rolloffCustomCurve);
    ClampSingleKey(panLevelCustomCurve);
    ClampSingleKey(spreadCustomCurve);
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject && gameObject->IsActive())
        SetupGroups();
    AssignProps();
    // Seeds the position that ComputeMotion subtracts from. Left at zero, an object loaded at x =
    // 100 would seem to have travelled 100 units in its first update and get a huge Doppler
    // velocity.
    if (gameObject && (mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) &&
        gameObject->IsActive())
        m_LastPosition = GetTransform().GetPosition();
    Super::AwakeFromLoad(mode);
}

void AudioSource::AddToManager()
{
    // The IsPlaying test matters because Play on a running channel stops it and starts again from
    // the beginning.
    if (m_PlayOnAwake && IsWorldPlaying() && !IsPlaying() && IsActiveAndEnabled())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

void AudioSource::Deactivate(Quarn::DeactivateOperation operation)
{
    // Operation 1 (a level-load toggle) keeps channels and groups.
    if (int(operation) == 1)
        return;
    Super::Deactivate(operation);
    TearDownGroups();
}

// The order counts: Stop(true) leaves no channel, so it has already taken the filter units out of
// the chain before the filters clean up, and the groups those units were attached to go last.
void AudioSource::Cleanup()
{
    Stop(true);
    if (Quarn::GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            auto& component = gameObject->GetComponentAtIndex(i);
            if (AudioFilter* filter = dynamic_pptr_cast<AudioFilter>(&component))
                filter->Cleanup();
            else if (MonoBehaviour* script = dynamic_pptr_cast<MonoBehaviour>(&component))
                if (AudioCustomFilterDSP* custom = ScriptFilterOf(*script))
                    custom->Cleanup();
        }
    TearDownGroups();
}

bool AudioSource::IsActiveAndEnabled() const
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return GetEnabled() && gameObject && gameObject->IsActive();
}

// Channel groups and filters.

void AudioSource::SetupGroups()
{
    // Runs on each play and each AssignProps, so it must be repeatable: groups are created only
    // when absent, while the routing, filter activity and reverb level are applied again so that a
    // changed bypass flag takes effect. Without a kit system it does nothing.
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager ? manager->GetFMODSystem() : nullptr;
    if (!system)
        return;
    if (!m_DryGroup)
        LogKitError(system->createChannelGroup("Dry Group", &m_DryGroup));
    if (!m_WetGroup)
        LogKitError(system->createChannelGroup("Wet Group", &m_WetGroup));
    AudioKit::ChannelGroup* output =
        BypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVolume() : manager->GetChannelGroup_FX_UseVolume();
    if (output && m_DryGroup && m_WetGroup)
    {
        // With effects bypassed the dry group skips the wet group, so the sound never reaches the
        // units attached there. Otherwise it runs dry, wet, output.
        if (BypassEffects)
            LogKitError(output->addGroup(m_DryGroup));
        else
        {
            LogKitError(m_WetGroup->addGroup(m_DryGroup));
            LogKitError(output->addGroup(m_WetGroup));
        }
    }
    if (Quarn::GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (AudioFilter* filter = dynamic_pptr_cast<AudioFilter>(&gameObject->GetComponentAtIndex(i)))
                if (AudioKit::DSP* dsp = filter->GetDSP())
                    LogKitError(dsp->setActive(!BypassEffects));
    AudioKit::ReverbChannelProperties reverb;
    reverb.room = BypassReverbZones ? -10000 : 0;
    // A channel that ended since the last update (a short one-shot) no longer exists for the kit:
    // it answers an invalid handle, which is no failure; the update drops it.
    const auto send = [&reverb](AudioKit::Channel& channel) {
        const AudioKit::Result result = channel.setReverbProperties(&reverb);
        if (result != AudioKit::ERR_INVALID_HANDLE)
            LogKitError(result);
    };
    // The reverb level belongs to a channel, not to a group, so the main channel and each one-shot
    // need it separately.
    if (!m_Channel.isNull())
        send(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        send(oneShot->channel);
}

// Clearing both pointers makes a second call harmless, lets SetupGroups create the groups again,
// and tells ApplyFilters that there is nowhere to attach.
void AudioSource::TearDownGroups()
{
    if (m_DryGroup)
        LogKitError(m_DryGroup->release());
    if (m_WetGroup)
        LogKitError(m_WetGroup->release());
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

// Appends the units in component order, which becomes the order of the filter chain. With create
// set, a script may make its unit now; without it only existing units are returned, which is what
// stopping needs. The result says whether the vector holds anything.
bool AudioSource::GetFilterComponents(std::vector<AudioKit::DSP*>& filters, bool create) const
{
    if (Quarn::GameObject* gameObject = m_Destroying ? nullptr : GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Quarn::Component& component = gameObject->GetComponentAtIndex(i);
            AudioKit::DSP* dsp = nullptr;
            if (AudioFilter* filter = dynamic_pptr_cast<AudioFilter>(&component))
                dsp = filter->GetDSP();
            else if (MonoBehaviour* script = dynamic_pptr_cast<MonoBehaviour>(&component))
                dsp = reinterpret_cast<AudioKit::DSP*>(create ? script->GetOrCreateDSP() : script->GetDSP());
            if (dsp)
                filters.push_back(dsp);
        }
    return !filters.empty();
}

void AudioSource::ApplyFilters()
{
    if (!m_WetGroup)
        return;
    std::vector<AudioKit::DSP*> filters;
    GetFilterComponents(filters, true);
    for (AudioKit::DSP* dsp : filters)
    {
        // The generator is the channel's sound itself, so it must not also sit in the wet group as
        // an effect.
        if (dsp == m_GeneratorDSP)
            continue;
        // Detaching each unit before adding it keeps it from being attached twice and rebuilds the
        // chain in component order, wherever a new filter was inserted.
        LogKitError(dsp->remove());
        LogKitError(m_WetGroup->addDSP(dsp));
    }
}

// Used when there is no clip: the first filter unit on the object becomes the sound. With no
// filter at all, or with a first one that is not a script filter, m_Channel stays null and Play
// gives up.
void AudioSource::PlayGenerator(AudioManager& manager)
{
    std::vector<AudioKit::DSP*> filters;
    if (!GetFilterComponents(filters, true))
        return;
    void* userData = nullptr;
    filters[0]->getUserData(&userData);
    if (!userData)
    {
        Quarn::GameObject* gameObject = GetGameObjectPtr();
        std::string message = "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (" +
                              std::string(gameObject ? gameObject->GetName() : "") + ").";
        WarningStringObject(message.c_str(), GetInstanceID());
        return;
    }
    // Only script filter units carry user data: their filter object.
    static_cast<AudioCustomFilterDSP*>(userData)->SetPlayingSource(this);
    // Recorded before Play calls ApplyFilters, which relies on it to skip this unit.
    m_GeneratorDSP = filters[0];
    // The unit may still hang in the wet group from earlier, so it is detached before it is played
    // on a channel of its own.
    LogKitError(m_GeneratorDSP->remove());
    // The channel starts paused; Play lets it run after the group, settings and position are in
    // place.
    LogKitError(manager.GetFMODSystem()->playDSP(-1, m_GeneratorDSP, true, &m_Channel));
    if (!m_Channel.isNull())
        LogKitError(m_Channel.setMode(AudioKit::MODE_3D));
}

// Undoes PlayGenerator. The filter object is told to forget this source, so it keeps no pointer to
// a source that has stopped or is being destroyed. Does nothing when a clip was playing.
void AudioSource::ReleaseGenerator()
{
    if (!m_GeneratorDSP)
        return;
    LogKitError(m_GeneratorDSP->remove());
    void* userData = nullptr;
    if (m_GeneratorDSP->getUserData(&userData) == AudioKit::OK && userData)
        static_cast<AudioCustomFilterDSP*>(userData)->SetPlayingSource(nullptr);
    m_GeneratorDSP = nullptr;
}

// Playing.

void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || manager->IsAudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    SetupGroups();
    AudioClip* clip = m_audioClip;
    // A clip that is not ready drops the request: nothing is queued, and a channel already playing
    // goes on.
    if (clip && !clip->ReadyToPlay())
        return;
    const bool paused = manager->GetPause();
    if (!m_Channel.isNull())
    {
        // SetupGroups may just have created new groups, so the existing channel is moved into the
        // current dry group.
        m_Channel.setChannelGroup(m_DryGroup);
        bool channelPaused = false;
        // A paused channel is resumed where it stood, with settings sent again, and it stays
        // paused while the manager as a whole is paused. A channel that is not paused falls
        // through to a fresh start.
        if (m_Channel.getPaused(&channelPaused) == AudioKit::OK && channelPaused)
        {
            AssignProps();
            m_Channel.setPaused(paused);
            if (clip)
                m_Channel.setMode(clip->Get3D() ? AudioKit::MODE_3D : AudioKit::MODE_2D);
            manager->AddAudioSource(this, paused);
            return;
        }
        // One-shots are separate sounds and carry on when the main sound restarts.
        Stop(false);
    }
    if (clip)
        m_Channel = clip->CreateChannel(this);
    else
        PlayGenerator(*manager);
    if (m_Channel.isNull())
        return;
    m_Channel.setChannelGroup(m_DryGroup);
    // Has to follow the channel's creation, because only then is it known whether one of the units
    // serves as the generator.
    ApplyFilters();
    // The plain pointer has its low bit clear, which marks the main channel; one-shots set that
    // bit. The rolloff callback finds the source through this value.
    m_Channel.setUserData(this);
    AssignProps();
    Motion motion = ComputeMotion();
    // Placing the channel before it is unpaused makes the first audible moment use the right
    // position, pan level and spread.
    UpdateParameters(m_Channel, motion);
    m_LastPosition = motion.position;
    m_Channel.setPosition(0, AudioKit::TIMEUNIT_PCM);
    // The start time is set while the channel is still held, ahead of the setPaused call below.
    manager->ScheduleSource(this, time);
    // From here IsPlaying answers true even while the manager holds the channel paused, because
    // the pause was not asked for on this source.
    m_PauseRequested = false;
    m_Channel.setPaused(paused);
    manager->AddAudioSource(this, paused);
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || manager->IsAudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    // The groups come first, so that the dry group and the filters' wet group exist for the new
    // channel.
    SetupGroups();
    OneShot* oneShot = new OneShot();
    oneShot->channel = clip.CreateChannel(this);
    ApplyFilters();
    if (oneShot->channel.isNull())
    {
        delete oneShot;
        return;
    }
    // The low bit tells a one-shot's record from a source in the channel's user data.
    oneShot->channel.setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(oneShot) | 1u));
    oneShot->clip = &clip;
    oneShot->volumeScale = volumeScale;
    oneShot->source = this;
    if (m_DryGroup)
        oneShot->channel.setChannelGroup(m_DryGroup);
    // Gives the place only; the velocity follows with the next DoUpdate.
    AudioKit::Vector position = ToKit(GetTransform().GetPosition());
    oneShot->channel.set3DAttributes(&position, nullptr);
    // The record must be in the list before AssignProps, which reaches one-shots through it. Added
    // later, the channel would start without its volume, pitch and the other settings.
    m_OneShots.push_back(oneShot);
    AssignProps();
    oneShot->channel.setPaused(manager->GetPause());
    manager->AddAudioSource(this, manager->GetPause());
}

// Runs at the end of both Stop methods. While the main channel or a one-shot remains, filters and
// registration stay. After the last one the units are detached, without creating any, and the
// source leaves the manager's lists, or unlinks its own nodes if the manager is gone.
void AudioSource::ReleaseFiltersAndUnregisterIfSilent()
{
    if (!m_Channel.isNull() || !m_OneShots.empty())
        return;
    std::vector<AudioKit::DSP*> filters;
    GetFilterComponents(filters, false);
    for (AudioKit::DSP* dsp : filters)
        LogKitError(dsp->remove());
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(this);
    else
    {
        m_Node.RemoveFromList();
        m_ScheduledSource.RemoveFromList();
    }
}

// Always ends the main sound. With stopOneShots false and one-shots left, the source stays
// registered and its filters stay attached.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStartDelay = false;
    if (!m_Channel.isNull())
        m_Channel.stop();
    m_Channel = AudioKit::Channel();
    if (stopOneShots)
    {
        for (OneShot* oneShot : m_OneShots)
        {
            oneShot->channel.stop();
            delete oneShot;
        }
        m_OneShots.clear();
    }
    // Comes after the channel has stopped, so the generator unit is no longer being played when it
    // is let go.
    ReleaseGenerator();
    ReleaseFiltersAndUnregisterIfSilent();
}

// The index must be valid. Later entries move down by one, so a caller that loops over the list
// must not advance its index after this call.
void AudioSource::StopOneShot(size_t index)
{
    OneShot* oneShot = m_OneShots[index];
    m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(index));
    oneShot->channel.stop();
    delete oneShot;
}

// Stops one channel by its handle, whether main or one-shot. A handle that belongs to neither
// stops nothing.
void AudioSource::Stop(AudioKit::Channel channel)
{
    if (channel.isNull())
        return;
    if (channel == m_Channel)
    {
        m_HasScheduledStartDelay = false;
        m_Channel.stop();
        m_Channel = AudioKit::Channel();
        ReleaseGenerator();
    }
    else
    {
        for (size_t i = 0; i < m_OneShots.size(); ++i)
            if (m_OneShots[i]->channel == channel)
            {
                StopOneShot(i);
                // The list has just shrunk and a handle belongs to one record, so the search ends
                // here.
                break;
            }
    }
    ReleaseFiltersAndUnregisterIfSilent();
}

// Holds only the main channel; one-shots have their own pause and resume. The flag makes IsPlaying
// look at the channel's real state from now on.
void AudioSource::Pause()
{
    m_PauseRequested = true;
    if (!m_Channel.isNull())
        m_Channel.setPaused(true);
}

void AudioSource::PauseOneShots()
{
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.setPaused(true);
}

void AudioSource::ResumeOneShots()
{
    AudioManager* manager = GetAudioManagerPtr();
    // While the whole manager is paused, one-shots stay held.
    if (manager && manager->GetPause())
        return;
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.setPaused(false);
}

bool AudioSource::IsPlaying() const
{
    if (m_Channel.isNull())
        return false;
    bool paused = false;
    // A channel that has ended no longer answers, which counts as not playing.
    if (m_Channel.getPaused(&paused) != AudioKit::OK)
        return false;
    // Without a pause request the source counts as playing, even if the channel is held by the
    // manager or waiting for its start time.
    if (!m_PauseRequested)
        return true;
    bool playing = false;
    m_Channel.isPlaying(&playing);
    return playing && !paused;
}

// Moves a scheduled start later by the length of a pause, in ticks of the kit's sound clock.
// Sources without a scheduled start are left alone.
void AudioSource::CorrectScheduledTimeAfterUnpause(uint64_t ticks)
{
    if (m_Channel.isNull() || !m_HasScheduledStartDelay)
        return;
    unsigned hi = 0, lo = 0;
    if (m_Channel.getDelay(AudioKit::DELAYTYPE_DSPCLOCK_START, &hi, &lo) != AudioKit::OK)
        return;
    // The two halves are joined so that a carry is not lost. High 1 and low 0xFFFFFFF0 plus 0x20
    // ticks gives high 2 and low 0x10.
    uint64_t start = ((uint64_t(hi) << 32) | lo) + ticks;
    m_Channel.setDelay(AudioKit::DELAYTYPE_DSPCLOCK_START, unsigned(start >> 32), unsigned(start & 0xFFFFFFFFu));
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Setting the same clip again must not interrupt playback, so identities are compared first,
    // with null counting as 0.
    if ((clip ? clip->GetInstanceID() : 0) == m_audioClip.GetInstanceID())
        return;
    // Channels of the old clip end before the clip is replaced, one-shots included.
    Stop(true);
    m_audioClip = clip;
}

// Settings, each applied at once to the main channel and every one-shot.

void AudioSource::ApplyToChannels(void (*apply)(AudioSource&, AudioKit::Channel, OneShot*))
{
    // A null one-shot tells the callback that it has the main channel. The callbacks are plain
    // function pointers and cannot capture, so the source is passed in.
    if (!m_Channel.isNull())
        apply(*this, m_Channel, nullptr);
    for (OneShot* oneShot : m_OneShots)
        apply(*this, oneShot->channel, oneShot);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = ClampTo(volume, 0.0F, 1.0F);
    // A one-shot keeps its own scale on top of the source's volume: 0.8 with a scale of 0.5 plays
    // at 0.4.
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot* o) { c.setVolume(o ? s.m_Volume * o->volumeScale : s.m_Volume); });
}

void AudioSource::SetPitch(float pitch)
{
    // Values that are not finite are refused and the old pitch stays in force.
    if (std::isinf(pitch))
    {
        ErrorString("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorString("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    m_Pitch = pitch;
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot* o) {
        // A main channel without a clip plays a generator, whose frequency is left alone.
        if (!o && s.m_audioClip.IsNull())
            return;
        AudioKit::Sound* sound = nullptr;
        float frequency = 0.0F;
        if (c.getCurrentSound(&sound) != AudioKit::OK || !sound ||
            sound->getDefaults(&frequency, nullptr, nullptr, nullptr) != AudioKit::OK)
            return;
        // The pitch multiplies the sound's default frequency, not the channel's current one, so
        // repeated calls do not build up. A 44100 Hz sound at pitch 1.5 runs at 66150 Hz.
        c.setFrequency(frequency * s.m_Pitch);
    });
}

void AudioSource::SetPriority(int priority)
{
    Priority = ClampTo(priority, 0, 255);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot*) { c.setPriority(s.Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    MinDistance = std::max(0.0F, distance);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot*) { c.set3DMinMaxDistance(s.MinDistance, s.MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // The maximum never goes below the minimum: asking for 5 with a minimum of 10 stores 10.
    MaxDistance = std::max(MinDistance, distance);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot*) { c.set3DMinMaxDistance(s.MinDistance, s.MaxDistance); });
}

void AudioSource::SetPan(float pan)
{
    Pan2D = ClampTo(pan, -1.0F, 1.0F);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot*) { c.setPan(s.Pan2D); });
}

void AudioSource::SetDopplerLevel(float level)
{
    DopplerLevel = ClampTo(level, 0.0F, 5.0F);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot*) { c.set3DDopplerLevel(s.DopplerLevel); });
}

namespace
{
// The kit takes the three cone values in one call, so each cone setter sends all of them again.
void ApplyCone(AudioKit::Channel channel, float inside, float outside, float volume)
{
    channel.set3DConeSettings(inside, outside, volume);
}
} // namespace

void AudioSource::SetInsideConeAngle(float angle)
{
    m_InsideConeAngle = angle;
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot*) {
        ApplyCone(c, s.m_InsideConeAngle, s.m_OutsideConeAngle, s.m_OutsideConeVolume);
    });
}

void AudioSource::SetOutsideConeAngle(float angle)
{
    m_OutsideConeAngle = angle;
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot*) {
        ApplyCone(c, s.m_InsideConeAngle, s.m_OutsideConeAngle, s.m_OutsideConeVolume);
    });
}

void AudioSource::SetOutsideConeVolume(float volume)
{
    m_OutsideConeVolume = ClampTo(volume, 0.0F, 1.0F);
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot*) {
        ApplyCone(c, s.m_InsideConeAngle, s.m_OutsideConeAngle, s.m_OutsideConeVolume);
    });
}

void AudioSource::SetMute(bool mute)
{
    Mute = mute;
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot*) { c.setMute(s.Mute); });
}

void AudioSource::SetLoop(bool loop)
{
    Loop = loop;
    // One-shots never loop.
    ApplyToChannels([](AudioSource& s, AudioKit::Channel c, OneShot* o) {
        c.setMode(!o && s.Loop ? AudioKit::MODE_LOOP_NORMAL : AudioKit::MODE_LOOP_OFF);
    });
}

void AudioSource::AssignProps()
{
    // Sends the stored fields through their own setters, which clamps them and brings a newly
    // created channel up to date in one go.
    SetOutsideConeAngle(m_OutsideConeAngle);
    SetInsideConeAngle(m_InsideConeAngle);
    SetOutsideConeVolume(m_OutsideConeVolume);
    SetupGroups();
    SetDopplerLevel(DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(Priority);
    // The minimum goes first because SetMaxDistance clamps against it.
    SetMinDistance(MinDistance);
    SetMaxDistance(MaxDistance);
    SetPan(Pan2D);
    SetVolume(m_Volume);
    SetLoop(Loop);
    SetMute(Mute);
    AudioClip* clip = m_audioClip;
    // Only a main channel playing a clip takes its mode from the clip; a generator was given 3D
    // mode in PlayGenerator.
    if (clip && !m_Channel.isNull())
        m_Channel.setMode(clip->Get3D() ? AudioKit::MODE_3D : AudioKit::MODE_2D);
}

// Updates.

void AudioSource::Update()
{
    // Update and FixedUpdate ask the same helper with different numbers, 2 here and 1 there, and
    // do the shared work only when it says so.
    if (VelocityUpdateDue(m_VelocityUpdateMode, 2, GetGameObjectPtr()))
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    if (VelocityUpdateDue(m_VelocityUpdateMode, 1, GetGameObjectPtr()))
        DoUpdate();
}

AudioSource::Motion AudioSource::ComputeMotion() const
{
    Motion motion;
    const Transform& transform = GetTransform();
    motion.position = transform.GetPosition();
    Quarn::Component* body = GetGameObject().QueryComponentImplementation(ClassID_Rigidbody);
    IPhysics* physics = GetIPhysics();
    // A rigid body's own velocity is preferred to one worked out from positions.
    if (body && physics)
        // Rigidbody derives from Component alone, so the component's address is the body's.
        motion.velocity = physics->GetRigidBodyVelocity(*reinterpret_cast<const Rigidbody*>(body));
    else
    {
        TimeManager* time = GetTimeManagerPtr();
        // Velocity is the distance moved since the last update times the inverse frame time: 0.5
        // units in 0.02 seconds gives 25 units a second. Without a time manager it is zero.
        motion.velocity = (motion.position - m_LastPosition) * (time ? time->GetInvDeltaTime() : 0.0F);
    }
    // The cone faces where the object looks.
    motion.coneDirection = NormalizeSafe(transform.TransformDirection(Vector3f(0, 0, 1)));
    return motion;
}

void AudioSource::DoUpdate()
{
    if (!IsActiveAndEnabled())
        return;
    // One place and one velocity for every channel of the source this update.
    const Motion motion = ComputeMotion();
    // The index advances only for a one-shot that is kept, since StopOneShot moves the next one
    // into the same slot.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        bool playing = true;
        // A failed query is not taken as the end of the sound; UpdateParameters decides, and
        // returns false for an invalid handle.
        if (m_OneShots[i]->channel.isPlaying(&playing) != AudioKit::OK)
            playing = true;
        if (playing && UpdateParameters(m_OneShots[i]->channel, motion))
        {
            ++i;
            continue;
        }
        StopOneShot(i);
    }
    if (!m_Channel.isNull())
    {
        bool paused = false;
        AudioKit::Result result = m_Channel.getPaused(&paused);
        // An invalid handle means that the main sound has ended, so the handle is dropped. A
        // channel that is merely paused is kept but not moved.
        if (result == AudioKit::ERR_INVALID_HANDLE)
        {
            m_HasScheduledStartDelay = false;
            m_Channel = AudioKit::Channel();
        }
        else if (!paused)
            UpdateParameters(m_Channel, motion);
    }
    // Stored after the channels are updated and even when none is playing, so the next velocity
    // covers just one update.
    m_LastPosition = motion.position;
}

float AudioSource::EvaluateCurveAt(const AnimationCurve& curve, float u) const
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    if (curve.GetKeyCount() == 0)
        return 0.0F;
    std::pair<float, float> range = curve.GetRange();
    // Holding the position inside the key range makes the curve keep its end values: with keys
    // from 0 to 1, a position of 2.5 reads the curve at 1.
    return curve.Evaluate(ClampTo(u, range.first, range.second));
}

// Returns false only for a null or invalid channel, which tells DoUpdate to drop a one-shot. A
// valid channel gives true even if it is silent.
bool AudioSource::UpdateParameters(AudioKit::Channel channel, const Motion& motion)
{
    bool playing = false;
    if (channel.isNull() || channel.isPlaying(&playing) == AudioKit::ERR_INVALID_HANDLE)
        return false;
    AudioKit::Vector cone = ToKit(motion.coneDirection);
    channel.set3DConeOrientation(&cone);
    AudioKit::Vector position = ToKit(motion.position), velocity = ToKit(motion.velocity);
    channel.set3DAttributes(&position, &velocity);
    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager ? manager->GetAudioListener() : nullptr;
    // Pan level, spread and the low-pass cutoff depend on the distance to the listener, so without
    // one they keep their last values.
    if (listener)
    {
        float distance = Magnitude(motion.position - listener->GetLastPosition());
        // A maximum distance of 0 puts every distance past the curves' end, and the listener's own
        // place at their start, instead of dividing by zero.
        float u = MaxDistance > 0.0F ? distance / MaxDistance : (distance > 0.0F ? FLT_MAX : 0.0F);
        channel.set3DPanLevel(EvaluateCurveAt(panLevelCustomCurve, u));
        // The spread curve runs from 0 to 1 and the kit takes degrees, so 0.5 becomes 180.
        if (!m_audioClip.IsNull())
            channel.set3DSpread(EvaluateCurveAt(spreadCustomCurve, u) * 360.0F);
        Quarn::GameObject* gameObject = GetGameObjectPtr();
        AudioLowPassFilter* lowPass = gameObject ? gameObject->QueryComponent<AudioLowPassFilter>() : nullptr;
        // A curve with fewer than two keys does not vary with distance, so the filter's own cutoff
        // is left in place.
        if (lowPass && lowPass->GetCustomLowpassLevelCurve().GetKeyCount() >= 2)
        {
            // The curve's value maps downwards: 0 gives 22000, 0.5 gives 11005 and 1 gives 10.
            lowPass->m_CutoffFrequency = 22000.0F - 21990.0F * EvaluateCurveAt(lowPass->GetCustomLowpassLevelCurve(), u);
            lowPass->Update();
        }
    }
    return true;
}

// Distance attenuation.

float AudioSource::CalculateVolumeModifierForDistance(float distance) const
{
    // Stays at full volume for a mode that none of the cases handles.
    float result = 1.0F;
    switch (rolloffMode)
    {
    case kRolloffLogarithmic:
    {
        AudioManager* manager = GetAudioManagerPtr();
        float scale = manager ? manager->GetRolloffScale() : 1.0F;
        // The scale stretches only the part beyond the minimum distance. With a minimum of 1 and a
        // scale of 2, a distance of 5 counts as 9, giving about 0.11 instead of 0.2.
        if (distance > MinDistance && scale != 1.0F)
            distance = MinDistance + scale * (distance - MinDistance);
        // The floor avoids dividing by zero at the source's own place. Distances inside the
        // minimum give more than 1, which the final clamp brings back to full volume.
        result = MinDistance / std::max(0.000001F, distance);
        break;
    }
    case kRolloffLinear:
    {
        float range = MaxDistance - MinDistance;
        // With a minimum of 1 and a maximum of 5, a distance of 2 gives 0.75. Past the maximum the
        // value turns negative and is clamped to silence.
        result = range > 0.0F ? (MaxDistance - distance) / range : 1.0F;
        break;
    }
    case kRolloffCustom:
        // The curve is read at the share of the maximum distance, so 250 of 500 reads it at 0.5.
        result = MaxDistance > 0.0F ? rolloffCustomCurve.Evaluate(distance / MaxDistance) : 1.0F;
        break;
    default: break;
    }
    return ClampTo(result, 0.0F, 1.0F);
}

// Works for both kinds of channel, and gives null for a channel without user data.
AudioSource* AudioSource::GetAudioSourceFromChannel(AudioKit::Channel channel)
{
    void* userData = nullptr;
    if (channel.isNull() || channel.getUserData(&userData) != AudioKit::OK || !userData)
        return nullptr;
    uintptr_t bits = reinterpret_cast<uintptr_t>(userData);
    // Heap records are aligned, so the low bit of their address is free as a mark: a record at
    // 0x1000 is stored as 0x1001. The bit must be masked off before the pointer is used.
    if (bits & 1u)
        return reinterpret_cast<OneShot*>(bits & ~uintptr_t(1))->source;
    return static_cast<AudioSource*>(userData);
}

float AudioSource::rolloffCallback(AudioKit::Channel channel, float distance)
{
    AudioSource* source = GetAudioSourceFromChannel(channel);
    // A channel that leads to no source is given zero volume.
    return source ? source->CalculateVolumeModifierForDistance(distance) : 0.0F;
}
