// vx.vxAnimationTransition and vx.vxAnimatorTransition: legacy animation clips and state-machine
// animators played at the speed that makes them last transitionDuration, posed at the transition's
// time; vx.vxVolumeTransition_AudioSource: a float interpolation times a base volume on audio sources.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Animation.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/VX/Transition/vxInterpolation.h"

namespace vx
{
// Each target is addressed by an index: TargetCount() bounds it, and GetTargetState() turns it
// into a component and the state to play. Time and speed are plain fields that the overridden
// hooks read and write.
class vxAnimationTransition : public vxTransition
{
    OXBIND_CLASS(vxAnimationTransition, vxTransition)
public:
    using AnimationList = System::Collections::Generic::List<QuarnEngine::Animation>;
    using ClipList = System::Collections::Generic::List<QuarnEngine::AnimationClip>;

    // No list is created here, unlike in vxAnimatorTransition, so code that reads these two fields
    // has to allow for a list that was not assigned.
    Ref<AnimationList> animationComponents;
    Ref<ClipList> animationClips;

    static Ref<vxAnimationTransition> CreateTransition(Ref<QuarnEngine::GameObject> a_rGameObject);

    // In this class the start percent comes first in each overload, and a second float is the
    // duration. Both are floats, so swapping them still compiles.
    void InitializeTransition(float a_fStartPercent);
    void InitializeTransition(float a_fStartPercent, float a_fDuration);
    void InitializeTransition(float a_fStartPercent, Ref<QuarnEngine::Animation> a_rAnimationComponent);
    void InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<QuarnEngine::Animation> a_rAnimationComponent);
    void InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<QuarnEngine::Animation> a_rAnimationComponent,
                              Ref<QuarnEngine::AnimationClip> a_rAnimationClip);
    void InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<AnimationList> a_rAnimationComponents);
    void InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<AnimationList> a_rAnimationComponents,
                              Ref<ClipList> a_rAnimationClips);

protected:
    void OnPlayTransition() override;
    void OnStopTransition() override;
    float GetTransitionTime() override { return m_fTransitionTime; }
    // Not a plain store like SetTransitionSpeed(), so use it rather than m_fTransitionTime when
    // the pose has to follow the new time.
    void SetTransitionTime(float a_fTime) override;
    float GetTransitionSpeed() override { return m_fTransitionSpeed; }
    void SetTransitionSpeed(float a_fSpeed) override { m_fTransitionSpeed = a_fSpeed; }
    // The delta is added as given, with neither m_fTransitionSpeed nor a limit applied here: a
    // time of 0.5 and a delta of 0.1 give 0.6, and a negative delta moves the time back.
    void UpdateTransitionTime(float a_fDeltaTime) override { m_fTransitionTime += a_fDeltaTime; }
    void OnInitializeTransition() override;

private:
    // Stays 0 until SetTransitionSpeed() stores a value.
    float m_fTransitionSpeed = 0.0F;
    float m_fTransitionTime = 0.0F;

    int32_t TargetCount();
    // The state played for index i, or none.
    Ref<QuarnEngine::AnimationState> GetTargetState(int32_t i, Ref<QuarnEngine::Animation>& component);
    void InitializeAtStartPercent(float a_fStartPercent);
    void StopTargets();
    static float LengthOfDefaultState(Ref<QuarnEngine::Animation> a_rAnimationComponent);
};

class vxAnimatorTransition : public vxTransition
{
    OXBIND_CLASS(vxAnimatorTransition, vxTransition)
public:
    using AnimatorList = System::Collections::Generic::List<QuarnEngine::Animator>;
    using ClipList = System::Collections::Generic::List<QuarnEngine::AnimationClip>;

    // Both lists exist from construction on, so targets can be added without creating a list
    // first. They are public references and can still be replaced.
    Ref<AnimatorList> animatorComponents = Oxbind::New<AnimatorList>();
    Ref<ClipList> animationClips = Oxbind::New<ClipList>();
    // A length of 1 holds until another value is assigned, for example when no length is passed
    // in.
    float animationLength = 1.0F;
    // On by default here, whereas vxVolumeTransition_AudioSource starts with the flag of the same
    // name off.
    bool manageActivation = true;

    static Ref<vxAnimatorTransition> CreateTransition(Ref<QuarnEngine::GameObject> a_rGameObject);

