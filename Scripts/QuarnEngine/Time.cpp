/*
 * Passes script reads of the frame clock straight to the engine's internal calls. No value is kept
 * on this side, so two reads in one expression are two native calls. Bind then publishes the same
 * static functions to the script runtime under their script names.
 */
#include "Scripts/QuarnEngine/Time.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::ClassBuilder;
using QuarnEngine::Time;
namespace ICalls = QuarnEngine::ICalls;

float Time::get_time() { return ICalls::Time_get_time(); }
float Time::get_deltaTime() { return ICalls::Time_get_deltaTime(); }
float Time::get_unscaledTime() { return ICalls::Time_get_unscaledTime(); }
float Time::get_unscaledDeltaTime() { return ICalls::Time_get_unscaledDeltaTime(); }
void Time::set_timeScale(float value) { ICalls::Time_set_timeScale(value); }
float Time::get_realtimeSinceStartup() { return ICalls::Time_get_realtimeSinceStartup(); }

OXBIND_DEFINE_CLASS(QuarnEngine, Time)
void Time::Bind(ClassBuilder<Time>& c)
{
    c.Property("time", &Time::get_time).AccessorAttribute<WrapperlessIcall>();
    c.Property("deltaTime", &Time::get_deltaTime).AccessorAttribute<WrapperlessIcall>();
    c.Property("unscaledTime", &Time::get_unscaledTime).AccessorAttribute<WrapperlessIcall>();
    c.Property("unscaledDeltaTime", &Time::get_unscaledDeltaTime).AccessorAttribute<WrapperlessIcall>();
    // The scale has a setter but no getter in this class, so it is registered as a plain method
    // and takes Attribute, where the read-only properties use AccessorAttribute.
    c.Method("set_timeScale", &Time::set_timeScale).Attribute<WrapperlessIcall>();
    c.Property("realtimeSinceStartup", &Time::get_realtimeSinceStartup).AccessorAttribute<WrapperlessIcall>();
}
