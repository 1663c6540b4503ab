#pragma once

// The audio source: plays its clip on a main kit channel and further clips as one-shots, through a
// dry and a wet channel group of its own below the manager's output groups, and updates each
// channel's place, motion, cone, pan level, spread and low-pass from its game object. Distance
// attenuation is the engine's: the kit asks rolloffCallback for every 3D channel.

#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioSource;
class AudioManager;

// A source's membership in the manager's list of sources started since its last update, with the
// start time (0 at once, > 0 on the pause-free sample clock in seconds, < 0 a delay from now).
struct AudioScheduledSource : public ListNode<AudioScheduledSource>
{
    explicit AudioScheduledSource(AudioSource* s) : ListNode<AudioScheduledSource>(this), source(s), time(0.0) {}
    AudioSource* source;
    double time;
};

class AudioSource : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioSource, AudioBehaviour)

public:
    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2
    };

    struct OneShot
    {
        AudioKit::Channel channel;
        AudioClip* clip = nullptr;
        float volumeScale = 1.0F;
        AudioSource* source = nullptr;
    };

    AudioSource(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0F);
    void Stop(bool stopOneShots);
    AudioKit::DSP* GetGeneratorDSP() const { return m_GeneratorDSP; }
    void Stop(AudioKit::Channel channel);
    void Pause();
    void PauseOneShots();
    void ResumeOneShots();
    bool IsPlaying() const;
    void CorrectScheduledTimeAfterUnpause(uint64_t ticks);
    void Cleanup();

    void SetVolume(float volume);
    void SetPitch(float pitch);
    void SetPriority(int priority);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetPan(float pan);
    void SetDopplerLevel(float level);
    void SetInsideConeAngle(float angle);
    void SetOutsideConeAngle(float angle);
    void SetOutsideConeVolume(float volume);
    void SetMute(bool mute);
    void SetLoop(bool loop);
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    void SetRolloffMode(RolloffMode mode) { rolloffMode = mode; }
    void SetBypassEffects(bool bypass) { BypassEffects = bypass; }
    void SetBypassListenerEffects(bool bypass) { BypassListenerEffects = bypass; }
    void SetBypassReverbZones(bool bypass) { BypassReverbZones = bypass; }
    void SetAudioClip(AudioClip* clip);

    float GetVolume() const { return m_Volume; }
    float GetPitch() const { return m_Pitch; }
    int GetPriority() const { return Priority; }
    float GetDopplerLevel() const { return DopplerLevel; }
    float GetMinDistance() const { return MinDistance; }
    float GetMaxDistance() const { return MaxDistance; }
    float GetPan() const { return Pan2D; }
    bool GetLoop() const { return Loop; }
    bool GetMute() const { return Mute; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    RolloffMode GetRolloffMode() const { return RolloffMode(rolloffMode); }
    AnimationCurve& GetCustomRolloffCurve() { return rolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return panLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return spreadCustomCurve; }
    AudioClip* GetAudioClip() const { return m_audioClip; }
    AudioKit::Channel GetChannel() const { return m_Channel; }
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    AudioKit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    AudioKit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    bool HasScheduledStartDelay() const { return m_HasScheduledStartDelay; }
    void SetScheduledStartDelay() { m_HasScheduledStartDelay = true; }
    bool IsPauseRequested() const { return m_PauseRequested; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

    ListNode<AudioSource>& GetNode() { return m_Node; }
    AudioScheduledSource& GetScheduledNode() { return m_ScheduledSource; }

    // The kit's rolloff callback: the source's attenuation at the distance, 0 for a channel of no source.
    static float rolloffCallback(AudioKit::Channel channel, float distance);
    static AudioSource* GetAudioSourceFromChannel(AudioKit::Channel channel);
    float CalculateVolumeModifierForDistance(float distance) const;

    void AssignProps();
    void SetupGroups();
    void TearDownGroups();
    void ApplyFilters();
    // Without a clip: plays the first filter when it is a script filter.
    void PlayGenerator(AudioManager& manager);
    void ReleaseGenerator();
    // The kit units of the game object's filters in component order; true when there is one.
    bool GetFilterComponents(std::vector<AudioKit::DSP*>& filters, bool create) const;
    void DoUpdate();

protected:
    ~AudioSource() override;

private:
    struct Motion
    {
        Vector3f position;
        Vector3f velocity;
        Vector3f coneDirection;
    };
    // Place, velocity and cone direction, worked out once per update for every channel.
    Motion ComputeMotion() const;
    bool UpdateParameters(AudioKit::Channel channel, const Motion& motion);
    void ApplyToChannels(void (*apply)(AudioSource&, AudioKit::Channel, OneShot*));
    bool IsActiveAndEnabled() const;
    void StopOneShot(size_t index);
    void ReleaseFiltersAndUnregisterIfSilent();
    float EvaluateCurveAt(const AnimationCurve& curve, float u) const;

    AnimationCurve panLevelCustomCurve;
    AnimationCurve spreadCustomCurve;
    AnimationCurve rolloffCustomCurve;
    float m_InsideConeAngle;
    float m_OutsideConeAngle;
    float m_OutsideConeVolume;
    int Priority;
    float DopplerLevel;
    float MinDistance;
    float MaxDistance;
    float Pan2D;
    float m_Pitch;
    float m_Volume;
    int rolloffMode;
    bool Loop;
    bool Mute;
    bool BypassEffects;
    bool BypassListenerEffects;
    bool BypassReverbZones;
    std::vector<OneShot*> m_OneShots;
    PPtr<AudioClip> m_audioClip;
    ListNode<AudioSource> m_Node;
    AudioKit::Channel m_Channel;
    AudioScheduledSource m_ScheduledSource;
    AudioKit::ChannelGroup* m_DryGroup;
    AudioKit::ChannelGroup* m_WetGroup;
    // The script filter DSP the main channel plays when there is no clip.
    AudioKit::DSP* m_GeneratorDSP = nullptr;
    bool m_Destroying = false;
    bool m_PlayOnAwake;
    bool m_HasScheduledStartDelay;
    int m_VelocityUpdateMode;
    Vector3f m_LastPosition;
    bool m_PauseRequested;
};

void RegisterClass_AudioSource();
