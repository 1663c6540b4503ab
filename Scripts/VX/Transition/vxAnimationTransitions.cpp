/*
 * Drives legacy animations, animators and audio volumes from transitions. The two clip kinds do
 * not step poses themselves: they give the engine a playback speed that fits the clip into the
 * transition's duration, and seek when a time is set. Their initialisers follow one order: base
 * setup, then targets and clips, then InitializeAtStartPercent, which holds the targets and moves
 * them to the start. Playing sets the speeds and seeks back to the stored time; stopping sets
 * speed 0. The volume kind instead pushes one volume to its sources at every value change and
 * LateUpdate.
 */
#include "Scripts/VX/Transition/vxAnimationTransitions.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Animation;
using QuarnEngine::AnimationClip;
using QuarnEngine::AnimationState;
using QuarnEngine::Animator;
using QuarnEngine::AudioSource;
using QuarnEngine::GameObject;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace vx
{
namespace
{
// The normalised time of a transition time; a duration of 0 is its start or its end.
float NormalizedTime(float time, float duration)
{
    // Avoids a division by zero. A time of exactly 0 counts as the end, so a transition without
    // duration shows its final pose unless the time is negative.
    if (duration == 0.0F)
        return time < 0.0F ? 0.0F : 1.0F;
    // Time 0.5 of a duration of 2 gives 0.25. Nothing is clamped: time 3 of 2 gives 1.5.
    return time / duration;
}
// The speed that plays a clip of `length` over the transition at its play speed; with no duration
// the clip runs at the play's sign.
float PlaySpeed(float length, float speed, float duration)
{
    // A clip of 3 seconds over a transition of 2 seconds at speed 1 plays at 1.5 and ends together
    // with it; at speed -1 it plays at -1.5, backwards.
    if (duration != 0.0F)
        return length * speed / duration;
    // The size of the speed is dropped and only its direction kept: 4 gives 1, -0.5 gives -1, and
    // 0 stays 0.
    return speed > 0.0F ? 1.0F : (speed < 0.0F ? -1.0F : 0.0F);
}
} // namespace

// ---- vxAnimationTransition

Ref<vxAnimationTransition> vxAnimationTransition::CreateTransition(Ref<GameObject> a_rGameObject)
{
    // The base's template is named in full because the CreateTransition declared in this class
    // hides it.
    return vxTransition::CreateTransition<vxAnimationTransition>(a_rGameObject);
}

// Finds the state through the name of the component's default clip, so that clip must be assigned
// for the shorter initialisers to work.
float vxAnimationTransition::LengthOfDefaultState(Ref<Animation> a_rAnimationComponent)
{
    return a_rAnimationComponent->get_Item(a_rAnimationComponent->get_clip()->get_name())->get_length();
}

// Fills in the animation on the transition's own object, then goes on to the overload that takes
// the duration from the default clip.
void vxAnimationTransition::InitializeTransition(float a_fStartPercent)
{
    InitializeTransition(a_fStartPercent, get_gameObject()->GetComponent<Animation>());
}

void vxAnimationTransition::InitializeTransition(float a_fStartPercent, float a_fDuration)
{
    InitializeTransition(a_fStartPercent, a_fDuration, get_gameObject()->GetComponent<Animation>());
}

void vxAnimationTransition::InitializeTransition(float a_fStartPercent, Ref<Animation> a_rAnimationComponent)
{
    // With the clip's length as the duration, the speed works out as length * 1 / length = 1, so
    // transition speed 1 is the clip's natural pace.
    InitializeTransition(a_fStartPercent, LengthOfDefaultState(a_rAnimationComponent), a_rAnimationComponent);
}

// The order of the three steps matters. Base setup comes first because the last step multiplies by
// transitionDuration, and the target is added before that step because a target added later would
// be neither held nor posed. No clip is given, so the component's default clip is used.
void vxAnimationTransition::InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<Animation> a_rAnimationComponent)
{
    InitializeTransitionBase(a_fDuration);
    animationComponents->Add(a_rAnimationComponent);
    InitializeAtStartPercent(a_fStartPercent);
}

