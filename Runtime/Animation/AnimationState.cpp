/*
 * Moves a clip's playback on by the global time elapsed, fires the clip events passed on the way
 * and steps the weight fades. UpdateAnimationState computes the new unwrapped and wrapped time,
 * hands the stretch covered to FireEvents, and ends in UpdateFading, which may stop the state.
 * Event handlers can call the setters in the middle of this, so the setters leave their mark in
 * the event-cursor state, and FireEvents reads it after each handler to see whether to go on. Clip
 * edits arrive through DidModifyAnimationClip, which works only between InitializeClass and
 * CleanupClass.
 */
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int Sign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// Which half-turn of a ping-pong the time lies in; times before the range count from -1.
int CycleNumber(double time, const std::pair<float, float>& range)
{
    const float length = range.second - range.first;
    // With range 0 to 2, time 5 gives 2.5 and so half-turn 2, while time -0.5 gives -0.25, shifted
    // to about -1.25 and cut to -1. Without the shift, truncation would put times just before the
    // range into half-turn 0.
    float cycle = float((time - range.first) / length);
    if (cycle < 0.0f)
        cycle += -0.99999994f;
    // A cycle past the int range (a huge time, or a range without length) gives the nearest limit.
    return TruncateToIntSaturated(cycle);
}

// Folds time into a triangle wave of period twice the length. With begin 0 and length 2, t = 3
// leaves 3 within the period, its distance from 2 is 1, and the result is 2 - 1 = 1, on the way
// back.
float PingPong(float t, float begin, float length)
{
    const float offset = t - begin;
    return begin + (length - std::fabs((offset - 2.0f * length * std::floor(offset / (2.0f * length))) - length));
}
} // namespace

float WrapTime(float t, const std::pair<float, float>& range, int mode)
{
    const float begin = range.first;
    const float end = range.second;
    // The end itself does not count as inside, so a loop maps it to begin while the clamping modes
    // return end.
    if (t >= begin && t < end)
        return t;
    const float length = end - begin;
    switch (mode)
    {
    case kWrapModeOnce:
    case kWrapModeClampForever:
        return t >= end ? end : begin;
    case kWrapModeLoop:
        return begin + ((t - begin) - length * std::floor((t - begin) / length));
    case kWrapModePingPong:
        return PingPong(t, begin, length);
    default:
        return t;
    }
}

AnimationState::AnimationState()
    : m_Curves(nullptr)
    , m_Weight(0.0f)
    , m_WrappedTime(0.0f)
    , m_Time(0.0)
    , m_LastGlobalTime(0.0)
    , m_Layer(0)
    , m_Speed(1.0f)
    , m_SyncedSpeed(1.0f)
    , m_StopTime(0.0f)
    , m_FadeOutLength(0.0f)
    , m_WeightTarget(0.0f)
    , m_Flags(0)
    , m_EventIndex(-1)
    , m_DirtyMask(0)
    , m_WrapMode(0)
    , m_BlendMode(0)
    , m_FadeSpeed(0.0f)
    , m_UnstoppedWrappedTime(0.0f)
    , m_UnstoppedWeight(0.0f)
    , m_Range(0.0f, 0.0f)
    , m_Clip(nullptr)
    , m_ClipNode(this)
{
}

AnimationState::~AnimationState()
{
    // A script that kept the state's object must not reach the freed state through it.
    Scripting::ReleaseTrackedReference(*this);
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    CleanupCurves();
    m_ClipNode.RemoveFromList();
}

// Starts the state disabled, with weight 0 and at time 0. Without a clip, the name and range keep
// their earlier values.
void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    SetFlag(kIsCloneBit, isClone);
    m_Clip = clip;
    if (clip != nullptr)
    {
        m_Range = clip->GetRange();
        // Being in the clip's list is what lets DidModifyAnimationClip find this state when the
        // clip changes or goes away.
        clip->GetAnimationStates().push_back(m_ClipNode);
        m_Name = name;
        SetFlag(kHasEventsBit, clip->HasAnimationEvents());
    }
    m_BlendMode = 0;
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_FadeOutLength = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = m_SyncedSpeed = 1.0f;
    SetFlag(kFadingBit, false);
    SetFlag(kEnabledBit, false);
    SetFlag(kStopWhenFadedBit, false);
    SetFlag(kAutoCleanupBit, false);
    SetFlag(kFadingOutBit, false);
    SetFlag(kShouldCleanupBit, false);
    SetEventState(kEventSeek);
    // Range and speed must be set by now, because the wrapped time and the stop time are derived
    // from them.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_Range, m_WrapMode);
    SetEventState(kEventSeek);
    m_DirtyMask = kRebindDirtyMask | kSortDirtyMask;
}

