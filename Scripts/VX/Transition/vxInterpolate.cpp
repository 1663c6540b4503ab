/*
 * Computes easing curves and spline points, and turns them into sequences that yield one value per
 * step. A driver sequence, either a frame timer or an integer counter, supplies the elapsed
 * amount; the sequence reads it as a float, passes it with a matching total to a curve, and yields
 * the result. The total must therefore be in the driver's unit: seconds for the timer, slices + 1
 * for the counter. The curves keep no state between calls, and each running sequence holds its own
 * position. The last part registers the enum, the delegates and the methods by name.
 */
#include "Scripts/VX/Transition/vxInterpolate.h"

#include <algorithm>
#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Time.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;

namespace vx
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// t = elapsed / duration with the elapsed time clamped at the end only. A duration of 0 is the end
// of the curve (the formulas would divide by it).
float Progress(float elapsedTime, float duration)
{
    if (duration == 0.0F)
        return 1.0F;
    // With a duration of 2, an elapsed time of 3 gives 2 / 2 = 1, so overshooting lands exactly on
    // the end. An elapsed time of -1 gives -0.5, which the curves extend to before their start.
    return std::min(elapsedTime, duration) / duration;
}
// u = elapsed / (duration / 2) for the in-out curves; 2 at the end.
float HalfProgress(float elapsedTime, float duration)
{
    if (duration == 0.0F)
        return 2.0F;
    // With a duration of 2, an elapsed time of 0.5 gives 0.5, in the first half, and 1.5 gives
    // 1.5, in the second. The in-out curves switch formulas at 1.
    return std::min(elapsedTime, duration) / (duration / 2.0F);
}

float Exp2(float x)
{
    return static_cast<float>(std::pow(2.0, static_cast<double>(x)));
}
float Sqrt(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

// A driver's value, float or int, as elapsed time.
float StepValue(const Ref<System::Object>& current)
{
    // NewCounter yields boxed integers and NewTimer boxed floats, and unboxing needs the matching
    // type. Anything that is not an int32_t, null included, goes on to the float unboxing below.
    if (current != nullptr && current->GetClass() == Oxbind::ClassOf<int32_t>::Get())
        return static_cast<float>(Oxbind::Unbox<int32_t>(current));
    return Oxbind::Unbox<float>(current);
}

// Indexed by the numeric value of EaseType, so the order here must match the enum and the name
// table in the enum registration. An entry too few would still compile and leave a null pointer at
// the end.
constexpr vxInterpolate::EaseFunctionPointer kEaseFunctions[vxInterpolate::kEaseTypeCount] = {
    &vxInterpolate::Linear,        &vxInterpolate::EaseInQuad,     &vxInterpolate::EaseOutQuad,   &vxInterpolate::EaseInOutQuad,
    &vxInterpolate::EaseInCubic,   &vxInterpolate::EaseOutCubic,   &vxInterpolate::EaseInOutCubic, &vxInterpolate::EaseInQuart,
    &vxInterpolate::EaseOutQuart,  &vxInterpolate::EaseInOutQuart, &vxInterpolate::EaseInQuint,   &vxInterpolate::EaseOutQuint,
    &vxInterpolate::EaseInOutQuint, &vxInterpolate::EaseInSine,    &vxInterpolate::EaseOutSine,   &vxInterpolate::EaseInOutSine,
    &vxInterpolate::EaseInExpo,    &vxInterpolate::EaseOutExpo,    &vxInterpolate::EaseInOutExpo, &vxInterpolate::EaseInCirc,
    &vxInterpolate::EaseOutCirc,   &vxInterpolate::EaseInOutCirc,
};
} // namespace

vxInterpolate::EaseFunctionPointer vxInterpolate::EaseFunctionOf(EaseType type)
{
    // The signed index lets the range check catch negative values too: -1 and kEaseTypeCount both
    // fall back to Linear, so the result is never null.
    const int32_t index = static_cast<int32_t>(type);
    return index >= 0 && index < kEaseTypeCount ? kEaseFunctions[index] : &Linear;
}

// Wraps the looked-up function in a new delegate on each call. An unknown type yields a Linear
// delegate, not an error.
Ref<vxInterpolate::EaseFunction> vxInterpolate::Ease(EaseType type)
{
    return Oxbind::NewDelegate<EaseFunction>(EaseFunctionOf(type));
}