void vxAnimationTransition::InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<Animation> a_rAnimationComponent,
                                                 Ref<AnimationClip> a_rAnimationClip)
{
    InitializeTransitionBase(a_fDuration);
    animationComponents->Add(a_rAnimationComponent);
    // Lands at the same index as the component just added, which is how GetTargetState pairs the
    // two.
    animationClips->Add(a_rAnimationClip);
    InitializeAtStartPercent(a_fStartPercent);
}

void vxAnimationTransition::InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<AnimationList> a_rAnimationComponents)
{
    InitializeTransitionBase(a_fDuration);
    // Copies the entries, so the caller keeps its own list. Each component plays its own default
    // clip, since no clips are added.
    for (Ref<Animation> component : *a_rAnimationComponents)
        animationComponents->Add(component);
    InitializeAtStartPercent(a_fStartPercent);
}

void vxAnimationTransition::InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<AnimationList> a_rAnimationComponents,
                                                 Ref<ClipList> a_rAnimationClips)
{
    InitializeTransitionBase(a_fDuration);
    for (Ref<Animation> component : *a_rAnimationComponents)
        animationComponents->Add(component);
    // Clips pair with components by index and the lists may differ in length. With three
    // components and one clip, the second and third components fall back to their default clips;
    // surplus clips are never reached.
    for (Ref<AnimationClip> clip : *a_rAnimationClips)
        animationClips->Add(clip);
    InitializeAtStartPercent(a_fStartPercent);
}

// Reports 0 before the list exists, so the loops over the targets do nothing on a transition that
// was never initialised.
int32_t vxAnimationTransition::TargetCount()
{
    return animationComponents == nullptr ? 0 : animationComponents->get_Count();
}

// Resolves one index to the state to drive and hands its component back through the reference. The
// result is null when the index is past the end, the component is gone or no clip can be found,
// and the callers skip such a target.
Ref<AnimationState> vxAnimationTransition::GetTargetState(int32_t i, Ref<Animation>& component)
{
    if (i >= TargetCount())
        return nullptr;
    component = animationComponents->get_Item(i);
    // Uses the engine's own equality for its objects and not a plain comparison of references.
    if (Object::op_Equality(component, nullptr))
        return nullptr;
    Ref<AnimationClip> clip;
    if (animationClips != nullptr && i < animationClips->get_Count())
        clip = animationClips->get_Item(i);
    // Reached when the clip list is too short as well as when its entry is null, so a null entry
    // can be used on purpose to ask for the default clip.
    if (Object::op_Equality(clip, nullptr))
        clip = component->get_clip();
    if (Object::op_Equality(clip, nullptr))
        return nullptr;
    // States are looked up by clip name, so the clip has to be known to the component under that
    // name.
    return component->get_Item(clip->get_name());
}

// Holding comes before seeking because StopTargets calls Play, and the seek must have the last
// word on the position. Percent 0.25 of a duration of 2 gives time 0.5; with duration 0 a
// percentage always gives time 0, which NormalizedTime treats as the end.
void vxAnimationTransition::InitializeAtStartPercent(float a_fStartPercent)
{
    StopTargets();
    SetTransitionTime(a_fStartPercent * transitionDuration);
}

void vxAnimationTransition::SetTransitionTime(float a_fTime)
{
    // Stored before the targets are visited, so the time is kept even when there are none, and
    // OnPlayTransition can return to it.
    m_fTransitionTime = a_fTime;
    // The targets share one normalised time, not one time in seconds: at 0.25 a clip of 1 second
    // stands at 0.25 seconds and one of 4 seconds at 1.
    const float n = NormalizedTime(a_fTime, transitionDuration);
    for (int32_t i = 0; i < TargetCount(); ++i)
    {
        Ref<Animation> component;
        if (Ref<AnimationState> state = GetTargetState(i, component))
            state->set_normalizedTime(n);
    }
}

