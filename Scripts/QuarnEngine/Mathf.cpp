/*
 * Holds the longer float helpers, the interpolation inverse and the damped followers, and
 * registers the whole of Mathf for scripts. The short SmoothDamp and SmoothDampAngle overloads
 * fetch the frame time and call the full ones, and the angle version reduces to the plain one
 * after moving its target. The followers keep no state here: the caller owns currentVelocity and
 * passes the same variable on every step.
 */
#include "Scripts/QuarnEngine/Mathf.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/Math.h"
#include "Scripts/QuarnEngine/InternalCalls.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Mathf;

float Mathf::Log(float f, float p)
{
    return static_cast<float>(System::Math::Log(static_cast<double>(f), static_cast<double>(p)));
}

// Gives the position of value between the ends, limited to 0..1, for ends in either order. Equal
// ends give 0, which avoids 0/0. A NaN value fails each comparison and comes out as NaN.
float Mathf::InverseLerp(float from, float to, float value)
{
    if (from < to)
    {
        if (value < from)
            return 0.0f;
        if (value > to)
            return 1.0f;
        return (value - from) / (to - from);
    }
    if (from == to)
        return 0.0f;
    if (value < to)
        return 1.0f;
    if (value > from)
        return 0.0f;
    // Here from lies above to. For from 10, to 0 and value 7 this is 1 - 7/10 = 0.3.
    return 1.0f - (value - to) / (from - to);
}

// Moves current toward target like a critically damped spring. From 0 to 10 with velocity 0,
// smoothTime 1, no speed limit and a step of 0.5, omega is 2, x is 1 and exp about 0.368; the
// result is about 2.63 and the velocity about 7.37.
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // Keeps the division below away from zero. Max returns its first argument when the second is
    // NaN, so the order matters: a NaN smoothTime becomes 0.0001.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (((1.0f + x) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    float change = current - target;
    // Saved because target is overwritten below, while the overshoot test needs the real one.
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // With maxSpeed 2 and smoothTime 1, a distance of 10 is cut to 2 and the spring aims at a
    // point 2 away.
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the step has passed the goal from below, or has reached or passed it from above;
    // the result then stops at the goal.
    if ((goal - current > 0.0f) == (output > goal))
    {
        output = goal;
        // With a zero step the velocity is 0, not 0/0: a NaN velocity would turn the next step into
        // NaN once the target moves (a paused game, then retargeted).
        currentVelocity = deltaTime != 0.0f ? (output - goal) / deltaTime : 0.0f;
    }
    return output;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
{
    const float deltaTime = QuarnEngine::ICalls::Time_get_deltaTime();
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(), deltaTime);
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // Takes the short way round: from 350 to 10 the difference is 20, so the target becomes 370.
    // The result is not wrapped back into 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime)
{
    const float deltaTime = QuarnEngine::ICalls::Time_get_deltaTime();
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(), deltaTime);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Mathf)
void Mathf::Bind(ClassBuilder<Mathf>& c)
{
    c.Method("Sin", &Mathf::Sin);
    c.Method("Cos", &Mathf::Cos);
    c.Method("Asin", &Mathf::Asin);
    c.Method("Sqrt", &Mathf::Sqrt);
    c.Method("Abs", &Mathf::Abs);
    // Where a name has several overloads, its plain address would be ambiguous, so the signature
    // is spelled out.
    c.Method("Min", Overload<float(float, float)>(&Mathf::Min));
    c.Method("Min", Overload<int32_t(int32_t, int32_t)>(&Mathf::Min));
    c.Method("Max", Overload<float(float, float)>(&Mathf::Max));
    c.Method("Max", Overload<int32_t(int32_t, int32_t)>(&Mathf::Max));
    c.Method("Pow", &Mathf::Pow);
    c.Method("Log", Overload<float(float, float)>(&Mathf::Log));
    c.Method("Log", Overload<float(float)>(&Mathf::Log));
    c.Method("Floor", &Mathf::Floor);
    c.Method("Round", &Mathf::Round);
    c.Method("CeilToInt", &Mathf::CeilToInt);
    c.Method("FloorToInt", &Mathf::FloorToInt);
    c.Method("RoundToInt", &Mathf::RoundToInt);
    c.Method("Sign", &Mathf::Sign);
    c.Method("Clamp", Overload<float(float, float, float)>(&Mathf::Clamp));
    c.Method("Clamp", Overload<int32_t(int32_t, int32_t, int32_t)>(&Mathf::Clamp));
    c.Method("Clamp01", &Mathf::Clamp01);
    c.Method("Lerp", &Mathf::Lerp);
    c.Method("LerpAngle", &Mathf::LerpAngle);
    c.Method("InverseLerp", &Mathf::InverseLerp);
    c.Method("Repeat", &Mathf::Repeat);
    c.Method("DeltaAngle", &Mathf::DeltaAngle);
    c.Method("Approximately", &Mathf::Approximately);
    c.Method("SmoothDamp", Overload<float(float, float, float&, float, float, float)>(&Mathf::SmoothDamp));
    c.Method("SmoothDamp", Overload<float(float, float, float&, float)>(&Mathf::SmoothDamp));
    c.Method("SmoothDampAngle", Overload<float(float, float, float&, float, float, float)>(&Mathf::SmoothDampAngle));
    c.Method("SmoothDampAngle", Overload<float(float, float, float&, float)>(&Mathf::SmoothDampAngle));
}