// The curves share these parameters: b is the start, c the distance to the end (not the end
// itself), e the elapsed time and d the duration. Going from 10 to 30 means b = 10 and c = 20; at
// e = 1 of d = 4 the result is 10 + 20 * 0.25 = 15.
float vxInterpolate::Linear(float b, float c, float e, float d)
{
    return b + c * Progress(e, d);
}
float vxInterpolate::EaseInQuad(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    return b + c * t * t;
}
float vxInterpolate::EaseOutQuad(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    // Equals b + c * (2t - t * t), the mirrored square: at t = 0.5 it has already covered 0.75 of
    // the distance.
    return b - c * t * (t - 2.0F);
}
float vxInterpolate::EaseInOutQuad(float b, float c, float e, float d)
{
    const float u = HalfProgress(e, d);
    if (u < 1.0F)
        return b + c / 2.0F * u * u;
    // The halves meet at u = 1, where the bracket is -1 and the result b + c / 2. At u = 2 the
    // bracket is -2, which gives b + c.
    return b - c / 2.0F * ((u - 1.0F) * (u - 3.0F) - 1.0F);
}
float vxInterpolate::EaseInCubic(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    return b + c * t * t * t;
}
float vxInterpolate::EaseOutCubic(float b, float c, float e, float d)
{
    // Shifting t by -1 makes s run from -1 to 0, so the curve slows down towards the end. At t =
    // 0.5, s cubed is -0.125 and 0.875 of the distance is covered.
    const float s = Progress(e, d) - 1.0F;
    return b + c * (s * s * s + 1.0F);
}
float vxInterpolate::EaseInOutCubic(float b, float c, float e, float d)
{
    const float u = HalfProgress(e, d);
    if (u < 1.0F)
        return b + c / 2.0F * u * u * u;
    // For the second half s runs from -1 to 0. The bracket below then goes from 1 to 2, which
    // continues from b + c / 2 and ends at b + c.
    const float s = u - 2.0F;
    return b + c / 2.0F * (s * s * s + 2.0F);
}
float vxInterpolate::EaseInQuart(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    return b + c * t * t * t * t;
}
float vxInterpolate::EaseOutQuart(float b, float c, float e, float d)
{
    const float s = Progress(e, d) - 1.0F;
    // An even power loses the sign of s, so the term is subtracted here where the cubic and
    // quintic versions add it. At t = 0.5 this gives 1 - 0.0625 = 0.9375 of the distance.
    return b - c * (s * s * s * s - 1.0F);
}
float vxInterpolate::EaseInOutQuart(float b, float c, float e, float d)
{
    const float u = HalfProgress(e, d);
    if (u < 1.0F)
        return b + c / 2.0F * u * u * u * u;
    const float s = u - 2.0F;
    // Subtracted for the same reason as in EaseOutQuart: the bracket goes from -1 at u = 1 to -2
    // at u = 2.
    return b - c / 2.0F * (s * s * s * s - 2.0F);
}
float vxInterpolate::EaseInQuint(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    return b + c * t * t * t * t * t;
}
float vxInterpolate::EaseOutQuint(float b, float c, float e, float d)
{
    const float s = Progress(e, d) - 1.0F;
    // The odd power keeps the sign of s, so this has the form of EaseOutCubic: 0.96875 of the
    // distance at t = 0.5.
    return b + c * (s * s * s * s * s + 1.0F);
}
float vxInterpolate::EaseInOutQuint(float b, float c, float e, float d)
{
    const float u = HalfProgress(e, d);
    if (u < 1.0F)
        return b + c / 2.0F * u * u * u * u * u;
    const float s = u - 2.0F;
    return b + c / 2.0F * (s * s * s * s * s + 2.0F);
}
float vxInterpolate::EaseInSine(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    // The cosine falls from 1 to 0 over a quarter turn, so c is cancelled at the start and left
    // whole at the end. The angle is a double because kPi is; only the result is narrowed to
    // float.
    return b + c - c * static_cast<float>(std::cos(t * (kPi / 2.0)));
}
float vxInterpolate::EaseOutSine(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    return b + c * static_cast<float>(std::sin(t * (kPi / 2.0)));
}
float vxInterpolate::EaseInOutSine(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    // The cosine runs over half a turn, from 1 to -1, so the bracket goes from 0 to -2 and one
    // formula serves both halves.
    return b - c / 2.0F * (static_cast<float>(std::cos(kPi * t)) - 1.0F);
}
float vxInterpolate::EaseInExpo(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    // At t = 0 the power is 2^-10, so the curve starts at b + c / 1024 and not exactly at b. At t
    // = 1 it reaches b + c.
    return b + c * Exp2(10.0F * (t - 1.0F));
}
float vxInterpolate::EaseOutExpo(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    // The mirror case: it starts exactly at b and ends at b + c * (1 - 1 / 1024), so code that
    // needs the exact end value should set it itself.
    return b + c * (1.0F - Exp2(-10.0F * t));
}
float vxInterpolate::EaseInOutExpo(float b, float c, float e, float d)
{
    const float u = HalfProgress(e, d);
    if (u < 1.0F)
        return b + c / 2.0F * Exp2(10.0F * (u - 1.0F));
    // At u = 1 the bracket is 1, which gives the midpoint. At u = 2 it is 2 - 1 / 1024, so the end
    // stays c / 2048 short of b + c, just as the start lies c / 2048 past b.
    return b + c / 2.0F * (2.0F - Exp2(-10.0F * (u - 1.0F)));
}
float vxInterpolate::EaseInCirc(float b, float c, float e, float d)
{
    const float t = Progress(e, d);
    // The clamp in Progress keeps t at 1 or below, so the root's argument does not turn negative
    // past the end. At t = 0.6 the root is 0.8 and 0.2 of the distance is covered.
    return b - c * (Sqrt(1.0F - t * t) - 1.0F);
}
float vxInterpolate::EaseOutCirc(float b, float c, float e, float d)
{
    const float s = Progress(e, d) - 1.0F;
    return b + c * Sqrt(1.0F - s * s);
}
float vxInterpolate::EaseInOutCirc(float b, float c, float e, float d)
{
    const float u = HalfProgress(e, d);
    if (u < 1.0F)
        return b - c / 2.0F * (Sqrt(1.0F - u * u) - 1.0F);
    // Moves the second half to -1..0, where the root goes from 0 to 1; u = 1 takes this path and
    // gives exactly b + c / 2.
    const float s = u - 2.0F;
    return b + c / 2.0F * (Sqrt(1.0F - s * s) + 1.0F);
}