void vxAnimationTransition::OnPlayTransition()
{
    for (int32_t i = 0; i < TargetCount(); ++i)
    {
        Ref<Animation> component;
        Ref<AnimationState> state = GetTargetState(i, component);
        if (state == nullptr)
            continue;
        // Computed from each state's own length, so clips of 1 and 4 seconds over a duration of 2
        // get speeds 0.5 and 2 and finish together.
        state->set_speed(PlaySpeed(state->get_length(), get_TransitionSpeed(), transitionDuration));
        component->Play(state->get_name());
    }
    // Seeks once more after the Play calls, so that playback resumes from the recorded time and
    // not from wherever Play left the states.
    SetTransitionTime(m_fTransitionTime);
}

void vxAnimationTransition::OnStopTransition()
{
    StopTargets();
}

void vxAnimationTransition::StopTargets()
{
    // Held at speed 0, still playing, so the pose stays.
    for (int32_t i = 0; i < TargetCount(); ++i)
    {
        Ref<Animation> component;
        Ref<AnimationState> state = GetTargetState(i, component);
        if (state == nullptr)
            continue;
        // Set before Play, so the state does not start moving at the speed of the last run.
        state->set_speed(0.0F);
        component->Play(state->get_name());
    }
}

// Empties both lists, so it must have run before an initialiser adds its targets. Left-over
// entries would go on being driven, and left-over clips would shift the pairing by index. Existing
// lists are cleared and not replaced, so references to them stay valid.
void vxAnimationTransition::OnInitializeTransition()
{
    if (animationComponents == nullptr)
        animationComponents = Oxbind::New<AnimationList>();
    else
        animationComponents->Clear();
    if (animationClips == nullptr)
        animationClips = Oxbind::New<ClipList>();
    else
        animationClips->Clear();
}

// ---- vxAnimatorTransition

Ref<vxAnimatorTransition> vxAnimatorTransition::CreateTransition(Ref<GameObject> a_rGameObject)
{
    return vxTransition::CreateTransition<vxAnimatorTransition>(a_rGameObject);
}

void vxAnimatorTransition::InitializeTransition(float a_fStartPercent, Ref<AnimationClip> a_rAnimationClip)
{
    // Takes the animator from the transition's own object and leaves the duration to the clip's
    // length.
    InitializeTransition(a_fStartPercent, get_gameObject()->GetComponent<Animator>(), a_rAnimationClip);
}

void vxAnimatorTransition::InitializeTransition(float a_fStartPercent, Ref<Animator> a_rAnimatorComponent, Ref<AnimationClip> a_rAnimationClip)
{
    InitializeTransition(a_fStartPercent, a_rAnimatorComponent, a_rAnimationClip, a_rAnimationClip->get_length());
}

// The last argument serves as both duration and clip length, so at transition speed 1 the animator
// runs at speed 1.
void vxAnimatorTransition::InitializeTransition(float a_fStartPercent, Ref<Animator> a_rAnimatorComponent, Ref<AnimationClip> a_rAnimationClip,
                                                float a_fAnimationLength)
{
    InitializeTransitionBase(a_fAnimationLength);
    // Assigned before InitializeAtStartPercent, because seeking with a duration of 0 multiplies by
    // it.
    animationLength = a_fAnimationLength;
    animatorComponents->Add(a_rAnimatorComponent);
    animationClips->Add(a_rAnimationClip);
    InitializeAtStartPercent(a_fStartPercent);
}

// Separates the two values that the overload above makes equal: a clip of 3 seconds with a
// duration of 1.5 plays at speed 2.
void vxAnimatorTransition::InitializeTransition(float a_fStartPercent, Ref<AnimationClip> a_rAnimationClip, float a_fDuration)
{
    InitializeTransitionBase(a_fDuration);
    animationLength = a_rAnimationClip->get_length();
    animatorComponents->Add(get_gameObject()->GetComponent<Animator>());
    animationClips->Add(a_rAnimationClip);
    InitializeAtStartPercent(a_fStartPercent);
}

void vxAnimatorTransition::InitializeTransition(float a_fStartPercent, Ref<Animator> a_rAnimatorComponent)
{
    a_rAnimatorComponent->Play(0);
    // A step of zero seconds makes the animator evaluate what Play requested without moving it on,
    // so that the state information read next describes that state.
    a_rAnimatorComponent->Update(0.0F);
    // The length read from layer 0 is passed as the duration, so this resolves to the overload
    // with two floats and an animator.
    InitializeTransition(a_fStartPercent, a_rAnimatorComponent->GetCurrentAnimatorStateInfo(0).get_length(), a_rAnimatorComponent);
}

