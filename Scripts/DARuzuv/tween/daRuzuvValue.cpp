// The value family: a float, Vector2, Vector3, Color or Rect eased from "from" to "to" and handed to
// the "onupdate" method as "onupdateparams" on every percentage; it changes no object itself. And the
// immediate FloatUpdate, Vector2Update, Vector3Update and RectUpdate, which keep no state.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/DARuzuv/tween/daRuzuv.h"
#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Time.h"

using namespace Oxbind;
using namespace Oxbind::Literals;
using namespace vx::daRuzuvArgs;
using QuarnEngine::Color;
using QuarnEngine::Debug;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using System::String;
using vx::daRuzuv;

namespace
{
// Slot 2, or slot 1 exactly at percentage 1, whatever the curve gives there.
template <class T>
void Deliver(const Ref<Hashtable>& args, float percentage, const T& current, const T& end)
{
    // Boxing lets the one table entry carry any of the value types; each application overwrites
    // the previous value.
    args->set_Item("onupdateparams"_s, Box(percentage == 1.0F ? end : current));
}

// Slot 0 is the start, slot 1 the end and slot 2 the current value, left for the Apply methods to
// fill. Both entries must hold a T: ValueTo picks the kind from "from" alone, so "to" has to be of
// the same type.
template <class T>
Ref<Array<T>> FromTo(const Ref<Hashtable>& args)
{
    Ref<Array<T>> slots = Array<T>::New(3);
    (*slots)[0] = Unbox<T>(Get(args, "from"));
    (*slots)[1] = Unbox<T>(Get(args, "to"));
    return slots;
}
} // namespace

void daRuzuv::ValueTo(Ref<GameObject> target, Ref<Hashtable> args)
{
    // Done first, so that the tests and the entries added below concern the same table that is
    // launched.
    args = CleanArgs(args);
    // Tests only that the three entries are present. On failure the error is logged and no tween
    // is launched.
    if (!Has(args, "onupdate") || !Has(args, "from") || !Has(args, "to"))
    {
        Debug::LogError("daRuzuv Error: ValueTo() requires an 'onupdate' callback function and a 'from' and 'to' property.  The supplied "
                        "'onupdate' callback must accept a single argument that is the same type as the supplied 'from' and 'to' properties!"_s);
        return;
    }
    // Together with "method" this names the kind of tween: a Vector2 in "from" yields "value" and
    // "vector2".
    args->set_Item("type"_s, "value"_s);
    Ref<System::Object> from = Get(args, "from");
    const char* method = nullptr;
    if (Is<Vector2>(from))
        method = "vector2";
    else if (Is<Vector3>(from))
        method = "vector3";
    else if (Is<Rect>(from))
        method = "rect";
    else if (Is<float>(from))
        method = "float";
    else if (Is<Color>(from))
        method = "color";
    else
    {
        Debug::LogError("daRuzuv Error: ValueTo() only works with interpolating Vector3s, Vector2s, floats, ints, Rects and Colors!"_s);
        return;
    }
    args->set_Item("method"_s, String::New(method));
    // A value tween without an explicit curve runs linearly; a curve given by the caller is kept.
    if (!Has(args, "easetype"))
        args->set_Item("easetype"_s, Box(EaseType::linear));
    Launch(target, args);
}

// --- Generators and apply ---

void daRuzuv::GenerateFloatTargets()
{
    floats = FromTo<float>(tweenArguments);
    // A "speed" replaces the time by distance over speed: from 2 to 10 at speed 4 takes 8 / 4 = 2.
    // The absolute value keeps the time positive for a falling value.
    if (Has(tweenArguments, "speed"))
        time = QuarnEngine::Mathf::Abs((*floats)[0] - (*floats)[1]) / GetFloat(tweenArguments, "speed");
}

void daRuzuv::GenerateVector2Targets()
{
    vector2s = FromTo<Vector2>(tweenArguments);
    if (Has(tweenArguments, "speed"))
    {
        const Vector2 a = (*vector2s)[0];
        const Vector2 b = (*vector2s)[1];
        // The points are lifted to z = 0 to use the Vector3 distance: from (0, 0) to (3, 4) at
        // speed 2.5 the time is 5 / 2.5 = 2.
        time = Vector3::Distance(Vector3(a.x, a.y, 0.0F), Vector3(b.x, b.y, 0.0F)) / GetFloat(tweenArguments, "speed");
    }
}

void daRuzuv::GenerateVector3Targets()
{
    vector3s = FromTo<Vector3>(tweenArguments);
    ApplySpeed();
}

void daRuzuv::GenerateColorTargets()
{
    // One row of three, as the colour family lays out its rows; "speed" is not read.
    colors = FromTo<Color>(tweenArguments);
}

void daRuzuv::GenerateRectTargets()
{
    // No "speed" is read here either, so the time stays as it was.
    rects = FromTo<Rect>(tweenArguments);
}

void daRuzuv::ApplyFloatTargets()
{
    (*floats)[2] = ease->Invoke((*floats)[0], (*floats)[1], percentage);
    // Slot 2 keeps what the curve gave even at percentage 1; only the delivered value is swapped.
    // A curve that ends at 9.99 on the way to 10 still hands over 10.
    Deliver(tweenArguments, percentage, (*floats)[2], (*floats)[1]);
}

