/*
 * Pauses the game through named requests and supplies a frame delta that keeps running during a
 * pause. The static functions create the single instance on demand and forward to its
 * underscore-named methods. These keep a stack of names whose top is the current pause, and time
 * runs again once the stack is empty. OnPause passes a change on to the engine's time scale and to
 * the onPause handlers. After the application has begun to quit no new instance is made, and
 * without one the queries give plain fallback results.
 */
#include "Scripts/VX/Time/vxTime.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/VX/Templates/SingletonWarning.h"
#include "Scripts/VX/Utilities/vxComponentBuilderUtility.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Time;
using namespace Oxbind::Literals;
using System::String;
using StringList = System::Collections::Generic::List<String>;

namespace vx
{
// Requests made without a name all share this one, so they replace or release each other but leave
// named pauses alone.
Ref<String> vxTime::DefaultPauseName()
{
    return ""_s;
}

Ref<vxTime::OnPauseDelegate> vxTime::onPause;
Ref<vxTime> vxTime::ms_oInstance;
bool vxTime::ms_bApplicationEnd = false;

bool vxTime::HasInstance()
{
    // OnDestroy does not clear ms_oInstance, so the answer after destruction rests on the engine's
    // comparison and not on a plain pointer test.
    return QuarnEngine::Object::op_Inequality(ms_oInstance, nullptr);
}

void vxTime::TryCreateInstanceIfNeeded()
{
    // The quit flag keeps a late call during shutdown from building a new object.
    if (ms_bApplicationEnd || HasInstance())
        return;
    // Its Awake registers it while it is added, so the caller goes on with the new instance.
    vxComponentBuilderUtility::BuildComponent<vxTime>();
}

float vxTime::get_DeltaTime()
{
    const float engineDelta = Time::get_deltaTime();
    // A running game gets the engine's delta without the maxDeltaTime cap; the capped value from
    // Update is used when the engine reports 0, as it does in a pause.
    if (engineDelta != 0.0F)
        return engineDelta;
    TryCreateInstanceIfNeeded();
    return HasInstance() ? ms_oInstance->m_fDeltaTime : Time::get_deltaTime();
}

bool vxTime::get_Paused()
{
    // Outside play mode this returns before the creation step, so reading it in the editor adds no
    // object to the scene.
    if (!QuarnEngine::Application::get_isPlaying())
        return false;
    TryCreateInstanceIfNeeded();
    return HasInstance() && ms_oInstance->m_bPaused;
}

void vxTime::set_Paused(bool value)
{
    // Without stacking, setting true twice needs only one false. Setting false releases the
    // default name alone, so the game stays paused while another name is held.
    Pause(DefaultPauseName(), value, false);
}

void vxTime::Pause(Ref<String> a_rPauseName, bool a_bPause, bool a_bStackUpSamePause)
{
    TryCreateInstanceIfNeeded();
    if (HasInstance())
        ms_oInstance->_Pause(a_rPauseName, a_bPause, a_bStackUpSamePause);
}

void vxTime::Pause(bool a_bPause, bool a_bStackUpSamePause)
{
    Pause(DefaultPauseName(), a_bPause, a_bStackUpSamePause);
}

bool vxTime::ContainsTheCurrentPauseName(Ref<StringList> a_rPauseNames)
{
    TryCreateInstanceIfNeeded();
    return HasInstance() && ms_oInstance->_ContainsTheCurrentPauseName(a_rPauseNames);
}

bool vxTime::IsTheCurrentPauseName(Ref<String> a_rPauseName)
{
    TryCreateInstanceIfNeeded();
    return HasInstance() && ms_oInstance->_IsTheCurrentPauseName(a_rPauseName);
}

bool vxTime::RemoveLastPauseName(Ref<String> a_rPauseName)
{
    // Searches from the top so that the latest entry goes: removing A from A, B, A leaves A, B.
    for (int32_t i = m_oPauseNamesStack->get_Count() - 1; i >= 0; --i)
    {
        if ((*m_oPauseNamesStack)[i] == a_rPauseName)
        {
            m_oPauseNamesStack->RemoveAt(i);
            return true;
        }
    }
    return false;
}

void vxTime::_Pause(Ref<String> a_rPauseName, bool a_bPause, bool a_bStackUpSamePause)
{
    if (a_bPause)
    {
        // Without stacking a name is held once and moves to the top.
        if (!a_bStackUpSamePause)
            RemoveLastPauseName(a_rPauseName);
        // With stacking, the same name paused twice is held twice and needs two releases.
        m_oPauseNamesStack->Add(a_rPauseName);
        // Set before OnPause, so that a handler reading Paused sees the new state.
        m_bPaused = true;
        OnPause(true);
        return;
    }
    // With A and B held, releasing B leaves A, so the handlers are told true again; releasing A
    // then empties the stack and they are told false. A name that is not held raises nothing.
    const bool removed = RemoveLastPauseName(a_rPauseName);
    if (m_oPauseNamesStack->get_Count() == 0)
        m_bPaused = false;
    if (removed)
        OnPause(m_bPaused);
}

bool vxTime::_ContainsTheCurrentPauseName(Ref<StringList> a_rPauseNames)
{
    if (!m_bPaused)
        return false;
    const Ref<String> current = GetCurrentPauseName();
    for (const Ref<String>& name : *a_rPauseNames)
        if (name == current)
            return true;
    return false;
}

bool vxTime::_IsTheCurrentPauseName(Ref<String> a_rPauseName)
{
    return m_bPaused && GetCurrentPauseName() == a_rPauseName;
}

// Needs a non-empty stack. The callers here check m_bPaused first, which is set when a name is
// added and cleared when a release leaves the stack empty.
Ref<String> vxTime::GetCurrentPauseName()
{
    return (*m_oPauseNamesStack)[m_oPauseNamesStack->get_Count() - 1];
}

void vxTime::OnPause(bool a_bPause)
{
    // Resuming sets the scale to 1, whatever it was before the pause. Handlers run afterwards and
    // so find the new scale in place.
    Time::set_timeScale(a_bPause ? 0.0F : 1.0F);
    // The list present when the raise began.
    if (Ref<OnPauseDelegate> handlers = onPause)
        handlers->Invoke(a_bPause);
}

void vxTime::Awake()
{
    if (HasInstance())
    {
        RejectSecondSingleton(this);
        // Leaving before the assignment keeps the first copy registered, which is also how
        // OnDestroy tells the two apart.
        return;
    }
    ms_oInstance = this;
}

void vxTime::Update()
{
    float delta;
    if (m_bPaused)
    {
        // Held every frame: a rejected duplicate or another script may have reset it.
        Time::set_timeScale(0.0F);
        // With the time scale at 0 the engine's delta is 0 too, so the real time since the
        // previous Update is taken.
        delta = Time::get_realtimeSinceStartup() - m_fLastUpdateRealTime;
    }
    else
    {
        delta = Time::get_deltaTime();
    }
    // Caps the step after a long gap. NaN needs its own test, since comparing it with the cap is
    // false and would let it through.
    m_fDeltaTime = delta > maxDeltaTime || std::isnan(delta) ? maxDeltaTime : delta;
    // Recorded while running as well, so the first paused frame measures from the last running one
    // and not from an older pause.
    m_fLastUpdateRealTime = Time::get_realtimeSinceStartup();
}

void vxTime::OnDestroy()
{
    // Only the registered instance gives the time scale back: a rejected duplicate would let time run
    // for a frame during a pause.
    if (QuarnEngine::Object::op_Equality(ms_oInstance, this))
        Time::set_timeScale(1.0F);
}

void vxTime::OnApplicationQuit()
{
    // Nothing here resets the flag, so from now on TryCreateInstanceIfNeeded builds nothing.
    ms_bApplicationEnd = true;
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx::vxTime, OnPauseDelegate)
void vx::vxTime::OnPauseDelegate::Bind(ClassBuilder<OnPauseDelegate>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, bool>();
}

OXBIND_DEFINE_CLASS(vx, vxTime)
void vx::vxTime::Bind(ClassBuilder<vxTime>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Time/vxTime"_s);
    c.Constant("mc_oDefaultPauseName", Ref<String>(), Access::Public);
    c.StaticField("onPause", &vxTime::onPause);
    c.StaticField("ms_oInstance", &vxTime::ms_oInstance, Access::Private);
    c.StaticField("ms_bApplicationEnd", &vxTime::ms_bApplicationEnd, Access::Private);
    c.Field("maxDeltaTime", &vxTime::maxDeltaTime);
    c.Field("m_fDeltaTime", &vxTime::m_fDeltaTime, Access::Private);
    c.Field("m_fLastUpdateRealTime", &vxTime::m_fLastUpdateRealTime, Access::Private);
    c.Field("m_oPauseNamesStack", &vxTime::m_oPauseNamesStack, Access::Private);
    c.Field("m_bPaused", &vxTime::m_bPaused, Access::Private);
    c.Property("DeltaTime", &vxTime::get_DeltaTime);
    c.Property("Paused", &vxTime::get_Paused, &vxTime::set_Paused);
    // The casts choose between the two static overloads, which share one name; the instance method
    // is registered separately as _Pause.
    c.Method("Pause", static_cast<void (*)(Ref<String>, bool, bool)>(&vxTime::Pause));
    c.Method("Pause", static_cast<void (*)(bool, bool)>(&vxTime::Pause));
    c.Method("ContainsTheCurrentPauseName", &vxTime::ContainsTheCurrentPauseName);
    c.Method("IsTheCurrentPauseName", &vxTime::IsTheCurrentPauseName);
    c.Method("TryCreateInstanceIfNeeded", &vxTime::TryCreateInstanceIfNeeded, Access::Private);
    c.Method("_Pause", &vxTime::_Pause, Access::Private);
    c.Method("_ContainsTheCurrentPauseName", &vxTime::_ContainsTheCurrentPauseName, Access::Private);
    c.Method("_IsTheCurrentPauseName", &vxTime::_IsTheCurrentPauseName, Access::Private);
    c.Method("GetCurrentPauseName", &vxTime::GetCurrentPauseName);
    c.Method("OnPause", &vxTime::OnPause);
    c.Method("Awake", &vxTime::Awake, Access::Private);
    c.Method("Update", &vxTime::Update, Access::Private);
    c.Method("OnDestroy", &vxTime::OnDestroy, Access::Private);
    c.Method("OnApplicationQuit", &vxTime::OnApplicationQuit, Access::Private);
}