void vxAnimatorTransition::InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<Animator> a_rAnimatorComponent)
{
    InitializeTransitionBase(a_fDuration);
    animatorComponents->Add(a_rAnimatorComponent);
    InitializeAtStartPercent(a_fStartPercent);
}

void vxAnimatorTransition::InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<Animator> a_rAnimatorComponent,
                                                Ref<AnimationClip> a_rAnimationClip)
{
    InitializeTransitionBase(a_fDuration);
    animatorComponents->Add(a_rAnimatorComponent);
    animationClips->Add(a_rAnimationClip);
    InitializeAtStartPercent(a_fStartPercent);
}

void vxAnimatorTransition::InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<AnimatorList> a_rAnimatorComponents)
{
    InitializeTransitionBase(a_fDuration);
    // A null clip list is allowed and means that the animators are started without a state name.
    AddTargets(a_rAnimatorComponents, nullptr);
    InitializeAtStartPercent(a_fStartPercent);
}

// Clips pair with animators by index, as in vxAnimationTransition, except that an animator without
// a clip has no default clip to fall back on and is started with 0 in place of a name.
void vxAnimatorTransition::InitializeTransition(float a_fStartPercent, float a_fDuration, Ref<AnimatorList> a_rAnimatorComponents,
                                                Ref<ClipList> a_rAnimationClips)
{
    InitializeTransitionBase(a_fDuration);
    AddTargets(a_rAnimatorComponents, a_rAnimationClips);
    InitializeAtStartPercent(a_fStartPercent);
}

void vxAnimatorTransition::AddTargets(Ref<AnimatorList> animators, Ref<ClipList> clips)
{
    for (Ref<Animator> animator : *animators)
        animatorComponents->Add(animator);
    if (clips != nullptr)
        for (Ref<AnimationClip> clip : *clips)
            animationClips->Add(clip);
}

int32_t vxAnimatorTransition::TargetCount()
{
    return animatorComponents == nullptr ? 0 : animatorComponents->get_Count();
}

// Returns the animator to drive, or null for one to skip, and its clip through the reference. A
// null clip is a normal result and does not mean the target is skipped.
Ref<Animator> vxAnimatorTransition::GetTarget(int32_t i, Ref<AnimationClip>& clip)
{
    // Assigned before any return, so the caller's variable never keeps a clip from another index.
    clip = animationClips != nullptr && i < animationClips->get_Count() ? animationClips->get_Item(i) : nullptr;
    if (i >= TargetCount())
        return nullptr;
    Ref<Animator> animator = animatorComponents->get_Item(i);
    // Turns whatever the engine's equality counts as null into a plain null, which lets the
    // callers use an ordinary comparison.
    return Object::op_Equality(animator, nullptr) ? nullptr : animator;
}

// The clip's name is passed as the name of the state, so the animator needs a state named like its
// clip.
void vxAnimatorTransition::PlayState(Ref<Animator> animator, Ref<AnimationClip> clip)
{
    if (Object::op_Inequality(clip, nullptr))
        animator->Play(clip->get_name());
    else
        animator->Play(0);
}

void vxAnimatorTransition::PlayState(Ref<Animator> animator, Ref<AnimationClip> clip, float normalizedTime)
{
    // This form also chooses layer 0 and a position, which makes it a seek, whereas the shorter
    // one only starts the state.
    if (Object::op_Inequality(clip, nullptr))
        animator->Play(clip->get_name(), 0, normalizedTime);
    else
        animator->Play(0, 0, normalizedTime);
}

// Same order as in vxAnimationTransition: hold, then seek, because holding also calls Play. With
// manageActivation the animators are already disabled when the seek takes place.
void vxAnimatorTransition::InitializeAtStartPercent(float a_fStartPercent)
{
    StopTargets();
    SetTransitionTime(a_fStartPercent * transitionDuration);
}