// Eases each axis on its own with the same time. The second vector is the distance from the start,
// so callers with an end point must subtract first.
Vector3 vxInterpolate::Ease(Ref<EaseFunction> ease, Vector3 start, Vector3 distance, float elapsedTime, float duration)
{
    return Vector3(ease->Invoke(start.x, distance.x, elapsedTime, duration), ease->Invoke(start.y, distance.y, elapsedTime, duration),
                   ease->Invoke(start.z, distance.z, elapsedTime, duration));
}

// Lets arrays of plain points use the same converter-based sequence code as arrays of transforms.
Vector3 vxInterpolate::Identity(Vector3 v)
{
    return v;
}

Vector3 vxInterpolate::TransformDotPosition(Ref<Transform> t)
{
    return t->get_position();
}

// Repeatedly eases between neighbouring points until one is left, and does so in place: the array
// passed in is overwritten. Callers that still need their points must pass a copy, as
// BezierSequence does. For x values 0, 10, 20 with Linear at half time, the first round gives 5
// and 15, the second 10.
Vector3 vxInterpolate::Bezier(Ref<EaseFunction> ease, Ref<Vector3Array> points, float elapsedTime, float duration)
{
    const int32_t count = points->get_Length();
    for (int32_t i = count - 1; i >= 1; --i)
    {
        // k must go upwards: slot k is overwritten only after it was read, and slot k + 1 still
        // holds the previous round's value.
        for (int32_t k = 0; k < i; ++k)
        {
            const Vector3 a = (*points)[k];
            const Vector3 b = (*points)[k + 1];
            (*points)[k] = Ease(ease, a, b - a, elapsedTime, duration);
        }
    }
    // A single point skips the loops and is returned unchanged, but the array must hold at least
    // one.
    return (*points)[0];
}