void AnimationState::UpdateStopTime()
{
    const float kInfinity = std::numeric_limits<float>::infinity();
    // The unsigned cast turns a negative mode into a huge number, so it gets an infinite stop time
    // like the looping modes.
    if (unsigned(m_WrapMode) <= kWrapModeOnce)
        m_StopTime = m_Speed >= 0.0f ? m_Range.second : m_Range.first;
    else
        m_StopTime = m_Speed >= 0.0f ? kInfinity : -kInfinity;
}

int AnimationState::EventCount() const
{
    return m_Clip != nullptr ? int(m_Clip->GetEvents().size()) : 0;
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_Range, m_WrapMode);
    // The cursor no longer fits the new time. FireEvents searches again from the wrapped time, and
    // also takes this mark as the sign that a handler moved the time.
    SetEventState(kEventSeek);
}

void AnimationState::SetSpeed(float speed)
{
    // Paused means that a handler set speed 0 and the cursor still rests on the event that fired.
    // Stepping past it keeps it from firing twice: from event 2, speed 1 goes on to 3 and speed -1
    // to 1. In an odd ping-pong half-turn clip time runs against the speed, so the step is
    // reversed.
    if (GetEventState() == kEventPaused)
    {
        if (speed != 0.0f)
        {
            int direction = speed > 0.0f ? 1 : -1;
            if (m_WrapMode == kWrapModePingPong && (CycleNumber(m_Time, m_Range) & 1) != 0)
                direction = -direction;
            SetEventState(kEventCursorValid);
            m_EventIndex += direction;
        }
    }
    else if (Sign(speed) != Sign(m_Speed))
    {
        SetEventState(kEventSeek);
    }
    m_Speed = m_SyncedSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time), m_Range, mode);
    UpdateStopTime();
}

// Enabling a state that already runs leaves its time stamp alone, so no elapsed time is lost.
void AnimationState::SetEnabled(bool enabled)
{
    // Counting starts now, so a state enabled after a pause does not jump.
    if (enabled && !GetEnabled())
        m_LastGlobalTime = GetTimeManager().GetCurTime();
    SetFlag(kEnabledBit, enabled);
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    // The speed is weight per second: from 0.2 to 1 over 0.4 seconds gives 2. Very short lengths
    // skip the division and get a speed that finishes almost at once.
    const float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A repeated request for the same target must not slow down a quicker fade already under way.
    const bool keepFaster = IsFading() && std::fabs(m_WeightTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepFaster)
        m_FadeSpeed = speed;
    // With hardly any speed the weight might never pass its target. The large positive value
    // carries it over at the next step that has elapsed time, which ends the fade.
    if (std::fabs(m_FadeSpeed) < 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_WeightTarget = target;
    SetFlag(kFadingBit, true);
    SetFlag(kStopWhenFadedBit, stopWhenFaded);
    SetFlag(kFadingOutBit, false);
}

void AnimationState::SetWeightTargetImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    SetFlag(kFadingBit, false);
    SetFlag(kFadingOutBit, false);
    SetFlag(kStopWhenFadedBit, stopWhenFaded);
}

void AnimationState::Stop()
{
    // Must be tested before the enabled flag is cleared below; only a state that was running is
    // marked for cleanup.
    if (GetEnabled() && GetAutoCleanup())
        SetFlag(kShouldCleanupBit, true);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_Range, m_WrapMode);
    SetFlag(kFadingBit, false);
    SetFlag(kEnabledBit, false);
    SetFlag(kStopWhenFadedBit, false);
    SetEventState(kEventSeek);
}