void vxAnimatorTransition::SetTransitionTime(float a_fTime)
{
    m_fTransitionTime = a_fTime;
    const float n = NormalizedTime(a_fTime, transitionDuration);
    for (int32_t i = 0; i < TargetCount(); ++i)
    {
        Ref<AnimationClip> clip;
        Ref<Animator> animator = GetTarget(i, clip);
        if (animator == nullptr)
            continue;
        // With a duration, the position goes straight into Play, and an update of zero seconds
        // applies the pose at once instead of at the animator's next own update.
        if (transitionDuration != 0.0F)
        {
            PlayState(animator, clip, n);
            animator->Update(0.0F);
        }
        else
        {
            // Without a duration, n is either 0 or 1. The state is started at its beginning and
            // Update receives nothing or the whole length: with animationLength 2 and time 0, n is
            // 1 and Update gets 2.
            PlayState(animator, clip, 0.0F);
            animator->Update(n * animationLength);
        }
    }
}

void vxAnimatorTransition::OnPlayTransition()
{
    for (int32_t i = 0; i < TargetCount(); ++i)
    {
        Ref<AnimationClip> clip;
        Ref<Animator> animator = GetTarget(i, clip);
        if (animator == nullptr)
            continue;
        // Enabled before the speed and state are set, because the last stop may have disabled the
        // animator.
        if (manageActivation)
            animator->set_enabled(true);
        // One animationLength serves all the animators, whereas vxAnimationTransition asks each
        // state for its own length. Length 2 over a duration of 4 at speed 1 gives 0.5.
        animator->set_speed(PlaySpeed(animationLength, get_TransitionSpeed(), transitionDuration));
        PlayState(animator, clip);
    }
    // Returns to the stored time after Play, so a stopped transition continues where it was held.
    SetTransitionTime(m_fTransitionTime);
}

void vxAnimatorTransition::OnStopTransition()
{
    StopTargets();
}

void vxAnimatorTransition::StopTargets()
{
    for (int32_t i = 0; i < TargetCount(); ++i)
    {
        Ref<AnimationClip> clip;
        Ref<Animator> animator = GetTarget(i, clip);
        if (animator == nullptr)
            continue;
        animator->set_speed(0.0F);
        PlayState(animator, clip);
        // Comes last, so that the speed and the state are set before the animator is switched off.
        if (manageActivation)
            animator->set_enabled(false);
    }
}

// Gives the initialisers two empty lists to add to. animationLength is not touched, which is why
// the overloads that know the length assign it after the base setup.
void vxAnimatorTransition::OnInitializeTransition()
{
    if (animatorComponents == nullptr)
        animatorComponents = Oxbind::New<AnimatorList>();
    else
        animatorComponents->Clear();
    if (animationClips == nullptr)
        animationClips = Oxbind::New<ClipList>();
    else
        animationClips->Clear();
}

// ---- vxVolumeTransition_AudioSource

Ref<vxVolumeTransition_AudioSource> vxVolumeTransition_AudioSource::CreateTransition(Ref<AudioSource> a_oAudioSource,
                                                                                     Ref<GameObject> a_rGameObject, bool a_bManageActivation)
{
    Ref<vxVolumeTransition_AudioSource> transition = vxTransition::CreateTransition<vxVolumeTransition_AudioSource>(a_rGameObject);
    // Appended to the list the component already has, without checking for a repeat.
    transition->audioSources->Add(a_oAudioSource);
    transition->manageActivation = a_bManageActivation;
    return transition;
}

Ref<vxVolumeTransition_AudioSource> vxVolumeTransition_AudioSource::CreateTransition(Ref<AudioSourceList> a_oAudioSources,
                                                                                     Ref<GameObject> a_rGameObject, bool a_bManageActivation)
{
    Ref<vxVolumeTransition_AudioSource> transition = vxTransition::CreateTransition<vxVolumeTransition_AudioSource>(a_rGameObject);
    // The list is read directly, so it must not be null; an empty one leaves the component without
    // new sources.
    for (Ref<AudioSource> source : *a_oAudioSources)
        transition->audioSources->Add(source);
    transition->manageActivation = a_bManageActivation;
    return transition;
}