// The curve runs from start to end; previous and next only bend it. At t = 0 the weight of start
// is 1 and the others 0, at t = 1 the same holds for end. At t = 0.5 the weights are -0.0625,
// 0.5625, 0.5625 and -0.0625. Time is not clamped here, unlike in the easing curves.
Vector3 vxInterpolate::CatmullRom(Vector3 previous, Vector3 start, Vector3 end, Vector3 next, float elapsedTime, float duration)
{
    // A duration of 0 is the end of the segment.
    if (duration == 0.0F)
        return end;
    const float t = elapsedTime / duration;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return previous * (-0.5F * t3 + t2 - 0.5F * t) + start * (1.5F * t3 - 2.5F * t2 + 1.0F) + end * (-1.5F * t3 + 2.0F * t2 + 0.5F * t) +
           next * (0.5F * t3 - 0.5F * t2);
}

// Yields the time since the first step, starting with 0. A duration of 0 or less yields nothing at
// all, so sequences driven by it are empty too.
Ref<vxInterpolate::IEnumerator> vxInterpolate::NewTimer(float duration)
{
    float elapsed = 0.0F;
    while (elapsed < duration)
    {
        co_yield elapsed;
        // Runs when the consumer asks for the next value, so it adds the delta time of the frame
        // in which the sequence is resumed.
        elapsed += QuarnEngine::Time::get_deltaTime();
        if (elapsed >= duration)
        {
            // Yields the first value at or past the end before stopping; the loop condition alone
            // would drop it. With a duration of 1 and frames of 0.4 the values are 0, 0.4, 0.8,
            // 1.2, and the clamp in Progress turns the last into the end of the curve.
            co_yield elapsed;
            co_return;
        }
    }
}

