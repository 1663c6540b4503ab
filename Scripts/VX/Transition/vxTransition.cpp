/*
 * Moves a play toward a target percent on top of time and speed hooks that a derived kind
 * supplies. The public play calls work out a target percent and a signed speed and all end in the
 * private three-argument PlayTransition, which records the play and runs one zero-length step.
 * After that, Update advances the play through UpdateTransition until the percent reaches the
 * target, and TransitionPlayEnd closes it. The playing flag, the target percent and the end
 * handler are the state these methods share. A kind that overrides Update has to call the base
 * version, or a running play stops advancing.
 */
#include "Scripts/VX/Transition/vxTransition.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/VX/Time/vxTime.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using namespace Oxbind::Literals;

namespace vx
{
// The public accessors only forward to the protected hooks. The percent and play code calls
// GetTransitionTime and SetTransitionTime directly, so a kind should override the hooks: an
// override of this accessor alone would not change the percent.
float vxTransition::get_TransitionTime()
{
    return GetTransitionTime();
}
void vxTransition::set_TransitionTime(float value)
{
    SetTransitionTime(value);
}
float vxTransition::get_TransitionSpeed()
{
    return GetTransitionSpeed();
}
void vxTransition::set_TransitionSpeed(float value)
{
    SetTransitionSpeed(value);
}

// The base stores nothing. With these empty setters and getters that return 0, time stays at 0
// until a kind overrides the hooks.
void vxTransition::SetTransitionTime(float) {}
void vxTransition::SetTransitionSpeed(float) {}
void vxTransition::UpdateTransitionTime(float) {}

// For example, at duration 2 and time 1 the percent is 0.5, so a new duration of 4 moves the time
// to 2.
void vxTransition::set_TransitionDuration(float value)
{
    // An unchanged duration leaves the time alone, so the kind gets no needless SetTransitionTime
    // call.
    if (value == transitionDuration)
        return;
    // Must be read before the field changes, because the percent is the time divided by the
    // current duration.
    const float percent = get_TransitionPercent();
    transitionDuration = value;
    SetTransitionTime(value * percent);
}

float vxTransition::get_TransitionPercent()
{
    // Avoids a division by zero. A transition without length counts as finished when it runs
    // forward and as being at its start otherwise.
    if (transitionDuration == 0.0F)
        return get_TransitionSpeed() > 0.0F ? 1.0F : 0.0F;
    return GetTransitionTime() / transitionDuration;
}

// Moves the time without starting or ending a play. The value is not clamped: 1.5 with a duration
// of 2 gives time 3.
void vxTransition::set_TransitionPercent(float value)
{
    SetTransitionTime(value * transitionDuration);
}

// The duration is stored first so that both hooks can already read it. BeforeInitializeTransition
// comes ahead of OnInitializeTransition, which lets a kind prepare what the second hook relies on.
void vxTransition::InitializeTransitionBase(float a_fDuration)
{
    transitionDuration = a_fDuration;
    BeforeInitializeTransition();
    OnInitializeTransition();
}

// The sign of the default speed picks the end to play to: -1 heads for percent 0, while 1 or 0
// heads for percent 1. The play goes on from the current time, with no rewind.
void vxTransition::PlayTransition(Ref<EndHandler> a_rOnPlayEnd)
{
    PlayTransition(defaultTransitionSpeed < 0.0F ? 0.0F : 1.0F, defaultTransitionSpeed, a_rOnPlayEnd);
}

// Same choice of target as with the default speed, made from the given speed. This speed holds for
// this play and leaves defaultTransitionSpeed as it is.
void vxTransition::PlayTransition(float a_fSpeed, Ref<EndHandler> a_rOnPlayEnd)
{
    PlayTransition(a_fSpeed < 0.0F ? 0.0F : 1.0F, a_fSpeed, a_rOnPlayEnd);
}

// Swaps both the target and the sign: a default speed of 1 plays to percent 0 at -1, and a default
// of -1 plays to percent 1 at 1.
void vxTransition::PlayTransitionInReverse(Ref<EndHandler> a_rOnPlayEnd)
{
    PlayTransition(defaultTransitionSpeed > 0.0F ? 0.0F : 1.0F, -defaultTransitionSpeed, a_rOnPlayEnd);
}

// Time goes back to percent 0 before the play begins, because PlayTransition carries on from
// wherever the time stands.
void vxTransition::PlayTransitionFromStart(Ref<EndHandler> a_rOnPlayEnd)
{
    SetTransitionTime(0.0F * transitionDuration);
    PlayTransition(a_rOnPlayEnd);
}

// The direction comes from where the target lies, not from the sign of the default speed. At
// percent 0.75 with a target of 0.25 and a default speed of 1, the play runs at -1. The target has
// to lie within 0 to 1, since UpdateTransition compares it with a clamped percent.
void vxTransition::PlayTransitionTo(float a_fTargetTransitionPercent, Ref<EndHandler> a_rOnPlayEnd)
{
    float speed = std::fabs(defaultTransitionSpeed);
    if (get_TransitionPercent() > a_fTargetTransitionPercent)
        speed = -speed;
    PlayTransition(a_fTargetTransitionPercent, speed, a_rOnPlayEnd);
}

// The handler is dropped before OnStopTransition runs, so the hook already sees an idle
// transition. Neither the time nor destroyOnEnd is acted on here.
void vxTransition::StopInterpolation()
{
    m_bPlayingTransition = false;
    m_oPlayTransitionEndHandler = nullptr;
    OnStopTransition();
}

// Common entry of every play. Starting one while another runs replaces its target and handler, and
// the earlier handler is not invoked.
void vxTransition::PlayTransition(float a_fTransitionPercentTarget, float a_fSpeed, Ref<EndHandler> a_rOnPlayEnd)
{
    m_bPlayingTransition = true;
    m_oPlayTransitionEndHandler = a_rOnPlayEnd;
    m_fTransitionPercentTarget = a_fTransitionPercentTarget;
    // The speed has to be in place before the hook and the first step, because UpdateTransition
    // reads it back through get_TransitionSpeed instead of receiving it.
    SetTransitionSpeed(a_fSpeed);
    OnPlayTransition();
    // A step of zero length ends the play at once when the percent is already at the target, so
    // the end handler can run before PlayTransition returns.
    UpdateTransition(0.0F);
}

// Advances the time by the signed step, then checks whether the target is reached. With duration
// 2, speed 1 and target 1, a kind that adds the step goes from time 1.9 to 2.1 on a delta of 0.2.
// Percent 1.05 is clamped to 1, the play ends and the time is set to 2.
void vxTransition::UpdateTransition(float a_fDeltaTime)
{
    const float speed = get_TransitionSpeed();
    UpdateTransitionTime(a_fDeltaTime * speed);
    float percent = get_TransitionPercent();
    percent = percent < 0.0F ? 0.0F : (percent > 1.0F ? 1.0F : percent);
    const float target = m_fTransitionPercentTarget;
    // Still under way while the target lies ahead in the direction of travel. At speed 0 there is
    // no direction, so the play stays open until the percent equals the target exactly.
    if ((speed > 0.0F && percent < target) || (speed < 0.0F && percent > target) || (speed == 0.0F && percent != target))
        return;
    // The target's own time, so an overshoot is taken back.
    SetTransitionTime(target * transitionDuration);
    TransitionPlayEnd();
}

// Reached only when a play arrives at its target; StopInterpolation does not come through here.
void vxTransition::TransitionPlayEnd()
{
    // Runs while the playing flag is still set, so get_IsPlaying returns true inside this hook and
    // false inside the end handler.
    OnStopTransition();
    m_bPlayingTransition = false;
    if (Ref<EndHandler> handler = m_oPlayTransitionEndHandler)
    {
        handler->Invoke();
        m_oPlayTransitionEndHandler = nullptr;
    }
    // Comes last so that the hook and the handler have finished before destruction is requested.
    // Destroy is given this component, not its game object.
    if (destroyOnEnd)
        QuarnEngine::Object::Destroy(this);
}

void vxTransition::Start()
{
    // Plays without an end handler, with the target picked from the sign of the default speed.
    if (playTransitionAtStart)
        PlayTransition(defaultTransitionSpeed);
}

void vxTransition::Update()
{
    if (m_bPlayingTransition)
        UpdateTransition(vxTime::get_DeltaTime());
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxTransition)
void vx::vxTransition::Bind(ClassBuilder<vxTransition>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/BaseTransition/vxTransition"_s);
    c.Field("transitionDuration", &vxTransition::transitionDuration);
    c.Field("defaultTransitionSpeed", &vxTransition::defaultTransitionSpeed);
    c.Field("playTransitionAtStart", &vxTransition::playTransitionAtStart);
    c.Field("destroyOnEnd", &vxTransition::destroyOnEnd);
    // These three fields describe a running play, so they are kept out of the serialized data,
    // unlike the four settings above.
    c.Field("m_oPlayTransitionEndHandler", &vxTransition::m_oPlayTransitionEndHandler, Access::Private).NotSerialized();
    c.Field("m_bPlayingTransition", &vxTransition::m_bPlayingTransition, Access::Private).NotSerialized();
    c.Field("m_fTransitionPercentTarget", &vxTransition::m_fTransitionPercentTarget, Access::Private).NotSerialized();
    c.Virtual("get_TransitionTime", &vxTransition::get_TransitionTime);
    c.Virtual("set_TransitionTime", &vxTransition::set_TransitionTime);
    c.Virtual("get_TransitionSpeed", &vxTransition::get_TransitionSpeed);
    c.Virtual("set_TransitionSpeed", &vxTransition::set_TransitionSpeed);
    c.Virtual("OnPlayTransition", &vxTransition::OnPlayTransition, Access::Protected);
    c.Virtual("OnStopTransition", &vxTransition::OnStopTransition, Access::Protected);
    c.Virtual("GetTransitionTime", &vxTransition::GetTransitionTime, Access::Protected);
    c.Virtual("SetTransitionTime", &vxTransition::SetTransitionTime, Access::Protected);
    c.Virtual("GetTransitionSpeed", &vxTransition::GetTransitionSpeed, Access::Protected);
    c.Virtual("SetTransitionSpeed", &vxTransition::SetTransitionSpeed, Access::Protected);
    c.Virtual("UpdateTransitionTime", &vxTransition::UpdateTransitionTime, Access::Protected);
    c.Virtual("BeforeInitializeTransition", &vxTransition::BeforeInitializeTransition, Access::Protected);
    c.Virtual("OnInitializeTransition", &vxTransition::OnInitializeTransition, Access::Protected);
    c.Virtual("Start", &vxTransition::Start, Access::Protected);
    c.Virtual("Update", &vxTransition::Update, Access::Protected);
    c.Property("TransitionDuration", &vxTransition::get_TransitionDuration, &vxTransition::set_TransitionDuration);
    c.Property("TransitionPercent", &vxTransition::get_TransitionPercent, &vxTransition::set_TransitionPercent);
    c.Property("IsPlaying", &vxTransition::get_IsPlaying);
    c.Method("InitializeTransitionBase", &vxTransition::InitializeTransitionBase, Access::Protected);
    // PlayTransition has three overloads, so each registration spells out the signature to pick
    // one. The three-argument form is registered further down as private.
    c.Method("PlayTransition", Overload<void(Ref<EndHandler>)>(&vxTransition::PlayTransition));
    c.Method("PlayTransition", Overload<void(float, Ref<EndHandler>)>(&vxTransition::PlayTransition));
    c.Method("PlayTransitionInReverse", &vxTransition::PlayTransitionInReverse);
    c.Method("PlayTransitionFromStart", &vxTransition::PlayTransitionFromStart);
    c.Method("PlayTransitionTo", &vxTransition::PlayTransitionTo);
    c.Method("StopInterpolation", &vxTransition::StopInterpolation);
    c.Method("PlayTransition", Overload<void(float, float, Ref<EndHandler>)>(&vxTransition::PlayTransition), Access::Private);
    c.Method("UpdateTransition", &vxTransition::UpdateTransition, Access::Private);
    c.Method("TransitionPlayEnd", &vxTransition::TransitionPlayEnd, Access::Private);
}

// The template overrides only the five time and speed hooks and inherits the play logic unchanged.
OXBIND_DEFINE_CLASS(vx, vxTransitionTemplate)
void vx::vxTransitionTemplate::Bind(ClassBuilder<vxTransitionTemplate>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/Template/vxTransitionTemplate"_s);
    c.Override("GetTransitionTime", &vxTransitionTemplate::GetTransitionTime, Access::Protected);
    c.Override("SetTransitionTime", &vxTransitionTemplate::SetTransitionTime, Access::Protected);
    c.Override("GetTransitionSpeed", &vxTransitionTemplate::GetTransitionSpeed, Access::Protected);
    c.Override("SetTransitionSpeed", &vxTransitionTemplate::SetTransitionSpeed, Access::Protected);
    c.Override("UpdateTransitionTime", &vxTransitionTemplate::UpdateTransitionTime, Access::Protected);
}