void daRuzuv::ApplyVector2Targets()
{
    // A second reference to the same array, so the write to slot 2 below lands in vector2s.
    Ref<Array<Vector2>> v = vector2s;
    (*v)[2] = Vector2(ease->Invoke((*v)[0].x, (*v)[1].x, percentage), ease->Invoke((*v)[0].y, (*v)[1].y, percentage));
    Deliver(tweenArguments, percentage, (*v)[2], (*v)[1]);
}

void daRuzuv::ApplyVector3Targets()
{
    (*vector3s)[2] = Ease(*ease, (*vector3s)[0], (*vector3s)[1], percentage);
    Deliver(tweenArguments, percentage, (*vector3s)[2], (*vector3s)[1]);
}

void daRuzuv::ApplyColorTargets()
{
    (*colors)[2] = Ease(*ease, (*colors)[0], (*colors)[1], percentage);
    Deliver(tweenArguments, percentage, (*colors)[2], (*colors)[1]);
}

void daRuzuv::ApplyRectTargets()
{
    // Position and size are eased as four independent numbers at the same percentage, so an
    // overshooting curve affects the width and height too.
    const Rect s = (*rects)[0];
    const Rect e = (*rects)[1];
    (*rects)[2] = Rect(ease->Invoke(s.get_x(), e.get_x(), percentage), ease->Invoke(s.get_y(), e.get_y(), percentage),
                       ease->Invoke(s.get_width(), e.get_width(), percentage), ease->Invoke(s.get_height(), e.get_height(), percentage));
    Deliver(tweenArguments, percentage, (*rects)[2], e);
}

// --- Immediate steps: no clamp, a large speed x frame time passes the target ---

float daRuzuv::FloatUpdate(float currentValue, float targetValue, float speed)
{
    const float diff = targetValue - currentValue;
    // Covers a share of the remaining distance, speed times frame time. From 0 to 10 at speed 2
    // with a frame of 0.1 the result is 2, and feeding that back gives 3.6. The steps shrink as
    // the target nears; a share of 1 lands on it and a share of 1.5 gives 15.
    return currentValue + diff * speed * QuarnEngine::Time::get_deltaTime();
}

Vector2 daRuzuv::Vector2Update(Vector2 currentValue, Vector2 targetValue, float speed)
{
    // Each component covers the same share of its own distance, so the point moves along the
    // straight line to the target.
    return Vector2(FloatUpdate(currentValue.x, targetValue.x, speed), FloatUpdate(currentValue.y, targetValue.y, speed));
}

Vector3 daRuzuv::Vector3Update(Vector3 currentValue, Vector3 targetValue, float speed)
{
    const Vector3 diff = targetValue - currentValue;
    return currentValue + (diff * speed) * QuarnEngine::Time::get_deltaTime();
}

Rect daRuzuv::RectUpdate(Rect currentValue, Rect targetValue, float speed)
{
    // The caller must pass the returned rectangle back in on the next frame, as nothing is
    // remembered between calls.
    return Rect(FloatUpdate(currentValue.get_x(), targetValue.get_x(), speed), FloatUpdate(currentValue.get_y(), targetValue.get_y(), speed),
                FloatUpdate(currentValue.get_width(), targetValue.get_width(), speed),
                FloatUpdate(currentValue.get_height(), targetValue.get_height(), speed));
}

void vx::BindValueFamily(ClassBuilder<daRuzuv>& c)
{
    // The launcher and the immediate steps are bound with the default access, the Generate and
    // Apply methods as private. A further value type needs a branch in ValueTo, a Generate and
    // Apply pair, and a binding for each of the two.
    c.Method("ValueTo", &daRuzuv::ValueTo);
    c.Method("FloatUpdate", &daRuzuv::FloatUpdate);
    c.Method("Vector2Update", &daRuzuv::Vector2Update);
    c.Method("Vector3Update", &daRuzuv::Vector3Update);
    c.Method("RectUpdate", &daRuzuv::RectUpdate);
    c.Method("GenerateFloatTargets", &daRuzuv::GenerateFloatTargets, Access::Private);
    c.Method("GenerateVector2Targets", &daRuzuv::GenerateVector2Targets, Access::Private);
    c.Method("GenerateVector3Targets", &daRuzuv::GenerateVector3Targets, Access::Private);
    c.Method("GenerateColorTargets", &daRuzuv::GenerateColorTargets, Access::Private);
    c.Method("GenerateRectTargets", &daRuzuv::GenerateRectTargets, Access::Private);
    c.Method("ApplyFloatTargets", &daRuzuv::ApplyFloatTargets, Access::Private);
    c.Method("ApplyVector2Targets", &daRuzuv::ApplyVector2Targets, Access::Private);
    c.Method("ApplyVector3Targets", &daRuzuv::ApplyVector3Targets, Access::Private);
    c.Method("ApplyColorTargets", &daRuzuv::ApplyColorTargets, Access::Private);
    c.Method("ApplyRectTargets", &daRuzuv::ApplyRectTargets, Access::Private);
}