// Returns true only if the end of the fade also stopped the state.
bool AnimationState::UpdateBlendingWeight(float deltaTime, bool immediate)
{
    m_Weight += m_FadeSpeed * deltaTime;
    // The sign of the speed tells on which side the target is passed. At weight 0.1, speed -2 and
    // 0.1 seconds the weight falls to -0.1, below a target of 0, and is set to exactly 0. The
    // immediate flag ends the fade whatever the weight.
    const bool reached = immediate || (m_FadeSpeed > 0.0f && m_Weight > m_WeightTarget) ||
                         (m_FadeSpeed <= 0.0f && m_Weight < m_WeightTarget);
    if (!reached)
        return false;
    m_Weight = m_WeightTarget;
    SetFlag(kFadingBit, false);
    SetFlag(kFadingOutBit, false);
    if (!GetStopWhenFaded())
        return false;
    // Stop rewinds the wrapped time, so the last pose time is saved first for SetupUnstoppedState.
    m_UnstoppedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateFading(float deltaTime)
{
    bool result = false;
    if (!IsFadingOut() && (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce))
    {
        // How far the time has run past the point where the fade-out has to begin. With stop time
        // 2, fade length 0.5 and time 1.6 the fade was due at 1.5, so the overshoot is 0.1. Played
        // backward, the point lies above the stop time.
        const float overshoot = m_Speed >= 0.0f ? float(m_Time - double(m_StopTime - m_FadeOutLength))
                                                : float(double(m_StopTime + m_FadeOutLength) - m_Time);
        if (overshoot > 0.0f)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            // Has to follow SetWeightTarget, which clears this flag; it keeps later updates from
            // starting the fade-out again.
            SetFlag(kFadingOutBit, true);
            result = UpdateBlendingWeight(overshoot, m_FadeOutLength == 0.0f);
        }
    }
    // If the fade-out above already stopped the state, the fading flag is clear and its true
    // result is kept.
    if (IsFading())
        result = UpdateBlendingWeight(deltaTime, false);
    return result;
}