void vxVolumeTransition_AudioSource::UpdateVolume()
{
    // Read once, so the sources get the same volume within one pass.
    const float volume = get_Volume();
    for (Ref<AudioSource> source : *audioSources)
        source->set_volume(volume);
}

// The parameter is unnamed because it is not used: the volume comes from get_Volume, so this path
// and LateUpdate cannot disagree on the formula.
void vxVolumeTransition_AudioSource::OnInterpolatedValueChange(float)
{
    UpdateVolume();
}

// Repeats the write every frame, so a change in what get_Volume returns is heard between
// interpolation steps, and a volume set directly on a listed source does not last.
void vxVolumeTransition_AudioSource::LateUpdate()
{
    UpdateVolume();
}

// Sources are enabled when play starts, before it is known which way the volume will go; without
// manageActivation their state is left alone.
void vxVolumeTransition_AudioSource::OnPlayTransition()
{
    if (!manageActivation)
        return;
    for (Ref<AudioSource> source : *audioSources)
        source->set_enabled(true);
}

void vxVolumeTransition_AudioSource::OnStopTransition()
{
    // Sources are switched off only when the transition stops at its start. Stopped at 0.4, or at
    // 1 after a full fade-in, they stay enabled and keep sounding.
    if (!manageActivation || get_TransitionPercent() > 0.0F)
        return;
    for (Ref<AudioSource> source : *audioSources)
        source->set_enabled(false);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxAnimationTransition)
void vx::vxAnimationTransition::Bind(ClassBuilder<vxAnimationTransition>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/Animation/vxAnimationTransition"_s);
    c.Field("animationComponents", &vxAnimationTransition::animationComponents);
    c.Field("animationClips", &vxAnimationTransition::animationClips);
    // Speed and time describe a running transition, so neither is saved with the component.
    c.Field("m_fTransitionSpeed", &vxAnimationTransition::m_fTransitionSpeed, Access::Private).NotSerialized();
    c.Field("m_fTransitionTime", &vxAnimationTransition::m_fTransitionTime, Access::Private).NotSerialized();
    c.Override("OnPlayTransition", &vxAnimationTransition::OnPlayTransition, Access::Protected);
    c.Override("OnStopTransition", &vxAnimationTransition::OnStopTransition, Access::Protected);
    c.Override("GetTransitionTime", &vxAnimationTransition::GetTransitionTime, Access::Protected);
    // The time and speed accessors are overridden together, since this class keeps both values in
    // its own fields. Setting the time also moves the targets.
    c.Override("SetTransitionTime", &vxAnimationTransition::SetTransitionTime, Access::Protected);
    c.Override("GetTransitionSpeed", &vxAnimationTransition::GetTransitionSpeed, Access::Protected);
    c.Override("SetTransitionSpeed", &vxAnimationTransition::SetTransitionSpeed, Access::Protected);
    c.Override("UpdateTransitionTime", &vxAnimationTransition::UpdateTransitionTime, Access::Protected);
    c.Override("OnInitializeTransition", &vxAnimationTransition::OnInitializeTransition, Access::Protected);
    c.Method("CreateTransition", &vxAnimationTransition::CreateTransition);
    using T = vxAnimationTransition;
    using Component = Ref<Animation>;
    using Clip = Ref<AnimationClip>;
    // The initialisers share one name, so each line spells out a signature. A new overload needs a
    // line of its own here to be registered.
    c.Method("InitializeTransition", Overload<void(float)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, float)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, Component)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, float, Component)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, float, Component, Clip)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, float, Ref<AnimationList>)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, float, Ref<AnimationList>, Ref<ClipList>)>(&T::InitializeTransition));
    // The one internal helper registered; TargetCount, GetTargetState and StopTargets can be
    // called from C++ only.
    c.Method("InitializeAtStartPercent", &T::InitializeAtStartPercent, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxAnimatorTransition)
