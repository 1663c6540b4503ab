// vx.vxInterpolate: the framework's easing curves, eased Bézier and Catmull-Rom points, and the
// step sequences (timer, counter) with the point sequences driven by them. Sequences are iterators
// whose Current is a boxed float (timer), int (counter) or Vector3 (the rest).
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/Delegate.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace vx
{
using Oxbind::Ref;

// Turns elapsed time into eased numbers and points, in three layers that build on each other. The
// curves map a start, a distance, an elapsed time and a duration to one float, and are chosen by
// EaseType, either as a delegate through Ease or as a plain pointer through EaseFunctionOf. The
// point functions apply such a curve, or a Catmull-Rom segment, to Vector3 values for one moment
// in time. The New functions wrap that in an IEnumerator, which yields nothing until its caller
// advances it. The class declares no instance data, so progress belongs to the sequences and to
// callers such as vxFloatInterpolator.
class vxInterpolate : public System::Object
{
    OXBIND_CLASS(vxInterpolate, System::Object)
public:
    // The values run without gaps from Linear at 0 to EaseInOutCirc at 21. vxInterpolator keeps
    // one in a field that its Bind leaves without NotSerialized, so put new curves at the end: an
    // insertion in the middle renumbers those after it, and a stored number would then select
    // another curve.
    enum class EaseType : int32_t
    {
        Linear = 0,
        EaseInQuad,
        EaseOutQuad,
        EaseInOutQuad,
        EaseInCubic,
        EaseOutCubic,
        EaseInOutCubic,
        EaseInQuart,
        EaseOutQuart,
        EaseInOutQuart,
        EaseInQuint,
        EaseOutQuint,
        EaseInOutQuint,
        EaseInSine,
        EaseOutSine,
        EaseInOutSine,
        EaseInExpo,
        EaseOutExpo,
        EaseInOutExpo,
        EaseInCirc,
        EaseOutCirc,
        EaseInOutCirc
    };
    // One more than the last value, EaseInOutCirc at 21. It is written by hand, so it has to
    // change together with the enumeration.
    static constexpr int32_t kEaseTypeCount = 22;

    // delegate float EaseFunction(float start, float distance, float elapsedTime, float duration);
    class EaseFunction final : public System::MulticastDelegate
    {
        OXBIND_CLASS(EaseFunction, System::MulticastDelegate)
    public:
        // The second argument is a distance, not an end value: to go from 2 to 5, pass start 2 and
        // distance 3. Passing 5 would aim at 7.
        float Invoke(float start, float distance, float elapsedTime, float duration)
        {
            return InvokeTyped<float>(start, distance, elapsedTime, duration);
        }
    };
    // delegate Vector3 TransformToPositionFunction(Transform t);
    class TransformToPositionFunction final : public System::MulticastDelegate
    {
        OXBIND_CLASS(TransformToPositionFunction, System::MulticastDelegate)
    public:
        // Lets a sequence over transforms read its points through a function of the caller's
        // choice instead of a fixed member.
        QuarnEngine::Vector3 Invoke(Ref<QuarnEngine::Transform> t) { return InvokeTyped<QuarnEngine::Vector3>(t); }
    };
    // delegate Vector3 PositionToPositionFunction(Vector3 v);
    class PositionToPositionFunction final : public System::MulticastDelegate
    {
        OXBIND_CLASS(PositionToPositionFunction, System::MulticastDelegate)
    public:
        // The counterpart for nodes that are already points; it gives the caller a place to offset
        // or project each one.
        QuarnEngine::Vector3 Invoke(QuarnEngine::Vector3 v) { return InvokeTyped<QuarnEngine::Vector3>(v); }
    };

    using TransformArray = Oxbind::Array<QuarnEngine::Transform>;
    using Vector3Array = Oxbind::Array<QuarnEngine::Vector3>;
    using IEnumerator = System::Collections::IEnumerator;

    // A new delegate on the curve named like the type; a value outside the enumeration is Linear.
    static Ref<EaseFunction> Ease(EaseType type);
    // The curve's plain function, as Ease binds it (for callers that evaluate without a delegate).
    using EaseFunctionPointer = float (*)(float, float, float, float);
    // vxFloatInterpolator calls the returned pointer at once, without a null test, so each input
    // has to give a callable function.
    static EaseFunctionPointer EaseFunctionOf(EaseType type);

    // The curves from here to EaseInOutCirc share the parameter list of EaseFunction::Invoke and
    // of EaseFunctionPointer. That is what makes them interchangeable, so a changed parameter in
    // one would stop it from fitting either type. Elapsed time and duration need only be in the
    // same unit: vxFloatInterpolator passes a percent from 0 to 1 with a duration of 1.
    static float Linear(float start, float distance, float elapsedTime, float duration);
    static float EaseInQuad(float start, float distance, float elapsedTime, float duration);
    static float EaseOutQuad(float start, float distance, float elapsedTime, float duration);
    static float EaseInOutQuad(float start, float distance, float elapsedTime, float duration);
    static float EaseInCubic(float start, float distance, float elapsedTime, float duration);
    static float EaseOutCubic(float start, float distance, float elapsedTime, float duration);
    static float EaseInOutCubic(float start, float distance, float elapsedTime, float duration);
    static float EaseInQuart(float start, float distance, float elapsedTime, float duration);
    static float EaseOutQuart(float start, float distance, float elapsedTime, float duration);
    static float EaseInOutQuart(float start, float distance, float elapsedTime, float duration);
    static float EaseInQuint(float start, float distance, float elapsedTime, float duration);
    static float EaseOutQuint(float start, float distance, float elapsedTime, float duration);
    static float EaseInOutQuint(float start, float distance, float elapsedTime, float duration);
    static float EaseInSine(float start, float distance, float elapsedTime, float duration);
    static float EaseOutSine(float start, float distance, float elapsedTime, float duration);
    static float EaseInOutSine(float start, float distance, float elapsedTime, float duration);
    static float EaseInExpo(float start, float distance, float elapsedTime, float duration);
    static float EaseOutExpo(float start, float distance, float elapsedTime, float duration);
    static float EaseInOutExpo(float start, float distance, float elapsedTime, float duration);
    static float EaseInCirc(float start, float distance, float elapsedTime, float duration);
    static float EaseOutCirc(float start, float distance, float elapsedTime, float duration);
    static float EaseInOutCirc(float start, float distance, float elapsedTime, float duration);

    // Each coordinate through `ease`.
    static QuarnEngine::Vector3 Ease(Ref<EaseFunction> ease, QuarnEngine::Vector3 start, QuarnEngine::Vector3 distance,
                                     float elapsedTime, float duration);

    // Identity and TransformDotPosition have the signatures of PositionToPositionFunction and
    // TransformToPositionFunction, so each can be bound as the toVector3 argument of the sequences
    // below.
    static QuarnEngine::Vector3 Identity(QuarnEngine::Vector3 v);
    static QuarnEngine::Vector3 TransformDotPosition(Ref<QuarnEngine::Transform> t);

    // De Casteljau with an eased blend; overwrites `points`.
    static QuarnEngine::Vector3 Bezier(Ref<EaseFunction> ease, Ref<Vector3Array> points, float elapsedTime, float duration);
    // The segment runs from start to end; previous and next are neighbouring points that shape the
    // tangents there. No curve is passed in, so elapsed time over duration is the only control of
    // the position.
    static QuarnEngine::Vector3 CatmullRom(QuarnEngine::Vector3 previous, QuarnEngine::Vector3 start, QuarnEngine::Vector3 end,
                                           QuarnEngine::Vector3 next, float elapsedTime, float duration);

    // The elapsed engine time (scaled), ending with the first value at or past the duration.
    static Ref<IEnumerator> NewTimer(float duration);
    static Ref<IEnumerator> NewCounter(int32_t start, int32_t end, int32_t step);
    // The general form: driver supplies the steps, and total is the amount that counts as
    // complete. Both have to be in the same unit, for example a total of 2 with a timer of 2, or a
    // total of 10 with a counter that runs to 10.
    static Ref<IEnumerator> NewEase(Ref<EaseFunction> ease, QuarnEngine::Vector3 start, QuarnEngine::Vector3 end, float total,
                                    Ref<IEnumerator> driver);
    // This overload and the next differ only in the type of the last argument. A literal 5 selects
    // the slices and 5.0F the duration, while 5.0 is a double and makes the call ambiguous.
    static Ref<IEnumerator> NewEase(Ref<EaseFunction> ease, QuarnEngine::Vector3 start, QuarnEngine::Vector3 end, float duration);
    static Ref<IEnumerator> NewEase(Ref<EaseFunction> ease, QuarnEngine::Vector3 start, QuarnEngine::Vector3 end, int32_t slices);

    // The element type of the array and the delegate type go together: transforms need a
    // TransformToPositionFunction, points a PositionToPositionFunction. As in the general NewEase,
    // maxStep has to match the unit in which steps counts.
    static Ref<IEnumerator> NewBezier(Ref<EaseFunction> ease, Ref<TransformArray> nodes, Ref<TransformToPositionFunction> toVector3,
                                      float maxStep, Ref<IEnumerator> steps);
    static Ref<IEnumerator> NewBezier(Ref<EaseFunction> ease, Ref<Vector3Array> nodes, Ref<PositionToPositionFunction> toVector3,
                                      float maxStep, Ref<IEnumerator> steps);
    // The short forms drop the conversion delegate and the driver. Here too the last argument
    // decides between time and slices, so a whole number meant as a duration needs its float
    // suffix.
    static Ref<IEnumerator> NewBezier(Ref<EaseFunction> ease, Ref<TransformArray> nodes, float duration);
    static Ref<IEnumerator> NewBezier(Ref<EaseFunction> ease, Ref<Vector3Array> points, float duration);
    static Ref<IEnumerator> NewBezier(Ref<EaseFunction> ease, Ref<TransformArray> nodes, int32_t slices);
    static Ref<IEnumerator> NewBezier(Ref<EaseFunction> ease, Ref<Vector3Array> points, int32_t slices);

    // Catmull-Rom sequences exist only in slices, with neither a duration form nor an easing
    // delegate. A bool also converts to an integer, so swapped slices and loop arguments would
    // still compile.
    static Ref<IEnumerator> NewCatmullRom(Ref<TransformArray> nodes, Ref<TransformToPositionFunction> toVector3, int32_t slices,
                                          bool loop);
    static Ref<IEnumerator> NewCatmullRom(Ref<Vector3Array> nodes, Ref<PositionToPositionFunction> toVector3, int32_t slices,
                                          bool loop);
    static Ref<IEnumerator> NewCatmullRom(Ref<TransformArray> nodes, int32_t slices, bool loop);
    static Ref<IEnumerator> NewCatmullRom(Ref<Vector3Array> points, int32_t slices, bool loop);
};
} // namespace vx

// Stands outside the namespace and after the class, where the nested enumeration can be named by
// its full path.
OXBIND_ENUM(vx::vxInterpolate::EaseType)