    void InitializeTransition(float a_fStartPercent, Ref<QuarnEngine::AnimationClip> a_rAnimationClip);
    void InitializeTransition(float a_fStartPercent, Ref<QuarnEngine::Animator> a_rAnimatorComponent,
                              Ref<QuarnEngine::AnimationClip> a_rAnimationClip);
    // The trailing float is the animation length here, while in the overload that takes a clip and
    // then a float it is the duration. Check which one a call selects before adding or dropping
    // the animator argument.
    void InitializeTransition(float a_fStartPercent, Ref<QuarnEngine::Animator> a_rAnimatorComponent,
                              Ref<QuarnEngine::AnimationClip> a_rAnimationClip, float a_fAnimationLength);
    void InitializeTransition(float a_fStartPercent, Ref<QuarnEngine::AnimationClip> a_rAnimationClip, float a_fDuration);
    void InitializeTransition(float a_fStartPercent, Ref<QuarnEngine::Animator> a_rAnimatorComponent);
    void InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<QuarnEngine::Animator> a_rAnimatorComponent);
    void InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<QuarnEngine::Animator> a_rAnimatorComponent,
                              Ref<QuarnEngine::AnimationClip> a_rAnimationClip);
    void InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<AnimatorList> a_rAnimatorComponents);
    void InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<AnimatorList> a_rAnimatorComponents,
                              Ref<ClipList> a_rAnimationClips);

protected:
    void OnPlayTransition() override;
    void OnStopTransition() override;
    float GetTransitionTime() override { return m_fTransitionTime; }
    void SetTransitionTime(float a_fTime) override;
    float GetTransitionSpeed() override { return m_fTransitionSpeed; }
    void SetTransitionSpeed(float a_fSpeed) override { m_fTransitionSpeed = a_fSpeed; }
    // Only accumulates, like its counterpart in vxAnimationTransition: the animators are not
    // touched from here.
    void UpdateTransitionTime(float a_fDeltaTime) override { m_fTransitionTime += a_fDeltaTime; }
    void OnInitializeTransition() override;

private:
    float m_fTransitionSpeed = 0.0F;
    float m_fTransitionTime = 0.0F;

    int32_t TargetCount();
    // The animator for index i (none: no target) and its clip (none: the state of hash 0).
    Ref<QuarnEngine::Animator> GetTarget(int32_t i, Ref<QuarnEngine::AnimationClip>& clip);
    static void PlayState(Ref<QuarnEngine::Animator> animator, Ref<QuarnEngine::AnimationClip> clip);
    // Differs from the overload above only by the added normalizedTime. Both are static, so they
    // depend on their arguments and not on the transition's time or speed.
    static void PlayState(Ref<QuarnEngine::Animator> animator, Ref<QuarnEngine::AnimationClip> clip, float normalizedTime);
    void InitializeAtStartPercent(float a_fStartPercent);
    void StopTargets();
    void AddTargets(Ref<AnimatorList> animators, Ref<ClipList> clips);
};

// The base class supplies the interpolated float and this class turns it into a volume. Since the
// volume is computed on request from the interpolation and volumeBase, no separate copy of it has
// to be kept in step.
class vxVolumeTransition_AudioSource : public vxFloatInterpolation
{
    OXBIND_CLASS(vxVolumeTransition_AudioSource, vxFloatInterpolation)
public:
    using AudioSourceList = System::Collections::Generic::List<QuarnEngine::AudioSource>;

    // A factor on the interpolated value, so 1 leaves that value as it is. It is read on each
    // get_Volume() call, so a change counts from the next call on.
    float volumeBase = 1.0F;
    Ref<AudioSourceList> audioSources = Oxbind::New<AudioSourceList>();
    bool manageActivation = false;

    // The default for a_bManageActivation matches the field's own default. The other overload
    // differs only in taking a whole list of sources.
    static Ref<vxVolumeTransition_AudioSource> CreateTransition(Ref<QuarnEngine::AudioSource> a_oAudioSource,
                                                                Ref<QuarnEngine::GameObject> a_rGameObject, bool a_bManageActivation = false);
    static Ref<vxVolumeTransition_AudioSource> CreateTransition(Ref<AudioSourceList> a_oAudioSources,
                                                                Ref<QuarnEngine::GameObject> a_rGameObject, bool a_bManageActivation = false);

protected:
    // Declaring this override hides the base class's other overloads of the same name. The
    // using-declaration below brings them back into scope and has to stay with it.
    void OnInterpolatedValueChange(float a_fInterpolatedValue) override;
    using vxFloatInterpolation::OnInterpolatedValueChange;
    void OnPlayTransition() override;
    void OnStopTransition() override;

private:
    // The interpolation must be set before this is called, because it is dereferenced directly.
    // With an interpolated value of 0.5 and a base of 0.8 the result is 0.4; the product is not
    // limited to a range here.
    float get_Volume() { return interpolation->get_InterpolatedValue() * volumeBase; }
    void UpdateVolume();
    void LateUpdate();
};
} // namespace vx