bool AnimationState::UpdateAnimationState(double globalTime, Quarn::Component& component)
{
    const float deltaTime = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float speed = m_SyncedSpeed;
    const float delta = speed * deltaTime;
    // With no movement neither time nor events are touched, but fades still advance below.
    if (delta != 0.0f)
    {
        const double time = m_Time + double(delta);
        const double previousTime = m_Time;
        // Stored before any event fires, so that a time set by a handler overwrites it rather than
        // being overwritten.
        m_Time = time;
        const float w0 = m_WrappedTime;
        const bool forward = speed >= 0.0f;
        const float begin = m_Range.first;
        const float end = m_Range.second;
        const float length = end - begin;
        const bool events = HasEvents();
        float w = w0 + delta;

        switch (m_WrapMode)
        {
        case kWrapModeDefault:
            if (events)
                FireEvents(0.0f, w, forward, component, begin, begin, false);
            break;
        case kWrapModeOnce:
        case kWrapModeClampForever:
            // Only the pose time is clamped. Events get the raw time as their limit, and since
            // begin serves as both bases, an event's unwrapped time equals its clip time.
            w = time < begin ? begin : (time > end ? end : float(time));
            if (events)
                FireEvents(0.0f, float(time), forward, component, begin, begin, false);
            break;
        case kWrapModeLoop:
        {
            const float unwrapped = w0 + delta;
            if (unwrapped >= end || unwrapped < begin)
                w = float(begin + ((time - begin) - length * std::floor((time - begin) / length)));
            if (!events)
                break;
            // The unwrapped time at which the current cycle began. With range 0 to 2, time 4.5
            // wraps to 0.5 and the cycle began at 4; the one before began at 2, so its event at
            // 1.9 belongs to time 3.9.
            const double cycleStart = time - double(w - begin);
            if (unwrapped >= end)
            {
                if (FireEvents(0.0f, end, forward, component, begin, float(cycleStart - length), false))
                {
                    // The second pass starts at the first event of the new cycle. A search would
                    // not do, as the wrapped time still holds its value from before the step.
                    m_EventIndex = 0;
                    SetEventState(kEventCursorValid);
                    FireEvents(0.0f, w, forward, component, begin, float(cycleStart), false);
                }
            }
            else if (unwrapped < begin)
            {
                // Going backward, this is the start of the cycle being left. From 4.3 to 3.8 in
                // range 0 to 2, the wrapped time is 1.8 and the base 3.8 + 0.2 = 4.
                const double base = time + double(end - w);
                if (FireEvents(0.0f, begin, forward, component, begin, float(base), false))
                {
                    m_EventIndex = EventCount() - 1;
                    SetEventState(kEventCursorValid);
                    FireEvents(0.0f, w, forward, component, begin, float(base - length), false);
                }
            }
            else
            {
                FireEvents(0.0f, w, forward, component, begin, float(cycleStart), false);
            }
            break;
        }
        case kWrapModePingPong:
        {
            w = PingPong(float(time), begin, length);
            if (!events)
                break;
            const int c0 = CycleNumber(previousTime, m_Range);
            const int c1 = CycleNumber(time, m_Range);
            // Clip time rises when playing forward in an even half-turn or backward in an odd one.
            const bool towardEnd = forward != ((c1 & 1) != 0);
            if (c0 == c1)
            {
                FireEvents(0.0f, w, towardEnd, component, begin, float(time - double(w - begin)), false);
            }
            else if (towardEnd)
            {
                // Turned at the start.
                const float e = float(forward ? time - double(w - begin) : time + double(w - begin));
                // First the events down to the turn, whose unwrapped time is e: at time 4.5 in
                // range 0 to 2 the turn was at 4. The second pass is dropped if a handler changed
                // time or direction.
                if (FireEvents(0.0f, begin, false, component, begin, e, forward))
                {
                    const AnimationClip::Events& list = m_Clip->GetEvents();
                    // An event exactly at the start was covered by the pass down to it, so the way
                    // up begins with the next one.
                    m_EventIndex = !list.empty() && list.front().time == begin ? 1 : 0;
                    SetEventState(kEventCursorValid);
                    FireEvents(0.0f, w, true, component, end, e, !forward);
                }
            }
            else
            {
                // Turned at the end.
                const float e = float(forward ? time - double(end - w) : time + double(end - w));
                if (FireEvents(0.0f, end, true, component, end, e, !forward))
                {
                    const AnimationClip::Events& list = m_Clip->GetEvents();
                    // Likewise an event exactly at the end is not repeated. If it is the only one,
                    // the index becomes -1 and FireEvents returns at once.
                    m_EventIndex = !list.empty() && list.back().time == end ? EventCount() - 2 : EventCount() - 1;
                    SetEventState(kEventCursorValid);
                    FireEvents(0.0f, w, false, component, begin, e, forward);
                }
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            break;
        }

        // A handler that set a time keeps it.
        if (m_WrappedTime == w0)
            m_WrappedTime = w;
    }
    return UpdateFading(deltaTime);
}

// Walks the cursor through the events, which must be sorted by time, since it stops at the first
// one beyond the limit. The two bases name one moment in clip time and in unwrapped time, so that
// an event's clip time can be converted.
bool AnimationState::FireEvents(float, float limit, bool forward, Quarn::Component& component, float baseWrappedTime,
                                float baseTime, bool mirrored)
{
    const int count = EventCount();
    // An event exactly at the current time counts as ahead in both directions, so setting the time
    // onto an event makes it fire.
    if (GetEventState() == kEventSeek)
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const float t = m_WrappedTime;
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= t)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= t)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            SetEventState(kEventCursorValid);
        }
        else
        {
            SetEventState(kEventNoneAhead);
        }
    }
    if (m_EventIndex < 0)
        return true;

    const int speedSign = Sign(m_SyncedSpeed);
    const float entryWrappedTime = m_WrappedTime;
    while (m_EventIndex < EventCount())
    {
        AnimationEvent& event = m_Clip->GetEvents()[size_t(m_EventIndex)];
        // Copied because the handler may change the clip's events and leave the reference
        // dangling.
        const float eventTime = event.time;
        if (forward ? eventTime > limit : eventTime < limit)
            return true;
        FireEvent(event, this, component);
        if (GetEventState() == kEventSeek)
        {
            // A handler set the time or turned the direction.
            if (Sign(m_SyncedSpeed) == speedSign || m_WrappedTime != entryWrappedTime)
                return false;
            const double offset = double(eventTime) - double(baseWrappedTime);
            // With clip base 0 and unwrapped base 4, an event at 0.5 lies at 4.5, or at 3.5 when
            // mirrored, where unwrapped time falls as clip time rises.
            m_Time = mirrored ? double(baseTime) - offset : double(baseTime) + offset;
            m_WrappedTime = eventTime;
            if (m_SyncedSpeed != 0.0f)
            {
                // Steps back against the old direction, so the event that just fired is not met
                // again.
                m_EventIndex += forward ? -1 : 1;
                SetEventState(kEventCursorValid);
            }
            else
            {
                SetEventState(kEventPaused);
            }
            return false;
        }
        m_EventIndex += forward ? 1 : -1;
        if (m_EventIndex < 0)
            return true;
        // The clip may have lost its events (or itself) inside the handler.
        if (m_Clip == nullptr)
            return true;
    }
    return true;
}