// The end is included: 0 to 3 by 1 yields four values. A start above the end yields nothing, and
// the step must be positive for the sequence to finish.
Ref<vxInterpolate::IEnumerator> vxInterpolate::NewCounter(int32_t start, int32_t end, int32_t step)
{
    for (int32_t i = start; i <= end; i += step)
        co_yield i;
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewEase(Ref<EaseFunction> ease, Vector3 start, Vector3 end, float total,
                                                       Ref<IEnumerator> driver)
{
    // The curves take a distance, not an end point. It is computed once, so the path stays fixed
    // while the sequence runs.
    const Vector3 distance = end - start;
    while (driver->MoveNext())
        co_yield Ease(ease, start, distance, StepValue(driver->get_Current()), total);
}

// The type of the last argument selects the meaning: 2.0F is a duration in seconds, while an
// integer 2 picks the overload with slices.
Ref<vxInterpolate::IEnumerator> vxInterpolate::NewEase(Ref<EaseFunction> ease, Vector3 start, Vector3 end, float duration)
{
    return NewEase(ease, start, end, duration, NewTimer(duration));
}

// Slices are the points between start and end. With 3 slices the counter yields 0 to 4 out of a
// total of 4, so five values come out, at 0, 0.25, 0.5, 0.75 and 1.
Ref<vxInterpolate::IEnumerator> vxInterpolate::NewEase(Ref<EaseFunction> ease, Vector3 start, Vector3 end, int32_t slices)
{
    return NewEase(ease, start, end, static_cast<float>(slices + 1), NewCounter(0, slices + 1, 1));
}

namespace
{
template <class Nodes, class ToVector3>
Ref<System::Collections::IEnumerator> BezierSequence(Ref<vxInterpolate::EaseFunction> ease, Ref<Nodes> nodes, Ref<ToVector3> toVector3,
                                                     float maxStep, Ref<System::Collections::IEnumerator> steps)
{
    // A curve needs two nodes; with fewer the sequence is empty and the driver is not advanced.
    if (nodes->get_Length() < 2)
        co_return;
    // One scratch array serves all steps. Bezier overwrites it, and the caller's nodes stay
    // untouched.
    Ref<vxInterpolate::Vector3Array> work = vxInterpolate::Vector3Array::New(nodes->get_Length());
    while (steps->MoveNext())
    {
        const float step = StepValue(steps->get_Current());
        // Must be refilled before every step, since the last one left intermediate values behind.
        // Converting afresh also lets the curve follow transforms that move meanwhile.
        for (int32_t i = 0; i < nodes->get_Length(); ++i)
            (*work)[i] = toVector3->Invoke((*nodes)[i]);
        co_yield vxInterpolate::Bezier(ease, work, step, maxStep);
    }
}

// Yields the first node, then slices + 1 points for each segment, the last of them being the
// segment's end node. Three nodes with 1 slice and no loop give 1 + 2 * 2 = 5 points. Slices must
// be 0 or more; 0 yields just the nodes.
template <class Nodes, class ToVector3>
Ref<System::Collections::IEnumerator> CatmullRomSequence(Ref<Nodes> nodes, Ref<ToVector3> toVector3, int32_t slices, bool loop)
{
    if (nodes->get_Length() < 2)
        co_return;
    // Capturing by reference works across yields because the parameters are taken by value and
    // live in the coroutine's frame. Each call converts the node anew, so moving transforms are
    // followed.
    auto point = [&](int32_t i) { return toVector3->Invoke((*nodes)[i]); };
    co_yield point(0);
    const int32_t last = nodes->get_Length() - 1;
    // With loop set this never ends by itself; the consumer has to stop asking for values.
    for (int32_t current = 0; loop || current < last; ++current)
    {
        // After the closing segment from the last node to the first, current is one past the end
        // and starts over.
        if (loop && current > last)
            current = 0;
        // Neighbours beyond the ends wrap around when looping and otherwise repeat the end node.
        // With four nodes and current = 2, previous is 1, end is 3, and next is 0 when looping or
        // 3 when not.
        const int32_t previous = current == 0 ? (loop ? last : 0) : current - 1;
        const int32_t start = current;
        const int32_t end = current == last ? (loop ? 0 : last) : current + 1;
        const int32_t next = end == last ? (loop ? 0 : last) : end + 1;
        // Starts at 1 because step 0 would repeat the node that was yielded just before.
        for (int32_t step = 1; step <= slices + 1; ++step)
            co_yield vxInterpolate::CatmullRom(point(previous), point(start), point(end), point(next), static_cast<float>(step),
                                               static_cast<float>(slices + 1));
    }
}
} // namespace

// Here maxStep is the value of steps that counts as the end of the curve, so the two must use the
// same unit.
Ref<vxInterpolate::IEnumerator> vxInterpolate::NewBezier(Ref<EaseFunction> ease, Ref<TransformArray> nodes,
                                                         Ref<TransformToPositionFunction> toVector3, float maxStep, Ref<IEnumerator> steps)
{
    return BezierSequence(ease, nodes, toVector3, maxStep, steps);
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewBezier(Ref<EaseFunction> ease, Ref<Vector3Array> nodes,
                                                         Ref<PositionToPositionFunction> toVector3, float maxStep, Ref<IEnumerator> steps)
{
    return BezierSequence(ease, nodes, toVector3, maxStep, steps);
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewBezier(Ref<EaseFunction> ease, Ref<TransformArray> nodes, float duration)
{
    // The timer gets the same duration as the curve, which keeps its values and the total in
    // seconds.
    return NewBezier(ease, nodes, Oxbind::NewDelegate<TransformToPositionFunction>(&TransformDotPosition), duration, NewTimer(duration));
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewBezier(Ref<EaseFunction> ease, Ref<Vector3Array> points, float duration)
{
    return NewBezier(ease, points, Oxbind::NewDelegate<PositionToPositionFunction>(&Identity), duration, NewTimer(duration));
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewBezier(Ref<EaseFunction> ease, Ref<TransformArray> nodes, int32_t slices)
{
    // The total and the counter's end are both slices + 1, so the last step lands on the final
    // node.
    return NewBezier(ease, nodes, Oxbind::NewDelegate<TransformToPositionFunction>(&TransformDotPosition), static_cast<float>(slices + 1),
                     NewCounter(0, slices + 1, 1));
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewBezier(Ref<EaseFunction> ease, Ref<Vector3Array> points, int32_t slices)
{
    return NewBezier(ease, points, Oxbind::NewDelegate<PositionToPositionFunction>(&Identity), static_cast<float>(slices + 1),
                     NewCounter(0, slices + 1, 1));
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewCatmullRom(Ref<TransformArray> nodes, Ref<TransformToPositionFunction> toVector3,
                                                             int32_t slices, bool loop)
{
    return CatmullRomSequence(nodes, toVector3, slices, loop);
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewCatmullRom(Ref<Vector3Array> nodes, Ref<PositionToPositionFunction> toVector3,
                                                             int32_t slices, bool loop)
{
    return CatmullRomSequence(nodes, toVector3, slices, loop);
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewCatmullRom(Ref<TransformArray> nodes, int32_t slices, bool loop)
{
    // No duration is involved: Catmull-Rom sequences advance one point per request, so their pace
    // is set by the consumer.
    return NewCatmullRom(nodes, Oxbind::NewDelegate<TransformToPositionFunction>(&TransformDotPosition), slices, loop);
}

Ref<vxInterpolate::IEnumerator> vxInterpolate::NewCatmullRom(Ref<Vector3Array> points, int32_t slices, bool loop)
{
    return NewCatmullRom(points, Oxbind::NewDelegate<PositionToPositionFunction>(&Identity), slices, loop);
}
} // namespace vx

OXBIND_DEFINE_ENUM(vx::vxInterpolate, EaseType)
{
    // Position i names the enum value i, so this list must keep the order of kEaseFunctions. A
    // missing name would leave a null entry that the loop below still passes on.
    static const char* const kNames[vx::vxInterpolate::kEaseTypeCount] = {
        "Linear",      "EaseInQuad",   "EaseOutQuad",    "EaseInOutQuad", "EaseInCubic", "EaseOutCubic",  "EaseInOutCubic", "EaseInQuart",
        "EaseOutQuart", "EaseInOutQuart", "EaseInQuint", "EaseOutQuint",  "EaseInOutQuint", "EaseInSine", "EaseOutSine",  "EaseInOutSine",
        "EaseInExpo",  "EaseOutExpo",  "EaseInOutExpo",  "EaseInCirc",    "EaseOutCirc", "EaseInOutCirc",
    };
    for (int32_t i = 0; i < vx::vxInterpolate::kEaseTypeCount; ++i)
        c.Value(kNames[i], static_cast<vx::vxInterpolate::EaseType>(i));
}

OXBIND_DEFINE_CLASS(vx::vxInterpolate, EaseFunction)
void vx::vxInterpolate::EaseFunction::Bind(ClassBuilder<EaseFunction>& c)
{
    c.Sealed();
    // The first type is the return value and the other four are the curve parameters, so this must
    // match the signature of the easing functions.
    c.DelegateInvoke<float, float, float, float, float>();
}

OXBIND_DEFINE_CLASS(vx::vxInterpolate, TransformToPositionFunction)
void vx::vxInterpolate::TransformToPositionFunction::Bind(ClassBuilder<TransformToPositionFunction>& c)
{
    c.Sealed();
    // Returns a Vector3 and takes a transform, the shape of TransformDotPosition.
    c.DelegateInvoke<Vector3, Ref<Transform>>();
}

OXBIND_DEFINE_CLASS(vx::vxInterpolate, PositionToPositionFunction)
void vx::vxInterpolate::PositionToPositionFunction::Bind(ClassBuilder<PositionToPositionFunction>& c)
{
    c.Sealed();
    c.DelegateInvoke<Vector3, Vector3>();
}

OXBIND_DEFINE_CLASS(vx, vxInterpolate)
void vx::vxInterpolate::Bind(ClassBuilder<vxInterpolate>& c)
{
    using vx::vxInterpolate;
    // Overloaded methods need the signature spelled out, because the bare address of such a name
    // is ambiguous. A changed signature must be changed here too.
    c.Method("Ease", Overload<Ref<EaseFunction>(EaseType)>(&vxInterpolate::Ease));
    c.Method("Ease", Overload<Vector3(Ref<EaseFunction>, Vector3, Vector3, float, float)>(&vxInterpolate::Ease));
    c.Method("Linear", &vxInterpolate::Linear);
    c.Method("EaseInQuad", &vxInterpolate::EaseInQuad);
    c.Method("EaseOutQuad", &vxInterpolate::EaseOutQuad);
    c.Method("EaseInOutQuad", &vxInterpolate::EaseInOutQuad);
    c.Method("EaseInCubic", &vxInterpolate::EaseInCubic);
    c.Method("EaseOutCubic", &vxInterpolate::EaseOutCubic);
    c.Method("EaseInOutCubic", &vxInterpolate::EaseInOutCubic);
    c.Method("EaseInQuart", &vxInterpolate::EaseInQuart);
    c.Method("EaseOutQuart", &vxInterpolate::EaseOutQuart);
    c.Method("EaseInOutQuart", &vxInterpolate::EaseInOutQuart);
    c.Method("EaseInQuint", &vxInterpolate::EaseInQuint);
    c.Method("EaseOutQuint", &vxInterpolate::EaseOutQuint);
    c.Method("EaseInOutQuint", &vxInterpolate::EaseInOutQuint);
    c.Method("EaseInSine", &vxInterpolate::EaseInSine);
    c.Method("EaseOutSine", &vxInterpolate::EaseOutSine);
    c.Method("EaseInOutSine", &vxInterpolate::EaseInOutSine);
    c.Method("EaseInExpo", &vxInterpolate::EaseInExpo);
    c.Method("EaseOutExpo", &vxInterpolate::EaseOutExpo);
    c.Method("EaseInOutExpo", &vxInterpolate::EaseInOutExpo);
    c.Method("EaseInCirc", &vxInterpolate::EaseInCirc);
    c.Method("EaseOutCirc", &vxInterpolate::EaseOutCirc);
    c.Method("EaseInOutCirc", &vxInterpolate::EaseInOutCirc);
    c.Method("Identity", &vxInterpolate::Identity);
    c.Method("TransformDotPosition", &vxInterpolate::TransformDotPosition);
    c.Method("Bezier", &vxInterpolate::Bezier);
    c.Method("CatmullRom", &vxInterpolate::CatmullRom);
    c.Method("NewTimer", &vxInterpolate::NewTimer);
    c.Method("NewCounter", &vxInterpolate::NewCounter);
    using E = Ref<EaseFunction>;
    using Sequence = Ref<IEnumerator>;
    using Transforms = Ref<TransformArray>;
    using Points = Ref<Vector3Array>;
    // The three forms share a name and are told apart by their parameters. The last two differ
    // only in float against int32_t, which is the choice between seconds and slices.
    c.Method("NewEase", Overload<Sequence(E, Vector3, Vector3, float, Sequence)>(&vxInterpolate::NewEase));
    c.Method("NewEase", Overload<Sequence(E, Vector3, Vector3, float)>(&vxInterpolate::NewEase));
    c.Method("NewEase", Overload<Sequence(E, Vector3, Vector3, int32_t)>(&vxInterpolate::NewEase));
    c.Method("NewBezier", Overload<Sequence(E, Transforms, Ref<TransformToPositionFunction>, float, Sequence)>(&vxInterpolate::NewBezier));
    c.Method("NewBezier", Overload<Sequence(E, Points, Ref<PositionToPositionFunction>, float, Sequence)>(&vxInterpolate::NewBezier));
    c.Method("NewBezier", Overload<Sequence(E, Transforms, float)>(&vxInterpolate::NewBezier));
    c.Method("NewBezier", Overload<Sequence(E, Points, float)>(&vxInterpolate::NewBezier));
    c.Method("NewBezier", Overload<Sequence(E, Transforms, int32_t)>(&vxInterpolate::NewBezier));
    c.Method("NewBezier", Overload<Sequence(E, Points, int32_t)>(&vxInterpolate::NewBezier));
    // The forms with a converter and the shorter ones below are registered separately, so a new
    // overload needs its own line here.
    c.Method("NewCatmullRom", Overload<Sequence(Transforms, Ref<TransformToPositionFunction>, int32_t, bool)>(&vxInterpolate::NewCatmullRom));
    c.Method("NewCatmullRom", Overload<Sequence(Points, Ref<PositionToPositionFunction>, int32_t, bool)>(&vxInterpolate::NewCatmullRom));
    c.Method("NewCatmullRom", Overload<Sequence(Transforms, int32_t, bool)>(&vxInterpolate::NewCatmullRom));
    c.Method("NewCatmullRom", Overload<Sequence(Points, int32_t, bool)>(&vxInterpolate::NewCatmullRom));
}