void vx::vxAnimatorTransition::Bind(ClassBuilder<vxAnimatorTransition>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/Animator/vxAnimatorTransition"_s);
    c.Field("animatorComponents", &vxAnimatorTransition::animatorComponents);
    c.Field("animationClips", &vxAnimatorTransition::animationClips);
    // Saved with the component, unlike the time and speed below, because it describes the clip and
    // not the progress of a run.
    c.Field("animationLength", &vxAnimatorTransition::animationLength);
    c.Field("manageActivation", &vxAnimatorTransition::manageActivation);
    c.Field("m_fTransitionSpeed", &vxAnimatorTransition::m_fTransitionSpeed, Access::Private).NotSerialized();
    c.Field("m_fTransitionTime", &vxAnimatorTransition::m_fTransitionTime, Access::Private).NotSerialized();
    c.Override("OnPlayTransition", &vxAnimatorTransition::OnPlayTransition, Access::Protected);
    c.Override("OnStopTransition", &vxAnimatorTransition::OnStopTransition, Access::Protected);
    c.Override("GetTransitionTime", &vxAnimatorTransition::GetTransitionTime, Access::Protected);
    c.Override("SetTransitionTime", &vxAnimatorTransition::SetTransitionTime, Access::Protected);
    c.Override("GetTransitionSpeed", &vxAnimatorTransition::GetTransitionSpeed, Access::Protected);
    c.Override("SetTransitionSpeed", &vxAnimatorTransition::SetTransitionSpeed, Access::Protected);
    c.Override("UpdateTransitionTime", &vxAnimatorTransition::UpdateTransitionTime, Access::Protected);
    c.Override("OnInitializeTransition", &vxAnimatorTransition::OnInitializeTransition, Access::Protected);
    c.Method("CreateTransition", &vxAnimatorTransition::CreateTransition);
    using T = vxAnimatorTransition;
    using Component = Ref<Animator>;
    using Clip = Ref<AnimationClip>;
    c.Method("InitializeTransition", Overload<void(float, Clip)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, Component, Clip)>(&T::InitializeTransition));
    // The final float is the clip's length, which also becomes the duration. In the next overload
    // the final float is the duration alone, and the length is read from the clip.
    c.Method("InitializeTransition", Overload<void(float, Component, Clip, float)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, Clip, float)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, Component)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, float, Component)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, float, Component, Clip)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, float, Ref<AnimatorList>)>(&T::InitializeTransition));
    c.Method("InitializeTransition", Overload<void(float, float, Ref<AnimatorList>, Ref<ClipList>)>(&T::InitializeTransition));
    c.Method("InitializeAtStartPercent", &T::InitializeAtStartPercent, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxVolumeTransition_AudioSource)
void vx::vxVolumeTransition_AudioSource::Bind(ClassBuilder<vxVolumeTransition_AudioSource>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/Volume/vxVolumeTransition_AudioSource"_s);
    c.Field("volumeBase", &vxVolumeTransition_AudioSource::volumeBase);
    c.Field("audioSources", &vxVolumeTransition_AudioSource::audioSources);
    c.Field("manageActivation", &vxVolumeTransition_AudioSource::manageActivation);
    // Needs the signature for the same reason as the alpha transitions: the name may cover several
    // functions.
    c.Override("OnInterpolatedValueChange", Overload<void(float)>(&vxVolumeTransition_AudioSource::OnInterpolatedValueChange),
               Access::Protected);
    c.Override("OnPlayTransition", &vxVolumeTransition_AudioSource::OnPlayTransition, Access::Protected);
    c.Override("OnStopTransition", &vxVolumeTransition_AudioSource::OnStopTransition, Access::Protected);
    using T = vxVolumeTransition_AudioSource;
    c.Method("CreateTransition", Overload<Ref<T>(Ref<AudioSource>, Ref<GameObject>, bool)>(&T::CreateTransition));
    c.Method("CreateTransition", Overload<Ref<T>(Ref<AudioSourceList>, Ref<GameObject>, bool)>(&T::CreateTransition));
    // Registered with a getter only, so the volume can be read but not assigned through this
    // property.
    c.Property("Volume", &vxVolumeTransition_AudioSource::get_Volume, Access::Private);
    c.Method("UpdateVolume", &vxVolumeTransition_AudioSource::UpdateVolume, Access::Private);
    // Registered by name like the other members, although the class calls it nowhere itself: the
    // engine runs it each frame.
    c.Method("LateUpdate", &vxVolumeTransition_AudioSource::LateUpdate, Access::Private);
}