// An empty list means no restriction. A recursive entry also covers the children of its transform,
// while a plain one matches by instance ID alone.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        if (entry.second)
        {
            Transform* mixing = entry.first;
            if (mixing != nullptr && IsChildOrSameTransform(transform, *mixing))
                return true;
        }
        else if (transform.GetInstanceID() == entry.first.GetInstanceID())
        {
            return true;
        }
    }
    return false;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    // Adding a transform again replaces its recursive setting.
    m_MixingTransforms[PPtr<Transform>(&transform)] = recursive;
    m_DirtyMask |= kRebindDirtyMask;
}

// Brings a state that a fade has stopped back for a moment, at the wrapped time saved before Stop
// and with a tiny weight. Each call needs one CleanupUnstoppedState after it, which swaps the
// times back and restores the weight.
void AnimationState::SetupUnstoppedState()
{
    std::swap(m_WrappedTime, m_UnstoppedWrappedTime);
    m_UnstoppedWeight = m_Weight;
    m_Weight = 0.0001001f;
    SetFlag(kEnabledBit, true);
}

void AnimationState::CleanupUnstoppedState()
{
    std::swap(m_WrappedTime, m_UnstoppedWrappedTime);
    m_Weight = m_UnstoppedWeight;
    SetFlag(kEnabledBit, false);
}

void AnimationState::AllocateCurves(int count)
{
    CleanupCurves();
    // Set only after the cleanup, which needs the old flag to tell whether the previous table may
    // be freed.
    SetFlag(kOwnsCurvesBit, true);
    m_Curves = static_cast<void**>(std::calloc(size_t(count > 0 ? count : 1), sizeof(void*)));
}

void AnimationState::CleanupCurves()
{
    if (GetOwnsCurves())
        std::free(m_Curves);
    // The ownership flag stays as it was; the null pointer makes a repeated cleanup harmless.
    m_Curves = nullptr;
}

// Borrows the table of the source, which must keep it alive for as long as this state uses it.
void AnimationState::SetClonedCurves(AnimationState& source)
{
    CleanupCurves();
    SetFlag(kOwnsCurvesBit, false);
    m_Curves = source.m_Curves;
}

// A null clip means that the clip is going away: its states lose their pointer to it but keep
// their last range.
void AnimationState::DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states)
{
    for (ListNode<AnimationState>* node = states.begin(); node != states.end(); node = node->GetNext())
    {
        AnimationState& state = *node->GetData();
        if (clip != nullptr)
        {
            state.m_Range = clip->GetRange();
            state.SetFlag(kHasEventsBit, clip->HasAnimationEvents());
        }
        else
        {
            state.m_Clip = nullptr;
            state.SetFlag(kHasEventsBit, false);
        }
        // The curve pointers point into the clip: they must be bound again.
        state.m_DirtyMask |= kRebindDirtyMask;
    }
    // Emptied after the walk, which needs the nodes still linked.
    if (clip == nullptr)
        states.clear();
}

void AnimationState::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(&AnimationState::DidModifyAnimationClip);
}

void AnimationState::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
}
